/*
 * Answers file requests by path from two sources: the disk, where reading is limited to certain
 * folders, and a list of mounted archives. Mounting by path asks the loaders in order, first by
 * file name and then by content, and adds the resulting reader to the list. Opening for input
 * tries the disk before the archives, while the existence test asks the archives first. During a
 * mount m_mountingPath lets that one path through the folder rule. The XML helpers open their
 * files through the same functions.
 */
#include "engine/io/VirtualFileSystem.h"

#include <cstdio>

#include "engine/core/EngineServices.h"
#include "engine/core/Logger.h"
#include "engine/core/Random.h"
#include "engine/io/ArchiveLoader.h"
#include "engine/io/DiskFile.h"
#include "engine/io/FolderMount.h"
#include "engine/io/MemoryFile.h"
#include "engine/io/PackedArchive.h"
#include "engine/io/Path.h"
#include "engine/io/VirtualFile.h"
#include "engine/io/XmlReader.h"
#include "engine/io/XmlWriter.h"
#include "engine/io/ZipArchive.h"
#include "engine/platform/Files.h"

namespace krv::io
{

namespace
{

// A disk file found under another case than the one asked for: it reports the name it was asked
// by, as the system the data was made for would.
class CCaseFoundInputFile : public CDiskInputFile
{
public:
    // The base opens the file under its real name on disk, and only the reported name differs.
    CCaseFoundInputFile(const core::CStringW& diskPath, const core::CStringW& requested)
        : CDiskInputFile(diskPath), m_requested(requested)
    {
    }

