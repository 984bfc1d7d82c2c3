/*
 * Bridges a path to a mounted archive reader: the path is opened through the virtual file system
 * or directly from disk, and the resulting file is handed to the loader. The two path helpers
 * serve readers and loaders.
 */
#include "engine/io/ArchiveLoader.h"

#include "engine/io/VirtualFileSystem.h"

#include "engine/io/DiskFile.h"
#include "engine/io/Path.h"

namespace krv::io
{

IVirtualFilesReader* createReaderForPath(IVirtualFilesLoader* loader, IVirtualFileSystem* fileSystem,
                                         const core::CStringW& path, const char* key)
{
    // Through the file system an archive is found in any case, and inside archives mounted before it.
    IInputFile* file = fileSystem ? fileSystem->openInputFile(path) : createDiskInputFile(path);
    if (!file)
    {
        return nullptr;
    }
    IVirtualFilesReader* reader = loader->createReader(file, key);
    // Gives up this function's own reference whether or not a reader was made, so a reader that
    // goes on using the file must hold its own.
    file->release();
    return reader;
}

core::CStringW toForwardSlashes(const core::CStringW& path)
{
    core::CStringW result;
    for (u32 i = 0; i < path.length(); ++i)
    {
        const wchar unit = path.cStr()[i];
        result.append(unit == u'\\' ? u'/' : unit);
    }
    return result;
}

bool hasExtension(const core::CStringW& path, const char* extension)
{
    return getFileExtension(path).equalsIgnoreCase(core::CStringW(extension));
}

} // namespace krv::io
