/*
 * Pins down the numeric rules of the core maths helpers: rounding, clamping, tolerant comparison,
 * vector arithmetic, rectangles built from a position and a size, and rotation through the sine
 * table. Tables of cases pair each input with its expected result, and the streamed input names
 * the failing one. The tests share no changing state and can run in any order. Results are
 * compared exactly where the inputs are chosen to be exact in floating point, and with a tolerance
 * elsewhere.
 */
#include "engine/core/MathUtil.h"
#include "engine/core/Dimension2d.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2d.h"
#include "engine/core/Vector3d.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace krv;
using namespace krv::core;

// A half goes up whatever the sign, so -2.5 gives -2, where std::round would give -3. The integer
// and the float version must agree on every case.
TEST(MathUtil, RoundingSendsHalvesTowardPositiveInfinity)
{
    struct Case
    {
        f32 in;
        s32 out;
    };
    const Case cases[] = {{2.5f, 3}, {-2.5f, -2}, {2.49f, 2}, {-2.51f, -3}, {0.0f, 0}, {-0.5f, 0}, {7.0f, 7}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(roundToInt(c.in), c.out) << c.in;
        EXPECT_EQ(roundNearest(c.in), static_cast<f32>(c.out)) << c.in;
    }
}

TEST(MathUtil, ScalarHelpers)
{
    EXPECT_EQ(clamp(5, 0, 3), 3);
    EXPECT_EQ(clamp(-5, 0, 3), 0);
    EXPECT_EQ(clamp(2, 0, 3), 2);
    EXPECT_EQ(clamp(0.5f, 0.0f, 1.0f), 0.5f);
    EXPECT_EQ(absolute(-3), 3);
    EXPECT_EQ(absolute(-1.5f), 1.5f);
    EXPECT_EQ(absolute(2.0), 2.0);
    EXPECT_EQ(core::min(4, -2), -2);
    EXPECT_EQ(squareRootF(16.0f), 4.0f);
    EXPECT_EQ(reciprocal(4.0f), 0.25f);
    EXPECT_FLOAT_EQ(DEGTORAD * 180.0f, 3.14159265f);
    EXPECT_FLOAT_EQ(RADTODEG * HALF_PI, 90.0f);
    EXPECT_DOUBLE_EQ(DEGTORAD64 * RADTODEG64, 1.0);
    EXPECT_DOUBLE_EQ(RECIPROCAL_PI64 * 3.14159265358979323846, 1.0);
}

// 0.5, 1.0 and 1.5 are exact in binary, so the differences equal the tolerance exactly and really
// test the boundary.
TEST(MathUtil, ToleranceBoundsAreInclusive)
{
    EXPECT_TRUE(equalsWithTolerance(1.0f, 1.5f, 0.5f));
    EXPECT_TRUE(equalsWithTolerance(1.0f, 0.5f, 0.5f));
    EXPECT_FALSE(equalsWithTolerance(1.0f, 1.5001f, 0.5f));
    EXPECT_FALSE(equalsWithTolerance(1.0f, 0.4999f, 0.5f));
}

TEST(Vector, DefaultsConstructionAndArithmetic)
{
    const CVector2d v2;
    EXPECT_EQ(v2.x, 0.0f);
    EXPECT_EQ(v2.y, 0.0f);
    const CVector3d v3;
    EXPECT_EQ(v3.x, 0.0f);
    EXPECT_EQ(v3.y, 0.0f);
    EXPECT_EQ(v3.z, 0.0f);

    CVector2d a(5.0f, 7.0f);
    a -= CVector2d(1.0f, 10.0f);
    EXPECT_EQ(a.x, 4.0f);
    EXPECT_EQ(a.y, -3.0f);

    const CVector3d lifted(CVector2d(1.5f, -2.0f));
    EXPECT_EQ(lifted.x, 1.5f);
    EXPECT_EQ(lifted.y, -2.0f);
    EXPECT_EQ(lifted.z, 0.0f);

    const CVector3d p(1.0f, 2.0f, 3.0f), q(10.0f, 20.0f, 30.0f);
    const CVector3d sum = p + q, diff = q - p, scaled = p * 2.0f;
    EXPECT_EQ(sum.x, 11.0f);
    EXPECT_EQ(sum.y, 22.0f);
    EXPECT_EQ(sum.z, 33.0f);
    EXPECT_EQ(diff.x, 9.0f);
    EXPECT_EQ(diff.y, 18.0f);
    EXPECT_EQ(diff.z, 27.0f);
    EXPECT_EQ(scaled.x, 2.0f);
    EXPECT_EQ(scaled.y, 4.0f);
    EXPECT_EQ(scaled.z, 6.0f);
    CVector3d acc = p;
    acc += q;
    acc += q;
    EXPECT_EQ(acc.x, 21.0f);
    EXPECT_EQ(acc.y, 42.0f);
    EXPECT_EQ(acc.z, 63.0f);
}

