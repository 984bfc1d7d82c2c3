#pragma once

#include "engine/core/Types.h"

namespace krv::video
{

// A pixel position: a pair of ints.
struct SPosition2d
{
    SPosition2d() = default;
    SPosition2d(s32 nx, s32 ny) : x(nx), y(ny) {}

    bool operator==(const SPosition2d& other) const = default;

    s32 x = 0;
    s32 y = 0;
};

} // namespace krv::video
