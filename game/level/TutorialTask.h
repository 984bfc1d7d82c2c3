#pragma once

#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector3d.h"
#include "game/app/Resources.h"

namespace game
{

// One task of a level's tutorial: what starts it, the hint and arrow it shows, and what ends it.
struct GTutorialTask
{
    // 0 "time", 1 "resource", 2 "object", 3 "2object".
    krv::s32 startType = 0;
    krv::s32 startObject = 100;
    krv::s32 startObject2 = 100;
    krv::s32 startCount = 0;
    krv::s32 startCount2 = 0;
    // Milliseconds since the previous phase ended.
    krv::s32 startTime = 1000;
    SResources startResources;
    // The task ends when the player presses the hint panel.
    bool waitForClick = false;
    krv::core::CStringW hintKey;
    // Milliseconds the started task lasts; -1 until its finish condition holds.
    krv::s32 duration = 0;
    // Where the arrow points; some third numbers name a fixed HUD target instead.
    krv::core::CVector3d arrowPosition;
    SResources finishResources;
    // The object type that must be owned; 100 for none.
    krv::s32 finishObject = 100;
    // The task ends as soon as the stock differs from the stock at its start.
    bool finishOnChange = false;
};

} // namespace game
