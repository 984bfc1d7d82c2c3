#pragma once

// Sound files for the audio tests, made in memory: RIFF WAVE files chunk by chunk, and Ogg Vorbis
// or PCM WAV tones through soundgen.
#include <string>
#include <vector>

#include <ogg/ogg.h>

#include "engine/core/Types.h"
#include "tests/support/TestFiles.h"
#include "tools/soundgen/SoundFile.h"

namespace krv::test
{

inline void putLe(std::vector<u8>& out, u32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<u8>(value >> (8 * i)));
}

// A RIFF file built chunk by chunk; odd-sized chunks get their pad byte.
class CWavBuilder
{
public:
    explicit CWavBuilder(const char* riff = "RIFF", const char* wave = "WAVE")
    {
        m_bytes.assign(riff, riff + 4);
        putLe(m_bytes, 0, 4);
        m_bytes.insert(m_bytes.end(), wave, wave + 4);
    }

    CWavBuilder& chunk(const char* id, const std::vector<u8>& body, s64 claimedSize = -1)
    {
        m_bytes.insert(m_bytes.end(), id, id + 4);
        putLe(m_bytes, claimedSize < 0 ? static_cast<u32>(body.size()) : static_cast<u32>(claimedSize), 4);
        m_bytes.insert(m_bytes.end(), body.begin(), body.end());
        if (body.size() % 2 != 0)
            m_bytes.push_back(0);
        return *this;
    }

    // A "fmt " chunk of the given body size (16 for PCM, 40 for extensible; more bytes are zeros,
    // fewer cut the fields off). An extensible body's sub-format is the format code in the
    // standard base identifier (1 PCM, 3 float, 6 A-law, 7 mu-law).
    CWavBuilder& format(u16 tag, u16 channels, u32 rate, u16 bits, u32 bodySize = 16, u32 channelMask = 0,
                        const char* id = "fmt ", u16 subFormatCode = 1)
    {
        static const u8 base[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                    0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        std::vector<u8> body;
        putLe(body, tag, 2);
        putLe(body, channels, 2);
        putLe(body, rate, 4);
        putLe(body, rate * channels * bits / 8, 4);
        putLe(body, channels * bits / 8, 2);
        putLe(body, bits, 2);
        putLe(body, 22, 2);
        putLe(body, bits, 2);
        putLe(body, channelMask, 4);
        putLe(body, subFormatCode, 2);
        body.insert(body.end(), base, base + 14);
        body.resize(bodySize, 0);
        return chunk(id, body);
    }

    // A "data" chunk of count bytes, byte i holding i modulo 251.
    CWavBuilder& data(u32 count, const char* id = "data", s64 claimedSize = -1)
    {
        std::vector<u8> body(count);
        for (u32 i = 0; i < count; ++i)
            body[i] = static_cast<u8>(i % 251);
        return chunk(id, body, claimedSize);
    }

    const std::vector<u8>& bytes() const { return m_bytes; }

    io::CMemoryFile* file(const char16_t* name = u"sound.wav") const
    {
        return memoryFileCopy(m_bytes.data(), m_bytes.size(), core::CStringW(name));
    }

private:
    std::vector<u8> m_bytes;
};

// A description of one sine tone (or chord) over the whole sound.
inline soundgen::SSoundDescription toneDescription(s32 channels, s32 rate, double seconds,
                                                   std::vector<double> frequencies = {440.0},
                                                   double amplitude = 0.5)
{
    soundgen::SSoundDescription description;
    description.channels = channels;
    description.sampleRate = rate;
    description.seconds = seconds;
    soundgen::SVoice voice;
    voice.frequencies = std::move(frequencies);
    voice.amplitude = amplitude;
    description.voices.push_back(voice);
    return description;
}

inline std::vector<u8> renderedSound(const soundgen::SSoundDescription& description, bool ogg)
{
    std::vector<u8> bytes;
    soundgen::renderSound(description, ogg, bytes);
    return bytes;
}

// Two Ogg streams one after the other, a chained stream of two links: the second's pages get
// another serial number (with their checksums made again), as a chaining tool writes them.
inline std::vector<u8> chainedOgg(const std::vector<u8>& first, std::vector<u8> second)
{
    size_t at = 0;
    while (at + 27 <= second.size())
    {
        const size_t segments = second[at + 26];
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i)
            body += second[at + 27 + i];
        ogg_page page;
        page.header = second.data() + at;
        page.header_len = static_cast<long>(27 + segments);
        page.body = second.data() + at + 27 + segments;
        page.body_len = static_cast<long>(body);
        second[at + 14] ^= 0x5A;
        ogg_page_checksum_set(&page);
        at += 27 + segments + body;
    }
    std::vector<u8> chained = first;
    chained.insert(chained.end(), second.begin(), second.end());
    return chained;
}

inline io::CMemoryFile* soundFile(const std::vector<u8>& bytes, const char16_t* name)
{
    return memoryFileCopy(bytes.data(), bytes.size(), core::CStringW(name));
}

} // namespace krv::test
