#pragma once

#include "engine/core/String.h"
#include "engine/io/InputFile.h"

namespace krv::io
{

// A read-only window of another input file, from start for size bytes. Every read seeks the
// source first, so several slices and other users may share one source, one read at a time. Reads
// never leave the window, and give fewer bytes where the source ends inside it.
class CFileSliceInputFile : public IInputFile
{
public:
    // Takes a reference on the source (which may be null: the slice is then empty and reads
    // nothing). A negative size gives an empty window.
    CFileSliceInputFile(const core::CStringW& name, IInputFile* source, s32 start, s32 size);
    ~CFileSliceInputFile() override;

    s32 read(void* buffer, s32 byteCount) override;
    // The target is clamped to 0 .. size and always accepted.
    bool seek(s32 position, bool relative = false) override;
    s32 getSize() const override { return m_end - m_start; }
    s32 getPos() const override { return m_position; }
    // The slice's own name, not the source's.
    const core::CStringW& getFileName() const override { return m_name; }

    CFileSliceInputFile(const CFileSliceInputFile&) = delete;
    CFileSliceInputFile& operator=(const CFileSliceInputFile&) = delete;

private:
    core::CStringW m_name;
    s32 m_start = 0;
    s32 m_end = 0;
    s32 m_position = 0;
    IInputFile* m_source;
};

// A new slice with one reference for the caller.
IInputFile* createFileSliceInputFile(const core::CStringW& name, IInputFile* source, s32 start, s32 size);

} // namespace krv::io
