/*
 * Starts the game program as a child process, follows it through its log file and ends it. The
 * child sets its output, folder and environment between fork and exec, so the test process keeps
 * its own. m_pid is above 0 only while there is a child to wait for; running, wait and stop rely
 * on that, and the destructor stops the program.
 */
#include "tests/game/support/RunningProgram.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace game::test
{

CRunningProgram::CRunningProgram(const std::string& home, const std::string& logFile) : m_logFile(logFile)
{
    m_pid = fork();
    if (m_pid == 0)
    {
        if (!logFile.empty())
        {
            const int out = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out < 0)
            {
                // _exit skips the exit handlers and stream flushes the child has copied from the
                // test process.
                _exit(126);
            }
            dup2(out, 1);
            dup2(out, 2);
        }
        if (chdir(KRV_GAME_DATA_DIR) != 0)
        {
            _exit(126);
        }
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        unsetenv("KRV_VIDEO_DRIVER");
        execl(KRV_GAME_PROGRAM, KRV_GAME_PROGRAM, static_cast<char*>(nullptr));
        _exit(127);
    }
}

CRunningProgram::~CRunningProgram()
{
    stop();
}

bool CRunningProgram::running()
{
    int status = 0;
    if (m_pid > 0 && waitpid(m_pid, &status, WNOHANG) != 0)
    {
        // The child has been collected and its number may be reused; forgetting it keeps stop from
        // signalling another process.
        m_pid = -1;
    }
    return m_pid > 0;
}

void CRunningProgram::wait()
{
    if (m_pid > 0)
    {
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
    m_pid = -1;
}

void CRunningProgram::stop()
{
    if (running())
    {
        kill(m_pid, SIGTERM);
    }
    wait();
}

std::string CRunningProgram::log() const
{
    if (m_logFile.empty())
    {
        return std::string();
    }
    std::ifstream in(m_logFile, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::size_t CRunningProgram::waitForLog(const std::string& text, std::size_t from, int limitMs)
{
    // A limit of 250 looks at 0, 100 and 200. The result is the place just after the match, fit as
    // the next from; 0 means not found.
    for (int waited = 0; waited <= limitMs; waited += 100)
    {
        const std::string now = log();
        const std::size_t at = now.find(text, std::min(from, now.size()));
        if (at != std::string::npos)
        {
            return at + text.size();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return 0;
}

} // namespace game::test
