/*
 * Holds the registered cues by name id, the playing instances, the settings of each group and a
 * queue of cue names. playCue finds a cue and calls its play(), which comes back through canPlay
 * for the limits and addPlayingInstance to join the list. The flow update event then advances the
 * instances, announces and drops the ended ones and, once nothing plays, starts the next queued
 * cue. The cue map and the playing list each own a reference to their entries.
 */
#include "engine/audio/SoundManager.h"

#include "engine/audio/AudioDriver.h"
#include "engine/audio/SoundCue.h"
#include "engine/audio/SoundEvents.h"
#include "engine/core/Event.h"
#include "engine/core/Logger.h"

namespace krv::sound
{

CEventHandlerTable& CSoundManager::getEventTable()
{
    // Built once, on the first call, on top of the base class's table.
    static CEventHandlerTable table(IEventHandler::getEventTable(),
                                    [](CEventHandlerTable& own)
                                    {
                                        own.add<&CSoundManager::OnEventSystemFlowUpdate>();
                                        own.add<&CSoundManager::OnEventSystemDeviceAudioDriverRelease>();
                                        own.add<&CSoundManager::OnEventSystemDeviceAudioDriverCreate>();
                                    });
    return table;
}

CSoundManager::CSoundManager(IAudioDriver* driver) : m_audioDriver(driver)
{
    IReferenceCounted::addReferenceIfNotNull(m_audioDriver);
    setCategoryMask(EVENT_CATEGORY_DEVICE | EVENT_CATEGORY_SYSTEM_FLOW);
}

CSoundManager::~CSoundManager()
{
    // Cues and instances go first, so the manager still holds its driver reference while it lets
    // go of their sounds.
    removeAllCues();
    safeDrop(m_audioDriver);
}

bool CSoundManager::addCue(CSoundCue* cue)
{
    // Names are unique: a second cue of the same name is refused and the first one stays.
    if (cue == nullptr || m_cues.findNode(cue->getName().getId()) != nullptr)
    {
        return false;
    }
    m_cues.insert(cue->getName().getId(), cue);
    cue->addReference();
    // The manager has to be set before updateVolume(), which takes the master and group factors
    // from it.
    cue->setManager(this);
    cue->updateVolume();
    return true;
}

void CSoundManager::dropPlayingAt(u32 index)
{
    CSoundCue* instance = m_playing[index];
    // Erased in place: stopCue and the stop-oldest policy rely on the list staying oldest first.
    m_playing.erase(index);
    // Someone else may still hold the instance, so its link is cleared before the release and
    // cannot outlive the manager.
    instance->setManager(nullptr);
    instance->release();
}

void CSoundManager::removeCue(CSoundCue* cue)
{
    if (cue == nullptr)
    {
        return;
    }
    // The name is read now and a reference taken because the cue may be an instance that only the
    // playing list keeps alive. After the release below it is not touched again.
    const s32 name = cue->getName().getId();
    cue->addReference();
    for (u32 i = 0; i < m_playing.size();)
    {
        if (m_playing[i] == cue)
        {
            // The next entry moves into this slot, so the index stays where it is.
            dropPlayingAt(i);
        }
        else
        {
            ++i;
        }
    }
    cue->release();
    // The lookup goes by name, so passing a playing instance also removes the cue registered under
    // that name. Other instances of the cue play on.
    if (auto* node = m_cues.findNode(name))
    {
        CSoundCue* registered = node->value;
        m_cues.erase(node);
        registered->setManager(nullptr);
        registered->release();
    }
}

void CSoundManager::removeGroup(s32 group)
{
    for (auto it = m_cues.begin(); it != m_cues.end();)
    {
        CSoundCue* cue = it.getNode()->value;
        if (cue->getGroup() != group)
        {
            ++it;
            continue;
        }
        it = m_cues.erase(it);
        cue->setManager(nullptr);
        cue->release();
    }
    for (u32 i = 0; i < m_playing.size();)
    {
        if (m_playing[i]->getGroup() == group)
        {
            dropPlayingAt(i);
        }
        else
        {
            ++i;
        }
    }
}

void CSoundManager::removeAllCues()
{
    while (!m_cues.empty())
    {
        auto it = m_cues.begin();
        CSoundCue* cue = it.getNode()->value;
        m_cues.erase(it);
        cue->setManager(nullptr);
        cue->release();
    }
    // Taken from the back, so no entries have to move.
    while (m_playing.size() != 0)
    {
        dropPlayingAt(m_playing.size() - 1);
    }
}

CSoundCue* CSoundManager::findCue(core::CNameId name) const
{
    const auto* node = m_cues.findNode(name.getId());
    return node != nullptr ? node->value : nullptr;
}

CSoundCue* CSoundManager::playCue(core::CNameId name, bool onlyIfNotPlaying, s32 fadeInMs)
{
    if (onlyIfNotPlaying && isCuePlaying(name))
    {
        return nullptr;
    }
    CSoundCue* cue = findCue(name);
    if (cue == nullptr)
    {
        // A misspelt or missing cue would otherwise be silent; one line per name is enough to find it.
        if (name.getId() != -1 && m_unknownCues.insert(name.getId(), true).inserted)
        {
            core::logLine(core::LogWarning, "CSoundManager: no sound cue named \"%s\"", name.str().cStr());
        }
        return nullptr;
    }
    // Only 0 asks for the group's default. A negative value is passed on and means no fade,
    // because play() fades only above 0.
    if (fadeInMs == 0)
    {
        fadeInMs = getGroupSettings(cue->getGroup()).fadeInTime;
    }
    return cue->play(fadeInMs);
}

void CSoundManager::stopCue(core::CNameId name, s32 fadeOutMs)
{
    for (u32 i = 0; i < m_playing.size(); ++i)
    {
        CSoundCue* instance = m_playing[i];
        if (instance->getName() != name)
        {
            continue;
        }
        if (fadeOutMs == 0)
        {
            fadeOutMs = getGroupSettings(instance->getGroup()).fadeOutTime;
        }
        // Only the first match is stopped, which is the oldest instance; others of the same name
        // play on.
        instance->stop(fadeOutMs);
        return;
    }
}

void CSoundManager::stopGroup(s32 group)
{
    for (u32 i = 0; i < m_playing.size(); ++i)
    {
        if (group == -1 || m_playing[i]->getGroup() == group)
        {
            // stop() does not touch the list. The ended instances leave it in the next update, so
            // walking by index is fine here.
            m_playing[i]->stop(0);
        }
    }
}

void CSoundManager::setGroupPaused(bool paused, s32 group)
{
    // For -1 nothing is stored: the instances playing now are paused or resumed, but later ones
    // follow only the flag of their own group.
    if (group != -1)
    {
        getGroupSettings(group).paused = paused;
    }
    for (u32 i = 0; i < m_playing.size(); ++i)
    {
        if (group == -1 || m_playing[i]->getGroup() == group)
        {
            m_playing[i]->setPaused(paused);
        }
    }
}

void CSoundManager::setGroupVolume(f32 volume, s32 group)
{
    getGroupSettings(group).volume = volume;
    recomputeGroupVolume(group);
}

f32 CSoundManager::getGroupVolume(s32 group)
{
    return getGroupSettings(group).volume;
}

SSoundGroupSettings& CSoundManager::getGroupSettings(s32 group)
{
    // Records are tree nodes: the reference stays good while other groups are added.
    return m_groups[group];
}

bool CSoundManager::isCuePlaying(core::CNameId name) const
{
    for (u32 i = 0; i < m_playing.size(); ++i)
    {
        // Being in the list is enough, so an instance that is fading out still counts as playing.
        if (m_playing[i]->getName() == name)
        {
            return true;
        }
    }
    return false;
}

bool CSoundManager::isGroupPlaying(s32 group) const
{
    for (u32 i = 0; i < m_playing.size(); ++i)
    {
        if (m_playing[i]->getGroup() == group)
        {
            return true;
        }
    }
    return false;
}

void CSoundManager::enqueueCue(core::CNameId name)
{
    // The name is not checked here; if no cue has it when its turn comes, the entry is dropped
    // without a sound.
    m_queue.pushBack(name);
}

bool CSoundManager::canPlay(CSoundCue* cue)
{
    if (cue == nullptr)
    {
        return false;
    }
    const s32 group = cue->getGroup();
    SSoundGroupSettings& settings = getGroupSettings(group);
    // A muted group starts nothing, even without a limit. Only the cue's own group is tested, so a
    // master volume of 0 refuses just the cues of group -1.
    if (settings.volume == 0.0f)
    {
        return false;
    }
    if (settings.maxInstances == 0)
    {
        return true;
    }
    // Instances that fade out or have ended do not count.
    u32 count = 0;
    CSoundCue* oldest = nullptr;
    for (u32 i = 0; i < m_playing.size(); ++i)
    {
        CSoundCue* instance = m_playing[i];
        if (instance->getGroup() != group || instance->getPlayState() == 0 || instance->isFadingOut())
        {
            continue;
        }
        // The list runs from oldest to newest, so the first counted instance is the oldest.
        if (oldest == nullptr)
        {
            oldest = instance;
        }
        ++count;
    }
    // With a limit of 2 and three instances, one of them fading out, the count is 2 and the policy
    // decides. Under policy 1 the oldest then stops or fades and no longer counts, so the new
    // instance brings the count back to 2.
    if (count < settings.maxInstances)
    {
        return true;
    }
    switch (settings.limitPolicy)
    {
        case ESLP_REFUSE:
            return false;
        case ESLP_STOP_OLDEST:
            if (oldest != nullptr)
            {
                oldest->stop(settings.fadeOutTime);
            }
            return true;
        default:
            return true;
    }
}

void CSoundManager::addPlayingInstance(CSoundCue* instance)
{
    if (instance == nullptr)
    {
        return;
    }
    // This is the list's own reference; play() gives up the one from cloning afterwards.
    instance->addReference();
    m_playing.pushBack(instance);
}

void CSoundManager::removeInstance(CSoundCue* instance)
{
    const s32 index = m_playing.linearSearch(instance);
    if (index < 0)
    {
        return;
    }
    m_playing.erase(static_cast<u32>(index));
    instance->release();
}

void CSoundManager::recomputeGroupVolume(s32 group)
{
    for (auto it = m_cues.begin(); it != m_cues.end(); ++it)
    {
        CSoundCue* cue = it.getNode()->value;
        // Group -1 holds the master factor, which is part of every cue's volume, so a change there
        // reaches all cues and instances.
        if (group == -1 || cue->getGroup() == group)
        {
            cue->updateVolume();
        }
    }
    for (u32 i = 0; i < m_playing.size(); ++i)
    {
        if (group == -1 || m_playing[i]->getGroup() == group)
        {
            m_playing[i]->updateVolume();
        }
    }
}

bool CSoundManager::OnEventSystemFlowUpdate(CEventSystemFlowUpdate* event)
{
    const s32 elapsed = event->elapsedMs;
    u32 i = 0;
    while (i < m_playing.size())
    {
        CSoundCue* instance = m_playing[i];
        instance->update(elapsed);
        if (instance->getPlayState() != 0)
        {
            ++i;
            continue;
        }
        // Kept alive, and found again afterwards: a receiver may change the list meanwhile.
        instance->addReference();
        CEventSoundFinish* finish = new CEventSoundFinish(instance);
        // The ended instance gets the event in any case, the finish receiver only when the cue
        // tracks its play states.
        instance->onEvent(finish);
        if (instance->getTrackPlayStates() && m_finishReceiver != nullptr)
        {
            m_finishReceiver->dispatch(EVENT_PHASE_SELF_THEN_CHILDREN, finish);
        }
        finish->release();
        const s32 at = m_playing.linearSearch(instance);
        // If a receiver has already removed the instance, the list's reference is gone and only
        // the one taken above is released. Otherwise the index goes to the slot where the next
        // entry now stands.
        if (at >= 0)
        {
            m_playing.erase(static_cast<u32>(at));
            instance->release();
            i = static_cast<u32>(at);
        }
        instance->release();
    }

    if (m_playing.size() == 0 && m_queue.size() != 0)
    {
        const core::CNameId name = m_queue[0];
        // Taken off before the cue is tried, so a name that is unknown or refused cannot block the
        // queue. At most one cue starts per update.
        m_queue.erase(0);
        if (CSoundCue* cue = findCue(name))
        {
            cue->play(getGroupSettings(cue->getGroup()).fadeInTime);
        }
    }
    return false;
}

bool CSoundManager::OnEventSystemDeviceAudioDriverRelease(CEventSystemDeviceAudioDriverRelease*)
{
    safeDrop(m_audioDriver);
    return false;
}

bool CSoundManager::OnEventSystemDeviceAudioDriverCreate(CEventSystemDeviceAudioDriverCreate* event)
{
    // A driver may still be held if no release event came before, so it is let go first.
    safeDrop(m_audioDriver);
    m_audioDriver = event->driver;
    IReferenceCounted::addReferenceIfNotNull(m_audioDriver);
    return false;
}

} // namespace krv::sound
