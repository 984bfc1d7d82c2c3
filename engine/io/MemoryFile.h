#pragma once

#include "engine/core/String.h"
#include "engine/io/InputFile.h"
#include "engine/io/OutputFile.h"

namespace krv::io
{

// A readable and writable file over a fixed buffer that the caller supplies. Both parts share one
// position and one size; the file never grows, so bytes written beyond its size are cut off.
class CMemoryFile : public IInputFile, public IOutputFile
{
public:
    // With ownsData the file frees the buffer (array delete of bytes) when it is destroyed; archive
    // readers hand their entries out this way.
    CMemoryFile(void* data, s32 size, const core::CStringW& name, bool ownsData);
    ~CMemoryFile() override;

    s32 read(void* buffer, s32 byteCount) override;
    s32 write(const void* buffer, s32 byteCount) override;
    // A target below 0 or beyond the size fails and leaves the position alone; the size itself is
    // a valid target.
    bool seek(s32 position, bool relative = false) override;
    s32 getSize() const override { return m_size; }
    s32 getPos() const override { return m_position; }
    const core::CStringW& getFileName() const override { return m_name; }

    CMemoryFile(const CMemoryFile&) = delete;
    CMemoryFile& operator=(const CMemoryFile&) = delete;

private:
    // The count that fits between the position and the size, 0 when none does.
    s32 clampCount(s32 byteCount) const;

    u8* m_data;
    s32 m_size;
    s32 m_position = 0;
    core::CStringW m_name;
    bool m_ownsData;
};

} // namespace krv::io
