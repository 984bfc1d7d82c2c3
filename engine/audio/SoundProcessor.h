#pragma once

#include "engine/content/ContentProcessor.h"

namespace krv::sound
{
class IAudioDriver;
} // namespace krv::sound

namespace krv::content
{

// 'isnd': a sound made by the audio driver from the file; none without an audio driver. The
// device's audio driver events hand it the new driver (13) and take the old one away (12); on 12
// it also lets go of every cached sound (sounds are normally uncached, so there are none). Its
// device bit is set; its priority is 1.
class CSoundProcessor : public IContentProcessor
{
public:
    // Takes a reference on the driver (null allowed).
    explicit CSoundProcessor(sound::IAudioDriver* audioDriver);
    ~CSoundProcessor() override;

    CSoundProcessor(const CSoundProcessor&) = delete;
    CSoundProcessor& operator=(const CSoundProcessor&) = delete;

    s32 getPriority() const override { return 1; }
    u32 getContentType() const override { return ECT_SOUND; }
    // Without an audio driver no sound is made, whatever the file holds.
    bool canLoad() const override { return m_audioDriver != nullptr; }
    IContentObject* load(IContentManager* manager, io::IInputFile* file, const SContentKey& key) override;
    // Sounds are not written: false.
    bool save(IContentManager* manager, IContentObject* object, io::IOutputFile* file,
              void* saveParameter) override;
    void onContentEvent(CEvent* event, CContentCacheMap& cachedObjects) override;

    bool OnEventSystemDeviceAudioDriverRelease(CEventSystemDeviceAudioDriverRelease* event) override;
    bool OnEventSystemDeviceAudioDriverCreate(CEventSystemDeviceAudioDriverCreate* event) override;

    // The driver of the moment, or null; no reference is added.
    sound::IAudioDriver* getAudioDriver() const { return m_audioDriver; }

private:
    sound::IAudioDriver* m_audioDriver;
};

} // namespace krv::content
