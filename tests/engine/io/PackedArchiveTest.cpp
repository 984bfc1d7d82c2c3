/*
 * Packs entries with the writer from kcapack and reads them back through the engine's loader, so
 * both sides must agree on the format. The helper openKca wraps the bytes in a memory file and
 * returns a reader that holds on to it; tests then look entries up by index or name and must
 * release what they open. Damage is made by changing single bytes of a good archive. A broken
 * header or directory shows up when mounting, as a reader without entries, while a bad entry shows
 * up only when it is opened.
 */
#include <gtest/gtest.h>

#include "engine/io/PackedArchive.h"
#include "tests/engine/io/ArchiveTestSupport.h"
#include "tools/kcapack/KcaWriter.h"

using krv::s32;
using krv::u32;
using krv::u8;
using krv::core::CStringW;
using krv::io::CVirtualFilesLoaderKca;
using krv::io::IInputFile;
using krv::io::IVirtualFilesReader;
using krv::io::SKcaEntry;
using krv::test::CLogCapture;
using krv::test::readEntry;

namespace
{

kcapack::SEntry entry(const std::string& name, const std::string& data)
{
    return {name, std::vector<u8>(data.begin(), data.end())};
}

std::vector<u8> pack(const std::vector<kcapack::SEntry>& entries, const std::string& key)
{
    std::vector<u8> out;
    std::string error;
    EXPECT_TRUE(kcapack::buildArchive(entries, key, out, error)) << error;
    return out;
}

// Returns a reader that the caller must release. Both the loader and this function's reference to
// the file are gone by then, so the reader has to live without the loader and keep the file
// itself.
IVirtualFilesReader* openKca(const std::vector<u8>& bytes, const char* key,
                             const char16_t* name = u"data.kca")
{
    IInputFile* file = krv::test::memoryFile(bytes, name);
    CVirtualFilesLoaderKca loader(nullptr);
    IVirtualFilesReader* reader = loader.createReader(file, key);
    file->release();
    return reader;
}

// The cast is unchecked and holds only for readers made by the kca loader. An index beyond the
// count gives null, so it must be in range before the result is used.
const SKcaEntry* entryOf(IVirtualFilesReader* reader, u32 index)
{
    return static_cast<const SKcaEntry*>(reader->getFileEntry(index));
}

// The names are not in alphabetical order, so the sorted order that the tests expect from a reader
// cannot simply be the order of packing. The 300 equal bytes are longer than the keys used with
// them, which makes the key repeat within one entry.
const std::vector<kcapack::SEntry> Sample = {entry("scenes/Main.kscn", "<Scene/>"), entry("a.txt", "alpha"),
                                             entry("images/b.png", std::string(300, 'b')), entry("z", "last"),
                                             entry("empty", "")};

} // namespace

TEST(PackedArchive, KeyBytesFollowTheFilePosition)
{
    const u8 key[] = {0x10, 0x20, 0x30};
    u8 bytes[6] = {0, 0, 0, 0, 0, 0};
    // The bytes are zero, so the result shows the key bytes themselves. The key is counted from
    // offset 16, where the data starts: position 20 gives (20 - 16) % 3 = 1, so the first byte is
    // key[1], 0x20, and the key wraps after 0x30.
    krv::io::unscrambleKca(bytes, 6, 20, key, 3);
    const u8 expected[6] = {0x20, 0x30, 0x10, 0x20, 0x30, 0x10};
    EXPECT_EQ(std::memcmp(bytes, expected, 6), 0);
    u8 untouched[2] = {7, 8};
    // A key length of 0 must leave the bytes alone, as there is nothing to take a remainder by.
    krv::io::unscrambleKca(untouched, 2, 16, key, 0);
    EXPECT_EQ(untouched[0], 7);
    EXPECT_EQ(untouched[1], 8);
}

