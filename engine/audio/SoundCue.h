#pragma once

#include "engine/core/Array.h"
#include "engine/core/EventHandler.h"
#include "engine/core/NameRegistry.h"
#include "engine/core/Types.h"

namespace krv::io
{
class IXmlDocumentReader;
} // namespace krv::io

namespace krv::content
{
class CContentManager;
} // namespace krv::content

namespace krv::sound
{

class CSoundManager;
class ISound;

// Fade states of a playing instance.
enum ESoundFade : s32
{
    ESF_NONE = 0,
    ESF_IN = 1,
    ESF_OUT = 2,
};

// A named sound as the game knows it: a group, a volume, a loop flag, whether its end is announced
// (TrackPlayStates), and variant sounds of which one is picked at random each time it plays.
//
// A cue registered with the sound manager is a template and never plays itself. Playing it makes
// an instance: a clone with copies of the variant sounds that fades on its own, lives in the
// manager's playing list and ends when no variant is current. Its category mask is sound; it
// handles no events.
class CSoundCue : public IEventHandler
{
public:
    explicit CSoundCue(core::CNameId name);
    // Releases the variant sounds; a sound that plays stops when its last reference goes.
    ~CSoundCue() override;

    CSoundCue(const CSoundCue&) = delete;
    CSoundCue& operator=(const CSoundCue&) = delete;

    // Reads the "SoundCue" element the reader stands on: its attributes, then its "Sound"
    // children up to the closing tag, each loaded as 'isnd' content against the manager's current
    // directory. A self-closing element is a cue without variants.
    void readXml(io::IXmlDocumentReader* reader, content::CContentManager* contentManager);

    // A new instance playing one variant, registered with the manager (which holds the only
    // reference), or null when the cue has no manager, the manager refuses it or no variant starts.
    // A fade-in above 0 starts it at volume 0.
    CSoundCue* play(s32 fadeInMs);
    // A fade-out above 0 fades a playing, unpaused instance that has played for 50 ms or more;
    // otherwise it stops at once. A running fade-out is left as it is.
    void stop(s32 fadeOutMs);
    // Advances play time and fades and notices the end of the current variant; a looping cue then
    // starts another one.
    void update(s32 elapsedMs);
    // ESoundState: stopped when no variant is current, paused when its sound is.
    s32 getPlayState() const;
    // Pauses or resumes the current variant's sound; nothing when there is none.
    void setPaused(bool paused);

    void setVolume(f32 volume);
    // With exactly one variant, also that sound's looping.
    void setLooping(bool looping);
    void setGroup(s32 group);
    // The effective volume, cue volume times the master and group factors, on every variant.
    void updateVolume();

    // A new cue of the same name, group, volume and flags for the manager, with copies of the
    // variant sounds (copies that fail are left out), playing nothing yet.
    CSoundCue* clone(CSoundManager* manager) const;
    // Starts one variant: the only one (with the cue's looping), or one picked at random.
    bool startVariant();

    core::CNameId getName() const { return m_name; }
    s32 getGroup() const { return m_group; }
    f32 getVolume() const { return m_volume; }
    f32 getEffectiveVolume() const { return m_effectiveVolume; }
    bool isLooping() const { return m_loop; }
    bool getTrackPlayStates() const { return m_trackPlayStates; }
    bool isStopped() const { return getPlayState() == 0; }
    bool isFadingOut() const { return m_fadeState == ESF_OUT; }
    u32 getPlayTime() const { return m_playTime; }

    // The manager link holds no reference; addCue and cloning set it, removal clears it.
    CSoundManager* getManager() const { return m_manager; }
    void setManager(CSoundManager* manager) { m_manager = manager; }

    u32 getVariantCount() const { return m_variants.size(); }
    ISound* getVariant(u32 index) const { return m_variants[index]; }
    // The index of the variant that plays, -1 when none.
    s32 getCurrentVariant() const { return m_currentVariant; }

private:
    // The current variant's sound at the effective volume scaled by part / whole.
    void setFadeVolume(s32 part, s32 whole);

    CSoundManager* m_manager = nullptr;
    core::CNameId m_name;
    s32 m_group = -1;
    f32 m_volume = 1.0f;
    f32 m_effectiveVolume = 1.0f;
    bool m_loop = false;
    bool m_trackPlayStates = false;
    u32 m_playTime = 0;
    s32 m_fadeState = ESF_NONE;
    // Fading in: the time into the fade; fading out: the time left.
    s32 m_fadeTime = 0;
    s32 m_fadeDuration = 0;
    core::CArray<ISound*> m_variants;
    s32 m_currentVariant = -1;
};

} // namespace krv::sound
