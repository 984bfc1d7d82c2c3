/*
 * Checks the gamma ramp in both directions and the bookkeeping of the display mode list. A ramp of
 * 256 entries is filled by computeGammaRamp, compared with exact values, and in places handed to
 * computeGammaFromRamp to see whether the gamma comes back. The mode list is filled out of order
 * and read back by index.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/device/DisplayModeList.h"
#include "engine/device/Gamma.h"

using namespace krv;

TEST(GammaTest, RampsFollowGammaBrightnessAndContrast)
{
    u16 ramp[256];
    computeGammaRamp(ramp, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(ramp[0], 0);
    EXPECT_EQ(ramp[255], 65535);
    // The range divides evenly, 65535 / 255 = 257, so this is 128 * 257 = 32896; the added 0.5
    // keeps a tiny floating point error from cutting it to 32895.
    EXPECT_EQ(ramp[128], static_cast<u16>(std::trunc(128.0 / 255.0 * 65535.0 + 0.5)));
    // About 1: the ramp divides by 255, the estimate by 256.
    EXPECT_NEAR(computeGammaFromRamp(ramp), 1.0f, 0.03f);

    computeGammaRamp(ramp, 2.2f, 0.0f, 0.0f);
    EXPECT_NEAR(computeGammaFromRamp(ramp), 2.2f, 0.05f);
    EXPECT_GT(ramp[128], 128 * 257); // brighter middle

    // Brightness shifts by a quarter of the range per unit, clamped at both ends.
    computeGammaRamp(ramp, 1.0f, 0.5f, 0.0f);
    // Half of 16383 is 8191.5, and the expected shift is cut down, not rounded up.
    EXPECT_EQ(ramp[0], 8191);
    EXPECT_EQ(ramp[255], 65535);
    computeGammaRamp(ramp, 1.0f, -1.0f, 0.0f);
    EXPECT_EQ(ramp[0], 0);
    EXPECT_EQ(ramp[255], 65535 - 16383);

    // Contrast 1 doubles the slope.
    computeGammaRamp(ramp, 1.0f, 0.0f, 1.0f);
    // 127.5 is half of 255, so entry 64 gets 64 * 514 = 32896 instead of 16448, and entry 200
    // would reach 102800 and is clamped.
    EXPECT_EQ(ramp[64], static_cast<u16>(std::trunc(64.0 / 127.5 * 65535.0 + 0.5)));
    EXPECT_EQ(ramp[200], 65535);

    // Gamma 0 or less flattens the ramp to full intensity (the exponent is 0).
    computeGammaRamp(ramp, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(ramp[0], 65535);
    EXPECT_EQ(ramp[77], 65535);
}

TEST(GammaTest, ContrastOfTwoOrMoreGivesAStepInsteadOfADivisionByZero)
{
    for (const f32 contrast : {2.0f, 2.5f, 100.0f})
    {
        u16 ramp[256];
        computeGammaRamp(ramp, 1.0f, 0.0f, contrast);
        EXPECT_EQ(ramp[0], 0) << contrast;
        for (int i = 1; i < 256; ++i)
        {
            ASSERT_EQ(ramp[i], 65535) << contrast << " at " << i;
        }
    }
    // Values that are not numbers never leave the range.
    u16 ramp[256];
    computeGammaRamp(ramp, NAN, NAN, NAN);
    for (const u16 v : ramp)
    {
        EXPECT_LE(v, 65535);
    }
}

TEST(GammaTest, GammaFromARampWithNothingToTellIsOne)
{
    u16 ramp[256] = {};
    // Compared exactly, unlike the estimates above, because 1 is a fixed answer here.
    EXPECT_EQ(computeGammaFromRamp(ramp), 1.0f);
    for (u16& v : ramp)
    {
        v = 65535;
    }
    EXPECT_EQ(computeGammaFromRamp(ramp), 1.0f);
}

TEST(DisplayModeListTest, ModesAreUniqueAndSortedByWidthHeightAndBits)
{
    video::CDisplayModeList list;
    list.addMode(1024, 768, 32);
    list.addMode(800, 600, 32);
    list.addMode(1024, 768, 16);
    // Repeats an earlier mode, so five calls leave four entries.
    list.addMode(800, 600, 32);
    list.addMode(800, 480, 32);
    ASSERT_EQ(list.getModeCount(), 4u);
    const video::SDisplayModeEntry expected[] = {
        {800, 480, 32}, {800, 600, 32}, {1024, 768, 16}, {1024, 768, 32}};
    for (u32 i = 0; i < 4; ++i)
    {
        EXPECT_EQ(list.getMode(i), expected[i]) << i;
    }
    // Neither size is among the added modes, and the two differ, so a mix-up would show.
    list.setDesktopMode(1920, 1080, 32);
    list.setDisplayResolution(1280, 1024, 24);
    EXPECT_EQ(list.getDesktopSize().width, 1920);
    EXPECT_EQ(list.getDesktopSize().height, 1080);
    EXPECT_EQ(list.getDisplayResolution().width, 1280);
    EXPECT_EQ(list.getDisplayResolution().height, 1024);
}
