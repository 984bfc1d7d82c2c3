#include "engine/core/Easing.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace krv;
using namespace krv::core;

namespace
{

// Each curve at t = 0.5 with b = 0 and c = 1, worked by hand from its formula.
struct HalfwayCase
{
    u32 index;
    const char* name;
    f32 value;
};

const HalfwayCase kHalfway[] = {
    {0, "linear", 0.5f},
    {1, "quadratic in", 0.25f},
    {2, "quadratic out", 0.75f},   // -0.5 * (0.5 - 2)
    {3, "quadratic in-out", 0.5f}, // d = 1: -(1/2) * (0 * -2 - 1)
    {4, "cubic in", 0.125f},
    {5, "cubic out", 0.875f},  // -0.125 + 1
    {6, "cubic in-out", 0.5f}, // u = -1: (1/2) * (-1 + 2)
    {7, "quartic in", 0.0625f},
    {8, "quartic out", 0.9375f}, // -(0.0625 - 1)
    {9, "quartic in-out", 0.5f}, // u = -1: -(1/2) * (1 - 2)
    {10, "quintic in", 0.03125f},
    {11, "quintic out", 0.96875f}, // -0.03125 + 1
    {12, "quintic in-out", 0.5f},
    {13, "exponential in", 0.03125f},  // 2^(10 * -0.5) = 2^-5
    {14, "exponential out", 0.96875f}, // 1 - 2^-5
    {15, "exponential in-out", 0.5f},  // d = 1: (1/2) * (2 - 2^0)
    {16, "sine in", 0.29289322f},      // 1 - cos(pi/4)
    {17, "sine out", 0.70710678f},     // sin(pi/4)
    {18, "sine in-out", 0.5f},         // -(1/2) * (cos(pi/2) - 1)
    {19, "circular in", 0.13397460f},  // 1 - sqrt(0.75)
    {20, "circular out", 0.86602540f}, // sqrt(1 - 0.25)
    {21, "circular in-out", 0.5f},     // u = -1: (1/2) * (0 + 1)
    {22, "elastic in", -0.015625f},    // u = -0.5: -2^-5 * sin(-0.575 * 2pi/0.3 = pi/6 - 4pi)
    {23, "elastic out", 1.015625f},    // 2^-5 * sin(0.425 * 2pi/0.3 = 5pi/6 + 2pi) + 1
    {24, "elastic in-out", 0.5f},      // u = 0: 1 + 0.5 * sin(-0.1125 * 2pi/0.45 = -pi/2)
    {25, "bounce in", 0.234375f},      // 1 - B(0.5)
    {26, "bounce out", 0.765625f},     // u = 0.5 - 1.5/2.75 = -1/22: 7.5625/484 + 0.75
    {27, "bounce in-out", 0.5f},       // d = 1: 0.5 * B(0) + 0.5
    {28, "back in", -0.0876975f},      // 0.25 * (1.35079 - 1.70158)
    {29, "back out", 1.0876975f},      // 0.25 * (-1.35079 + 1.70158) + 1
    {30, "back in-out", 0.5f},         // u = -1: (1/2) * ((-3.5949094 + 2.5949094) + 2)
};

} // namespace

TEST(Easing, TableHasThirtyOneCurvesAndNothingPast)
{
    for (u32 i = 0; i < EASING_FUNCTION_COUNT; ++i)
        EXPECT_NE(getEasingFunction(i), nullptr) << i;
    EXPECT_EQ(EASING_FUNCTION_COUNT, 31u);
    for (u32 i : {31u, 32u, 1000u, 0xFFFFFFFFu})
    {
        EXPECT_EQ(getEasingFunction(i), nullptr) << i;
        EXPECT_EQ(ease(i, 0.5f, 7.0f, 3.0f), 7.0f) << i;
        EXPECT_EQ(ease(i, 1.0f, -2.0f, 10.0f), -2.0f) << i;
    }
}

TEST(Easing, EveryCurveAtHalfTime)
{
    ASSERT_EQ(std::size(kHalfway), EASING_FUNCTION_COUNT);
    for (const HalfwayCase& c : kHalfway)
    {
        EXPECT_NEAR(ease(c.index, 0.5f, 0.0f, 1.0f), c.value, 2e-6f) << c.index << " " << c.name;
        // Every curve is b + c * (its shape): scaled and moved, the same point scales and moves.
        EXPECT_NEAR(ease(c.index, 0.5f, 10.0f, -4.0f), 10.0f - 4.0f * c.value, 1e-5f)
            << c.index << " " << c.name;
        EXPECT_EQ(getEasingFunction(c.index)(0.5f, 0.0f, 1.0f), ease(c.index, 0.5f, 0.0f, 1.0f)) << c.index;
    }
}

