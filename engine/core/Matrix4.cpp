/*
 * Builds, combines and inverts 4x4 transforms and applies them to points. The setters write only
 * their own elements into an existing matrix, so rotation, scale and translation in one matrix
 * share storage, while the product operators combine whole matrices. Those operators first call
 * checkIdentity, which may set the cached flag, and do the 64 multiplications only when both
 * operands fail the test. Code here that writes elements directly must also bring the flag up to
 * date, or later products would skip a matrix that matters.
 */
#include "engine/core/Matrix4.h"

#include "engine/core/MathUtil.h"

#include <cmath>

namespace krv::core
{

CMatrix4& CMatrix4::makeIdentity()
{
    for (int i = 0; i < 16; ++i)
        m[i] = 0.0f;
    m[0] = m[5] = m[10] = m[15] = 1.0f;
    identity = true;
    return *this;
}

bool CMatrix4::checkIdentity() const
{
    if (identity)
        return true;
    for (int i = 0; i < 16; ++i)
    {
        // The diagonal elements are 0, 5, 10 and 15, the multiples of 5.
        const bool diagonal = (i % 5) == 0;
        if (diagonal ? !equalsWithTolerance(m[i], 1.0f) : absolute(m[i]) > ROUNDING_ERROR_F32)
            return false;
    }
    // Later calls then return at the first test. The elements keep their small deviations, but
    // products treat the matrix as an exact identity from here on.
    identity = true;
    return true;
}

// With the point formula of transformVect, the product a * b applies b first and then a.
void CMatrix4::multiply(const CMatrix4& a, const CMatrix4& b, f32* out)
{
    // Collected apart from out, since out may be the elements of a or b, which are still being
    // read.
    f32 r[16];
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
        {
            f32 sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.m[k * 4 + row] * b.m[c * 4 + k];
            r[c * 4 + row] = sum;
        }
    for (int i = 0; i < 16; ++i)
        out[i] = r[i];
}

CMatrix4 CMatrix4::operator*(const CMatrix4& other) const
{
    if (checkIdentity())
        return other;
    if (other.checkIdentity())
        return *this;
    CMatrix4 result;
    multiply(*this, other, result.m);
    // The constructor left the flag set and multiply writes elements only, so it must be cleared
    // here.
    result.identity = false;
    return result;
}

CMatrix4& CMatrix4::operator*=(const CMatrix4& other)
{
    if (other.checkIdentity())
        return *this;
    if (checkIdentity())
        return *this = other;
    return setByProduct(CMatrix4(*this), other);
}

// The flag is cleared even if the product happens to be the identity; the next checkIdentity finds
// that from the elements.
CMatrix4& CMatrix4::setByProduct(const CMatrix4& a, const CMatrix4& b)
{
    multiply(a, b, m);
    identity = false;
    return *this;
}

bool CMatrix4::getInverse(CMatrix4& out) const
{
    // Laplace expansion along the 2x2 minors of rows 0-1 (s) and rows 2-3 (c).
    const f32* a = m;
    // Minors 0 to 5 of both sets take the column pairs 01, 02, 03, 12, 13, 23. The determinant
    // pairs each s with the c of the two remaining columns, so s0 goes with c5.
    const f32 s0 = a[0] * a[5] - a[4] * a[1];
    const f32 s1 = a[0] * a[6] - a[4] * a[2];
    const f32 s2 = a[0] * a[7] - a[4] * a[3];
    const f32 s3 = a[1] * a[6] - a[5] * a[2];
    const f32 s4 = a[1] * a[7] - a[5] * a[3];
    const f32 s5 = a[2] * a[7] - a[6] * a[3];

    const f32 c5 = a[10] * a[15] - a[14] * a[11];
    const f32 c4 = a[9] * a[15] - a[13] * a[11];
    const f32 c3 = a[9] * a[14] - a[13] * a[10];
    const f32 c2 = a[8] * a[15] - a[12] * a[11];
    const f32 c1 = a[8] * a[14] - a[12] * a[10];
    const f32 c0 = a[8] * a[13] - a[12] * a[9];

    const f32 det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // The limit applies to the determinant itself, so a uniform scale of 0.005, with determinant
    // 1.25e-7, also returns false.
    if (absolute(det) <= ROUNDING_ERROR_F32)
        return false;
    const f32 inv = reciprocal(det);

    f32 r[16];
    r[0] = (a[5] * c5 - a[6] * c4 + a[7] * c3) * inv;
    r[1] = (-a[1] * c5 + a[2] * c4 - a[3] * c3) * inv;
    r[2] = (a[13] * s5 - a[14] * s4 + a[15] * s3) * inv;
    r[3] = (-a[9] * s5 + a[10] * s4 - a[11] * s3) * inv;

    r[4] = (-a[4] * c5 + a[6] * c2 - a[7] * c1) * inv;
    r[5] = (a[0] * c5 - a[2] * c2 + a[3] * c1) * inv;
    r[6] = (-a[12] * s5 + a[14] * s2 - a[15] * s1) * inv;
    r[7] = (a[8] * s5 - a[10] * s2 + a[11] * s1) * inv;

    r[8] = (a[4] * c4 - a[5] * c2 + a[7] * c0) * inv;
    r[9] = (-a[0] * c4 + a[1] * c2 - a[3] * c0) * inv;
    r[10] = (a[12] * s4 - a[13] * s2 + a[15] * s0) * inv;
    r[11] = (-a[8] * s4 + a[9] * s2 - a[11] * s0) * inv;

    r[12] = (-a[4] * c3 + a[5] * c1 - a[6] * c0) * inv;
    r[13] = (a[0] * c3 - a[1] * c1 + a[2] * c0) * inv;
    r[14] = (-a[12] * s3 + a[13] * s1 - a[14] * s0) * inv;
    r[15] = (a[8] * s3 - a[9] * s1 + a[10] * s0) * inv;

    // Read before out is written. The inverse of an identity is an identity, so the flag carries
    // over.
    const bool flag = identity;
    for (int i = 0; i < 16; ++i)
        out.m[i] = r[i];
    out.identity = flag;
    return true;
}

void CMatrix4::getTransposed(CMatrix4& out) const
{
    f32 r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i * 4 + j] = m[j * 4 + i];
    const bool flag = identity;
    for (int i = 0; i < 16; ++i)
        out.m[i] = r[i];
    out.identity = flag;
}

