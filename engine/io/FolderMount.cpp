/*
 * Serves files from a disk folder as if it were an archive. The loader turns a path into an
 * absolute folder name with one trailing '/', and the reader joins requested names directly onto
 * it. Each name is checked before it touches the disk, tried as written, and only then looked up
 * ignoring case. Since no list of entries is kept, finding a file means opening it.
 */
#include "engine/io/FolderMount.h"

#include "engine/core/Logger.h"
#include "engine/io/DiskFile.h"
#include "engine/io/Path.h"
#include "engine/platform/Directory.h"
#include "engine/platform/Files.h"

namespace krv::io
{

namespace
{

bool isSeparator(wchar unit)
{
    return unit == u'/' || unit == u'\\';
}

// A disk file opened through a mount: it reports the name relative to the mount.
class CMountedInputFile : public CDiskInputFile
{
public:
    // The base keeps the real disk path for opening, while the name asked for is stored separately
    // to be reported.
    CMountedInputFile(const core::CStringW& path, const core::CStringW& name)
        : CDiskInputFile(path), m_mountName(name)
    {
    }

    const core::CStringW& getFileName() const override { return m_mountName; }

private:
    core::CStringW m_mountName;
};

IInputFile* openMounted(const core::CStringW& path, const core::CStringW& name)
{
    CMountedInputFile* file = new CMountedInputFile(path, name);
    if (!file->isOpen())
    {
        file->release();
        return nullptr;
    }
    return file;
}

} // namespace

bool isNameInsideMount(const core::CStringW& name)
{
    const wchar* units = name.cStr();
    const u32 length = name.length();
    // These tests catch names that would not be relative to the folder. The length is tested
    // first, so units[1] is read only when it exists; a colon there refuses the name whatever the
    // first character is.
    if (length == 0 || isSeparator(units[0]) || (length >= 2 && units[1] == u':'))
    {
        return false;
    }
    u32 begin = 0;
    // Runs one step past the last character so that the final component is checked too; i ==
    // length is tested first, so that step reads no character. In "a/../b" the component starting
    // at 2 ends at 4, has length 2 and is "..", so the name is refused. "a..b" is a single
    // component of length 4 and passes.
    for (u32 i = 0; i <= length; ++i)
    {
        if (i == length || isSeparator(units[i]))
        {
            if (i - begin == 2 && units[begin] == u'.' && units[begin + 1] == u'.')
            {
                return false;
            }
            begin = i + 1;
        }
    }
    return true;
}

CVirtualFilesReaderMount::CVirtualFilesReaderMount(IVirtualFileSystem* fileSystem,
                                                   const core::CStringW& folder)
    : CVirtualFilesReaderZip(core::CStringW(u"mount"), folder), m_fileSystem(fileSystem)
{
}

IInputFile* CVirtualFilesReaderMount::openFile(const core::CStringW& name)
{
    if (!isNameInsideMount(name))
    {
        // Every reader is asked for rooted paths (an absolute file name, a drive): not finding
        // one here is an ordinary miss. Only a name that climbs out of the folder is worth a word.
        const wchar* units = name.cStr();
        if (name.empty() || isSeparator(units[0]) || (name.length() >= 2 && units[1] == u':'))
        {
            return nullptr;
        }
        core::CLogger::instance()->log(core::CStringW("Refused a name outside the mounted folder: ") + name,
                                       core::LogWarning);
        return nullptr;
    }
    // Plain joining works because the archive path ends in '/'.
    const core::CStringW path = getArchivePath() + name;
    if (IInputFile* file = openMounted(path, name))
    {
        return file;
    }
    // Data made for a system that ignores case may name "Crystal.png" for "crystal.png".
    core::CStringW resolved;
    // Runs only after the exact name failed, so a file whose case matches wins over one that
    // differs in case. The file opened here still reports the name as asked, not the spelling on
    // disk.
    if (platform::resolvePathIgnoringCase(path.cStr(), resolved))
    {
        return openMounted(resolved, name);
    }
    return nullptr;
}

s32 CVirtualFilesReaderMount::findFile(const core::CStringW& name)
{
    IInputFile* file = openFile(name);
    if (!file)
    {
        return -1;
    }
    // The file was opened only to learn whether it exists, and its reference has to be given back.
    file->release();
    return 1;
}

bool CVirtualFilesLoaderMount::isLoadableFileName(const core::CStringW& path)
{
    return getFileExtension(path).empty();
}

IVirtualFilesReader* CVirtualFilesLoaderMount::createReader(const core::CStringW& path, const char* key)
{
    // Made absolute once here, so the mount keeps pointing at the same folder if the working
    // directory changes later.
    core::CStringW folder = toForwardSlashes(getAbsolutePath(path));
    if (folder.empty())
    {
        return nullptr;
    }
    // The spelling given is preferred. The lookup ignoring case may also find a plain file, so its
    // result must pass the folder test as well.
    if (!platform::isDirectory(folder.cStr()))
    {
        core::CStringW resolved;
        if (!platform::resolvePathIgnoringCase(folder.cStr(), resolved) ||
            !platform::isDirectory(resolved.cStr()))
        {
            return nullptr;
        }
        folder = resolved;
    }
    // Reduces any run of trailing separators to one: "/data//" becomes "/data" here and "/data/"
    // below. The root "/" is kept by the length test and gets no second separator.
    while (folder.length() > 1 && folder.cStr()[folder.length() - 1] == u'/')
    {
        folder.erase(folder.length() - 1, 1);
    }
    if (folder.cStr()[folder.length() - 1] != u'/')
    {
        folder.append(u'/');
    }
    return new CVirtualFilesReaderMount(m_fileSystem, folder);
}

} // namespace krv::io