    const core::CStringW& getFileName() const override { return m_requested; }

private:
    core::CStringW m_requested;
};

// folder without its trailing separators (the root stays "/").
core::CStringW withoutTrailingSeparator(core::CStringW folder)
{
    // Stops at one character so that "/" is not reduced to an empty text, which isInsideFolder
    // takes as no folder at all.
    while (folder.length() > 1 &&
           (folder.cStr()[folder.length() - 1] == u'/' || folder.cStr()[folder.length() - 1] == u'\\'))
    {
        folder.erase(folder.length() - 1, 1);
    }
    return folder;
}

// Whether the absolute, resolved path is the folder or lies inside it.
bool isInsideFolder(const core::CStringW& path, const core::CStringW& folder)
{
    // Both sides must have the same form for the text comparison, so folder is resolved here, and
    // path must already be absolute with forward slashes and no trailing one.
    const core::CStringW root = withoutTrailingSeparator(toForwardSlashes(getAbsolutePath(folder)));
    if (root.empty())
    {
        return false;
    }
    if (root == u"/")
    {
        return true;
    }
    const u32 length = root.length();
    if (path.length() < length || path.subString(0, static_cast<s32>(length)) != root)
    {
        return false;
    }
    // A shared prefix is not enough: "/data/game2" starts with "/data/game", but the next
    // character is "2" and not a slash, so it lies outside.
    return path.length() == length || path.cStr()[length] == u'/';
}

} // namespace

CVirtualFileSystem::CVirtualFileSystem()
{
    // The first loader that takes a file mounts it: the packed archive, then zip, then folders.
    m_loaders.pushBack(new CVirtualFilesLoaderKca(this));
    // Each loader is created with a reference that the list owns until the destructor releases it.
    // The order matters to both addArchive forms, which stop at the first loader that yields a
    // reader.
    m_loaders.pushBack(new CVirtualFilesLoaderZip(this));
    m_loaders.pushBack(new CVirtualFilesLoaderMount(this));
}

CVirtualFileSystem::~CVirtualFileSystem()
{
    // The archives are released before the loaders.
    for (u32 i = 0; i < m_archives.size(); ++i)
    {
        m_archives[i]->release();
    }
    for (u32 i = 0; i < m_loaders.size(); ++i)
    {
        m_loaders[i]->release();
    }
}

bool CVirtualFileSystem::isPlainPathAllowed(const core::CStringW& path) const
{
    if (path.empty())
    {
        return false;
    }
    // Holds only while addArchive runs for this very text; the comparison is exact, so another
    // spelling of the same path does not match.
    if (!m_mountingPath.empty() && path == m_mountingPath)
    {
        return true;
    }
    // Resolving first makes ".." count: with "/game" as the current folder, "data/../../x" becomes
    // "/x" and is judged as lying outside.
    const core::CStringW absolute = withoutTrailingSeparator(toForwardSlashes(getAbsolutePath(path)));
    if (absolute.empty())
    {
        return false;
    }
    if (isInsideFolder(absolute, getWorkingDirectory()))
    {
        return true;
    }
    core::CArray<core::CStringW> folders;
    collectOwnFolders(folders);
    for (u32 i = 0; i < folders.size(); ++i)
    {
        // An own folder that has not been set is empty and allows nothing.
        if (!folders[i].empty() && isInsideFolder(absolute, folders[i]))
        {
            return true;
        }
    }
    return false;
}

void CVirtualFileSystem::collectOwnFolders(core::CArray<core::CStringW>& folders) const
{
    folders.pushBack(m_userFolder);
    folders.pushBack(m_commonFolder);
    folders.pushBack(m_cacheFolder);
}

bool CVirtualFileSystem::existOnDisk(const core::CStringW& path) const
{
    // Existence is tested by opening for reading, so a file that cannot be read counts as absent.
    // The search that ignores case runs only when the exact name fails.
    std::FILE* stream = platform::openFile(path.cStr(), "rb");
    if (!stream)
    {
        core::CStringW resolved;
        if (platform::resolvePathIgnoringCase(path.cStr(), resolved))
        {
            stream = platform::openFile(resolved.cStr(), "rb");
        }
    }
    if (!stream)
    {
        return false;
    }
    std::fclose(stream);
    return true;
}

bool CVirtualFileSystem::existFile(const core::CStringW& path, bool checkArchives)
{
    if (checkArchives)
    {
        for (u32 i = 0; i < m_archives.size(); ++i)
        {
            // Archive names are not subject to the folder rule, which applies to the disk alone.
            if (m_archives[i]->findFile(path) != -1)
            {
                return true;
            }
        }
    }
    return isPlainPathAllowed(path) && existOnDisk(path);
}

bool CVirtualFileSystem::removeFile(const core::CStringW& path)
{
    const std::string osPath = platform::toOsPath(path.cStr());
    // An empty converted path gives false without a call to the system.
    return !osPath.empty() && std::remove(osPath.c_str()) == 0;
}

bool CVirtualFileSystem::renameFile(const core::CStringW& oldPath, const core::CStringW& newPath)
{
    const std::string from = platform::toOsPath(oldPath.cStr());
    const std::string to = platform::toOsPath(newPath.cStr());
    // Both names must convert before the system is asked; otherwise nothing is renamed.
    return !from.empty() && !to.empty() && std::rename(from.c_str(), to.c_str()) == 0;
}

core::CStringW CVirtualFileSystem::makeUniqueFileName(const core::CStringW& folder,
                                                      const core::CStringW& prefix)
{
    core::CRandomGenerator* random = CEngineServices::instance().getRandomGenerator();
    core::CStringW name;
    do
    {
        char digits[16];
        // The remainder lies between 0 and 999998 and is padded to six digits, so 42 gives
        // "000042". The buffer holds these and the terminator.
        std::snprintf(digits, sizeof digits, "%06d", static_cast<int>(random->next() % 999999u));
        name = prefix + digits;
        // The folder comes from the caller's code, so the data rule of existFile does not apply.
    } while (existOnDisk(folder + u"/" + name));
    // The bare name is returned, without the folder it was tested in, and no file is created for
    // it.
    return name;
}

IInputFile* CVirtualFileSystem::openInputFile(const core::CStringW& path)
{
    // A path that the rule refuses is not an error: the search goes straight on to the archives.
    // For an allowed path a file on disk takes precedence over an archive entry of the same name.
    if (isPlainPathAllowed(path))
    {
        if (IInputFile* file = createDiskInputFile(path))
        {
            return file;
        }
        // Data made for a system that ignores case may name "Crystal.png" for "crystal.png".
        core::CStringW resolved;
        if (platform::resolvePathIgnoringCase(path.cStr(), resolved))
        {
            CCaseFoundInputFile* file = new CCaseFoundInputFile(resolved, path);
            if (file->isOpen())
            {
                return file;
            }
            // A wrapper whose file did not open is dropped, and the archives still get their turn.
            file->release();
        }
    }
    // The archive mounted first wins. One that knows the name but cannot open the entry gives
    // null, and the next one is asked.
    for (u32 i = 0; i < m_archives.size(); ++i)
    {
        if (IInputFile* file = m_archives[i]->openFile(path))
        {
            return file;
        }
    }
    return nullptr;
}

IInputFile* CVirtualFileSystem::createMemoryInputFile(void* data, s32 size, const core::CStringW& name,
                                                      bool ownsData)
{
    // Without data there is no file. When ownsData is true, data must come from a new of a byte
    // array, since the file frees it that way.
    if (!data)
    {
        return nullptr;
    }
    return new CMemoryFile(data, size, name, ownsData);
}

IOutputFile* CVirtualFileSystem::createVirtualOutputFile(const core::CStringW& name, u32 blockSize)
{
    // A block size of 0 is accepted, but such a file takes no bytes and each write gives 0.
    return new CVirtualFile(name, blockSize);
}

IOutputFile* CVirtualFileSystem::createMemoryOutputFile(void* data, s32 size, const core::CStringW& name,
                                                        bool ownsData)
{
    // The same class serves input and output, so the ownership rule of createMemoryInputFile holds
    // here too. Output beyond size is cut off, as the buffer cannot grow.
    if (!data)
    {
        return nullptr;
    }
    return new CMemoryFile(data, size, name, ownsData);
}

IOutputFile* CVirtualFileSystem::openOutputFile(const core::CStringW& path, bool append)
{
    return createDiskOutputFile(path, append);
}

IVirtualFilesReader* CVirtualFileSystem::createReaderByContent(IInputFile* file, const char* key)
{
    // file must not be null; both callers see to that.
    for (u32 i = 0; i < m_loaders.size(); ++i)
    {
        // Rewound for each loader, because the one before may have moved the position, and again
        // before the reader is built.
        file->seek(0);
        if (m_loaders[i]->isLoadableFile(file))
        {
            file->seek(0);
            // A loader that accepts the content but yields no reader does not end the search.
            if (IVirtualFilesReader* reader = m_loaders[i]->createReader(file, key))
            {
                return reader;
            }
        }
    }
    return nullptr;
}

IVirtualFilesReader* CVirtualFileSystem::addArchive(IInputFile* file, const char* key)
{
    if (!file)
    {
        return nullptr;
    }
    // This form goes by content alone: the file's name is used only for the message, and the
    // caller keeps its own reference to the file.
    IVirtualFilesReader* reader = createReaderByContent(file, key);
    if (!reader)
    {
        core::CLogger::instance()->log(
            core::CStringW(u"Could not create archive for: ") + file->getFileName(), core::LogError);
        return nullptr;
    }
    // The list owns the reader's reference, which the destructor releases; the caller gets a plain
    // pointer and must not release it.
    m_archives.pushBack(reader);
    return reader;
}

IVirtualFilesReader* CVirtualFileSystem::addArchive(const core::CStringW& path, const char* key)
{
    // Saved and put back at the end, so that a mount started inside another one leaves the outer
    // path in force. It must be set before the loaders run, since opening the archive goes through
    // isPlainPathAllowed.
    const core::CStringW previousMount = m_mountingPath;
    m_mountingPath = path;
    IVirtualFilesReader* reader = nullptr;
    for (u32 i = 0; i < m_loaders.size() && !reader; ++i)
    {
        // Several loaders may accept the name; the loop goes on until one of them really gives a
        // reader.
        if (m_loaders[i]->isLoadableFileName(path))
        {
            reader = m_loaders[i]->createReader(path, key);
        }
    }
    if (!reader)
    {
        // Reached when no loader knows the name or those that do have failed, so an archive with
        // an unusual extension can still be mounted by its content.
        if (IInputFile* file = openInputFile(path))
        {
            reader = createReaderByContent(file, key);
            // Drops the reference from openInputFile whether or not a reader was made; a kca
            // reader has added its own by then.
            file->release();
        }
    }
    // Restored before the result is examined, so success and failure both leave the earlier value
    // in place.
    m_mountingPath = previousMount;
    if (!reader)
    {
        core::CLogger::instance()->log(core::CStringW(u"Could not create archive for: ") + path,
                                       core::LogError);
        return nullptr;
    }
    m_archives.pushBack(reader);
    return reader;
}

void CVirtualFileSystem::removeArchive(IVirtualFilesReader* reader)
{
    for (u32 i = 0; i < m_archives.size(); ++i)
    {
        // Compared by pointer; a reader that is not in the list changes nothing.
        if (m_archives[i] == reader)
        {
            m_archives.erase(i);
            return;
        }
    }
}

IVirtualFilesReader* CVirtualFileSystem::getArchive(u32 index) const
{
    // The index follows mounting order, and one past the end gives null.
    return index < m_archives.size() ? m_archives[index] : nullptr;
}

void CVirtualFileSystem::addArchiveLoader(IVirtualFilesLoader* loader)
{
    if (loader)
    {
        // A loader added here is asked after the built-in ones. No reference is added, yet the
        // destructor releases the loader, so the caller's reference passes to the list.
        m_loaders.pushBack(loader);
    }
}

CXmlDocumentReader* CVirtualFileSystem::createXmlReader(IInputFile* file)
{
    return file ? new CXmlDocumentReader(file) : nullptr;
}

CXmlDocumentReader* CVirtualFileSystem::createXmlReader(const core::CStringW& path)
{
    IInputFile* file = openInputFile(path);
    if (!file)
    {
        return nullptr;
    }
    CXmlDocumentReader* reader = createXmlReader(file);
    // Gives back the reference that openInputFile returned; from here on the file lives only as
    // long as someone else holds it.
    file->release();
    return reader;
}

CXmlDocumentWriter* CVirtualFileSystem::createXmlWriter(IOutputFile* file)
{
    return new CXmlDocumentWriter(file);
}

CXmlDocumentWriter* CVirtualFileSystem::createXmlWriter(const core::CStringW& path)
{
    // Opened without append. When this fails no writer is made, and the caller gets null.
    IOutputFile* file = openOutputFile(path, false);
    if (!file)
    {
        return nullptr;
    }
    CXmlDocumentWriter* writer = createXmlWriter(file);
    // The writer is used after this point, so it cannot count on this function's reference to the
    // file.
    file->release();
    return writer;
}

} // namespace krv::io
