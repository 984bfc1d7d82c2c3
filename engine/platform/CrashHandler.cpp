// The crash handler over POSIX signals. The report it writes holds the signal, the faulting
// address and a backtrace of the crashing thread, never memory contents.
#include "engine/platform/CrashHandler.h"

#include <SDL2/SDL.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace krv
{
namespace
{

const int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

CCrashHandler* g_handler = nullptr;
std::atomic_flag g_writing = ATOMIC_FLAG_INIT; // one dump at a time when threads crash together

bool hasDisplay()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// Shows a message box; returns true when the user pressed Yes (or OK for a plain message).
bool askBox(const char* text, bool yesNo)
{
    const SDL_MessageBoxButtonData yesNoButtons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
    };
    const SDL_MessageBoxButtonData okButton[] = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "OK"}};
    SDL_MessageBoxData box = {};
    box.flags = SDL_MESSAGEBOX_ERROR;
    box.title = "Error";
    box.message = text;
    box.numbuttons = yesNo ? 2 : 1;
    box.buttons = yesNo ? yesNoButtons : okButton;
    int pressed = 0;
    return SDL_ShowMessageBox(&box, &pressed) == 0 && pressed == 1;
}

void writeText(int fd, const char* text)
{
    size_t left = std::strlen(text);
    while (left > 0)
    {
        const ssize_t put = ::write(fd, text, left);
        if (put <= 0)
            return;
        text += put;
        left -= static_cast<size_t>(put);
    }
}

void onSignal(int signal, siginfo_t* info, void*)
{
    if (g_handler && !g_writing.test_and_set())
        g_handler->writeDump(signal, info ? info->si_addr : nullptr);
    // The default course: the handler was reset on entry, so the signal now ends the process.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

CCrashHandler::CCrashHandler(bool askUser, int dumpType) : m_askUser(askUser), m_dumpType(dumpType)
{
    char path[260] = {};
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    const char* slash = length > 0 ? std::strrchr(path, '/') : nullptr;
    if (slash)
    {
        std::snprintf(m_appName, sizeof m_appName, "%s", slash + 1);
        std::snprintf(m_appFolder, sizeof m_appFolder, "%.*s", static_cast<int>(slash + 1 - path), path);
    }
}

void CCrashHandler::install(bool askUser, int dumpType)
{
    if (g_handler)
        return;
    g_handler = new CCrashHandler(askUser, dumpType);

    // The first backtrace loads the unwinder; doing it now keeps the signal handler from loading it.
    void* frames[4];
    ::backtrace(frames, 4);

    // An own stack, so a stack overflow can still be reported.
    static char alternateStack[64 * 1024];
    stack_t stack = {};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    ::sigaltstack(&stack, nullptr);

    struct sigaction action = {};
    action.sa_sigaction = onSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

void CCrashHandler::formatDumpPath(char* out, unsigned size, const char* appFolder, const char* appName,
                                   std::time_t when)
{
    std::snprintf(out, size, "%s%s.%ld.dmp", appFolder, appName, static_cast<long>(when));
}

bool CCrashHandler::writeDump(int signal, const void* address)
{
    m_signal = signal;
    formatDumpPath(m_dumpPath, sizeof m_dumpPath, m_appFolder, m_appName, std::time(nullptr));

    // Without a display nobody can be asked; the report holds nothing private, so it is written.
    const bool ask = m_askUser && hasDisplay();
    if (ask)
    {
        char question[400];
        std::snprintf(question, sizeof question,
                      "There was an unexpected error:\n\nWould you like to create a mini-dump file?\n\n%s ",
                      m_dumpPath);
        if (!askBox(question, true))
            return false;
    }

    char message[400];
    const int fd = ::open(m_dumpPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        std::snprintf(message, sizeof message, "Failed to create the mini-dump file '%s' (error %d)",
                      m_dumpPath, errno);
        writeText(STDERR_FILENO, message);
        writeText(STDERR_FILENO, "\n");
        if (ask)
            askBox(message, false);
        return false;
    }

    char header[200];
    std::snprintf(header, sizeof header, "signal %d (%s)\naddress %p\nbacktrace:\n", signal,
                  strsignal(signal), address);
    writeText(fd, header);
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, count, fd);
    const bool written = ::fsync(fd) == 0;
    ::close(fd);
    if (!written)
    {
        std::snprintf(message, sizeof message, "Failed to save the mini-dump file to '%s' (error %d)",
                      m_dumpPath, errno);
        writeText(STDERR_FILENO, message);
        writeText(STDERR_FILENO, "\n");
        if (ask)
            askBox(message, false);
    }
    return written;
}

} // namespace krv
