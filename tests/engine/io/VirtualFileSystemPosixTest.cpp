/*
 * Checks which user, common and cache folders the POSIX file system picks, when it creates them
 * and with which permission bits, and which files it then opens or finds. Before each test the
 * fixture moves the process into `work` inside a fresh scratch folder, so relative names land
 * there. Tests that need the data home or the common folder setting point the environment
 * variables into the same scratch folder before they ask for a folder.
 */
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/io/InputFile.h"
#include "engine/io/VirtualFileSystemPosix.h"
#include "tests/engine/io/ArchiveTestSupport.h"
#include "tests/engine/io/ScratchFolder.h"
#include "tests/support/EnvironmentValue.h"

namespace krv::io
{
namespace
{

using test::narrow;

namespace fs = std::filesystem;

// The application names a game would set, without a device.
class CNamedFileSystem : public CVirtualFileSystemPosix
{
public:
    CNamedFileSystem() = default;

    // The backslash splits the publisher into two folder levels, Pub/Sub.
    core::CStringW publisher = core::CStringW(u"Pub\\Sub");
    core::CStringW title = core::CStringW(u"Game");

protected:
    core::CStringW getApplicationText(const char* name) const override
    {
        // Any name but PublisherName gets the title. Both fields are read at the time of the call,
        // so a test can change them between two calls.
        return std::string(name) == "PublisherName" ? publisher : title;
    }
};

// No bit lets the group or other accounts in.
bool isPrivate(const fs::path& path)
{
    // For a path that doesn't exist, status gives perms::unknown, which has all these bits set, so
    // a folder that was not created fails this check too.
    const fs::perms bits = fs::status(path).permissions();
    return (bits & (fs::perms::group_all | fs::perms::others_all)) == fs::perms::none;
}

// Looser than isPrivate, as reading is allowed: mode 0755 gives false, 0775 gives true.
bool othersMayWrite(const fs::path& path)
{
    const fs::perms bits = fs::status(path).permissions();
    return (bits & (fs::perms::group_write | fs::perms::others_write)) != fs::perms::none;
}

class VirtualFileSystemPosixTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(m_scratch.path() / "work");
        fs::current_path(m_scratch.path() / "work");
    }

    std::string scratch() const { return m_scratch.path().string(); }

    // Constructed before SetUp runs, so it holds the folder the process started in.
    CWorkingFolderGuard m_workingFolder;
    CScratchFolder m_scratch;
    // Empty until a test calls emplace; the object then lives as long as the fixture, past the end
    // of the test body.
    std::optional<CEnvironmentValue> m_dataHome;
    std::optional<CEnvironmentValue> m_home;
    std::optional<CEnvironmentValue> m_common;
};

TEST_F(VirtualFileSystemPosixTest, UserAndCommonFoldersFollowTheDataHome)
{
    const std::string data = scratch() + "/data";
    // The closing slash must not show up doubled in the folders below.
    m_dataHome.emplace("XDG_DATA_HOME", (data + "/").c_str());
    m_common.emplace("KRV_COMMON_DIR", nullptr);
    CNamedFileSystem files;

    // Asking for the common folder first must not leave the user's folders open to others.
    const core::CStringW common = files.getCommonFolder();
    EXPECT_EQ(narrow(common), data + "/Pub/Sub/Game/common");
    EXPECT_TRUE(fs::is_directory(narrow(common)));
    EXPECT_FALSE(othersMayWrite(narrow(common)));

    const core::CStringW user = files.getUserFolder();
    EXPECT_EQ(narrow(user), data + "/Pub/Sub/Game");
    // Each level is checked by itself, because the call for the common folder had to create all of
    // them on its way down.
    for (const char* level : {"/Pub", "/Pub/Sub", "/Pub/Sub/Game"})
    {
        EXPECT_TRUE(isPrivate(data + level)) << level;
    }
    // Computed afresh on every call.
    files.title = u"Other";
    EXPECT_EQ(narrow(files.getUserFolder()), data + "/Pub/Sub/Other");
}

TEST_F(VirtualFileSystemPosixTest, NamesAreTheOnesItIsMadeWith)
{
    m_dataHome.emplace("XDG_DATA_HOME", (scratch() + "/data").c_str());
    // No override here: the names come from the constructor, and a backslash splits the publisher
    // in the same way.
    CVirtualFileSystemPosix files(u"Studio\\Label", u"Title");
    EXPECT_EQ(narrow(files.getUserFolder()), scratch() + "/data/Studio/Label/Title");
    EXPECT_EQ(narrow(files.getCommonFolder()), scratch() + "/data/Studio/Label/Title/common");
}

