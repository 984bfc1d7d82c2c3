/*
 * Decodes generated Ogg Vorbis streams from memory and compares the frames delivered with the
 * length announced. The streams are whole, damaged, chained or cut short, and some are not Ogg
 * Vorbis at all. Lengths and read sizes count frames, one sample per channel, so a stereo frame
 * fills two 16-bit values. The loader's probe, its open and the data object are tested apart,
 * because a stream can pass the first and still be refused by the others. The file position is
 * shared between them, so it is set back to 0 before the next one reads.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/OggSoundData.h"
#include "engine/audio/SoundLoaderOgg.h"
#include "tests/engine/audio/SoundFixtures.h"

namespace krv::sound
{
namespace
{

// Reads everything in steps of `step` frames; the frames delivered in all.
s32 readAll(ISoundData* data, s32 step, std::vector<s16>* samples = nullptr)
{
    // Two samples per frame are enough for mono and stereo, the formats that deliver data here.
    std::vector<s16> buffer(static_cast<size_t>(step) * 2);
    s32 total = 0;
    // Zero frames marks the end. A read may deliver fewer frames than asked for, so the total adds
    // up what came back and not the step.
    while (s32 frames = data->read(buffer.data(), step))
    {
        EXPECT_GT(frames, 0);
        EXPECT_LE(frames, step);
        if (samples != nullptr)
            samples->insert(samples->end(), buffer.begin(), buffer.begin() + frames * data->getChannels());
        // Frames are counted once whatever the channel count: 1000 stereo frames add 1000 here but
        // 2000 samples to the vector.
        total += frames;
    }
    return total;
}

TEST(OggSoundData, ChannelsGiveTheFormat)
{
    struct SCase
    {
        s32 channels;
        s32 format;
    };
    const SCase cases[] = {{1, ESSF_MONO16}, {2, ESSF_STEREO16}, {6, ESSF_NONE}};
    CSoundLoaderOgg* loader = new CSoundLoaderOgg();
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.channels);
        // Half a second at 22050 frames per second is 11025 frames, the length expected below for
        // mono and stereo alike.
        const std::vector<u8> bytes =
            test::renderedSound(test::toneDescription(c.channels, 22050, 0.5), true);
        ASSERT_FALSE(bytes.empty());
        io::CMemoryFile* file = test::soundFile(bytes, u"music/Tone.ogg");
        // A six-channel stream is still Ogg Vorbis, so the probe accepts it; only its data is refused.
        EXPECT_TRUE(loader->probe(file));
        // Probing reads from the file, so the data object needs the position back at the start to
        // find the stream's beginning.
        file->seek(0);
        COggSoundData* data = new COggSoundData(file);
        EXPECT_EQ(data->getSampleFormat(), c.format);
        EXPECT_EQ(data->getChannels(), c.channels);
        // The channel count of a refused stream is still reported, but its length is 0, so a
        // caller sees nothing to play.
        EXPECT_EQ(data->getLength(), c.format == ESSF_NONE ? 0 : 11025);
        u8 buffer[64];
        if (c.format == ESSF_NONE)
        {
            // The refused object stays usable: reading delivers nothing and rewinding reports
            // failure.
            EXPECT_EQ(data->read(buffer, 4), 0);
            EXPECT_FALSE(data->rewind());
        }
        else
        {
            EXPECT_STREQ(data->getName().cStr(), "music/Tone.ogg");
            EXPECT_EQ(data->getSampleRate(), 22050);
        }
        data->release();
        file->seek(0);
        // Opening is stricter than probing: for six channels it gives null, although the probe
        // above accepted the same bytes.
        ISoundData* opened = loader->open(file, content::SContentKey());
        EXPECT_EQ(opened != nullptr, c.format != ESSF_NONE);
        if (opened != nullptr)
            opened->release();
        static_cast<io::IInputFile*>(file)->release();
    }
    EXPECT_TRUE(loader->isExtensionSupported(u"ogg"));
    EXPECT_FALSE(loader->isExtensionSupported(u"oga"));
    loader->release();
}

TEST(OggSoundData, DeliversEveryFrameAndRewinds)
{
    const std::vector<u8> bytes = test::renderedSound(test::toneDescription(2, 22050, 1.0, {441.0}), true);
    io::CMemoryFile* file = test::soundFile(bytes, u"tone.ogg");
    COggSoundData* data = new COggSoundData(file);
    ASSERT_EQ(data->getLength(), 22050);

    std::vector<s16> first;
    EXPECT_EQ(readAll(data, 1000, &first), 22050);
    // Reading past the end keeps giving 0. The buffer is the vector compared further down, so a
    // read that still delivered frames would also spoil that comparison.
    EXPECT_EQ(data->read(first.data(), 10), 0);
    // The tone is heard: its level is near the amplitude it was made with (0.5 of full scale).
    double energy = 0.0;
    for (s16 sample : first)
        energy += static_cast<double>(sample) * sample;
    // A sine's root mean square is its amplitude divided by the square root of 2, here about
    // 0.354. The tolerance of 0.02 leaves room for the lossy encoding, while silence or a wrongly
    // scaled signal falls outside it.
    EXPECT_NEAR(std::sqrt(energy / static_cast<double>(first.size())) / 32767.0, 0.5 / std::sqrt(2.0), 0.02);

    ASSERT_TRUE(data->rewind());
    std::vector<s16> again;
    // 777 does not divide 22050 (28 full steps leave 294 frames), so the blocks fall differently
    // from the first pass. Equal samples show that the result does not depend on the read size and
    // that the rewind went back to the very first frame.
    EXPECT_EQ(readAll(data, 777, &again), 22050);
    EXPECT_EQ(first, again);
    data->release();
    static_cast<io::IInputFile*>(file)->release();
}

TEST(OggSoundData, DecodingGoesOnBehindAHole)
{
    soundgen::SSoundDescription description = test::toneDescription(1, 22050, 3.0);
    soundgen::SVoice noise;
    noise.wave = soundgen::EWave::Noise;
    noise.amplitude = 0.3;
    description.voices.push_back(noise);
    std::vector<u8> bytes = test::renderedSound(description, true);
    // A stretch in the middle of the audio pages overwritten: that page fails its checksum and the
    // decoder reports a hole where it was.
    for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 200; ++i)
        bytes[i] = static_cast<u8>(i * 7);
    io::CMemoryFile* file = test::soundFile(bytes, u"damaged.ogg");
    COggSoundData* data = new COggSoundData(file);
    // The announced length still covers all 3 seconds, 3 * 22050 frames, although part of the
    // audio can no longer be decoded.
    ASSERT_EQ(data->getLength(), 66150);
    // Frames behind the hole come too: ending at the hole would give less than the first half.
    const s32 delivered = readAll(data, 4096);
    EXPECT_LT(delivered, data->getLength());
    // The lower bound is 39690 frames. The damage starts at half of the bytes, so stopping there
    // would deliver roughly 33000 and fail.
    EXPECT_GT(delivered, data->getLength() * 6 / 10);
    data->release();
    static_cast<io::IInputFile*>(file)->release();
}

TEST(OggSoundData, AChainedStreamIsHeardWithTheFormatItsReadsDeliver)
{
    const std::vector<u8> mono = test::renderedSound(test::toneDescription(1, 22050, 0.5), true);
    struct SCase
    {
        const char* what;
        std::vector<u8> second;
        s32 length;
    };
    // A quarter of a second at 22050 is 5512.5 frames, rounded up to 5513, so two links alike give
    // 16538. A link with other channels or another rate cannot be delivered in the format already
    // announced, so the length ends at the first link's 11025.
    const SCase cases[] = {
        {"links alike: every link is heard", test::renderedSound(test::toneDescription(1, 22050, 0.25), true),
         11025 + 5513},
        {"second link stereo: the first link only",
         test::renderedSound(test::toneDescription(2, 22050, 0.25), true), 11025},
        {"second link at another rate: the first link only",
         test::renderedSound(test::toneDescription(1, 44100, 0.25), true), 11025},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::vector<u8> bytes = test::chainedOgg(mono, c.second);
        io::CMemoryFile* file = test::soundFile(bytes, u"chained.ogg");
        COggSoundData* data = new COggSoundData(file);
        EXPECT_EQ(data->getSampleFormat(), ESSF_MONO16);
        EXPECT_EQ(data->getSampleRate(), 22050);
        EXPECT_EQ(data->getLength(), c.length);
        // Small reads and large ones alike deliver exactly the length, again after a rewind.
        EXPECT_EQ(readAll(data, 100), c.length);
        ASSERT_TRUE(data->rewind());
        // With this step the second request spans frame 11025, where the links meet, so the border
        // falls inside a request and not between two.
        EXPECT_EQ(readAll(data, 8192), c.length);
        data->release();
        static_cast<io::IInputFile*>(file)->release();
    }
}

TEST(OggSoundData, NotOggVorbis)
{
    // An empty file, eight bytes that begin like an Ogg page and then stop, and a rendered sound
    // that was not encoded as Ogg.
    const std::vector<std::vector<u8>> files = {
        {},
        {'O', 'g', 'g', 'S', 0, 2, 0, 0},
        test::renderedSound(test::toneDescription(1, 22050, 0.1), false),
    };
    CSoundLoaderOgg* loader = new CSoundLoaderOgg();
    for (const std::vector<u8>& bytes : files)
    {
        io::CMemoryFile* file = test::soundFile(bytes, u"x.ogg");
        EXPECT_FALSE(loader->probe(file));
        file->seek(0);
        EXPECT_EQ(loader->open(file, content::SContentKey()), nullptr);
        static_cast<io::IInputFile*>(file)->release();
    }
    // Only the first part of a stream: the headers are there, the audio is not.
    const std::vector<u8> whole = test::renderedSound(test::toneDescription(1, 22050, 1.0), true);
    const std::vector<u8> head(whole.begin(), whole.begin() + 200);
    io::CMemoryFile* file = test::soundFile(head, u"cut.ogg");
    // Built directly, without the loader, so the object itself has to cope with a stream that
    // breaks off: it reports length 0 and can be released as usual.
    COggSoundData* data = new COggSoundData(file);
    EXPECT_EQ(data->getLength(), 0);
    data->release();
    static_cast<io::IInputFile*>(file)->release();
    loader->release();
}

} // namespace
} // namespace krv::sound
