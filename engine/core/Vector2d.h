#pragma once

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

    f32 x = 0.0f;
    f32 y = 0.0f;
};

} // namespace krv::core