// The operators accept a difference of about 5e-7 but not one of 1e-5, and one component outside
// the tolerance is enough to make vectors unequal.
TEST(Vector, EqualityUsesTolerancePerComponent)
{
    const CVector3d v(1.0f, 2.0f, 3.0f);
    EXPECT_TRUE(v == CVector3d(1.0000005f, 2.0f, 3.0f));
    EXPECT_FALSE(v == CVector3d(1.00001f, 2.0f, 3.0f));
    EXPECT_FALSE(v == CVector3d(1.0f, 2.0f, 3.00001f));
    EXPECT_TRUE(v != CVector3d(1.0f, 1.99999f, 3.0f));
    EXPECT_TRUE(v.equals(CVector3d(1.25f, 2.0f, 2.75f), 0.25f));
    EXPECT_FALSE(v.equals(CVector3d(1.25f, 2.0f, 2.7f), 0.25f));
}

TEST(RectAndDimension, Construction)
{
    const CRect<int> empty;
    EXPECT_EQ(empty, CRect<int>(0, 0, 0, 0));

    const CRect<int> corners(1, 2, 30, 40);
    EXPECT_EQ(corners.x1, 1);
    EXPECT_EQ(corners.y1, 2);
    EXPECT_EQ(corners.x2, 30);
    EXPECT_EQ(corners.y2, 40);

    // A local type with just x and y is enough for the position argument; the float case below
    // passes a CVector2d instead.
    struct Position
    {
        int x, y;
    };
    // A position and a size give the lower-right corner one past the last pixel.
    EXPECT_EQ(CRect<int>(Position{10, 20}, CDimension2d(64, 32)), CRect<int>(10, 20, 74, 52));
    // The corner is position plus size: -5 + 5 gives 0 across, and a height of 0 leaves both y
    // values at -5.
    EXPECT_EQ(CRect<int>(Position{-5, -5}, CDimension2d(5, 0)), CRect<int>(-5, -5, 0, -5));
    EXPECT_EQ(CRect<f32>(CVector2d(0.5f, 1.0f), CDimension2d(2, 3)), CRect<f32>(0.5f, 1.0f, 2.5f, 4.0f));

    const CDimension2d none;
    EXPECT_EQ(none.width, 0);
    EXPECT_EQ(none.height, 0);
    const CDimension2d size(800, 600);
    EXPECT_EQ(size.width, 800);
    EXPECT_EQ(size.height, 600);
    EXPECT_NE(size, CDimension2d(600, 800));
}

// The four axis entries are compared exactly, since std::sin of a rounded pi gives a tiny
// remainder instead of zero, and that would leak into quarter turns.
TEST(MathUtil, SineTableIsExactOnTheAxesAndTurnsByWholeDegrees)
{
    EXPECT_EQ(sinTable[0], 0.0f);
    EXPECT_EQ(sinTable[90], 1.0f);
    EXPECT_EQ(sinTable[180], 0.0f);
    EXPECT_EQ(sinTable[270], -1.0f);
    for (int k = 0; k < 360; ++k)
        EXPECT_NEAR(sinTable[k], std::sin(k * DEGTORAD64), 1e-7) << k;

    struct SCase
    {
        s32 degrees;
        f32 x, y;
    };
    // Turning (1, 2): negative and large angles wrap into 0..359.
    const SCase cases[] = {{0, 1, 2},
                           {90, -2, 1},
                           {180, -1, -2},
                           {-90, 2, -1},
                           {450, -2, 1},
                           {-810, 2, -1},
                           {360 * 5000000 + 180, -1, -2}};
    // Each angle reduces to a quarter turn: -810 + 3 * 360 is 270, which takes (1, 2) to (2, -1).
    // The last case is 1800000180, still within a signed 32-bit integer. Exact comparison works
    // because sine and cosine are then 0, 1 or -1.
    for (const SCase& c : cases)
    {
        CVector2d v(1.0f, 2.0f);
        v.rotateByDegrees(c.degrees);
        EXPECT_EQ(v.x, c.x) << c.degrees;
        EXPECT_EQ(v.y, c.y) << c.degrees;
    }
}
