#pragma once

#include "engine/core/EventHandler.h"

namespace krv::sound
{

class IAudioDriver;

// The sound manager: an event handler that handles the update event and the audio-driver release
// and create events (12, 13). The device creates it with its subsystems and registers it at
// priority 1. Its members come with the audio subsystem.
class CSoundManager : public IEventHandler
{
};

// A new sound manager over the audio driver (which may be null), with one reference. Until the
// sound manager is built this gives null, and the device runs without one.
CSoundManager* createSoundManager(IAudioDriver* driver);

} // namespace krv::sound
