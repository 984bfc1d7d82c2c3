// The questions and notices opened over another screen, as a player meets them on the sample
// data: drawn in front of the screen they open over, their text above their panel, their
// buttons with their pictures, and their answers leading where they should.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "engine/content/ProfileManager.h"
#include "engine/device/Device.h"
#include "engine/device/DisplayModeList.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/SceneNode.h"
#include "engine/ui/TextNode.h"
#include "game/app/GameController.h"
#include "tests/game/support/DrawnLook.h"
#include "tests/game/support/GameHarness.h"

using game::test::CGameHarness;
using game::test::drawnNodes;
using game::test::drawnPixels;

namespace
{

constexpr krv::s32 KEY_ESCAPE = 27;
// A line of text and a button's picture change at least this many pixels.
constexpr int TEXT_PIXELS = 150;
constexpr int PICTURE_PIXELS = 2000;

float deepest(krv::scene::CBaseNode* root, bool front)
{
    const auto drawn = drawnNodes(root);
    float depth = front ? 1e30f : -1e30f;
    for (const auto& d : drawn)
    {
        depth = front ? std::min(depth, d.depth) : std::max(depth, d.depth);
    }
    return depth;
}

// What a question over `below` must look like: all of it in front of the screen, its text and
// its buttons' pictures drawn.
void expectInFront(CGameHarness& game, krv::scene::CSceneNode* below, const std::string& text,
                   const std::vector<std::string>& buttons)
{
    krv::scene::CSceneNode* dialog = game.activeScene();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog, below);
    EXPECT_GT(deepest(dialog, true), deepest(below, false))
        << "the question stands behind the screen it opens over";
    EXPECT_EQ(game::test::tiesOfDepth(dialog), "");

    auto* info = krv::scene::nodeCast<krv::scene::CTextNode>(game.findNode("InfoText"));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(game.displayTextOf("InfoText"), text);
    EXPECT_GT(drawnPixels(game, info), TEXT_PIXELS) << text;
    EXPECT_GE(game::test::textContrast(game, info), 4.5) << text;
    for (const std::string& name : buttons)
    {
        SCOPED_TRACE(name);
        auto* button = krv::scene::nodeCast<krv::scene::CControlNode>(game.findNode(name));
        ASSERT_NE(button, nullptr);
        ASSERT_NE(button->getTemplateRoot(), nullptr);
        krv::scene::CBaseNode* picture =
            button->getTemplateRoot()->findChild(krv::core::CNameId(krv::core::CString("Image")), 1);
        ASSERT_NE(picture, nullptr);
        EXPECT_GT(drawnPixels(game, picture), PICTURE_PIXELS);
    }
}

// Level 1 with its pause menu open.
void openPauseMenu(CGameHarness& game)
{
    game::test::drawIntoMemory(game);
    ASSERT_NE(game.enterSampleLevel(0, u"Ann"), nullptr) << game.log();
    game.runFrames(5);
    game.keyUp(KEY_ESCAPE);
    ASSERT_TRUE(game.runUntilScene("GGameMenuScene", 2000)) << game.activeSceneClass();
    game.runFrames(10);
}

// The options over the main menu on a desktop too low to leave full screen.
void openOptionsOnALowDesktop(CGameHarness& game)
{
    game::test::drawIntoMemory(game);
    ASSERT_TRUE(game.startAtMainMenu(u"Ann")) << game.activeSceneClass() << game.log();
    game.device()->getDisplayModeList()->setDesktopMode(1280, 800, 32);
    ASSERT_TRUE(game.press("OptionsButton"));
    ASSERT_TRUE(game.runUntilScene("GOptionsScene", 2000)) << game.activeSceneClass();
    game.runFrames(10);
}

} // namespace

namespace
{

// The question that the button of the screen opens, answered with its No (key 0) or with the key:
// drawn in front, and the screen beneath takes the player again afterwards (its button leads on).
void askAndDecline(const std::function<void(CGameHarness&)>& reach, const char* openButton, const char* text,
                   const std::vector<std::string>& buttons, const char* screenClass, const char* onButton,
                   const char* onClass)
{
    for (const krv::s32 key : {0, KEY_ESCAPE})
    {
        SCOPED_TRACE(key);
        CGameHarness game;
        reach(game);
        krv::scene::CSceneNode* below = game.activeScene();
        ASSERT_TRUE(game.press(openButton));
        ASSERT_TRUE(game.runUntilScene("GQuitScene", 1000)) << game.activeSceneClass();
        game.runFrames(10);
        expectInFront(game, below, text, buttons);
        if (key == 0)
        {
            ASSERT_TRUE(game.press("NoButton"));
        }
        else
        {
            game.keyUp(key);
        }
        ASSERT_TRUE(game.runUntilScene(screenClass, 1000)) << game.activeSceneClass();
        ASSERT_TRUE(game.press(onButton));
        EXPECT_TRUE(game.runUntilScene(onClass, 2000)) << game.activeSceneClass();
    }
}

} // namespace

TEST(DialogsInFrontTest, RestartAsksOverThePauseMenuAndNoOrEscapeGoBackToIt)
{
    // Back on the pause menu, Resume goes back to the level.
    askAndDecline(openPauseMenu, "RestartButton", "Start the level again?", {"ReplayButton", "NoButton"},
                  "GGameMenuScene", "ResumeButton", "GGamePlayScene");
}

