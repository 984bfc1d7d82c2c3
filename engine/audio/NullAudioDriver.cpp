#include "engine/audio/NullAudioDriver.h"

namespace krv::sound
{

IAudioDriver* createNullAudioDriver(const SAudioParameters&, io::CVirtualFileSystem*, CSoundDecoderRegistry*)
{
    // The null audio driver class comes with the audio subsystem and is made here with new; until it
    // exists there is no driver to give.
    return nullptr;
}

} // namespace krv::sound
