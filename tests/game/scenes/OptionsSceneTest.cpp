/*
 * Drives the options scene over a running game: sliders and toggles must show the stored settings
 * on arrival, and a change must be applied and saved at once. Volumes, cursor and tutorial belong
 * to the player's profile, while full screen belongs to the common one, so it works without a
 * player. The helpers store settings before the scene opens, imitate slider moves by posting the
 * change notice, and read the profiles back from the file to prove that something was saved.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/SoundCue.h"
#include "engine/audio/SoundManager.h"
#include "engine/content/ProfileManager.h"
#include "engine/device/Device.h"
#include "engine/device/DisplayModeList.h"
#include "engine/scene/SceneEvents.h"
#include "engine/scene/SceneNode.h"
#include "engine/ui/ButtonNode.h"
#include "engine/ui/SliderNode.h"
#include "game/scenes/OptionsScene.h"
#include "tests/game/support/GameHarness.h"

using game::test::CGameHarness;

namespace
{

constexpr krv::s32 KEY_ENTER = 13;
constexpr krv::s32 KEY_ESCAPE = 27;

// Tests fill this with braces in field order (sound, music, cursor, tutorial, full screen), so
// moving a field changes what those lists mean. Empty braces give the defaults below.
struct SStoredSettings
{
    krv::f32 sound = 50.0f;
    krv::f32 music = 50.0f;
    bool cursor = false;
    bool tutorial = true;
    bool fullScreen = false;
};

// The sample game at its main menu with the player "Ann" holding the settings, the desktop of
// that height, and the options opened over the menu.
void openOptions(CGameHarness& game, const SStoredSettings& settings, krv::s32 desktopHeight = 1080)
{
    ASSERT_TRUE(game.startAtMainMenu(u"Ann")) << game.activeSceneClass() << game.log();
    krv::CProfile* player = game.playerProfile();
    // The settings go in before the options button is pressed, because the scene takes them over
    // when it arrives.
    player->setFloat("SoundVolume", settings.sound);
    player->setFloat("MusicVolume", settings.music);
    player->setBool("WindowsCursor", settings.cursor);
    player->setBool("TutorialActive", settings.tutorial);
    game.commonProfile()->setBool("FullScreen", settings.fullScreen);
    // The height decides whether full screen is accepted: 1080 allows it, 800 is refused.
    game.device()->getDisplayModeList()->setDesktopMode(1920, desktopHeight, 32);
    ASSERT_TRUE(game.press("OptionsButton"));
    game.runFrames(20);
    ASSERT_EQ(game.activeSceneClass(), "GOptionsScene");
}

game::GOptionsScene* options(CGameHarness& game)
{
    return krv::scene::nodeCast<game::GOptionsScene>(game.activeScene());
}

// Width of the filled part of the slider's bar, which lies in the slider's template. It grows in
// proportion to the value, up to 425 at 100. A missing template or node gives -1, which matches no
// expected width.
krv::f32 fillWidth(krv::scene::CSliderNode* slider)
{
    krv::scene::CBaseNode* fill =
        slider->getTemplateRoot() != nullptr
            ? slider->getTemplateRoot()->findChild(krv::core::CNameId(krv::core::CString("Bg1")), 1)
            : nullptr;
    return fill != nullptr ? fill->getBounds().x : -1.0f;
}

// Tells whether the toggle's mark is shown; a toggle without one counts as unmarked.
bool markVisible(krv::scene::CButtonNode* toggle)
{
    krv::scene::CBaseNode* mark = toggle->findChild(krv::core::CNameId(krv::core::CString("g")), 1);
    return mark != nullptr && mark->isVisible();
}

// The slider moved by the player: its new value and the change notice it sends.
void moveSlider(CGameHarness& game, krv::scene::CSliderNode* slider, krv::f32 value)
{
    // Setting the value is followed by a notice posted by hand, since the scene stores and applies
    // the volume in answer to that notice. The release drops the reference held here since the
    // event was created, and the frame afterwards lets the change take effect.
    slider->setValue(value);
    krv::CEventSceneNotifyValueChange* event = new krv::CEventSceneNotifyValueChange(slider);
    slider->postEvent(slider, krv::EVENT_PHASE_SELF_THEN_PARENT, event);
    event->release();
    game.runFrames(1);
}

// The player's settings as the saved file has them.
krv::CProfile* savedPlayer(CGameHarness& game)
{
    // Reads the file again so that the caller sees what was stored and not what is merely in
    // memory. A failed load is only an expectation, because an ASSERT macro cannot leave a
    // function that returns a value.
    EXPECT_TRUE(game.profiles()->loadProfiles());
    return game.profiles()->findProfile(u"Ann");
}

} // namespace

TEST(OptionsSceneTest, ArrivalShowsTheStoredVolumesAndSwitches)
{
    // The expected widths are 425 * value / 100: 50 gives 212.5, 30 gives 127.5, and 0 an empty
    // bar. The two cases set each switch once on and once off.
    const struct
    {
        SStoredSettings settings;
        krv::f32 soundFill;
        krv::f32 musicFill;
    } cases[] = {
        {{50.0f, 100.0f, true, false, true}, 212.5f, 425.0f},
        {{0.0f, 30.0f, false, true, false}, 0.0f, 127.5f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.settings.sound);
        // A fresh game for each case, as the stored settings are looked at on arrival.
        CGameHarness game;
        openOptions(game, c.settings);
        game::GOptionsScene* scene = options(game);
        ASSERT_NE(scene->getSoundSlider(), nullptr);
        ASSERT_NE(scene->getMusicSlider(), nullptr);
        EXPECT_FLOAT_EQ(scene->getSoundSlider()->getValue(), c.settings.sound);
        EXPECT_FLOAT_EQ(scene->getMusicSlider()->getValue(), c.settings.music);
        EXPECT_FLOAT_EQ(fillWidth(scene->getSoundSlider()), c.soundFill);
        EXPECT_FLOAT_EQ(fillWidth(scene->getMusicSlider()), c.musicFill);
        const struct
        {
            krv::scene::CButtonNode* toggle;
            bool on;
        } toggles[] = {{scene->getCursorButton(), c.settings.cursor},
                       {scene->getTutorialButton(), c.settings.tutorial},
                       {scene->getFullscreenButton(), c.settings.fullScreen}};
        for (const auto& t : toggles)
        {
            ASSERT_NE(t.toggle, nullptr);
            EXPECT_EQ(game::GOptionsScene::isToggleOn(t.toggle), t.on);
            EXPECT_EQ(markVisible(t.toggle), t.on);
            // The style is the third sign of the same state: an "on" toggle uses the
            // OnOffBlueButton template, an "off" one must use something else. All three signs have
            // to agree.
            EXPECT_EQ(t.toggle->getTemplateNameId().str() == "OnOffBlueButton", t.on);
        }
    }
}

TEST(OptionsSceneTest, MovingASliderStoresSavesAndAppliesTheVolume)
{
    CGameHarness game;
    // Defaults, so both volumes start at 50 and the music group should stand at 0.5 until its own
    // slider moves.
    openOptions(game, {});
    game::GOptionsScene* scene = options(game);
    krv::sound::CSoundManager* sounds = game.device()->getSoundManager();
    ASSERT_NE(sounds, nullptr);

    moveSlider(game, scene->getSoundSlider(), 20.0f);
    EXPECT_FLOAT_EQ(fillWidth(scene->getSoundSlider()), 85.0f);
    // The sound slider drives groups 0, 2 and 3, and a value of 20 becomes a volume of 20 / 100 =
    // 0.2. Group 1 is music and must not follow.
    for (const krv::s32 group : {0, 2, 3})
    {
        EXPECT_FLOAT_EQ(sounds->getGroupVolume(group), 0.2f) << group;
    }
    EXPECT_FLOAT_EQ(sounds->getGroupVolume(1), 0.5f);

    moveSlider(game, scene->getMusicSlider(), 100.0f);
    EXPECT_FLOAT_EQ(fillWidth(scene->getMusicSlider()), 425.0f);
    EXPECT_FLOAT_EQ(sounds->getGroupVolume(1), 1.0f);
    // The other direction: moving the music slider leaves the sound groups where they were.
    EXPECT_FLOAT_EQ(sounds->getGroupVolume(0), 0.2f);

    krv::CProfile* saved = savedPlayer(game);
    ASSERT_NE(saved, nullptr);
    EXPECT_FLOAT_EQ(saved->getFloat("SoundVolume"), 20.0f);
    EXPECT_FLOAT_EQ(saved->getFloat("MusicVolume"), 100.0f);
}

TEST(OptionsSceneTest, PressingTheSoundSliderPlaysASample)
{
    CGameHarness game;
    openOptions(game, {});
    ASSERT_TRUE(game.press("SoundSlider"));
    bool played = false;
    const auto& playing = game.device()->getSoundManager()->getPlayingInstances();
    for (krv::u32 i = 0; i < playing.size(); ++i)
    {
        // Other sounds may be playing at the same time, so one instance with the sample's name
        // anywhere in the list is enough.
        played = played || playing[i]->getName().str() == "Resource";
    }
    EXPECT_TRUE(played);
    EXPECT_EQ(game.activeSceneClass(), "GOptionsScene");
}

// The toggles draw no picture of their own yet, so nothing of them takes a click: their presses
// go to them as notifications.
bool pressToggle(CGameHarness& game, const char* name)
{
    return game.postPress(name);
}

TEST(OptionsSceneTest, TogglesFlipTheirStyleAndAreSavedAtOnce)
{
    CGameHarness game;
    // Cursor and full screen start off and the tutorial on, so a single press of each covers both
    // directions of the flip.
    openOptions(game, {50.0f, 50.0f, false, true, false});
    game::GOptionsScene* scene = options(game);
    ASSERT_TRUE(pressToggle(game, "CursorButton"));
    ASSERT_TRUE(pressToggle(game, "TutorialButton"));
    ASSERT_TRUE(pressToggle(game, "FullscreenButton"));
    EXPECT_TRUE(game::GOptionsScene::isToggleOn(scene->getCursorButton()));
    EXPECT_TRUE(markVisible(scene->getCursorButton()));
    EXPECT_FALSE(game::GOptionsScene::isToggleOn(scene->getTutorialButton()));
    EXPECT_FALSE(markVisible(scene->getTutorialButton()));
    EXPECT_TRUE(game::GOptionsScene::isToggleOn(scene->getFullscreenButton()));
    EXPECT_EQ(game.activeSceneClass(), "GOptionsScene");

    // What the next start reads.
    krv::CProfile* saved = savedPlayer(game);
    ASSERT_NE(saved, nullptr);
    EXPECT_TRUE(saved->getBool("WindowsCursor"));
    EXPECT_FALSE(saved->getBool("TutorialActive"));
    // Full screen is looked up in the common profile, not in Ann's.
    EXPECT_TRUE(game.commonProfile()->getBool("FullScreen"));

    // A second press turns the cursor back.
    ASSERT_TRUE(game.profiles()->setCurrentProfile(u"Ann"));
    // Ann is made current again first because the profiles were just reloaded, and the cursor
    // switch does nothing without a current player.
    ASSERT_TRUE(pressToggle(game, "CursorButton"));
    EXPECT_FALSE(game::GOptionsScene::isToggleOn(scene->getCursorButton()));
    EXPECT_FALSE(savedPlayer(game)->getBool("WindowsCursor"));
}

TEST(OptionsSceneTest, OnALowDesktopFullScreenShowsTheScreenErrorAndChangesNothing)
{
    CGameHarness game;
    // 800 is the edge itself: full screen needs a desktop taller than that, so this height must
    // still be refused.
    openOptions(game, {}, 800);
    ASSERT_TRUE(pressToggle(game, "FullscreenButton"));
    game.runFrames(5);
    // The screen error is shown in a GQuitScene, and its NoButton leads back to the options.
    EXPECT_EQ(game.activeSceneClass(), "GQuitScene");
    EXPECT_NE(game.findNode("InfoText"), nullptr);
    EXPECT_FALSE(game.commonProfile()->getBool("FullScreen"));
    ASSERT_TRUE(game.press("NoButton"));
    game.runFrames(5);
    ASSERT_EQ(game.activeSceneClass(), "GOptionsScene");
    // The refusal must leave the toggle off as well as the stored setting, or the scene would show
    // a mode that is not in force.
    EXPECT_FALSE(game::GOptionsScene::isToggleOn(options(game)->getFullscreenButton()));
}

TEST(OptionsSceneTest, WithoutACurrentPlayerThePlayerSettingsAreLeftAlone)
{
    CGameHarness game;
    ASSERT_TRUE(game.startAtMainMenu(u"Ann")) << game.activeSceneClass() << game.log();
    game.device()->getDisplayModeList()->setDesktopMode(1920, 1080, 32);
    // Over the pause menu, which asks for no player.
    ASSERT_TRUE(game.openOver("scenes/GameMenuScene.kscn"));
    game.runFrames(5);
    // The player is removed only after the pause menu is open, so that the options open with no
    // current profile.
    game.profiles()->removeProfile(u"Ann");
    ASSERT_EQ(game.playerProfile(), nullptr);
    ASSERT_TRUE(game.press("OptionsButton"));
    game.runFrames(20);
    ASSERT_EQ(game.activeSceneClass(), "GOptionsScene");
    game::GOptionsScene* scene = options(game);
    // With no player there is no stored value to compare with, so the toggle's state is noted
    // first and must be the same after the press.
    const bool cursorBefore = game::GOptionsScene::isToggleOn(scene->getCursorButton());

    // The slider and the two player toggles all write to the player's profile; with none they must
    // do nothing worse than log it.
    moveSlider(game, scene->getSoundSlider(), 10.0f);
    ASSERT_TRUE(pressToggle(game, "CursorButton"));
    ASSERT_TRUE(pressToggle(game, "TutorialButton"));
    EXPECT_EQ(game::GOptionsScene::isToggleOn(scene->getCursorButton()), cursorBefore);
    EXPECT_TRUE(game.logContains("no current player"));
    // The common profile's switch still works.
    const bool fullScreenBefore = game.commonProfile()->getBool("FullScreen");
    ASSERT_TRUE(pressToggle(game, "FullscreenButton"));
    EXPECT_NE(game.commonProfile()->getBool("FullScreen"), fullScreenBefore);
    EXPECT_EQ(game.activeSceneClass(), "GOptionsScene");
}

TEST(OptionsSceneTest, BackEscapeAndEnterReturnToThePauseMenu)
{
    // Key 0: the back button instead.
    for (const krv::s32 key : {0, KEY_ESCAPE, KEY_ENTER})
    {
        SCOPED_TRACE(key);
        CGameHarness game;
        ASSERT_TRUE(game.startAtMainMenu(u"Ann")) << game.activeSceneClass() << game.log();
        ASSERT_TRUE(game.openOver("scenes/GameMenuScene.kscn"));
        game.runFrames(5);
        ASSERT_TRUE(game.press("OptionsButton"));
        game.runFrames(5);
        ASSERT_EQ(game.activeSceneClass(), "GOptionsScene");
        if (key == 0)
        {
            ASSERT_TRUE(game.press("BackButton"));
        }
        else
        {
            game.keyUp(key);
        }
        game.runFrames(10);
        // The options return to the scene they were opened from, here the pause menu and not the
        // main menu below it.
        EXPECT_EQ(game.activeSceneClass(), "GGameMenuScene");
    }
}
