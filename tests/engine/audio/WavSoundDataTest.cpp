/*
 * Builds WAV files chunk by chunk in memory and checks how the reader and its loader take them.
 * One table runs through header shapes and gives the sample format and frame count expected of
 * each. The tests after it read frames from the data chunk, rewind, and meet a chunk that is cut
 * short. The last test goes through the loader, where a file is first probed and then opened. The
 * tests release the file and the sound data made over it separately.
 */
#include <gtest/gtest.h>

#include "engine/audio/SoundLoaderWav.h"
#include "engine/audio/WavSoundData.h"
#include "tests/engine/audio/SoundFixtures.h"

namespace krv::sound
{
namespace
{

using test::CWavBuilder;

struct SWavCase
{
    const char* what;
    CWavBuilder file;
    s32 format;
    // Length in frames, a frame being one sample per channel; 0 marks a file the reader refuses.
    s32 length;
};

// Takes the size in bytes, not frames: 102 bytes of 16-bit stereo are 25 frames of 4 bytes with 2
// bytes left over, which the reader does not count.
CWavBuilder pcm(u16 channels, u16 bits, u32 dataBytes)
{
    CWavBuilder wav;
    wav.format(1, channels, 22050, bits).data(dataBytes);
    return wav;
}

TEST(WavSoundData, FormatAndLengthFromTheHeader)
{
    // The arguments of format are the format tag, channels, rate and bits, then the fmt chunk's
    // size, channel mask, identifier and the sub-format of an extensible header. Those of data are
    // the bytes present, the identifier and the size claimed. The extensible rows show that the
    // mask must fit the channel count: 3 for stereo and 4 for mono are taken, 0x33 for stereo and
    // 1 for mono are refused.
    const SWavCase cases[] = {
        {"mono 8-bit", pcm(1, 8, 100), ESSF_MONO8, 100},
        {"stereo 8-bit", pcm(2, 8, 100), ESSF_STEREO8, 50},
        {"mono 16-bit", pcm(1, 16, 100), ESSF_MONO16, 50},
        {"stereo 16-bit, whole frames only", pcm(2, 16, 102), ESSF_STEREO16, 25},
        {"letter case of every identifier ignored",
         CWavBuilder("riff", "wave").format(1, 1, 22050, 16, 16, 0, "FMT ").data(8, "DaTa"), ESSF_MONO16, 4},
        {"18-byte PCM fmt with an extension size", CWavBuilder().format(1, 2, 22050, 16, 18).data(8),
         ESSF_STEREO16, 2},
        {"42-byte fmt is passed over", CWavBuilder().format(1, 1, 22050, 16, 42).data(8), ESSF_NONE, 0},
        {"42-byte fmt, then a usable one",
         CWavBuilder().format(1, 1, 8000, 8, 42).format(1, 1, 22050, 16).data(8), ESSF_MONO16, 4},
        {"24-bit PCM is refused", pcm(2, 24, 96), ESSF_NONE, 0},
        {"32-bit PCM is refused", pcm(1, 32, 96), ESSF_NONE, 0},
        {"extensible stereo, mask 3", CWavBuilder().format(0xFFFE, 2, 22050, 16, 40, 3).data(8),
         ESSF_STEREO16, 2},
        {"extensible stereo, mask 0x33", CWavBuilder().format(0xFFFE, 2, 22050, 16, 40, 0x33).data(8),
         ESSF_NONE, 0},
        {"extensible mono, mask 4, 8-bit", CWavBuilder().format(0xFFFE, 1, 22050, 8, 40, 4).data(8),
         ESSF_MONO8, 8},
        {"extensible A-law", CWavBuilder().format(0xFFFE, 1, 22050, 8, 40, 4, "fmt ", 6).data(8), ESSF_NONE,
         0},
        {"extensible mu-law", CWavBuilder().format(0xFFFE, 2, 22050, 8, 40, 3, "fmt ", 7).data(8), ESSF_NONE,
         0},
        {"extensible float", CWavBuilder().format(0xFFFE, 1, 22050, 16, 40, 4, "fmt ", 3).data(8), ESSF_NONE,
         0},
        {"extensible mono with a left mask", CWavBuilder().format(0xFFFE, 1, 22050, 16, 40, 1).data(8),
         ESSF_NONE, 0},
        {"PCM fmt shorter than 16 bytes", CWavBuilder().format(1, 1, 22050, 16, 14).data(8), ESSF_NONE, 0},
        {"extensible fmt shorter than 40 bytes", CWavBuilder().format(0xFFFE, 2, 22050, 16, 24, 3).data(8),
         ESSF_NONE, 0},
        {"float samples (tag 3)", CWavBuilder().format(3, 1, 22050, 32).data(8), ESSF_NONE, 0},
        {"three channels", pcm(3, 16, 60), ESSF_NONE, 0},
        {"no data chunk", CWavBuilder().format(1, 1, 22050, 16), ESSF_NONE, 0},
        {"empty data chunk", pcm(1, 16, 0), ESSF_NONE, 0},
        {"no fmt chunk", CWavBuilder().data(8), ESSF_NONE, 0},
        {"not RIFF", CWavBuilder("RIFX").format(1, 1, 22050, 16).data(8), ESSF_NONE, 0},
        {"not WAVE", CWavBuilder("RIFF", "AVI ").format(1, 1, 22050, 16).data(8), ESSF_NONE, 0},
        {"odd chunk before fmt is padded",
         CWavBuilder().chunk("junk", {1, 2, 3}).format(1, 1, 22050, 16).data(8), ESSF_MONO16, 4},
        {"data claiming more than the file holds",
         CWavBuilder().format(1, 1, 22050, 16).data(10, "data", 0x7FFFFFF0), ESSF_MONO16, 5},
        {"fmt after the data", CWavBuilder().data(8).format(1, 2, 22050, 16), ESSF_STEREO16, 2},
    };
    for (const SWavCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        io::CMemoryFile* file = c.file.file(u"dir/Sound.WAV");
        CWavSoundData* data = new CWavSoundData(file);
        EXPECT_EQ(data->getSampleFormat(), c.format);
        EXPECT_EQ(data->getLength(), c.length);
        // Name and rate are checked just for accepted files; the name keeps its folder and its
        // capitals.
        if (c.length != 0)
        {
            EXPECT_STREQ(data->getName().cStr(), "dir/Sound.WAV");
            EXPECT_EQ(data->getSampleRate(), 22050);
        }
        data->release();
        static_cast<io::IInputFile*>(file)->release();
    }
}

TEST(WavSoundData, ReadsTheDataChunkOnlyAndRewinds)
{
    // 10 mono 16-bit frames, then a LIST chunk that must not be heard.
    CWavBuilder wav;
    // The data bytes count up from 0, so a byte's value tells its offset in the chunk, and 0xEE
    // lies outside the values 0 to 19.
    wav.format(1, 1, 22050, 16).data(20).chunk("LIST", std::vector<u8>(30, 0xEE));
    io::CMemoryFile* file = wav.file();
    CWavSoundData* data = new CWavSoundData(file);
    ASSERT_EQ(data->getLength(), 10);

    u8 buffer[64] = {};
    EXPECT_EQ(data->read(buffer, 4), 4);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[7], 7);
    // 4 of the 10 frames are gone, so a request for 100 gives the remaining 6: 12 bytes with the
    // values 8 to 19.
    EXPECT_EQ(data->read(buffer, 100), 6);
    EXPECT_EQ(buffer[0], 8);
    EXPECT_EQ(buffer[11], 19);
    EXPECT_EQ(data->read(buffer, 100), 0);

