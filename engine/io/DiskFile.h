#pragma once

#include <cstdio>

#include "engine/core/String.h"
#include "engine/io/InputFile.h"
#include "engine/io/OutputFile.h"

namespace krv::io
{

// A file on disk, read through a C stream. The constructor never fails: a file that cannot be
// opened stays closed, reads 0 bytes and refuses to seek.
class CDiskInputFile : public IInputFile
{
public:
    explicit CDiskInputFile(const core::CStringW& path);
    ~CDiskInputFile() override;

    s32 read(void* buffer, s32 byteCount) override;
    bool seek(s32 position, bool relative = false) override;
    // The size measured when the file was opened.
    s32 getSize() const override { return m_size; }
    s32 getPos() const override;
    // The path passed to the constructor.
    const core::CStringW& getFileName() const override { return m_name; }

    bool isOpen() const { return m_handle != nullptr; }

    CDiskInputFile(const CDiskInputFile&) = delete;
    CDiskInputFile& operator=(const CDiskInputFile&) = delete;

private:
    core::CStringW m_name;
    std::FILE* m_handle = nullptr;
    s32 m_size = 0;
};

// A file on disk, written through a C stream. With append every write lands at the end of the
// file, whatever the position says, as the C library's append mode does.
class CDiskOutputFile : public IOutputFile
{
public:
    CDiskOutputFile(const core::CStringW& path, bool append);
    ~CDiskOutputFile() override;

    s32 write(const void* buffer, s32 byteCount) override;
    bool seek(s32 position, bool relative = false) override;
    s32 getPos() const override;
    const core::CStringW& getFileName() const override { return m_name; }

    bool isOpen() const { return m_handle != nullptr; }
    // The length the file had when it was opened (0 unless appending).
    s32 getSize() const { return m_size; }

    CDiskOutputFile(const CDiskOutputFile&) = delete;
    CDiskOutputFile& operator=(const CDiskOutputFile&) = delete;

private:
    core::CStringW m_name;
    std::FILE* m_handle = nullptr;
    s32 m_size = 0;
};

// A new disk file with one reference for the caller, or null when the file cannot be opened.
IInputFile* createDiskInputFile(const core::CStringW& path);
IOutputFile* createDiskOutputFile(const core::CStringW& path, bool append);

} // namespace krv::io
