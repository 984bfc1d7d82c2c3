/*
 * Checks the file functions against scratch folders on a case-sensitive file system. Paths go in
 * as UTF-16 text, with either slash as separator, and reach the system as UTF-8 with forward
 * slashes. Most of the tests concern finding a path whose letter case differs from the names on
 * disk, including what happens to the output when nothing matches.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "engine/platform/Files.h"
#include "engine/platform/Utf8.h"
#include "tests/engine/io/ScratchFolder.h"

using krv::core::CStringW;
using krv::platform::fromUtf8;
using krv::platform::resolvePathIgnoringCase;

namespace
{

CStringW folderText(const CScratchFolder& folder)
{
    return fromUtf8(folder.path().c_str());
}

} // namespace

TEST(FilesTest, OsPathsAreUtf8WithForwardSlashes)
{
    EXPECT_EQ(krv::platform::toOsPath(u"a\\b/\u00e9"), "a/b/\xc3\xa9");
}

TEST(FilesTest, OpenFileRefusesFolders)
{
    CScratchFolder folder;
    folder.writeFile("f.txt", "x");
    // On Linux fopen itself opens a folder for reading and only the reads fail, so the refusal has
    // to come from openFile.
    EXPECT_EQ(krv::platform::openFile(folderText(folder).cStr(), "rb"), nullptr);
    std::FILE* file = krv::platform::openFile((folderText(folder) + u"/f.txt").cStr(), "rb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_EQ(krv::platform::openFile(u"", "rb"), nullptr);
}

TEST(FilesTest, ListDirectoryGivesNamesSizesAndKinds)
{
    CScratchFolder folder;
    folder.writeFile("\xc3\xa9t\xc3\xa9.txt", "12345");
    std::filesystem::create_directory(folder.path() / "sub");
    krv::core::CArray<krv::platform::SDirectoryEntry> entries;
    ASSERT_TRUE(krv::platform::listDirectory(folderText(folder).cStr(), entries));
    // The file and the folder made above, plus the "." and ".." entries.
    ASSERT_EQ(entries.size(), 4u);
    bool sawFile = false;
    bool sawFolder = false;
    // Directory order is not defined, so entries are looked up by name and the flags record that
    // both were met.
    for (krv::u32 i = 0; i < entries.size(); ++i)
    {
        if (entries[i].name == u"\u00e9t\u00e9.txt")
        {
            sawFile = true;
            EXPECT_EQ(entries[i].size, 5u);
            EXPECT_FALSE(entries[i].isDirectory);
        }
        if (entries[i].name == u"sub")
        {
            sawFolder = true;
            // A folder reports 0, whatever size the file system gives it.
            EXPECT_EQ(entries[i].size, 0u);
            EXPECT_TRUE(entries[i].isDirectory);
        }
    }
    EXPECT_TRUE(sawFile);
    EXPECT_TRUE(sawFolder);

    krv::core::CArray<krv::platform::SDirectoryEntry> none;
    EXPECT_FALSE(krv::platform::listDirectory((folderText(folder) + u"/missing").cStr(), none));
    EXPECT_EQ(none.size(), 0u);
}

TEST(FilesTest, ResolvePathIgnoringCaseComponentByComponent)
{
    CScratchFolder folder;
    std::filesystem::create_directories(folder.path() / "Data" / "images");
    folder.writeFile("Data/images/crystal.png", "png");
    const CStringW root = folderText(folder);

    CStringW resolved;
    // Each component is matched by itself: "data" finds "Data", "IMAGES" finds "images" and
    // "Crystal.png" finds "crystal.png".
    ASSERT_TRUE(resolvePathIgnoringCase((root + u"/data\\IMAGES/Crystal.png").cStr(), resolved));
    EXPECT_EQ(resolved, root + u"/Data/images/crystal.png");

    // A path that exists as written comes back unchanged, with '/' separators.
    ASSERT_TRUE(resolvePathIgnoringCase((root + u"\\Data\\images").cStr(), resolved));
    EXPECT_EQ(resolved, root + u"/Data/images");

    // A marker value: the three failing calls must leave the output as it was, which is checked
    // once after them.
    resolved = u"untouched";
    EXPECT_FALSE(resolvePathIgnoringCase((root + u"/data/images/missing.png").cStr(), resolved));
    // Here crystal.png exists but is a file, so nothing can be found below it.
    EXPECT_FALSE(resolvePathIgnoringCase((root + u"/data/images/crystal.png/x").cStr(), resolved));
    EXPECT_FALSE(resolvePathIgnoringCase(u"", resolved));
    EXPECT_EQ(resolved, u"untouched");
}

TEST(FilesTest, ResolvePathIgnoringCasePrefersTheSmallestOfSeveralMatches)
{
    CScratchFolder folder;
    folder.writeFile("README", "1");
    folder.writeFile("readme", "2");
    const CStringW root = folderText(folder);
    CStringW resolved;
    ASSERT_TRUE(resolvePathIgnoringCase((root + u"/ReadMe").cStr(), resolved));
    // "ReadMe" matches both names only by ignoring case. "README" wins because 'E' (0x45) sorts
    // before 'e' (0x65), whatever order the folder lists them in.
    EXPECT_EQ(resolved, root + u"/README");
}

TEST(FilesTest, ResolvePathIgnoringCaseRelativeToTheWorkingFolder)
{
    CScratchFolder folder;
    CWorkingFolderGuard guard;
    std::filesystem::create_directory(folder.path() / "Assets");
    folder.writeFile("Assets/Scene.kscn", "x");
    std::filesystem::current_path(folder.path());
    CStringW resolved;
    ASSERT_TRUE(resolvePathIgnoringCase(u"assets/scene.KSCN", resolved));
    // A relative path stays relative; the working folder is not put in front.
    EXPECT_EQ(resolved, u"Assets/Scene.kscn");
    ASSERT_TRUE(resolvePathIgnoringCase(u"./assets/../ASSETS", resolved));
    // "." and ".." are kept rather than folded away, and the component after ".." is matched in
    // the parent folder.
    EXPECT_EQ(resolved, u"./Assets/../Assets");
}
