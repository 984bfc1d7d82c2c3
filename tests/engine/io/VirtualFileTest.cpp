/*
 * Checks a growable in-memory file made of fixed-size blocks: when blocks appear, how reads and
 * writes cross their edges, which seeks are accepted, and how odd counts are handled. Reading,
 * writing and seeking share one position, so a test that has written must seek back before it can
 * read its own bytes. The file starts with one reference from new, and each test gives it back
 * with release() instead of deleting the object.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/io/VirtualFile.h"

using krv::s32;
using krv::u8;
using krv::io::CVirtualFile;

namespace
{

// Byte i is i * 7 + seed cut to 8 bits. Since 7 is odd, the values repeat only after 256 bytes, so
// data shifted by one place or taken from a neighbouring small block does not compare equal. The
// count must not be negative, as it is cast to size_t.
std::vector<u8> pattern(s32 count, s32 seed = 0)
{
    std::vector<u8> bytes(static_cast<std::size_t>(count));
    for (s32 i = 0; i < count; ++i)
    {
        bytes[static_cast<std::size_t>(i)] = static_cast<u8>(i * 7 + seed);
    }
    return bytes;
}

} // namespace

TEST(VirtualFileTest, NoBlockUntilTheFirstWriteAndAFullBlockAppendsTheNext)
{
    CVirtualFile* file = new CVirtualFile(u"v", 16);
    EXPECT_EQ(file->getBlockCount(), 0u);
    u8 buffer[16] = {};
    EXPECT_EQ(file->read(buffer, 16), 0);
    EXPECT_EQ(file->write(buffer, 0), 0);
    EXPECT_EQ(file->getBlockCount(), 0u);

    const std::vector<u8> bytes = pattern(16);
    EXPECT_EQ(file->write(bytes.data(), 16), 16);
    // The 16 bytes fill the first block exactly, and the next one is appended at once, before
    // there is a byte to put in it.
    EXPECT_EQ(file->getBlockCount(), 2u);
    EXPECT_EQ(file->getSize(), 16);
    ASSERT_TRUE(file->seek(0));
    EXPECT_EQ(file->read(buffer, 16), 16);
    EXPECT_EQ(std::vector<u8>(buffer, buffer + 16), bytes);
    file->release();
}

TEST(VirtualFileTest, ReadsAndWritesAcrossBlockBoundaries)
{
    // Pieces of odd lengths land at every offset within the 5-byte blocks.
    CVirtualFile* file = new CVirtualFile(u"v", 5);
    const std::vector<u8> bytes = pattern(103, 3);
    s32 written = 0;
    // The lengths run 1, 3, 5, 7, 9, 11, 2, 4, 6, 8, 10, 12, 3 and so on; the min() below cuts the
    // last piece from 11 to 1 so that the total is 103.
    for (s32 piece = 1; written < 103; piece = piece % 11 + 2)
    {
        const s32 count = std::min(piece, 103 - written);
        ASSERT_EQ(file->write(bytes.data() + written, count), count);
        written += count;
    }
    EXPECT_EQ(file->getSize(), 103);
    // 103 bytes fill 20 blocks of 5 and leave 3 bytes in the 21st.
    EXPECT_EQ(file->getBlockCount(), 21u);

    // Read back from every start, across blocks, with lengths that run past the end.
    for (s32 start = 0; start <= 103; ++start)
    {
        ASSERT_TRUE(file->seek(start));
        std::vector<u8> back(40);
        const s32 got = file->read(back.data(), 40);
        // From start 70 only 33 of the 40 bytes are left; from start 103, the end itself, the seek
        // succeeds and the read gives 0.
        ASSERT_EQ(got, std::min(40, 103 - start)) << start;
        EXPECT_TRUE(std::equal(back.begin(), back.begin() + got, bytes.begin() + start)) << start;
        EXPECT_EQ(file->getPos(), start + got);
    }
    file->release();
}

TEST(VirtualFileTest, OverwritingInsideKeepsTheSizeAndTheBytesAround)
{
    CVirtualFile* file = new CVirtualFile(u"v", 16);
    const std::vector<u8> bytes = pattern(100);
    ASSERT_EQ(file->write(bytes.data(), 100), 100);
    ASSERT_TRUE(file->seek(0));
    EXPECT_EQ(file->write("0123456789", 10), 10);
    EXPECT_EQ(file->getSize(), 100);
    EXPECT_EQ(file->getPos(), 10);

    // Writing over the end from inside grows the file from there.
    ASSERT_TRUE(file->seek(95));
    EXPECT_EQ(file->write("abcdefghij", 10), 10);
    EXPECT_EQ(file->getSize(), 105);

    ASSERT_TRUE(file->seek(0));
    std::vector<u8> back(105);
    ASSERT_EQ(file->read(back.data(), 105), 105);
    EXPECT_EQ(std::string(back.begin(), back.begin() + 10), "0123456789");
    EXPECT_TRUE(std::equal(back.begin() + 10, back.begin() + 95, bytes.begin() + 10));
    EXPECT_EQ(std::string(back.begin() + 95, back.end()), "abcdefghij");
    file->release();
}

TEST(VirtualFileTest, SeeksFollowTheMemoryFileRule)
{
    CVirtualFile* file = new CVirtualFile(u"v", 8);
    // The end is a valid target, so 0 is accepted in an empty file while 1 is already beyond it.
    EXPECT_TRUE(file->seek(0));
    EXPECT_FALSE(file->seek(1));
    ASSERT_EQ(file->write("abcdefghij", 10), 10);
    EXPECT_TRUE(file->seek(10));
    EXPECT_FALSE(file->seek(11));
    EXPECT_FALSE(file->seek(-1));
    // 10 + INT_MAX does not fit in 32 signed bits; the seek has to be refused without a wrapped
    // sum passing the range check, and the position stays at 10.
    EXPECT_FALSE(file->seek(INT_MAX, true));
    EXPECT_EQ(file->getPos(), 10);
    // 10 - 4 = 6, and the byte at index 6 is 'g'.
    EXPECT_TRUE(file->seek(-4, true));
    char c = 0;
    EXPECT_EQ(file->read(&c, 1), 1);
    EXPECT_EQ(c, 'g');
    file->release();
}

TEST(VirtualFileTest, NegativeCountsAndZeroBlocksWriteNothing)
{
    CVirtualFile* file = new CVirtualFile(u"v", 8);
    u8 buffer[4] = {};
    EXPECT_EQ(file->write(buffer, -1), 0);
    EXPECT_EQ(file->read(buffer, -1), 0);
    EXPECT_EQ(file->getBlockCount(), 0u);
    file->release();

    // With a block size of 0 no block could ever hold a byte, so the write must return 0 and not
    // loop for room.
    CVirtualFile* empty = new CVirtualFile(u"zero", 0);
    EXPECT_EQ(empty->write(buffer, 4), 0);
    EXPECT_EQ(empty->getSize(), 0);
    empty->release();
}

TEST(VirtualFileTest, TheProfileBufferRoundTrip)
{
    // As the profiles use it: fill through the output part, seek the input part, read back.
    CVirtualFile* file = new CVirtualFile(u"profile.dat", 65536);
    // Both pointers are views of the same object with one shared position and one reference, hence
    // the seek before reading and the single release at the end.
    krv::io::IOutputFile* out = file;
    krv::io::IInputFile* in = file;
    const std::vector<u8> bytes = pattern(200000, 1);
    ASSERT_EQ(out->write(bytes.data(), 200000), 200000);
    // Three blocks of 65536 hold 196608 bytes; the remaining 3392 need a fourth.
    EXPECT_EQ(file->getBlockCount(), 4u);
    ASSERT_TRUE(in->seek(0));
    std::vector<u8> back(200000);
    EXPECT_EQ(in->read(back.data(), 200000), 200000);
    EXPECT_EQ(back, bytes);
    EXPECT_EQ(in->getFileName(), u"profile.dat");
    in->release();
}
