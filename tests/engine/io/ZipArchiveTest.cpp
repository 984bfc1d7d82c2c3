/*
 * Checks how zip archives are listed, searched and opened, on archives that are mostly built in
 * memory and then altered byte by byte. A test passes the bytes to openZip, which scans them
 * through the loader, then looks at the entry list and opens entries by name or index. Problems
 * can surface at two moments, during the scan or when an entry is opened, so tests start a log
 * capture before the step whose messages they check. Byte offsets in the tests follow the zip
 * record layout, with a local header of 30 fixed bytes followed by the name. Readers and opened
 * files are reference counted, and the test releases what it receives.
 */
#include <gtest/gtest.h>

#include "engine/io/ZipArchive.h"
#include "tests/engine/io/ArchiveTestSupport.h"
#include "tests/support/ZipBuilder.h"
#include "tools/kcapack/KcaWriter.h"

using krv::s32;
using krv::u32;
using krv::u8;
using krv::core::CStringW;
using krv::io::CVirtualFilesLoaderZip;
using krv::io::IInputFile;
using krv::io::IVirtualFilesReader;
using krv::io::SZipEntry;
using krv::test::buildZip;
using krv::test::CLogCapture;
using krv::test::readEntry;
using krv::test::SZipSource;

namespace
{

// A reader over the archive bytes, made through the loader as the file system does.
IVirtualFilesReader* openZip(const std::vector<u8>& bytes, const char16_t* name = u"test.zip")
{
    // Only the local reference is dropped below: the reader keeps the file for later reads, and it
    // also outlives the loader, which ends with this function. The caller owns the returned
    // reader.
    IInputFile* file = krv::test::memoryFile(bytes, name);
    CVirtualFilesLoaderZip loader(nullptr);
    IVirtualFilesReader* reader = loader.createReader(file, nullptr);
    file->release();
    return reader;
}

const SZipEntry* entryOf(IVirtualFilesReader* reader, u32 index)
{
    // The cast holds only for readers made by the zip loader, whose entries are SZipEntry objects.
    // An index past the end gives null, so callers check the count first.
    return static_cast<const SZipEntry*>(reader->getFileEntry(index));
}

// Where the central directory record of the entry at `index` starts.
u32 centralRecordOf(const std::vector<u8>& bytes, u32 index)
{
    // Written as at + 4 <= size because size - 4 would wrap around for archives shorter than four
    // bytes.
    for (u32 at = 0; at + 4 <= bytes.size(); ++at)
    {
        // The && chain lowers index only after a full signature match, so index 1 skips the first
        // record and returns the second. The search goes over raw bytes, so it needs entry data
        // that does not contain this signature.
        if (bytes[at] == 'P' && bytes[at + 1] == 'K' && bytes[at + 2] == 1 && bytes[at + 3] == 2 &&
            index-- == 0)
            return at;
    }
    return 0;
}

std::string text(size_t size, char seed)
{
    std::string out;
    for (size_t i = 0; i < size; ++i)
    {
        // With seed 3 the text starts d, k, r, y, f. As 7 and 26 share no factor, it runs through
        // the whole alphabet before repeating every 26 characters, which leaves deflate plenty to
        // shorten.
        out.push_back(static_cast<char>('a' + (i * 7 + static_cast<size_t>(seed)) % 26));
    }
    return out;
}

} // namespace

