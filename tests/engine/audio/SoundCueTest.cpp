/*
 * Tests sound cues through a sound manager whose driver makes recording sounds, so volume, state
 * and looping can be read from the variant an instance is playing. Playing a registered cue gives
 * a separate instance with its own copies of the variants, and the manager lists that instance
 * until it ends. Time passes through update and updateFor in milliseconds, which makes fades and
 * ends fall on exact moments. The play states checked are 0 for not playing, 1 for paused and 2
 * for playing.
 */
#include <gtest/gtest.h>

#include <set>

#include "tests/engine/audio/AudioTestSupport.h"

using namespace krv;
using krv::test::AudioTest;
using krv::test::CAudioLog;
using krv::test::CRecordingSound;

namespace
{

class SoundCueTest : public AudioTest
{
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        registerPack(R"(<SoundPack>
  <SoundCue Name="Tone" GroupID="2" Vol="0.5"><Sound Filename="tone.wav"/></SoundCue>
  <SoundCue Name="Loop" Loop="true"><Sound Filename="loop.wav"/></SoundCue>
  <SoundCue Name="Steps" Loop="true"><Sound Filename="a.wav"/><Sound Filename="b.wav"/><Sound Filename="c.wav"/></SoundCue>
  <SoundCue Name="Broken"><Sound Filename="broken.wav"/></SoundCue>
  <SoundCue Name="Nothing"></SoundCue>
</SoundPack>)",
                     {u"sounds/tone.wav", u"sounds/loop.wav", u"sounds/a.wav", u"sounds/b.wav",
                      u"sounds/c.wav", u"sounds/broken.wav"});
        // Group 2 is the one Tone belongs to, so its effective volume in these tests is 0.5 * 0.8
        // = 0.4.
        soundManager->setGroupVolume(0.8f, 2);
    }
};

TEST_F(SoundCueTest, AnInstancePlaysACopyAtCueTimesMasterTimesGroupVolume)
{
    sound::CSoundCue* instance = play("Tone");
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(takeLog(), CAudioLog{"tone#1 play"});
    EXPECT_NE(instance, soundManager->findCue(instance->getName()));
    EXPECT_EQ(instance->getManager(), soundManager);
    EXPECT_EQ(instance->getPlayState(), 2);
    EXPECT_FLOAT_EQ(current(instance)->volume, 0.4f);

    // The master factor and the group's both reach a playing instance.
    soundManager->setGroupVolume(0.5f, -1);
    EXPECT_FLOAT_EQ(current(instance)->volume, 0.2f);
    instance->setVolume(1.0f);
    EXPECT_FLOAT_EQ(current(instance)->volume, 0.4f);

    // play on an instance starts a further, independent one.
    sound::CSoundCue* further = instance->play(0);
    ASSERT_NE(further, nullptr);
    EXPECT_NE(further, instance);
    EXPECT_EQ(soundManager->getPlayingInstances().size(), 2u);
    further->stop(0);
    EXPECT_EQ(instance->getPlayState(), 2);
}

