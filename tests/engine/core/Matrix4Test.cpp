#include "engine/core/Matrix4.h"

#include <gtest/gtest.h>

using namespace krv;
using namespace krv::core;

namespace
{

CMatrix4 fromElements(const f32 (&e)[16])
{
    CMatrix4 m;
    for (int i = 0; i < 16; ++i)
        m[i] = e[i];
    return m;
}

// 1, 2, ..., 16 in memory order.
CMatrix4 counting()
{
    CMatrix4 m;
    for (int i = 0; i < 16; ++i)
        m[i] = static_cast<f32>(i + 1);
    return m;
}

void expectElements(const CMatrix4& m, const f32 (&e)[16], f32 tolerance = 0.0f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m[i], e[i], tolerance) << "element " << i;
}

void expectNearIdentity(const CMatrix4& m, f32 tolerance)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m[i], (i % 5) == 0 ? 1.0f : 0.0f, tolerance) << "element " << i;
}

CMatrix4 translation(f32 x, f32 y, f32 z)
{
    CMatrix4 m;
    m.setTranslation(CVector3d(x, y, z));
    return m;
}

CMatrix4 scale(f32 x, f32 y, f32 z)
{
    CMatrix4 m;
    m.setScale(CVector3d(x, y, z));
    return m;
}

} // namespace

TEST(Matrix4, NewMatrixIsTheFlaggedIdentity)
{
    const CMatrix4 m;
    EXPECT_TRUE(m.hasIdentityFlag());
    expectNearIdentity(m, 0.0f);
    EXPECT_TRUE(identityMatrix().hasIdentityFlag());
    expectNearIdentity(identityMatrix(), 0.0f);
    EXPECT_EQ(&identityMatrix(), &identityMatrix());
}

TEST(Matrix4, LayoutIsRowTimesFourPlusColumnWithTranslationInTwelveToFourteen)
{
    CMatrix4 m;
    m(3, 0) = 5.0f;
    m(3, 1) = 6.0f;
    m(3, 2) = 7.0f;
    m(0, 1) = 2.0f;
    EXPECT_EQ(m[12], 5.0f);
    EXPECT_EQ(m[13], 6.0f);
    EXPECT_EQ(m[14], 7.0f);
    EXPECT_EQ(m[1], 2.0f);
    // x' = m0 x + m4 y + m8 z + m12; y' = m1 x + m5 y + m9 z + m13; z' = m2 x + m6 y + m10 z + m14.
    CVector3d p(1.0f, 10.0f, 100.0f);
    counting().transformVect(p);
    EXPECT_EQ(p.x, 1.0f + 50.0f + 900.0f + 13.0f);
    EXPECT_EQ(p.y, 2.0f + 60.0f + 1000.0f + 14.0f);
    EXPECT_EQ(p.z, 3.0f + 70.0f + 1100.0f + 15.0f);
}

TEST(Matrix4, WritesClearTheFlagAndReadsKeepIt)
{
    CMatrix4 m;
    const CMatrix4& view = m;
    EXPECT_EQ(view(1, 1), 1.0f);
    EXPECT_EQ(view[0], 1.0f);
    EXPECT_TRUE(m.hasIdentityFlag());
    m[3] = 0.0f; // the same value, but a write all the same
    EXPECT_FALSE(m.hasIdentityFlag());

    struct Op
    {
        const char* name;
        void (*apply)(CMatrix4&);
    };
    const Op writers[] = {
        {"element", [](CMatrix4& x) { x(2, 3) = 0.0f; }},
        {"translation", [](CMatrix4& x) { x.setTranslation(CVector3d()); }},
        {"scale", [](CMatrix4& x) { x.setScale(CVector3d(1.0f, 1.0f, 1.0f)); }},
        {"rotation", [](CMatrix4& x) { x.setRotationRadians(0.0f, 0.0f, 0.0f); }},
        {"degrees", [](CMatrix4& x) { x.setRotationDegrees(CVector3d()); }},
        {"ortho", [](CMatrix4& x) { x.makeOrthoProjection(2.0f, 2.0f, 0.0f, 1.0f); }},
        {"product", [](CMatrix4& x) { x.setByProduct(identityMatrix(), identityMatrix()); }},
    };
    for (const Op& op : writers)
    {
        CMatrix4 x;
        op.apply(x);
        EXPECT_FALSE(x.hasIdentityFlag()) << op.name;
        // The values may still be the identity's; the test finds that and sets the flag again.
        x.makeIdentity();
        EXPECT_TRUE(x.hasIdentityFlag()) << op.name;
    }
}

