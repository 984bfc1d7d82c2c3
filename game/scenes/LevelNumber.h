#pragma once

#include "engine/core/Types.h"

namespace krv
{
class CProfile;
} // namespace krv

namespace game
{

// The kinds of level: a plain campaign level n, its alternative form 1000 + n and its heroic form
// 10000 + n.
enum ELevelVariant : krv::s32
{
    LEVEL_NORMAL = 0,
    LEVEL_ALTERNATIVE = 1,
    LEVEL_HEROIC = 2
};

// A level number (the level index + 1) taken apart into its kind and the plain level it is a form
// of.
struct SLevelNumber
{
    // The plain levels of the campaign are 1 to LEVEL_COUNT.
    static constexpr krv::u32 LEVEL_COUNT = 41;
    static constexpr krv::u32 ALTERNATIVE_BASE = 1000;
    static constexpr krv::u32 HEROIC_BASE = 10000;

    // Above 10000 heroic (the rest after 10000), above 1000 alternative (the rest after 1000),
    // otherwise plain.
    explicit SLevelNumber(krv::u32 levelNumber);

    // Whether the number names a level the campaign has: a plain level 1 to 41, or the alternative
    // or heroic form of one.
    bool exists() const;

    krv::u32 number;
    ELevelVariant variant;
    // The plain level's number.
    krv::u32 base;
};

// The player's "CurrentLevel" taken as a plain level number for the one who reads it (named in the
// log): a value outside 1 to 41, as an edited or damaged save may hold, counts as the nearest end,
// with one warning giving the value. The stored value is left as it is.
krv::s32 campaignLevelOf(const krv::CProfile& profile, const char* reader);

} // namespace game
