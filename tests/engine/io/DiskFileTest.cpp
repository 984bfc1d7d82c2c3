/*
 * Runs the disk files against real files in a scratch folder, which gives an independent view of
 * what reached the disk. The create functions return null when a file cannot be opened, while the
 * classes made directly stay alive in a closed state that reads and writes nothing. The tests also
 * fix how names are turned into disk paths, how positions behave beyond the end, and what append
 * changes. Each file is released before its content is checked from outside.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/io/DiskFile.h"
#include "engine/platform/Utf8.h"
#include "tests/engine/io/ScratchFolder.h"

using krv::s32;
using krv::core::CStringW;
using krv::io::CDiskInputFile;
using krv::io::CDiskOutputFile;
using krv::io::createDiskInputFile;
using krv::io::createDiskOutputFile;
using krv::io::IInputFile;
using krv::io::IOutputFile;

namespace
{

// Builds the engine's wide path from the folder's UTF-8 path. The name is appended as it stands,
// so backslashes in it reach the file classes unchanged.
CStringW inFolder(const CScratchFolder& folder, const krv::wchar* name)
{
    CStringW path = krv::platform::fromUtf8(folder.path().c_str());
    path.append(u"/");
    path.append(name);
    return path;
}

} // namespace

TEST(DiskFileTest, NonAsciiNamesReachTheDiskAsUtf8)
{
    CScratchFolder folder;
    // Latin letters, CJK and a character outside the basic plane (a surrogate pair).
    const CStringW path = inFolder(folder, u"Sch\u00f6n-\u65e5\u672c-\U0001F3AE.bin");
    IOutputFile* out = createDiskOutputFile(path, false);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->getFileName(), path);
    EXPECT_EQ(out->write("hello", 5), 5);
    EXPECT_EQ(out->getPos(), 5);
    out->release();

    // The name is spelled here in raw UTF-8 bytes, so a matching mistake in the engine's
    // conversion cannot hide. The surrogate pair D83C DFAE has to be joined to U+1F3AE and written
    // as the four bytes F0 9F 8E AE.
    EXPECT_EQ(folder.readFile("Sch\xc3\xb6n-\xe6\x97\xa5\xe6\x9c\xac-\xf0\x9f\x8e\xae.bin"), "hello");

    IInputFile* in = createDiskInputFile(path);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->getSize(), 5);
    EXPECT_EQ(in->getPos(), 0);
    char buffer[8] = {};
    EXPECT_EQ(in->read(buffer, 8), 5);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    EXPECT_EQ(in->read(buffer, 8), 0);
    in->release();
}

TEST(DiskFileTest, BackslashesAreSeparators)
{
    CScratchFolder folder;
    std::filesystem::create_directory(folder.path() / "sub");
    folder.writeFile("sub/data.txt", "abc");
    IInputFile* in = createDiskInputFile(inFolder(folder, u"sub\\data.txt"));
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->getSize(), 3);
    in->release();
}

TEST(DiskFileTest, WhatCannotBeOpenedGivesNull)
{
    CScratchFolder folder;
    EXPECT_EQ(createDiskInputFile(inFolder(folder, u"missing.txt")), nullptr);
    EXPECT_EQ(createDiskInputFile(CStringW()), nullptr);
    EXPECT_EQ(createDiskOutputFile(CStringW(), false), nullptr);
    // Missing parent folders are not created for an output file.
    EXPECT_EQ(createDiskOutputFile(inFolder(folder, u"no/such/folder.txt"), false), nullptr);
    // A folder is not a file, so that a lookup can go on to the archives.
    EXPECT_EQ(createDiskInputFile(krv::platform::fromUtf8(folder.path().c_str())), nullptr);
}

TEST(DiskFileTest, AClosedFileReadsNothingAndRefusesToSeek)
{
    CScratchFolder folder;
    // Made with new because createDiskInputFile gives null for such a path, and the closed object
    // itself is what is tested.
    CDiskInputFile* in = new CDiskInputFile(inFolder(folder, u"missing.txt"));
    EXPECT_FALSE(in->isOpen());
    char buffer[4] = {};
    EXPECT_EQ(in->read(buffer, 4), 0);
    EXPECT_FALSE(in->seek(0));
    EXPECT_EQ(in->getSize(), 0);
    in->release();

    CDiskOutputFile* out = new CDiskOutputFile(CStringW(), false);
    EXPECT_FALSE(out->isOpen());
    EXPECT_EQ(out->write("x", 1), 0);
    EXPECT_FALSE(out->seek(0));
    out->release();
}

TEST(DiskFileTest, SeeksPastTheEndAreAllowedAndReadNothing)
{
    CScratchFolder folder;
    folder.writeFile("ten.bin", "0123456789");
    IInputFile* in = createDiskInputFile(inFolder(folder, u"ten.bin"));
    ASSERT_NE(in, nullptr);
    EXPECT_TRUE(in->seek(4));
    // A relative seek counts from the current position: 4 + 2 = 6, where the digit '6' stands.
    EXPECT_TRUE(in->seek(2, true));
    char c = 0;
    EXPECT_EQ(in->read(&c, 1), 1);
    EXPECT_EQ(c, '6');
    // Unlike a memory file, a disk file accepts a position beyond its size. It reports 25 in a
    // file of 10 bytes, and the next read gives 0.
    EXPECT_TRUE(in->seek(25));
    EXPECT_EQ(in->getPos(), 25);
    EXPECT_EQ(in->read(&c, 1), 0);
    EXPECT_FALSE(in->seek(-1));
    EXPECT_EQ(in->read(&c, -1), 0);
    EXPECT_EQ(in->getSize(), 10);
    in->release();
}

TEST(DiskFileTest, AppendKeepsTheContentAndWritesAtTheEnd)
{
    CScratchFolder folder;
    folder.writeFile("log.txt", std::string(30, 'a'));
    CDiskOutputFile* out = new CDiskOutputFile(inFolder(folder, u"log.txt"), true);
    ASSERT_TRUE(out->isOpen());
    EXPECT_EQ(out->getSize(), 30);
    // The position starts at 0 even though the file holds 30 bytes; the write still lands behind
    // them.
    EXPECT_EQ(out->getPos(), 0);
    EXPECT_EQ(out->write("bbbbb", 5), 5);
    out->release();
    EXPECT_EQ(folder.readFile("log.txt"), std::string(30, 'a') + "bbbbb");

    // Without append the file starts empty.
    IOutputFile* fresh = createDiskOutputFile(inFolder(folder, u"log.txt"), false);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(static_cast<CDiskOutputFile*>(fresh)->getSize(), 0);
    EXPECT_EQ(fresh->write("xy", 2), 2);
    // Going back and writing replaces bytes without cutting the file: "xy" becomes "zy".
    EXPECT_TRUE(fresh->seek(0));
    EXPECT_EQ(fresh->write("z", 1), 1);
    fresh->release();
    EXPECT_EQ(folder.readFile("log.txt"), "zy");
}
