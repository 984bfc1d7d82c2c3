#pragma once

#include "engine/audio/OpenALSound.h"

namespace krv::sound
{

class ISoundData;

// A sound decoded piece by piece into four OpenAL buffers queued on its source; the driver's tick
// refills them as they are played, and a looping sound rewinds its data at the end. It holds its
// buffers from construction and its source from its first play until it is destroyed. The content
// manager does not cache it: every request makes a new one.
class COpenALStreamedSound : public COpenALSound
{
public:
    static constexpr u32 BUFFER_COUNT = 4;

    // Takes a reference on the data and four buffers from the driver (all or none).
    COpenALStreamedSound(const content::SContentKey& key, COpenALAudioDriver* driver, ISoundData* data,
                         s32 framesPerBuffer);
    // Leaves the driver's lists first, so it is never refilled once its destruction has begun.
    ~COpenALStreamedSound() override;

    COpenALStreamedSound(const COpenALStreamedSound&) = delete;
    COpenALStreamedSound& operator=(const COpenALStreamedSound&) = delete;

    // A new sound of the same file, through the content manager of the content key.
    ISound* clone() override;
    s32 getState() override;
    // Starts from the beginning at the driver's next tick. False without data, an OpenAL format,
    // buffers (fewer than four were free when it was made), a free source, or when the data does
    // not rewind.
    bool play() override;
    void stop() override;
    void pause(bool paused) override;
    // Looping is done by rewinding the data; OpenAL looping stays off.
    void setLooping(bool looping) override;

    // Called by the driver's tick only, with its active lock held.
    void refill();
    bool isPlayingFlagSet() const { return m_playing; }

    const u32* getBuffers() const { return m_buffers; }

private:
    // Fills one buffer with the next chunk and queues it; false for a zero name or an empty chunk.
    bool fillAndQueue(u32 buffer);
    // Reads up to a buffer's frames into the chunk, rewinding a looping sound at the end of its
    // data. Data that gives nothing right after a rewind ends the chunk, so it cannot loop forever.
    void decodeChunk();

    bool m_registered = false;
    s32 m_format;
    u32 m_buffers[BUFFER_COUNT] = {};
    ISoundData* m_data;
    u8* m_chunk = nullptr;
    s32 m_chunkFrames = 0;
    s32 m_framesPerBuffer;
    bool m_playing = false;
    bool m_paused = false;
    bool m_needsStart = false;
};

} // namespace krv::sound
