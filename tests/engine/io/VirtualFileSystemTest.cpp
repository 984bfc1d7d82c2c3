/*
 * Exercises the generic CVirtualFileSystem with real files in a scratch folder, archives packed on
 * the spot and scripted loaders. Typically a test packs bytes, writes them below `work`, mounts
 * them with addArchive and reads entries back through contentOf, which turns a failed open into
 * the text "<null>". Files, readers and writers are reference counted: tests release what they
 * open or create, while mounted readers stay with the file system until they are removed.
 */
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/EngineServices.h"
#include "engine/core/Random.h"
#include "engine/io/ArchiveLoader.h"
#include "engine/io/InputFile.h"
#include "engine/io/OutputFile.h"
#include "engine/io/VirtualFileSystem.h"
#include "engine/io/XmlReader.h"
#include "engine/io/XmlWriter.h"
#include "tests/engine/io/ArchiveTestSupport.h"
#include "tests/engine/io/ScratchFolder.h"
#include "tools/kcapack/KcaWriter.h"

namespace krv::io
{
namespace
{

using test::CLogCapture;
using test::narrow;
using test::readAll;

core::CStringW wide(const std::string& text)
{
    return core::CStringW(text.c_str());
}

// Copies the characters without a closing zero, so an entry is exactly as long as its text.
std::vector<u8> bytesOf(const std::string& text)
{
    return std::vector<u8>(text.begin(), text.end());
}

std::vector<u8> packedArchive(const std::vector<kcapack::SEntry>& entries, const std::string& key = "")
{
    std::vector<u8> out;
    std::string error;
    // EXPECT and not ASSERT, because ASSERT needs a function that returns nothing. After a failure
    // the test goes on with whatever `out` holds.
    EXPECT_TRUE(kcapack::buildArchive(entries, key, out, error)) << error;
    return out;
}

// The content opened by path, or "<null>".
std::string contentOf(IVirtualFileSystem& fs, const std::string& path)
{
    IInputFile* file = fs.openInputFile(wide(path));
    if (!file)
    {
        return "<null>";
    }
    // The content is copied out before the release gives up the reference that the open handed
    // over.
    std::string out = readAll(file);
    file->release();
    return out;
}

// A loader that accepts what it is told to and records what it was asked, in one shared log.
class CScriptedLoader : public IVirtualFilesLoader
{
public:
    // The flags are fixed answers: byName and byContent for the two tests, makes for whether a
    // reader comes out. The log is held by reference, so several loaders write into one vector in
    // the order they are asked, and that vector must outlive them.
    CScriptedLoader(std::string name, std::vector<std::string>& calls, bool byName, bool byContent,
                    bool makes)
        : m_name(std::move(name)), m_calls(calls), m_byName(byName), m_byContent(byContent), m_makes(makes)
    {
    }

    bool isLoadableFile(IInputFile* file) override
    {
        // The position goes into the log to show that a loader is handed the file at its start.
        m_calls.push_back(m_name + ":content@" + std::to_string(file->getPos()));
        return m_byContent;
    }
    bool isLoadableFileName(const core::CStringW&) override
    {
        m_calls.push_back(m_name + ":name");
        return m_byName;
    }
    IVirtualFilesReader* createReader(IInputFile* file, const char*) override
    {
        m_calls.push_back(m_name + ":file@" + std::to_string(file->getPos()));
        return m_makes ? makeReader() : nullptr;
    }
    IVirtualFilesReader* createReader(const core::CStringW&, const char*) override
    {
        m_calls.push_back(m_name + ":path");
        // Creating from a path also needs byName, whereas creating from an open file depends on
        // makes alone.
        return m_makes && m_byName ? makeReader() : nullptr;
    }

private:
    // Defined below CEmptyReader, since creating one needs the complete class.
    IVirtualFilesReader* makeReader();

