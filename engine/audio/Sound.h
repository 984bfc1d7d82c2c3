#pragma once

#include "engine/content/ContentObject.h"
#include "engine/core/Types.h"

namespace krv::sound
{

// Play states of a sound.
enum ESoundState : s32
{
    ESS_STOPPED = 0, // stopped or never started
    ESS_PAUSED = 1,
    ESS_PLAYING = 2,
};

// A playable sound, the content object of type 'isnd', made by the audio driver from a sound file
// under that file's content key. It handles no events. Its content flags start at 0 (the content
// manager keeps the sound and hands out clones); a sound class may change them in its constructor.
class ISound : public content::IContentObject
{
public:
    static constexpr u32 CONTENT_TYPE = content::ECT_SOUND;

    ~ISound() override = default;

    // An independent sound playing the same data, with one reference, or null.
    virtual ISound* clone() = 0;
    u32 getContentType() const override { return CONTENT_TYPE; }
    // ESoundState.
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

    // The content manager's clones are the sound's own.
    IContentObject* cloneAsContent() override { return clone(); }

protected:
    explicit ISound(const content::SContentKey& key) : content::IContentObject(key) {}
};

} // namespace krv::sound
