#pragma once

#include "engine/core/ReferenceCounted.h"
#include "engine/core/Types.h"

namespace krv::sound
{

class COpenALAudioDriver;
class CSoundDataBuffer;

// The OpenAL buffer format of a sample format (AL_FORMAT_MONO8 and so on), 0 when there is none.
s32 getOpenALFormat(s32 sampleFormat);

// One OpenAL buffer from the driver's pool holding a whole decoded sound; static sounds and their
// clones share it.
class COpenALSoundBuffer : public IReferenceCounted
{
public:
    // Takes a buffer from the driver and hands it the samples: without a copy through
    // alBufferDataStatic when the driver has it (the data buffer is then kept while OpenAL points
    // at it), else copied by alBufferData. No free buffer leaves the name 0 and the sound silent.
    COpenALSoundBuffer(COpenALAudioDriver* driver, CSoundDataBuffer* data);
    // Gives the buffer back. A buffer that points at kept samples is emptied first, so no buffer
    // in the pool ever points at freed memory.
    ~COpenALSoundBuffer() override;

    COpenALSoundBuffer(const COpenALSoundBuffer&) = delete;
    COpenALSoundBuffer& operator=(const COpenALSoundBuffer&) = delete;

    u32 getName() const { return m_name; }
    // The data buffer while OpenAL points at its samples, else null.
    CSoundDataBuffer* getKeptData() const { return m_data; }

private:
    COpenALAudioDriver* m_driver;
    u32 m_name = 0;
    CSoundDataBuffer* m_data;
    s32 m_format = 0;
};

} // namespace krv::sound