    std::string m_name;
    std::vector<std::string>& m_calls;
    bool m_byName;
    bool m_byContent;
    bool m_makes;
};

// A reader without any files: enough to be mounted and recognised by its pointer. The two text
// getters return references, which is why an empty member stands behind them.
class CEmptyReader : public IVirtualFilesReader
{
public:
    const core::CStringW& getArchivePath() const override { return m_path; }
    const core::CStringW& getTypeName() const override { return m_path; }
    u32 getFileCount() const override { return 0; }
    IInputFile* openFileByIndex(u32) override { return nullptr; }
    IInputFile* openFile(const core::CStringW&) override { return nullptr; }
    s32 findFile(const core::CStringW&) override { return -1; }
    const void* getFileEntry(u32) const override { return nullptr; }

private:
    core::CStringW m_path;
};

IVirtualFilesReader* CScriptedLoader::makeReader()
{
    return new CEmptyReader();
}

// A file system whose working folder is `work` inside a scratch folder; `outside` lies beside it.
class VirtualFileSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_scratch.path() / "work");
        std::filesystem::create_directories(m_scratch.path() / "outside");
        // Both folders are made first, as current_path throws when its target doesn't exist.
        std::filesystem::current_path(m_scratch.path() / "work");
        // A real file beside the working folder, so that a refusal in the tests below shows the
        // rule at work and not merely an absent file.
        m_scratch.writeFile("outside/secret.txt", "secret");
    }

    // Folders in the name must exist already, because writeFile makes none.
    void write(const std::string& name, const std::string& bytes) const
    {
        m_scratch.writeFile("work/" + name, bytes);
    }
    void write(const std::string& name, const std::vector<u8>& bytes) const
    {
        // Built from a range, so zero bytes inside an archive are kept.
        write(name, std::string(bytes.begin(), bytes.end()));
    }
    std::string scratch() const { return m_scratch.path().string(); }

    CWorkingFolderGuard m_workingFolder;
    CScratchFolder m_scratch;
    // Declared last and so destroyed first, before the folder that its mounts read from is
    // removed.
    CVirtualFileSystem m_fs;
};

TEST_F(VirtualFileSystemTest, PlainFileFirstThenMountsInMountOrder)
{
    std::filesystem::create_directories(m_scratch.path() / "work/assets/scenes");
    write("assets/scenes/a.kscn", "assets a");
    write("assets/b.txt", "assets b");
    // The folder and the archive share two names with different contents, and c.txt is only in the
    // archive. The text that comes back therefore tells which mount answered.
    write("data.kca",
          packedArchive(
              {{"scenes/a.kscn", bytesOf("kca a")}, {"b.txt", bytesOf("kca b")}, {"c.txt", bytesOf("kca c")}},
              "key"));

    ASSERT_NE(m_fs.addArchive(u"assets"), nullptr);
    ASSERT_NE(m_fs.addArchive(u"data.kca", "key"), nullptr);
    ASSERT_EQ(m_fs.getArchiveCount(), 2u);
    // The type name shows which kind of loader took each mount.
    EXPECT_EQ(m_fs.getArchive(0)->getTypeName(), u"mount");
    EXPECT_EQ(m_fs.getArchive(1)->getTypeName(), u"kca");
    // Mounting looked at the folder without leaving the working folder.
    EXPECT_EQ(std::filesystem::current_path(), m_scratch.path() / "work");

    // Both mounts have this entry; the folder was mounted first and wins.
    EXPECT_EQ(contentOf(m_fs, "scenes/a.kscn"), "assets a");
    EXPECT_EQ(contentOf(m_fs, "c.txt"), "kca c");
    std::filesystem::create_directories(m_scratch.path() / "work/scenes");
    // Written after both mounts, yet it is found first: the disk is looked at when a file is
    // opened, not when something is mounted.
    write("scenes/a.kscn", "plain a");
    EXPECT_EQ(contentOf(m_fs, "scenes/a.kscn"), "plain a");

    // A file the mount reports keeps the name it was asked by.
    IInputFile* mounted = m_fs.openInputFile(u"b.txt");
    ASSERT_NE(mounted, nullptr);
    EXPECT_EQ(mounted->getFileName(), u"b.txt");
    mounted->release();

    // Asking for a file that is nowhere is an ordinary answer and leaves no line in the log.
    CLogCapture log;
    EXPECT_EQ(contentOf(m_fs, "missing.txt"), "<null>");
    EXPECT_EQ(log.take(), "");
}

