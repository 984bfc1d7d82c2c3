#pragma once

// The real program, started as a player starts it: in the sample data folder the build makes,
// with a user folder of its own, in the display the test runs under, its log (stdout and stderr)
// in a file when one is named.
//
//   CRunningProgram program(home, home + "/program.log");
//   size_t at = program.waitForLog("Main menu", 0, 5000);

#include <cstddef>
#include <string>
#include <sys/types.h>

namespace game::test
{

class CRunningProgram
{
public:
    explicit CRunningProgram(const std::string& home, const std::string& logFile = std::string());
    // Stops the program (SIGTERM) when it still runs.
    ~CRunningProgram();
    CRunningProgram(const CRunningProgram&) = delete;
    CRunningProgram& operator=(const CRunningProgram&) = delete;

    bool running();
    // Waits for the program to end by itself.
    void wait();
    // Ends the program (SIGTERM) and waits for it.
    void stop();

    // The log so far; empty without a log file.
    std::string log() const;
    // Waits until the log holds the text after the first `from` characters; the log's length
    // then (0 when it did not come).
    std::size_t waitForLog(const std::string& text, std::size_t from, int limitMs);

private:
    std::string m_logFile;
    pid_t m_pid = -1;
};

} // namespace game::test
