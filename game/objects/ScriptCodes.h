#pragma once

#include "engine/core/Types.h"

// The codes the scripted objects put into the play scene's owned types and items panel. Codes
// that have an item picture show in the items panel; the markers are only counted in the owned
// types, where objectives and other scripts test how many there are.
namespace game::codes
{

// ---- Items ----
constexpr krv::s32 KEY = 4;
constexpr krv::s32 RED_FLOWER = 8;
constexpr krv::s32 BLUE_FLOWER = 51;
constexpr krv::s32 YELLOW_FLOWER = 52;
constexpr krv::s32 CAT = 16;
constexpr krv::s32 EMPTY_BUCKET = 59;
constexpr krv::s32 FULL_BUCKET = 60;
constexpr krv::s32 DYNAMITE = 109;
constexpr krv::s32 CRYSTAL = 145;
constexpr krv::s32 HORN = 147;
constexpr krv::s32 MUSHROOM = 148;
constexpr krv::s32 RED_MUSHROOM = 196;
constexpr krv::s32 YELLOW_MUSHROOM = 197;
constexpr krv::s32 LEVEL31_FLOWER = 149;
constexpr krv::s32 FRUIT = 159;
constexpr krv::s32 ELASTIC = 171;
constexpr krv::s32 GLASS = 172;
constexpr krv::s32 ARTEFACT_PART = 179;
constexpr krv::s32 WHEEL = 182;
constexpr krv::s32 LEVER = 183;
constexpr krv::s32 LEVEL17_PART = 190;
constexpr krv::s32 BALL = 193;
constexpr krv::s32 GIFT = 195;

// ---- Markers ----
// The first step of the dam of level 38 is done.
constexpr krv::s32 DAM38_FIRST_STEP = 177;
// One part for the lift of level 39, which asks for four.
constexpr krv::s32 LIFT_PART = 184;
// Set by the character of level 40, on the level and on its alternative.
constexpr krv::s32 LEVEL40_CHARACTER = 188;
constexpr krv::s32 LEVEL40_CHARACTER_ARCADE = 229;
// One robot of level 41 broken.
constexpr krv::s32 ROBOT_BROKEN = 189;
// The big pig of level 11 has been hit once.
constexpr krv::s32 BIG_PIG_HIT = 208;
// The opening dialogue of level 41 has been shown.
constexpr krv::s32 LEVEL41_OPENING_SHOWN = 214;

} // namespace game::codes
