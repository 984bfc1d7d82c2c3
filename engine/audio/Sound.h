#pragma once

#include "engine/content/ContentObject.h"
#include "engine/core/Types.h"

namespace krv::sound
{

// A playable sound, the content object of type 'isnd', made by the audio driver from a sound file
// under that file's content key. It handles no events. The sound-finish event names it by pointer;
// the "sound" property value holds a counted reference to it and reads its content key for the
// path. It is obtained only through the content manager.
class ISound : public content::IContentObject
{
public:
    static constexpr u32 CONTENT_TYPE = content::ECT_SOUND;

    ~ISound() override = default;

    // An independent sound playing the same data.
    virtual ISound* clone() = 0;
    // 0 stopped or never started, 1 paused, 2 playing.
    virtual s32 getState() = 0;
    // Starts from the beginning; false when it cannot start.
    virtual bool play() = 0;
    virtual void stop() = 0;
    // True pauses, false resumes.
    virtual void pause(bool paused) = 0;
    virtual f32 getVolume() = 0;
    // A gain from 0.0 to 1.0.
    virtual void setVolume(f32 volume) = 0;
    virtual bool isLooping() = 0;
    virtual void setLooping(bool looping) = 0;

protected:
    explicit ISound(const content::SContentKey& key) : content::IContentObject(key) {}
};

} // namespace krv::sound
