#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/platform/AlternateSignalStack.h"
#include "engine/platform/CrashHandler.h"
#include "engine/platform/Thread.h"

TEST(CrashHandler, DumpPathIsFolderNameTimeAndExtension)
{
    char path[260];
    krv::CCrashHandler::formatDumpPath(path, sizeof path, "/opt/games/", "x.bin", 1700000000);
    EXPECT_STREQ(path, "/opt/games/x.bin.1700000000.dmp");

    char small[16];
    krv::CCrashHandler::formatDumpPath(small, sizeof small, "/a/very/long/folder/", "name", 1);
    EXPECT_EQ(std::string(small).size(), sizeof small - 1); // cut, never overrun
}

namespace
{

std::filesystem::path executableFolder()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

std::string executableName()
{
    return std::filesystem::read_symlink("/proc/self/exe").filename().string();
}

// Dumps newer than since, removed once found.
std::vector<std::string> takeDumps(std::filesystem::file_time_type since)
{
    std::vector<std::string> dumps;
    const std::string prefix = executableName() + ".";
    for (const auto& entry : std::filesystem::directory_iterator(executableFolder()))
    {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0 || entry.path().extension() != ".dmp" ||
            entry.last_write_time() < since)
            continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        dumps.push_back(text.str());
        std::filesystem::remove(entry.path());
    }
    return dumps;
}

// Dumps land beside the executable, named by the second: tests that crash take turns, across the
// processes that run tests side by side. The crashing child, which runs the test again, takes
// nothing: its parent holds the turn.
class CCrashTurn
{
public:
    CCrashTurn()
    {
        if (!GTEST_FLAG_GET(internal_run_death_test).empty())
            return;
        m_fd = ::open((executableFolder() / ".crash-tests.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_EX);
    }
    ~CCrashTurn()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CCrashTurn(const CCrashTurn&) = delete;
    CCrashTurn& operator=(const CCrashTurn&) = delete;

private:
    int m_fd = -1;
};

} // namespace

TEST(CrashHandlerDeathTest, CrashWritesReportAndEndsWithTheSignal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const CCrashTurn turn;
    const auto before = std::filesystem::file_time_type::clock::now() - std::chrono::seconds(2);

    EXPECT_EXIT(
        {
            ::unsetenv("DISPLAY");
            ::unsetenv("WAYLAND_DISPLAY");
            krv::CCrashHandler::install(true, 0);
            krv::CCrashHandler::install(false, 1); // later calls change nothing
            std::raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "");

    // Exactly the report the child wrote: signal and backtrace, no memory.
    const std::vector<std::string> dumps = takeDumps(before);
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_NE(dumps[0].find("signal 11"), std::string::npos) << dumps[0];
    EXPECT_NE(dumps[0].find("backtrace:"), std::string::npos);
}

namespace
{

// Named by the test process; the crashing child and its helper find it in the environment.
std::filesystem::path questionFile()
{
    const char* name = std::getenv("KRV_TEST_QUESTION_FILE");
    return name ? std::filesystem::path(name) : std::filesystem::path();
}

// Runs in the helper process: records the question and answers it.
template <bool Answer>
bool answerAndRecord(const char* text, bool yesNo)
{
    std::ofstream(questionFile(), std::ios::app) << (yesNo ? "?" : "!") << text << "\n";
    return Answer;
}

std::atomic<bool> g_stop{false};

// Keeps the allocator busy, so that a crash of this thread most likely lands inside it with
// its locks held.
void allocateForever()
{
    std::vector<void*> blocks(64);
    for (unsigned i = 0; !g_stop; ++i)
    {
        std::free(blocks[i % blocks.size()]);
        blocks[i % blocks.size()] = std::malloc(16 + (i * 37) % 4000);
    }
}

} // namespace

// The user is asked from another process, and the crashing thread, though it may hold the
// allocator's locks, neither allocates nor hangs: the report follows the answer.
void crashInsideTheAllocatorAndAnswer(bool yes)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const CCrashTurn turn;
    const auto before = std::filesystem::file_time_type::clock::now() - std::chrono::seconds(2);
    if (!std::getenv("KRV_TEST_QUESTION_FILE"))
    {
        const auto name =
            std::filesystem::temp_directory_path() / ("krv-crash-question-" + std::to_string(::getpid()));
        ::setenv("KRV_TEST_QUESTION_FILE", name.c_str(), 1);
    }
    std::filesystem::remove(questionFile());
    EXPECT_EXIT(
        {
            // Any display will do: the answer comes from the test.
            ::setenv("DISPLAY", ":krv-test", 1);
            krv::CCrashHandler::setAskFunction(yes ? answerAndRecord<true> : answerAndRecord<false>);
            krv::CCrashHandler::install(true, 0);
            // A hang shows as the wrong signal rather than a test that never ends.
            ::alarm(20);
            std::thread busy(allocateForever);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ::pthread_kill(busy.native_handle(), SIGSEGV);
            busy.join();
        },
        ::testing::KilledBySignal(SIGSEGV), "");

    std::ifstream in(questionFile());
    std::stringstream asked;
    asked << in.rdbuf();
    const std::string question =
        "?There was an unexpected error:\n\nWould you like to create a mini-dump file?\n\n" +
        executableFolder().string() + "/" + executableName() + ".";
    EXPECT_EQ(asked.str().rfind(question, 0), 0u) << asked.str();
    EXPECT_NE(asked.str().find(".dmp \n"), std::string::npos) << asked.str();
    std::filesystem::remove(questionFile());
    const std::vector<std::string> dumps = takeDumps(before);
    ASSERT_EQ(dumps.size(), yes ? 1u : 0u);
    if (yes)
    {
        EXPECT_EQ(dumps[0].rfind("signal 11 (SIGSEGV)\naddress 0x", 0), 0u) << dumps[0];
        EXPECT_NE(dumps[0].find("backtrace:\n"), std::string::npos);
    }
}

TEST(CrashHandlerDeathTest, CrashInsideTheAllocatorWritesTheReportWhenTheUserSaysYes)
{
    crashInsideTheAllocatorAndAnswer(true);
}

TEST(CrashHandlerDeathTest, CrashInsideTheAllocatorWritesNothingWhenTheUserSaysNo)
{
    crashInsideTheAllocatorAndAnswer(false);
}

namespace
{

// Runs in the helper process: the user takes a while to answer Yes.
bool answerYesSlowly(const char*, bool)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    return true;
}

int g_secondSignal = SIGSEGV;

void crashNow()
{
    std::raise(SIGSEGV);
}

void crashWhileTheFirstReportIsAsked()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::raise(g_secondSignal);
}

