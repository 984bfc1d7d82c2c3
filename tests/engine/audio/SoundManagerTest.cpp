/*
 * Exercises the sound manager through a pack of seven cues: group limits and fades, volumes,
 * pausing, queued starts, removal and finish events. The tests typically start cues with play,
 * move time forward with update or updateFor, and then look at the instances, the manager's list
 * of them or the log of calls on the sounds. An instance that has ended stays in that list until
 * the next update removes it. Group -1 stands for all groups when stopping, pausing or setting a
 * volume. Play states read 0 for stopped, 1 for paused and 2 for playing.
 */
#include <gtest/gtest.h>

#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/support/StdoutCapture.h"

using namespace krv;
using krv::test::AudioTest;
using krv::test::CAudioLog;
using krv::test::CRecordingSound;

namespace
{

class SoundManagerTest : public AudioTest
{
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        // Click and Hit share group 0, so a limit there can be tested across two cues. The three
        // looping music cues share group 1. Done is alone in group 3 and is the one cue whose play
        // states are tracked. Free names no group, which leaves it outside group 0.
        registerPack(R"(<SoundPack>
  <SoundCue Name="Click" GroupID="0"><Sound Filename="click.wav"/></SoundCue>
  <SoundCue Name="Hit" GroupID="0"><Sound Filename="hit.wav"/></SoundCue>
  <SoundCue Name="MenuMusic" GroupID="1" Loop="true"><Sound Filename="menu.ogg"/></SoundCue>
  <SoundCue Name="GameMusic" GroupID="1" Loop="true"><Sound Filename="game.ogg"/></SoundCue>
  <SoundCue Name="FightMusic" GroupID="1" Loop="true"><Sound Filename="fight.ogg"/></SoundCue>
  <SoundCue Name="Done" GroupID="3" TrackPlayStates="true"><Sound Filename="done.wav"/></SoundCue>
  <SoundCue Name="Free"><Sound Filename="free.wav"/></SoundCue>
</SoundPack>)",
                     {u"sounds/click.wav", u"sounds/hit.wav", u"sounds/menu.ogg", u"sounds/game.ogg",
                      u"sounds/fight.ogg", u"sounds/done.wav", u"sounds/free.wav"});
    }

    // The game's settings of a group.
    void configure(s32 group, s32 policy, s32 fadeOut, s32 fadeIn, u32 maxInstances)
    {
        // Writes through the returned reference, so the values are in force for the next start
        // without a further call. A maxInstances of 0 sets no limit, and the times are in
        // milliseconds.
        sound::SSoundGroupSettings& settings = soundManager->getGroupSettings(group);
        settings.limitPolicy = policy;
        settings.fadeOutTime = fadeOut;
        settings.fadeInTime = fadeIn;
        settings.maxInstances = maxInstances;
    }

    static core::CNameId id(const char* name) { return core::CNameId(core::CString(name)); }
};

// Asking for a group that no cue or call has used yet still gives usable settings, with full
// volume and no limit. The manager declines the sound category, the one its own finish events
// carry.
TEST_F(SoundManagerTest, AGroupNeverNamedHasTheDefaults)
{
    const sound::SSoundGroupSettings& settings = soundManager->getGroupSettings(42);
    EXPECT_EQ(settings.limitPolicy, 0);
    EXPECT_EQ(settings.fadeOutTime, 0);
    EXPECT_EQ(settings.fadeInTime, 0);
    EXPECT_EQ(settings.maxInstances, 0u);
    EXPECT_FLOAT_EQ(settings.volume, 1.0f);
    EXPECT_FALSE(settings.paused);
    EXPECT_FLOAT_EQ(soundManager->getGroupVolume(-7), 1.0f);
    EXPECT_TRUE(soundManager->acceptsCategory(EVENT_CATEGORY_DEVICE));
    EXPECT_TRUE(soundManager->acceptsCategory(EVENT_CATEGORY_SYSTEM_FLOW));
    EXPECT_FALSE(soundManager->acceptsCategory(EVENT_CATEGORY_SOUND));
}

// The refusal happens at the start and nothing is kept back for later: once the volume is 1 again
// the group stays silent, and the empty log shows that no sound was touched.
TEST_F(SoundManagerTest, AGroupAtVolumeZeroAdmitsNothingAndRaisingItStartsNothing)
{
    soundManager->setGroupVolume(0.0f, 1);
    EXPECT_EQ(play("MenuMusic"), nullptr);
    soundManager->setGroupVolume(1.0f, 1);
    updateFor(100, 10);
    EXPECT_FALSE(soundManager->isGroupPlaying(1));
    EXPECT_TRUE(takeLog().empty());
    // A master volume of 0 does not refuse: only the cue's own group decides.
    soundManager->setGroupVolume(0.0f, -1);
    sound::CSoundCue* music = play("MenuMusic");
    ASSERT_NE(music, nullptr);
    EXPECT_FLOAT_EQ(current(music)->volume, 0.0f);
}

