#pragma once

#include "engine/core/Array.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace krv::io
{

class IInputFile;
class IOutputFile;
class IVirtualFilesLoader;
class IVirtualFilesReader;
class CXmlDocumentReader;
class CXmlDocumentWriter;

// The one door through which the engine and the game open files by path: a plain file first, then
// the mounted folders and archives in mount order. Objects handed out carry one reference for the
// caller unless said otherwise. Archive keys are 8-bit texts that may be null; they only pass
// through to the loaders.
//
// Plain files named by data never leave the working folder: the plain lookup (openInputFile and
// existFile) takes a path only when, with "." and ".." resolved, it lies inside the working folder
// or inside one of the file system's own folders (user, common, cache), or when it is the path
// being mounted by addArchive. Other paths skip the plain lookup and are looked for in the mounts
// only. The writing operations (openOutputFile, removeFile, renameFile) take paths from code, not
// from data, and use them as given.
class IVirtualFileSystem : public virtual IReferenceCounted
{
public:
    ~IVirtualFileSystem() override = default;

    // With checkArchives, true when a mounted reader knows the name; then whether the plain path
    // exists (a path written in another case than on disk counts).
    virtual bool existFile(const core::CStringW& path, bool checkArchives) = 0;
    virtual bool removeFile(const core::CStringW& path) = 0;
    [[nodiscard]] virtual bool renameFile(const core::CStringW& oldPath, const core::CStringW& newPath) = 0;
    // prefix followed by six random digits, such that folder/name does not exist; the folder is
    // not part of the result.
    virtual core::CStringW makeUniqueFileName(const core::CStringW& folder, const core::CStringW& prefix) = 0;

    virtual IInputFile* openInputFile(const core::CStringW& path) = 0;
    // Null when data is null.
    virtual IInputFile* createMemoryInputFile(void* data, s32 size, const core::CStringW& name,
                                              bool ownsData) = 0;
    virtual IOutputFile* createVirtualOutputFile(const core::CStringW& name, u32 blockSize) = 0;
    // Null when data is null.
    virtual IOutputFile* createMemoryOutputFile(void* data, s32 size, const core::CStringW& name,
                                                bool ownsData) = 0;
    virtual IOutputFile* openOutputFile(const core::CStringW& path, bool append) = 0;

    // Mounts an archive or folder after the earlier mounts. The reader stays owned by the mount
    // list: the caller gets it without a reference of its own. Null, with an error line, when no
    // loader makes a reader.
    virtual IVirtualFilesReader* addArchive(IInputFile* file, const char* key = nullptr) = 0;
    virtual IVirtualFilesReader* addArchive(const core::CStringW& path, const char* key = nullptr) = 0;
    // Takes the first entry equal to reader out of the list, without releasing it: the list's
    // reference passes to the caller. A reader not in the list changes nothing.
    virtual void removeArchive(IVirtualFilesReader* reader) = 0;
    virtual u32 getArchiveCount() const = 0;
    // No reference is added; null when index is not below the count.
    virtual IVirtualFilesReader* getArchive(u32 index) const = 0;
    // Appends the loader, keeping the reference the caller hands over; null is ignored.
    virtual void addArchiveLoader(IVirtualFilesLoader* loader) = 0;

    // Null for a null file.
    virtual CXmlDocumentReader* createXmlReader(IInputFile* file) = 0;
    // Null when the path does not open.
    virtual CXmlDocumentReader* createXmlReader(const core::CStringW& path) = 0;
    // With a null file the writer writes nothing.
    virtual CXmlDocumentWriter* createXmlWriter(IOutputFile* file) = 0;
    // Null when the path cannot be opened for writing.
    virtual CXmlDocumentWriter* createXmlWriter(const core::CStringW& path) = 0;

    // The folders the program keeps its own data in; an empty text means "not set".
    virtual void setUserFolder(const core::CStringW& folder) = 0;
    virtual core::CStringW getUserFolder() = 0;
    virtual void setCommonFolder(const core::CStringW& folder) = 0;
    virtual core::CStringW getCommonFolder() = 0;
    virtual void setCacheFolder(const core::CStringW& folder) = 0;
    virtual core::CStringW getCacheFolder() = 0;
};

// The file system with the folders as set (empty when not set). The constructor registers the
// packed-archive, zip and folder-mount loaders, in that order: the first loader that takes a file
// mounts it.
class CVirtualFileSystem : public IVirtualFileSystem
{
public:
    CVirtualFileSystem();
    // Releases the mounted readers (first to last), then the loaders.
    ~CVirtualFileSystem() override;
    CVirtualFileSystem(const CVirtualFileSystem&) = delete;
    CVirtualFileSystem& operator=(const CVirtualFileSystem&) = delete;

    // Without folders: a plain path is a file that opens for reading.
    bool existFile(const core::CStringW& path, bool checkArchives) override;
    bool removeFile(const core::CStringW& path) override;
    bool renameFile(const core::CStringW& oldPath, const core::CStringW& newPath) override;
    core::CStringW makeUniqueFileName(const core::CStringW& folder, const core::CStringW& prefix) override;

    IInputFile* openInputFile(const core::CStringW& path) override;
    IInputFile* createMemoryInputFile(void* data, s32 size, const core::CStringW& name,
                                      bool ownsData) override;
    IOutputFile* createVirtualOutputFile(const core::CStringW& name, u32 blockSize) override;
    IOutputFile* createMemoryOutputFile(void* data, s32 size, const core::CStringW& name,
                                        bool ownsData) override;
    IOutputFile* openOutputFile(const core::CStringW& path, bool append) override;

    IVirtualFilesReader* addArchive(IInputFile* file, const char* key = nullptr) override;
    IVirtualFilesReader* addArchive(const core::CStringW& path, const char* key = nullptr) override;
    void removeArchive(IVirtualFilesReader* reader) override;
    u32 getArchiveCount() const override { return m_archives.size(); }
    IVirtualFilesReader* getArchive(u32 index) const override;
    void addArchiveLoader(IVirtualFilesLoader* loader) override;

    CXmlDocumentReader* createXmlReader(IInputFile* file) override;
    CXmlDocumentReader* createXmlReader(const core::CStringW& path) override;
    CXmlDocumentWriter* createXmlWriter(IOutputFile* file) override;
    CXmlDocumentWriter* createXmlWriter(const core::CStringW& path) override;

    void setUserFolder(const core::CStringW& folder) override { m_userFolder = folder; }
    core::CStringW getUserFolder() override { return m_userFolder; }
    void setCommonFolder(const core::CStringW& folder) override { m_commonFolder = folder; }
    core::CStringW getCommonFolder() override { return m_commonFolder; }
    void setCacheFolder(const core::CStringW& folder) override { m_cacheFolder = folder; }
    core::CStringW getCacheFolder() override { return m_cacheFolder; }

protected:
    // Whether the plain lookup may look at path on disk (the rule above).
    bool isPlainPathAllowed(const core::CStringW& path) const;
    // The file system's own folders as they stand or would stand, without creating any; the plain
    // lookup trusts what lies inside them. The base gives the folders that were set.
    virtual void collectOwnFolders(core::CArray<core::CStringW>& folders) const;
    // Whether the path exists on disk, as written or in another case; no rule applied. The base
    // counts files that open for reading.
    virtual bool existOnDisk(const core::CStringW& path) const;

    const core::CStringW& getSetUserFolder() const { return m_userFolder; }
    const core::CStringW& getSetCommonFolder() const { return m_commonFolder; }
    const core::CStringW& getSetCacheFolder() const { return m_cacheFolder; }

private:
    // Offers the open file to every loader by content; the first reader made stops the walk.
    IVirtualFilesReader* createReaderByContent(IInputFile* file, const char* key);

    core::CArray<IVirtualFilesLoader*> m_loaders;
    core::CArray<IVirtualFilesReader*> m_archives;
    core::CStringW m_userFolder;
    core::CStringW m_commonFolder;
    core::CStringW m_cacheFolder;
    // The path addArchive is mounting right now: loaders open it through openInputFile, and it
    // comes from code, so the plain lookup takes it wherever it lies.
    core::CStringW m_mountingPath;
};

} // namespace krv::io
