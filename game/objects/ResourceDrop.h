#pragma once

#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector3d.h"
#include "game/objects/ObjectCodes.h"

namespace game
{

// A request for resource piles around a point of the level's "Scene" node. The piles always
// take the state "mid" and lie at depths of their own, so stateName and the position's z are
// not used.
struct GResourceDrop
{
    krv::core::CVector3d position;
    Resource kind = Resource::Food;
    krv::core::CString stateName = "mid";
    // The amount of each pile.
    krv::s32 amount = 0;
    // 1 to 6 piles; any other count lays none.
    krv::s32 count = 1;
};

} // namespace game