TEST_F(SoundManagerTest, TheMusicGroupCrossfades)
{
    configure(1, sound::ESLP_STOP_OLDEST, 1000, 1000, 1);
    sound::CSoundCue* menu = play("MenuMusic");
    ASSERT_NE(menu, nullptr);
    updateFor(2000, 20);
    EXPECT_FLOAT_EQ(current(menu)->volume, 1.0f);

    sound::CSoundCue* game = play("GameMusic");
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(menu->isFadingOut());
    EXPECT_FLOAT_EQ(current(game)->volume, 0.0f);
    updateFor(500, 20);
    EXPECT_NEAR(current(menu)->volume, 0.5f, 1e-5f);
    EXPECT_NEAR(current(game)->volume, 0.5f, 1e-5f);

    // Fading instances are not counted: a third start within the second is admitted and fades out
    // the second from where its fade-in stood.
    sound::CSoundCue* fight = play("FightMusic");
    ASSERT_NE(fight, nullptr);
    EXPECT_TRUE(game->isFadingOut());
    // After this half second menu has faded for its full 1000 ms. Game began its fade-out at 0.5
    // and loses 0.5 in 500 ms, since a fade runs at the pace of the full range. Both are gone, and
    // fight alone remains, itself halfway up.
    updateFor(500, 20);
    EXPECT_EQ(soundManager->getPlayingInstances().size(), 1u);
    EXPECT_EQ(soundManager->getPlayingInstances()[0], fight);
    EXPECT_NEAR(current(fight)->volume, 0.5f, 1e-5f);
}

TEST_F(SoundManagerTest, TheLimitCountsOnlyInstancesThatPlayOn)
{
    // Three policies meet a seventeenth start while 16 instances play: refusing returns null,
    // stopping the oldest admits the newcomer and fades instances[0], and 5, which is neither of
    // those, admits it with the oldest left playing.
    const struct
    {
        s32 policy;
        bool seventeenthAdmitted;
        bool oldestFades;
    } cases[] = {{sound::ESLP_REFUSE, false, false}, {sound::ESLP_STOP_OLDEST, true, true}, {5, true, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.policy);
        configure(0, c.policy, 500, 0, 16);
        std::vector<sound::CSoundCue*> instances;
        for (int i = 0; i < 16; ++i)
            instances.push_back(play(i % 2 == 0 ? "Click" : "Hit"));
        // Other groups do not count.
        EXPECT_NE(play("Free"), nullptr);
        updateFor(100, 10);
        EXPECT_EQ(play("Click") != nullptr, c.seventeenthAdmitted);
        EXPECT_EQ(instances[0]->isFadingOut(), c.oldestFades);
        EXPECT_FALSE(instances[1]->isFadingOut());

        // Ends everything at once so that the next update clears the list; leftovers would count
        // against the next policy's limit.
        soundManager->stopGroup(-1);
        update(10);
        ASSERT_EQ(soundManager->getPlayingInstances().size(), 0u);
    }

    // Ended and fading instances leave room under policy 0.
    configure(0, sound::ESLP_REFUSE, 500, 0, 2);
    sound::CSoundCue* first = play("Click");
    sound::CSoundCue* second = play("Click");
    EXPECT_EQ(play("Click"), nullptr);
    updateFor(100, 10);
    // From here first is fading and leaves the count, so second and the newcomer fill the two
    // places and the start after that is refused.
    first->stop(500);
    EXPECT_NE(play("Click"), nullptr);
    EXPECT_EQ(play("Click"), nullptr);
    // An end counts once an update has noticed it.
    current(second)->reachEnd();
    EXPECT_EQ(play("Click"), nullptr);
    update(10);
    EXPECT_NE(play("Click"), nullptr);
}

