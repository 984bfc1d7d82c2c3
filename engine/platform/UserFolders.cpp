/*
 * Finds the user's folders and creates or tests folders, converting between the engine's UTF-16
 * paths and the system's UTF-8 ones at each call. The data folder builds on the home folder, which
 * comes from the environment first and the account database second.
 */
#include "engine/platform/UserFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "engine/platform/Files.h"
#include "engine/platform/Utf8.h"

namespace krv::platform
{

namespace
{

bool isFolder(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string withoutTrailingSlashes(std::string path)
{
    // Stops at one character so that the root folder stays "/".
    while (path.size() > 1 && path.back() == '/')
    {
        path.pop_back();
    }
    return path;
}

} // namespace

bool getEnvironment(const char* name, core::CStringW& value)
{
    const char* text = std::getenv(name);
    if (!text)
    {
        value = u"";
        return false;
    }
    value = fromUtf8(text);
    return true;
}

core::CStringW getHomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && *home)
    {
        return fromUtf8(withoutTrailingSlashes(home).c_str());
    }
    long bufferSize = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it knows no size, hence the fallback.
    std::vector<char> buffer(bufferSize > 0 ? static_cast<std::size_t>(bufferSize) : 16384);
    passwd entry;
    passwd* found = nullptr;
    // A missing account is no error: the call returns 0 and leaves found null. The entry's strings
    // live in buffer, so the path is converted before returning.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && *found->pw_dir)
    {
        return fromUtf8(withoutTrailingSlashes(found->pw_dir).c_str());
    }
    return core::CStringW();
}

core::CStringW getUserDataBase()
{
    // A relative value is not valid for this setting and is ignored, as the convention asks.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && dataHome[0] == '/')
    {
        return fromUtf8(withoutTrailingSlashes(dataHome).c_str());
    }
    core::CStringW home = getHomeFolder();
    if (home.empty())
    {
        return home;
    }
    // Avoids a doubled slash when the home folder is the root.
    if (home != u"/")
    {
        home.append(u"/");
    }
    home.append(u".local/share");
    return home;
}

bool makeFolder(const wchar* path, u32 mode)
{
    const std::string osPath = toOsPath(path);
    // Clearing 0002 turns 0777 into 0775; the process's umask may remove more.
    return !osPath.empty() && ::mkdir(osPath.c_str(), static_cast<mode_t>(mode & ~0002u)) == 0;
}

bool makeFolders(const wchar* path, u32 mode)
{
    const std::string osPath = withoutTrailingSlashes(toOsPath(path));
    if (osPath.empty())
    {
        return false;
    }
    const mode_t bits = static_cast<mode_t>(mode & ~0002u);
    // Searching from index 1 skips the leading slash: "/a/b/c" tries "/a", then "/a/b", and the
    // full path follows after the loop.
    for (std::size_t end = osPath.find('/', 1); end != std::string::npos; end = osPath.find('/', end + 1))
    {
        const std::string prefix = osPath.substr(0, end);
        if (!isFolder(prefix))
        {
            ::mkdir(prefix.c_str(), bits);
        }
    }
    if (!isFolder(osPath))
    {
        ::mkdir(osPath.c_str(), bits);
    }
    // The mkdir results are ignored because this check decides, so a folder made meanwhile by
    // another process counts as success.
    return isFolder(osPath);
}

bool pathExists(const wchar* path)
{
    const std::string osPath = toOsPath(path);
    struct stat info;
    // stat follows symbolic links, so a link whose target is missing counts as absent.
    return !osPath.empty() && ::stat(osPath.c_str(), &info) == 0;
}

} // namespace krv::platform
