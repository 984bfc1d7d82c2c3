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

// total + amount, stopped at the ends of the int range instead of wrapping: a counter read from a
// profile or a level file may already stand at either end, and stays there. The amount may be a
// product of ints worked out in 64 bits; past 2^32 either way it ends at a limit all the same.
inline krv::s32 addClamped(krv::s32 total, krv::s64 amount)
{
    constexpr krv::s64 reach = krv::s64(1) << 32;
    const krv::s64 step = amount > reach ? reach : amount < -reach ? -reach : amount;
    return clampToInt(total + step);
}

} // namespace game
