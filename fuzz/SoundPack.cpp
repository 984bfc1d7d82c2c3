// Reads the bytes as "sounds/SoundPack.xml" through the content manager, with a driver whose sounds
// play until a few frames have passed, registers the cues with a sound manager and plays, fades,
// pauses and stops every cue over fixed frame times. Every variant names one of three sound files
// that exist (any other name is missing). The manager's playing list must empty once everything is
// stopped.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/audio/NullAudioDriver.h"
#include "engine/audio/Sound.h"
#include "engine/audio/SoundCue.h"
#include "engine/audio/SoundManager.h"
#include "engine/audio/SoundPack.h"
#include "engine/audio/SoundProcessorsRegistration.h"
#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/core/Event.h"
#include "engine/device/DeviceParameters.h"
#include "fuzz/FuzzSupport.h"
#include "tests/support/MemoryFileSystem.h"

using namespace krv;
using fuzz::check;

namespace
{

// Plays for a number of updates given by its file's size, then ends unless it loops.
class CShortSound : public sound::ISound
{
public:
    // The length is the number of state queries the sound lasts, so the size of the file alone
    // decides how it behaves.
    CShortSound(const content::SContentKey& key, s32 length) : sound::ISound(key), m_length(length)
    {
        contentFlags = content::ECOF_UNCACHED;
    }
    // Only the key and the length carry over. A clone starts stopped, at full volume and not
    // looping, whatever its source is doing.
    sound::ISound* clone() override { return new CShortSound(contentKey, m_length); }
    s32 getState() override
    {
        // Asking for the state is what moves time on. With length 4 the first four queries after
        // play() answer playing and the fifth answers stopped. The order of the tests matters: a
        // paused or looping sound does not use up its count.
        if (m_state == sound::ESS_PLAYING && !m_looping && ++m_asked > m_length)
            m_state = sound::ESS_STOPPED;
        return m_state;
    }
    bool play() override
    {
        m_state = sound::ESS_PLAYING;
        m_asked = 0;
        // A sound of length 0 reports that it could not start, which takes the caller through its
        // failure path.
        return m_length != 0;
    }
    void stop() override { m_state = sound::ESS_STOPPED; }
    void pause(bool paused) override
    {
        // A stopped sound must stay stopped, otherwise resuming a group would start sounds that
        // had already ended. The query count is kept over a pause.
        if (m_state != sound::ESS_STOPPED)
            m_state = paused ? sound::ESS_PAUSED : sound::ESS_PLAYING;
    }
    f32 getVolume() override { return m_volume; }
    void setVolume(f32 volume) override { m_volume = volume; }
    bool isLooping() override { return m_looping; }
    void setLooping(bool looping) override { m_looping = looping; }

private:
    s32 m_length;
    s32 m_state = sound::ESS_STOPPED;
    s32 m_asked = 0;
    f32 m_volume = 1.0f;
    bool m_looping = false;
};

class CShortSoundDriver : public sound::CNullAudioDriver
{
public:
    explicit CShortSoundDriver(io::IVirtualFileSystem* fileSystem)
        : sound::CNullAudioDriver(SAudioParameters(), fileSystem, nullptr)
    {
    }
    sound::ISound* createSound(io::IInputFile* file, const content::SContentKey& key) override
    {
        // A file that could not be opened gives no sound instead of one with an invented length.
        return file != nullptr ? new CShortSound(key, file->getSize()) : nullptr;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    fuzz::quietLogger();

    test::CMemoryFileSystem* fileSystem = new test::CMemoryFileSystem();
    // The size is passed explicitly so that zero bytes in the input stay part of the document.
    fileSystem->add(u"sounds/SoundPack.xml", std::string(reinterpret_cast<const char*>(data), size));
    // The contents matter only by their size: these three sounds get the lengths 0, 4 and 8.
    fileSystem->add(u"sounds/a.wav", "");
    fileSystem->add(u"sounds/b.wav", "RIFF");
    fileSystem->add(u"sounds/music/c.ogg", "OggS....");
    CShortSoundDriver* driver = new CShortSoundDriver(fileSystem);
    content::CContentProcessorsManager* processors = new content::CContentProcessorsManager();
    sound::registerSoundProcessors(*processors, driver, fileSystem);
    content::CContentManager* manager = new content::CContentManager(nullptr, fileSystem, processors);
    sound::CSoundManager* sounds = new sound::CSoundManager(driver);

    content::IContentObject* object =
        manager->getContent(content::ECT_SOUND_PACK, core::CStringW(u"sounds/SoundPack.xml"), false);
    // Any input, even one that is not XML, must still yield a pack.
    check(object != nullptr);
    sound::CSoundPack* pack = dynamic_cast<sound::CSoundPack*>(object);
    check(pack != nullptr);
    check(driver->getStreamingThreshold() == sound::CNullAudioDriver::DEFAULT_STREAMING_THRESHOLD);

    // The groups the cues name get limits, fades and policies from their number.
    for (u32 i = 0; i < pack->getCueCount(); ++i)
    {
        const s32 group = pack->getCue(i)->getGroup();
        sound::SSoundGroupSettings& settings = sounds->getGroupSettings(group);
        // Made unsigned first, so that a negative group gives no negative remainder. Group 91 gets
        // 3 instances, policy 1 and fades of 50 and 50; group -1 gets 3, policy 0 and fades of 150
        // and 150.
        const u32 bits = static_cast<u32>(group);
        settings.maxInstances = bits % 4;
        settings.limitPolicy = static_cast<s32>(bits / 4 % 3);
        settings.fadeInTime = static_cast<s32>(bits / 16 % 4) * 50;
        settings.fadeOutTime = static_cast<s32>(bits / 64 % 4) * 50;
    }
    pack->registerCues(sounds);

    for (u32 round = 0; round < 3; ++round)
    {
        for (u32 i = 0; i < pack->getCueCount(); ++i)
        {
            sound::CSoundCue* cue = pack->getCue(i);
            // No instance is an allowed outcome, so only those returned are checked.
            if (sound::CSoundCue* instance = sounds->playCue(cue->getName(), round == 2, 0))
            {
                check(instance->getManager() == sounds);
                if (round == 1)
                    instance->stop(100);
            }
            sounds->enqueueCue(cue->getName());
            // One frame passes per cue, of 10, 30 and 50 in the three rounds, so starts, fades and
            // ends overlap.
            CEventSystemFlowUpdate update(static_cast<s32>(10 + 20 * round));
            sounds->onEvent(&update);
        }
        // Round 0 pauses group -1; rounds 1 and 2 resume groups 0 and 1. The volume goes 0, 0.5,
        // 1.
        sounds->setGroupPaused(round == 0, static_cast<s32>(round) - 1);
        sounds->setGroupVolume(0.5f * static_cast<f32>(round), -1);
    }
    sounds->setGroupPaused(false, -1);
    sounds->removeGroup(0);
    // The cues are taken away before the stop, so instances may outlive their registration.
    pack->unregisterCues(sounds);
    sounds->stopGroup(-1);
    CEventSystemFlowUpdate last(10);
    sounds->onEvent(&last);
    // Fade-out times reach 150, yet the single frame of 10 after the stop must be enough to empty
    // the list.
    check(sounds->getPlayingInstances().size() == 0);

    // The users go before what they were built on: the sound manager and the processors before the
    // driver, and the file system last.
    pack->release();
    sounds->release();
    manager->release();
    processors->release();
    driver->release();
    fileSystem->release();
    return 0;
}
