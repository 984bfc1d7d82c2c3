#pragma once

// A recording audio driver over an in-memory file system, and a fixture that wires it into a
// content manager and a sound manager the way the device does, so that sound packs load and cues
// play with fixed frame times and every call on a sound shows in one log, in order.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/audio/NullAudioDriver.h"
#include "engine/audio/Sound.h"
#include "engine/audio/SoundCue.h"
#include "engine/audio/SoundEvents.h"
#include "engine/audio/SoundManager.h"
#include "engine/audio/SoundPack.h"
#include "engine/audio/SoundProcessorsRegistration.h"
#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/core/Event.h"
#include "engine/device/DeviceParameters.h"
#include "engine/io/InputFile.h"
#include "tests/support/MemoryFileSystem.h"

namespace krv::test
{

using CAudioLog = std::vector<std::string>;

// The file name without folders and extension: "sounds/music/menu.ogg" is "menu".
inline std::string soundName(const core::CStringW& path)
{
    std::string name;
    for (u32 i = 0; i < path.length(); ++i)
    {
        const char16_t c = path.cStr()[i];
        if (c == u'/' || c == u'\\')
            name.clear();
        else
            name += static_cast<char>(c);
    }
    return name.substr(0, name.find('.'));
}

// A sound that writes what is done to it into the shared log as "<name> <call>". Copies are named
// "<name>#<n>". It plays until the test ends it; a looping sound never ends by itself.
class CRecordingSound : public sound::ISound
{
public:
    CRecordingSound(const content::SContentKey& key, std::string name, CAudioLog* log)
        : sound::ISound(key), name(std::move(name)), log(log)
    {
        contentFlags = content::ECOF_UNCACHED;
    }

    sound::ISound* clone() override
    {
        if (failClone)
            return nullptr;
        auto* copy = new CRecordingSound(contentKey, name + "#" + std::to_string(++copies), log);
        copy->failPlay = failPlay;
        copy->volume = volume;
        copy->looping = looping;
        made.push_back(copy);
        return copy;
    }
    s32 getState() override { return state; }
    bool play() override
    {
        note("play");
        if (failPlay)
            return false;
        state = sound::ESS_PLAYING;
        return true;
    }
    void stop() override
    {
        note("stop");
        state = sound::ESS_STOPPED;
    }
    void pause(bool paused) override
    {
        note(paused ? "pause" : "resume");
        if (state != sound::ESS_STOPPED)
            state = paused ? sound::ESS_PAUSED : sound::ESS_PLAYING;
    }
    f32 getVolume() override { return volume; }
    void setVolume(f32 value) override { volume = value; }
    bool isLooping() override { return looping; }
    void setLooping(bool value) override { looping = value; }

    // The data ran out: a looping sound starts over instead.
    void reachEnd()
    {
        if (!looping)
            state = sound::ESS_STOPPED;
    }

    std::string name;
    CAudioLog* log;
    s32 state = sound::ESS_STOPPED;
    f32 volume = 1.0f;
    bool looping = false;
    bool failPlay = false;
    bool failClone = false;
    u32 copies = 0;
    // The copies made from this sound (not owned).
    std::vector<CRecordingSound*> made;

private:
    void note(const char* call)
    {
        if (log != nullptr)
            log->push_back(name + " " + call);
    }
};

// Makes a recording sound for every file it is handed, noting the streaming threshold in force.
class CRecordingAudioDriver : public sound::CNullAudioDriver
{
public:
    CRecordingAudioDriver(io::IVirtualFileSystem* fileSystem, CAudioLog* log)
        : sound::CNullAudioDriver(SAudioParameters(), fileSystem, nullptr), log(log)
    {
    }

    sound::ISound* createSound(io::IInputFile* file, const content::SContentKey& key) override
    {
        if (file == nullptr)
            return nullptr;
        const std::string name = soundName(file->getFileName());
        thresholds.push_back(name + " " + std::to_string(getStreamingThreshold()));
        auto* sound = new CRecordingSound(key, name, log);
        made.push_back(sound);
        return sound;
    }

