#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "engine/platform/CrashHandler.h"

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

} // namespace

TEST(CrashHandlerDeathTest, CrashWritesReportAndEndsWithTheSignal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string prefix = executableName() + ".";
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
    bool found = false;
    for (const auto& entry : std::filesystem::directory_iterator(executableFolder()))
    {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0 || entry.path().extension() != ".dmp" ||
            entry.last_write_time() < before)
            continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_NE(text.str().find("signal 11"), std::string::npos) << text.str();
        EXPECT_NE(text.str().find("backtrace:"), std::string::npos);
        std::filesystem::remove(entry.path());
        found = true;
    }
    EXPECT_TRUE(found);
}
