/*
 * Streams a sound by decoding it in chunks into a small ring of OpenAL buffers. play only prepares
 * the source, rewinds the data and sets flags; the driver's tick then calls refill, which queues
 * the first chunks, starts the source and later reuses each buffer that has been played. The
 * flags, the decoder and the queue are shared between the caller's thread and the tick, and the
 * driver's active lock guards them. When the data runs out the queue drains, and the sound counts
 * as playing until its last buffer is done.
 */
#include "engine/audio/OpenALStreamedSound.h"

#include <AL/al.h>

#include "engine/audio/OpenALAudioDriver.h"
#include "engine/audio/OpenALSoundBuffer.h"
#include "engine/audio/SoundData.h"
#include "engine/content/ContentManager.h"
#include "engine/core/Logger.h"

namespace krv::sound
{

namespace
{

// Holds the driver's active lock for a scope.
class CActiveLock
{
public:
    explicit CActiveLock(COpenALAudioDriver* driver) : m_lock(driver->getActiveLock()) { m_lock.lock(); }
    ~CActiveLock() { m_lock.unlock(); }
    CActiveLock(const CActiveLock&) = delete;
    CActiveLock& operator=(const CActiveLock&) = delete;

private:
    core::CMutex& m_lock;
};

} // namespace

COpenALStreamedSound::COpenALStreamedSound(const content::SContentKey& key, COpenALAudioDriver* driver,
                                           ISoundData* data, s32 framesPerBuffer)
    : COpenALSound(key, driver), m_data(data), m_framesPerBuffer(framesPerBuffer)
{
    contentFlags = content::ECOF_UNCACHED;
    m_data->addReference();
    m_format = getOpenALFormat(m_data->getSampleFormat());
    if (!m_driver->acquireBuffers(BUFFER_COUNT, m_buffers))
    {
        // All names are zero together, so play needs to test only the first one.
        for (u32& buffer : m_buffers)
            buffer = 0;
    }
}

COpenALStreamedSound::~COpenALStreamedSound()
{
    if (m_registered)
        m_driver->removeSound(this);
    if (m_data != nullptr)
    {
        // The source goes first: its queue may still hold these buffers, and they must be off it
        // before another sound can take them.
        releaseSource();
        m_driver->releaseBuffers(BUFFER_COUNT, m_buffers);
        safeDrop(m_data);
        delete[] m_chunk;
    }
}

ISound* COpenALStreamedSound::clone()
{
    content::CContentManager* manager = contentKey.contentManager;
    if (manager == nullptr)
        return nullptr;
    // The reference gained here passes to the caller with the copy; an object that is not a sound
    // is released below instead.
    content::IContentObject* object = manager->getContent(CONTENT_TYPE, contentKey.getName(), true);
    ISound* copy = dynamic_cast<ISound*>(object);
    if (copy == nullptr)
    {
        if (object != nullptr)
            object->release();
        return nullptr;
    }
    copy->setVolume(m_volume);
    copy->setLooping(m_looping);
    return copy;
}

s32 COpenALStreamedSound::getState()
{
    if (m_source == 0)
        return ESS_STOPPED;
    CActiveLock lock(m_driver);
    // Tested before m_playing, which pausing leaves set. Both are the sound's own flags, so a
    // sound waiting for its first tick already reports playing.
    if (m_paused)
        return ESS_PAUSED;
    return m_playing ? ESS_PLAYING : ESS_STOPPED;
}

bool COpenALStreamedSound::play()
{
    bool hand = false;
    {
        CActiveLock lock(m_driver);
        if (m_data == nullptr || m_format == 0 || m_buffers[0] == 0)
        {
            core::CLogger::instance()->log("Failed to play streamed sound", core::LogError);
            return false;
        }
        // Empties the queue of an earlier run, so that all the buffers are free to be filled again
        // from the first one. It takes the active lock a second time on this thread, which the
        // mutex has to allow.
        stop();
        if (m_source == 0)
        {
            m_source = m_driver->acquireSource();
            if (m_source == 0)
                return false;
        }
        alSourcef(m_source, AL_GAIN, m_volume);
        alSourcei(m_source, AL_LOOPING, AL_FALSE);
        if (!m_data->rewind())
            return false;
        m_playing = true;
        m_paused = false;
        // Decoding is left to the next tick, so the caller does not wait for it.
        m_needsStart = true;
        // The sound stays registered until it is destroyed; playing it again must not put it in
        // the driver's lists twice.
        hand = !m_registered;
        m_registered = true;
    }
    // Outside the active lock: the tick takes the pending lock before the active one.
    if (hand)
        m_driver->addPendingSound(this);
    return true;
}

void COpenALStreamedSound::stop()
{
    if (m_source == 0)
        return;
    CActiveLock lock(m_driver);
    // The source is kept for the next play. Setting its buffer to 0 takes the whole queue off,
    // which OpenAL allows only once the source has stopped.
    m_playing = false;
    m_paused = false;
    alSourceStop(m_source);
    alSourcei(m_source, AL_BUFFER, 0);
}

void COpenALStreamedSound::pause(bool paused)
{
    CActiveLock lock(m_driver);
    m_paused = paused;
    if (m_source == 0)
        return;
    if (paused)
        alSourcePause(m_source);
    else if (m_playing)
        alSourcePlay(m_source);
}

void COpenALStreamedSound::setLooping(bool looping)
{
    // The tick reads it while it decodes.
    CActiveLock lock(m_driver);
    m_looping = looping;
}

void COpenALStreamedSound::refill()
{
    if (m_needsStart)
    {
        m_needsStart = false;
        // Allocated at the first start and kept for later ones. For example, 22050 frames of
        // 16-bit stereo at 4 bytes each take 88200 bytes.
        if (m_chunk == nullptr)
            m_chunk = new u8[static_cast<size_t>(m_framesPerBuffer) *
                             static_cast<size_t>(m_data->getBytesPerFrame())];
        // Short data fills fewer buffers: 50000 frames without looping, at 22050 per buffer, give
        // chunks of 22050, 22050 and 5900, then an empty one, so queued ends at 3. If the sound
        // was paused before this tick, the buffers wait and pause(false) starts them.
        u32 queued = 0;
        while (queued < BUFFER_COUNT && fillAndQueue(m_buffers[queued]))
            ++queued;
        // Nothing to hear at all: the sound ends rather than play silence forever.
        if (queued == 0)
            m_playing = false;
        else if (!m_paused)
            alSourcePlay(m_source);
        return;
    }

    ALint state = AL_STOPPED;
    ALint processed = 0;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
    // Set by the first buffer that goes back on the queue, so a source that ran dry is restarted
    // at most once per tick.
    bool requeued = false;
    for (ALint i = 0; i < processed; ++i)
    {
        // Comes off the queue before it is filled, as OpenAL does not let a queued buffer be
        // changed. At the end of the data it stays off, so the queue shrinks from tick to tick.
        ALuint buffer = 0;
        alSourceUnqueueBuffers(m_source, 1, &buffer);
        if (fillAndQueue(buffer) && !requeued)
        {
            requeued = true;
            // The source ran dry before this tick: start it again.
            if (state == AL_STOPPED)
                alSourcePlay(m_source);
        }
    }
    // Running out of data is not yet the end: buffers queued earlier must still be heard, so
    // m_playing falls only when none is left.
    if (processed > 0 && !requeued)
    {
        ALint queued = 0;
        alGetSourcei(m_source, AL_BUFFERS_QUEUED, &queued);
        if (queued == 0)
            m_playing = false;
    }
    // Read afresh, because the loop above may have changed the queue and restarted the source.
    ALint queued = 0;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    alGetSourcei(m_source, AL_BUFFERS_QUEUED, &queued);
    if (state == AL_STOPPED && queued == 0 && !m_playing)
        stop();
}

bool COpenALStreamedSound::fillAndQueue(u32 buffer)
{
    if (buffer == 0)
        return false;
    decodeChunk();
    if (m_chunkFrames == 0)
        return false;
    // Copies the samples, so the one chunk can serve the next buffer at once.
    alBufferData(buffer, m_format, m_chunk, m_chunkFrames * m_data->getBytesPerFrame(),
                 m_data->getSampleRate());
    ALuint name = buffer;
    alSourceQueueBuffers(m_source, 1, &name);
    return true;
}

void COpenALStreamedSound::decodeChunk()
{
    const s32 bytesPerFrame = m_data->getBytesPerFrame();
    m_chunkFrames = m_data->read(m_chunk, m_framesPerBuffer);
    // Fills the rest of the chunk from the start, as often as needed, so a loop has no gap. A
    // 10000-frame sound with 22050 frames per buffer gives 10000, 10000 and 2050 frames.
    while (m_chunkFrames < m_framesPerBuffer && m_looping)
    {
        if (!m_data->rewind())
            break;
        const s32 more =
            m_data->read(m_chunk + static_cast<size_t>(m_chunkFrames) * static_cast<size_t>(bytesPerFrame),
                         m_framesPerBuffer - m_chunkFrames);
        if (more <= 0)
            break;
        m_chunkFrames += more;
    }
}

} // namespace krv::sound
