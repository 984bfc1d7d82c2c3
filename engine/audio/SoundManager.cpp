#include "engine/audio/SoundManager.h"

namespace krv::sound
{

CSoundManager* createSoundManager(IAudioDriver*)
{
    // Made here with new once the audio subsystem builds the sound manager.
    return nullptr;
}

} // namespace krv::sound
