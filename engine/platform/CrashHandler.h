#pragma once

#include <ctime>

namespace krv
{

// Catches fatal signals (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT). When the user agrees, it writes
// a dump file next to the executable holding the signal, the faulting address and a backtrace
// (never memory contents); then the signal takes its default course. The signal handler makes
// only async-signal-safe calls; the user is asked by a helper process started at installation.
class CCrashHandler
{
public:
    // Shows text and gives true for Yes (a question) or OK (a message).
    using AskFunction = bool (*)(const char* text, bool yesNo);

    // Replaces the message box the helper shows, so that tests can answer; call before install.
    static void setAskFunction(AskFunction ask);

    // On the first call creates the process-wide handler and installs it; later calls change
    // nothing. askUser shows a message box (where a display exists) before anything is written.
    // Install it before any other thread starts: it forks the helper that shows the box.
    // dumpType 1 asked for a dump with full memory; the report never holds memory contents, so
    // both types write the same report.
    static void install(bool askUser, int dumpType);

    // The file name of a dump: "%s%s.%ld.dmp" of the executable's folder (with its final
    // separator), its file name and the calendar time in seconds.
    static void formatDumpPath(char* out, unsigned size, const char* appFolder, const char* appName,
                               std::time_t when);

    // Writes the report for a fatal signal; called from the signal handler. Returns true when a
    // dump file was written.
    bool writeDump(int signal, const void* address);

private:
    CCrashHandler(bool askUser, int dumpType);

    int m_signal = 0;
    char m_dumpPath[260] = {};
    char m_appFolder[260] = {};
    char m_appName[260] = {};
    bool m_askUser = true;
    [[maybe_unused]] int m_dumpType = 0;
};

} // namespace krv
