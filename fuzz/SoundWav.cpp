// Feeds arbitrary bytes to the WAV loader the way the sound decoder registry does: the probe first,
// then opening from position 0, and reads every frame of what comes out.
#include <cstddef>
#include <cstdint>

#include "engine/audio/SoundLoaderWav.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return krv::fuzz::fuzzSoundLoader<krv::sound::CSoundLoaderWav>(data, size, u"sound.wav");
}