    ASSERT_TRUE(data->rewind());
    // Reading starts again at the first byte of the data chunk, not at the file's header.
    EXPECT_EQ(data->read(buffer, 100), 10);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(data->read(nullptr, 5), 0);
    data->release();
    static_cast<io::IInputFile*>(file)->release();
}

TEST(WavSoundData, DataCutShortDeliversWhatIsThere)
{
    // The chunk claims 10 frames of stereo 16-bit; the file ends after 2.5 of them.
    CWavBuilder wav;
    wav.format(1, 2, 22050, 16).data(10, "data", 40);
    io::CMemoryFile* file = wav.file();
    CWavSoundData* data = new CWavSoundData(file);
    // 10 bytes present at 4 bytes a frame give 2; the half frame is dropped.
    EXPECT_EQ(data->getLength(), 2);
    u8 buffer[64];
    EXPECT_EQ(data->read(buffer, 10), 2);
    EXPECT_EQ(data->read(buffer, 10), 0);
    data->release();
    static_cast<io::IInputFile*>(file)->release();
}

TEST(SoundLoaderWav, ExtensionProbeAndOpen)
{
    CSoundLoaderWav* loader = new CSoundLoaderWav();
    // The loader is asked with the bare extension, without a dot, and compares its letter case,
    // unlike the reader with its chunk identifiers.
    EXPECT_TRUE(loader->isExtensionSupported(u"wav"));
    EXPECT_FALSE(loader->isExtensionSupported(u"WAV"));
    EXPECT_FALSE(loader->isExtensionSupported(u"ogg"));

    io::CMemoryFile* good = pcm(1, 16, 8).file();
    EXPECT_TRUE(loader->probe(good));
    // Probing reads from the file, so the caller puts the position back before open reads the
    // header again.
    good->seek(0);
    ISoundData* data = loader->open(good, content::SContentKey());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getLength(), 4);
    data->release();
    static_cast<io::IInputFile*>(good)->release();

    // The header parses, so the probe accepts it, but no format fits: open gives null.
    io::CMemoryFile* wide = pcm(1, 24, 9).file();
    EXPECT_TRUE(loader->probe(wide));
    wide->seek(0);
    EXPECT_EQ(loader->open(wide, content::SContentKey()), nullptr);
    static_cast<io::IInputFile*>(wide)->release();

    const u8 text[] = "not a sound file at all";
    io::CMemoryFile* other = test::memoryFileCopy(text, sizeof text, core::CStringW(u"a.wav"));
    EXPECT_FALSE(loader->probe(other));
    static_cast<io::IInputFile*>(other)->release();
    loader->release();
}

} // namespace
} // namespace krv::sound