TEST_F(VirtualFileSystemPosixTest, RelativeDataHomeFallsBackToHome)
{
    // A relative XDG_DATA_HOME is ignored, and .local/share below HOME takes its place, created
    // along with its parents.
    m_dataHome.emplace("XDG_DATA_HOME", "relative/data");
    m_home.emplace("HOME", (scratch() + "/home").c_str());
    CNamedFileSystem files;
    files.publisher = u"KRV";
    EXPECT_EQ(narrow(files.getUserFolder()), scratch() + "/home/.local/share/KRV/Game");
    EXPECT_TRUE(isPrivate(scratch() + "/home/.local/share"));
    EXPECT_FALSE(fs::exists("relative"));
}

TEST_F(VirtualFileSystemPosixTest, CommonFolderSettingNamesAnother)
{
    m_dataHome.emplace("XDG_DATA_HOME", (scratch() + "/data").c_str());
    m_common.emplace("KRV_COMMON_DIR", (scratch() + "/shared/common").c_str());
    CNamedFileSystem files;
    // The setting is the whole path: neither publisher nor title is appended.
    EXPECT_EQ(narrow(files.getCommonFolder()), scratch() + "/shared/common");
    EXPECT_TRUE(fs::is_directory(scratch() + "/shared/common"));
    EXPECT_FALSE(othersMayWrite(scratch() + "/shared/common"));
    EXPECT_FALSE(fs::exists(scratch() + "/data"));
}

TEST_F(VirtualFileSystemPosixTest, SetFoldersWinAndAreNotCreated)
{
    m_dataHome.emplace("XDG_DATA_HOME", (scratch() + "/data").c_str());
    CNamedFileSystem files;
    files.setUserFolder(u"mine");
    files.setCommonFolder(u"ours");
    files.setCacheFolder(u"later");
    // Set folders come back exactly as given, relative ones included, and the data home isn't
    // touched.
    EXPECT_EQ(files.getUserFolder(), u"mine");
    EXPECT_EQ(files.getCommonFolder(), u"ours");
    EXPECT_EQ(files.getCacheFolder(), u"later");
    EXPECT_FALSE(fs::exists("mine"));
    EXPECT_FALSE(fs::exists("ours"));
    EXPECT_FALSE(fs::exists("later"));
    EXPECT_FALSE(fs::exists(scratch() + "/data"));
}

TEST_F(VirtualFileSystemPosixTest, CacheFolderIsMadeInTheWorkingFolderOnEveryCall)
{
    CNamedFileSystem files;
    EXPECT_EQ(files.getCacheFolder(), u"cache");
    EXPECT_TRUE(fs::is_directory("cache"));
    // Removed so that the second call has to make the folder again; returning just the name would
    // fail the check after it.
    fs::remove("cache");
    EXPECT_EQ(files.getCacheFolder(), u"cache");
    EXPECT_TRUE(fs::is_directory("cache"));
    EXPECT_FALSE(othersMayWrite("cache"));
}

TEST_F(VirtualFileSystemPosixTest, ProfilesInTheUserFolderOpenWhereverItIs)
{
    m_dataHome.emplace("XDG_DATA_HOME", (scratch() + "/data").c_str());
    CNamedFileSystem files;
    // Must come before the writes below: this call creates the folders, and writeFile makes none.
    const core::CStringW user = files.getUserFolder();
    m_scratch.writeFile("data/Pub/Sub/Game/profile.dat", "profile");
    m_scratch.writeFile("data/Pub/Sub/elsewhere.dat", "no");

    IInputFile* profile = files.openInputFile(user + u"/profile.dat");
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(test::readAll(profile), "profile");
    profile->release();
    // Only what lies inside the folder: its parent is not the program's.
    EXPECT_EQ(files.openInputFile(user + u"/../elsewhere.dat"), nullptr);
    EXPECT_EQ(files.openInputFile(core::CStringW((scratch() + "/data/Pub/Sub/elsewhere.dat").c_str())),
              nullptr);
}

TEST_F(VirtualFileSystemPosixTest, ExistFileCountsFoldersInAnyCase)
{
    CNamedFileSystem files;
    fs::create_directories("Levels/Set1");
    m_scratch.writeFile("work/Levels/Set1/level1.xml", "x");
    EXPECT_TRUE(files.existFile(u"Levels", false));
    EXPECT_TRUE(files.existFile(u"levels/set1", false));
    EXPECT_TRUE(files.existFile(u"LEVELS/SET1/Level1.XML", false));
    EXPECT_FALSE(files.existFile(u"levels/set2", false));
    // The parent exists and is a folder, but it lies outside the working folder.
    EXPECT_FALSE(files.existFile(u"..", false));
}

} // namespace
} // namespace krv::io
