#pragma once

#include "engine/core/Types.h"

namespace krv
{

// The audio driver types.
enum EAudioDriverType : s32
{
    AUDIO_DRIVER_NULL = 0,
    AUDIO_DRIVER_OPENAL = 1,
    // Refused by the platform device.
    AUDIO_DRIVER_QT = 3
};

// How the audio driver is made. A plain record, copied by value.
struct SAudioParameters
{
    s32 DriverType = AUDIO_DRIVER_NULL;
    // Asks the audio driver to run its own update thread.
    u8 UpdateThread = 0;
};

} // namespace krv
