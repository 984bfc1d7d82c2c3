#pragma once

#include "engine/audio/SoundGroupSettings.h"
#include "engine/core/Array.h"
#include "engine/core/EventHandler.h"
#include "engine/core/Map.h"
#include "engine/core/NameRegistry.h"
#include "engine/core/Types.h"

namespace krv
{
class CEventSystemFlowUpdate;
class CEventSystemDeviceAudioDriverRelease;
class CEventSystemDeviceAudioDriverCreate;
} // namespace krv

namespace krv::sound
{

class CSoundCue;
class IAudioDriver;

// The single entry through which the game plays sound. It knows every registered cue by its name
// id, keeps the instances of cues that play (oldest first), applies per-group volume, pause and an
// instance limit with an admission policy, and once per frame advances every instance and notices
// its end. Groups are plain integers; -1 is the master group (or all groups, where an operation
// takes a group to act on).
//
// The device creates it with the audio driver of that moment, registers it at priority 1 (its
// category mask is device and flow) and hands it out; only the main thread calls it.
class CSoundManager : public IEventHandler
{
    KRV_EVENT_TABLE()

public:
    // Takes a reference on the driver when it is not null.
    explicit CSoundManager(IAudioDriver* driver);
    // Lets go of every cue and instance without stopping them, then of the driver.
    ~CSoundManager() override;

    CSoundManager(const CSoundManager&) = delete;
    CSoundManager& operator=(const CSoundManager&) = delete;

    // Registers the cue with a reference of its own and links it to this manager; false, and
    // nothing changed, when a cue of that name is registered already.
    bool addCue(CSoundCue* cue);
    // Takes this very object out of the playing list, then the registered cue of its name out of
    // the map, unlinking and releasing each.
    void removeCue(CSoundCue* cue);
    // The same for every registered cue and every instance of the group, without stopping them.
    void removeGroup(s32 group);
    // The same for all cues and instances.
    void removeAllCues();

    // Starts the registered cue of the name and gives the new instance, which belongs to the
    // playing list (no reference is added for the caller); null when the name is unknown, when
    // onlyIfNotPlaying is set and an instance of the name is in the list, or when the cue does not
    // start. A fade-in of 0 takes the group's fadeInTime.
    CSoundCue* playCue(core::CNameId name, bool onlyIfNotPlaying, s32 fadeInMs);
    // Stops the oldest instance of the name; a fade-out of 0 takes its group's fadeOutTime.
    void stopCue(core::CNameId name, s32 fadeOutMs);
    // Stops every instance of the group (of every group for -1) at once; the next update removes
    // them and sends their finish events.
    void stopGroup(s32 group);
    // Pauses or resumes every instance of the group. For a group other than -1 the flag is also
    // kept, so that later instances of the group start paused.
    void setGroupPaused(bool paused, s32 group);
    // Stores the group's volume (the master factor for -1) and recomputes the affected cues.
    void setGroupVolume(f32 volume, s32 group);
    f32 getGroupVolume(s32 group);
    // The group's record, made with its defaults when absent; callers change it in place.
    SSoundGroupSettings& getGroupSettings(s32 group);
    // Whether an instance of the name is in the playing list, whatever its state.
    bool isCuePlaying(core::CNameId name) const;
    bool isGroupPlaying(s32 group) const;
    // Appends the name to the queue of cues that start, one at a time, when nothing plays.
    void enqueueCue(core::CNameId name);

    // The admission test of a new instance of the cue (which may stop the group's oldest).
    bool canPlay(CSoundCue* cue);
    // Appends the instance with a reference of its own; null is ignored.
    void addPlayingInstance(CSoundCue* instance);
    // Takes the first entry of the instance out of the list, keeping the order of the others, and
    // drops the list's reference.
    void removeInstance(CSoundCue* instance);
    // Every registered cue, then every instance, of the group (all of them for -1) recomputes its
    // effective volume.
    void recomputeGroupVolume(s32 group);

    // Advances every instance; an instance that ended gets its finish event (and, with
    // TrackPlayStates, the event goes to the finish receiver) and leaves the list. When nothing
    // plays afterwards, the first queued cue starts.
    virtual bool OnEventSystemFlowUpdate(CEventSystemFlowUpdate* event);
    virtual bool OnEventSystemDeviceAudioDriverRelease(CEventSystemDeviceAudioDriverRelease* event);
    virtual bool OnEventSystemDeviceAudioDriverCreate(CEventSystemDeviceAudioDriverCreate* event);

    // Where finish events of cues with TrackPlayStates go: the device, which offers them to its own
    // handling and then to its handlers that take sound events. No reference is held: the device
    // owns the manager.
    void setFinishEventReceiver(IEventHandler* receiver) { m_finishReceiver = receiver; }

    IAudioDriver* getAudioDriver() const { return m_audioDriver; }
    // The registered cue of the name, or null; no reference is added.
    CSoundCue* findCue(core::CNameId name) const;
    u32 getCueCount() const { return m_cues.size(); }
    const core::CArray<CSoundCue*>& getPlayingInstances() const { return m_playing; }
    const core::CArray<core::CNameId>& getQueuedCues() const { return m_queue; }

private:
    // Takes the entry at the index out of the list, unlinking and releasing its instance.
    void dropPlayingAt(u32 index);

    IAudioDriver* m_audioDriver;
    core::CMap<s32, SSoundGroupSettings> m_groups;
    core::CMap<s32, CSoundCue*> m_cues;
    // Names played that no pack holds, each warned about once.
    core::CMap<s32, bool> m_unknownCues;
    core::CArray<CSoundCue*> m_playing;
    core::CArray<core::CNameId> m_queue;
    IEventHandler* m_finishReceiver = nullptr;
};

} // namespace krv::sound
