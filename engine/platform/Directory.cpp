/*
 * Converts the engine's path to the system's form, then asks stat about it; an empty path gives
 * false.
 */
#include "engine/platform/Directory.h"

#include <string>
#include <sys/stat.h>

#include "engine/platform/Files.h"

namespace krv::platform
{

bool isDirectory(const wchar* path)
{
    const std::string osPath = toOsPath(path);
    struct stat info;
    return !osPath.empty() && ::stat(osPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace krv::platform
