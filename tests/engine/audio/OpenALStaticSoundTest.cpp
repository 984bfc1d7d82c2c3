/*
 * Drives static sounds, which hold all their samples in one OpenAL buffer, on a real OpenAL Soft
 * device and compares what the sound reports with what OpenAL says of its source and buffer. Two
 * pools in the driver are followed by their free counts, 64 sources and 512 buffers: play takes a
 * source and a stop or a noticed end returns it, while a buffer returns once the last sound
 * sharing it is released. Sounds made through the fixture are also listed in sounds and released
 * when the driver closes, so a test that releases one itself takes it off that list first.
 */
#include "engine/audio/OpenALStaticSound.h"
#include "engine/audio/OpenALSoundBuffer.h"
#include "engine/audio/SoundDataBuffer.h"
#include "tests/engine/audio/OpenALTestSupport.h"
#include "tests/support/StdoutCapture.h"

namespace krv::test
{
namespace
{

using OpenALStaticSound = OpenALTest;

TEST_F(OpenALStaticSound, PlayStopPauseAndTheSourceItHolds)
{
    openDriver();
    auto* sound = dynamic_cast<sound::COpenALStaticSound*>(makeTone(2, 22050, 2.0));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->getState(), sound::ESS_STOPPED);
    sound->setVolume(0.25f);
    sound->setLooping(true);
    ASSERT_TRUE(sound->play());
    const u32 source = sound->getSource();
    ASSERT_NE(source, 0u);
    EXPECT_EQ(driver->getFreeSourceCount(), 63u);
    EXPECT_EQ(static_cast<u32>(sourceValue(source, AL_BUFFER)), sound->getBuffer()->getName());
    EXPECT_EQ(sourceValue(source, AL_LOOPING), AL_TRUE);
    ALfloat gain = 0;
    alGetSourcef(source, AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 0.25f);
    EXPECT_EQ(sound->getState(), sound::ESS_PLAYING);

    sound->pause(true);
    EXPECT_EQ(sound->getState(), sound::ESS_PAUSED);
    sound->pause(false);
    EXPECT_EQ(sound->getState(), sound::ESS_PLAYING);
    sound->setLooping(false);
    EXPECT_EQ(sourceValue(source, AL_LOOPING), AL_FALSE);

