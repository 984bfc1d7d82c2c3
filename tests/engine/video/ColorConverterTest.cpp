/*
 * Checks the pixel converter against worked values, on single pixels and on a run. Small helpers
 * lay a packed pixel out as bytes, low byte first, and push it through convertColorFormat, so the
 * table compares raw bytes instead of numbers. The other tests cover calls that must write nothing
 * and buffers that start at an odd offset.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "engine/video/ColorConverter.h"

using namespace krv;
using namespace krv::video;

namespace
{

// Converts one pixel given as up to four bytes and returns the target's bytes.
std::vector<u8> convertOne(std::vector<u8> source, EColorFormat from, EColorFormat to)
{
    // The 0xAB filling makes a conversion that wrote nothing show up as a mismatch.
    std::vector<u8> target(4, 0xAB);
    convertColorFormat(source.data(), from, 1, target.data(), to);
    target.resize(bitsPerPixelOfFormat(to) / 8);
    return target;
}

std::vector<u8> bytes16(u16 v)
{
    return {u8(v & 0xFF), u8(v >> 8)};
}
std::vector<u8> bytes32(u32 v)
{
    return {u8(v), u8(v >> 8), u8(v >> 16), u8(v >> 24)};
}

} // namespace

TEST(ColorConverter, SinglePixelsFollowTheConversionTable)
{
    struct Case
    {
        std::vector<u8> source;
        EColorFormat from, to;
        std::vector<u8> expected;
    };
    // Widening to A8R8G8B8 from five bits repeats the top bits: blue 16 gives 128 | 4 = 0x84.
    // Widening to R8G8B8 only shifts, so 31 gives 248. Going down, alpha becomes one bit at 0x80:
    // 0x80 sets it and 0x7F does not.
    const Case cases[] = {
        {bytes16(0xFFFF), ECF_A1R5G5B5, ECF_A8R8G8B8, bytes32(0xFFFFFFFF)},
        {bytes16(0xFFFF), ECF_A1R5G5B5, ECF_R8G8B8, {248, 248, 248}},
        {bytes16(0x7C00 | 0x0010), ECF_A1R5G5B5, ECF_A8R8G8B8, bytes32(0x00FF0084)},
        {bytes16(0xFFFF), ECF_A1R5G5B5, ECF_R5G6B5, bytes16(0xFFDF)},
        {bytes16(0xF800), ECF_R5G6B5, ECF_R8G8B8, {248, 0, 0}},
        {bytes16(0xFFFF), ECF_R5G6B5, ECF_A8R8G8B8, bytes32(0xFFF8FCF8)},
        {bytes16(0x07E0), ECF_R5G6B5, ECF_A1R5G5B5, bytes16(0x83E0)},
        {{255, 128, 7}, ECF_R8G8B8, ECF_A1R5G5B5, bytes16(0x8000 | (31 << 10) | (16 << 5) | 0)},
        {{255, 128, 7}, ECF_R8G8B8, ECF_R5G6B5, bytes16((31 << 11) | (32 << 5) | 0)},
        {{1, 2, 3}, ECF_R8G8B8, ECF_A8R8G8B8, bytes32(0xFF010203)},
        {bytes32(0x80FF0000), ECF_A8R8G8B8, ECF_A1R5G5B5, bytes16(0xFC00)},
        {bytes32(0x7FFF0000), ECF_A8R8G8B8, ECF_A1R5G5B5, bytes16(0x7C00)},
        {bytes32(0x12345678), ECF_A8R8G8B8, ECF_A4R4G4B4, bytes16(0x1357)},
        {bytes32(0x80FFFFFF), ECF_A8R8G8B8, ECF_R5G6B5, bytes16(0xFFFF)},
        {bytes32(0x80102030), ECF_A8R8G8B8, ECF_R8G8B8, {0x10, 0x20, 0x30}},
        {bytes16(0x1234), ECF_A4R4G4B4, ECF_A4R4G4B4, bytes16(0x1234)},
        {{9, 8, 7}, ECF_R8G8B8, ECF_R8G8B8, {9, 8, 7}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(convertOne(c.source, c.from, c.to), c.expected) << "from " << c.from << " to " << c.to;
}

TEST(ColorConverter, MissingPairsAndEmptyRunsLeaveTheTargetUntouched)
{
    // All bits are set so that a pixel written by mistake could not pass for the zeroed target.
    const std::array<u8, 8> source{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    for (EColorFormat to : {ECF_A1R5G5B5, ECF_R5G6B5, ECF_R8G8B8, ECF_A8R8G8B8})
    {
        std::array<u8, 8> target{};
        convertColorFormat(source.data(), ECF_A4R4G4B4, 2, target.data(), to);
        EXPECT_EQ(target, (std::array<u8, 8>{})) << to;
    }
    std::array<u8, 8> target{};
    convertColorFormat(source.data(), ECF_A8R8G8B8, 0, target.data(), ECF_R8G8B8);
    convertColorFormat(source.data(), ECF_A8R8G8B8, 2, target.data(), static_cast<EColorFormat>(7));
    EXPECT_EQ(target, (std::array<u8, 8>{}));
}

TEST(ColorConverter, RunsConvertEveryPixelFromUnalignedBuffers)
{
    // Three A8R8G8B8 pixels starting one byte into the buffer.
    std::vector<u8> source(13);
    // The sizes leave one spare byte in front: 1 + 3 * 4 = 13 for the source, 1 + 3 * 3 = 10 for
    // the target.
    const u32 pixels[3] = {0xFF112233, 0x80445566, 0x00778899};
    std::memcpy(source.data() + 1, pixels, sizeof pixels);
    std::vector<u8> target(10, 0);
    convertA8R8G8B8toR8G8B8(source.data() + 1, 3, target.data() + 1);
    EXPECT_EQ(std::vector<u8>(target.begin() + 1, target.end()),
              (std::vector<u8>{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99}));
    // The byte before the target run must keep its zero.
    EXPECT_EQ(target[0], 0);
}
