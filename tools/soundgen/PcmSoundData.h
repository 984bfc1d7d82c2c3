#pragma once

#include <vector>

#include "engine/audio/SoundData.h"

namespace krv::soundgen
{

// Sound data over samples held in memory, in the byte layout of its sample format, so that the
// engine's own writers can store synthesised sound.
class CPcmSoundData : public sound::ISoundData
{
public:
    // 16-bit samples; with 8 bits they are stored as unsigned bytes (the high byte, offset by 128).
    CPcmSoundData(const std::vector<s16>& samples, s32 channels, s32 sampleRate, s32 bits);

    bool rewind() override;
    s32 read(void* destination, s32 frameCount) override;

private:
    std::vector<u8> m_bytes;
    size_t m_position = 0;
};

} // namespace krv::soundgen
