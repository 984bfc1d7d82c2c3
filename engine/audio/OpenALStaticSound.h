#pragma once

#include "engine/audio/OpenALSound.h"

namespace krv::sound
{

class COpenALSoundBuffer;

// A sound decoded whole into one OpenAL buffer, which its clones share. It borrows a source from
// the driver on its first play and gives it back when stopped, destroyed, or found to have played
// to its end. The content manager keeps it and hands out clones.
class COpenALStaticSound : public COpenALSound
{
public:
    // Takes a reference on the buffer; none on the driver.
    COpenALStaticSound(const content::SContentKey& key, COpenALAudioDriver* driver,
                       COpenALSoundBuffer* buffer);
    ~COpenALStaticSound() override;

    COpenALStaticSound(const COpenALStaticSound&) = delete;
    COpenALStaticSound& operator=(const COpenALStaticSound&) = delete;

    ISound* clone() override;
    // A sound that has played to its end gives its source back here and reports 0.
    s32 getState() override;
    bool play() override;
    void stop() override;
    void pause(bool paused) override;
    void setLooping(bool looping) override;

    COpenALSoundBuffer* getBuffer() const { return m_buffer; }

private:
    COpenALSoundBuffer* m_buffer;
    f32 m_position[3] = {0.0f, 0.0f, 0.0f};
};

} // namespace krv::sound
