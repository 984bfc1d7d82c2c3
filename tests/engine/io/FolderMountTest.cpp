/*
 * Mounts a real folder as if it were an archive and opens files in it by name. The fixture builds
 * a fresh tree under /tmp for each of its tests and removes it afterwards; the loader turns the
 * folder's path into a reader, and the reader looks names up on disk when asked, without listing
 * any entries. A name is first checked for leaving the folder, then tried as written, then matched
 * ignoring case. The last test calls the name check alone and needs no files.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/io/FolderMount.h"
#include "engine/platform/Utf8.h"
#include "tests/engine/io/ArchiveTestSupport.h"

using krv::core::CStringW;
using krv::io::CVirtualFilesLoaderMount;
using krv::io::IInputFile;
using krv::io::IVirtualFilesReader;
using krv::test::readEntry;
namespace fs = std::filesystem;

namespace
{

// The stream is a temporary, so the file is flushed and closed at the end of the statement, before
// a test opens it.
void writeFile(const fs::path& path, const std::string& content)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

CStringW wide(const fs::path& path)
{
    return krv::platform::fromUtf8(path.string().c_str());
}

// A scratch folder "root" holding the mounted folder "assets" and a file beside it that no name
// asked of the mount may reach.
class FolderMount : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the six X characters, so this must be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/krv-mount-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = fs::path(pattern);
        assets = root / "assets";
        writeFile(assets / "scenes" / "a.kscn", "scene a");
        writeFile(assets / "crystal.png", "crystal");
        writeFile(assets / "Sounds" / "Click.wav", "click");
        writeFile(root / "secret.txt", "secret");
    }
    void TearDown() override { fs::remove_all(root); }

    // The caller owns the returned reader and must release it.
    IVirtualFilesReader* mount() { return loader.createReader(wide(assets), nullptr); }

    fs::path root;
    fs::path assets;
    CVirtualFilesLoaderMount loader{nullptr};
};

} // namespace

TEST_F(FolderMount, MountsAFolderWithoutChangingTheWorkingFolder)
{
    const fs::path before = fs::current_path();
    // The relative name "assets" resolves only from here.
    fs::current_path(root);
    IVirtualFilesReader* reader = loader.createReader(CStringW(u"assets"), nullptr);
    const fs::path during = fs::current_path();
    // Restored before the first ASSERT, since a failed one returns at once and would leave later
    // tests inside a folder that TearDown removes.
    fs::current_path(before);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(during, root);
    EXPECT_EQ(reader->getTypeName(), u"mount");
    EXPECT_EQ(reader->getArchivePath(), wide(assets) + u"/");
    // A mount has no list of entries: the count is 0, nothing opens by index, and files are
    // reached by name alone.
    EXPECT_EQ(reader->getFileCount(), 0u);
    EXPECT_EQ(reader->getFileEntry(0), nullptr);
    EXPECT_EQ(reader->openFileByIndex(0), nullptr);
    reader->release();

    // A trailing separator gives the same archive path.
    reader = loader.createReader(wide(assets) + u"/", nullptr);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->getArchivePath(), wide(assets) + u"/");
    reader->release();
}

TEST_F(FolderMount, OnlyExistingFoldersMount)
{
    EXPECT_EQ(loader.createReader(wide(root / "missing"), nullptr), nullptr);
    EXPECT_EQ(loader.createReader(wide(root / "secret.txt"), nullptr), nullptr);
    EXPECT_EQ(loader.createReader(CStringW(u""), nullptr), nullptr);
    IInputFile* file = krv::test::memoryFile({1, 2, 3});
    // A mount is made from a path; an open file is refused whatever it contains.
    EXPECT_FALSE(loader.isLoadableFile(file));
    EXPECT_EQ(loader.createReader(file, nullptr), nullptr);
    file->release();
    EXPECT_TRUE(loader.isLoadableFileName(CStringW(u"assets")));
    // The dot in the parent folder's name does not count as an extension; only the last part of
    // the path is looked at.
    EXPECT_TRUE(loader.isLoadableFileName(CStringW(u"game.d/assets")));
    EXPECT_FALSE(loader.isLoadableFileName(CStringW(u"data.kca")));
}

TEST_F(FolderMount, FilesReportTheirNameInsideTheMount)
{
    IVirtualFilesReader* reader = mount();
    ASSERT_NE(reader, nullptr);
    IInputFile* file = reader->openFile(CStringW(u"scenes/a.kscn"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->getFileName(), u"scenes/a.kscn");
    EXPECT_EQ(file->getSize(), 7);
    EXPECT_EQ(krv::test::readAll(file), "scene a");
    file->release();
    EXPECT_EQ(readEntry(reader, u"scenes\\a.kscn"), "scene a");
    // Since the mount lists no entries, 1 only says that the file was found and is no index for
    // openFileByIndex.
    EXPECT_EQ(reader->findFile(CStringW(u"scenes/a.kscn")), 1);
    EXPECT_EQ(reader->findFile(CStringW(u"scenes/b.kscn")), -1);
    // A folder is not a file.
    EXPECT_EQ(reader->openFile(CStringW(u"scenes")), nullptr);
    reader->release();
}

// Two files whose names differ only in case need a file system that keeps them apart; there each
// must open under its own exact spelling. Folder names on the way are matched ignoring case as
// well, as in SCENES/A.KSCN.
TEST_F(FolderMount, NamesMatchIgnoringCaseWhenTheExactPathIsMissing)
{
    writeFile(assets / "Exact.txt", "upper");
    writeFile(assets / "exact.txt", "lower");
    IVirtualFilesReader* reader = mount();
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(readEntry(reader, u"Crystal.png"), "crystal");
    EXPECT_EQ(readEntry(reader, u"SCENES/A.KSCN"), "scene a");
    EXPECT_EQ(readEntry(reader, u"sounds/click.wav"), "click");
    EXPECT_EQ(readEntry(reader, u"Exact.txt"), "upper");
    EXPECT_EQ(readEntry(reader, u"exact.txt"), "lower");
    EXPECT_EQ(readEntry(reader, u"crystal.jpg"), "<null>");
    IInputFile* file = reader->openFile(CStringW(u"Crystal.png"));
    ASSERT_NE(file, nullptr);
    // The file reports the name as it was asked for, not the spelling on disk.
    EXPECT_EQ(file->getFileName(), u"Crystal.png");
    file->release();
    reader->release();
}

// A part that is exactly ".." is refused wherever it stands, even in scenes/../a.kscn, which would
// end up inside the folder again. The file secret.txt does exist beside the mount, so a null
// result for it comes from the refusal and not from a missing file.
TEST_F(FolderMount, NamesFromDataNeverLeaveTheFolder)
{
    IVirtualFilesReader* reader = mount();
    ASSERT_NE(reader, nullptr);
    const CStringW secret = wide(root / "secret.txt");
    struct SCase
    {
        CStringW name;
        bool warned; // climbing out is refused aloud; a rooted name is an ordinary miss
    };
    const SCase cases[] = {
        {CStringW(u"../secret.txt"), true},
        {CStringW(u"..\\secret.txt"), true},
        {CStringW(u"scenes/../../secret.txt"), true},
        {CStringW(u"scenes/../a.kscn"), true},
        {CStringW(u".."), true},
        {secret, false},
        {CStringW(u"/etc/passwd"), false},
        {CStringW(u"\\etc\\passwd"), false},
        {CStringW(u"C:secret.txt"), false},
        {CStringW(u"//server/share"), false},
        {CStringW(u""), false},
    };
    for (const SCase& c : cases)
    {
        // A new capture for each case keeps its log text apart from the others. It covers both
        // openFile and findFile, so neither may write anything for a name that is not warned
        // about.
        krv::test::CLogCapture log;
        EXPECT_EQ(reader->openFile(c.name), nullptr) << krv::test::narrow(c.name);
        EXPECT_EQ(reader->findFile(c.name), -1);
        const std::string text = log.take();
        if (c.warned)
        {
            EXPECT_NE(text.find("WRN: Refused a name outside the mounted folder: "), std::string::npos)
                << krv::test::narrow(c.name);
        }
        else
        {
            EXPECT_EQ(text, "") << krv::test::narrow(c.name);
        }
    }
    EXPECT_EQ(readEntry(reader, u"./scenes/./a.kscn"), "scene a");
    EXPECT_EQ(readEntry(reader, u"..a.kscn"), "<null>"); // an ordinary, missing name
    reader->release();
}

// The check looks at the text of the name only. Whole parts between separators count, with both
// slashes as separators, so "a..b" and "..." are ordinary names. Empty names, rooted names and
// names with a drive letter are outside.
TEST(FolderMountNames, InsideTheMount)
{
    struct SCase
    {
        const char16_t* name;
        bool inside;
    };
    const SCase cases[] = {
        {u"a", true},     {u"a/b/c.txt", true}, {u"./a", true},     {u"a..b", true},
        {u"...", true},   {u"a/.../b", true},   {u"", false},       {u"..", false},
        {u"../a", false}, {u"a/..", false},     {u"a/../b", false}, {u"a\\..\\b", false},
        {u"/a", false},   {u"\\a", false},      {u"C:a", false},    {u"c:/a", false},
    };
    for (const SCase& c : cases)
    {
        EXPECT_EQ(krv::io::isNameInsideMount(CStringW(c.name)), c.inside)
            << krv::test::narrow(CStringW(c.name));
    }
}
