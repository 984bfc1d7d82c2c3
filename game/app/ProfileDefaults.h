#pragma once

#include "engine/core/Types.h"

namespace krv
{
class CProfileManager;
} // namespace krv

namespace game
{

// The default values of the game's profile keys, registered before the profiles load: every key
// goes into the player-profile defaults except "FullScreen", which is machine-wide and goes into
// the common-profile defaults.
void registerProfileDefaults(krv::CProfileManager& profiles);

// How many defaults registerProfileDefaults sets.
constexpr krv::u32 PROFILE_DEFAULT_COUNT = 141;

} // namespace game