// The refusal depends on being in the list, not on being audible: playing, paused, fading and
// ended instances all block a further start. The name is what is compared, so a playing Click does
// not make Hit count as playing.
TEST_F(SoundManagerTest, OnlyIfNotPlayingRefusesWhileAnInstanceIsInTheList)
{
    sound::CSoundCue* click = play("Click", true);
    ASSERT_NE(click, nullptr);
    EXPECT_TRUE(soundManager->isCuePlaying(id("Click")));
    EXPECT_EQ(play("Click", true), nullptr);
    click->setPaused(true);
    EXPECT_EQ(play("Click", true), nullptr);
    click->setPaused(false);
    updateFor(100, 10);
    click->stop(300);
    EXPECT_EQ(play("Click", true), nullptr);
    // Ended but not yet removed still counts; after the update it is gone.
    click->stop(0);
    EXPECT_FALSE(soundManager->isCuePlaying(id("Hit")));
    EXPECT_EQ(play("Click", true), nullptr);
    sound::CSoundCue* second = play("Click", false);
    ASSERT_NE(second, nullptr);
    second->stop(0);
    update(10);
    EXPECT_NE(play("Click", true), nullptr);
}

TEST_F(SoundManagerTest, AnUnknownCueIsWarnedAboutOncePerName)
{
    krv::test::CStdoutCapture capture;
    EXPECT_EQ(play("Clik"), nullptr);
    EXPECT_EQ(play("Clik"), nullptr);
    EXPECT_EQ(play("Hitt", true), nullptr);
    EXPECT_NE(play("Click"), nullptr);
    const std::string text = capture.text();
    const std::string clik = "WRN: CSoundManager: no sound cue named \"Clik\"";
    const size_t first = text.find(clik);
    EXPECT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find(clik, first + 1), std::string::npos) << text;
    EXPECT_NE(text.find("WRN: CSoundManager: no sound cue named \"Hitt\""), std::string::npos) << text;
    EXPECT_EQ(text.find("\"Click\""), std::string::npos) << text;
}

TEST_F(SoundManagerTest, StopCueStopsTheOldestOnlyWithTheGroupsFadeByDefault)
{
    configure(0, 0, 200, 0, 0);
    sound::CSoundCue* older = play("Click");
    sound::CSoundCue* newer = play("Click");
    updateFor(100, 10);
    // A fade time of 0 here means the group's own 200 ms, unlike stop(0) on an instance, which
    // ends it at once. After 100 ms the volume is therefore at 0.5.
    soundManager->stopCue(id("Click"), 0);
    EXPECT_TRUE(older->isFadingOut());
    EXPECT_FALSE(newer->isFadingOut());
    updateFor(100, 10);
    EXPECT_NEAR(current(older)->volume, 0.5f, 1e-5f);
    // The oldest is still the fading one: a second call changes nothing.
    soundManager->stopCue(id("Click"), 0);
    EXPECT_FALSE(newer->isFadingOut());
    soundManager->stopCue(id("Unknown"), 0);
    updateFor(100, 10);
    ASSERT_EQ(soundManager->getPlayingInstances().size(), 1u);
    EXPECT_EQ(soundManager->getPlayingInstances()[0], newer);
}

TEST_F(SoundManagerTest, RemovingKeepsTheListOldestFirst)
{
    sound::CSoundCue* a = play("Click");
    sound::CSoundCue* b = play("Click");
    sound::CSoundCue* c = play("Click");
    sound::CSoundCue* d = play("Click");
    updateFor(100, 10);
    // Closing the gap must keep b, c, d in this order. Moving the last entry into it would give d,
    // b, c, and stopCue would then stop the wrong instance as the oldest.
    soundManager->removeInstance(a);
    // An instance handed to removeCue leaves the list; so does the registered cue of its name.
    a = nullptr;
    sound::CSoundCue* hit = play("Hit");
    // The extra reference keeps the instance readable after the manager has let go of it.
    hit->addReference();
    soundManager->removeCue(hit);
    EXPECT_EQ(hit->getManager(), nullptr);
    EXPECT_EQ(soundManager->findCue(id("Hit")), nullptr);
    hit->release();
    const core::CArray<sound::CSoundCue*>& list = soundManager->getPlayingInstances();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], b);
    EXPECT_EQ(list[1], c);
    EXPECT_EQ(list[2], d);
    soundManager->stopCue(id("Click"), 0);
    EXPECT_EQ(b->getPlayState(), 0);
    EXPECT_EQ(c->getPlayState(), 2);
    EXPECT_EQ(d->getPlayState(), 2);
    (void)a;
}

