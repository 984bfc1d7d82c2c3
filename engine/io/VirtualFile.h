#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/io/InputFile.h"
#include "engine/io/OutputFile.h"

namespace krv::io
{

// A readable and writable in-memory file that grows by blocks of equal size as it is written.
// Both parts share one position and one size (the highest position ever written), so what is
// written can be read back after a seek. The profiles use it between their cipher and the XML
// reader and writer.
class CVirtualFile : public IInputFile, public IOutputFile
{
public:
    // No block exists until the first write.
    CVirtualFile(const core::CStringW& name, u32 blockSize);
    ~CVirtualFile() override;

    // Appends blocks until the capacity passes the end of the write (a write that ends exactly on
    // a block boundary appends the next block too). When a block cannot be had the error is
    // logged and nothing is written; blocks appended before stay.
    s32 write(const void* buffer, s32 byteCount) override;
    s32 read(void* buffer, s32 byteCount) override;
    // A target below 0 or beyond the size fails and leaves the position alone.
    bool seek(s32 position, bool relative = false) override;
    s32 getSize() const override { return m_size; }
    s32 getPos() const override { return m_position; }
    const core::CStringW& getFileName() const override { return m_name; }

    u32 getBlockCount() const { return m_blocks.size(); }
    u32 getBlockSize() const { return m_blockSize; }

    CVirtualFile(const CVirtualFile&) = delete;
    CVirtualFile& operator=(const CVirtualFile&) = delete;

private:
    core::CArray<u8*> m_blocks;
    u32 m_blockSize;
    s32 m_size = 0;
    s32 m_position = 0;
    core::CStringW m_name;
};

} // namespace krv::io