TEST(DialogsInFrontTest, TheFullScreenNoticeShowsOverTheOptionsAndOkOrEscapeCloseIt)
{
    // Back on the options, Back goes back to the menu.
    askAndDecline(openOptionsOnALowDesktop, "FullscreenButton", "Full screen needs a taller desktop.",
                  {"NoButton"}, "GOptionsScene", "BackButton", "GChoiceLevelScene");
}

TEST(DialogsInFrontTest, YesOnTheRestartQuestionStartsTheLevelAgain)
{
    CGameHarness game;
    openPauseMenu(game);
    ASSERT_TRUE(game.press("RestartButton"));
    ASSERT_TRUE(game.runUntilScene("GQuitScene", 1000)) << game.activeSceneClass();
    ASSERT_TRUE(game.press("ReplayButton"));
    ASSERT_TRUE(game.runUntilScene("GIntroScene", 2000)) << game.activeSceneClass();
    // The level is loaded again and its briefing shown, as every start of a level is.
    EXPECT_TRUE(game.runUntilScene("GStartLevelScene", 20000)) << game.activeSceneClass();
    EXPECT_EQ(game.controller()->getLevelIndex(), 0);
}

TEST(DialogsInFrontTest, EveryOtherQuestionStandsInFrontOfTheScreenItOpensOver)
{
    const struct
    {
        const char* name;
        // Brings the game to the screen the question opens over.
        std::function<void(CGameHarness&)> reach;
        // Opens the question as the game does.
        std::function<void(CGameHarness&)> open;
        const char* text;
        std::vector<std::string> buttons;
        const char* answer;
        const char* answerLeadsTo;
    } cases[] = {
        {"skill reset over the hero book",
         [](CGameHarness& game)
         {
             ASSERT_TRUE(game.startAtMainMenu(u"Ann")) << game.log();
             game.playerProfile()->setInt("CurrentLevel", 4);
             game.playerProfile()->setInt("human_skill_speedUp", 1);
             game.playerProfile()->setInt("things_collected", 1);
             ASSERT_TRUE(game.openOver("scenes/AwardScene.kscn"));
             ASSERT_TRUE(game.press("SkillButton"));
         },
         [](CGameHarness& game) { ASSERT_TRUE(game.press("ResetSkillsButton")); },
         "Reset the skills?",
         {"SkillResetButton", "NoButton"},
         "NoButton",
         "GAwardScene"},
        {"quest replay over a level",
         [](CGameHarness& game) { ASSERT_NE(game.enterSampleLevel(0, u"Ann"), nullptr) << game.log(); },
         [](CGameHarness& game) { ASSERT_NE(game.openScene("scenes/QuestReplayScene.kscn", 1), nullptr); },
         "Play the level again?",
         {"ReplayButton", "MainMenuButton"},
         nullptr,
         nullptr},
        {"profile error over the name entry",
         [](CGameHarness& game)
         {
             ASSERT_TRUE(game.startAtMainMenu(u"Ann")) << game.log();
             ASSERT_TRUE(game.press("ChangeLoginButton"));
             game.runFrames(10);
             ASSERT_TRUE(game.press("NewPlayerButton"));
         },
         [](CGameHarness& game) { ASSERT_NE(game.openScene("scenes/ProfileErrorScene.kscn", 1), nullptr); },
         "The player file was damaged.",
         {"NoButton"},
         "NoButton",
         "GSelectPlayerInputNameScene"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CGameHarness game;
        game::test::drawIntoMemory(game);
        c.reach(game);
        game.runFrames(20);
        krv::scene::CSceneNode* below = game.activeScene();
        c.open(game);
        ASSERT_TRUE(game.runUntilScene("GQuitScene", 1000)) << game.activeSceneClass();
        game.runFrames(10);
        expectInFront(game, below, c.text, c.buttons);
        if (c.answer != nullptr)
        {
            ASSERT_TRUE(game.press(c.answer));
            EXPECT_TRUE(game.runUntilScene(c.answerLeadsTo, 1000)) << game.activeSceneClass();
        }
    }
}

TEST(DialogsInFrontTest, TheScreensOpenedOverALevelOrTheMapStandInFrontOfIt)
{
    // The skill choice, the announcements and the potion kitchen open over the map or a level.
    const struct
    {
        const char* path;
        bool overLevel;
    } cases[] = {
        {"scenes/SkillSelectScene.kscn", false},
        {"scenes/NewObjectScene.kscn", true},
        {"scenes/HerbScene.kscn", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        CGameHarness game;
        if (c.overLevel)
        {
            ASSERT_NE(game.enterSampleLevel(0, u"Ann"), nullptr) << game.log();
        }
        else
        {
            ASSERT_TRUE(game.startAtMainMenu(u"Ann")) << game.log();
            ASSERT_TRUE(game.showScene("scenes/MapScene.kscn"));
        }
        game.runFrames(20);
        krv::scene::CSceneNode* below = game.activeScene();
        krv::scene::CSceneNode* opened = game.openScene(c.path, 1);
        ASSERT_NE(opened, nullptr);
        game.runFrames(10);
        EXPECT_GT(deepest(opened, true), deepest(below, false));
    }
}
