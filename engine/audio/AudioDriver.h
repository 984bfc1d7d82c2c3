#pragma once

#include "engine/core/EventHandler.h"
#include "engine/core/String.h"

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

// The audio driver: a reference-counted event handler that the device creates, names in its
// "Using audio: " line, registers at priority 1 and releases when the audio parameters change.
// Device events carry it by pointer only. The release event (12) comes before it is destroyed,
// the create event (13) carries a new one.
class IAudioDriver : public IEventHandler
{
public:
    // The driver's name, such as "Null audio device".
    virtual const core::CString& getName() const = 0;

    // A new sound over the sound data of the file (opened through the sound-decoder registry of the
    // engine services) with one reference, or null.
    virtual ISound* createSound(io::IInputFile* file, const content::SContentKey& key) = 0;
};

} // namespace krv::sound
