#include "engine/platform/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/platform/Files.h"
#include "engine/platform/Utf8.h"

namespace krv::platform
{

namespace
{

// How many names are tried before giving up; a folder with this many leftovers is not normal.
constexpr int kMaxNameAttempts = 1000;

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
    {
        return ".";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool writeAll(int fd, const unsigned char* bytes, std::size_t count)
{
    while (count > 0)
    {
        const ssize_t written = ::write(fd, bytes, count);
        if (written < 0)
        {
            if (errno == EINTR)
            {
                continue;
            }
            return false;
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

int syncRetrying(int fd)
{
    int result;
    do
    {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    return result;
}

// Creates a file that did not exist before, beside target; gives its descriptor or -1.
int createTemporary(const std::string& target, std::string& name)
{
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt)
    {
        name = target + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
        {
            return fd;
        }
        if (errno != EEXIST)
        {
            return -1;
        }
    }
    return -1;
}

// Renames without ever replacing what stands at to.
bool renameNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
    {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS)
    {
        return false;
    }
    // File systems without the no-replace rename: a hard link also refuses an existing name.
    if (::link(from.c_str(), to.c_str()) != 0)
    {
        return false;
    }
    if (::unlink(from.c_str()) != 0)
    {
        ::unlink(to.c_str());
        return false;
    }
    return true;
}

void syncFolder(const std::string& path)
{
    const int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
    {
        // Some file systems cannot flush a folder; the rename has happened all the same.
        syncRetrying(fd);
        ::close(fd);
    }
}

} // namespace

bool writeFileAtomically(const wchar* path, const void* bytes, std::size_t count)
{
    const std::string target = toOsPath(path);
    if (target.empty() || (count > 0 && !bytes))
    {
        return false;
    }
    struct stat old;
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    if (replacing && !S_ISREG(old.st_mode))
    {
        return false;
    }

    std::string temporary;
    const int fd = createTemporary(target, temporary);
    if (fd < 0)
    {
        return false;
    }
    bool ok = true;
    if (replacing)
    {
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    }
    ok = ok && writeAll(fd, static_cast<const unsigned char*>(bytes), count);
    ok = ok && syncRetrying(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok)
    {
        ::unlink(temporary.c_str());
        return false;
    }
    syncFolder(target);
    return true;
}

bool renameToFreeName(const wchar* path, const wchar* suffix, core::CStringW& newPath)
{
    newPath = core::CStringW();
    const std::string source = toOsPath(path);
    if (source.empty())
    {
        return false;
    }
    const std::string base = source + toOsPath(suffix ? suffix : u"");
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt)
    {
        const std::string candidate = attempt == 0 ? base : base + "." + std::to_string(attempt);
        if (renameNoReplace(source, candidate))
        {
            syncFolder(source);
            newPath = fromUtf8(candidate.c_str());
            return true;
        }
        if (errno != EEXIST)
        {
            return false;
        }
    }
    return false;
}

bool isRegularFile(const wchar* path)
{
    const std::string osPath = toOsPath(path);
    struct stat info;
    return !osPath.empty() && ::stat(osPath.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace krv::platform