    CAudioLog* log;
    std::vector<std::string> thresholds;
    std::vector<CRecordingSound*> made;
};

// Takes the events it is offered and keeps their type ids and instances.
class CFinishRecorder : public IEventHandler
{
public:
    CFinishRecorder() { setCategoryMask(EVENT_CATEGORY_SOUND); }
    bool onEvent(CEvent* event) override
    {
        ids.push_back(event->getTypeId());
        if (event->getTypeId() == CEventSoundFinish::staticTypeId())
            instances.push_back(static_cast<CEventSoundFinish*>(event)->sound);
        return false;
    }
    std::vector<s32> ids;
    std::vector<sound::CSoundCue*> instances;
};

class AudioTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fileSystem = new CMemoryFileSystem();
        driver = new CRecordingAudioDriver(fileSystem, &log);
        processors = new content::CContentProcessorsManager();
        sound::registerSoundProcessors(*processors, driver, fileSystem);
        contentManager = new content::CContentManager(nullptr, fileSystem, processors);
        soundManager = new sound::CSoundManager(driver);
        soundManager->setFinishEventReceiver(&receiver);
    }
    void TearDown() override
    {
        soundManager->release();
        contentManager->release();
        processors->release();
        driver->release();
        fileSystem->release();
    }

    // Adds the pack under "sounds/SoundPack.xml" with an empty sound file for every name given.
    void addPack(const std::string& xml, const std::vector<std::u16string>& soundFiles)
    {
        fileSystem->add(u"sounds/SoundPack.xml", xml);
        for (const std::u16string& file : soundFiles)
            fileSystem->add(file, "RIFF");
    }

    sound::CSoundPack* loadPack()
    {
        content::IContentObject* object = contentManager->getContent(
            content::ECT_SOUND_PACK, core::CStringW(u"sounds/SoundPack.xml"), false);
        auto* pack = dynamic_cast<sound::CSoundPack*>(object);
        if (pack == nullptr && object != nullptr)
            object->release();
        return pack;
    }

    // Loads the pack, registers its cues and lets the pack go, as the game does.
    void registerPack(const std::string& xml, const std::vector<std::u16string>& soundFiles)
    {
        addPack(xml, soundFiles);
        sound::CSoundPack* pack = loadPack();
        ASSERT_NE(pack, nullptr);
        pack->registerCues(soundManager);
        pack->release();
    }

    // One frame update of the given milliseconds.
    void update(s32 ms)
    {
        CEventSystemFlowUpdate event(ms);
        soundManager->onEvent(&event);
    }
    void updateFor(s32 totalMs, s32 stepMs)
    {
        for (s32 t = 0; t < totalMs; t += stepMs)
            update(stepMs);
    }

    sound::CSoundCue* play(const char* name, bool onlyIfNotPlaying = false, s32 fadeInMs = 0)
    {
        return soundManager->playCue(core::CNameId(core::CString(name)), onlyIfNotPlaying, fadeInMs);
    }

    // The variant sound that an instance plays.
    static CRecordingSound* current(sound::CSoundCue* instance)
    {
        if (instance == nullptr || instance->getCurrentVariant() < 0)
            return nullptr;
        return static_cast<CRecordingSound*>(
            instance->getVariant(static_cast<u32>(instance->getCurrentVariant())));
    }

    CAudioLog takeLog()
    {
        CAudioLog taken = log;
        log.clear();
        return taken;
    }

    CAudioLog log;
    CMemoryFileSystem* fileSystem = nullptr;
    CRecordingAudioDriver* driver = nullptr;
    content::CContentProcessorsManager* processors = nullptr;
    content::CContentManager* contentManager = nullptr;
    sound::CSoundManager* soundManager = nullptr;
    CFinishRecorder receiver;
};

} // namespace krv::test