TEST(Matrix4, AssignmentCopiesValuesAndFlag)
{
    CMatrix4 a = counting();
    CMatrix4 b;
    b = a;
    EXPECT_FALSE(b.hasIdentityFlag());
    EXPECT_EQ(b[7], 8.0f);
    CMatrix4& same = a;
    a = same;
    EXPECT_EQ(a[15], 16.0f);
    b = identityMatrix();
    EXPECT_TRUE(b.hasIdentityFlag());
    EXPECT_EQ(b[7], 0.0f);
}

TEST(Matrix4, IdentityTestToleratesOneMillionth)
{
    CMatrix4 m;
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5) == 0 ? 1.0000005f : 1e-7f;
    EXPECT_FALSE(m.hasIdentityFlag());
    EXPECT_TRUE(m.checkIdentity());
    EXPECT_TRUE(m.hasIdentityFlag());

    struct Case
    {
        int index;
        f32 value;
        bool identity;
    };
    const Case cases[] = {
        {0, 1.00001f, false}, {10, 0.99999f, false}, {4, 1e-5f, false},
        {14, -1e-5f, false},  {3, -5e-7f, true},     {15, 0.9999995f, true},
    };
    for (const Case& c : cases)
    {
        CMatrix4 x;
        x[c.index] = c.value;
        EXPECT_EQ(x.checkIdentity(), c.identity) << c.index << " = " << c.value;
        EXPECT_EQ(x.hasIdentityFlag(), c.identity) << c.index;
    }
}

TEST(Matrix4, ProductOfHandWorkedMatrices)
{
    // result[c * 4 + r] = sum over k of a[k * 4 + r] * b[c * 4 + k]; with a = b = 1..16:
    // [0] = 1*1 + 5*2 + 9*3 + 13*4 = 90; [1] = 2*1 + 6*2 + 10*3 + 14*4 = 100;
    // [4] = 1*5 + 5*6 + 9*7 + 13*8 = 202; [15] = 4*13 + 8*14 + 12*15 + 16*16 = 600.
    const CMatrix4 a = counting();
    const f32 expected[16] = {90, 100, 110, 120, 202, 228, 254, 280, 314, 356, 398, 440, 426, 484, 542, 600};
    const CMatrix4 p = a * a;
    expectElements(p, expected);
    EXPECT_FALSE(p.hasIdentityFlag());
    CMatrix4 q;
    q.setByProduct(a, a);
    expectElements(q, expected);

    // The product applies the right operand first: translate after scaling.
    const CMatrix4 ts = translation(1.0f, 2.0f, 3.0f) * scale(2.0f, 3.0f, 4.0f);
    expectElements(ts, {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1});
    const CMatrix4 st = scale(2.0f, 3.0f, 4.0f) * translation(1.0f, 2.0f, 3.0f);
    expectElements(st, {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 2, 6, 12, 1});
    CVector3d v(1.0f, 1.0f, 1.0f);
    ts.transformVect(v);
    EXPECT_EQ(v, CVector3d(3.0f, 5.0f, 7.0f));
}

