/*
 * Opens dialogs that share the GQuitScene class from different scene files and checks how each
 * button or key ends them. Declining, or confirming a skill reset, returns to the main menu; Yes
 * closes the device; the level choices replace the whole scene stack with the loading screen. The
 * last test uses a tiny scene file to show that the info text is optional.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/content/ProfileManager.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "game/app/GameController.h"
#include "game/scenes/IntroScene.h"
#include "tests/game/support/GameHarness.h"

using game::test::CGameHarness;

namespace
{

constexpr krv::s32 KEY_ENTER = 13;
constexpr krv::s32 KEY_ESCAPE = 27;

// Opens the dialog file over the main menu of the sample game, with a current player.
void openDialog(CGameHarness& game, const char* path)
{
    ASSERT_TRUE(game.startAtMainMenu(u"Ann")) << game.activeSceneClass() << game.log();
    ASSERT_TRUE(game.openOver(path));
    ASSERT_EQ(game.activeSceneClass(), "GQuitScene");
}

} // namespace

TEST(QuitSceneTest, NoEscapeAndSkillResetCloseTheDialogEnterDoesNothing)
{
    // Only the reset button may set the controller's flag. The same dialog declined with NoButton
    // must leave it false, so closing alone is not taken for consent.
    const struct
    {
        const char* path;
        const char* button; // null: the key instead
        krv::s32 key;
        bool confirmed;
    } cases[] = {
        {"scenes/QuitScene.kscn", "NoButton", 0, false},
        {"scenes/QuitScene.kscn", nullptr, KEY_ESCAPE, false},
        {"scenes/SkillResetScene.kscn", "SkillResetButton", 0, true},
        {"scenes/SkillResetScene.kscn", "NoButton", 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.path) + " " + (c.button != nullptr ? c.button : "key"));
        CGameHarness game;
        openDialog(game, c.path);
        // Enter goes first in every case and must leave the dialog open, so the close that follows
        // is due to the button or key under test.
        game.keyUp(KEY_ENTER);
        game.runFrames(1);
        EXPECT_EQ(game.activeSceneClass(), "GQuitScene");
        if (c.button != nullptr)
        {
            ASSERT_TRUE(game.press(c.button));
        }
        else
        {
            game.keyUp(c.key);
        }
        game.runFrames(1);
        EXPECT_EQ(game.activeSceneClass(), "GChoiceLevelScene");
        EXPECT_EQ(game.controller()->isSkillResetConfirmed(), c.confirmed);
    }
}

TEST(QuitSceneTest, YesClosesTheDeviceAndTheLevelChoicesShowTheLoadingScreen)
{
    {
        // Its own block, so this game is gone before the loading-screen cases start theirs.
        CGameHarness game;
        openDialog(game, "scenes/QuitScene.kscn");
        ASSERT_TRUE(game.press("YesButton"));
        // Closing the device is recognised by its log line, as no other scene follows that could
        // be checked.
        EXPECT_TRUE(game.logContains("closeDevice() was called"));
    }
    const struct
    {
        const char* button;
        krv::s32 mode;
    } cases[] = {{"ReplayButton", 4}, {"MainMenuButton", 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.button);
        CGameHarness game;
        openDialog(game, "scenes/QuestReplayScene.kscn");
        // The quest offer has both buttons.
        ASSERT_TRUE(game.press(c.button));
        auto* intro = krv::scene::nodeCast<game::GIntroScene>(game.activeScene());
        ASSERT_NE(intro, nullptr) << game.activeSceneClass();
        // The chosen button reaches the loading screen as its mode: 4 for a replay, 0 for the main
        // menu.
        EXPECT_EQ(intro->getMode(), c.mode);
        // Every scene of the manager was replaced.
        EXPECT_EQ(intro->getPreviousScene(), nullptr);
    }
}

TEST(QuitSceneTest, ADialogWithoutInfoTextOpensAndCloses)
{
    for (const bool byKey : {false, true})
    {
        SCOPED_TRACE(byKey);
        CGameHarness game;
        game::test::FixtureFiles files = CGameHarness::minimalFixture();
        // A dialog with a single NoButton and no InfoText, added to the minimal files.
        files["assets/scenes/NoInfoScene.kscn"] = CGameHarness::sceneText(
            "GQuitScene",
            CGameHarness::nodeText("ControlNode", "Scene", "",
                                   CGameHarness::clickableText("ButtonNode", "NoButton", 500, 400)));
        game.useFixture(files);
        ASSERT_TRUE(game.start()) << game.log();
        game.runFrames(2);
        krv::scene::CSceneNode* first = game.activeScene();
        ASSERT_NE(first, nullptr);
        ASSERT_TRUE(game.openOver("scenes/NoInfoScene.kscn"));
        game.runFrames(1);
        ASSERT_EQ(game.activeSceneClass(), "GQuitScene");
        // Makes sure the case really runs without the text node.
        EXPECT_EQ(game.findNode("InfoText"), nullptr);
        if (byKey)
        {
            game.keyUp(KEY_ESCAPE);
        }
        else
        {
            ASSERT_TRUE(game.press("NoButton"));
        }
        game.runFrames(2);
        // Compares the object and not the class, so the scene beneath must have survived and not
        // been built anew.
        EXPECT_EQ(game.activeScene(), first);
    }
}
