/*
 * Saves files into scratch folders and checks that a save replaces the old file whole or leaves it
 * alone, with no temporary left over. The tests look at contents, permissions and the number of
 * entries afterwards. Failures are real ones: a file size limit cuts a write short, and forked
 * children are killed while saving. That limit and the umask belong to the whole process, so they
 * are put back after use.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/platform/AtomicFile.h"
#include "engine/platform/Utf8.h"
#include "tests/engine/io/ScratchFolder.h"

using krv::core::CStringW;
using krv::platform::fromUtf8;
using krv::platform::renameToFreeName;
using krv::platform::writeFileAtomically;

namespace
{

// The name may contain a subfolder, as in "missing/a.dat", and need not exist. Callers that use
// cStr() on the result directly rely on the temporary living to the end of the full expression.
CStringW pathIn(const CScratchFolder& folder, const char* name)
{
    return fromUtf8((folder.path() / name).c_str());
}

// Counts the top level only, files and folders alike, so one leftover temporary shows as one entry
// too many.
std::size_t entryCount(const CScratchFolder& folder)
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path()))
    {
        ++count;
    }
    return count;
}

// Limits the size of every file this process writes, for as long as it lives, so that a write can
// be made to fail half-way as on a full disk.
class CFileSizeLimit
{
public:
    explicit CFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // By default SIGXFSZ ends the process; while it is ignored, a write past the limit fails
        // with EFBIG instead.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        // Only the soft limit is lowered: an unprivileged process could not raise a lowered hard
        // limit again in the destructor.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~CFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_saved{};
    void (*m_oldHandler)(int);
};

} // namespace

TEST(AtomicFileTest, WritesNewFilesAndReplacesOldOnesLeavingNothingElse)
{
    CScratchFolder folder;
    const CStringW path = pathIn(folder, "profile.dat");
    ASSERT_TRUE(writeFileAtomically(path.cStr(), "first", 5));
    EXPECT_EQ(folder.readFile("profile.dat"), "first");

    // Going from 5 bytes to 10000 and then to 0 shows that content is neither appended nor left
    // with an old tail.
    const std::string longer(10000, 'x');
    ASSERT_TRUE(writeFileAtomically(path.cStr(), longer.data(), longer.size()));
    EXPECT_EQ(folder.readFile("profile.dat"), longer);
    // A null pointer is accepted with size 0 and gives an empty file.
    ASSERT_TRUE(writeFileAtomically(path.cStr(), nullptr, 0));
    EXPECT_EQ(folder.readFile("profile.dat"), "");
    EXPECT_EQ(entryCount(folder), 1u);
}

TEST(AtomicFileTest, ReplacedFileKeepsItsPermissions)
{
    CScratchFolder folder;
    folder.writeFile("a.dat", "old");
    const std::filesystem::path file = folder.path() / "a.dat";
    chmod(file.c_str(), 0640);
    ASSERT_TRUE(writeFileAtomically(pathIn(folder, "a.dat").cStr(), "new", 3));
    struct stat info;
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(AtomicFileTest, FailedWriteLeavesOldFileWholeAndNoTemporary)
{
    CScratchFolder folder;
    folder.writeFile("profile.dat", "the only good copy");
    const CStringW path = pathIn(folder, "profile.dat");
    const std::string big(64 * 1024, 'n');
    {
        // The limit covers the whole process, so its scope ends before the checks. Of the 65536
        // bytes at most 1000 fit into one file.
        CFileSizeLimit limit(1000);
        EXPECT_FALSE(writeFileAtomically(path.cStr(), big.data(), big.size()));
    }
    EXPECT_EQ(folder.readFile("profile.dat"), "the only good copy");
    EXPECT_EQ(entryCount(folder), 1u);
}

TEST(AtomicFileTest, RefusesWhatCannotBeAFile)
{
    CScratchFolder folder;
    std::filesystem::create_directory(folder.path() / "sub");
    EXPECT_FALSE(writeFileAtomically(pathIn(folder, "sub").cStr(), "x", 1));
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "sub"));
    EXPECT_FALSE(writeFileAtomically(pathIn(folder, "missing/a.dat").cStr(), "x", 1));
    EXPECT_FALSE(writeFileAtomically(u"", "x", 1));
    // The one entry is "sub" itself: none of the three refusals left a temporary or created
    // "missing".
    EXPECT_EQ(entryCount(folder), 1u);
}

TEST(AtomicFileTest, RenameToFreeNameNeverReplacesAFile)
{
    CScratchFolder folder;
    folder.writeFile("p.dat.damaged", "older damaged copy");
    folder.writeFile("p.dat.damaged.1", "another");
    folder.writeFile("p.dat", "damaged");
    CStringW newPath;
    ASSERT_TRUE(renameToFreeName(pathIn(folder, "p.dat").cStr(), u".damaged", newPath));
    // The plain suffix and ".1" are both taken, so the first free number is 2. With nothing in the
    // way, as for q.dat below, no number is added.
    EXPECT_EQ(newPath, pathIn(folder, "p.dat.damaged.2"));
    EXPECT_EQ(folder.readFile("p.dat.damaged.2"), "damaged");
    EXPECT_EQ(folder.readFile("p.dat.damaged"), "older damaged copy");
    EXPECT_EQ(folder.readFile("p.dat.damaged.1"), "another");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "p.dat"));

    folder.writeFile("q.dat", "q");
    ASSERT_TRUE(renameToFreeName(pathIn(folder, "q.dat").cStr(), u".damaged", newPath));
    EXPECT_EQ(newPath, pathIn(folder, "q.dat.damaged"));

    EXPECT_FALSE(renameToFreeName(pathIn(folder, "none.dat").cStr(), u".damaged", newPath));
    // The failed call cleared newPath, which still held the name of q.dat's copy.
    EXPECT_TRUE(newPath.empty());
}

TEST(AtomicFileTest, IsRegularFile)
{
    CScratchFolder folder;
    folder.writeFile("f", "x");
    EXPECT_TRUE(krv::platform::isRegularFile(pathIn(folder, "f").cStr()));
    EXPECT_FALSE(krv::platform::isRegularFile(fromUtf8(folder.path().c_str()).cStr()));
    EXPECT_FALSE(krv::platform::isRegularFile(pathIn(folder, "g").cStr()));
}

TEST(AtomicFileTest, FilesAreNeverWorldWritableUnderAnyUmask)
{
    struct SCase
    {
        mode_t umaskValue;
        unsigned newFileMode;
        mode_t oldMode; // 0: no old file
        mode_t expected;
    };
    // A requested 0644 survives umask 077, so the umask does not narrow it. 0666 loses the write
    // bit for others and becomes 0664. An old file's mode wins over the requested one: old 0666
    // with new 0600 gives 0664.
    const SCase cases[] = {
        {0, 0600, 0, 0600}, {0, 0644, 0, 0644},    {077, 0644, 0, 0644},
        {0, 0666, 0, 0664}, {0, 0600, 0666, 0664}, {022, 0600, 0640, 0640},
    };
    const mode_t saved = umask(0);
    for (const SCase& c : cases)
    {
        CScratchFolder folder;
        const std::filesystem::path file = folder.path() / "a.dat";
        if (c.oldMode != 0)
        {
            folder.writeFile("a.dat", "old");
            chmod(file.c_str(), c.oldMode);
        }
        umask(c.umaskValue);
        EXPECT_TRUE(writeFileAtomically(pathIn(folder, "a.dat").cStr(), "new", 3, c.newFileMode));
        // Cleared again at once, so the mask under test applies to the save alone and not to the
        // next case's setup.
        umask(0);
        struct stat info;
        ASSERT_EQ(stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.expected)
            << std::oct << "umask " << c.umaskValue << " new " << c.newFileMode << " old " << c.oldMode;
    }
    umask(saved);
}

// Saves killed at any moment leave their temporary files behind; the next save clears those of
// processes that are gone, and nothing else.
TEST(AtomicFileTest, SaveRemovesTemporariesOfKilledSaves)
{
    CScratchFolder folder;
    const CStringW path = pathIn(folder, "p.dat");
    const std::string big(1 << 20, 'x');
    // The counter hides the function of the same name, hence the "::" in the call below.
    for (int kill = 0; kill < 12; ++kill)
    {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            for (;;)
            {
                // Killed at any moment; whether a save got through does not matter.
                static_cast<void>(writeFileAtomically(path.cStr(), big.data(), big.size()));
            }
        }
        // The delay grows from 2 ms to 18.5 ms, so that the kills land at different points of the
        // 1 MB saves.
        usleep(static_cast<useconds_t>(2000 + 1500 * kill));
        ::kill(child, SIGKILL);
        // Until it is waited for, a killed child keeps its process ID and could pass for a running
        // process.
        waitpid(child, nullptr, 0);
    }
    // Names that are not of a save of p.dat by a process that is gone stay.
    const std::string live = "p.dat.tmp-" + std::to_string(getppid()) + "-0";
    // In turn: the parent process is still alive, the number is absent, "12x" is not a number, and
    // the last belongs to q.dat.
    const std::string others[] = {live, "p.dat.tmp-", "p.dat.tmp-12x-1", "q.dat.tmp-999999999-1"};
    for (const std::string& name : others)
    {
        folder.writeFile(name, "keep");
    }

    ASSERT_TRUE(writeFileAtomically(path.cStr(), "final", 5));
    EXPECT_EQ(folder.readFile("p.dat"), "final");
    for (const std::string& name : others)
    {
        EXPECT_TRUE(std::filesystem::exists(folder.path() / name)) << name;
    }
    EXPECT_EQ(entryCount(folder), 1u + std::size(others));
}
