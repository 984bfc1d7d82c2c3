#pragma once

#include "engine/core/Types.h"

namespace krv::sound
{

// What a group does when a new instance would exceed its limit.
enum ESoundLimitPolicy : s32
{
    ESLP_REFUSE = 0,      // the new instance is refused
    ESLP_STOP_OLDEST = 1, // the group's oldest counted instance fades out, the new one starts
    // any other value: the new instance is admitted over the limit
};

// The settings of one sound group; the record of group -1 holds the master volume. A record is
// made with these values the first time anything reads or writes the group.
struct SSoundGroupSettings
{
    s32 limitPolicy = ESLP_REFUSE;
    // Used by stopCue when it is given 0 and when policy 1 stops the oldest instance.
    s32 fadeOutTime = 0;
    // Used by playCue when it is given 0 and for queued cues.
    s32 fadeInTime = 0;
    // Counted instances of the group allowed at once; 0 means no limit.
    u32 maxInstances = 0;
    f32 volume = 1.0f;
    // Instances of the group start paused.
    bool paused = false;
};

} // namespace krv::sound