CMatrix4 CMatrix4::getTransposed() const
{
    CMatrix4 out;
    getTransposed(out);
    return out;
}

// Turns about x first, then y, then z. Any scale held in elements 0, 5 and 10 is overwritten,
// while the translation stays. With z a quarter turn and the others 0, m[1] is 1 and m[4] is -1,
// so the point (1, 0, 0) goes to (0, 1, 0), up to rounding.
CMatrix4& CMatrix4::setRotationRadians(f32 x, f32 y, f32 z)
{
    const f32 cr = std::cos(x), sr = std::sin(x);
    const f32 cp = std::cos(y), sp = std::sin(y);
    const f32 cy = std::cos(z), sy = std::sin(z);

    m[0] = cp * cy;
    m[1] = cp * sy;
    m[2] = -sp;

    const f32 srsp = sr * sp;
    const f32 crsp = cr * sp;
    m[4] = srsp * cy - cr * sy;
    m[5] = srsp * sy + cr * cy;
    m[6] = sr * cp;

    m[8] = crsp * cy + sr * sy;
    m[9] = crsp * sy - sr * cy;
    m[10] = cr * cp;

    identity = false;
    return *this;
}

CMatrix4& CMatrix4::setRotationDegrees(const CVector3d& rotation)
{
    return setRotationRadians(rotation.x * DEGTORAD, rotation.y * DEGTORAD, rotation.z * DEGTORAD);
}

CMatrix4& CMatrix4::setTranslation(const CVector3d& translation)
{
    m[12] = translation.x;
    m[13] = translation.y;
    m[14] = translation.z;
    identity = false;
    return *this;
}

// Replaces the diagonal without multiplying it, so after a rotation the off-diagonal elements
// remain unscaled. To scale a rotated matrix, multiply by a separate scale matrix.
CMatrix4& CMatrix4::setScale(const CVector3d& scale)
{
    m[0] = scale.x;
    m[5] = scale.y;
    m[10] = scale.z;
    identity = false;
    return *this;
}

void CMatrix4::transformVect(CVector3d& v) const
{
    // Copied first, because v.y and v.z still need the old coordinates after v.x is overwritten.
    const f32 x = v.x, y = v.y, z = v.z;
    v.x = m[0] * x + m[4] * y + m[8] * z + m[12];
    v.y = m[1] * x + m[5] * y + m[9] * z + m[13];
    v.z = m[2] * x + m[6] * y + m[10] * z + m[14];
}

// Width and height must not be 0 and the two planes must differ, as each is divided by. With
// planes 1 and 101, m[10] is 0.01 and m[14] is -0.01, so z = 1 gives 0 and z = 101 gives 1. With
// width 800, x = 400 maps to 1.
CMatrix4& CMatrix4::makeOrthoProjection(f32 width, f32 height, f32 nearPlane, f32 farPlane)
{
    for (int i = 0; i < 16; ++i)
        m[i] = 0.0f;
    m[0] = 2.0f / width;
    m[5] = 2.0f / height;
    m[10] = 1.0f / (farPlane - nearPlane);
    m[14] = nearPlane / (nearPlane - farPlane);
    m[15] = 1.0f;
    identity = false;
    return *this;
}

const CMatrix4& identityMatrix()
{
    // The constructor sets the flag, so checkIdentity on this matrix returns at once and writes
    // nothing.
    static const CMatrix4 matrix;
    return matrix;
}

} // namespace krv::core
