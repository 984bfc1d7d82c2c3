#pragma once

#include "engine/audio/AudioDriver.h"

namespace krv
{
struct SAudioParameters;
class CSoundDecoderRegistry;
} // namespace krv

namespace krv::io
{
class CVirtualFileSystem;
} // namespace krv::io

namespace krv::sound
{

// The null audio driver, named "Null audio device", over the audio parameters, the file system and
// the sound-decoder registry, with one reference. Once the driver is built it cannot fail; until
// then this gives null and the device runs without audio.
IAudioDriver* createNullAudioDriver(const SAudioParameters& parameters, io::CVirtualFileSystem* fileSystem,
                                    CSoundDecoderRegistry* decoders);

} // namespace krv::sound
