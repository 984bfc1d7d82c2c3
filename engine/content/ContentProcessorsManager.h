#pragma once

#include "engine/content/ContentProcessor.h"
#include "engine/core/Array.h"

namespace krv::io
{
class IVirtualFileSystem;
}

namespace krv::sound
{
class IAudioDriver;
}

namespace krv::video
{
class IVideoDriver;
}

namespace krv::scene
{
class CNodeFactory;
}

namespace krv::content
{

// The processors manager: owns the engine's content processors, finds the one for a type code,
// and follows the device's video driver events itself before passing device events on to the
// processors that accept the event's category. Its device bit is set.
class CContentProcessorsManager : public IContentProcessorsManager
{
    KRV_EVENT_TABLE()

public:
    // Takes one reference on each non-null argument, then registers the engine's processors in the
    // order 'itex', 'atex', 'atxc', 'imag', 'snod', 'font', 'prtc', 'pemt', 'isnd', 'sndp' (those
    // whose content classes exist), each made with what it holds; the manager keeps the only
    // reference on each.
    CContentProcessorsManager(video::IVideoDriver* videoDriver, sound::IAudioDriver* audioDriver,
                              io::IVirtualFileSystem* fileSystem, scene::CNodeFactory* nodeFactory);
    // Releases the processors in registration order, then the video driver, audio driver, file
    // system and node factory.
    ~CContentProcessorsManager() override;

    CContentProcessorsManager(const CContentProcessorsManager&) = delete;
    CContentProcessorsManager& operator=(const CContentProcessorsManager&) = delete;

    IContentProcessor* getProcessor(u32 type) override;
    void registerProcessor(IContentProcessor* processor) override;

    // Every processor whose category mask shares a bit with the event's gets onEvent, in
    // registration order; the results are ignored and the answer is false.
    bool propagateDown(s32 phase, CEvent* event) override;

    // Event 10: lets go of the video driver. Event 11: holds the new one. Neither consumes the event.
    virtual bool OnEventSystemDeviceVideoDriverRelease(CEventSystemDeviceVideoDriverRelease* event);
    virtual bool OnEventSystemDeviceVideoDriverCreate(CEventSystemDeviceVideoDriverCreate* event);

    u32 getProcessorCount() const { return m_processors.size(); }

protected:
    // No drivers and no processors, for a manager that registers processors of its own.
    CContentProcessorsManager();

private:
    video::IVideoDriver* m_videoDriver = nullptr;
    sound::IAudioDriver* m_audioDriver = nullptr;
    io::IVirtualFileSystem* m_fileSystem = nullptr;
    scene::CNodeFactory* m_nodeFactory = nullptr;
    // In registration order; each holds one reference.
    core::CArray<IContentProcessor*> m_processors;
};

} // namespace krv::content
