#pragma once

#include "engine/core/Types.h"
#include "engine/video/VideoParameters.h"

namespace krv
{

// The engine's version text. Every creation-parameter record points at this one array.
inline constexpr char EngineVersion[] = "0.9.5";

// The audio driver types.
enum EAudioDriverType : s32
{
    AUDIO_DRIVER_NULL = 0,
    AUDIO_DRIVER_OPENAL = 1,
    // Refused by the platform device.
    AUDIO_DRIVER_QT = 3
};

struct SAudioParameters
{
    s32 DriverType = AUDIO_DRIVER_NULL;
    // Asks the audio driver to run its own update thread.
    u8 UpdateThread = 0;
};

// Everything the device is created with. The version pointer always names the engine's own text:
// copies take the video and audio parts only.
struct SDeviceCreationParameters
{
    SDeviceCreationParameters() { setDefaults(); }
    SDeviceCreationParameters(const SDeviceCreationParameters& other);
    SDeviceCreationParameters& operator=(const SDeviceCreationParameters& other);

    // Both parts back to their defaults, and the version pointer to the engine's text.
    void setDefaults();

    SVideoParameters VideoParameters;
    SAudioParameters AudioParameters;
    const char* Version = EngineVersion;
};

} // namespace krv
