#pragma once

#include "engine/audio/AudioParameters.h"
#include "engine/core/Types.h"
#include "engine/video/VideoParameters.h"

namespace krv
{

// The engine's version text. Every creation-parameter record points at this one array.
inline constexpr char EngineVersion[] = "0.9.5";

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
