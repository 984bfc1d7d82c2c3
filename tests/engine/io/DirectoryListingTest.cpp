/*
 * Checks the listing of the working folder and the order of its entries. The first test fills a
 * scratch folder, makes it the working folder and compares names, folder flags and full paths by
 * index; the second calls the entries' less-than operator directly, for cases that are awkward to
 * create on disk. Both rest on one rule: folders come before files, then names compare with A to Z
 * folded.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/io/DirectoryListing.h"
#include "engine/platform/Utf8.h"
#include "tests/engine/io/ScratchFolder.h"

using krv::core::CStringW;
using krv::io::createDirectoryListing;
using krv::io::IFileList;
using krv::io::SFileListEntry;

TEST(DirectoryListingTest, FoldersFirstThenNamesWithAsciiLettersFolded)
{
    CScratchFolder folder;
    // Declared after the scratch folder and so destroyed before it, while that folder still
    // exists.
    CWorkingFolderGuard guard;
    folder.writeFile("b.txt", "bb");
    folder.writeFile("A", "");
    folder.writeFile("a.txt", "1234567");
    std::filesystem::create_directory(folder.path() / "Zed");
    std::filesystem::current_path(folder.path());

    IFileList* list = createDirectoryListing();
    ASSERT_EQ(list->getFileCount(), 6u);
    const krv::wchar* expected[] = {u".", u"..", u"Zed", u"A", u"a.txt", u"b.txt"};
    for (krv::u32 i = 0; i < 6; ++i)
    {
        ASSERT_NE(list->getFileName(i), nullptr);
        EXPECT_EQ(*list->getFileName(i), expected[i]) << i;
        EXPECT_EQ(list->isDirectory(i), i < 3) << i;
    }

    // Asked of the system again instead of taken from folder.path(), because the two can differ
    // when the path runs through a symbolic link.
    const CStringW base = krv::platform::fromUtf8(std::filesystem::current_path().c_str());
    ASSERT_NE(list->getFullFileName(4), nullptr);
    EXPECT_EQ(*list->getFullFileName(4), base + u"/a.txt");
    // Index 6 is one past the last entry: the names are null and the folder flag is false.
    EXPECT_EQ(list->getFileName(6), nullptr);
    EXPECT_EQ(list->getFullFileName(6), nullptr);
    EXPECT_FALSE(list->isDirectory(6));
    list->release();
}

TEST(DirectoryListingTest, EntryOrder)
{
    auto entry = [](const krv::wchar* name, bool isDirectory)
    {
        SFileListEntry e;
        e.name = name;
        e.isDirectory = isDirectory;
        return e;
    };
    EXPECT_TRUE(entry(u"z", true) < entry(u"a", false));
    EXPECT_FALSE(entry(u"a", false) < entry(u"z", true));
    EXPECT_TRUE(entry(u"abc", false) < entry(u"ABCD", false));
    // Neither name is less than the other, so the two count as equal in the order.
    EXPECT_FALSE(entry(u"ABC", false) < entry(u"abc", false));
    EXPECT_FALSE(entry(u"abc", false) < entry(u"ABC", false));
    // 'Z' folds to 'z', so '_' (0x5F, between the two cases) sorts before it.
    EXPECT_TRUE(entry(u"_", false) < entry(u"Z", false));
    // Only 'A' to 'Z' fold: U+00C4 and U+00E4 compare by their values.
    EXPECT_TRUE(entry(u"\u00c4", false) < entry(u"\u00e4", false));
    EXPECT_FALSE(entry(u"\u00e4", false) < entry(u"\u00c4", false));
}