TEST_F(VirtualFileSystemTest, PlainLookupStaysInsideTheWorkingFolder)
{
    std::filesystem::create_directories(m_scratch.path() / "work/sub");
    write("inside.txt", "inside");
    const std::string secret = scratch() + "/outside/secret.txt";
    struct SCase
    {
        std::string path;
        const char* expected;
    };
    // The rows that open name one file in different ways, with dots or as an absolute path. Most
    // others lead out of `work`: sub/../../outside goes up once more than it went down, and the
    // row in other capitals makes sure that ignoring case opens no second way out. The empty path
    // finds nothing.
    const SCase cases[] = {
        {"inside.txt", "inside"},
        {"sub/../inside.txt", "inside"},
        {"./inside.txt", "inside"},
        {scratch() + "/work/inside.txt", "inside"},
        {"../outside/secret.txt", "<null>"},
        {"..\\outside\\secret.txt", "<null>"},
        {"sub/../../outside/secret.txt", "<null>"},
        {"sub/../../OUTSIDE/Secret.TXT", "<null>"},
        {secret, "<null>"},
        {"/" + secret, "<null>"},
        {"", "<null>"},
    };
    for (const SCase& c : cases)
    {
        EXPECT_EQ(contentOf(m_fs, c.path), c.expected) << c.path;
        // existFile has to agree with openInputFile on each row. The std::string makes this a
        // comparison of text, not of pointers.
        EXPECT_EQ(m_fs.existFile(wide(c.path), false), std::string(c.expected) != "<null>") << c.path;
    }
}

TEST_F(VirtualFileSystemTest, OwnFoldersAndTheMountedPathAreTrusted)
{
    const core::CStringW secret = wide(scratch() + "/outside/secret.txt");
    // Refused while no user folder is set, so the success further down can only come from setting
    // one.
    EXPECT_EQ(m_fs.openInputFile(secret), nullptr);
    // Profiles live in the user folder, wherever that is.
    m_fs.setUserFolder(wide(scratch() + "/outside"));
    EXPECT_EQ(contentOf(m_fs, narrow(secret)), "secret");
    EXPECT_TRUE(m_fs.existFile(secret, false));
    // ... but not above it.
    m_fs.setUserFolder(wide(scratch() + "/outside/deeper"));
    // The user folder is now `outside/deeper`, and the file lies in its parent.
    EXPECT_EQ(m_fs.openInputFile(secret), nullptr);
    // Takes the exception back, so the mount below has to work without it.
    m_fs.setUserFolder(core::CStringW());

    // The path the program mounts comes from its code, not from data.
    const std::vector<u8> archive = packedArchive({{"x.txt", bytesOf("x")}});
    m_scratch.writeFile("outside/data.kca", std::string(archive.begin(), archive.end()));
    ASSERT_NE(m_fs.addArchive(wide(scratch() + "/outside/data.kca")), nullptr);
    EXPECT_EQ(contentOf(m_fs, "x.txt"), "x");
    // Mounting opens up the entries of the archive but not the archive's own path, which still
    // lies outside the working folder.
    EXPECT_EQ(m_fs.openInputFile(wide(scratch() + "/outside/data.kca")), nullptr);
}

TEST_F(VirtualFileSystemTest, MountedFolderRefusesNamesThatLeaveIt)
{
    std::filesystem::create_directories(m_scratch.path() / "work/assets");
    write("assets/a.txt", "a");
    ASSERT_NE(m_fs.addArchive(u"assets"), nullptr);
    EXPECT_EQ(contentOf(m_fs, "a.txt"), "a");
    // Counted from work/assets, two steps up is the scratch folder, where `outside` really exists.
    // Joined to the mounted folder, this name would reach the file.
    EXPECT_EQ(contentOf(m_fs, "../../outside/secret.txt"), "<null>");
    EXPECT_EQ(contentOf(m_fs, scratch() + "/outside/secret.txt"), "<null>");
}