TEST(Easing, EveryCurveStartsAtBAndEndsAtBPlusC)
{
    struct Range
    {
        f32 b, c;
    };
    for (const Range r : {Range{0.0f, 1.0f}, Range{3.0f, -2.0f}, Range{-100.0f, 250.0f}})
        for (u32 i = 0; i < EASING_FUNCTION_COUNT; ++i)
        {
            const f32 tolerance = 4e-6f * (std::fabs(r.b) + std::fabs(r.c));
            EXPECT_NEAR(ease(i, 0.0f, r.b, r.c), r.b, tolerance) << i;
            EXPECT_NEAR(ease(i, 1.0f, r.b, r.c), r.b + r.c, tolerance) << i;
        }
}

TEST(Easing, ExactEndpointsOfExponentialAndElastic)
{
    // Without the exact tests the exponential in curve would start at b + c * 2^-10.
    EXPECT_EQ(ease(13, 0.0f, 5.0f, 1024.0f), 5.0f);
    EXPECT_EQ(ease(14, 1.0f, 5.0f, 1024.0f), 1029.0f);
    EXPECT_EQ(ease(15, 0.0f, 5.0f, 1024.0f), 5.0f);
    EXPECT_EQ(ease(15, 1.0f, 5.0f, 1024.0f), 1029.0f);
    for (u32 i : {22u, 23u, 24u})
    {
        EXPECT_EQ(ease(i, 0.0f, 5.0f, 1024.0f), 5.0f) << i;
        EXPECT_EQ(ease(i, 1.0f, 5.0f, 1024.0f), 1029.0f) << i;
    }
    // Just inside the ends the formulas apply.
    EXPECT_GT(ease(13, 1e-6f, 0.0f, 1024.0f), 0.99f);
}

TEST(Easing, InOutCurvesJoinTheirHalvesContinuously)
{
    // Both halves meet at b + c / 2; a wrong sign or constant in either half shows as a jump.
    const u32 inOut[] = {3, 6, 9, 12, 15, 18, 21, 24, 27, 30};
    const f32 eps = 1e-5f;
    for (u32 i : inOut)
    {
        const f32 atJoin = ease(i, 0.5f, 2.0f, 8.0f);
        EXPECT_NEAR(atJoin, 6.0f, 1e-5f) << i;
        // Circular in-out is vertical at the join: it moves by (c/2) * sqrt(4 * eps) there.
        const f32 tolerance = i == 21 ? 0.03f : 1e-3f;
        EXPECT_NEAR(ease(i, 0.5f - eps, 2.0f, 8.0f), atJoin, tolerance) << i;
        EXPECT_NEAR(ease(i, 0.5f + eps, 2.0f, 8.0f), atJoin, tolerance) << i;
    }
    // The bounce pieces touch the end value at each threshold.
    for (f32 threshold : {1.0f / 2.75f, 2.0f / 2.75f, 2.5f / 2.75f})
    {
        EXPECT_NEAR(ease(26, threshold - eps, 0.0f, 1.0f), 1.0f, 1e-3f) << threshold;
        EXPECT_NEAR(ease(26, threshold + eps, 0.0f, 1.0f), 1.0f, 1e-3f) << threshold;
        EXPECT_NEAR(ease(25, 1.0f - threshold, 0.0f, 1.0f), 0.0f, 1e-5f) << threshold;
    }
}

TEST(Easing, OvershootingCurves)
{
    // Back in dips below the start, back out passes the end.
    EXPECT_LT(ease(28, 0.3f, 0.0f, 1.0f), 0.0f);
    EXPECT_GT(ease(29, 0.7f, 0.0f, 1.0f), 1.0f);
    // Elastic out passes the end early on (t = 0.15: 2^-1.5 * sin(pi/2) + 1).
    EXPECT_NEAR(ease(23, 0.15f, 0.0f, 1.0f), 1.0f + 0.35355339f, 1e-5f);
    // t is not clamped: linear carries on past the end.
    EXPECT_EQ(ease(0, 2.0f, 1.0f, 3.0f), 7.0f);
}
