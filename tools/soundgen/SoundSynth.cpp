/*
 * Synthesises each voice in turn and adds it to one shared buffer of doubles, interleaved by
 * channel. Only the finished mix is clipped and turned into 16-bit samples, so voices may add up
 * beyond full scale on the way without wrapping round.
 */
#include "tools/soundgen/SoundSynth.h"

#include <algorithm>
#include <cmath>

namespace krv::soundgen
{

namespace
{

constexpr double PI = 3.14159265358979323846;

// One period of the wave at phase 0..1, between -1 and 1.
double shape(EWave wave, double phase)
{
    switch (wave)
    {
        case EWave::Square:
            return phase < 0.5 ? 1.0 : -1.0;
        case EWave::Saw:
            return 2.0 * phase - 1.0;
        case EWave::Triangle:
            // Phase 0 gives -1, 0.5 gives 1 and 0.75 gives 0.
            return phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
        // This is the sine; noise does not get here, as mixVoice makes it itself.
        default:
            return std::sin(2.0 * PI * phase);
    }
}

// Linear rise over the attack and fall over the release at the end of the voice.
double envelope(const SVoice& voice, double t, double length)
{
    double gain = 1.0;
    if (voice.attack > 0.0 && t < voice.attack)
        gain = t / voice.attack;
    const double left = length - t;
    // Where attack and release overlap in a short voice, the lower gain wins.
    if (voice.release > 0.0 && left < voice.release)
        gain = std::min(gain, std::max(0.0, left / voice.release));
    return gain;
}

void mixVoice(const SSoundDescription& description, const SVoice& voice, std::vector<double>& mix, s64 frames)
{
    const double rate = description.sampleRate;
    const s64 first = std::max<s64>(0, static_cast<s64>(std::llround(voice.start * rate)));
    const double length = voice.length > 0.0 ? voice.length : description.seconds - voice.start;
    // At 22050 Hz a start of 0.5 and a length of 0.1 cover frames 11025 up to, but not including,
    // 13230. A voice running past the sound's end is cut there.
    const s64 last = std::min<s64>(frames, first + static_cast<s64>(std::llround(length * rate)));
    const s32 channels = description.channels;
    double gains[2] = {1.0, 1.0};
    if (channels == 2)
    {
        // Panning only lowers the far side: 0.5 gives left 0.5 and right 1, and the centre leaves
        // both at 1.
        gains[0] = std::min(1.0, 1.0 - voice.pan);
        gains[1] = std::min(1.0, 1.0 + voice.pan);
    }
    // The shifts and XORs below would turn 0 into 0 for ever, so a zero seed becomes 1.
    u32 noise = voice.seed != 0 ? voice.seed : 1;
    for (s64 frame = first; frame < last; ++frame)
    {
        const double t = static_cast<double>(frame - first) / rate;
        double value = 0.0;
        if (voice.wave == EWave::Noise)
        {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            value = static_cast<double>(noise) / 2147483647.5 - 1.0;
        }
        else
        {
            for (double frequency : voice.frequencies)
            {
                const double cycles = frequency * t;
                // Only the fraction of the cycles counts: 440 Hz at 0.01 s is 4.4 cycles, so phase
                // 0.4.
                value += shape(voice.wave, cycles - std::floor(cycles));
            }
            // Averaging keeps a chord as loud at most as a single tone. A tone voice without
            // frequencies is silent.
            if (!voice.frequencies.empty())
                value /= static_cast<double>(voice.frequencies.size());
        }
        value *= voice.amplitude * envelope(voice, t, length);
        for (s32 channel = 0; channel < channels; ++channel)
            mix[static_cast<size_t>(frame * channels + channel)] +=
                value * (channel < 2 ? gains[channel] : 1.0);
    }
}

} // namespace

std::vector<s16> synthesize(const SSoundDescription& description)
{
    const s64 frames = std::max<s64>(0, std::llround(description.seconds * description.sampleRate));
    const s32 channels = std::max(1, description.channels);
    std::vector<double> mix(static_cast<size_t>(frames * channels), 0.0);
    for (const SVoice& voice : description.voices)
        mixVoice(description, voice, mix, frames);
    std::vector<s16> samples(mix.size());
    for (size_t i = 0; i < mix.size(); ++i)
    {
        const double clipped = std::clamp(mix[i], -1.0, 1.0);
        // Scaling by 32767 keeps both sides equal: -1 becomes -32767.
        samples[i] = static_cast<s16>(std::lround(clipped * 32767.0));
    }
    return samples;
}

} // namespace krv::soundgen