TEST(Matrix4, MultiplyingByTheIdentityReturnsTheOtherOperandExactly)
{
    const CMatrix4 a = counting();
    const CMatrix4 left = identityMatrix() * a;
    const CMatrix4 right = a * identityMatrix();
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(left[i], a[i]);
        EXPECT_EQ(right[i], a[i]);
    }
    EXPECT_FALSE(left.hasIdentityFlag());
    EXPECT_FALSE(right.hasIdentityFlag());

    // An operand with identity values but no flag passes the test and gains the flag.
    CMatrix4 plain;
    plain[0] = 1.0f;
    ASSERT_FALSE(plain.hasIdentityFlag());
    const CMatrix4 r = plain * a;
    EXPECT_TRUE(plain.hasIdentityFlag());
    EXPECT_EQ(r[5], 6.0f);

    // A flagged left identity returns the right operand as it is, its unset flag included: the
    // right operand is not tested.
    CMatrix4 unflagged;
    unflagged[0] = 1.0f;
    EXPECT_FALSE((identityMatrix() * unflagged).hasIdentityFlag());
    EXPECT_FALSE(unflagged.hasIdentityFlag());
}

TEST(Matrix4, MultiplyAssign)
{
    // Right operand the identity: unchanged.
    CMatrix4 a = counting();
    a *= identityMatrix();
    expectElements(a, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    EXPECT_FALSE(a.hasIdentityFlag());

    // Left the identity: becomes a copy of the right operand.
    CMatrix4 i;
    i *= counting();
    expectElements(i, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    EXPECT_FALSE(i.hasIdentityFlag());

    // Otherwise the product, also with itself as the operand.
    CMatrix4 t = translation(1.0f, 2.0f, 3.0f);
    t *= scale(2.0f, 3.0f, 4.0f);
    expectElements(t, {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1});
    CMatrix4 c = counting();
    c *= c;
    expectElements(c, {90, 100, 110, 120, 202, 228, 254, 280, 314, 356, 398, 440, 426, 484, 542, 600});
    CMatrix4 d = counting();
    d.setByProduct(d, d);
    expectElements(d, {90, 100, 110, 120, 202, 228, 254, 280, 314, 356, 398, 440, 426, 484, 542, 600});
}

TEST(Matrix4, InverseOfHandWorkedMatrices)
{
    CMatrix4 out;
    ASSERT_TRUE(translation(5.0f, 6.0f, 7.0f).getInverse(out));
    expectElements(out, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -5, -6, -7, 1});
    EXPECT_FALSE(out.hasIdentityFlag());

    ASSERT_TRUE(scale(2.0f, 4.0f, 8.0f).getInverse(out));
    expectElements(out, {0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.125f, 0, 0, 0, 0, 1});

    // A quarter turn about z (x to y) then a move by (5, 6, 7): the inverse turns back, (x, y, z) to
    // (y, -x, z), after moving by minus the turned-back translation, (-6, 5, -7).
    const CMatrix4 turn = fromElements({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1});
    ASSERT_TRUE(turn.getInverse(out));
    expectElements(out, {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, -6, 5, -7, 1});

    // The identity's inverse keeps the flag.
    ASSERT_TRUE(identityMatrix().getInverse(out));
    EXPECT_TRUE(out.hasIdentityFlag());
    expectNearIdentity(out, 0.0f);
}

TEST(Matrix4, InverseOfAGeneralMatrixUndoesIt)
{
    // No zero in the last column, so every cofactor term counts.
    const CMatrix4 m = fromElements({2, 1, 0, 0.5f, 0, 3, 1, 0, 1, 0, 4, 2, 0.25f, 1, 0, 5});
    CMatrix4 inv;
    ASSERT_TRUE(m.getInverse(inv));
    CMatrix4 p;
    p.setByProduct(m, inv);
    expectNearIdentity(p, 1e-5f);
    p.setByProduct(inv, m);
    expectNearIdentity(p, 1e-5f);
    // Inverting again gives the matrix back.
    CMatrix4 back;
    ASSERT_TRUE(inv.getInverse(back));
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(back[i], m[i], 1e-5f) << i;

    // The output may be the matrix itself.
    CMatrix4 self = m;
    ASSERT_TRUE(self.getInverse(self));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(self[i], inv[i]) << i;
}

TEST(Matrix4, SingularMatrixLeavesTheOutputUntouched)
{
    CMatrix4 zero;
    for (int i = 0; i < 16; ++i)
        zero[i] = 0.0f;
    const CMatrix4 rankThree = fromElements({1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 0, 0, 0, 1, 1});
    // A determinant of 1e-7 counts as singular too.
    const CMatrix4 tiny = scale(0.001f, 0.001f, 0.1f);
    for (const CMatrix4* m : {static_cast<const CMatrix4*>(&zero), &rankThree, &tiny})
    {
        CMatrix4 out = counting();
        EXPECT_FALSE(m->getInverse(out));
        expectElements(out, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
        EXPECT_FALSE(out.hasIdentityFlag());
        CMatrix4 flagged;
        EXPECT_FALSE(m->getInverse(flagged));
        EXPECT_TRUE(flagged.hasIdentityFlag());
    }
}

TEST(Matrix4, TransposeSwapsRowsAndColumnsAndKeepsTheFlag)
{
    const CMatrix4 t = counting().getTransposed();
    expectElements(t, {1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16});
    EXPECT_FALSE(t.hasIdentityFlag());
    CMatrix4 out = counting();
    identityMatrix().getTransposed(out);
    EXPECT_TRUE(out.hasIdentityFlag());
    expectNearIdentity(out, 0.0f);
    CMatrix4 self = counting();
    self.getTransposed(self);
    expectElements(self, {1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16});
}

TEST(Matrix4, RotationTurnsAxesAndKeepsOtherElements)
{
    struct Case
    {
        CVector3d degrees;
        CVector3d in;
        CVector3d out;
    };
    const Case cases[] = {
        {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},
        {{0, 0, 90}, {0, 1, 0}, {-1, 0, 0}},
        {{90, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 90, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, 0, 180}, {2, 3, 4}, {-2, -3, 4}},
        // x first, then y, then z: (0, 1, 0) -> x: (0, 0, 1) -> y: (1, 0, 0) -> z: (0, 1, 0).
        {{90, 90, 90}, {0, 1, 0}, {0, 1, 0}},
        {{90, 90, 90}, {1, 0, 0}, {0, 0, -1}},
    };
    for (const Case& c : cases)
    {
        CMatrix4 m;
        m.setRotationDegrees(c.degrees);
        CVector3d v = c.in;
        m.transformVect(v);
        EXPECT_TRUE(v.equals(c.out, 1e-6f)) << c.degrees.x << " " << c.degrees.y << " " << c.degrees.z
                                            << " -> " << v.x << " " << v.y << " " << v.z;
    }

    CMatrix4 m = counting();
    m.setRotationRadians(0.3f, -1.2f, 2.0f);
    for (int i : {3, 7, 11, 12, 13, 14, 15})
        EXPECT_EQ(m[i], static_cast<f32>(i + 1)) << i;
    // The rotation part is orthonormal: its transpose is its inverse.
    m.setTranslation(CVector3d());
    m[3] = m[7] = m[11] = 0.0f;
    m[15] = 1.0f;
    CMatrix4 p;
    p.setByProduct(m, m.getTransposed());
    expectNearIdentity(p, 1e-6f);
}

TEST(Matrix4, TranslationScaleAndOrthoProjection)
{
    CMatrix4 m = counting();
    m.setTranslation(CVector3d(-1.0f, -2.0f, -3.0f));
    m.setScale(CVector3d(7.0f, 8.0f, 9.0f));
    expectElements(m, {7, 2, 3, 4, 5, 8, 7, 8, 9, 10, 9, 12, -1, -2, -3, 16});

    CMatrix4 o = counting();
    o.makeOrthoProjection(800.0f, 600.0f, 10.0f, 110.0f);
    expectElements(o, {2.0f / 800, 0, 0, 0, 0, 2.0f / 600, 0, 0, 0, 0, 0.01f, 0, 0, 0, -0.1f, 1}, 1e-9f);
    struct Case
    {
        CVector3d in, out;
    };
    const Case cases[] = {
        {{400, 300, 10}, {1, 1, 0}},
        {{-400, -300, 110}, {-1, -1, 1}},
        {{0, 0, 60}, {0, 0, 0.5f}},
    };
    for (const Case& c : cases)
    {
        CVector3d v = c.in;
        o.transformVect(v);
        EXPECT_TRUE(v.equals(c.out, 1e-6f)) << v.x << " " << v.y << " " << v.z;
    }
}
