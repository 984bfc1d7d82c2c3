/*
 * Checks streamed sounds, which queue up to four small OpenAL buffers on one source and refill
 * them on driver updates. The driver is opened without its update thread, so the tests decide when
 * a refill happens: play readies the sound, the next update fills the queue and starts the source,
 * and sleepMs lets OpenAL drain the queue with no refill. The buffers are taken when the sound is
 * constructed, and they and the source stay with it after a stop or an end. The state of the sound
 * and that of its source are checked apart, because a stream still counts as playing while its
 * source has run dry.
 */
#include "engine/audio/OpenALStreamedSound.h"
#include "engine/audio/SoundProcessorsRegistration.h"
#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessorsManager.h"
#include "tests/engine/audio/OpenALTestSupport.h"
#include "tests/support/MemoryFileSystem.h"
#include "tests/support/StdoutCapture.h"

namespace krv::test
{
namespace
{

// Sound data that delivers its frames once; after that it rewinds without error but gives nothing.
class CVanishingData : public sound::ISoundData
{
public:
    explicit CVanishingData(bool rewinds) : m_rewinds(rewinds)
    {
        channels = 1;
        sampleRate = 22050;
        sampleFormat = sound::ESSF_MONO16;
        length = 100;
    }
    // Leaves m_left alone, so even a rewind that reports success leaves the data at its end.
    bool rewind() override { return m_rewinds; }
    s32 read(void* destination, s32 frameCount) override
    {
        // Gives the smaller of what is left and what is asked for: with 100 frames left, a request
        // for 441 returns 100 and the next one returns 0.
        const s32 frames = m_left < frameCount ? m_left : frameCount;
        std::memset(destination, 0x11, static_cast<size_t>(frames) * 2);
        m_left -= frames;
        return frames;
    }

private:
    bool m_rewinds;
    s32 m_left = 100;
};

class OpenALStreamedSound : public OpenALTest
{
protected:
    // A streamed sound over a mono 16-bit WAV at 44100 Hz of the given frames, with small buffers.
    sound::COpenALStreamedSound* makeStream(u32 frames, s32 framesPerBuffer)
    {
        io::CMemoryFile* file = CWavBuilder().format(1, 1, 44100, 16).data(frames * 2).file();
        sound::ISoundData* data = decoders->createDecoder(file, content::SContentKey());
        static_cast<io::IInputFile*>(file)->release();
        auto* stream = new sound::COpenALStreamedSound(content::SContentKey(), driver, data, framesPerBuffer);
        // The stream goes on reading the data after this, so it depends on a reference of its own.
        data->release();
        sounds.push_back(stream);
        return stream;
    }
    // The sizes of the buffers queued: the refill that starts a sound fills the sound's own four
    // in order.
    static std::vector<ALint> queuedSizes(sound::COpenALStreamedSound* stream)
    {
        std::vector<ALint> sizes;
        const ALint queued = sourceValue(stream->getSource(), AL_BUFFERS_QUEUED);
        // Pairing queue positions with getBuffers by index holds just after the starting refill;
        // later refills reuse buffers as they finish, and the queue then starts at another one.
        for (ALint i = 0; i < queued; ++i)
            sizes.push_back(bufferSize(stream->getBuffers()[i]));
        return sizes;
    }
};

TEST_F(OpenALStreamedSound, StereoStreamQueuesFourHalfSecondBuffers)
{
    openDriver();
    auto* stream = dynamic_cast<sound::COpenALStreamedSound*>(makeTone(2, 44100, 3.0, true));
    ASSERT_NE(stream, nullptr);
    // The four buffers are gone from the pool before play: 512 - 4 = 508.
    EXPECT_EQ(driver->getFreeBufferCount(), 508u);
    for (u32 buffer : std::vector<u32>(stream->getBuffers(), stream->getBuffers() + 4))
        EXPECT_NE(buffer, 0u);
    EXPECT_EQ(stream->getState(), sound::ESS_STOPPED);
    stream->setLooping(true);
    ASSERT_TRUE(stream->play());
    // The source must not loop even though the sound does: OpenAL would repeat the queued buffers
    // and never report them as processed, so no refill could take place. The stream wraps around
    // in its data instead.
    EXPECT_EQ(sourceValue(stream->getSource(), AL_LOOPING), AL_FALSE);
    EXPECT_EQ(stream->getState(), sound::ESS_PLAYING);
    driver->update();
    EXPECT_EQ(sourceValue(stream->getSource(), AL_SOURCE_STATE), AL_PLAYING);
    // Half a second at 44100 Hz is 22050 frames of 4 bytes, so 88200 bytes a buffer.
    EXPECT_EQ(queuedSizes(stream), (std::vector<ALint>{88200, 88200, 88200, 88200}));
}

TEST_F(OpenALStreamedSound, ChunksEndShortOrWrapAroundWhenLooping)
{
    openDriver();
    // 11025 frames in buffers of 4410: the third chunk meets the end of the data half way.
    for (bool looping : {false, true})
    {
        SCOPED_TRACE(looping);
        sound::COpenALStreamedSound* stream = makeStream(11025, 4410);
        stream->setLooping(looping);
        ASSERT_TRUE(stream->play());
        stream->pause(true);
        EXPECT_EQ(stream->getState(), sound::ESS_PAUSED);
        // Paused before the first tick: the tick fills the queue but does not start the source.
        driver->update();
        EXPECT_NE(sourceValue(stream->getSource(), AL_SOURCE_STATE), AL_PLAYING);
        // Two full chunks use 8820 of the 11025 frames and leave 2205. Without looping these make
        // a last buffer of 4410 bytes and nothing follows. With looping the third chunk adds 2205
        // frames from the start, which makes it a full 8820 bytes, and a fourth can follow.
        const std::vector<ALint> expected =
            looping ? std::vector<ALint>{8820, 8820, 8820, 8820} : std::vector<ALint>{8820, 8820, 4410};
        EXPECT_EQ(queuedSizes(stream), expected);
    }
}

TEST_F(OpenALStreamedSound, ARunDrySourceIsRestartedByTheRefill)
{
    openDriver();
    // Buffers of 10 ms: the four are played long before the next tick.
    sound::COpenALStreamedSound* stream = makeStream(44100, 441);
    ASSERT_TRUE(stream->play());
    driver->update();
    // Four buffers of 441 frames last 40 ms in all, so the source runs dry and OpenAL stops it by
    // itself. The update must tell this from a real end, because the data still has frames.
    sleepMs(200);
    EXPECT_EQ(sourceValue(stream->getSource(), AL_SOURCE_STATE), AL_STOPPED);
    driver->update();
    EXPECT_EQ(sourceValue(stream->getSource(), AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_EQ(stream->getState(), sound::ESS_PLAYING);
}

TEST_F(OpenALStreamedSound, StopThenPlayStartsAFreshQueueFromTheBeginning)
{
    openDriver();
    // Three buffers' worth: all of it is queued by the first tick, so only a rewind brings it back.
    sound::COpenALStreamedSound* stream = makeStream(13230, 4410);
    ASSERT_TRUE(stream->play());
    driver->update();
    // Normally long enough for the first buffer of 100 ms to be played and taken back by the
    // update, so the stop meets a queue that is already partly used.
    sleepMs(150);
    driver->update();
    const u32 source = stream->getSource();
    stream->stop();
    EXPECT_EQ(stream->getState(), sound::ESS_STOPPED);
    EXPECT_EQ(sourceValue(source, AL_BUFFERS_QUEUED), 0);
    // Source and buffers stay with the sound.
    EXPECT_EQ(stream->getSource(), source);
    EXPECT_EQ(driver->getFreeSourceCount(), 63u);
    ASSERT_TRUE(stream->play());
    driver->update();
    // No buffer of the first round may linger as processed. The three full sizes below show that
    // the data was read again from its first frame.
    EXPECT_EQ(sourceValue(source, AL_BUFFERS_PROCESSED), 0);
    EXPECT_EQ(queuedSizes(stream), (std::vector<ALint>{8820, 8820, 8820}));
}

TEST_F(OpenALStreamedSound, ANonLoopingStreamEndsAndKeepsItsSource)
{
    openDriver();
    sound::COpenALStreamedSound* stream = makeStream(4410, 2205);
    ASSERT_TRUE(stream->play());
    // The end is noticed by the updates inside pump, once the two buffers of 50 ms have played.
    // The bound of 40 rounds makes a stream that never ends fail the check below rather than hang
    // the test.
    for (int i = 0; i < 40 && stream->getState() == sound::ESS_PLAYING; ++i)
        pump(10);
    EXPECT_EQ(stream->getState(), sound::ESS_STOPPED);
    EXPECT_NE(stream->getSource(), 0u);
    EXPECT_EQ(sourceValue(stream->getSource(), AL_BUFFERS_QUEUED), 0);
    // It can be played again.
    ASSERT_TRUE(stream->play());
    driver->update();
    EXPECT_EQ(stream->getState(), sound::ESS_PLAYING);
}

TEST_F(OpenALStreamedSound, LoopingDataThatRewindsToNothingEnds)
{
    openDriver();
    for (bool rewinds : {true, false})
    {
        SCOPED_TRACE(rewinds);
        CVanishingData* data = new CVanishingData(rewinds);
        auto* stream = new sound::COpenALStreamedSound(content::SContentKey(), driver, data, 441);
        data->release();
        sounds.push_back(stream);
        stream->setLooping(true);
        // A failed rewind fails play at once.
        EXPECT_EQ(stream->play(), rewinds);
        if (!rewinds)
            continue;
        driver->update();
        // The first chunk gets 100 of its 441 frames, rewinds, and then reads nothing. It is
        // queued short, and the chunks after it stay empty, so one buffer is all there is; a
        // refill that insisted on full chunks would loop forever here.
        EXPECT_EQ(sourceValue(stream->getSource(), AL_BUFFERS_QUEUED), 1);
        for (int i = 0; i < 40 && stream->getState() == sound::ESS_PLAYING; ++i)
            pump(10);
        EXPECT_EQ(stream->getState(), sound::ESS_STOPPED);
    }
}

TEST_F(OpenALStreamedSound, WithoutFourFreeBuffersPlayFails)
{
    openDriver();
    // A threshold of 0 makes the driver stream even this one-second tone, which the cast below
    // relies on.
    driver->setStreamingThreshold(0);
    // 512 - 509 leaves three free names, one fewer than a stream needs.
    std::vector<u32> names(509);
    ASSERT_TRUE(driver->acquireBuffers(509, names.data()));
    auto* stream = dynamic_cast<sound::COpenALStreamedSound*>(makeTone(1, 22050, 1.0));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->getBuffers()[0], 0u);
    // Buffers are taken all or none: the three names left are still free after the failed attempt.
    EXPECT_EQ(driver->getFreeBufferCount(), 3u);
    CStdoutCapture capture;
    EXPECT_FALSE(stream->play());
    EXPECT_NE(capture.text().find("ERR: Failed to play streamed sound"), std::string::npos);
    EXPECT_EQ(stream->getState(), sound::ESS_STOPPED);
    EXPECT_EQ(driver->getFreeSourceCount(), 64u);
    sounds.clear();
    stream->release();
    // A stream that got no buffers must not return any, so the count stays at 3.
    EXPECT_EQ(driver->getFreeBufferCount(), 3u);
    driver->releaseBuffers(509, names.data());
}

TEST_F(OpenALStreamedSound, CloneLoadsTheFileAgainThroughItsContentManager)
{
    openDriver();
    driver->setStreamingThreshold(0);
    CMemoryFileSystem* files = new CMemoryFileSystem();
    const std::vector<u8> bytes = renderedSound(toneDescription(1, 22050, 0.5), true);
    files->add(u"sounds/music.ogg", std::string(bytes.begin(), bytes.end()));
    auto* processors = new content::CContentProcessorsManager();
    sound::registerSoundProcessors(*processors, driver, files);
    auto* manager = new content::CContentManager(nullptr, files, processors);

    content::IContentObject* object = manager->getContent(content::ECT_SOUND, u"sounds/music.ogg", false);
    auto* stream = dynamic_cast<sound::COpenALStreamedSound*>(object);
    ASSERT_NE(stream, nullptr);
    stream->setVolume(0.3f);
    stream->setLooping(true);
    sound::ISound* copy = stream->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, stream);
    EXPECT_NE(dynamic_cast<sound::COpenALStreamedSound*>(copy), nullptr);
    EXPECT_FLOAT_EQ(copy->getVolume(), 0.3f);
    EXPECT_TRUE(copy->isLooping());
    // One opening is for getContent and one for clone: the copy reads the file through a decoder
    // of its own, so the two can stand at different positions.
    EXPECT_EQ(files->opened.size(), 2u);
    // Neither sound came from the fixture's makeSound, so both are released here, ahead of the
    // manager and the driver.
    copy->release();
    stream->release();

    // Without a content manager there is nothing to load it again from.
    sound::ISound* loose = makeTone(1, 22050, 0.5);
    EXPECT_EQ(loose->clone(), nullptr);

    manager->release();
    processors->release();
    files->release();
}

} // namespace
} // namespace krv::test
