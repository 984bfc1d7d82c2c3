/*
 * Runs the OpenAL driver against OpenAL Soft and watches its two fixed pools, 64 sources and 512
 * buffers, together with its list of streamed sounds. A sound is static or streamed depending on
 * its data size and the threshold in force when it is created. A streamed sound that is played
 * waits until the next driver tick, which takes it into the active list and fills its buffers.
 * That tick comes from a direct update, a frame event or the driver's own thread. Several tests
 * end by checking that the pools are full again, which shows that nothing stayed taken.
 */
#include "engine/audio/OpenALStaticSound.h"
#include "engine/audio/OpenALStreamedSound.h"
#include "engine/core/Event.h"
#include "engine/core/Logger.h"
#include "tests/engine/audio/OpenALTestSupport.h"
#include "tests/support/StdoutCapture.h"

#include <cstdio>
#include <cstdlib>

namespace krv::test
{
namespace
{

using OpenALAudioDriver = OpenALTest;

TEST_F(OpenALAudioDriver, FallsBackToTheDefaultDeviceAndFillsThePools)
{
    // The capture has to start before the driver opens, since the messages checked are written
    // during the start.
    CStdoutCapture capture;
    openDriver();
    const std::string log = capture.text();
    // OpenAL Soft has no "Generic Software" device: the best one is used after a note, and a
    // start whose audio works logs no error.
    EXPECT_NE(log.find("INF: No OpenAL \"Generic Software\" audio device: opening the best one"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("ERR"), std::string::npos) << log;
    EXPECT_TRUE(driver->isActive());
    EXPECT_EQ(driver->getSourceCount(), 64u);
    // Nothing has been played yet, so every source and buffer the driver made is still in its
    // pool.
    EXPECT_EQ(driver->getFreeSourceCount(), 64u);
    EXPECT_EQ(driver->getFreeBufferCount(), 512u);
    EXPECT_STREQ(driver->getName().cStr(),
                 "OpenAL\r Device: OpenAL Soft\r Available devices: OpenAL Soft \r");

    driver->setActive(false);
    EXPECT_FALSE(driver->isActive());
    driver->setActive(true);
    EXPECT_TRUE(driver->isActive());
}

// Without any audio output at all the errors stay: no device opens, no driver is made. OpenAL Soft
// reads its backends once per process, so this runs in a fresh one.
TEST(OpenALAudioDriverDeathTest, NoAudioDeviceAtAllIsAnError)
{
    // The "threadsafe" style runs the test program again for the child instead of only forking, so
    // the child does not inherit an OpenAL Soft that has already chosen its backends.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child names a backend that does not exist, which leaves no output to open. The expected
    // text is matched against stderr while the log goes to stdout, so the captured log is copied
    // over. Exit code 0 means that no driver was made; leaving through _Exit skips the normal
    // clean-up.
    EXPECT_EXIT(
        {
            ::setenv("ALSOFT_DRIVERS", "krv-no-such-output", 1);
            ::unsetenv("ALSOFT_CONF");
            CStdoutCapture capture;
            SAudioParameters parameters;
            parameters.DriverType = AUDIO_DRIVER_OPENAL;
            CSoundDecoderRegistry* decoders = new CSoundDecoderRegistry();
            sound::IAudioDriver* driver = sound::createOpenALAudioDriver(parameters, nullptr, decoders);
            const std::string log = capture.text();
            std::fprintf(stderr, "%s", log.c_str());
            std::_Exit(driver == nullptr ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "ERR: Failed to open the OpenAL best audio device");
}

TEST_F(OpenALAudioDriver, StreamsWhatIsLargerThanTheThreshold)
{
    struct SCase
    {
        const char* what;
        u16 channels;
        u16 bits;
        u32 dataBytes;
        u32 threshold;
        bool streamed;
    };
    // The comparison is strict and counts bytes of sample data, not frames: 0x40000 is 262144
    // bytes, so 131072 mono 16-bit frames just stay static and 2 bytes more are streamed. With
    // threshold 0 a single byte is already larger.
    const SCase cases[] = {
        {"mono 16-bit, 131072 frames: exactly the threshold", 1, 16, 262144, 0x40000, false},
        {"one frame more", 1, 16, 262146, 0x40000, true},
        {"stereo 16-bit, 65537 frames", 2, 16, 262148, 0x40000, true},
        {"mono 8-bit, one byte more", 1, 8, 262145, 0x40000, true},
        {"threshold 0 streams every sound", 1, 8, 1, 0, true},
        {"threshold 0xFFFFFFFF streams none", 2, 16, 400000, 0xFFFFFFFF, false},
    };
    openDriver();
    EXPECT_EQ(driver->getStreamingThreshold(), 0x40000u);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Set before the sound is made, because the choice is taken at creation.
        driver->setStreamingThreshold(c.threshold);
        CWavBuilder wav;
        wav.format(1, c.channels, 44100, c.bits).data(c.dataBytes);
        sound::ISound* sound = makeSound(wav.bytes());
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(dynamic_cast<sound::COpenALStreamedSound*>(sound) != nullptr, c.streamed);
        EXPECT_EQ(dynamic_cast<sound::COpenALStaticSound*>(sound) != nullptr, !c.streamed);
        // Only the streamed kind is marked as uncached; a static sound carries no flag at all.
        EXPECT_EQ(sound->contentFlags, c.streamed ? content::ECOF_UNCACHED : 0u);
    }
}

TEST_F(OpenALAudioDriver, NoSoundFromFilesWithoutFrames)
{
    openDriver();
    const u8 text[] = "plain text";
    EXPECT_EQ(makeSound(std::vector<u8>(text, text + sizeof text), u"a.wav"), nullptr);
    EXPECT_EQ(makeSound(CWavBuilder().format(1, 1, 22050, 16).data(0).bytes()), nullptr);
    // 30 bytes would be 10 frames of 24 bits, so this file is refused for its sample size and not
    // for lack of data.
    EXPECT_EQ(makeSound(CWavBuilder().format(1, 1, 22050, 24).data(30).bytes()), nullptr);
    // A refused file must not keep any buffers from the pool.
    EXPECT_EQ(driver->getFreeBufferCount(), 512u);
}

TEST_F(OpenALAudioDriver, SixtyFifthPlayIsRefused)
{
    openDriver();
    sound::ISound* prototype = makeTone(1, 22050, 0.05);
    ASSERT_NE(prototype, nullptr);
    std::vector<sound::ISound*> playing;
    for (int i = 0; i < 64; ++i)
    {
        playing.push_back(prototype->clone());
        // The tone lasts only 0.05 seconds; looping keeps the early sounds playing, and their
        // sources taken, until all 64 have started.
        playing.back()->setLooping(true);
        ASSERT_TRUE(playing.back()->play()) << i;
    }
    EXPECT_EQ(driver->getFreeSourceCount(), 0u);
    // An empty pool answers with 0, the value that stands for no source, and play turns that into
    // false.
    EXPECT_EQ(driver->acquireSource(), 0u);
    EXPECT_FALSE(prototype->play());
    // Stopping gives the source back at once, without waiting for an update, so the prototype can
    // take it in the next line.
    playing[10]->stop();
    EXPECT_TRUE(prototype->play());
    for (sound::ISound* sound : playing)
        sound->release();
    // The prototype holds the last source: 63 came back with the clones that were still playing,
    // and this stop returns the 64th.
    prototype->stop();
    EXPECT_EQ(driver->getFreeSourceCount(), 64u);
}

TEST_F(OpenALAudioDriver, PoolsHandOutTheLastReturnedFirstAndAllOrNone)
{
    openDriver();
    const u32 a = driver->acquireSource();
    const u32 b = driver->acquireSource();
    ASSERT_NE(a, 0u);
    // Returning 0 is ignored. Had it gone into the pool, the next request would hand out 0 instead
    // of the source returned after it.
    driver->releaseSource(0);
    driver->releaseSource(a);
    EXPECT_EQ(driver->acquireSource(), a);
    driver->releaseSource(a);
    driver->releaseSource(b);

    std::vector<u32> names(512);
    // Taking 510 of the 512 leaves 2, so the request for 3 cannot be met. It takes none of them
    // and leaves the caller's array as it was.
    ASSERT_TRUE(driver->acquireBuffers(510, names.data()));
    u32 three[3] = {7, 7, 7};
    EXPECT_FALSE(driver->acquireBuffers(3, three));
    EXPECT_EQ(three[0], 7u);
    EXPECT_EQ(driver->getFreeBufferCount(), 2u);
    const u32 withZero[2] = {names[0], 0};
    // The zero entry is skipped: of the two names passed only one is real, so the count goes from
    // 2 to 3.
    driver->releaseBuffers(2, withZero);
    EXPECT_EQ(driver->getFreeBufferCount(), 3u);
    // Starts at the second name because the first is already back; returning it twice would put
    // the same buffer into the pool two times.
    driver->releaseBuffers(509, names.data() + 1);
    EXPECT_EQ(driver->getFreeBufferCount(), 512u);
}

TEST_F(OpenALAudioDriver, StartedSoundsJoinAtTheNextTickInTheirOrder)
{
    openDriver();
    // With threshold 0 every tone is streamed, so the casts below give the streamed type and not
    // null.
    driver->setStreamingThreshold(0);
    std::vector<sound::COpenALStreamedSound*> streams;
    for (int i = 0; i < 3; ++i)
        streams.push_back(dynamic_cast<sound::COpenALStreamedSound*>(makeTone(1, 22050, 1.0)));
    // Started in another order than they were made, so the final list shows that the start order
    // counts.
    ASSERT_TRUE(streams[2]->play());
    ASSERT_TRUE(streams[0]->play());
    EXPECT_EQ(driver->getActiveSounds().size(), 0u);
    // The count includes sounds still waiting for the tick, while the active list does not: 2
    // against 0 here.
    EXPECT_EQ(driver->getStreamedSoundCount(), 2u);
    driver->update();
    ASSERT_TRUE(streams[1]->play());
    // Played again: already in the lists, so not added twice.
    ASSERT_TRUE(streams[2]->play());
    driver->update();
    const core::CArray<sound::COpenALStreamedSound*> active = driver->getActiveSounds();
    ASSERT_EQ(active.size(), 3u);
    EXPECT_EQ(active[0], streams[2]);
    EXPECT_EQ(active[1], streams[0]);
    EXPECT_EQ(active[2], streams[1]);

    // A sound leaves the lists when it is destroyed.
    sounds.erase(std::find(sounds.begin(), sounds.end(), streams[0]));
    // Taken out of the fixture's list first, so that no pointer to the destroyed sound stays
    // there.
    streams[0]->release();
    EXPECT_EQ(driver->getActiveSounds().size(), 2u);
}

TEST_F(OpenALAudioDriver, WithoutTheThreadOnlyFrameUpdatesRefill)
{
    openDriver(false);
    driver->setStreamingThreshold(0);
    auto* stream = dynamic_cast<sound::COpenALStreamedSound*>(makeTone(1, 22050, 5.0));
    ASSERT_TRUE(stream->play());
    sleepMs(100);
    // The sound has its source already, but after 100 ms nothing is queued: without the thread,
    // time alone fills no buffers.
    EXPECT_EQ(sourceValue(stream->getSource(), AL_BUFFERS_QUEUED), 0);
    CEventSystemFlowUpdate update(16);
    // One frame event both takes the sound in and fills its queue of 4 buffers; false lets other
    // handlers see the event too.
    EXPECT_FALSE(driver->onEvent(&update));
    EXPECT_EQ(sourceValue(stream->getSource(), AL_BUFFERS_QUEUED), 4);
}

TEST_F(OpenALAudioDriver, TheUpdateThreadRefillsWithoutFrameUpdates)
{
    openDriver(true);
    driver->setStreamingThreshold(0);
    auto* stream = dynamic_cast<sound::COpenALStreamedSound*>(makeTone(1, 22050, 5.0));
    ASSERT_TRUE(stream->play());
    // Polls for up to a second, since the thread picks the sound up at a time of its own. The tone
    // lasts 5 seconds, so it is still playing when it is checked.
    for (int i = 0; i < 100 && driver->getActiveSounds().size() == 0; ++i)
        sleepMs(10);
    // Being in the active list does not yet mean that the buffers are queued, so the thread gets a
    // little longer to fill them.
    sleepMs(50);
    EXPECT_EQ(sourceValue(stream->getSource(), AL_BUFFERS_QUEUED), 4);
    EXPECT_EQ(stream->getState(), sound::ESS_PLAYING);
}

// Playing, pausing, stopping, destroying and remaking streamed sounds on the main thread while the
// update thread refills them: under the sanitizers this shows unguarded sharing, and a lock order
// that could deadlock would hang here.
TEST_F(OpenALAudioDriver, MainThreadAndUpdateThreadShareStreamsSafely)
{
    openDriver(true);
    driver->setStreamingThreshold(0);
    // At 0.2 seconds the tone is much shorter than the run, so sounds that do not loop can reach
    // their end while the other calls go on.
    const std::vector<u8> bytes = renderedSound(toneDescription(1, 44100, 0.2), true);
    std::vector<sound::ISound*> streams;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    for (u32 step = 0; std::chrono::steady_clock::now() < end; ++step)
    {
        // Tops the set up by one sound per step, so from step 7 on there are eight at each switch.
        // The test lets its file go at once, and the sound goes on reading from it.
        if (streams.size() < 8)
        {
            io::CMemoryFile* file = soundFile(bytes, u"loop.ogg");
            streams.push_back(driver->createSound(file, content::SContentKey()));
            static_cast<io::IInputFile*>(file)->release();
            ASSERT_NE(streams.back(), nullptr);
        }
        // Eight sounds and seven actions share no common factor, so within 56 steps each action
        // meets each place in the list.
        sound::ISound* sound = streams[step % streams.size()];
        switch (step % 7)
        {
            case 0:
                sound->setLooping(step % 2 == 0);
                sound->play();
                break;
            case 1:
                sound->pause(true);
                break;
            case 2:
                sound->pause(false);
                break;
            case 3:
                sound->stop();
                break;
            case 4:
                sound->getState();
                sound->setVolume(0.5f);
                break;
            case 5:
                // True on every 21st step, first at step 12, where the sound at index 4 goes. The
                // index for the erase is worked out before the list shrinks, so it is the one
                // picked above. The sound may be in the middle of a refill by the thread when it
                // is released.
                if (step % 3 == 0)
                {
                    sound->release();
                    streams.erase(streams.begin() + static_cast<long>(step % streams.size()));
                }
                break;
            default:
                // The pause gives the update thread time to refill between the calls.
                sleepMs(2);
                break;
        }
    }
    for (sound::ISound* sound : streams)
        sound->release();
    // After all the creating and destroying, the driver must know of no streamed sound, and both
    // pools must be complete again.
    EXPECT_EQ(driver->getStreamedSoundCount(), 0u);
    EXPECT_EQ(driver->getFreeSourceCount(), 64u);
    EXPECT_EQ(driver->getFreeBufferCount(), 512u);
}

} // namespace
} // namespace krv::test
