/*
 * Keeps a parameter record's version pointer on the engine's own text: copying takes the video and
 * audio parts from the source and sets the pointer anew instead of copying it.
 */
#include "engine/device/DeviceParameters.h"

namespace krv
{

SDeviceCreationParameters::SDeviceCreationParameters(const SDeviceCreationParameters& other)
{
    setDefaults();
    VideoParameters = other.VideoParameters;
    AudioParameters = other.AudioParameters;
}

SDeviceCreationParameters& SDeviceCreationParameters::operator=(const SDeviceCreationParameters& other)
{
    VideoParameters = other.VideoParameters;
    AudioParameters = other.AudioParameters;
    Version = EngineVersion;
    return *this;
}

void SDeviceCreationParameters::setDefaults()
{
    VideoParameters = SVideoParameters();
    AudioParameters = SAudioParameters();
    Version = EngineVersion;
}

} // namespace krv
