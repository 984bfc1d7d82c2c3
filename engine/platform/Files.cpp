/*
 * Gives the engine files and folders by UTF-16 path on a system that takes UTF-8 and may tell
 * letter case apart. Paths going in pass through toOsPath, and names coming back pass through
 * fromUtf8. The working folder read and set here belongs to the whole process, so changing it
 * changes what relative paths mean to the other functions. Failures come back as false or null.
 */
#include "engine/platform/Files.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "engine/platform/Utf8.h"

namespace krv::platform
{

namespace
{

char foldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The loop stops at the shorter text, so both must end together: "data" against "data2" leaves
// b[i] at '2' and gives false.
bool equalsFolded(const std::string& a, const char* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
    {
        if (foldAscii(a[i]) != foldAscii(b[i]))
        {
            return false;
        }
    }
    return i == a.size() && b[i] == 0;
}

bool exists(const std::string& path)
{
    struct stat info;
    return ::stat(path.empty() ? "." : path.c_str(), &info) == 0;
}

// The entry of folder whose name matches name ignoring case; empty when there is none.
std::string findFolded(const std::string& folder, const std::string& name)
{
    std::string found;
    // An empty folder is the start of a relative path, so the working folder is searched.
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
    {
        return found;
    }
    while (const dirent* entry = ::readdir(dir))
    {
        // readdir promises no order; keeping the smallest name makes the choice repeatable. Of
        // "Map" and "MAP", "MAP" wins because 'A' sorts before 'a'.
        if (equalsFolded(name, entry->d_name) && (found.empty() || found.compare(entry->d_name) > 0))
        {
            found = entry->d_name;
        }
    }
    ::closedir(dir);
    return found;
}

} // namespace

std::string toOsPath(const wchar* path)
{
    std::string out = toUtf8(path);
    // Replacing single bytes cannot damage other characters: UTF-8 uses only bytes from 0x80 up in
    // its longer sequences.
    for (char& c : out)
    {
        if (c == '\\')
        {
            c = '/';
        }
    }
    return out;
}

std::FILE* openFile(const wchar* path, const char* mode)
{
    const std::string osPath = toOsPath(path);
    if (osPath.empty())
    {
        return nullptr;
    }
    std::FILE* file = std::fopen(osPath.c_str(), mode);
    if (!file)
    {
        return nullptr;
    }
    // fopen can succeed on a folder in read mode, so the opened stream itself is checked.
    struct stat info;
    if (::fstat(::fileno(file), &info) != 0 || S_ISDIR(info.st_mode))
    {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

bool getCurrentDirectory(core::CStringW& folder)
{
    std::vector<char> buffer(1024);
    while (!::getcwd(buffer.data(), buffer.size()))
    {
        // ERANGE means the buffer was too small, so it doubles from 1024 and tries again; other
        // errors are final.
        if (errno != ERANGE)
        {
            folder = u"";
            return false;
        }
        buffer.resize(buffer.size() * 2);
    }
    folder = fromUtf8(buffer.data());
    return true;
}

bool setCurrentDirectory(const wchar* folder)
{
    const std::string osPath = toOsPath(folder);
    return !osPath.empty() && ::chdir(osPath.c_str()) == 0;
}

bool makeDirectory(const wchar* path)
{
    const std::string osPath = toOsPath(path);
    return !osPath.empty() && ::mkdir(osPath.c_str(), 0755) == 0;
}

bool listDirectory(const wchar* folder, core::CArray<SDirectoryEntry>& entries)
{
    const std::string osPath = toOsPath(folder);
    DIR* dir = ::opendir(osPath.empty() ? "." : osPath.c_str());
    if (!dir)
    {
        return false;
    }
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir))
    {
        SDirectoryEntry item;
        item.name = fromUtf8(entry->d_name);
        struct stat info;
        // The name is looked up relative to the opened folder. Flag 0 follows symbolic links, so a
        // link to a folder counts as a folder.
        if (::fstatat(dirFd, entry->d_name, &info, 0) == 0)
        {
            item.isDirectory = S_ISDIR(info.st_mode);
            item.size = item.isDirectory ? 0 : static_cast<u64>(info.st_size);
        }
        entries.pushBack(item);
    }
    ::closedir(dir);
    return true;
}

bool resolvePathIgnoringCase(const wchar* path, core::CStringW& resolved)
{
    const std::string osPath = toOsPath(path);
    if (osPath.empty())
    {
        return false;
    }
    // A path that exists as written needs no folder scans.
    if (exists(osPath))
    {
        resolved = fromUtf8(osPath.c_str());
        return true;
    }
    // Walk the components; the folder built so far always exists as written in `result`.
    std::string result;
    std::size_t begin = 0;
    if (osPath[0] == '/')
    {
        result = "/";
        begin = 1;
    }
    while (begin <= osPath.size())
    {
        std::size_t end = osPath.find('/', begin);
        if (end == std::string::npos)
        {
            end = osPath.size();
        }
        const std::string name = osPath.substr(begin, end - begin);
        const bool last = end == osPath.size();
        // Doubled and trailing separators give empty names, which add nothing: "a//b/" is rebuilt
        // as "a/b/".
        if (!name.empty())
        {
            std::string candidate = result + name;
            if (!exists(candidate))
            {
                // These have no letters to fold, so a failed lookup is final.
                if (name == "." || name == "..")
                {
                    return false;
                }
                const std::string found = findFolded(result, name);
                if (found.empty())
                {
                    return false;
                }
                candidate = result + found;
            }
            result = candidate;
            if (!last)
            {
                result += '/';
            }
        }
        if (last)
        {
            break;
        }
        begin = end + 1;
    }
    resolved = fromUtf8(result.c_str());
    return true;
}

} // namespace krv::platform
