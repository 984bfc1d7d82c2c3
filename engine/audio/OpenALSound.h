#pragma once

#include "engine/audio/Sound.h"

namespace krv::sound
{

class COpenALAudioDriver;

// What the static and the streamed OpenAL sound share: the driver whose pools they borrow from,
// the source while one is held, and the volume and looping flag that a new source starts with.
class COpenALSound : public ISound
{
public:
    COpenALSound(const COpenALSound&) = delete;
    COpenALSound& operator=(const COpenALSound&) = delete;

    f32 getVolume() override { return m_volume; }
    // Kept for the next source, and set on the source held now.
    void setVolume(f32 volume) override;
    bool isLooping() override { return m_looping; }

    // The OpenAL source while one is held, else 0.
    u32 getSource() const { return m_source; }

protected:
    // Takes no reference on the driver.
    COpenALSound(const content::SContentKey& key, COpenALAudioDriver* driver) : ISound(key), m_driver(driver)
    {
    }

    // Stops the source, takes its buffers off it and gives it back to the driver's pool; nothing
    // without a source.
    void releaseSource();

    COpenALAudioDriver* m_driver;
    u32 m_source = 0;
    f32 m_volume = 1.0f;
    bool m_looping = false;
};

} // namespace krv::sound
