/*
 * Checks the sound generator by calling its functions directly, without starting a program. The
 * first two tests give description texts to the parser and look at the entries or the error text
 * it leaves. The last one builds a description in code, looks at single samples of the synthesised
 * sound and renders it twice in each file format to compare the bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/soundgen/SoundFile.h"
#include "tools/soundgen/SoundSynth.h"

namespace krv::soundgen
{
namespace
{

TEST(SoundGen, ReadsSoundsAndTheirVoices)
{
    // The text also carries what the parser has to pass over: a comment line, a blank line,
    // indentation and a comment behind a voice.
    const std::string text = "# effects\n"
                             "sound sfx/click.wav rate=11025 channels=1 bits=8 seconds=0.25\n"
                             "  square freq=1000 amp=0.7 attack=0 release=0.05  # a short beep\n"
                             "\n"
                             "sound music/menu.ogg channels=2 seconds=3 quality=0.2\n"
                             "  triangle freq=261.5,329.5,392 start=1 length=2 pan=-0.5\n"
                             "  noise amp=0.1 seed=7\n";
    std::vector<SSoundEntry> entries;
    std::string error;
    ASSERT_TRUE(parseSoundDescriptions(text, entries, error)) << error;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].path, "sfx/click.wav");
    EXPECT_EQ(entries[0].description.sampleRate, 11025);
    EXPECT_EQ(entries[0].description.bits, 8);
    ASSERT_EQ(entries[0].description.voices.size(), 1u);
    EXPECT_EQ(entries[0].description.voices[0].wave, EWave::Square);
    EXPECT_EQ(entries[0].description.voices[0].attack, 0.0);
    // The second sound gives no rate, so this is the default.
    EXPECT_EQ(entries[1].description.sampleRate, 22050);
    ASSERT_EQ(entries[1].description.voices.size(), 2u);
    // The frequencies are halves and whole numbers, which a double holds exactly, so comparing
    // them for equality is sound.
    EXPECT_EQ(entries[1].description.voices[0].frequencies, (std::vector<double>{261.5, 329.5, 392.0}));
    EXPECT_EQ(entries[1].description.voices[0].pan, -0.5);
    EXPECT_EQ(entries[1].description.voices[1].seed, 7u);
}

TEST(SoundGen, MalformedDescriptionsNameTheLine)
{
    const std::pair<const char*, const char*> cases[] = {
        {"sine freq=440\n", "line 1: a voice before the first sound"},
        {"sound\n", "line 1: a sound needs a file path"},
        {"sound a.wav\n  hum freq=50\n", "line 2: unknown voice 'hum'"},
        {"sound a.wav rate=fast\n", "line 1: bad setting 'rate=fast'"},
        {"sound a.wav volume=1\n", "line 1: bad setting 'volume=1'"},
        {"sound a.wav\n\n  sine freq=440,x\n", "line 3: bad setting 'freq=440,x'"},
    };
    for (const auto& [text, message] : cases)
    {
        std::vector<SSoundEntry> entries;
        std::string error;
        EXPECT_FALSE(parseSoundDescriptions(text, entries, error)) << text;
        EXPECT_EQ(error, message);
    }
}

TEST(SoundGen, SameDescriptionSameBytes)
{
    SSoundDescription description;
    description.channels = 2;
    description.seconds = 0.5;
    SVoice tone;
    tone.frequencies = {440.0};
    tone.pan = 1.0;
    SVoice noise;
    noise.wave = EWave::Noise;
    noise.amplitude = 0.2;
    noise.start = 0.25;
    description.voices = {tone, noise};

    const std::vector<s16> samples = synthesize(description);
    // Half a second at the default rate of 22050 is 11025 frames, with one sample for each of the
    // two channels.
    ASSERT_EQ(samples.size(), 2u * 11025u);
    // Panned right: the tone is silent on the left until the noise starts at a quarter second.
    for (size_t frame = 0; frame < 5000; ++frame)
        ASSERT_EQ(samples[frame * 2], 0) << frame;
    EXPECT_NE(samples[2 * 5700], 0);

    for (bool ogg : {false, true})
    {
        std::vector<u8> first, second;
        ASSERT_TRUE(renderSound(description, ogg, first));
        ASSERT_TRUE(renderSound(description, ogg, second));
        EXPECT_EQ(first, second);
        // A WAV file here is a header of 44 bytes and two bytes a sample, 44 + 22050 * 2 = 44144.
        // The size must match for WAV and must differ for Ogg, which shows that the flag really
        // changes the format.
        EXPECT_EQ(first.size() == 44u + samples.size() * 2u, !ogg);
    }
}

} // namespace
} // namespace krv::soundgen