TEST_F(SoundManagerTest, StopGroupStopsAtOnceAndTheNextUpdateAnnouncesTheEnds)
{
    configure(0, 0, 500, 0, 0);
    configure(3, 0, 500, 0, 0);
    sound::CSoundCue* click = play("Click");
    sound::CSoundCue* done = play("Done");
    sound::CSoundCue* free = play("Free");
    updateFor(100, 10);
    // The 500 ms fade-out set for the group is not used by stopGroup: the state drops to 0 at
    // once. The instances stay in the list, and no event is sent until an update runs.
    soundManager->stopGroup(0);
    EXPECT_EQ(click->getPlayState(), 0);
    EXPECT_EQ(done->getPlayState(), 2);
    soundManager->stopGroup(-1);
    EXPECT_EQ(done->getPlayState(), 0);
    EXPECT_EQ(free->getPlayState(), 0);
    EXPECT_FALSE(done->isFadingOut());
    EXPECT_EQ(soundManager->getPlayingInstances().size(), 3u);
    EXPECT_TRUE(receiver.ids.empty());

    // Only the cue with TrackPlayStates is announced, with the instance itself, in the same update
    // that removes it.
    update(10);
    EXPECT_EQ(soundManager->getPlayingInstances().size(), 0u);
    EXPECT_EQ(receiver.ids, std::vector<s32>{88});
    EXPECT_EQ(receiver.instances, std::vector<sound::CSoundCue*>{done});
}

TEST_F(SoundManagerTest, TheFinishEventGoesToTheDeviceOnlyForTrackedCues)
{
    // A receiver that answers by playing, the way a sound node restarts its cue.
    struct CReplayer : IEventHandler
    {
        bool onEvent(CEvent* event) override
        {
            EXPECT_EQ(event->getCategory(), u32(EVENT_CATEGORY_SOUND));
            EXPECT_TRUE(event->isKindOf(9));
            ++seen;
            // Starts a new instance from inside the update that reports the end, so the manager's
            // list has to cope with growing at that moment. The flag is false because an ended
            // instance that is still in the list would block the start.
            return manager->playCue(core::CNameId(core::CString("Done")), false, 0) != nullptr;
        }
        sound::CSoundManager* manager = nullptr;
        int seen = 0;
    } replayer;
    replayer.manager = soundManager;
    soundManager->setFinishEventReceiver(&replayer);

    sound::CSoundCue* done = play("Done");
    sound::CSoundCue* click = play("Click");
    current(done)->reachEnd();
    current(click)->reachEnd();
    update(10);
    EXPECT_EQ(replayer.seen, 1);
    ASSERT_EQ(soundManager->getPlayingInstances().size(), 1u);
    EXPECT_NE(soundManager->getPlayingInstances()[0], done);
    EXPECT_EQ(soundManager->getPlayingInstances()[0]->getName(), id("Done"));
}

TEST_F(SoundManagerTest, PausingAllLeavesTheFlagsPausingAGroupKeepsIt)
{
    sound::CSoundCue* click = play("Click");
    sound::CSoundCue* music = play("MenuMusic");
    // Pausing with -1 acts on the instances present and sets no group's flag, which is why Hit,
    // started next, plays. Pausing group 1 below does set its flag, and that holds for later
    // starts.
    soundManager->setGroupPaused(true, -1);
    EXPECT_EQ(click->getPlayState(), 1);
    EXPECT_EQ(music->getPlayState(), 1);
    EXPECT_FALSE(soundManager->getGroupSettings(0).paused);
    EXPECT_EQ(play("Hit")->getPlayState(), 2);

    soundManager->setGroupPaused(false, -1);
    soundManager->setGroupPaused(true, 1);
    EXPECT_EQ(click->getPlayState(), 2);
    EXPECT_EQ(music->getPlayState(), 1);
    EXPECT_TRUE(soundManager->getGroupSettings(1).paused);
    takeLog();
    sound::CSoundCue* game = play("GameMusic");
    // A start in a paused group is still admitted: the sound is played and then paused, so
    // unpausing the group lets it continue.
    EXPECT_EQ(takeLog(), (CAudioLog{"game#1 play", "game#1 pause"}));
    EXPECT_EQ(game->getPlayState(), 1);
    soundManager->setGroupPaused(false, 1);
    EXPECT_EQ(game->getPlayState(), 2);
    EXPECT_EQ(music->getPlayState(), 2);
}

