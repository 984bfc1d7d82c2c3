#include "engine/audio/OpenALAudioDriver.h"

namespace krv::sound
{

IAudioDriver* createOpenALAudioDriver(const SAudioParameters&, io::IVirtualFileSystem*,
                                      CSoundDecoderRegistry*)
{
    // The OpenAL driver comes with the audio subsystem; until it is built, creation fails and the
    // device reports the missing driver as for any failed initialisation.
    return nullptr;
}

} // namespace krv::sound
