#pragma once

#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace game
{

// What a level counts for the player's achievements while it runs: the map objects raise the
// counters and clear the flags, and the level's achievement evaluation reads them when it is won.
struct SAchivCounters
{
    // Level 4: 1 when the right road was taken, 2 for the wrong one.
    krv::s32 roadOutcome = 0;
    // Cleared when a building is pulled down to its build place.
    bool buildingsKept = true;
    // Cleared when a conveyor item of level 11 leaves the screen untaken.
    bool nothingMissed = true;
    krv::s32 treeCount = 0;
    krv::s32 repairCount = 0;
    krv::s32 foodCount = 0;
    krv::s32 goldCount = 0;
    krv::s32 buildingsCount = 0;
    krv::s32 flowersCount = 0;
    krv::s32 ghostCount = 0;
    krv::s32 castCount = 0;
    krv::s32 crystalCount = 0;
    krv::s32 bigFlowersCount = 0;
    krv::s32 roboCount = 0;
    // The profile key of the artefact part found in this level; empty for none.
    krv::core::CString artefactPart;
    krv::s32 formChanges = 0;
};

} // namespace game
