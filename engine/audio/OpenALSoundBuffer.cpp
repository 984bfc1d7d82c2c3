/*
 * Puts one whole decoded sound into a pooled OpenAL buffer and later returns that buffer. The
 * constructor maps the sample format, takes a name, then either lends OpenAL the samples or has
 * them copied. With a non-zero name, m_data still being set tells the destructor that the samples
 * were lent.
 */
#include "engine/audio/OpenALSoundBuffer.h"

#include <AL/al.h>

#include "engine/audio/OpenALAudioDriver.h"
#include "engine/audio/SoundData.h"
#include "engine/audio/SoundDataBuffer.h"
#include "engine/core/Logger.h"

namespace krv::sound
{

s32 getOpenALFormat(s32 sampleFormat)
{
    switch (sampleFormat)
    {
        case ESSF_MONO8:
            return AL_FORMAT_MONO8;
        case ESSF_STEREO8:
            return AL_FORMAT_STEREO8;
        case ESSF_MONO16:
            return AL_FORMAT_MONO16;
        case ESSF_STEREO16:
            return AL_FORMAT_STEREO16;
        default:
            return 0;
    }
}

COpenALSoundBuffer::COpenALSoundBuffer(COpenALAudioDriver* driver, CSoundDataBuffer* data)
    : m_driver(driver), m_data(data)
{
    m_data->addReference();
    m_format = getOpenALFormat(m_data->getSampleFormat());
    if (m_format == 0)
    {
        core::CLogger::instance()->log("Unsupported OpenAL buffer format", core::LogError);
        return;
    }
    if (!m_driver->acquireBuffers(1, &m_name))
        m_name = 0;
    if (m_name != 0)
    {
        if (COpenALAudioDriver::BufferDataStaticFunction bufferDataStatic = m_driver->getBufferDataStatic())
        {
            bufferDataStatic(m_name, m_format, m_data->getSamples(), m_data->getSize(),
                             m_data->getSampleRate());
            // The reference on m_data stays, since OpenAL goes on reading these samples while the
            // buffer is in use.
            return;
        }
        alBufferData(m_name, m_format, m_data->getSamples(), m_data->getSize(), m_data->getSampleRate());
    }
    // Either alBufferData has copied the samples or no buffer was free, so the decoded data is not
    // needed any longer.
    safeDrop(m_data);
}

COpenALSoundBuffer::~COpenALSoundBuffer()
{
    if (m_name != 0)
    {
        if (m_data != nullptr)
        {
            // OpenAL still points at the samples that are about to be freed: give it an empty
            // copy instead before the name goes back to the pool.
            static const u8 nothing[4] = {};
            alBufferData(m_name, m_format, nothing, 0, m_data->getSampleRate());
        }
        m_driver->releaseBuffers(1, &m_name);
    }
    safeDrop(m_data);
}

} // namespace krv::sound
