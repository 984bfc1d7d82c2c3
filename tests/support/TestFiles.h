#pragma once

// In-memory files and a file system that holds nothing, for tests whose code under test reads
// through the engine's file interfaces.
#include <cstddef>
#include <cstring>

#include "engine/core/String.h"
#include "engine/io/MemoryFile.h"
#include "engine/io/VirtualFileSystem.h"

namespace krv::test
{

// A memory file owning a copy of the bytes; the caller holds its one reference.
inline io::CMemoryFile* memoryFileCopy(const void* bytes, std::size_t size, const core::CStringW& name)
{
    u8* copy = new u8[size ? size : 1];
    if (size)
        std::memcpy(copy, bytes, size);
    return new io::CMemoryFile(copy, static_cast<s32>(size), name, true);
}

// A memory file of `size` bytes, byte i holding i modulo 256, so a read shows where it came from;
// the caller holds its one reference.
inline io::CMemoryFile* countingMemoryFile(s32 size, const core::CStringW& name)
{
    u8* data = new u8[size > 0 ? size : 1];
    for (s32 i = 0; i < size; ++i)
        data[i] = static_cast<u8>(i);
    return new io::CMemoryFile(data, size, name, true);
}

// A file system without files, archives or folders: every query fails or gives nothing. Test
// doubles derive from it and override only what their test needs.
class CStubFileSystem : public io::IVirtualFileSystem
{
public:
    bool existFile(const core::CStringW&, bool) override { return false; }
    bool removeFile(const core::CStringW&) override { return false; }
    bool renameFile(const core::CStringW&, const core::CStringW&) override { return false; }
    core::CStringW makeUniqueFileName(const core::CStringW&, const core::CStringW&) override
    {
        return core::CStringW();
    }
    io::IInputFile* openInputFile(const core::CStringW&) override { return nullptr; }
    io::IInputFile* createMemoryInputFile(void*, s32, const core::CStringW&, bool) override
    {
        return nullptr;
    }
    io::IOutputFile* createVirtualOutputFile(const core::CStringW&, u32) override { return nullptr; }
    io::IOutputFile* createMemoryOutputFile(void*, s32, const core::CStringW&, bool) override
    {
        return nullptr;
    }
    io::IOutputFile* openOutputFile(const core::CStringW&, bool) override { return nullptr; }
    io::IVirtualFilesReader* addArchive(io::IInputFile*, const char*) override { return nullptr; }
    io::IVirtualFilesReader* addArchive(const core::CStringW&, const char*) override { return nullptr; }
    void removeArchive(io::IVirtualFilesReader*) override {}
    u32 getArchiveCount() const override { return 0; }
    io::IVirtualFilesReader* getArchive(u32) const override { return nullptr; }
    void addArchiveLoader(io::IVirtualFilesLoader*) override {}
    io::CXmlDocumentReader* createXmlReader(io::IInputFile*) override { return nullptr; }
    io::CXmlDocumentReader* createXmlReader(const core::CStringW&) override { return nullptr; }
    io::CXmlDocumentWriter* createXmlWriter(io::IOutputFile*) override { return nullptr; }
    io::CXmlDocumentWriter* createXmlWriter(const core::CStringW&) override { return nullptr; }
    void setUserFolder(const core::CStringW&) override {}
    core::CStringW getUserFolder() override { return core::CStringW(); }
    void setCommonFolder(const core::CStringW&) override {}
    core::CStringW getCommonFolder() override { return core::CStringW(); }
    void setCacheFolder(const core::CStringW&) override {}
    core::CStringW getCacheFolder() override { return core::CStringW(); }
};

} // namespace krv::test
