#pragma once

#include "engine/audio/AudioDriver.h"

namespace krv
{
struct SAudioParameters;
class CSoundDecoderRegistry;
} // namespace krv

namespace krv::io
{
class IVirtualFileSystem;
} // namespace krv::io

namespace krv::sound
{

// A new OpenAL audio driver after its initialisation (device, context, and the update thread when
// the audio parameters ask for one), with one reference; null when that fails, after the driver's
// own error message.
IAudioDriver* createOpenALAudioDriver(const SAudioParameters& parameters, io::IVirtualFileSystem* fileSystem,
                                      CSoundDecoderRegistry* decoders);

} // namespace krv::sound