TEST_F(SoundCueTest, FadesFollowTheFrameTimes)
{
    // Volume of the variant after each total time, as a share of the effective volume 0.4; -1 once
    // the instance has ended.
    const struct
    {
        // A stopAt of -1 is never reached, so that case is not stopped. A stop before 50 ms of
        // play ends the instance at once despite its fade-out; from 50 ms on it fades. A fade-out
        // begun during a fade-in starts from the level reached: stopped at 0.25 and falling by 1
        // per 1000 ms, it stands at 0.15 after 100 ms and ends after 250 ms, at 500.
        const char* what;
        s32 fadeIn;
        s32 stopAt;
        s32 fadeOut;
        std::vector<std::pair<s32, f32>> levels;
    } cases[] = {
        {"fade-in of 1000", 1000, -1, 0, {{0, 0.0f}, {250, 0.25f}, {500, 0.5f}, {990, 0.99f}, {1000, 1.0f}}},
        {"fade-out of 500", 0, 100, 500, {{100, 1.0f}, {350, 0.5f}, {590, 0.02f}, {600, -1.0f}}},
        {"stop before 50 ms", 0, 40, 500, {{40, -1.0f}}},
        {"stop at 50 ms", 0, 50, 500, {{50, 1.0f}, {300, 0.5f}, {550, -1.0f}}},
        {"fade-out in a fade-in", 1000, 250, 1000, {{250, 0.25f}, {350, 0.15f}, {490, 0.01f}, {500, -1.0f}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        sound::CSoundCue* instance = play("Tone", false, c.fadeIn);
        ASSERT_NE(instance, nullptr);
        // The manager drops instances that have ended, yet the state of both the instance and its
        // variant is read after that, so the test holds a reference to each.
        instance->addReference();
        CRecordingSound* sound = current(instance);
        sound->addReference();
        s32 time = 0;
        for (const auto& [at, level] : c.levels)
        {
            while (time < at)
            {
                if (time == c.stopAt)
                    instance->stop(c.fadeOut);
                update(10);
                time += 10;
            }
            // The loop leaves before it handles a stop that falls on the time being checked, so it
            // is made here. For the next level the loop starts at that same time and calls stop
            // again, which relies on a repeated fading stop being ignored.
            if (time == c.stopAt)
                instance->stop(c.fadeOut);
            if (level < 0.0f)
            {
                EXPECT_EQ(instance->getPlayState(), 0) << at;
                EXPECT_EQ(sound->state, 0) << at;
            }
            else
            {
                EXPECT_EQ(instance->getPlayState(), 2) << at;
                EXPECT_NEAR(sound->volume, 0.4f * level, 1e-5f) << at;
            }
        }
        sound->release();
        // Ends the instance that was only faded in. The update below then lets the manager drop
        // it, so that the next case starts with an empty list.
        instance->stop(0);
        instance->release();
        update(10);
        EXPECT_EQ(soundManager->getPlayingInstances().size(), 0u);
    }
}

TEST_F(SoundCueTest, StopsThatDoNotFade)
{
    // A paused instance stops at once, whatever the fade-out.
    sound::CSoundCue* paused = play("Tone");
    updateFor(100, 10);
    paused->setPaused(true);
    EXPECT_EQ(paused->getPlayState(), 1);
    paused->stop(500);
    EXPECT_EQ(paused->getPlayState(), 0);
    EXPECT_FALSE(paused->isFadingOut());

    // A second stop with a fade during a fade-out changes nothing.
    sound::CSoundCue* fading = play("Tone");
    updateFor(100, 10);
    fading->stop(400);
    updateFor(100, 10);
    fading->stop(100);
    ASSERT_TRUE(fading->isFadingOut());
    // 100 of the 400 ms have passed, which leaves 0.75. After 200 ms more it is 0.25, whereas a
    // fade restarted at 100 ms would long be over.
    EXPECT_NEAR(current(fading)->volume, 0.4f * 0.75f, 1e-5f);
    updateFor(200, 10);
    EXPECT_NEAR(current(fading)->volume, 0.4f * 0.25f, 1e-5f);
    // Without a fade it ends the fade-out at once.
    fading->stop(0);
    EXPECT_EQ(fading->getPlayState(), 0);

    // A cue that plays nothing, such as the registered one, ignores stop.
    takeLog();
    soundManager->findCue(core::CNameId(core::CString("Tone")))->stop(0);
    EXPECT_TRUE(takeLog().empty());
}

TEST_F(SoundCueTest, AFinishedVariantEndsTheInstanceUnlessItLoops)
{
    sound::CSoundCue* once = play("Tone");
    sound::CSoundCue* loop = play("Loop");
    ASSERT_NE(once, nullptr);
    ASSERT_NE(loop, nullptr);
    // Loop has a single variant, so looping is handed to the sound itself. With several variants,
    // as in Steps, the cue picks a new one at each end instead.
    EXPECT_TRUE(current(loop)->looping);
    EXPECT_FALSE(current(once)->looping);
    current(once)->reachEnd();
    current(loop)->reachEnd();
    update(10);
    ASSERT_EQ(soundManager->getPlayingInstances().size(), 1u);
    EXPECT_EQ(soundManager->getPlayingInstances()[0], loop);
    updateFor(10000, 100);
    EXPECT_EQ(loop->getPlayState(), 2);
    loop->stop(0);
    EXPECT_EQ(loop->getPlayState(), 0);
}

TEST_F(SoundCueTest, SeveralVariantsArePickedAtRandomAndALoopPicksAgain)
{
    std::set<std::string> heard;
    // With even picks, the chance that 60 rounds miss one of the three variants is below one in a
    // billion.
    for (int i = 0; i < 60; ++i)
    {
        sound::CSoundCue* instance = play("Steps");
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->getVariantCount(), 3u);
        // Read before the variant ends, because the update may put another one in its place. The
        // first letter is enough to tell a, b and c apart.
        const std::string name = current(instance)->name;
        heard.insert(name.substr(0, 1));
        // The variant ends: the looping cue starts another one at once.
        current(instance)->reachEnd();
        update(10);
        EXPECT_EQ(instance->getPlayState(), 2);
        instance->stop(0);
        update(10);
    }
    EXPECT_EQ(heard, (std::set<std::string>{"a", "b", "c"}));
}

TEST_F(SoundCueTest, CuesThatCannotStartGiveNoInstance)
{
    // The flag goes on the sounds made when the pack was registered, before play makes copies of
    // them.
    for (CRecordingSound* sound : driver->made)
    {
        if (sound->name == "broken")
            sound->failPlay = true;
    }
    // Three different causes give the same null: a variant that fails to start, a cue without
    // variants, and a name that is not registered.
    EXPECT_EQ(play("Broken"), nullptr);
    EXPECT_EQ(play("Nothing"), nullptr);
    EXPECT_EQ(play("Unknown"), nullptr);
    EXPECT_EQ(soundManager->getPlayingInstances().size(), 0u);

    // A cue of no manager does not play.
    sound::CSoundCue* loose = new sound::CSoundCue(core::CNameId(core::CString("Loose")));
    EXPECT_EQ(loose->play(0), nullptr);
    EXPECT_EQ(loose->getPlayState(), 0);
    loose->release();

    // Copies that fail are left out of the instance.
    sound::CSoundCue* steps = soundManager->findCue(core::CNameId(core::CString("Steps")));
    // One of the three variants of Steps refuses to be copied, so the clone holds two and remains
    // usable.
    static_cast<CRecordingSound*>(steps->getVariant(1))->failClone = true;
    sound::CSoundCue* instance = steps->clone(soundManager);
    EXPECT_EQ(instance->getVariantCount(), 2u);
    instance->release();
}

} // namespace
