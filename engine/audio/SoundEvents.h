#pragma once

#include "engine/core/Event.h"

namespace krv::sound
{
class ISound;
} // namespace krv::sound

namespace krv
{

class CEventSound : public CEvent
{
    KRV_EVENT_CLASS(CEvent, 9)
    CEventSound() : CEvent(EVENT_CATEGORY_SOUND) {}
};

// ---- Sound events ----

// A playing sound ended.
class CEventSoundFinish : public CEventSound
{
    KRV_EVENT_CLASS(CEventSound, 88)
    explicit CEventSoundFinish(sound::ISound* sound) : sound(sound) {}

    sound::ISound* sound;
};

} // namespace krv
