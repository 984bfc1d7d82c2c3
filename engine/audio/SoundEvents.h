#pragma once

#include "engine/core/Event.h"

namespace krv::sound
{
class CSoundCue;
} // namespace krv::sound

namespace krv
{

class CEventSound : public CEvent
{
    KRV_EVENT_CLASS(CEvent, 9)
    CEventSound() : CEvent(EVENT_CATEGORY_SOUND) {}
};

// ---- Sound events ----

// A playing instance of a sound cue ended.
class CEventSoundFinish : public CEventSound
{
    KRV_EVENT_CLASS(CEventSound, 88)
    explicit CEventSoundFinish(sound::CSoundCue* sound) : sound(sound) {}

    sound::CSoundCue* sound;
};

} // namespace krv
