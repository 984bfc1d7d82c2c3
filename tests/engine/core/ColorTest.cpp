#include "engine/core/Color.h"

#include <gtest/gtest.h>

#include <limits>

using namespace krv;
using namespace krv::core;

TEST(Color, PacksAlphaInTheTopByteAndMasksEachChannel)
{
    const CColor c(0x12, 0x34, 0x56, 0x78);
    EXPECT_EQ(c.color, 0x12345678u);
    EXPECT_EQ(c.getAlpha(), 0x12u);
    EXPECT_EQ(c.getRed(), 0x34u);
    EXPECT_EQ(c.getGreen(), 0x56u);
    EXPECT_EQ(c.getBlue(), 0x78u);
    // Only the low 8 bits of each value are kept.
    EXPECT_EQ(CColor(0x1FF, 0x100, 0xAB12, 0xFFFFFFFF).color, 0xFF0012FFu);
    EXPECT_EQ(CColor(0xFF000000u).getAlpha(), 0xFFu);
    EXPECT_EQ(CColor().color, 0u);
}

TEST(Color, ModulateIsTheChannelProduct)
{
    const CColor white(0xFFFFFFFFu), black(0u);
    // Opaque white leaves every colour unchanged, whatever the channel values.
    for (unsigned v = 0; v < 256; ++v)
    {
        const CColor c(v, 255 - v, v / 2, (v * 7) & 0xFF);
        EXPECT_EQ(c.modulate(white).color, c.color) << v;
        EXPECT_EQ(white.modulate(c).color, c.color) << v;
        EXPECT_EQ(c.modulate(black).color, 0u) << v;
    }
    EXPECT_EQ(CColor(128, 128, 128, 128).modulate(CColor(128, 128, 128, 128)).color, 0x40404040u);
    // Alpha combines like the other channels; each is truncated (200 * 100 / 255 = 78.4).
    EXPECT_EQ(CColor(200, 255, 0, 100).modulate(CColor(100, 10, 255, 200)).color,
              CColor(78, 10, 0, 78).color);
}

TEST(Color, BlendMixesTowardThisColourWithT)
{
    const CColor full(0xFFFFFFFFu), zero(0u);
    EXPECT_EQ(full.blend(zero, 0.25f).color, 0x3F3F3F3Fu); // 0.25 * 255 = 63.75
    EXPECT_EQ(full.blend(zero, 0.0f).color, 0u);
    EXPECT_EQ(full.blend(zero, 1.0f).color, 0xFFFFFFFFu);
    EXPECT_EQ(zero.blend(full, 0.25f).color, 0xBFBFBFBFu); // 0.75 * 255 = 191.25
    EXPECT_EQ(CColor(255, 100, 0, 40).blend(CColor(0, 200, 100, 40), 0.5f).color,
              CColor(127, 150, 50, 40).color);
}

TEST(Color, BlendOutsideZeroToOneStaysDefined)
{
    // t is not clamped: values beyond a byte keep their low 8 bits, as packing does.
    EXPECT_EQ(CColor(0, 0, 0, 200).blend(CColor(0, 0, 0, 100), 2.0f).getBlue(), 300u & 0xFFu);
    // A result below zero, a huge or a NaN weight yields a defined channel rather than an undefined
    // float-to-unsigned conversion.
    EXPECT_EQ(CColor(0, 0, 0, 0).blend(CColor(0, 0, 0, 100), 2.0f).getBlue(), static_cast<u32>(-100) & 0xFFu);
    EXPECT_EQ(CColor(0, 0, 0, 1).blend(CColor(0, 0, 0, 0), 1e30f).getBlue(), 0u);
    EXPECT_EQ(CColor(0, 0, 0, 1).blend(CColor(0, 0, 0, 0), std::numeric_limits<f32>::quiet_NaN()).getBlue(),
              0u);
}

TEST(Colorf, ConvertsFromAndToPackedColour)
{
    const CColorf black(CColor(0xFF000000u));
    EXPECT_EQ(black.r, 0.0f);
    EXPECT_EQ(black.g, 0.0f);
    EXPECT_EQ(black.b, 0.0f);
    EXPECT_FLOAT_EQ(black.a, 1.0f);

    const CColor c = CColorf(1.0f, 0.5f, 0.0f, 1.0f).toColor();
    EXPECT_EQ(c.getAlpha(), 255u);
    EXPECT_EQ(c.getRed(), 255u);
    EXPECT_EQ(c.getGreen(), 127u);
    EXPECT_EQ(c.getBlue(), 0u);

    // Every byte survives the trip through floats.
    for (unsigned v = 0; v < 256; ++v)
        EXPECT_EQ(CColorf(CColor(v, v, 255 - v, v ^ 0x5A)).toColor().color,
                  CColor(v, v, 255 - v, v ^ 0x5A).color);

    const CColorf none;
    EXPECT_EQ(none.toColor().color, 0u);
    // Out-of-range channels are defined: NaN and negatives do not reach an undefined conversion.
    EXPECT_EQ(CColorf(std::numeric_limits<f32>::quiet_NaN(), 0.0f, 0.0f, 1e20f).toColor().color, 0u);
    EXPECT_EQ(CColorf(-1.0f, 0.0f, 0.0f, 0.0f).toColor().getRed(), static_cast<u32>(-255) & 0xFFu);
}