TEST(PackedArchive, ReadsBackWhatWasPackedWithAndWithoutAKey)
{
    // The cases below keep a pointer into this string, so it must outlive them and stay unchanged.
    const std::string key = "a key of the game's settings";
    struct SCase
    {
        const char* label;
        std::vector<u8> bytes;
        const char* key;
    };
    const SCase cases[] = {
        {"scrambled", pack(Sample, key), key.c_str()},
        {"plain, null key", pack(Sample, ""), nullptr},
        {"plain, empty key", pack(Sample, ""), ""},
        {"one-byte key", pack(Sample, "k"), "k"},
    };
    for (const SCase& c : cases)
    {
        IVirtualFilesReader* reader = openKca(c.bytes, c.key, u"dir\\data.kca");
        EXPECT_EQ(reader->getTypeName(), u"kca");
        // The backslash in the file's name comes back as a forward slash.
        EXPECT_EQ(reader->getArchivePath(), u"dir/data.kca");
        ASSERT_EQ(reader->getFileCount(), 5u) << c.label;
        EXPECT_EQ(entryOf(reader, 0)->name, u"a.txt") << c.label;
        for (u32 i = 1; i < 5; ++i)
        {
            // Strictly ascending, so two entries with equal names would fail here too.
            EXPECT_TRUE(entryOf(reader, i - 1)->name < entryOf(reader, i)->name) << c.label;
        }
        EXPECT_EQ(reader->getFileEntry(5), nullptr);
        EXPECT_EQ(readEntry(reader, u"scenes/Main.kscn"), "<Scene/>") << c.label;
        EXPECT_EQ(readEntry(reader, u"images/b.png"), std::string(300, 'b')) << c.label;
        EXPECT_EQ(readEntry(reader, u"z"), "last") << c.label;
        // Unlike the folder mount, a packed archive compares names with their case.
        EXPECT_EQ(reader->findFile(CStringW(u"Z")), -1);
        EXPECT_EQ(reader->openFileByIndex(5), nullptr);
        IInputFile* file = reader->openFile(CStringW(u"a.txt"));
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->getFileName(), u"a.txt");
        EXPECT_EQ(file->getSize(), 5);
        file->release();
        reader->release();
    }
}

TEST(PackedArchive, EmptyEntryIsListedButDoesNotOpen)
{
    IVirtualFilesReader* reader = openKca(pack(Sample, "key"), "key");
    const s32 index = reader->findFile(CStringW(u"empty"));
    ASSERT_GE(index, 0);
    EXPECT_EQ(entryOf(reader, static_cast<u32>(index))->dataSize, 0u);
    EXPECT_EQ(reader->openFileByIndex(static_cast<u32>(index)), nullptr);
    reader->release();
}

// The byte 0xE9 becomes U+00E9 directly. Read as UTF-8 it would be the start of an unfinished
// sequence.
TEST(PackedArchive, NameBytesAreCharacterCodes)
{
    IVirtualFilesReader* reader = openKca(pack({entry("a\xE9", "accent")}, "xy"), "xy");
    ASSERT_EQ(reader->getFileCount(), 1u);
    const char16_t expected[] = {u'a', 0x00E9, 0};
    EXPECT_EQ(entryOf(reader, 0)->name, expected);
    EXPECT_EQ(readEntry(reader, expected), "accent");
    reader->release();
}

TEST(PackedArchive, ReadersWithDifferentKeysAreIndependent)
{
    IVirtualFilesReader* first = openKca(pack({entry("f", "first archive")}, "abc"), "abc");
    IVirtualFilesReader* second = openKca(pack({entry("s", "second archive")}, "longer key"), "longer key");
    // Both files are opened first and read last, with whole reads of the same entries in between.
    // Neither the key of the other archive nor the position of another open file may affect them.
    IInputFile* a = first->openFile(CStringW(u"f"));
    IInputFile* b = second->openFile(CStringW(u"s"));
    EXPECT_EQ(readEntry(first, u"f"), "first archive");
    EXPECT_EQ(readEntry(second, u"s"), "second archive");
    EXPECT_EQ(krv::test::readAll(a), "first archive");
    EXPECT_EQ(krv::test::readAll(b), "second archive");
    a->release();
    b->release();
    first->release();
    second->release();
}

TEST(PackedArchive, AWrongKeyFindsNothingAndDoesNotFault)
{
    // The last key is a prefix of the right one, so it unscrambles the first 19 bytes of data
    // correctly and goes wrong only after them.
    for (const char* wrong : {static_cast<const char*>(nullptr), "other", "a key of the game's"})
    {
        CLogCapture log;
        IVirtualFilesReader* reader = openKca(pack(Sample, "a key of the game's settings"), wrong);
        log.take();
        // A wrong key may still produce entries, so their number is not checked. Opening each one
        // may fail but must not crash.
        for (u32 i = 0; i < reader->getFileCount(); ++i)
        {
            if (IInputFile* file = reader->openFileByIndex(i))
            {
                file->release();
            }
        }
        EXPECT_EQ(reader->findFile(CStringW(u"a.txt")), -1);
        reader->release();
    }
}

