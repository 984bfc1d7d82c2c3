#pragma once

#include "engine/core/MathUtil.h"
#include "engine/core/Types.h"
#include "engine/core/Vector2d.h"

namespace krv::core
{

// A 3D point, direction, scale or rotation (in degrees) of three floats; (0, 0, 0) by default.
class CVector3d
{
public:
    CVector3d() = default;
    CVector3d(f32 nx, f32 ny, f32 nz) : x(nx), y(ny), z(nz) {}
    CVector3d(const CVector3d& other) = default;
    // A 2D vector lies in the z = 0 plane.
    CVector3d(const CVector2d& v) : x(v.x), y(v.y), z(0.0f) {}
    CVector3d& operator=(const CVector3d& other) = default;

    CVector3d operator+(const CVector3d& o) const { return CVector3d(x + o.x, y + o.y, z + o.z); }
    CVector3d operator-(const CVector3d& o) const { return CVector3d(x - o.x, y - o.y, z - o.z); }
    CVector3d& operator+=(const CVector3d& o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    CVector3d operator*(f32 s) const { return CVector3d(x * s, y * s, z * s); }

    // Compares with a tolerance, so values that went through float text or small sums still match.
    bool operator==(const CVector3d& o) const { return equals(o, ROUNDING_ERROR_F32); }

    bool equals(const CVector3d& o, f32 tolerance) const
    {
        return equalsWithTolerance(x, o.x, tolerance) && equalsWithTolerance(y, o.y, tolerance) &&
               equalsWithTolerance(z, o.z, tolerance);
    }

    f32 x = 0.0f;
    f32 y = 0.0f;
    f32 z = 0.0f;
};

} // namespace krv::core
