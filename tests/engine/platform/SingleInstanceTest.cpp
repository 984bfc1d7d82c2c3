#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/platform/SingleInstance.h"

namespace
{

// Points the runtime folder at a fresh temporary folder for the test's lifetime.
class SingleInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* saved = std::getenv("XDG_RUNTIME_DIR");
        m_saved = saved ? saved : "";
        m_hadValue = saved != nullptr;
        m_folder = std::filesystem::temp_directory_path() / ("krv-guard-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
        ::setenv("XDG_RUNTIME_DIR", m_folder.c_str(), 1);
    }
    void TearDown() override
    {
        if (m_hadValue)
            ::setenv("XDG_RUNTIME_DIR", m_saved.c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        std::filesystem::remove_all(m_folder);
    }

    std::filesystem::path m_folder;
    std::string m_saved;
    bool m_hadValue = false;
};

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    return text;
}

} // namespace

TEST_F(SingleInstanceTest, SecondCopySeesTheFirstUntilItEnds)
{
    {
        krv::CSingleInstance first("Guard Test");
        EXPECT_FALSE(first.isAlreadyRunning());
        EXPECT_EQ(readFile(m_folder / "Guard Test.lock"), "0");

        // The window is 0 until stored: the second copy ends without touching any window.
        krv::CSingleInstance second("Guard Test");
        EXPECT_TRUE(second.isAlreadyRunning());

        first.setWindowHandle(4242);
        EXPECT_EQ(readFile(m_folder / "Guard Test.lock"), "4242");
        second.setWindowHandle(77); // a copy that does not own the guard writes nothing
        EXPECT_EQ(readFile(m_folder / "Guard Test.lock"), "4242");

        krv::CSingleInstance other("Other Guard");
        EXPECT_FALSE(other.isAlreadyRunning());
    }
    krv::CSingleInstance next("Guard Test");
    EXPECT_FALSE(next.isAlreadyRunning());
    EXPECT_EQ(readFile(m_folder / "Guard Test.lock"), "0");
}

TEST_F(SingleInstanceTest, NameCannotLeaveTheFolder)
{
    krv::CSingleInstance guard("../escape/name");
    EXPECT_FALSE(guard.isAlreadyRunning());
    EXPECT_TRUE(std::filesystem::exists(m_folder / ".._escape_name.lock"));
}

TEST_F(SingleInstanceTest, LockFileThatCannotBeMadeIsNotAnotherCopy)
{
    // A regular file where the folder should be: nothing can be created below it.
    std::ofstream(m_folder / "blocker") << "x";
    ::setenv("XDG_RUNTIME_DIR", (m_folder / "blocker").c_str(), 1);
    krv::CSingleInstance guard("Guard Test");
    EXPECT_FALSE(guard.isAlreadyRunning());
    guard.setWindowHandle(1); // owns nothing, writes nothing, does not fail
}
