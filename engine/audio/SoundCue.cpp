/*
 * Loads a sound cue from XML, clones it into playing instances and takes each instance through its
 * fades until its variant ends. play() runs on the registered cue: it asks the manager, clones,
 * starts one variant and puts the clone in the manager's playing list, and the manager then calls
 * update() on the clone. m_currentVariant links the methods: -1 means nothing plays, any other
 * value must be a valid index into m_variants. updateVolume() writes to all the variants, fades
 * only to the current one.
 */
#include "engine/audio/SoundCue.h"

#include <cmath>
#include <new>

#include "engine/audio/AudioDriver.h"
#include "engine/audio/Sound.h"
#include "engine/audio/SoundManager.h"
#include "engine/audio/SoundProcessor.h"
#include "engine/content/ContentManager.h"
#include "engine/core/EngineServices.h"
#include "engine/core/Event.h"
#include "engine/core/Random.h"
#include "engine/io/XmlReader.h"

namespace krv::sound
{

namespace
{

// The audio driver that loads this manager's sounds: the one its 'isnd' processor holds, which
// follows the device's driver events.
IAudioDriver* findAudioDriver(content::CContentManager* contentManager)
{
    // A null driver does not stop the loading: readXml then leaves the streaming threshold alone.
    if (contentManager == nullptr || contentManager->getProcessorsManager() == nullptr)
    {
        return nullptr;
    }
    auto* processor = dynamic_cast<content::CSoundProcessor*>(
        contentManager->getProcessorsManager()->getProcessor(content::ECT_SOUND));
    return processor != nullptr ? processor->getAudioDriver() : nullptr;
}

} // namespace

CSoundCue::CSoundCue(core::CNameId name) : m_name(name)
{
    setCategoryMask(EVENT_CATEGORY_SOUND);
    m_effectiveVolume = m_volume;
}

CSoundCue::~CSoundCue()
{
    // The list owns one reference per entry, taken over in readXml or clone().
    for (u32 i = 0; i < m_variants.size(); ++i)
    {
        m_variants[i]->release();
    }
    m_variants.clear();
}

void CSoundCue::readXml(io::IXmlDocumentReader* reader, content::CContentManager* contentManager)
{
    static const core::CStringW groupAttribute(u"GroupID");
    static const core::CStringW volumeAttribute(u"Vol");
    static const core::CStringW loopAttribute(u"Loop");
    static const core::CStringW trackAttribute(u"TrackPlayStates");
    static const core::CStringW streamingAttribute(u"StreamingType");
    static const core::CStringW soundElement(u"Sound");
    static const core::CStringW cueElement(u"SoundCue");
    static const core::CStringW fileAttribute(u"Filename");
    static const core::CStringW trueText(u"true");

    if (reader == nullptr)
    {
        return;
    }
    m_group = reader->getAttributeInt(groupAttribute, -1);
    // Only the cue's own volume is read; the effective volume follows when updateVolume() runs, as
    // it does in addCue.
    m_volume = reader->getAttributeFloat(volumeAttribute, 1.0f);
    m_loop = reader->getAttributeValue(loopAttribute) == trueText;
    m_trackPlayStates = reader->getAttributeValue(trackAttribute) == trueText;

    // The streaming type only decides how this cue's variants are loaded.
    IAudioDriver* driver = findAudioDriver(contentManager);
    u32 threshold = 0;
    s32 streamingType = 0;
    if (driver != nullptr)
    {
        // The threshold belongs to the driver, not to this cue, so the old value is kept here and
        // put back after the loop. Types 1 and 2 move it to the two ends of its range; other
        // values leave it alone.
        threshold = driver->getStreamingThreshold();
        streamingType = reader->getAttributeInt(streamingAttribute, 0);
        if (streamingType == 1)
        {
            driver->setStreamingThreshold(0);
        }
        else if (streamingType == 2)
        {
            driver->setStreamingThreshold(0xFFFFFFFFu);
        }
    }

    // A self-closing cue has no closing tag of its own: reading on would take the sounds of the
    // cues after it.
    if (!reader->isEmptyElement())
    {
        while (reader->read())
        {
            const io::EXmlNodeType type = reader->getNodeType();
            if (type == io::XNT_ELEMENT_END && reader->getNodeName() == cueElement)
            {
                break;
            }
            // Without a content manager the loop still reads on to the closing tag, so the reader
            // ends in the same place either way.
            if (type != io::XNT_ELEMENT || reader->getNodeName() != soundElement || contentManager == nullptr)
            {
                continue;
            }
            content::IContentObject* object = contentManager->getContent(
                content::ECT_SOUND, reader->getAttributeValue(fileAttribute), true);
            if (ISound* sound = dynamic_cast<ISound*>(object))
            {
                // The reference from getContent passes to the list; content of another type is
                // given back below.
                m_variants.pushBack(sound);
            }
            else if (object != nullptr)
            {
                object->release();
            }
        }
    }

    // Nothing returns between the change and this point, so later loads see the driver's own
    // threshold again.
    if (driver != nullptr && streamingType != 0)
    {
        driver->setStreamingThreshold(threshold);
    }
}

CSoundCue* CSoundCue::play(s32 fadeInMs)
{
    // canPlay is more than a query: it may stop the group's oldest instance to make room, so ask
    // it only when a play is to follow.
    if (m_manager == nullptr || !m_manager->canPlay(this))
    {
        return nullptr;
    }
    CSoundCue* instance = clone(m_manager);
    if (instance == nullptr)
    {
        return nullptr;
    }
    if (!instance->startVariant())
    {
        instance->release();
        return nullptr;
    }
    if (fadeInMs > 0)
    {
        // The variant already plays at the volume clone() gave it, so it is silenced here and
        // update() raises it step by step.
        instance->m_fadeDuration = fadeInMs;
        instance->m_fadeState = ESF_IN;
        instance->m_fadeTime = 0;
        instance->m_variants[static_cast<u32>(instance->m_currentVariant)]->setVolume(0.0f);
    }
    // The variant is started first and paused afterwards, so that lifting the group's pause can
    // resume it.
    if (m_manager->getGroupSettings(m_group).paused)
    {
        instance->setPaused(true);
    }
    m_manager->addPlayingInstance(instance);
    // The playing list now holds its own reference. The returned pointer is good only while that
    // one lasts, so a caller that keeps it needs a reference too.
    instance->release();
    return instance;
}

void CSoundCue::stop(s32 fadeOutMs)
{
    if (m_currentVariant < 0)
    {
        return;
    }
    ISound* sound = m_variants[static_cast<u32>(m_currentVariant)];
    // m_playTime grows only in update(), so an instance stopped before its first updates add up to
    // 50 ms is cut off without a fade.
    if (fadeOutMs > 0 && m_playTime >= 50 && sound->getState() != ESS_PAUSED)
    {
        if (m_fadeState == ESF_NONE)
        {
            m_fadeDuration = fadeOutMs;
            m_fadeTime = fadeOutMs;
        }
        else if (m_fadeState == ESF_IN)
        {
            // The fade-out starts from the level the fade-in had reached.
            const f32 level =
                m_fadeDuration > 0 ? static_cast<f32>(m_fadeTime) / static_cast<f32>(m_fadeDuration) : 1.0f;
            // The level must be taken before the duration is overwritten. For example, 200 ms into
            // a 1000 ms fade-in gives 0.2; a 500 ms fade-out then starts with 100 ms left, again a
            // level of 0.2, and is over after those 100 ms.
            m_fadeDuration = fadeOutMs;
            m_fadeTime = static_cast<s32>(std::floor(static_cast<f32>(fadeOutMs) * level + 0.5f));
        }
        m_fadeState = ESF_OUT;
        return;
    }
    m_fadeState = ESF_NONE;
    sound->stop();
    // From here getPlayState() reports stopped, and the manager's next update announces the end
    // and drops the instance.
    m_currentVariant = -1;
}

void CSoundCue::update(s32 elapsedMs)
{
    if (m_currentVariant < 0)
    {
        return;
    }
    m_playTime += static_cast<u32>(elapsedMs);
    ISound* sound = m_variants[static_cast<u32>(m_currentVariant)];
    switch (m_fadeState)
    {
        case ESF_NONE:
            if (sound->getState() != ESS_STOPPED)
            {
                return;
            }
            // Cleared before the restart, so that when startVariant() fails the instance counts as
            // ended instead of pointing at a silent sound.
            m_currentVariant = -1;
            // A single variant loops by itself through its sound's own flag. With several, each
            // end leads to a new random pick, which may be the same variant again.
            if (m_loop)
            {
                startVariant();
            }
            return;
        case ESF_IN:
            m_fadeTime += elapsedMs;
            if (m_fadeTime < m_fadeDuration)
            {
                setFadeVolume(m_fadeTime, m_fadeDuration);
            }
            else
            {
                // The last step sets the effective volume directly, since the time may have run
                // past the duration: 1020 of 1000 ms would be too loud.
                m_fadeState = ESF_NONE;
                sound->setVolume(m_effectiveVolume);
            }
            return;
        case ESF_OUT:
            m_fadeTime -= elapsedMs;
            if (m_fadeTime > 0)
            {
                setFadeVolume(m_fadeTime, m_fadeDuration);
            }
            else
            {
                sound->stop();
                m_currentVariant = -1;
                m_fadeState = ESF_NONE;
            }
            return;
        default:
            return;
    }
}

// Needs a current variant and a whole above 0; play() and stop() start fades only with a positive
// duration. An effective volume of 0.8 at 250 of 1000 ms gives 0.2.
void CSoundCue::setFadeVolume(s32 part, s32 whole)
{
    m_variants[static_cast<u32>(m_currentVariant)]->setVolume(m_effectiveVolume * static_cast<f32>(part) /
                                                              static_cast<f32>(whole));
}

s32 CSoundCue::getPlayState() const
{
    if (m_currentVariant < 0)
    {
        return ESS_STOPPED;
    }
    // A sound that has run out still counts as playing until update() notices it and clears the
    // index or starts another variant.
    return m_variants[static_cast<u32>(m_currentVariant)]->getState() == ESS_PAUSED ? ESS_PAUSED
                                                                                    : ESS_PLAYING;
}

void CSoundCue::setPaused(bool paused)
{
    if (m_currentVariant >= 0)
    {
        m_variants[static_cast<u32>(m_currentVariant)]->pause(paused);
    }
}

void CSoundCue::setVolume(f32 volume)
{
    m_volume = volume;
    updateVolume();
}

void CSoundCue::setLooping(bool looping)
{
    m_loop = looping;
    // With several variants the sounds are left alone: one that looped by itself would never end,
    // and update() could not move on to another.
    if (m_variants.size() == 1)
    {
        m_variants[0]->setLooping(looping);
    }
}

void CSoundCue::setGroup(s32 group)
{
    m_group = group;
    updateVolume();
}

void CSoundCue::updateVolume()
{
    m_effectiveVolume = m_volume;
    if (m_manager != nullptr)
    {
        m_effectiveVolume *= m_manager->getGroupVolume(-1);
        // Group -1 is the master record, already applied above; without this check its factor
        // would count twice. A cue at 0.5 with master 0.8 and group 0.5 ends up at 0.2.
        if (m_group != -1)
        {
            m_effectiveVolume *= m_manager->getGroupVolume(m_group);
        }
    }
    for (u32 i = 0; i < m_variants.size(); ++i)
    {
        m_variants[i]->setVolume(m_effectiveVolume);
    }
}

CSoundCue* CSoundCue::clone(CSoundManager* manager) const
{
    CSoundCue* copy = new (std::nothrow) CSoundCue(m_name);
    if (copy == nullptr)
    {
        return nullptr;
    }
    copy->m_manager = manager;
    copy->m_group = m_group;
    copy->m_volume = m_volume;
    copy->m_loop = m_loop;
    copy->m_trackPlayStates = m_trackPlayStates;
    for (u32 i = 0; i < m_variants.size(); ++i)
    {
        if (ISound* sound = m_variants[i]->clone())
        {
            copy->m_variants.pushBack(sound);
        }
    }
    // Comes last because it reads the manager, group and volume and writes to the copied variants.
    copy->updateVolume();
    return copy;
}

bool CSoundCue::startVariant()
{
    const u32 count = m_variants.size();
    if (count == 0)
    {
        return false;
    }
    u32 index = 0;
    if (count == 1)
    {
        m_variants[0]->setLooping(m_loop);
    }
    else
    {
        // The remainder keeps the index below the count: a random 7 with 3 variants picks index 1.
        index = CEngineServices::instance().getRandomGenerator()->next() % count;
    }
    // No other variant is tried on failure. Both callers come here with m_currentVariant at -1, so
    // the cue then stays stopped.
    if (!m_variants[index]->play())
    {
        return false;
    }
    m_currentVariant = static_cast<s32>(index);
    return true;
}

} // namespace krv::sound
