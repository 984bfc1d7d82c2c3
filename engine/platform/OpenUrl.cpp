/*
 * Checks a URL, starts the desktop's opener on it and polls the child process for up to
 * OpenerWaitMs. An exit within that time decides the result; an opener still running counts as
 * success and is left to a detached thread that waits for its end. Each started child is thus
 * waited for here or there.
 */
#include "engine/platform/OpenUrl.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "engine/platform/AlternateSignalStack.h"
#include "engine/platform/Clock.h"

extern char** environ;

namespace krv::platform
{

namespace
{

bool startsWithIgnoringCase(const std::string& text, const char* prefix)
{
    std::size_t i = 0;
    for (; prefix[i] != 0; ++i)
    {
        if (i >= text.size())
        {
            return false;
        }
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
        {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != prefix[i])
        {
            return false;
        }
    }
    return true;
}

// How long the opener may take to say whether it found a program for the URL.
constexpr u32 OpenerWaitMs = 3000;

} // namespace

bool isOpenableUrl(const std::string& url)
{
    std::size_t schemeLength = 0;
    if (startsWithIgnoringCase(url, "https://"))
    {
        schemeLength = 8;
    }
    else if (startsWithIgnoringCase(url, "http://"))
    {
        schemeLength = 7;
    }
    if (schemeLength == 0 || url.size() == schemeLength)
    {
        return false;
    }
    for (const char c : url)
    {
        // Where char is signed, bytes from 0x80 up would be negative and fail the test below as if
        // they were control characters.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F)
        {
            return false;
        }
    }
    return true;
}

bool openUrl(const std::string& url)
{
    if (!isOpenableUrl(url))
    {
        return false;
    }
    char program[] = "xdg-open";
    // argv needs writable characters, so the URL is copied.
    std::string argument = url;
    char* argv[] = {program, argument.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program, nullptr, nullptr, argv, environ) != 0)
    {
        return false;
    }
    const u32 start = getMonotonicMilliseconds();
    for (;;)
    {
        int status = 0;
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child)
        {
            // A non-zero exit code or death by a signal counts as failure.
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        if (done < 0 && errno != EINTR)
        {
            return false;
        }
        // The unsigned difference stays right when the counter wraps: from 0xFFFFFFF0 to 0x10 is
        // 32 ms.
        if (getMonotonicMilliseconds() - start >= OpenerWaitMs)
        {
            break;
        }
        sleepMilliseconds(10);
    }
    // The opener still runs (some stay until the browser ends): it counts as opened, and is reaped
    // when it ends so that it leaves no zombie.
    std::thread(
        [child]()
        {
            const CAlternateSignalStack signalStack;
            int status = 0;
            // A signal can interrupt the blocking wait, so EINTR starts it again.
            while (waitpid(child, &status, 0) < 0 && errno == EINTR)
            {
            }
        })
        .detach();
    return true;
}

} // namespace krv::platform