    sound->stop();
    EXPECT_EQ(sound->getSource(), 0u);
    // The sound has forgotten the source, but the name stays valid in the pool, so the local copy
    // can still be queried. The buffer must be detached here because OpenAL refuses to delete a
    // buffer that is attached to a source.
    EXPECT_EQ(sourceValue(source, AL_BUFFER), 0);
    EXPECT_EQ(sound->getState(), sound::ESS_STOPPED);
    EXPECT_EQ(driver->getFreeSourceCount(), 64u);
}

TEST_F(OpenALStaticSound, AnEndedSoundGivesItsSourceBack)
{
    openDriver();
    sound::ISound* sound = makeTone(1, 22050, 0.05);
    ASSERT_TRUE(sound->play());
    EXPECT_EQ(driver->getFreeSourceCount(), 63u);
    // The tone lasts 50 ms; the rest is room for late mixing. No driver update runs in this test,
    // so it is the getState call below that notices the end, and the free count has to be read
    // after it.
    sleepMs(250);
    // Noticing the end returns the source, so ended sounds that callers keep do not drain the pool.
    EXPECT_EQ(sound->getState(), sound::ESS_STOPPED);
    EXPECT_EQ(driver->getFreeSourceCount(), 64u);
    ASSERT_TRUE(sound->play());
    EXPECT_EQ(sound->getState(), sound::ESS_PLAYING);
}

TEST_F(OpenALStaticSound, ClonesShareTheBuffer)
{
    openDriver();
    auto* original = dynamic_cast<sound::COpenALStaticSound*>(makeTone(1, 22050, 1.0));
    original->setVolume(0.5f);
    original->setLooping(true);
    auto* copy = dynamic_cast<sound::COpenALStaticSound*>(original->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getBuffer(), original->getBuffer());
    EXPECT_FLOAT_EQ(copy->getVolume(), 0.5f);
    EXPECT_TRUE(copy->isLooping());
    EXPECT_EQ(driver->getFreeBufferCount(), 511u);

    ASSERT_TRUE(copy->play());
    // Taken off the list first, or closeDriver would release the original a second time. The copy
    // came straight from clone and was never listed, so the test releases it itself.
    sounds.erase(std::find(sounds.begin(), sounds.end(), original));
    original->release();
    EXPECT_EQ(copy->getState(), sound::ESS_PLAYING);
    // Stopping and playing again with the original gone shows that the copy itself keeps the
    // shared buffer alive; the count goes from 511 to 512 with the copy's release.
    copy->stop();
    ASSERT_TRUE(copy->play());
    EXPECT_EQ(driver->getFreeBufferCount(), 511u);
    copy->release();
    EXPECT_EQ(driver->getFreeBufferCount(), 512u);
    EXPECT_EQ(driver->getFreeSourceCount(), 64u);
}

const void* g_staticSamples = nullptr;

// Stands in for alBufferDataStatic, which OpenAL Soft does not offer: it notes the samples and
// lets OpenAL copy them, so the sound still plays.
void bufferDataStatic(u32 buffer, s32 format, const void* data, s32 size, s32 frequency)
{
    g_staticSamples = data;
    alBufferData(buffer, format, data, size, frequency);
}

TEST_F(OpenALStaticSound, BuffersPointingAtSamplesAreEmptiedBeforeTheyGoBack)
{
    openDriver();
    EXPECT_EQ(driver->getBufferDataStatic(), nullptr);
    // Has to be set before the tone is made, since the buffer is filled while the sound is being
    // created.
    driver->setBufferDataStatic(&bufferDataStatic);
    auto* sound = dynamic_cast<sound::COpenALStaticSound*>(makeTone(1, 22050, 0.1));
    ASSERT_NE(sound, nullptr);
    sound::CSoundDataBuffer* kept = sound->getBuffer()->getKeptData();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(g_staticSamples, kept->getSamples());
    const u32 name = sound->getBuffer()->getName();
    // 0.1 s at 22050 Hz is 2205 frames of one 16-bit sample, so 4410 bytes.
    EXPECT_EQ(bufferSize(name), 2205 * 2);
    ASSERT_TRUE(sound->play());
    // Only forgets the pointer. The single release follows while the driver is still open, so the
    // pool and the buffer can be inspected afterwards.
    sounds.clear();
    sound->release();
    // The name is back in the pool, and OpenAL no longer points at the freed samples.
    EXPECT_EQ(driver->getFreeBufferCount(), 512u);
    EXPECT_EQ(bufferSize(name), 0);

    // Copied by OpenAL: nothing is kept.
    driver->setBufferDataStatic(nullptr);
    auto* copied = dynamic_cast<sound::COpenALStaticSound*>(makeTone(1, 22050, 0.1));
    EXPECT_EQ(copied->getBuffer()->getKeptData(), nullptr);
    EXPECT_EQ(bufferSize(copied->getBuffer()->getName()), 2205 * 2);
}

TEST_F(OpenALStaticSound, BufferWithoutAFormatOrAFreeName)
{
    openDriver();
    std::vector<u32> names(512);
    // Takes all 512 names, so the next sound finds none and its buffer keeps the name 0.
    ASSERT_TRUE(driver->acquireBuffers(512, names.data()));
    sound::ISound* silent = makeTone(1, 22050, 0.1);
    ASSERT_NE(silent, nullptr);
    EXPECT_EQ(dynamic_cast<sound::COpenALStaticSound*>(silent)->getBuffer()->getName(), 0u);
    // It plays nothing but does not fail.
    EXPECT_TRUE(silent->play());
    driver->releaseBuffers(512, names.data());

    // Six channels have no OpenAL format.
    soundgen::CPcmSoundData* data = new soundgen::CPcmSoundData(std::vector<s16>(60), 6, 22050, 16);
    CStdoutCapture capture;
    sound::CSoundDataBuffer* decoded = new sound::CSoundDataBuffer(data);
    // The format is rejected during construction, which is why the capture starts before it. The
    // full count of 512 below shows that no name stays taken for a buffer that cannot be filled.
    sound::COpenALSoundBuffer* buffer = new sound::COpenALSoundBuffer(driver, decoded);
    EXPECT_NE(capture.text().find("ERR: Unsupported OpenAL buffer format"), std::string::npos);
    EXPECT_EQ(buffer->getName(), 0u);
    EXPECT_EQ(driver->getFreeBufferCount(), 512u);
    buffer->release();
    decoded->release();
    data->release();
}

} // namespace
} // namespace krv::test
