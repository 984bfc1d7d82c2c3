#pragma once

#include "engine/core/String.h"
#include "engine/io/ZipArchive.h"

namespace krv::io
{

// True when a name asked of a folder mount stays inside the folder: not empty, no root or drive
// ("/x", "\\x", "C:x") and no ".." component, with '/' and '\\' both taken as separators. Names
// come from data, so a mount refuses every other name instead of resolving it.
bool isNameInsideMount(const core::CStringW& name);

// Makes the files of a disk folder visible under names relative to that folder. It lists nothing:
// every request goes to the disk.
class CVirtualFilesReaderMount : public CVirtualFilesReaderZip
{
public:
    // folder: the absolute path of an existing folder, with '/' separators and a trailing '/'.
    CVirtualFilesReaderMount(IVirtualFileSystem* fileSystem, const core::CStringW& folder);

    u32 getFileCount() const override { return 0; }
    // A disk file for folder + name that reports `name` as its file name; null when the name leaves
    // the folder or no such file exists. A name that does not exist as written finds the file whose
    // name matches it ignoring case.
    IInputFile* openFile(const core::CStringW& name) override;
    // 1 when openFile finds the file, -1 otherwise: the value is not an index.
    s32 findFile(const core::CStringW& name) override;
    IInputFile* openFileByIndex(u32 index) override { return nullptr; }
    const void* getFileEntry(u32 index) const override { return nullptr; }

private:
    IVirtualFileSystem* m_fileSystem;
};

class CVirtualFilesLoaderMount : public IVirtualFilesLoader
{
public:
    explicit CVirtualFilesLoaderMount(IVirtualFileSystem* fileSystem) : m_fileSystem(fileSystem) {}

    bool isLoadableFile(IInputFile* file) override { return false; }
    // True for a path without an extension.
    bool isLoadableFileName(const core::CStringW& path) override;
    IVirtualFilesReader* createReader(IInputFile* file, const char* key) override { return nullptr; }
    // A mount of the folder, made absolute; null when it is not an existing folder. The working
    // folder is never changed to find out.
    IVirtualFilesReader* createReader(const core::CStringW& path, const char* key) override;

private:
    IVirtualFileSystem* m_fileSystem;
};

} // namespace krv::io
