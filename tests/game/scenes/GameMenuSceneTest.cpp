/*
 * Opens the pause menu over the running sample game, presses its buttons or keys and checks which
 * scene is active afterwards. Choices that leave for another place go through the loading screen,
 * whose mode number tells the destinations apart. The last test compares depths instead, a greater
 * depth standing further in front. Each case builds its own game, so nothing is carried from one
 * to the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/content/ProfileManager.h"
#include "engine/scene/SceneNode.h"
#include "game/scenes/IntroScene.h"
#include "tests/game/support/GameHarness.h"

using game::test::CGameHarness;

namespace
{

constexpr krv::s32 KEY_ENTER = 13;
constexpr krv::s32 KEY_ESCAPE = 27;

// The sample's pause menu over the scene the game shows after its start (the main menu).
void openPauseMenu(CGameHarness& game)
{
    // A failed ASSERT in here leaves this helper and not the test that called it, which then runs
    // on and fails at its own checks.
    ASSERT_TRUE(game.startAtMainMenu(u"Ann")) << game.activeSceneClass() << game.log();
    ASSERT_TRUE(game.openOver("scenes/GameMenuScene.kscn"));
    game.runFrames(1);
    ASSERT_EQ(game.activeSceneClass(), "GGameMenuScene");
}

} // namespace

TEST(GameMenuSceneTest, ResumeEscapeAndEnterAllGoBackToTheSceneBeneath)
{
    // Key 0: the button instead.
    for (const krv::s32 key : {0, KEY_ESCAPE, KEY_ENTER})
    {
        SCOPED_TRACE(key);
        CGameHarness game;
        openPauseMenu(game);
        if (key == 0)
        {
            ASSERT_TRUE(game.press("ResumeButton"));
        }
        else
        {
            game.keyUp(key);
        }
        game.runFrames(20);
        EXPECT_EQ(game.activeSceneClass(), "GChoiceLevelScene");
    }
}

TEST(GameMenuSceneTest, MainMenuButtonLeadsToTheMapAndExitToTheMainMenu)
{
    // Both buttons open the same loading scene, so its class alone would not notice swapped
    // targets: mode 2 loads the map, mode 0 the main menu.
    const struct
    {
        const char* button;
        krv::s32 mode;
    } cases[] = {{"MainMenuButton", 2}, {"ExitButton", 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.button);
        CGameHarness game;
        openPauseMenu(game);
        ASSERT_TRUE(game.press(c.button));
        auto* intro = krv::scene::nodeCast<game::GIntroScene>(game.activeScene());
        ASSERT_NE(intro, nullptr) << game.activeSceneClass();
        EXPECT_EQ(intro->getMode(), c.mode);
    }
}

TEST(GameMenuSceneTest, RestartAsksFirstAndDecliningReturnsToThePauseMenu)
{
    CGameHarness game;
    openPauseMenu(game);
    ASSERT_TRUE(game.press("RestartButton"));
    ASSERT_EQ(game.activeSceneClass(), "GQuitScene");
    ASSERT_TRUE(game.press("NoButton"));
    game.runFrames(1);
    EXPECT_EQ(game.activeSceneClass(), "GGameMenuScene");
    // Asking a second time shows that the menu still answers after a declined question.
    ASSERT_TRUE(game.press("RestartButton"));
    ASSERT_TRUE(game.press("ReplayButton"));
    auto* intro = krv::scene::nodeCast<game::GIntroScene>(game.activeScene());
    ASSERT_NE(intro, nullptr) << game.activeSceneClass();
    // Mode 4 takes the loading stages of a level.
    EXPECT_EQ(intro->getMode(), 4);
}

// Over a level the pause menu stands above the HUD, its buttons above its panel, and the options
// opened from it above the pause menu.
TEST(GameMenuSceneTest, OverALevelItStandsAboveTheHudAndTheOptionsAboveIt)
{
    CGameHarness game;
    game.useSampleData();
    ASSERT_TRUE(game.start()) << game.log();
    ASSERT_TRUE(game.enterLevel(0)) << game.log();
    const krv::scene::CBaseNode* hudButton = game.findNode("menu_button");
    ASSERT_NE(hudButton, nullptr);
    const float hud = CGameHarness::depthOf(hudButton);

    ASSERT_TRUE(game.openOver("scenes/GameMenuScene.kscn"));
    ASSERT_EQ(game.activeSceneClass(), "GGameMenuScene");
    const float panel = CGameHarness::depthOf(game.findNode("Panel"));
    EXPECT_GT(panel, hud);
    EXPECT_GT(CGameHarness::depthOf(game.findNode("ResumeButton")), panel);

    ASSERT_TRUE(game.openOver("scenes/OptionsScene.kscn"));
    ASSERT_EQ(game.activeSceneClass(), "GOptionsScene");
    // The name is looked up again with the options on top. If it still found the pause menu's own
    // panel, both depths would be equal and this strict comparison would fail.
    EXPECT_GT(CGameHarness::depthOf(game.findNode("Panel")), panel);
}
