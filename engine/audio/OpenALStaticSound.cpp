/*
 * Plays a shared, fully loaded buffer through a source borrowed for the time of playing. play
 * takes the source and sets it up; stop, the destructor, or a getState call that finds the end
 * gives it back. A sound that has ended but is neither polled nor stopped therefore keeps its
 * source until it is destroyed.
 */
#include "engine/audio/OpenALStaticSound.h"

#include <AL/al.h>

#include "engine/audio/OpenALAudioDriver.h"
#include "engine/audio/OpenALSoundBuffer.h"

namespace krv::sound
{

COpenALStaticSound::COpenALStaticSound(const content::SContentKey& key, COpenALAudioDriver* driver,
                                       COpenALSoundBuffer* buffer)
    : COpenALSound(key, driver), m_buffer(buffer)
{
    m_buffer->addReference();
}

COpenALStaticSound::~COpenALStaticSound()
{
    stop();
    // Comes after stop has taken the buffer off the source, because the last release sends the
    // buffer name back to the pool.
    m_buffer->release();
}

ISound* COpenALStaticSound::clone()
{
    COpenALStaticSound* copy = new COpenALStaticSound(contentKey, m_driver, m_buffer);
    copy->setVolume(m_volume);
    copy->setLooping(m_looping);
    return copy;
}

s32 COpenALStaticSound::getState()
{
    if (m_source == 0)
        return ESS_STOPPED;
    ALint state = AL_STOPPED;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING)
        return ESS_PLAYING;
    if (state == AL_PAUSED)
        return ESS_PAUSED;
    // Played to its end: the pool has few sources, so an ended sound does not keep one.
    if (state == AL_STOPPED)
        stop();
    return ESS_STOPPED;
}

bool COpenALStaticSound::play()
{
    if (m_source == 0)
    {
        m_source = m_driver->acquireSource();
        if (m_source == 0)
            return false;
        // A pooled source still carries the settings of its previous user, so each one is set
        // again here.
        alSourcei(m_source, AL_BUFFER, static_cast<ALint>(m_buffer->getName()));
        alSourcef(m_source, AL_GAIN, m_volume);
        alSourcei(m_source, AL_LOOPING, m_looping ? AL_TRUE : AL_FALSE);
        alSource3f(m_source, AL_POSITION, m_position[0], m_position[1], m_position[2]);
    }
    // With a source already held, this resumes a paused sound and restarts a playing one from its
    // beginning.
    alSourcePlay(m_source);
    return true;
}

void COpenALStaticSound::stop()
{
    releaseSource();
}

void COpenALStaticSound::pause(bool paused)
{
    if (m_source == 0)
        return;
    if (paused)
        alSourcePause(m_source);
    else
        alSourcePlay(m_source);
}

void COpenALStaticSound::setLooping(bool looping)
{
    m_looping = looping;
    if (m_source != 0)
        alSourcei(m_source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
}

} // namespace krv::sound