TEST(PackedArchive, BrokenArchivesGiveNoEntriesAndALogLine)
{
    std::vector<u8> good = pack(Sample, "");
    std::vector<u8> otherMagic = good;
    // The first four bytes are the magic, 'K', 'C', 'A' and 0.
    otherMagic[2] = 'B';
    std::vector<u8> truncatedDirectory = good;
    truncatedDirectory.resize(truncatedDirectory.size() - 3);
    std::vector<u8> hugeCount = good;
    // Bytes 8 to 11 hold the entry count, here raised to the largest 32-bit value.
    hugeCount[8] = hugeCount[9] = hugeCount[10] = hugeCount[11] = 0xFF;
    std::vector<u8> directoryOutside = good;
    // Byte 7 is the highest of the directory offset's four little-endian bytes, so this moves the
    // directory to 0x40000000 or beyond.
    directoryOutside[7] = 0x40;
    std::vector<u8> directoryInHeader = good;
    // The offset becomes 4, which would make the reader take the header itself for the directory.
    directoryInHeader[4] = 4;
    directoryInHeader[5] = directoryInHeader[6] = directoryInHeader[7] = 0;

    struct SCase
    {
        const char* label;
        std::vector<u8> bytes;
    };
    const SCase cases[] = {
        {"empty", {}},
        {"short header", {'K', 'C', 'A', 0, 16, 0}},
        {"other magic", otherMagic},
        {"truncated directory", truncatedDirectory},
        {"entry count beyond the file", hugeCount},
        {"directory beyond the file", directoryOutside},
        {"directory inside the header", directoryInHeader},
    };
    for (const SCase& c : cases)
    {
        CLogCapture log;
        // Even for a broken archive the loader returns a reader and not null, so it still has to
        // be released.
        IVirtualFilesReader* reader = openKca(c.bytes, nullptr);
        EXPECT_EQ(log.take(), "WRN: Not a readable kca archive: data.kca\r\n") << c.label;
        EXPECT_EQ(reader->getFileCount(), 0u) << c.label;
        EXPECT_EQ(reader->openFile(CStringW(u"a.txt")), nullptr) << c.label;
        reader->release();
    }
}

TEST(PackedArchive, EntryOutsideTheFileDoesNotOpen)
{
    // Move the data offset of the only entry ("big", 100 bytes at offset 16) past the end.
    std::vector<u8> bytes = pack({entry("big", std::string(100, 'x'))}, "");
    // The two low bytes of the directory's offset are enough for so small an archive.
    const u32 directory = bytes[4] | (bytes[5] << 8);
    bytes[directory + 2 + 3] = 0x50;
    IVirtualFilesReader* reader = openKca(bytes, nullptr);
    ASSERT_EQ(reader->getFileCount(), 1u);
    // Started after mounting, so the text compared below comes from opening the entry alone.
    CLogCapture log;
    EXPECT_EQ(reader->openFile(CStringW(u"big")), nullptr);
    EXPECT_EQ(log.take(), "WRN: Archive entry lies outside its archive: big\r\n");
    reader->release();
}

TEST(PackedArchive, LoaderRecognisesNamesAndContent)
{
    CVirtualFilesLoaderKca loader(nullptr);
    EXPECT_TRUE(loader.isLoadableFileName(CStringW(u"data.kca")));
    EXPECT_TRUE(loader.isLoadableFileName(CStringW(u"DATA.KCA")));
    EXPECT_FALSE(loader.isLoadableFileName(CStringW(u"data.kcax")));
    EXPECT_FALSE(loader.isLoadableFileName(CStringW(u"kca")));
    IInputFile* file = krv::test::memoryFile(pack(Sample, "k"));
    // The check has to find the magic from any position. It leaves the file at 0 and does not
    // restore the 7.
    file->seek(7);
    EXPECT_TRUE(loader.isLoadableFile(file));
    EXPECT_EQ(file->getPos(), 0);
    IInputFile* zip = krv::test::memoryFile({'P', 'K', 3, 4});
    EXPECT_FALSE(loader.isLoadableFile(zip));
    EXPECT_FALSE(loader.isLoadableFile(nullptr));
    // The cast gives the null the type of a file pointer, so the form of createReader that takes
    // an open file is called.
    EXPECT_EQ(loader.createReader(static_cast<IInputFile*>(nullptr), "k"), nullptr);
    file->release();
    zip->release();
}
