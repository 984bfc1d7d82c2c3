/*
 * Takes one sound node through loading, drawing, property changes and removal, and judges it by
 * the text a recording audio driver leaves in a log. The fixture lays the driver, the content
 * managers and a sound manager over the UI scene fixture and registers two cues. The scene tests
 * call frame() for what drawing does, let milliseconds pass with update() where time matters, and
 * read the log with takeAudio(). That read also empties the log, so an expectation covers what
 * happened since the previous read. The last test needs no shown scene and checks the node's
 * properties alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/SoundProcessorsRegistration.h"
#include "engine/properties/PropertyCollection.h"
#include "engine/ui/SoundNode.h"
#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/engine/ui/UiSceneTestSupport.h"

using namespace krv;
using namespace krv::scene;
using krv::core::CNameId;
using krv::core::CString;
using krv::test::nodeElement;
using krv::test::property;

namespace
{

CNameId cue(const char* name)
{
    return CNameId(CString(name));
}

// A shown scene with a sound node in a panel, and the device's sound manager over a recording
// driver with two cues: looping music and a one-shot.
class SoundNodeTest : public test::UiSceneFixture
{
protected:
    void SetUp() override
    {
        test::UiSceneFixture::SetUp();
        driver = new test::CRecordingAudioDriver(fileSystem, &audioLog);
        soundProcessors = new content::CContentProcessorsManager();
        sound::registerSoundProcessors(*soundProcessors, driver, fileSystem);
        soundContent = new content::CContentManager(nullptr, fileSystem, soundProcessors);
        soundManager = new sound::CSoundManager(driver);
        device->useSoundManager(soundManager);
        device->addEventHandler(soundManager, 1);

        // The log names a sound after its file, not its cue: cue Ding appears there as ding. Music
        // belongs to group 1, the number the pause test uses.
        fileSystem->add(u"sounds/SoundPack.xml",
                        "<SoundPack><SoundCue Name=\"Music\" GroupID=\"1\" Loop=\"true\"><Sound "
                        "Filename=\"music.ogg\"/></SoundCue><SoundCue Name=\"Ding\" GroupID=\"0\"><Sound "
                        "Filename=\"ding.wav\"/></SoundCue></SoundPack>");
        // Four bytes that mark an Ogg stream and a RIFF file are all the content there is; the
        // tests look at log entries, not at decoded sound.
        fileSystem->add(u"sounds/music.ogg", "OggS");
        fileSystem->add(u"sounds/ding.wav", "RIFF");
        auto* pack = dynamic_cast<sound::CSoundPack*>(soundContent->getContent(
            content::ECT_SOUND_PACK, core::CStringW(u"sounds/SoundPack.xml"), false));
        // A fatal failure here ends SetUp and skips the test body, but TearDown still runs; the
        // objects it releases have all been made by now.
        ASSERT_NE(pack, nullptr);
        pack->registerCues(soundManager);
        pack->release();

        fileSystem->add(u"menu.kscn",
                        nodeElement("SceneNode", "Menu",
                                    nodeElement("BaseNode", "panel",
                                                nodeElement("SoundNode", "music", "",
                                                            property("string", "SoundCueName", "Music") +
                                                                property("bool", "Play", "true")))));
    }

    void TearDown() override
    {
        // The base teardown comes before the releases below, because a node that goes away may
        // still have to stop its cue through the driver.
        device->removeEventHandler(soundManager);
        test::UiSceneFixture::TearDown();
        soundContent->release();
        soundProcessors->release();
        driver->release();
    }

    // What one frame's drawing does to the scene.
    static void frame(CBaseNode* scene)
    {
        // The list is thrown away. What counts is the walk over the visible nodes, which starts
        // the cue of a sound node with Play set.
        RenderList list;
        scene->collectRenderables(list);
    }

    // Joins the entries in the order they were logged, so a stop followed by a start reads
    // "music#1#1 stop, ding#1 play"; an empty log gives an empty string.
    std::string takeAudio()
    {
        std::string text;
        for (const std::string& entry : audioLog)
        {
            text += (text.empty() ? "" : ", ") + entry;
        }
        audioLog.clear();
        return text;
    }

    test::CAudioLog audioLog;
    test::CRecordingAudioDriver* driver = nullptr;
    content::CContentProcessorsManager* soundProcessors = nullptr;
    content::CContentManager* soundContent = nullptr;
    sound::CSoundManager* soundManager = nullptr;
};

} // namespace

// In the log music#1 is the first instance made from the cue, and a further #1 marks a copy of
// that instance.
TEST_F(SoundNodeTest, ANodeInAShownSceneStartsItsCueOnceAndStopsItWhenPlayEnds)
{
    CSceneNode* menu = loadScene(u"menu.kscn");
    ASSERT_NE(menu, nullptr);
    auto* node = nodeCast<CSoundNode>(child(menu, "music"));
    ASSERT_NE(node, nullptr);
    // Read from the file, the node plays nothing while it belongs to no scene manager.
    EXPECT_TRUE(node->getPlay());
    frame(menu);
    EXPECT_EQ(takeAudio(), "");

    ASSERT_TRUE(manager->setScene(menu, CNameId()));
    // Gives back the reference from loadScene(); the manager keeps the scene alive for the rest of
    // the test.
    menu->release();
    frame(menu);
    EXPECT_EQ(takeAudio(), "music#1 play");
    EXPECT_TRUE(node->isPlaying());
    // Further frames, the same name and Play again change nothing.
    frame(menu);
    node->setCueName(cue("Music"));
    node->setPlay(true);
    update(20, 3);
    EXPECT_EQ(takeAudio(), "");
    EXPECT_EQ(soundManager->getPlayingInstances().size(), 1u);

    // Without a fade-out it stops at once; the instance is kept, and Play starts the cue again.
    node->setPlay(false);
    EXPECT_EQ(takeAudio(), "music#1 stop");
    EXPECT_FALSE(node->isPlaying());
    update(20);
    node->setPlay(true);
    // A copy of the ended instance plays.
    EXPECT_EQ(takeAudio(), "music#1#1 play");
    EXPECT_TRUE(node->isPlaying());

    // Another cue: the running one stops and the new one starts.
    node->setCueName(cue("Ding"));
    EXPECT_EQ(takeAudio(), "music#1#1 stop, ding#1 play");
}

TEST_F(SoundNodeTest, ANodeInAnInvisibleSubtreeStaysSilentUntilItShows)
{
    CSceneNode* menu = loadScene(u"menu.kscn");
    ASSERT_NE(menu, nullptr);
    CBaseNode* panel = child(menu, "panel");
    auto* node = nodeCast<CSoundNode>(child(menu, "music"));
    ASSERT_NE(node, nullptr);
    // Hidden before the scene is set, so that no frame sees the node visible. Play is already true
    // in the file, which leaves visibility as the one thing holding the cue back.
    panel->setVisible(false);
    ASSERT_TRUE(manager->setScene(menu, CNameId()));
    menu->release();
    frame(menu);
    node->setPlay(true);
    update(20, 2);
    EXPECT_EQ(takeAudio(), "");
    EXPECT_EQ(node->getInstance(), nullptr);

    panel->setVisible(true);
    frame(menu);
    EXPECT_EQ(takeAudio(), "music#1 play");
}

TEST_F(SoundNodeTest, TheFadeOutIsUsedWhenStoppingAndBelowOneMeansAtOnce)
{
    ASSERT_NE(show(u"menu.kscn"), nullptr);
    auto* node = nodeCast<CSoundNode>(child(manager->getActiveScene(), "music"));
    ASSERT_NE(node, nullptr);
    node->setFadeOutTime(-5);
    EXPECT_EQ(node->getFadeOutTime(), 0);
    node->setFadeOutTime(200);
    frame(manager->getActiveScene());
    update(20, 5);
    takeAudio();

    node->setPlay(false);
    EXPECT_TRUE(node->getInstance()->isFadingOut());
    update(20, 5);
    // 5 x 20 = 100 of the 200 ms have passed, so nothing is stopped yet; six more steps make 220
    // and the stop is logged.
    EXPECT_EQ(takeAudio(), "");
    update(20, 6);
    EXPECT_EQ(takeAudio(), "music#1 stop");

    // Play again while a fade-out runs starts a new instance beside the fading one.
    node->setPlay(true);
    update(20, 5);
    node->setPlay(false);
    // Kept for the comparison below: Play makes the node hold a new instance, while the sound
    // manager goes on counting the fading one, hence two.
    sound::CSoundCue* fading = node->getInstance();
    EXPECT_TRUE(fading->isFadingOut());
    takeAudio();
    node->setPlay(true);
    EXPECT_EQ(takeAudio(), "music#1#1#1 play");
    EXPECT_NE(node->getInstance(), fading);
    EXPECT_TRUE(node->isPlaying());
    EXPECT_EQ(soundManager->getPlayingInstances().size(), 2u);
}

TEST_F(SoundNodeTest, InAPausedGroupPlayDoesNotStartASecondInstance)
{
    soundManager->setGroupPaused(true, 1);
    ASSERT_NE(show(u"menu.kscn"), nullptr);
    auto* node = nodeCast<CSoundNode>(child(manager->getActiveScene(), "music"));
    ASSERT_NE(node, nullptr);
    frame(manager->getActiveScene());
    ASSERT_NE(node->getInstance(), nullptr);
    // The instance exists but does not count as playing. A node that went by isPlaying() alone
    // would start a second one on the next setPlay(true).
    EXPECT_FALSE(node->isPlaying());
    node->setPlay(true);
    EXPECT_EQ(soundManager->getPlayingInstances().size(), 1u);
    takeAudio();
    soundManager->setGroupPaused(false, 1);
    EXPECT_EQ(takeAudio(), "music#1 resume");
    EXPECT_TRUE(node->isPlaying());
}

TEST_F(SoundNodeTest, AnUnknownCueLeavesTheNodeSilentAndDestructionStopsTheCue)
{
    CSceneNode* menu = show(u"menu.kscn");
    ASSERT_NE(menu, nullptr);
    auto* node = nodeCast<CSoundNode>(child(menu, "music"));
    ASSERT_NE(node, nullptr);
    frame(menu);
    takeAudio();
    node->setCueName(cue("NoSuchCue"));
    frame(menu);
    EXPECT_EQ(takeAudio(), "music#1 stop");
    EXPECT_EQ(node->getInstance(), nullptr);

    // Play is still set and the node is in the shown scene, so the name alone starts the cue
    // without another frame. It is a new instance, music#2, as there was none left to copy.
    node->setCueName(cue("Music"));
    EXPECT_EQ(takeAudio(), "music#2 play");
    // The node must not be used after this: the test took no reference that would keep it alive.
    node->removeFromParent();
    EXPECT_EQ(takeAudio(), "music#2 stop");
}

TEST_F(SoundNodeTest, PlayIsAlwaysWrittenTheOthersWhenSet)
{
    CSoundNode* node = new CSoundNode(content::SContentKey(), nullptr, nullptr);
    CPropertyCollection* written = new CPropertyCollection();
    node->serialize(written);
    EXPECT_TRUE(written->has("Play"));
    EXPECT_FALSE(written->getBool("Play"));
    EXPECT_FALSE(written->has("SoundCueName"));
    EXPECT_FALSE(written->has("FadeOutTime"));

    CPropertyCollection* read = new CPropertyCollection();
    read->setString("SoundCueName", "Music");
    read->setInt("FadeOutTime", -5);
    // Text is not taken as a boolean, so Play stays false; the boolean set further down is
    // accepted.
    read->setString("Play", "yes");
    node->deserialize(read);
    EXPECT_EQ(node->getCueName(), cue("Music"));
    EXPECT_EQ(node->getFadeOutTime(), 0);
    EXPECT_FALSE(node->getPlay());
    read->setInt("FadeOutTime", 300);
    read->setBool("Play", true);
    node->deserialize(read);
    // Writes into the same collection as before, so the earlier false under Play has to be
    // replaced.
    node->serialize(written);
    EXPECT_EQ(written->getText("SoundCueName"), CString("Music"));
    EXPECT_EQ(written->getInt("FadeOutTime"), 300);
    EXPECT_TRUE(written->getBool("Play"));
    EXPECT_TRUE(node->isKindOf(19));
    EXPECT_TRUE(node->isKindOf(0));
    EXPECT_FALSE(node->isKindOf(5));
    written->release();
    read->release();
    node->release();
}
