/*
 * Checks a read-only window onto a part of another file. A slice has a start, a size and a
 * position of its own, and turns each read into a seek and a read on the shared source, which it
 * keeps alive by a reference. The source's bytes count upward, so a value read tells which offset
 * it came from. The tests cover reads and seeks at the window's edges, windows that do not fit the
 * source, and bounds that are negative or would overflow.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "engine/io/FileSliceInputFile.h"
#include "engine/io/MemoryFile.h"
#include "tests/support/TestFiles.h"

using krv::s32;
using krv::u8;
using krv::io::CMemoryFile;
using krv::io::createFileSliceInputFile;
using krv::io::IInputFile;

namespace
{

// The checks rely on each byte holding its own offset. The sizes used here stay at 200 or below,
// so the values fit a byte without wrapping.
CMemoryFile* makeSource(s32 size)
{
    return krv::test::countingMemoryFile(size, u"source.bin");
}

} // namespace

TEST(FileSliceInputFileTest, ReadsStayInsideTheWindow)
{
    CMemoryFile* source = makeSource(200);
    IInputFile* slice = createFileSliceInputFile(u"entry", source, 50, 30);
    EXPECT_EQ(slice->getSize(), 30);
    EXPECT_EQ(slice->getFileName(), u"entry");

    // The filler 0xEE is 238, above the source's highest value of 199, so a byte that was not
    // written can be told from one that was.
    std::vector<u8> buffer(100, 0xEE);
    EXPECT_EQ(slice->read(buffer.data(), 10), 10);
    EXPECT_EQ(buffer[0], 50);
    EXPECT_EQ(buffer[9], 59);
    // A long read ends at the window's end, not at the source's.
    EXPECT_EQ(slice->read(buffer.data(), 100), 20);
    EXPECT_EQ(buffer[0], 60);
    EXPECT_EQ(buffer[19], 79);
    EXPECT_EQ(buffer[20], 0xEE);
    EXPECT_EQ(slice->getPos(), 30);
    EXPECT_EQ(slice->read(buffer.data(), 100), 0);
    EXPECT_EQ(slice->read(buffer.data(), -5), 0);
    // The position is already 30 here, so adding the count to it would overflow; the read must
    // compare with what is left instead.
    EXPECT_EQ(slice->read(buffer.data(), INT_MAX), 0);
    slice->release();
    source->release();
}

TEST(FileSliceInputFileTest, AWindowPastTheSourceEndGivesWhatTheSourceHas)
{
    CMemoryFile* source = makeSource(120);
    IInputFile* slice = createFileSliceInputFile(u"tail", source, 100, 50);
    std::vector<u8> buffer(50);
    // The source ends at 120, so only 20 of the 50 bytes exist. The size still reports the window
    // as it was asked for, and the position moves by what was really read.
    EXPECT_EQ(slice->read(buffer.data(), 50), 20);
    EXPECT_EQ(buffer[0], 100);
    EXPECT_EQ(buffer[19], 119);
    EXPECT_EQ(slice->getSize(), 50);
    EXPECT_EQ(slice->getPos(), 20);
    EXPECT_EQ(slice->read(buffer.data(), 50), 0);
    slice->release();

    // A window that starts beyond the source reads nothing at all.
    IInputFile* beyond = createFileSliceInputFile(u"beyond", source, 500, 10);
    EXPECT_EQ(beyond->read(buffer.data(), 10), 0);
    EXPECT_EQ(beyond->getPos(), 0);
    beyond->release();
    source->release();
}

TEST(FileSliceInputFileTest, SeeksAreClampedAndAlwaysSucceed)
{
    CMemoryFile* source = makeSource(200);
    IInputFile* slice = createFileSliceInputFile(u"s", source, 100, 50);
    EXPECT_TRUE(slice->seek(-5));
    EXPECT_EQ(slice->getPos(), 0);
    EXPECT_TRUE(slice->seek(1000));
    EXPECT_EQ(slice->getPos(), 50);
    EXPECT_TRUE(slice->seek(-10, true));
    EXPECT_EQ(slice->getPos(), 40);
    // The sum 40 + INT_MAX does not fit 32 bits, and the result must still be the window's end.
    EXPECT_TRUE(slice->seek(INT_MAX, true));
    EXPECT_EQ(slice->getPos(), 50);
    EXPECT_TRUE(slice->seek(20));
    u8 byte = 0;
    EXPECT_EQ(slice->read(&byte, 1), 1);
    // Position 20 in a window that starts at 100 is source offset 120.
    EXPECT_EQ(byte, 120);
    slice->release();
    source->release();
}

TEST(FileSliceInputFileTest, SlicesShareOneSource)
{
    CMemoryFile* source = makeSource(100);
    IInputFile* a = createFileSliceInputFile(u"a", source, 10, 10);
    IInputFile* b = createFileSliceInputFile(u"b", source, 60, 10);
    u8 x[3] = {};
    u8 y[3] = {};
    ASSERT_EQ(a->read(x, 3), 3);
    ASSERT_EQ(b->read(y, 3), 3);
    // The read through b has left the source at 63. The slice must seek back to its own position,
    // 10 + 3, or x[0] would be 63.
    ASSERT_EQ(a->read(x, 3), 3);
    EXPECT_EQ(x[0], 13);
    EXPECT_EQ(y[0], 60);
    a->release();
    b->release();
    source->release();
}

TEST(FileSliceInputFileTest, HoldsItsSourceAlive)
{
    CMemoryFile* source = makeSource(10);
    IInputFile* slice = createFileSliceInputFile(u"s", source, 0, 10);
    EXPECT_EQ(source->getReferenceCount(), 2);
    // False means that a reference remains, the slice's own. From here on only the slice keeps the
    // source, and its release below frees both.
    EXPECT_FALSE(source->release());
    u8 buffer[10] = {};
    EXPECT_EQ(slice->read(buffer, 10), 10);
    EXPECT_EQ(buffer[9], 9);
    slice->release();
}

TEST(FileSliceInputFileTest, NoSourceOrBadBoundsReadNothing)
{
    u8 buffer[8] = {};
    IInputFile* none = createFileSliceInputFile(u"none", nullptr, 10, 20);
    EXPECT_EQ(none->getSize(), 0);
    EXPECT_EQ(none->read(buffer, 8), 0);
    EXPECT_TRUE(none->seek(5));
    EXPECT_EQ(none->getPos(), 0);
    none->release();

    CMemoryFile* source = makeSource(100);
    // A start before the source: the source refuses the seek, and nothing is read from wherever
    // it happens to stand.
    ASSERT_TRUE(source->seek(40));
    IInputFile* before = createFileSliceInputFile(u"before", source, -4, 8);
    EXPECT_EQ(before->read(buffer, 2), 0);
    // With a start of -4, position 4 in the slice is source offset 0, so reading works from there
    // and gives 0 and 1.
    EXPECT_TRUE(before->seek(4));
    EXPECT_EQ(before->read(buffer, 2), 2);
    EXPECT_EQ(buffer[0], 0);
    before->release();

    IInputFile* negative = createFileSliceInputFile(u"negative", source, 10, -5);
    EXPECT_EQ(negative->getSize(), 0);
    EXPECT_EQ(negative->read(buffer, 8), 0);
    negative->release();

    // An end that would pass the largest position is kept at it.
    IInputFile* huge = createFileSliceInputFile(u"huge", source, 90, INT_MAX);
    // The end is held at INT_MAX, which leaves INT_MAX - 90 as the size. The source has only 10
    // bytes from offset 90, so the two reads give 8 and then 2.
    EXPECT_EQ(huge->getSize(), INT_MAX - 90);
    EXPECT_EQ(huge->read(buffer, 8), 8);
    EXPECT_EQ(huge->read(buffer, 8), 2);
    huge->release();
    source->release();
}
