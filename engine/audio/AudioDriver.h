#pragma once

#include "engine/core/EventHandler.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace krv
{
class CEventSystemFlowUpdate;
} // namespace krv

namespace krv::io
{
class IInputFile;
} // namespace krv::io

namespace krv::content
{
struct SContentKey;
} // namespace krv::content

namespace krv::sound
{

class ISound;

// The audio driver: turns sound files into playable sounds. The device creates one by the audio
// type of its parameters, names it in its "Using audio: " line, announces it with the create event
// (13), registers it at priority 1, and sends the release event (12) before it lets it go. The
// 'isnd' content processor asks it for a sound for every sound file the content manager loads.
//
// Its event table sends the frame update (19) to onUpdate.
class IAudioDriver : public IEventHandler
{
    KRV_EVENT_TABLE()

public:
    ~IAudioDriver() override = default;

    // Makes the audio output current (true) or suspends it (false).
    virtual void setActive(bool active) = 0;
    virtual bool isActive() const = 0;
    // Sounds whose decoded size in bytes is above the threshold are streamed.
    virtual void setStreamingThreshold(u32 bytes) = 0;
    virtual u32 getStreamingThreshold() const = 0;
    // A new sound with one reference over the sound data of the open file, or null. The caller
    // keeps the file.
    virtual ISound* createSound(io::IInputFile* file, const content::SContentKey& key) = 0;
    // Opens the path through the file system, makes the sound from the file and lets the file go;
    // null when the file does not open.
    virtual ISound* createSound(const core::CStringW& path, const content::SContentKey& key) = 0;
    // The text shown in the log, such as "Null audio device".
    virtual const core::CString& getName() const = 0;
    // Per-frame work; the answer is the event table's.
    virtual bool onUpdate(CEventSystemFlowUpdate* event) = 0;
};

} // namespace krv::sound
