/*
 * Lays 16-bit samples out once, in the constructor, as the bytes of a mono or stereo format with 8
 * or 16 bits, and then serves those bytes frame by frame. Reading moves a position that is shared
 * between calls, and rewinding puts it back to the start.
 */
#include "tools/soundgen/PcmSoundData.h"

#include <cstring>

namespace krv::soundgen
{

CPcmSoundData::CPcmSoundData(const std::vector<s16>& samples, s32 channels, s32 sampleRate, s32 bits)
{
    this->channels = channels;
    this->sampleRate = sampleRate;
    if (bits == 8)
    {
        sampleFormat = channels == 1   ? sound::ESSF_MONO8
                       : channels == 2 ? sound::ESSF_STEREO8
                                       : sound::ESSF_NONE;
        // The high byte moves from signed to unsigned: -32768 becomes 0, 0 becomes 128 and 32767
        // becomes 255.
        for (s16 sample : samples)
            m_bytes.push_back(static_cast<u8>((sample >> 8) + 128));
    }
    else
    {
        sampleFormat = channels == 1   ? sound::ESSF_MONO16
                       : channels == 2 ? sound::ESSF_STEREO16
                                       : sound::ESSF_NONE;
        for (s16 sample : samples)
        {
            // The low byte goes first, so -2 is stored as FE FF.
            m_bytes.push_back(static_cast<u8>(sample & 0xFF));
            m_bytes.push_back(static_cast<u8>((static_cast<u16>(sample) >> 8) & 0xFF));
        }
    }
    // The length counts frames, not samples, and needs a format with a known frame size to divide
    // by.
    if (sampleFormat != sound::ESSF_NONE)
        length = static_cast<s32>(m_bytes.size() / static_cast<size_t>(getBytesPerFrame()));
}

bool CPcmSoundData::rewind()
{
    m_position = 0;
    return true;
}

s32 CPcmSoundData::read(void* destination, s32 frameCount)
{
    const s32 bytesPerFrame = getBytesPerFrame();
    if (bytesPerFrame == 0 || frameCount <= 0)
        return 0;
    // Near the end a read returns fewer frames than asked for, and 0 once nothing is left.
    const size_t left = (m_bytes.size() - m_position) / static_cast<size_t>(bytesPerFrame);
    const size_t frames = left < static_cast<size_t>(frameCount) ? left : static_cast<size_t>(frameCount);
    std::memcpy(destination, m_bytes.data() + m_position, frames * static_cast<size_t>(bytesPerFrame));
    m_position += frames * static_cast<size_t>(bytesPerFrame);
    return static_cast<s32>(frames);
}

} // namespace krv::soundgen
