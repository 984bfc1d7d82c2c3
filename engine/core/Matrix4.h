#pragma once

#include "engine/core/Types.h"
#include "engine/core/Vector3d.h"

namespace krv::core
{

// A 4x4 float matrix with an identity flag.
//
// Element (row, column) is m[row * 4 + column] and the translation is in m[12], m[13], m[14]; a
// point transforms as x' = m[0]x + m[4]y + m[8]z + m[12] (likewise y and z). This is the memory
// layout OpenGL and Direct3D both take directly.
//
// The flag, when set, promises that the matrix is the identity, so products can skip the work.
// Every operation that writes elements clears it, except those that make the identity. The
// identity test sets it when it passes, even on a const matrix, hence `mutable`.
class CMatrix4
{
public:
    // The identity, flag set.
    CMatrix4() { makeIdentity(); }
    CMatrix4(const CMatrix4& other) = default;

    CMatrix4& operator=(const CMatrix4& other)
    {
        if (this == &other)
            return *this;
        for (int i = 0; i < 16; ++i)
            m[i] = other.m[i];
        identity = other.identity;
        return *this;
    }

    CMatrix4& makeIdentity();

    // Element access for writing clears the flag; the read-only forms leave it.
    f32& operator()(int row, int column)
    {
        identity = false;
        return m[row * 4 + column];
    }
    const f32& operator()(int row, int column) const { return m[row * 4 + column]; }
    f32& operator[](int index)
    {
        identity = false;
        return m[index];
    }
    const f32& operator[](int index) const { return m[index]; }

    // True when the flag is set, or when every element lies within 1e-6 of the identity's (then the
    // flag is set).
    bool checkIdentity() const;
    // The flag as it stands, without testing the elements.
    bool hasIdentityFlag() const { return identity; }

    // this * other; when either operand passes the identity test the result is a copy of the other.
    CMatrix4 operator*(const CMatrix4& other) const;
    CMatrix4& operator*=(const CMatrix4& other);
    // this = a * b, always computed; either operand may be this matrix.
    CMatrix4& setByProduct(const CMatrix4& a, const CMatrix4& b);

    // The inverse into out; false, with out untouched, when the matrix is singular.
    bool getInverse(CMatrix4& out) const;
    // out[i * 4 + j] = m[j * 4 + i]; out takes this matrix's flag.
    void getTransposed(CMatrix4& out) const;
    CMatrix4 getTransposed() const;

    // Sets the rotation part (elements 0-2, 4-6, 8-10) from angles about x, y and z.
    CMatrix4& setRotationRadians(f32 x, f32 y, f32 z);
    CMatrix4& setRotationDegrees(const CVector3d& rotation);
    CMatrix4& setTranslation(const CVector3d& translation);
    CMatrix4& setScale(const CVector3d& scale);

    // Transforms a point in place (no division by w).
    void transformVect(CVector3d& v) const;

    // Orthographic projection centred on the origin; depth maps nearPlane to 0 and farPlane to 1.
    CMatrix4& makeOrthoProjection(f32 width, f32 height, f32 nearPlane, f32 farPlane);

private:
    // Writes a * b into out without the identity shortcuts; out may alias a or b.
    static void multiply(const CMatrix4& a, const CMatrix4& b, f32* out);

    f32 m[16];
    mutable bool identity;
};

// A shared identity matrix, built on first use.
const CMatrix4& identityMatrix();

} // namespace krv::core