TEST_F(VirtualFileSystemTest, PlainFilesAreFoundIgnoringCase)
{
    std::filesystem::create_directories(m_scratch.path() / "work/images");
    write("images/crystal.png", "png");
    IInputFile* file = m_fs.openInputFile(u"Images/Crystal.PNG");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(readAll(file), "png");
    // The name stays as it was asked for, not as the disk spells it.
    EXPECT_EQ(file->getFileName(), u"Images/Crystal.PNG");
    file->release();
    // Separator and case both differ from the name on disk.
    EXPECT_TRUE(m_fs.existFile(u"IMAGES\\crystal.png", false));
    EXPECT_FALSE(m_fs.existFile(u"images/crystal.jpg", false));
}

TEST_F(VirtualFileSystemTest, ExistFileLooksInArchivesOnlyWhenAsked)
{
    write("data.kca", packedArchive({{"only/in/archive.txt", bytesOf("x")}}));
    ASSERT_NE(m_fs.addArchive(u"data.kca"), nullptr);
    // The entry exists only inside the archive, so the flag alone decides the answer.
    EXPECT_TRUE(m_fs.existFile(u"only/in/archive.txt", true));
    EXPECT_FALSE(m_fs.existFile(u"only/in/archive.txt", false));
    // The generic form counts only files that open: a folder is none.
    std::filesystem::create_directories(m_scratch.path() / "work/folder");
    EXPECT_FALSE(m_fs.existFile(u"folder", false));
}

TEST_F(VirtualFileSystemTest, MountingWalksNameTestsThenContentTests)
{
    // Declared before the file system, so the log outlives the loaders that write to it.
    std::vector<std::string> calls;
    CVirtualFileSystem fs;
    // The three built-in loaders come first; a folder name that does not exist passes their tests.
    fs.addArchiveLoader(new CScriptedLoader("A", calls, true, false, false));
    fs.addArchiveLoader(new CScriptedLoader("B", calls, false, true, true));
    // A null loader is passed over: mounting still works with the others.
    fs.addArchiveLoader(nullptr);
    // A real file is needed, as the content tests are given it opened.
    write("packed", "not any known archive");

    IVirtualFilesReader* reader = fs.addArchive(u"packed");
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(fs.getArchiveCount(), 1u);
    EXPECT_EQ(fs.getArchive(0), reader);
    // A accepts the name but makes nothing; the content test of every loader follows, each at 0.
    const std::vector<std::string> expected = {"A:name",      "A:path",      "B:name",
                                               "A:content@0", "B:content@0", "B:file@0"};
    // Compared as a whole, so order counts. A's failed attempt doesn't end the name round, which
    // goes on to B. In the content round A declines, and B accepts and is asked for a reader from
    // the open file.
    EXPECT_EQ(calls, expected);
}

TEST_F(VirtualFileSystemTest, FailedMountsAreLoggedAndAddNothing)
{
    CLogCapture log;
    EXPECT_EQ(m_fs.addArchive(u"no-such-folder"), nullptr);
    // A null file fails without a message, which is why the expected log has two lines for three
    // failed mounts.
    EXPECT_EQ(m_fs.addArchive(static_cast<IInputFile*>(nullptr)), nullptr);
    IInputFile* file = test::memoryFile(bytesOf("plain text"), u"notes.bin");
    EXPECT_EQ(m_fs.addArchive(file), nullptr);
    // A failed mount leaves the caller's reference with the caller.
    file->release();
    EXPECT_EQ(log.take(), "ERR: Could not create archive for: no-such-folder\r\n"
                          "ERR: Could not create archive for: notes.bin\r\n");
    EXPECT_EQ(m_fs.getArchiveCount(), 0u);
}

TEST_F(VirtualFileSystemTest, OpenFilesMountByContent)
{
    IInputFile* file = test::memoryFile(packedArchive({{"a.txt", bytesOf("a")}}, "k"), u"blob");
    // Mounting must not depend on where the caller left the file: the archive begins at 0, not at
    // 5.
    file->seek(5);
    IVirtualFilesReader* reader = m_fs.addArchive(file, "k");
    // Given up before anything is read, so the reader has to keep the file alive by a reference of
    // its own.
    file->release();
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->getTypeName(), u"kca");
    EXPECT_EQ(contentOf(m_fs, "a.txt"), "a");
}

