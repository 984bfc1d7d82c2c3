#pragma once

#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace krv::soundgen
{

enum class EWave
{
    Sine,
    Square,
    Saw,
    Triangle,
    Noise,
};

// One sounding part of a sound: a tone, a chord (several tones at once) or noise, placed in time,
// shaped by a linear attack and release, and panned between the left and the right channel.
struct SVoice
{
    EWave wave = EWave::Sine;
    // Frequencies in Hz; a chord has several. Noise has none.
    std::vector<double> frequencies;
    double amplitude = 0.5;
    // Seconds from the start of the sound; a length of 0 lasts to the sound's end.
    double start = 0.0;
    double length = 0.0;
    double attack = 0.005;
    double release = 0.01;
    // -1 left only, 0 centre, 1 right only; only stereo sounds pan.
    double pan = 0.0;
    // Noise starts its generator here, so the same description gives the same samples.
    u32 seed = 1;
};

struct SSoundDescription
{
    s32 sampleRate = 22050;
    s32 channels = 1;
    // 8 or 16; only WAV output keeps 8 bits.
    s32 bits = 16;
    double seconds = 1.0;
    // Vorbis quality from -0.1 to 1.0.
    double quality = 0.4;
    std::vector<SVoice> voices;
};

// Interleaved signed 16-bit samples of the mixed voices, clipped to the sample range.
std::vector<s16> synthesize(const SSoundDescription& description);

} // namespace krv::soundgen
