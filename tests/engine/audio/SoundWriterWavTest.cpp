/*
 * Writes PCM sound data as WAV files into memory and checks the bytes, both field by field and by
 * reading them back. writeInto runs one write into a buffer of a chosen size and hands back what
 * reached it; le32, le16 and tag then pick fields out of those bytes. The writer starts at the
 * data's current read position, so data that was already read or written has to be rewound if it
 * is wanted from the beginning.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/audio/SoundWriterWav.h"
#include "engine/audio/WavSoundData.h"
#include "tests/engine/audio/SoundFixtures.h"
#include "tools/soundgen/PcmSoundData.h"

namespace krv::sound
{
namespace
{

// Joins four bytes, lowest first, whatever the byte order of the host. The top byte is widened to
// u32 before its shift, because a value of 128 or more shifted by 24 does not fit a signed int.
// The caller must make sure that at + 3 lies inside the vector.
u32 le32(const std::vector<u8>& bytes, size_t at)
{
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (static_cast<u32>(bytes[at + 3]) << 24);
}

u16 le16(const std::vector<u8>& bytes, size_t at)
{
    return static_cast<u16>(bytes[at] | (bytes[at + 1] << 8));
}

std::string tag(const std::vector<u8>& bytes, size_t at)
{
    return std::string(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at) + 4);
}

// Samples climb in steps of 31 from -15000; the 1000th is 999 * 31 - 15000 = 15969. Longer ramps
// pass 32767 and wrap in the cast, which still gives a repeatable pattern.
std::vector<s16> ramp(size_t count)
{
    std::vector<s16> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = static_cast<s16>(i * 31 - 15000);
    return samples;
}

// Writes the data into a memory file of `capacity` bytes; the bytes written and the result.
bool writeInto(ISoundData* data, size_t capacity, std::vector<u8>& out)
{
    out.assign(capacity, 0xCC);
    io::CMemoryFile* file = new io::CMemoryFile(out.data(), static_cast<s32>(capacity), u"out.wav", false);
    CSoundWriterWav* writer = new CSoundWriterWav();
    const bool written = writer->write(file, data);
    // The file's position tells how much was written, after a failure too, and must be read before
    // the file is released.
    out.resize(static_cast<size_t>(file->getPos()));
    writer->release();
    static_cast<io::IOutputFile*>(file)->release();
    return written;
}

TEST(SoundWriterWav, MonoSixteenBitHeaderAndSamples)
{
    const std::vector<s16> samples = ramp(1000);
    soundgen::CPcmSoundData* data = new soundgen::CPcmSoundData(samples, 1, 22050, 16);
    std::vector<u8> out;
    ASSERT_TRUE(writeInto(data, 4096, out));
    // 44 header bytes and 1000 samples of 2 bytes. The RIFF size below leaves out the first 8
    // bytes: 2044 - 8 = 2036.
    ASSERT_EQ(out.size(), 2044u);
    EXPECT_EQ(tag(out, 0), "RIFF");
    EXPECT_EQ(le32(out, 4), 2036u);
    EXPECT_EQ(tag(out, 8), "WAVE");
    EXPECT_EQ(tag(out, 12), "fmt ");
    EXPECT_EQ(le32(out, 16), 16u);
    EXPECT_EQ(le16(out, 20), 1);
    EXPECT_EQ(le16(out, 22), 1);
    EXPECT_EQ(le32(out, 24), 22050u);
    EXPECT_EQ(le32(out, 28), 44100u);
    EXPECT_EQ(le16(out, 32), 2);
    EXPECT_EQ(le16(out, 34), 16);
    EXPECT_EQ(tag(out, 36), "data");
    EXPECT_EQ(le32(out, 40), 2000u);
    EXPECT_EQ(std::memcmp(out.data() + 44, samples.data(), 2000), 0);
    data->release();
}

TEST(SoundWriterWav, WhatItWritesReadsBack)
{
    struct SCase
    {
        s32 channels;
        s32 bits;
        s32 format;
    };
    // 5000 frames take more than one 4096-byte step in every format.
    const SCase cases[] = {
        {1, 8, ESSF_MONO8}, {2, 8, ESSF_STEREO8}, {1, 16, ESSF_MONO16}, {2, 16, ESSF_STEREO16}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.format);
        soundgen::CPcmSoundData* data =
            new soundgen::CPcmSoundData(ramp(5000u * c.channels), c.channels, 8000, c.bits);
        std::vector<u8> out;
        ASSERT_TRUE(writeInto(data, 30000, out));
        io::CMemoryFile* file = test::memoryFileCopy(out.data(), out.size(), core::CStringW(u"back.wav"));
        CWavSoundData* back = new CWavSoundData(file);
        EXPECT_EQ(back->getSampleFormat(), c.format);
        EXPECT_EQ(back->getSampleRate(), 8000);
        EXPECT_EQ(back->getLength(), 5000);
        std::vector<u8> expected(static_cast<size_t>(data->getDecodedSize()));
        std::vector<u8> actual(expected.size());
        // Writing has read the data to its end, so without the rewind the read below would find no
        // frames.
        data->rewind();
        EXPECT_EQ(data->read(expected.data(), 5000), 5000);
        EXPECT_EQ(back->read(actual.data(), 5000), 5000);
        EXPECT_EQ(expected, actual);
        back->release();
        static_cast<io::IInputFile*>(file)->release();
        data->release();
    }
}

TEST(SoundWriterWav, HeaderTellsTheFramesActuallyWritten)
{
    soundgen::CPcmSoundData* data = new soundgen::CPcmSoundData(ramp(2000), 2, 22050, 16);
    u8 skipped[4 * 300];
    ASSERT_EQ(data->read(skipped, 300), 300);
    std::vector<u8> out;
    // The data is written from where it stands: 700 frames are left of 1000.
    ASSERT_TRUE(writeInto(data, 8000, out));
    // 700 frames of 2 channels with 2 bytes each are 2800 bytes.
    ASSERT_EQ(out.size(), 44u + 2800u);
    EXPECT_EQ(le32(out, 4), 2836u);
    EXPECT_EQ(le32(out, 40), 2800u);

    // Read to its end: the header and no samples, and a header that says so.
    ASSERT_TRUE(writeInto(data, 8000, out));
    ASSERT_EQ(out.size(), 44u);
    EXPECT_EQ(le32(out, 4), 36u);
    EXPECT_EQ(le32(out, 40), 0u);
    data->release();
}

TEST(SoundWriterWav, RefusesWhatItCannotWrite)
{
    soundgen::CPcmSoundData* data = new soundgen::CPcmSoundData(ramp(1000), 1, 22050, 16);
    std::vector<u8> out;
    // The file has room for the header and part of the samples.
    EXPECT_FALSE(writeInto(data, 1000, out));
    data->rewind();
    EXPECT_FALSE(writeInto(data, 20, out));
    data->release();

    soundgen::CPcmSoundData* sixChannels = new soundgen::CPcmSoundData(ramp(600), 6, 22050, 16);
    EXPECT_FALSE(writeInto(sixChannels, 4096, out));
    // Six channels are refused before a header byte is written, so the file position is still 0.
    EXPECT_TRUE(out.empty());
    sixChannels->release();

    CSoundWriterWav* writer = new CSoundWriterWav();
    EXPECT_FALSE(writer->write(nullptr, nullptr));
    EXPECT_TRUE(writer->isExtensionSupported(u"sounds/a.wav"));
    // A lower-case ".wav" is accepted inside the name too, so it need not come last.
    EXPECT_TRUE(writer->isExtensionSupported(u"a.wav.tmp"));
    EXPECT_FALSE(writer->isExtensionSupported(u"A.WAV"));
    EXPECT_FALSE(writer->isExtensionSupported(u"a.ogg"));
    writer->release();
}

} // namespace
} // namespace krv::sound