TEST_F(VirtualFileSystemTest, RemovingAReaderHandsItBack)
{
    write("one.kca", packedArchive({{"a.txt", bytesOf("one")}}));
    write("two.kca", packedArchive({{"a.txt", bytesOf("two")}}));
    IVirtualFilesReader* one = m_fs.addArchive(u"one.kca");
    IVirtualFilesReader* two = m_fs.addArchive(u"two.kca");
    ASSERT_TRUE(one && two);
    // Two mounts have the indexes 0 and 1; one past the end gives null.
    EXPECT_EQ(m_fs.getArchive(2), nullptr);

    m_fs.removeArchive(one);
    ASSERT_EQ(m_fs.getArchiveCount(), 1u);
    // The later mount moves down from index 1 to 0, so an index kept from before a removal no
    // longer fits.
    EXPECT_EQ(m_fs.getArchive(0), two);
    // Until now the a.txt of the first archive hid this one.
    EXPECT_EQ(contentOf(m_fs, "a.txt"), "two");
    // Removing a reader that is no longer in the list changes nothing and must not drop a
    // reference either, as the count checked below shows.
    m_fs.removeArchive(one);
    EXPECT_EQ(m_fs.getArchiveCount(), 1u);
    // The list's reference is now the caller's.
    EXPECT_EQ(one->getReferenceCount(), 1);
    one->release();
}

TEST_F(VirtualFileSystemTest, UniqueNamesHaveSixDigitsAndNameNoExistingFile)
{
    // The engine's one shared generator, from which the file system draws too. Setting the same
    // seed again therefore replays the numbers it will use.
    core::CRandomGenerator* random = CEngineServices::instance().getRandomGenerator();
    // A seed whose first draw is below 100000, so the name needs leading zeros.
    u32 seed = 1;
    for (;; ++seed)
    {
        random->seed(seed);
        // The remainder runs from 0 to 999998. A draw of 4711, for instance, becomes shot004711.
        if (random->next() % 999999u < 100000u)
        {
            break;
        }
    }
    // The search has used up a draw, so the seed is set again before the expected numbers are
    // taken.
    random->seed(seed);
    const u32 first = random->next() % 999999u;
    const u32 second = random->next() % 999999u;
    char expectedFirst[16];
    char expectedSecond[16];
    std::snprintf(expectedFirst, sizeof expectedFirst, "shot%06u", first);
    std::snprintf(expectedSecond, sizeof expectedSecond, "shot%06u", second);

    random->seed(seed);
    // The folder doesn't exist yet, so no name is taken and the first draw stands. The result is
    // the bare name, without the folder.
    EXPECT_EQ(narrow(m_fs.makeUniqueFileName(u"shots", u"shot")), expectedFirst);
    // Four letters and six digits.
    EXPECT_EQ(std::strlen(expectedFirst), 10u);

    std::filesystem::create_directories(m_scratch.path() / "work/shots");
    // Takes the first name. From the same seed the file system draws it again, finds it in use and
    // moves on to the second draw.
    write(std::string("shots/") + expectedFirst, "taken");
    random->seed(seed);
    EXPECT_EQ(narrow(m_fs.makeUniqueFileName(u"shots", u"shot")), expectedSecond);
}

TEST_F(VirtualFileSystemTest, XmlReadersAndWritersByPathAndFile)
{
    CXmlDocumentWriter* writer = m_fs.createXmlWriter(u"doc.xml");
    ASSERT_NE(writer, nullptr);
    writer->writeXmlHeader();
    writer->writeElement(u"Root", true, u"a", u"1");
    // Let go before the same path is opened for reading.
    writer->release();

    CXmlDocumentReader* reader = m_fs.createXmlReader(u"doc.xml");
    ASSERT_NE(reader, nullptr);
    bool sawRoot = false;
    // Reads on to the end instead of stopping at the element, so the loop also shows that the
    // reader finishes.
    while (reader->read())
    {
        if (reader->getNodeType() == XNT_ELEMENT && reader->getNodeName() == u"Root")
        {
            sawRoot = reader->getAttributeValue(core::CStringW(u"a")) == u"1";
        }
    }
    reader->release();
    EXPECT_TRUE(sawRoot);

    EXPECT_EQ(m_fs.createXmlReader(u"missing.xml"), nullptr);
    EXPECT_EQ(m_fs.createXmlReader(static_cast<IInputFile*>(nullptr)), nullptr);
    // A missing folder isn't created for the writer; the call gives null.
    EXPECT_EQ(m_fs.createXmlWriter(u"no-folder/doc.xml"), nullptr);
    // Unlike a reader, a writer without a file is still an object: it takes the calls and writes
    // nowhere, but it has to be released like any other.
    CXmlDocumentWriter* silent = m_fs.createXmlWriter(static_cast<IOutputFile*>(nullptr));
    ASSERT_NE(silent, nullptr);
    silent->writeXmlHeader();
    silent->release();
}

