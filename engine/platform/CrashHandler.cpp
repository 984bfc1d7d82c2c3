// The crash handler over POSIX signals. The report it writes holds the signal, the faulting
// address and a backtrace of the crashing thread, never memory contents.
//
// A crash may come from inside the allocator, Xlib or SDL, holding their locks, so the signal
// handler makes only async-signal-safe calls: text is built by hand in fixed buffers and written
// with write(2). The user is asked by a helper process that is forked when the handler is
// installed, while the process is still sound: the handler sends it the question down a pipe and
// waits for the answer, and the helper shows the message box in a process of its own. Forking
// the helper in the handler instead would copy the crashed process, locks held and all, into it.
#include "engine/platform/CrashHandler.h"

#include "engine/platform/AlternateSignalStack.h"

#include <SDL2/SDL.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace krv
{
namespace
{

const int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// One question or message to the helper: its kind and its text, always ending in 0. Small
// enough for the pipe to carry it in one piece.
constexpr std::size_t kTextSize = 640;
constexpr char kQuestion = 'Q';
constexpr char kMessage = 'M';
constexpr char kYes = 'y';

CCrashHandler* g_handler = nullptr;
// The thread writing the report, 0 before any crash: one report at a time when threads crash
// together.
std::atomic<pid_t> g_writer{0};
CCrashHandler::AskFunction g_ask = nullptr;
int g_toHelper = -1;   // questions go here
int g_fromHelper = -1; // answers come from here

bool hasDisplay()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// Text built in a fixed buffer without the C library's formatting: always ends in 0, cut
// rather than overrun.
class CFixedText
{
public:
    CFixedText(char* buffer, std::size_t size) : m_buffer(buffer), m_size(size)
    {
        if (m_size > 0)
            m_buffer[0] = 0;
    }
    CFixedText& add(const char* text)
    {
        for (; text && *text && m_used + 1 < m_size; ++text)
            m_buffer[m_used++] = *text;
        if (m_size > 0)
            m_buffer[m_used] = 0;
        return *this;
    }
    CFixedText& addDecimal(long value)
    {
        char digits[24];
        char* end = digits + sizeof digits;
        char* start = end;
        *--start = 0;
        unsigned long magnitude =
            value < 0 ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
        do
        {
            *--start = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (value < 0)
            *--start = '-';
        return add(start);
    }
    CFixedText& addHex(std::uintptr_t value)
    {
        char digits[2 + 2 * sizeof value + 1];
        char* start = digits + sizeof digits;
        *--start = 0;
        do
        {
            *--start = "0123456789abcdef"[value & 0xF];
            value >>= 4;
        } while (value != 0);
        *--start = 'x';
        *--start = '0';
        return add(start);
    }

private:
    char* m_buffer;
    std::size_t m_size;
    std::size_t m_used = 0;
};

const char* signalName(int signal)
{
    switch (signal)
    {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGBUS:
            return "SIGBUS";
        case SIGILL:
            return "SIGILL";
        case SIGFPE:
            return "SIGFPE";
        case SIGABRT:
            return "SIGABRT";
        default:
            return "?";
    }
}

bool writeAll(int fd, const void* bytes, std::size_t count)
{
    const char* next = static_cast<const char*>(bytes);
    while (count > 0)
    {
        const ssize_t put = ::write(fd, next, count);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        next += put;
        count -= static_cast<std::size_t>(put);
    }
    return true;
}

bool readAll(int fd, void* bytes, std::size_t count)
{
    char* next = static_cast<char*>(bytes);
    while (count > 0)
    {
        const ssize_t got = ::read(fd, next, count);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        next += got;
        count -= static_cast<std::size_t>(got);
    }
    return true;
}

void writeText(int fd, const char* text)
{
    writeAll(fd, text, std::strlen(text));
}

// The message box the helper shows; true when the user pressed Yes (or OK for a plain message).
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

// The helper's life: one question at a time until the process it serves closes the pipe.
[[noreturn]] void serveQuestions(int questions, int answers)
{
    char request[1 + kTextSize];
    while (readAll(questions, request, sizeof request))
    {
        request[sizeof request - 1] = 0;
        const bool yes = g_ask(request + 1, request[0] == kQuestion);
        const char answer = yes ? kYes : 'n';
        if (!writeAll(answers, &answer, 1))
            break;
    }
    ::_exit(0);
}

// Starts the helper; without it nobody is asked.
void startHelper()
{
    int questions[2];
    int answers[2];
    if (::pipe2(questions, O_CLOEXEC) != 0)
        return;
    if (::pipe2(answers, O_CLOEXEC) != 0)
    {
        ::close(questions[0]);
        ::close(questions[1]);
        return;
    }
    const pid_t parent = ::getpid();
    const pid_t helper = ::fork();
    if (helper == 0)
    {
        ::close(questions[1]);
        ::close(answers[0]);
        // It ends with the process it serves, however that ends.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(0);
        serveQuestions(questions[0], answers[1]);
    }
    ::close(questions[0]);
    ::close(answers[1]);
    if (helper < 0)
    {
        ::close(questions[1]);
        ::close(answers[0]);
        return;
    }
    g_toHelper = questions[1];
    g_fromHelper = answers[0];
}

// Asks through the helper; no helper, or no answer, counts as No.
bool ask(const char* text, bool yesNo)
{
    if (g_toHelper < 0)
        return false;
    char request[1 + kTextSize] = {};
    request[0] = yesNo ? kQuestion : kMessage;
    CFixedText(request + 1, kTextSize).add(text);
    char answer = 0;
    return writeAll(g_toHelper, request, sizeof request) && readAll(g_fromHelper, &answer, 1) &&
           answer == kYes;
}

void onSignal(int signal, siginfo_t* info, void*)
{
    const int savedErrno = errno;
    const pid_t self = ::gettid();
    pid_t none = 0;
    if (g_writer.compare_exchange_strong(none, self))
    {
        if (g_handler)
            g_handler->writeDump(signal, info ? info->si_addr : nullptr);
    }
    else if (none != self)
    {
        // Another thread is writing its report, perhaps still waiting for the user's answer:
        // ending the process now would lose it. This thread waits for that handler to end the
        // process.
        for (;;)
            ::pause();
    }
    // (The writing thread itself crashing again goes straight on to the default course.)
    errno = savedErrno;
    // The default course of this one signal: it ends the process once the handler returns (the
    // signal stays blocked until then). The other signals keep the handler.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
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
        CFixedText(m_appName, sizeof m_appName).add(slash + 1);
        const std::size_t folderLength = static_cast<std::size_t>(slash + 1 - path);
        std::memcpy(m_appFolder, path,
                    folderLength < sizeof m_appFolder ? folderLength : sizeof m_appFolder - 1);
    }
}

void CCrashHandler::setAskFunction(AskFunction ask)
{
    g_ask = ask;
}

void CCrashHandler::install(bool askUser, int dumpType)
{
    if (g_handler)
        return;
    g_handler = new CCrashHandler(askUser, dumpType);
    if (!g_ask)
        g_ask = askBox;
    // Without a display nobody can be asked; the report holds nothing private, so it is written.
    if (askUser && hasDisplay())
        startHelper();
    g_handler->m_askUser = askUser && g_toHelper >= 0;

    // The first backtrace loads the unwinder; doing it now keeps the signal handler from loading it.
    void* frames[4];
    ::backtrace(frames, 4);

    // An own stack, so a stack overflow can still be reported. It stays for the whole run; the
    // threads the engine starts make their own (platform::createThread).
    static platform::CAlternateSignalStack* const stack = new platform::CAlternateSignalStack();
    (void)stack;

    // Not reset on delivery: a second thread that crashes meanwhile must still reach the handler
    // (and wait there), rather than end the process under the first one's report.
    struct sigaction action = {};
    action.sa_sigaction = onSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

void CCrashHandler::formatDumpPath(char* out, unsigned size, const char* appFolder, const char* appName,
                                   std::time_t when)
{
    CFixedText(out, size)
        .add(appFolder)
        .add(appName)
        .add(".")
        .addDecimal(static_cast<long>(when))
        .add(".dmp");
}

bool CCrashHandler::writeDump(int signal, const void* address)
{
    m_signal = signal;
    timespec now = {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    formatDumpPath(m_dumpPath, sizeof m_dumpPath, m_appFolder, m_appName, now.tv_sec);

    char text[kTextSize];
    if (m_askUser)
    {
        CFixedText(text, sizeof text)
            .add("There was an unexpected error:\n\nWould you like to create a mini-dump file?\n\n")
            .add(m_dumpPath)
            .add(" ");
        if (!ask(text, true))
            return false;
    }

    const int fd = ::open(m_dumpPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        CFixedText(text, sizeof text)
            .add("Failed to create the mini-dump file '")
            .add(m_dumpPath)
            .add("' (error ")
            .addDecimal(errno)
            .add(")");
        writeText(STDERR_FILENO, text);
        writeText(STDERR_FILENO, "\n");
        if (m_askUser)
            ask(text, false);
        return false;
    }

    char header[200];
    CFixedText(header, sizeof header)
        .add("signal ")
        .addDecimal(signal)
        .add(" (")
        .add(signalName(signal))
        .add(")\naddress ")
        .addHex(reinterpret_cast<std::uintptr_t>(address))
        .add("\nbacktrace:\n");
    writeText(fd, header);
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, count, fd);
    const bool written = ::fsync(fd) == 0;
    const int reason = errno;
    ::close(fd);
    if (!written)
    {
        CFixedText(text, sizeof text)
            .add("Failed to save the mini-dump file to '")
            .add(m_dumpPath)
            .add("' (error ")
            .addDecimal(reason)
            .add(")");
        writeText(STDERR_FILENO, text);
        writeText(STDERR_FILENO, "\n");
        if (m_askUser)
            ask(text, false);
    }
    return written;
}

} // namespace krv