TEST(ZipArchive, StoredEntryIsFoundByItsExactName)
{
    // The archive path comes back with forward slashes, although it was given with a backslash.
    IVirtualFilesReader* reader = openZip(buildZip({{"a/B.txt", "hello"}}), u"dir\\Data.zip");
    EXPECT_EQ(reader->getTypeName(), u"zip");
    EXPECT_EQ(reader->getArchivePath(), u"dir/Data.zip");
    ASSERT_EQ(reader->getFileCount(), 1u);
    const SZipEntry* entry = entryOf(reader, 0);
    EXPECT_EQ(entry->lookupName, u"a/B.txt");
    EXPECT_EQ(entry->folder, u"a/");
    // The first local header is at offset 0, so the data follows its 30 fixed bytes and the 7
    // bytes of the name.
    EXPECT_EQ(entry->dataOffset, 30u + 7u);
    EXPECT_EQ(reader->getFileEntry(1), nullptr);

    IInputFile* file = reader->openFile(CStringW(u"a/B.txt"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->getSize(), 5);
    EXPECT_EQ(file->getFileName(), u"a/B.txt");
    EXPECT_EQ(krv::test::readAll(file), "hello");
    file->release();
    // Lookup is case sensitive. Index 1 is one past the only entry and gives null rather than a
    // wrong file.
    EXPECT_EQ(reader->openFile(CStringW(u"a/b.txt")), nullptr);
    EXPECT_EQ(reader->openFileByIndex(1), nullptr);
    reader->release();
}

TEST(ZipArchive, EntriesAreSortedAndEveryNameIsFound)
{
    // The names are out of order, and some are prefixes of others, such as a and ab, or b and b/a.
    const std::vector<std::string> names = {"m", "b/c", "z", "a", "b", "ab", "b/a", "y/x/w", "c"};
    std::vector<SZipSource> sources;
    for (const std::string& name : names)
    {
        // Names of odd length are deflated and the others stored, so here only ab is stored. Each
        // entry's data contains its own name, which exposes a lookup that lands on a neighbour.
        sources.push_back({name, "data of " + name, static_cast<krv::u16>(name.size() % 2 ? 8 : 0)});
    }
    IVirtualFilesReader* reader = openZip(buildZip(sources));
    ASSERT_EQ(reader->getFileCount(), names.size());
    for (u32 i = 1; i < reader->getFileCount(); ++i)
    {
        // The strict comparison also fails if a name is listed twice.
        EXPECT_TRUE(entryOf(reader, i - 1)->lookupName < entryOf(reader, i)->lookupName);
    }
    for (const std::string& name : names)
    {
        const CStringW wide(name.c_str());
        const s32 index = reader->findFile(wide);
        ASSERT_GE(index, 0) << name;
        EXPECT_EQ(entryOf(reader, static_cast<u32>(index))->lookupName, wide);
        EXPECT_EQ(readEntry(reader, wide.cStr()), "data of " + name);
    }
    // These fall before the first entry, between neighbours (aa between a and ab, b/b between b/a
    // and b/c) and after the last. Z differs from an existing name only in case.
    for (const char16_t* missing : {u"", u"0", u"aa", u"b/", u"b/b", u"zz", u"Z"})
    {
        EXPECT_EQ(reader->findFile(CStringW(missing)), -1);
    }
    reader->release();
}

TEST(ZipArchive, DeflatedEntryOpensAsAMemoryCopyUnderItsStoredName)
{
    const std::string big = text(100000, 3);
    // The empty entry is deflated too: its stream yields no bytes, and that must count as success,
    // not as a failed decompression.
    IVirtualFilesReader* reader = openZip(buildZip({{"big.txt", big, 8}, {"empty", "", 8}}));
    IInputFile* file = reader->openFile(CStringW(u"big.txt"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->getSize(), 100000);
    EXPECT_EQ(file->getFileName(), u"big.txt");
    EXPECT_EQ(krv::test::readAll(file), big);
    file->release();
    EXPECT_EQ(readEntry(reader, u"empty"), "");
    reader->release();
}

TEST(ZipArchive, EntriesWithDataDescriptorsTakeTheirSizesFromTheCentralDirectory)
{
    const std::string big = text(5000, 1);
    // The entries with descriptors sit between ordinary ones, so a scan that misjudges where their
    // data ends would lose or garble the entry after them. Stored data has no end marker of its
    // own, so its length has to come from the central directory.
    const std::vector<SZipSource> sources = {
        {"first", "plain entry", 0},
        {"deflated", big, 8, true, true},
        {"stored", "stored with descriptor", 0, true, false},
        {"after", "the entry after them", 8},
    };
    IVirtualFilesReader* reader = openZip(buildZip(sources));
    ASSERT_EQ(reader->getFileCount(), 4u);
    EXPECT_EQ(readEntry(reader, u"first"), "plain entry");
    EXPECT_EQ(readEntry(reader, u"deflated"), big);
    EXPECT_EQ(readEntry(reader, u"stored"), "stored with descriptor");
    EXPECT_EQ(readEntry(reader, u"after"), "the entry after them");
    const SZipEntry* deflated = entryOf(reader, static_cast<u32>(reader->findFile(CStringW(u"deflated"))));
    // The size kept in the entry's local header is the one from the central directory, not the one
    // written in front of the data.
    EXPECT_EQ(deflated->localHeader.uncompressedSize, 5000u);
    reader->release();
}

TEST(ZipArchive, ReadsAStreamedArchiveOfAnotherTool)
{
    // Written by Python's zipfile to a stream that cannot seek: both entries deflated, with their
    // sizes in data descriptors.
    std::vector<u8> bytes;
    // The path is joined by the compiler from adjacent literals, so KRV_TEST_DATA_DIR must expand
    // to a string literal.
    ASSERT_TRUE(kcapack::readWholeFile(KRV_TEST_DATA_DIR "/io/streamed.zip", bytes));
    IVirtualFilesReader* reader = openZip(bytes);
    ASSERT_EQ(reader->getFileCount(), 2u);
    std::string hello;
    for (int i = 0; i < 100; ++i)
    {
        hello += "hello ";
    }
    std::string binary;
    // 40 * 256 makes 10240 bytes with each byte value 40 times, zero included, so a comparison
    // that stopped at a terminator would not do.
    for (int i = 0; i < 40 * 256; ++i)
    {
        binary.push_back(static_cast<char>(i % 256));
    }
    EXPECT_EQ(readEntry(reader, u"one.txt"), hello);
    EXPECT_EQ(readEntry(reader, u"two/bin"), binary);
    reader->release();
}

TEST(ZipArchive, DataDescriptorWithoutCentralDirectoryEndsTheListWithALogLine)
{
    // Without sizes the scan cannot tell where the data of lost ends, so it cannot reach later
    // either, although that entry is intact. One entry is listed, not two.
    const std::vector<SZipSource> sources = {{"kept", "ok"}, {"lost", "no sizes", 8, true}, {"later", "x"}};
    CLogCapture log;
    IVirtualFilesReader* reader = openZip(buildZip(sources, false));
    // The capture begins before the archive is opened and is taken right after, because this
    // message comes from the scan.
    const std::string lines = log.take();
    ASSERT_EQ(reader->getFileCount(), 1u);
    EXPECT_EQ(readEntry(reader, u"kept"), "ok");
    EXPECT_NE(lines.find("ERR: Zip entry without sizes is not in the central directory: lost"),
              std::string::npos)
        << lines;
    reader->release();
}

TEST(ZipArchive, BrokenDeflatedEntriesAreNotHandedOut)
{
    const std::string body = text(2000, 5);
    std::vector<u8> bytes = buildZip({{"bad", body, 8}, {"good", body, 8}});
    // The first entry starts at offset 0, so its data follows 30 header bytes and the three
    // letters of bad.
    const u32 badData = 30 + 3;
    std::vector<u8> corrupt = bytes;
    corrupt[badData] ^= 0xFF; // the first block header: an invalid block type or garbage codes
    corrupt[badData + 1] ^= 0x5A;
    // Both headers agree on the wrong values: the data itself shows the damage.
    const u32 central = centralRecordOf(bytes, 0);
    std::vector<u8> wrongCrc = bytes;
    // The CRC-32 is at offset 14 of a local header and at 16 of a central record. Both are changed
    // alike, since a mismatch between them would drop the entry during the scan and the check for
    // two entries would fail.
    wrongCrc[14] ^= 0x01;
    wrongCrc[central + 16] ^= 0x01;
    std::vector<u8> tooLarge = bytes;
    // The uncompressed size is at offset 22 of the local header and at 24 of the central record.
    // The second byte keeps its value: 2000 is 07D0 in hex, so the field becomes 7FFF07F0, still
    // positive as a signed 32-bit number.
    for (u32 at : {22u, central + 24})
    {
        tooLarge[at] = 0xF0; // an uncompressed size near 2 GiB from a few hundred bytes of input
        tooLarge[at + 2] = 0xFF;
        tooLarge[at + 3] = 0x7F;
    }
    for (const std::vector<u8>* archive : {&corrupt, &wrongCrc, &tooLarge})
    {
        IVirtualFilesReader* reader = openZip(*archive);
        ASSERT_EQ(reader->getFileCount(), 2u);
        CLogCapture log;
        EXPECT_EQ(reader->openFile(CStringW(u"bad")), nullptr);
        EXPECT_EQ(log.take(), "ERR: Error decompressing bad\r\n");
        // A failed entry must leave the reader usable for the others.
        EXPECT_EQ(readEntry(reader, u"good"), body);
        reader->release();
    }
}

TEST(ZipArchive, UnsupportedMethodIsLoggedOnce)
{
    IVirtualFilesReader* reader = openZip(buildZip({{"packed.bz2", "xyz", 12}}));
    CLogCapture log;
    EXPECT_EQ(reader->openFileByIndex(0), nullptr);
    // Comparing the whole captured log, not searching it, is what shows that the line appears only
    // once.
    EXPECT_EQ(log.take(), "ERR: File has unsupported compression method: packed.bz2\r\n");
    reader->release();
}

TEST(ZipArchive, DamagedOrForeignFilesGiveTheEntriesBeforeTheDamage)
{
    // Built without a central directory, so the ten bytes cut off below come from the data of the
    // second entry and not from records behind it.
    std::vector<u8> truncated = buildZip({{"one", "first"}, {"two", text(300, 0)}}, false);
    truncated.resize(truncated.size() - 10);
    std::vector<u8> trailingGarbage = buildZip({{"one", "first"}}, false);
    trailingGarbage.insert(trailingGarbage.end(), {'x', 'y', 'z', 'w', 1, 2, 3});
    std::vector<u8> hugeName = buildZip({{"one", "first"}}, false);
    // Offsets 26 and 27 hold the name length, which becomes 65535 and points far past the end of
    // the file.
    hugeName[26] = 0xFF;
    hugeName[27] = 0xFF;

    struct SCase
    {
        const char* label;
        std::vector<u8> bytes;
        u32 entries;
        const char* logged;
    };
    // The start of the file decides the wording: without a zip signature it is not an archive,
    // while a valid signature followed by too little is damage. An empty file and an empty zip are
    // accepted silently with no entries. The count in the message is the number of entries read
    // before the scan stopped.
    const SCase cases[] = {
        {"empty file", {}, 0, ""},
        {"empty zip", buildZip({}), 0, ""},
        {"no central directory", buildZip({{"one", "first"}}, false), 1, ""},
        {"text file",
         {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'},
         0,
         "WRN: Not a zip archive: test.zip\r\n"},
        {"short header", {'P', 'K', 3, 4, 0}, 0, "WRN: Zip archive is damaged after 0 entries: test.zip\r\n"},
        {"truncated data", truncated, 1, "WRN: Zip archive is damaged after 1 entries: test.zip\r\n"},
        {"trailing garbage", trailingGarbage, 1, "WRN: Zip archive is damaged after 1 entries: test.zip\r\n"},
        {"name past the end", hugeName, 0, "WRN: Zip archive is damaged after 0 entries: test.zip\r\n"},
    };
    for (const SCase& c : cases)
    {
        CLogCapture log;
        IVirtualFilesReader* reader = openZip(c.bytes);
        EXPECT_EQ(log.take(), c.logged) << c.label;
        EXPECT_EQ(reader->getFileCount(), c.entries) << c.label;
        if (c.entries > 0)
        {
            EXPECT_EQ(readEntry(reader, u"one"), "first") << c.label;
        }
        reader->release();
    }
}

TEST(ZipArchive, StoredSlicesShareTheArchiveFile)
{
    // Both entries are stored, so the opened files read straight from the archive's file instead
    // of from a decompressed copy.
    IVirtualFilesReader* reader = openZip(buildZip({{"a", "0123456789"}, {"b", "abcdefghij"}}));
    IInputFile* a = reader->openFile(CStringW(u"a"));
    IInputFile* b = reader->openFile(CStringW(u"b"));
    reader->release(); // the files keep the archive alive
    char chunk[4] = {};
    // The reads alternate on purpose. Each slice must keep its own position in the shared file:
    // after three bytes of each, a goes on at 3 and b at d.
    EXPECT_EQ(a->read(chunk, 3), 3);
    EXPECT_EQ(std::string(chunk, 3), "012");
    EXPECT_EQ(b->read(chunk, 3), 3);
    EXPECT_EQ(std::string(chunk, 3), "abc");
    EXPECT_EQ(krv::test::readAll(a), "3456789");
    EXPECT_EQ(krv::test::readAll(b), "defghij");
    a->release();
    b->release();
}

TEST(ZipArchive, LoaderRecognisesNamesAndContent)
{
    CVirtualFilesLoaderZip loader(nullptr);
    struct SName
    {
        const char16_t* path;
        bool loadable;
    };
    // The extension is compared without regard to case and must end the path. A bare zip without a
    // dot, a folder called a.zip and the longer zipx are refused.
    for (const SName& c :
         {SName{u"DATA.PK3", true}, SName{u"a/b.zip", true}, SName{u"x.ZiP", true}, SName{u"x.zipx", false},
          SName{u"zip", false}, SName{u"a.zip/b", false}, SName{u"data.kca", false}})
    {
        EXPECT_EQ(loader.isLoadableFileName(CStringW(c.path)), c.loadable)
            << krv::test::narrow(CStringW(c.path));
    }
    IInputFile* zip = krv::test::memoryFile(buildZip({{"a", "b"}}));
    IInputFile* other = krv::test::memoryFile({'K', 'C', 'A', 0});
    // The content check looks at the file itself, and a null file gives false instead of a crash.
    EXPECT_TRUE(loader.isLoadableFile(zip));
    EXPECT_FALSE(loader.isLoadableFile(other));
    EXPECT_FALSE(loader.isLoadableFile(nullptr));
    EXPECT_EQ(loader.createReader(static_cast<IInputFile*>(nullptr), nullptr), nullptr);
    // The loader rewinds the file itself.
    IVirtualFilesReader* reader = loader.createReader(zip, nullptr);
    EXPECT_EQ(reader->getFileCount(), 1u);
    reader->release();
    zip->release();
    other->release();
}

// Archives as real tools write them, and the damage a central directory shows up.
TEST(ZipArchive, EncryptedDamagedAndDisagreeingEntriesAreRefused)
{
    const std::string body = text(500, 3);
    const std::vector<u8> sound = buildZip({{"stored", body}, {"deflated", body, 8}, {"last", "end"}});
    // A stored entry whose bytes were changed: its CRC-32 tells.
    std::vector<u8> changedStored = sound;
    // Skips 30 header bytes and the 6 letters of stored, then changes the eleventh data byte. The
    // length stays right, so the damage shows only when the entry is opened and its checksum
    // computed.
    changedStored[30 + 6 + 10] ^= 0x20;
    // The local header says another CRC, or another size, than the central directory.
    std::vector<u8> otherCrc = sound;
    // Unlike the broken deflated entries above, only the local header is changed here, so the two
    // directories no longer agree.
    otherCrc[14] ^= 0x01;
    std::vector<u8> otherSize = sound;
    // The size of 500 has the low byte F4, which becomes F5, so the local header now says 501.
    otherSize[22] ^= 0x01;

    struct SCase
    {
        const char* label;
        std::vector<u8> bytes;
        const char16_t* name;
        u32 entries;
        const char* logged;
    };
    // The final 1 in the encrypted sources sets bit 0 of the zip flags, which marks an entry as
    // encrypted. Such an entry stays in the list and is refused only when opened, whether stored
    // or deflated.
    const SCase cases[] = {
        {"encrypted", buildZip({{"secret", "cipher text", 0, false, true, 1}, {"last", "end"}}), u"secret", 2,
         "ERR: Zip entry is encrypted, which is not supported: secret\r\n"},
        {"encrypted deflated", buildZip({{"secret", body, 8, false, true, 1}, {"last", "end"}}), u"secret", 2,
         "ERR: Zip entry is encrypted, which is not supported: secret\r\n"},
        {"changed stored bytes", changedStored, u"stored", 3, "ERR: Zip entry is damaged: stored\r\n"},
        {"another CRC", otherCrc, u"stored", 2, ""},
        {"another size", otherSize, u"stored", 2, ""},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        CLogCapture scan;
        IVirtualFilesReader* reader = openZip(c.bytes);
        const std::string scanned = scan.take();
        ASSERT_EQ(reader->getFileCount(), c.entries);
        // Two entries and no message on opening single out the disagreement cases. There the scan
        // reports the entry and leaves it out of the list, so opening it later is a plain miss
        // that logs nothing.
        if (c.entries == 2 && *c.logged == 0)
        {
            EXPECT_EQ(scanned,
                      "ERR: Zip entry's local header disagrees with the central directory: stored\r\n");
        }
        CLogCapture log;
        EXPECT_EQ(reader->openFile(CStringW(c.name)), nullptr);
        EXPECT_EQ(log.take(), c.logged);
        // Whatever happened to the entry before it, the last one must still open.
        EXPECT_EQ(readEntry(reader, u"last"), "end");
        reader->release();
    }
    // The unchanged archive opens in full, which shows that the refusals above come from the
    // altered bytes.
    IVirtualFilesReader* reader = openZip(sound);
    EXPECT_EQ(readEntry(reader, u"stored"), body);
    EXPECT_EQ(readEntry(reader, u"deflated"), body);
    reader->release();
}

TEST(ZipArchive, NamesFlaggedAsUtf8AreDecoded)
{
    // Bit 0x800 of the flags marks a name as UTF-8, so C3 A9 becomes the single unit U+00E9. The
    // second name has no flag, and its bytes C3 AF stay two units.
    IVirtualFilesReader* reader = openZip(
        buildZip({{"caf\xC3\xA9.txt", "utf-8", 0, false, true, 0x800}, {"na\xC3\xAFve.txt", "bytes"}}));
    ASSERT_EQ(reader->getFileCount(), 2u);
    EXPECT_EQ(readEntry(reader, u"caf\u00E9.txt"), "utf-8");
    // Without the flag each byte is one unit, sign-extended, as before.
    EXPECT_EQ(readEntry(reader, u"na\uFFC3\uFFAFve.txt"), "bytes");
    reader->release();
}
