/*
 * Checks the timed loading screen, which loads its atlas collections at even shares of its
 * duration, lets a bar follow its clock and then opens the main menu. openLoading() enters it from
 * a plain game scene, and the tests then advance the game frame by frame or for a span of time.
 * Two tests use a small fixture in which the menu's class can be chosen or its file left out; the
 * last one runs on the sample data.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/ReferenceHolder.h"
#include "engine/scene/SceneManager.h"
#include "game/app/BaseScene.h"
#include "game/app/GameController.h"
#include "game/scenes/LoadingLevelScene.h"
#include "tests/game/support/GameHarness.h"

using game::GLoadingLevelScene;
using game::test::CGameHarness;
using game::test::FixtureFiles;

namespace
{

// The timed screen with its bar as sprites, and a main menu file of the class given (none when
// empty).
FixtureFiles loadingFixture(const std::string& menuClass)
{
    FixtureFiles files = CGameHarness::minimalFixture();
    // "ProgressEmpty" gives the full width of 600, and "Progress" starts at width 0 and is the
    // part that grows.
    files["assets/scenes/LoadingLevelScene.kscn"] = CGameHarness::sceneText(
        "GLoadingLevelScene",
        CGameHarness::nodeText("BaseNode", "Scene", "",
                               CGameHarness::nodeText("SpriteNode", "ProgressEmpty",
                                                      "<vector3d Name=\"Bounds\" Value=\"600;40;0\"/>") +
                                   CGameHarness::nodeText("SpriteNode", "Progress",
                                                          "<vector3d Name=\"Bounds\" Value=\"0;40;0\"/>")));
    if (!menuClass.empty())
    {
        files["assets/scenes/MainMenuScene.kscn"] = CGameHarness::sceneText(menuClass);
    }
    return files;
}

// Opens the timed screen from a game scene shown in place of the first scene and runs the frame
// of its arrival.
GLoadingLevelScene* openLoading(CGameHarness& game)
{
    // The holder keeps this scene alive while its own call replaces it as the active scene.
    krv::CReferenceHolder<game::GBaseScene> from(
        new game::GBaseScene(krv::content::SContentKey(), nullptr, nullptr));
    game.controller()->getSceneManager()->setScene(from.get(), krv::core::CNameId());
    // EXPECT is used because the ASSERT macros cannot be used in a function that returns a value;
    // callers check the returned pointer themselves.
    EXPECT_TRUE(from->showLoadingLevelScene()) << game.log();
    auto* screen = krv::scene::nodeCast<GLoadingLevelScene>(game.activeScene());
    EXPECT_NE(screen, nullptr) << game.activeSceneClass();
    return screen;
}

} // namespace

// Six collections over 3000 ms are due 500 ms apart. The clock reads 1 + 30 * n after n ticks, so
// the share at 500 is met at 1 + 30 * 17 = 511, the one at 1000 at 1021, and the end at 1 + 30 *
// 100 = 3001.
TEST(LoadingLevelSceneTest, CollectionsComeEveryHalfSecondAndTheMenuAtThreeSeconds)
{
    CGameHarness game;
    game.useFixture(loadingFixture("GChoiceLevelScene"));
    ASSERT_TRUE(game.start()) << game.log();
    GLoadingLevelScene* screen = openLoading(game);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getCollectionPaths().size(), 6u);
    EXPECT_EQ(screen->getDuration(), 3000.0f);

    // The clock starts at 1 ms; with 30 ms ticks each collection comes at the first tick past its
    // share of the time.
    std::vector<int> loadedAt;
    krv::u32 next = screen->getNextCollection();
    int menuAt = 0;
    // The menu is due after 100 ticks; the limit of 120 ends the loop if it never comes.
    for (int tick = 0; tick < 120 && menuAt == 0; ++tick)
    {
        game.runFrames(1);
        if (krv::scene::nodeCast<GLoadingLevelScene>(game.activeScene()) != screen)
        {
            menuAt = static_cast<int>(screen->getElapsed());
            break;
        }
        // A changed index means that this tick has loaded a collection, so the clock is noted once
        // for each.
        if (screen->getNextCollection() != next)
        {
            next = screen->getNextCollection();
            loadedAt.push_back(static_cast<int>(screen->getElapsed()));
        }
        // The bar follows the clock.
        const auto* progress = screen->findChild(krv::core::CNameId(krv::core::CString("Scene")), 1)
                                   ->findChild(krv::core::CNameId(krv::core::CString("Progress")), 1);
        // At 511 ms, for example, the bar is 600 * 511 / 3000 = 102.2 wide.
        EXPECT_FLOAT_EQ(progress->getBounds().x, 600.0f * screen->getElapsed() / 3000.0f);
    }
    EXPECT_EQ(loadedAt, (std::vector<int>{31, 511, 1021, 1501, 2011, 2521}));
    EXPECT_EQ(menuAt, 3001);
    EXPECT_EQ(game.activeSceneClass(), "GChoiceLevelScene");
}

// The menu fails in two ways here: its file is left out, or it holds a class that cannot be shown
// as the main menu. In both cases the screen stays, its clock stands still and the message is
// logged once, however many ticks try again.
TEST(LoadingLevelSceneTest, WithoutAMainMenuTheScreenSaysSoOnceAndTriesOnEveryTick)
{
    for (const char* menuClass : {"", "SceneNode"})
    {
        SCOPED_TRACE(menuClass);
        CGameHarness game;
        game.useFixture(loadingFixture(menuClass));
        ASSERT_TRUE(game.start()) << game.log();
        GLoadingLevelScene* screen = openLoading(game);
        ASSERT_NE(screen, nullptr);
        game.runFor(3100);
        EXPECT_TRUE(screen->isFinished());
        const krv::f32 stoppedAt = screen->getElapsed();
        game.runFor(2000);
        EXPECT_EQ(game.activeScene(), screen);
        // The bar stays where the clock stopped.
        EXPECT_EQ(screen->getElapsed(), stoppedAt);
        EXPECT_EQ(game.logCount("main menu \"scenes/MainMenuScene.kscn\" cannot be shown"), 1u);

        // The tries go on: once the menu loads, the next tick shows it.
        std::ofstream(game.workingFolder() + "/assets/scenes/MainMenuScene.kscn", std::ios::binary)
            << CGameHarness::sceneText("GChoiceLevelScene");
        // The stream that wrote the menu file was a temporary and closed at the end of its
        // statement, so the file is complete before these frames try to load it.
        game.runFrames(2);
        EXPECT_EQ(game.activeSceneClass(), "GChoiceLevelScene");
        EXPECT_EQ(game.logCount("main menu \"scenes/MainMenuScene.kscn\" cannot be shown"), 1u);
    }
}

TEST(LoadingLevelSampleTest, SampleScreenKeepsTheCollectionsItFindsAndOpensTheMainMenu)
{
    CGameHarness game;
    game.useSampleData();
    ASSERT_TRUE(game.start()) << game.log();
    GLoadingLevelScene* screen = openLoading(game);
    ASSERT_NE(screen, nullptr);
    // The 3300 ms leave some room beyond the 3000 ms that the screen runs.
    ASSERT_TRUE(game.runUntilScene("GChoiceLevelScene", 3300)) << game.activeSceneClass();
    EXPECT_TRUE(game.logContains(">>add atlasCollection/atlasCollectionMainMenu.xml")) << game.log();
    // This message shows that the screen was destroyed once the menu had taken its place.
    EXPECT_TRUE(game.logContains(">>>>>>>>>>>>>>>>>>loading scene destruct"));
}
