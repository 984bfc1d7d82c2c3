#include "engine/platform/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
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

const char* const kTemporaryMark = ".tmp-";

// Creates a file that did not exist before, beside target; gives its descriptor or -1.
int createTemporary(const std::string& target, std::string& name, unsigned mode)
{
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt)
    {
        name = target + kTemporaryMark + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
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

// The process id in a temporary name of ours (target + ".tmp-" + pid + "-" + counter), or 0 when
// the name is not of that form.
pid_t temporaryOwner(const std::string& name, const std::string& prefix)
{
    if (name.compare(0, prefix.size(), prefix) != 0)
    {
        return 0;
    }
    const char* digits = name.c_str() + prefix.size();
    char* end = nullptr;
    errno = 0;
    const long pid = std::strtol(digits, &end, 10);
    if (end == digits || *end != '-' || errno != 0 || pid <= 0 || pid > 0x7FFFFFFF)
    {
        return 0;
    }
    const char* counter = end + 1;
    std::strtoul(counter, &end, 10);
    if (end == counter || *end != '\0' || *counter < '0' || *counter > '9')
    {
        return 0;
    }
    return static_cast<pid_t>(pid);
}

// A save killed between creating its temporary file and the rename leaves that file behind.
// Removes the temporaries of target whose writing process no longer runs; a live one may be
// another copy saving at this moment.
void removeStaleTemporaries(const std::string& target)
{
    const std::string folder = folderOf(target);
    const std::size_t slash = target.rfind('/');
    const std::string prefix =
        (slash == std::string::npos ? target : target.substr(slash + 1)) + kTemporaryMark;
    DIR* listing = ::opendir(folder.c_str());
    if (!listing)
    {
        return;
    }
    const int folderFd = ::dirfd(listing);
    while (const dirent* entry = ::readdir(listing))
    {
        const pid_t owner = temporaryOwner(entry->d_name, prefix);
        if (owner == 0 || owner == ::getpid() || ::kill(owner, 0) == 0 || errno != ESRCH)
        {
            continue;
        }
        struct stat info;
        if (::fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
        {
            ::unlinkat(folderFd, entry->d_name, 0);
        }
    }
    ::closedir(listing);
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

bool writeFileAtomically(const wchar* path, const void* bytes, std::size_t count, unsigned newFileMode)
{
    const std::string target = toOsPath(path);
    if (target.empty() || (count > 0 && !bytes))
    {
        errno = EINVAL;
        return false;
    }
    struct stat old;
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    if (replacing && !S_ISREG(old.st_mode))
    {
        errno = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
        return false;
    }

    removeStaleTemporaries(target);
    // Never world-writable, whatever the old file or the umask says.
    const mode_t mode = (replacing ? old.st_mode : static_cast<mode_t>(newFileMode)) & 07777 & ~S_IWOTH;
    std::string temporary;
    const int fd = createTemporary(target, temporary, mode & 0600);
    if (fd < 0)
    {
        return false;
    }
    bool ok = ::fchmod(fd, mode) == 0;
    ok = ok && writeAll(fd, static_cast<const unsigned char*>(bytes), count);
    ok = ok && syncRetrying(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok)
    {
        // The caller reports why; removing the temporary must not change the reason.
        const int reason = errno;
        ::unlink(temporary.c_str());
        errno = reason;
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
