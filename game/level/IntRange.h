#pragma once

#include "engine/core/Types.h"

namespace game
{

// The value, stopped at the ends of the int range: counts and totals read from files and
// profiles can be anything.
inline krv::s32 clampToInt(krv::s64 value)
{
    constexpr krv::s64 highest = 0x7FFFFFFF;
    constexpr krv::s64 lowest = -highest - 1;
    return static_cast<krv::s32>(value > highest ? highest : value < lowest ? lowest : value);
}

} // namespace game
