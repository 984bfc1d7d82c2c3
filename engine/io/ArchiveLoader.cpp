#include "engine/io/ArchiveLoader.h"

#include "engine/io/DiskFile.h"
#include "engine/io/Path.h"

namespace krv::io
{

IInputFile* openArchiveInputFile(IVirtualFileSystem* fileSystem, const core::CStringW& path)
{
    // The file system's own lookup (plain file, then the mounted archives) takes over here once it
    // exists; until then loaders open plain files.
    (void)fileSystem;
    return createDiskInputFile(path);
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