// Deep enough for any thread's stack; each frame keeps its own bytes, so it cannot become a loop.
__attribute__((noinline)) int recurse(unsigned depth)
{
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    if (depth == 0)
        return frame[0];
    return recurse(depth - 1) + frame[0];
}

void overflowTheStack(void*)
{
    recurse(1u << 30);
}

} // namespace

// A second thread that crashes while the first one's report waits for the user's answer waits
// for that report: the process ends with the first crash's signal, and its report is there.
void crashTwoThreads(int second)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const CCrashTurn turn;
    const auto before = std::filesystem::file_time_type::clock::now() - std::chrono::seconds(2);
    g_secondSignal = second;
    EXPECT_EXIT(
        {
            ::setenv("DISPLAY", ":krv-test", 1);
            krv::CCrashHandler::setAskFunction(answerYesSlowly);
            krv::CCrashHandler::install(true, 0);
            ::alarm(20);
            std::thread first(crashNow);
            std::thread later(crashWhileTheFirstReportIsAsked);
            first.join();
            later.join();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    const std::vector<std::string> dumps = takeDumps(before);
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ(dumps[0].rfind("signal 11 (SIGSEGV)\n", 0), 0u) << dumps[0];
}

// The handler stays for the signal that came first...
TEST(CrashHandlerDeathTest, TwoThreadsCrashingWithOneSignalLeaveOneReport)
{
    crashTwoThreads(SIGSEGV);
}

// ...and the second thread waits, whichever signal ends it.
TEST(CrashHandlerDeathTest, TwoThreadsCrashingWithTwoSignalsLeaveOneReport)
{
    crashTwoThreads(SIGABRT);
}

// Every thread the engine starts has a signal stack of its own, so its stack overflow is reported.
TEST(CrashHandlerDeathTest, AStackOverflowOnAnEngineThreadIsReported)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const CCrashTurn turn;
    const auto before = std::filesystem::file_time_type::clock::now() - std::chrono::seconds(2);
    EXPECT_EXIT(
        {
            ::unsetenv("DISPLAY");
            ::unsetenv("WAYLAND_DISPLAY");
            krv::CCrashHandler::install(true, 0);
            ::alarm(20);
            krv::platform::joinThread(krv::platform::createThread(overflowTheStack, nullptr));
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    const std::vector<std::string> dumps = takeDumps(before);
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ(dumps[0].rfind("signal 11 (SIGSEGV)\naddress 0x", 0), 0u) << dumps[0];
}

// The stack a thread had before (a sanitizer's, say) comes back when the engine's one ends.
TEST(AlternateSignalStack, InstallsAndPutsBackThePreviousStack)
{
    std::thread(
        []
        {
            stack_t before = {};
            ::sigaltstack(nullptr, &before);
            {
                const krv::platform::CAlternateSignalStack own;
                ASSERT_TRUE(own.isInstalled());
                stack_t during = {};
                ::sigaltstack(nullptr, &during);
                EXPECT_EQ(during.ss_size, krv::platform::CAlternateSignalStack::Size);
                EXPECT_EQ(during.ss_flags & SS_DISABLE, 0);
            }
            stack_t after = {};
            ::sigaltstack(nullptr, &after);
            EXPECT_EQ(after.ss_flags & SS_DISABLE, before.ss_flags & SS_DISABLE);
            EXPECT_EQ(after.ss_sp, before.ss_sp);
        })
        .join();
}
