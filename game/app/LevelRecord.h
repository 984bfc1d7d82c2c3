#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace game
{

// What a won level hands to the level results: the values the results scene's setters take, in
// the order they are handed over.
struct SLevelRecord
{
    bool levelCompleted = true;
    // Milliseconds of play.
    krv::f32 levelTime = 0.0f;
    krv::s32 levelIndex = 0;
    // 1 gold, 2 silver, 3 bronze.
    krv::s32 medal = 3;
    // The numbers of the achievements earned in the level.
    krv::core::CArray<krv::s32> newAchievements;
    // The profile key of the artefact part found in the level ("artef3_1"); empty for none.
    krv::core::CStringW artefactName;
    krv::s32 redFlowers = 0;
    krv::s32 yellowFlowers = 0;
    krv::s32 blueFlowers = 0;
    // Handed over only on the first win of the level.
    bool hasExperience = false;
    krv::s32 experience = 0;
    krv::f32 levelFactor = 1.0f;
    krv::u32 resourceTotal = 0;
};

} // namespace game
