#pragma once

#include <atomic>

#include "engine/audio/NullAudioDriver.h"
#include "engine/core/Array.h"
#include "engine/core/Mutex.h"
#include "engine/platform/WorkerThread.h"

namespace krv
{
struct SAudioParameters;
class CSoundDecoderRegistry;
} // namespace krv

namespace krv::io
{
class IVirtualFileSystem;
} // namespace krv::io

namespace krv::platform
{
struct SAudioDevice;
struct SAudioContext;
} // namespace krv::platform

namespace krv::sound
{

class COpenALStreamedSound;

// The OpenAL audio driver: one device and context, pools of OpenAL sources and buffers that every
// sound borrows from, and the refilling of streamed sounds, on an update thread of its own every
// 30 ms or on each frame update. Sounds whose decoded size is above the streaming threshold are
// streamed; the others are decoded whole into one buffer.
//
// Sounds keep a plain pointer to their driver, so every sound is released before the driver.
class COpenALAudioDriver : public CNullAudioDriver, public core::CThread
{
public:
    // alBufferDataStatic: OpenAL keeps pointing at the caller's samples instead of copying them.
    using BufferDataStaticFunction = void (*)(u32 buffer, s32 format, const void* data, s32 size,
                                              s32 frequency);

    static constexpr u32 MAX_SOURCES = 64;
    static constexpr u32 MAX_BUFFERS = 512;
    static constexpr s32 FRAMES_PER_STREAM_BUFFER = 22050;
    static constexpr u32 UPDATE_PERIOD_MS = 30;

    // Takes the update-thread choice from the parameters; nothing is opened before init.
    COpenALAudioDriver(const SAudioParameters& parameters, io::IVirtualFileSystem* fileSystem,
                       CSoundDecoderRegistry* decoders);
    // Ends the update thread, deletes the sources and buffers, and closes the context and device.
    ~COpenALAudioDriver() override;

    COpenALAudioDriver(const COpenALAudioDriver&) = delete;
    COpenALAudioDriver& operator=(const COpenALAudioDriver&) = delete;

    // Opens the device ("Generic Software", else the default one) and its context, starts the
    // update thread when it is wanted and fills the pools. False after an error line.
    bool init();

    void setActive(bool active) override;
    bool isActive() const override { return m_active; }
    // A static sound, a streamed sound, or null when no decoder takes the file or it holds nothing.
    ISound* createSound(io::IInputFile* file, const content::SContentKey& key) override;
    using CNullAudioDriver::createSound;
    // "OpenAL", the device's name and the devices OpenAL lists, each part ended by '\r'.
    const core::CString& getName() const override;
    // Refills the streamed sounds when there is no update thread; false.
    bool onUpdate(CEventSystemFlowUpdate* event) override;

    // A free source (the last one given back first), 0 when none is free.
    u32 acquireSource();
    void releaseSource(u32 source);
    // Moves count free buffers into names when that many are free; otherwise takes none.
    bool acquireBuffers(u32 count, u32* names);
    void releaseBuffers(u32 count, const u32* names);

    // Streamed sounds enter the active list at the next tick; the lists hold no references.
    void addPendingSound(COpenALStreamedSound* sound);
    void removeSound(COpenALStreamedSound* sound);
    // One tick: pending sounds become active, then each active, playing sound is refilled.
    void update();

    // Held around each refill; a streamed sound's play, stop and pause take it too, so they never
    // interleave with a refill of the same sound.
    core::CMutex& getActiveLock() { return m_activeLock; }

    // Null when OpenAL does not offer it.
    BufferDataStaticFunction getBufferDataStatic() const { return m_bufferDataStatic; }
    // Replaces what init found, so that both ways of filling a buffer can be tested.
    void setBufferDataStatic(BufferDataStaticFunction function) { m_bufferDataStatic = function; }

    u32 getSourceCount() const { return m_allSources.size(); }
    u32 getFreeSourceCount();
    u32 getFreeBufferCount();
    // Pending and active streamed sounds.
    u32 getStreamedSoundCount();
    // A copy of the active streamed sounds, in their order.
    core::CArray<COpenALStreamedSound*> getActiveSounds();

protected:
    // The update loop: a tick, then 30 ms of sleep, while the driver runs.
    s32 run() override;

private:
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_active{false};
    bool m_useUpdateThread;
    platform::SAudioDevice* m_device = nullptr;
    platform::SAudioContext* m_context = nullptr;
    core::CMutex m_freeSourceLock;
    core::CArray<u32> m_freeSources;
    core::CArray<u32> m_allSources;
    core::CMutex m_freeBufferLock;
    core::CArray<u32> m_freeBuffers;
    core::CArray<u32> m_allBuffers;
    core::CArray<COpenALStreamedSound*> m_activeSounds;
    core::CArray<COpenALStreamedSound*> m_pendingSounds;
    core::CMutex m_pendingLock;
    core::CMutex m_activeLock;
    BufferDataStaticFunction m_bufferDataStatic = nullptr;
    mutable core::CString m_name;
};

// A new OpenAL audio driver after its initialisation (device, context, and the update thread when
// the audio parameters ask for one), with one reference; null when that fails, after the driver's
// own error message.
IAudioDriver* createOpenALAudioDriver(const SAudioParameters& parameters, io::IVirtualFileSystem* fileSystem,
                                      CSoundDecoderRegistry* decoders);

} // namespace krv::sound
