/*
 * Exercises a file of fixed size in memory that can be read and written through two interfaces.
 * Both interfaces share one position, one buffer and one reference count, so a change made through
 * one shows in the other. Reads and writes are cut at the end of the buffer, which does not grow,
 * and a seek outside it fails and leaves the position alone.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "engine/io/MemoryFile.h"
#include "tests/support/TestFiles.h"

using krv::s32;
using krv::u8;
using krv::io::CMemoryFile;
using krv::io::IInputFile;
using krv::io::IOutputFile;

namespace
{

// Each byte holds its own offset, so a value shows where it was read from.
CMemoryFile* makeFile(s32 size)
{
    return krv::test::countingMemoryFile(size, u"mem.bin");
}

} // namespace

TEST(MemoryFileTest, ReadNearTheEndGivesWhatIsLeft)
{
    CMemoryFile* file = makeFile(20);
    ASSERT_TRUE(file->seek(16));
    u8 buffer[10] = {};
    EXPECT_EQ(file->read(buffer, 10), 4);
    EXPECT_EQ(buffer[0], 16);
    EXPECT_EQ(buffer[3], 19);
    EXPECT_EQ(file->getPos(), 20);
    EXPECT_EQ(file->read(buffer, 10), 0);
    EXPECT_EQ(file->getPos(), 20);
    file->release();
}

TEST(MemoryFileTest, SeekToTheSizeSucceedsAndOneFurtherFails)
{
    CMemoryFile* file = makeFile(20);
    ASSERT_TRUE(file->seek(5));
    EXPECT_TRUE(file->seek(20));
    EXPECT_EQ(file->getPos(), 20);
    EXPECT_FALSE(file->seek(21));
    EXPECT_FALSE(file->seek(1, true));
    EXPECT_FALSE(file->seek(-1));
    EXPECT_EQ(file->getPos(), 20);
    EXPECT_TRUE(file->seek(-5, true));
    EXPECT_EQ(file->getPos(), 15);
    // Offsets whose sum would overflow 32 bits are refused, not wrapped.
    EXPECT_FALSE(file->seek(INT_MAX, true));
    EXPECT_FALSE(file->seek(INT_MIN, true));
    EXPECT_EQ(file->getPos(), 15);
    file->release();
}

TEST(MemoryFileTest, WritesAreCutAtTheSizeAndReadBackThroughTheInputPart)
{
    CMemoryFile* file = makeFile(8);
    IOutputFile* out = file;
    IInputFile* in = file;
    ASSERT_TRUE(out->seek(5));
    // Three bytes fit between position 5 and the size of 8, so "def" is dropped.
    EXPECT_EQ(out->write("abcdef", 6), 3);
    EXPECT_EQ(in->getPos(), 8);
    EXPECT_EQ(in->getSize(), 8);
    ASSERT_TRUE(in->seek(4));
    char back[8] = {};
    EXPECT_EQ(in->read(back, 8), 4);
    // Offset 4 lies just before the write and still has its counting value.
    EXPECT_EQ(back[0], 4);
    EXPECT_EQ(std::memcmp(back + 1, "abc", 3), 0);
    file->release();
}

TEST(MemoryFileTest, CountsBelowOneAndHugeCountsStayInside)
{
    CMemoryFile* file = makeFile(8);
    u8 buffer[8] = {};
    EXPECT_EQ(file->read(buffer, 0), 0);
    EXPECT_EQ(file->read(buffer, -3), 0);
    EXPECT_EQ(file->write(buffer, -3), 0);
    ASSERT_TRUE(file->seek(6));
    EXPECT_EQ(file->read(buffer, INT_MAX), 2);
    EXPECT_EQ(file->getPos(), 8);
    file->release();
}

TEST(MemoryFileTest, BothPartsShareOneReferenceCount)
{
    CMemoryFile* file = makeFile(4);
    IInputFile* in = file;
    IOutputFile* out = file;
    in->addReference();
    EXPECT_EQ(file->getReferenceCount(), 2);
    // The object starts with one reference and the input part added a second, so this release
    // leaves one. The next one returns true because it destroys the object.
    EXPECT_FALSE(out->release());
    EXPECT_TRUE(in->release());
}

TEST(MemoryFileTest, ABufferThatIsNotOwnedIsLeftAlone)
{
    u8 data[4] = {1, 2, 3, 4};
    // The last argument leaves ownership with the caller. The array is on the stack, so the file
    // must not delete it and must be released before the array goes out of scope.
    CMemoryFile* file = new CMemoryFile(data, 4, u"borrowed", false);
    EXPECT_EQ(file->getFileName(), u"borrowed");
    file->release();
    EXPECT_EQ(data[3], 4);
}
