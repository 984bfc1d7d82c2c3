#pragma once

#include "engine/audio/AudioDriver.h"

namespace krv
{
struct SAudioParameters;
class CSoundDecoderRegistry;
} // namespace krv

namespace krv::io
{
class IVirtualFileSystem;
} // namespace krv::io

namespace krv::sound
{

// The audio driver of type 0, named "Null audio device": it makes no sounds at all, so every
// 'isnd' request fails and every cue reads without variants. It is also the base of the OpenAL
// driver, which keeps the file system, the decoder registry and the threshold here. It logs
// nothing. Its category mask is device and flow.
class CNullAudioDriver : public IAudioDriver
{
public:
    // The streaming threshold at construction, in bytes.
    static constexpr u32 DEFAULT_STREAMING_THRESHOLD = 0x40000;

    // Takes a reference on the file system and the decoder registry (either may be null).
    CNullAudioDriver(const SAudioParameters& parameters, io::IVirtualFileSystem* fileSystem,
                     CSoundDecoderRegistry* decoders);
    ~CNullAudioDriver() override;

    CNullAudioDriver(const CNullAudioDriver&) = delete;
    CNullAudioDriver& operator=(const CNullAudioDriver&) = delete;

    void setActive(bool active) override;
    bool isActive() const override;
    void setStreamingThreshold(u32 bytes) override { m_streamingThreshold = bytes; }
    u32 getStreamingThreshold() const override { return m_streamingThreshold; }
    ISound* createSound(io::IInputFile* file, const content::SContentKey& key) override;
    ISound* createSound(const core::CStringW& path, const content::SContentKey& key) override;
    const core::CString& getName() const override;
    bool onUpdate(CEventSystemFlowUpdate* event) override;

    io::IVirtualFileSystem* getFileSystem() const { return m_fileSystem; }
    CSoundDecoderRegistry* getSoundDecoderRegistry() const { return m_decoders; }

private:
    io::IVirtualFileSystem* m_fileSystem;
    CSoundDecoderRegistry* m_decoders;
    u32 m_streamingThreshold = DEFAULT_STREAMING_THRESHOLD;
};

} // namespace krv::sound
