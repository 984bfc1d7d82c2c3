/*
 * Plays sounds through OpenAL, handing out sources and buffers from fixed pools filled once by
 * init. createSound decodes short sounds whole and streams long ones. Streamed sounds enter a
 * pending list, and update moves them to the active list and refills those that are playing,
 * either from the frame event or from the driver's own thread. Separate locks guard the two pools
 * and the two lists; where both list locks are needed, the pending one is taken first. init must
 * succeed before the driver is used.
 */
#include "engine/audio/OpenALAudioDriver.h"

#include <AL/al.h>

#include "engine/audio/AudioParameters.h"
#include "engine/audio/OpenALSoundBuffer.h"
#include "engine/audio/OpenALStaticSound.h"
#include "engine/audio/OpenALStreamedSound.h"
#include "engine/audio/SoundData.h"
#include "engine/audio/SoundDataBuffer.h"
#include "engine/audio/SoundDecoderRegistry.h"
#include "engine/core/Logger.h"
#include "engine/platform/AudioDevice.h"

namespace krv::sound
{

namespace
{

// Removes the first occurrence; the last entry moves into its place.
void removeFirst(core::CArray<COpenALStreamedSound*>& list, COpenALStreamedSound* sound)
{
    const s32 index = list.linearSearch(sound);
    // An unlisted sound is no error: removeSound tries both lists, and the sound may be in just
    // one.
    if (index < 0)
        return;
    list[static_cast<u32>(index)] = list.getLast();
    list.popBack();
}

// Generates up to count names one at a time, stopping at the first call that gives none.
template <typename Generate>
void generateNames(core::CArray<u32>& names, u32 count, Generate generate)
{
    // Asking for one name at a time keeps what the device can give: if the 33rd call fails, the
    // pool has 32 names, where a single call for all would give none.
    names.reallocate(count);
    for (u32 i = 0; i < count; ++i)
    {
        // A failed call leaves the variable untouched, so it must start at 0 for the test below.
        ALuint name = 0;
        generate(1, &name);
        if (name == 0)
            break;
        names.pushBack(name);
    }
}

} // namespace

COpenALAudioDriver::COpenALAudioDriver(const SAudioParameters& parameters, io::IVirtualFileSystem* fileSystem,
                                       CSoundDecoderRegistry* decoders)
    : CNullAudioDriver(parameters, fileSystem, decoders), m_useUpdateThread(parameters.UpdateThread != 0)
{
}

COpenALAudioDriver::~COpenALAudioDriver()
{
    // The update thread may be refilling a sound, so it has to end before the sources and buffers
    // it uses are deleted.
    m_running = false;
    join();
    if (m_allSources.size() != 0)
        alDeleteSources(static_cast<ALsizei>(m_allSources.size()), m_allSources.getData());
    if (m_allBuffers.size() != 0)
        alDeleteBuffers(static_cast<ALsizei>(m_allBuffers.size()), m_allBuffers.getData());
    // OpenAL does not allow destroying the current context or closing a device that still has one,
    // hence detach, destroy, close.
    if (m_context != nullptr || m_device != nullptr)
        platform::makeAudioContextCurrent(nullptr);
    platform::destroyAudioContext(m_context);
    platform::closeAudioDevice(m_device);
}

bool COpenALAudioDriver::init()
{
    core::CLogger* logger = core::CLogger::instance();
    m_device = platform::openAudioDevice("Generic Software");
    if (m_device == nullptr)
    {
        // OpenAL Soft offers no device of that name: missing it is no failure while another
        // device opens.
        logger->log("No OpenAL \"Generic Software\" audio device: opening the best one", core::LogInfo);
        m_device = platform::openAudioDevice(nullptr);
        if (m_device == nullptr)
        {
            logger->log("Failed to open the OpenAL best audio device", core::LogError);
            return false;
        }
    }
    m_context = platform::createAudioContext(m_device);
    if (m_context == nullptr)
    {
        platform::closeAudioDevice(m_device);
        // Cleared so that the destructor does not close the same device again.
        m_device = nullptr;
        logger->log("Failed to create the OpenAL audio context", core::LogError);
        return false;
    }
    // Must be set before the thread starts, as run would otherwise see false and return at once.
    m_running = true;
    m_bufferDataStatic =
        reinterpret_cast<BufferDataStaticFunction>(platform::getAudioProcAddress("alBufferDataStatic"));
    if (platform::makeAudioContextCurrent(m_context))
        m_active = true;
    if (m_useUpdateThread)
    {
        if (!start())
        {
            m_running = false;
            logger->log("Failed to create the OpenAL update thread", core::LogError);
            return false;
        }
        setPriority(1);
    }
    generateNames(m_allSources, MAX_SOURCES, [](ALsizei n, ALuint* name) { alGenSources(n, name); });
    // The free list is a copy that shrinks and grows with use, while the full list stays complete,
    // so the destructor also deletes names still in use.
    m_freeSources = m_allSources;
    generateNames(m_allBuffers, MAX_BUFFERS, [](ALsizei n, ALuint* name) { alGenBuffers(n, name); });
    m_freeBuffers = m_allBuffers;
    return true;
}

void COpenALAudioDriver::setActive(bool active)
{
    if (active)
    {
        if (platform::makeAudioContextCurrent(m_context))
        {
            platform::processAudioContext(m_context);
            m_active = true;
        }
    }
    else
    {
        platform::makeAudioContextCurrent(nullptr);
        platform::suspendAudioContext(m_context);
        m_active = false;
    }
}

ISound* COpenALAudioDriver::createSound(io::IInputFile* file, const content::SContentKey& key)
{
    CSoundDecoderRegistry* decoders = getSoundDecoderRegistry();
    if (!m_running || decoders == nullptr)
        return nullptr;
    // The decoder gets an empty key; the caller's key goes to the sound itself.
    ISoundData* data = decoders->createDecoder(file, content::SContentKey());
    if (data == nullptr)
        return nullptr;
    // A length of 0 is how a decoder reports a stream it refuses, as COggSoundData does.
    if (data->getLength() == 0)
    {
        data->release();
        return nullptr;
    }
    ISound* sound = nullptr;
    // Only sizes above the threshold stream. At the default of 262144 bytes, 16-bit stereo at
    // 44100 Hz takes 176400 bytes a second, so sounds longer than about 1.49 seconds are streamed.
    if (data->getDecodedSize() > getStreamingThreshold())
    {
        sound = new COpenALStreamedSound(key, this, data, FRAMES_PER_STREAM_BUFFER);
    }
    else
    {
        CSoundDataBuffer* decoded = new CSoundDataBuffer(data);
        if (decoded->getSamples() != nullptr)
        {
            COpenALSoundBuffer* buffer = new COpenALSoundBuffer(this, decoded);
            sound = new COpenALStaticSound(key, this, buffer);
            buffer->release();
        }
        decoded->release();
    }
    data->release();
    return sound;
}

// Rebuilds the text in m_name on each call and returns a reference to it, so a caller that needs
// the earlier text must copy it.
const core::CString& COpenALAudioDriver::getName() const
{
    m_name = "OpenAL\r";
    m_name += " Device: ";
    m_name += platform::getAudioDeviceName(m_device);
    m_name += "\r";
    if (platform::canListAudioDevices())
    {
        m_name += " Available devices: ";
        const char* list = platform::getAudioDeviceList();
        if (list == nullptr || *list == '\0')
        {
            m_name += "none";
        }
        else
        {
            // The list is a run of zero-terminated names closed by an empty one. For "A\0BC\0\0"
            // the steps are 2 and 3, ending on the final zero.
            for (const char* name = list; *name != '\0'; name += core::CString(name).length() + 1)
            {
                m_name += name;
                m_name += " ";
            }
        }
        m_name += "\r";
    }
    return m_name;
}

bool COpenALAudioDriver::onUpdate(CEventSystemFlowUpdate*)
{
    if (!m_useUpdateThread)
        update();
    return false;
}

// Returns 0 when no source is free; 0 is never in the pool, because generateNames stops at it.
u32 COpenALAudioDriver::acquireSource()
{
    m_freeSourceLock.lock();
    u32 source = 0;
    if (m_freeSources.size() != 0)
    {
        source = m_freeSources.getLast();
        m_freeSources.popBack();
    }
    m_freeSourceLock.unlock();
    return source;
}

// Duplicates are not checked: a source released twice could be handed to two sounds.
void COpenALAudioDriver::releaseSource(u32 source)
{
    if (source == 0)
        return;
    m_freeSourceLock.lock();
    m_freeSources.pushBack(source);
    m_freeSourceLock.unlock();
}

// Takes all or nothing under one lock: with 3 free and 4 asked for, it returns false and leaves
// names untouched.
bool COpenALAudioDriver::acquireBuffers(u32 count, u32* names)
{
    m_freeBufferLock.lock();
    const bool enough = m_freeBuffers.size() >= count;
    if (enough)
    {
        for (u32 i = 0; i < count; ++i)
        {
            names[i] = m_freeBuffers.getLast();
            m_freeBuffers.popBack();
        }
    }
    m_freeBufferLock.unlock();
    return enough;
}

void COpenALAudioDriver::releaseBuffers(u32 count, const u32* names)
{
    m_freeBufferLock.lock();
    for (u32 i = 0; i < count; ++i)
    {
        if (names[i] != 0)
            m_freeBuffers.pushBack(names[i]);
    }
    m_freeBufferLock.unlock();
}

// Adds no reference, so a sound must be taken out with removeSound before it is destroyed.
void COpenALAudioDriver::addPendingSound(COpenALStreamedSound* sound)
{
    if (sound == nullptr)
        return;
    m_pendingLock.lock();
    m_pendingSounds.pushBack(sound);
    m_pendingLock.unlock();
}

void COpenALAudioDriver::removeSound(COpenALStreamedSound* sound)
{
    // Pending comes before active because update moves sounds in that direction. In the reverse
    // order, a sound moved between the two searches would be missed by both. Since refills run
    // under m_activeLock, update no longer touches the sound once this returns.
    m_pendingLock.lock();
    removeFirst(m_pendingSounds, sound);
    m_pendingLock.unlock();
    m_activeLock.lock();
    removeFirst(m_activeSounds, sound);
    m_activeLock.unlock();
}

void COpenALAudioDriver::update()
{
    m_pendingLock.lock();
    m_activeLock.lock();
    for (u32 i = 0; i < m_pendingSounds.size(); ++i)
        m_activeSounds.pushBack(m_pendingSounds[i]);
    m_pendingSounds.clear();
    m_activeLock.unlock();
    m_pendingLock.unlock();

    m_activeLock.lock();
    const core::CArray<COpenALStreamedSound*> sounds = m_activeSounds;
    m_activeLock.unlock();

    // One lock per sound, so the main thread waits for one refill at most; a sound removed since
    // the copy was taken is passed over.
    for (u32 i = 0; i < sounds.size(); ++i)
    {
        m_activeLock.lock();
        // The list search must come first: a sound removed since the copy may already be
        // destroyed, and its pointer must not be followed.
        if (m_activeSounds.linearSearch(sounds[i]) >= 0 && sounds[i]->isPlayingFlagSet())
            sounds[i]->refill();
        m_activeLock.unlock();
    }
}

u32 COpenALAudioDriver::getFreeSourceCount()
{
    m_freeSourceLock.lock();
    const u32 count = m_freeSources.size();
    m_freeSourceLock.unlock();
    return count;
}

u32 COpenALAudioDriver::getFreeBufferCount()
{
    m_freeBufferLock.lock();
    const u32 count = m_freeBuffers.size();
    m_freeBufferLock.unlock();
    return count;
}

// Holding both locks keeps update from moving sounds between the two reads, so none is missed or
// counted twice.
u32 COpenALAudioDriver::getStreamedSoundCount()
{
    m_pendingLock.lock();
    m_activeLock.lock();
    const u32 count = m_pendingSounds.size() + m_activeSounds.size();
    m_activeLock.unlock();
    m_pendingLock.unlock();
    return count;
}

// A copy of bare pointers without references, valid only while the sounds exist. Pending sounds
// are left out.
core::CArray<COpenALStreamedSound*> COpenALAudioDriver::getActiveSounds()
{
    m_activeLock.lock();
    const core::CArray<COpenALStreamedSound*> sounds = m_activeSounds;
    m_activeLock.unlock();
    return sounds;
}

// The flag is read once per round, so the destructor's join can wait for one update and one sleep.
s32 COpenALAudioDriver::run()
{
    while (m_running)
    {
        update();
        core::sleep(UPDATE_PERIOD_MS);
    }
    return 0;
}

// On failure the driver is released, leaving its destructor to free what init had opened; on
// success the caller owns the reference.
IAudioDriver* createOpenALAudioDriver(const SAudioParameters& parameters, io::IVirtualFileSystem* fileSystem,
                                      CSoundDecoderRegistry* decoders)
{
    COpenALAudioDriver* driver = new COpenALAudioDriver(parameters, fileSystem, decoders);
    if (!driver->init())
    {
        driver->release();
        return nullptr;
    }
    return driver;
}

} // namespace krv::sound