TEST_F(VirtualFileSystemTest, MemoryAndVirtualFiles)
{
    EXPECT_EQ(m_fs.createMemoryInputFile(nullptr, 4, u"m", false), nullptr);
    EXPECT_EQ(m_fs.createMemoryOutputFile(nullptr, 4, u"m", false), nullptr);

    // Lives on the stack and is looked at after the release, so the file must write straight into
    // it and leave the memory itself alone.
    char buffer[4] = {};
    IOutputFile* out = m_fs.createMemoryOutputFile(buffer, 4, u"m", false);
    ASSERT_NE(out, nullptr);
    // Six bytes are offered and four fit: the return value is the number stored, and "ef" is
    // dropped.
    EXPECT_EQ(out->write("abcdef", 6), 4);
    out->release();
    EXPECT_EQ(std::string(buffer, 4), "abcd");

    IInputFile* in = m_fs.createMemoryInputFile(buffer, 4, u"m", false);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(readAll(in), "abcd");
    in->release();

    // The 2 is no limit: all five bytes are accepted, so the file grows as needed.
    IOutputFile* grown = m_fs.createVirtualOutputFile(u"v", 2);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(grown->write("hello", 5), 5);
    EXPECT_EQ(grown->getFileName(), u"v");
    grown->release();
}

TEST_F(VirtualFileSystemTest, RemoveRenameAndOutputFiles)
{
    IOutputFile* out = m_fs.openOutputFile(u"a.txt", false);
    ASSERT_NE(out, nullptr);
    out->write("one", 3);
    out->release();
    // With true the new bytes go behind the old ones, which gives "onetwo" below.
    out = m_fs.openOutputFile(u"a.txt", true);
    ASSERT_NE(out, nullptr);
    out->write("two", 3);
    out->release();
    EXPECT_EQ(contentOf(m_fs, "a.txt"), "onetwo");

    EXPECT_TRUE(m_fs.renameFile(u"a.txt", u"b.txt"));
    // The first rename moved a.txt away, so there is nothing left to rename; the second removal
    // below fails for the same reason.
    EXPECT_FALSE(m_fs.renameFile(u"a.txt", u"c.txt"));
    EXPECT_EQ(contentOf(m_fs, "b.txt"), "onetwo");
    EXPECT_TRUE(m_fs.removeFile(u"b.txt"));
    EXPECT_FALSE(m_fs.removeFile(u"b.txt"));
    EXPECT_FALSE(m_fs.existFile(u"b.txt", false));
}

TEST_F(VirtualFileSystemTest, GenericFoldersAreWhatWasSet)
{
    // The generic class works out no folders: each is empty until set, and then comes back as
    // given.
    EXPECT_EQ(m_fs.getUserFolder(), u"");
    EXPECT_EQ(m_fs.getCommonFolder(), u"");
    EXPECT_EQ(m_fs.getCacheFolder(), u"");
    m_fs.setUserFolder(u"u");
    m_fs.setCommonFolder(u"c");
    m_fs.setCacheFolder(u"k");
    EXPECT_EQ(m_fs.getUserFolder(), u"u");
    EXPECT_EQ(m_fs.getCommonFolder(), u"c");
    EXPECT_EQ(m_fs.getCacheFolder(), u"k");
    // Neither setting nor asking creates the folder.
    EXPECT_FALSE(std::filesystem::exists("u"));
}

} // namespace
} // namespace krv::io
