// What OpenAL Soft's wave output heard, in 10 ms windows: these tests run in real time.
#include "engine/audio/OpenALStreamedSound.h"
#include "tests/engine/audio/OpenALTestSupport.h"

namespace krv::test
{
namespace
{

using OpenALOutput = OpenALTest;

TEST_F(OpenALOutput, AStaticSoundIsHeardForItsLength)
{
    openDriver();
    sound::ISound* tone = makeTone(1, 22050, 0.3);
    ASSERT_TRUE(tone->play());
    EXPECT_TRUE(waitUntilStopped(tone));
    const auto runs = heardRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_NEAR(static_cast<double>(SHeard::windows(runs[0])), 30.0, 2.0);
}

TEST_F(OpenALOutput, VolumeScalesTheLevel)
{
    openDriver();
    sound::ISound* tone = makeTone(1, 22050, 0.2);
    ASSERT_TRUE(tone->play());
    EXPECT_TRUE(waitUntilStopped(tone));
    sleepMs(200);
    tone->setVolume(0.5f);
    ASSERT_TRUE(tone->play());
    EXPECT_TRUE(waitUntilStopped(tone));
    closeDriver();
    const SHeard heard = readWaveOutput();
    const auto runs = heard.runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_NEAR(heard.runLevel(runs[1]) / heard.runLevel(runs[0]), 0.5, 0.05);
}

TEST_F(OpenALOutput, LoopingGoesOnWithoutGapsUntilStopped)
{
    openDriver();
    sound::ISound* tone = makeTone(1, 22050, 0.1);
    tone->setLooping(true);
    ASSERT_TRUE(tone->play());
    sleepMs(500);
    tone->stop();
    sleepMs(300);
    const auto runs = heardRuns();
    ASSERT_EQ(runs.size(), 1u);
    // At least three rounds; OpenAL may mix behind real time under load, so the stop can come early.
    EXPECT_GE(SHeard::windows(runs[0]), 30u);
    EXPECT_LE(SHeard::windows(runs[0]), 90u);
}

TEST_F(OpenALOutput, AStreamLongerThanItsBuffersPlaysWhole)
{
    // 2.5 s of stereo at 44100 Hz is five buffers of half a second, refilled by the update thread.
    openDriver(true);
    sound::ISound* track = makeTone(2, 44100, 2.5, true);
    ASSERT_NE(dynamic_cast<sound::COpenALStreamedSound*>(track), nullptr);
    ASSERT_TRUE(track->play());
    EXPECT_TRUE(waitUntilStopped(track));
    // Every buffer is heard once, in order. On a heavily loaded machine the refill thread may be
    // late and the source run dry for a moment, which splits the sound into runs; what is heard
    // in all is still the whole stream, neither cut short nor played twice.
    const auto runs = heardRuns();
    ASSERT_GE(runs.size(), 1u);
    size_t heard = 0;
    for (const auto& run : runs)
        heard += SHeard::windows(run);
    EXPECT_NEAR(static_cast<double>(heard), 250.0, 4.0 + 2.0 * static_cast<double>(runs.size() - 1));
}

TEST_F(OpenALOutput, ALoopingStreamWrapsWithoutAGap)
{
    openDriver();
    // A quarter second of data in buffers of a tenth: every third chunk wraps around.
    io::CMemoryFile* file = CWavBuilder().format(1, 1, 44100, 16).data(22050).file();
    sound::ISoundData* data = decoders->createDecoder(file, content::SContentKey());
    static_cast<io::IInputFile*>(file)->release();
    auto* stream = new sound::COpenALStreamedSound(content::SContentKey(), driver, data, 4410);
    data->release();
    sounds.push_back(stream);
    stream->setLooping(true);
    ASSERT_TRUE(stream->play());
    pump(1000);
    EXPECT_EQ(stream->getState(), sound::ESS_PLAYING);
    stream->stop();
    pump(200);
    const auto runs = heardRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_GE(SHeard::windows(runs[0]), 60u);
    EXPECT_LE(SHeard::windows(runs[0]), 160u);
}

} // namespace
} // namespace krv::test