TEST_F(SoundManagerTest, TheMasterVolumeReachesEveryCue)
{
    soundManager->setGroupVolume(0.5f, 0);
    sound::CSoundCue* click = play("Click");
    sound::CSoundCue* free = play("Free");
    soundManager->setGroupVolume(0.5f, -1);
    // Click has its group and the master at 0.5 each, which multiply to 0.25; Free has its group
    // at 1, so the master alone leaves 0.5.
    EXPECT_FLOAT_EQ(current(click)->volume, 0.25f);
    EXPECT_FLOAT_EQ(current(free)->volume, 0.5f);
    // The registered cues follow too, so new instances start at the level.
    EXPECT_FLOAT_EQ(soundManager->findCue(id("Done"))->getEffectiveVolume(), 0.5f);
    EXPECT_FLOAT_EQ(soundManager->getGroupVolume(-1), 0.5f);
    // A group's volume leaves other groups alone.
    soundManager->setGroupVolume(1.0f, 0);
    EXPECT_FLOAT_EQ(current(click)->volume, 0.5f);
    EXPECT_FLOAT_EQ(current(free)->volume, 0.5f);
}

TEST_F(SoundManagerTest, QueuedCuesStartOneAtATimeWhenNothingPlays)
{
    configure(1, 1, 1000, 400, 1);
    soundManager->enqueueCue(id("Unknown"));
    soundManager->enqueueCue(id("MenuMusic"));
    sound::CSoundCue* click = play("Click");
    // While Click plays both names wait, the unknown one included: a name is checked when its turn
    // comes, not when it is queued.
    update(10);
    EXPECT_EQ(soundManager->getQueuedCues().size(), 2u);
    click->stop(0);
    // The unknown name is dropped in the update that finds the list empty; the next one plays in
    // the one after, with its group's fade-in.
    update(10);
    EXPECT_EQ(soundManager->getQueuedCues().size(), 1u);
    EXPECT_FALSE(soundManager->isCuePlaying(id("MenuMusic")));
    update(10);
    EXPECT_EQ(soundManager->getQueuedCues().size(), 0u);
    ASSERT_TRUE(soundManager->isCuePlaying(id("MenuMusic")));
    sound::CSoundCue* music = soundManager->getPlayingInstances()[0];
    updateFor(200, 10);
    // 200 of 400 ms gives 0.5. The update that started the cue adds nothing to the fade, or its 10
    // ms would make this 0.525.
    EXPECT_NEAR(current(music)->volume, 0.5f, 1e-5f);
}

TEST_F(SoundManagerTest, RemovingAGroupTakesItsCuesAndInstancesWithoutStoppingThem)
{
    sound::CSoundCue* click = play("Click");
    click->addReference();
    sound::CSoundCue* free = play("Free");
    takeLog();
    // Removal detaches without stopping: the log stays empty, and click keeps state 2 though it no
    // longer has a manager. The registered Hit goes too, although no instance of it is playing.
    soundManager->removeGroup(0);
    EXPECT_TRUE(takeLog().empty());
    EXPECT_EQ(click->getPlayState(), 2);
    EXPECT_EQ(click->getManager(), nullptr);
    EXPECT_EQ(soundManager->findCue(id("Click")), nullptr);
    EXPECT_EQ(soundManager->findCue(id("Hit")), nullptr);
    EXPECT_NE(soundManager->findCue(id("Free")), nullptr);
    ASSERT_EQ(soundManager->getPlayingInstances().size(), 1u);
    EXPECT_EQ(soundManager->getPlayingInstances()[0], free);
    click->release();

    soundManager->removeAllCues();
    EXPECT_EQ(soundManager->getCueCount(), 0u);
    EXPECT_EQ(soundManager->getPlayingInstances().size(), 0u);
}

TEST_F(SoundManagerTest, TheDriverFollowsTheDeviceEvents)
{
    EXPECT_EQ(soundManager->getAudioDriver(), driver);
    // The same count before the release event and after the create event shows that the manager
    // takes back exactly what it gave up. The repeated release in between must not drop another
    // reference, or the count would end at 2.
    EXPECT_EQ(driver->getReferenceCount(), 3);
    CEventSystemDeviceAudioDriverRelease release;
    EXPECT_FALSE(soundManager->onEvent(&release));
    EXPECT_EQ(soundManager->getAudioDriver(), nullptr);
    // Without a driver the release changes nothing.
    EXPECT_FALSE(soundManager->onEvent(&release));
    CEventSystemDeviceAudioDriverCreate create(driver);
    EXPECT_FALSE(soundManager->onEvent(&create));
    EXPECT_EQ(soundManager->getAudioDriver(), driver);
    EXPECT_EQ(driver->getReferenceCount(), 3);
    CEventSystemFlowUpdate tick(10);
    EXPECT_FALSE(soundManager->onEvent(&tick));
}

} // namespace
