/*
 * Passes volume changes to a held source and hands that source back to the driver's pool.
 */
#include "engine/audio/OpenALSound.h"

#include <AL/al.h>

#include "engine/audio/OpenALAudioDriver.h"

namespace krv::sound
{

void COpenALSound::setVolume(f32 volume)
{
    m_volume = volume;
    if (m_source != 0)
        alSourcef(m_source, AL_GAIN, volume);
}

void COpenALSound::releaseSource()
{
    if (m_source == 0)
        return;
    // OpenAL rejects a new AL_BUFFER on a playing source, so the stop comes first.
    alSourceStop(m_source);
    alSourcei(m_source, AL_BUFFER, 0);
    m_driver->releaseSource(m_source);
    m_source = 0;
}

} // namespace krv::sound
