#pragma once

#include "engine/core/MathUtil.h"
#include "engine/core/Types.h"

namespace krv::core
{

// A 2D point or direction of two floats; (0, 0) by default.
class CVector2d
{
public:
    CVector2d() = default;
    CVector2d(f32 nx, f32 ny) : x(nx), y(ny) {}
    CVector2d(const CVector2d& other) = default;
    CVector2d& operator=(const CVector2d& other) = default;

    CVector2d& operator-=(const CVector2d& other)
    {
        x -= other.x;
        y -= other.y;
        return *this;
    }

    // Turns the vector by whole degrees through the sine table (positive turns x towards y).
    CVector2d& rotateByDegrees(s32 degrees)
    {
        const u32 index = degreeIndex(degrees);
        const f32 s = sinTable[index];
        const f32 c = sinTable[(index + 90u) % 360u];
        const f32 nx = x * c - y * s;
        y = y * c + x * s;
        x = nx;
        return *this;
    }

    f32 x = 0.0f;
    f32 y = 0.0f;
};

} // namespace krv::core
