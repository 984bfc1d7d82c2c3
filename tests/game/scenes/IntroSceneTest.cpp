#include <gtest/gtest.h>

#include <string>

#include "engine/content/ProfileManager.h"
#include "engine/core/ReferenceHolder.h"
#include "engine/scene/SceneManager.h"
#include "game/app/BaseScene.h"
#include "game/app/GameController.h"
#include "game/scenes/IntroScene.h"
#include "tests/game/support/GameHarness.h"

using game::GIntroScene;
using game::test::CGameHarness;
using game::test::FixtureFiles;

namespace
{

// The loading screen with its bar, the main menu, and the other scenes the stages go to as they
// are given.
FixtureFiles introFixture(bool withMainMenu = true)
{
    FixtureFiles files = CGameHarness::minimalFixture();
    files["assets/scenes/IntroScene.kscn"] = CGameHarness::sceneText(
        "GIntroScene",
        CGameHarness::nodeText("BaseNode", "Scene", "",
                               CGameHarness::nodeText("BaseNode", "ProgressEmpty",
                                                      "<vector3d Name=\"Bounds\" Value=\"600;40;0\"/>") +
                                   CGameHarness::nodeText("BaseNode", "Progress",
                                                          "<vector3d Name=\"Bounds\" Value=\"0;8;0\"/>")));
    if (withMainMenu)
    {
        files["assets/scenes/MainMenuScene.kscn"] =
            CGameHarness::sceneText("SceneNode", CGameHarness::nodeText("BaseNode", "MainMenu"));
    }
    files["assets/scenes/MapScene.kscn"] =
        CGameHarness::sceneText("SceneNode", CGameHarness::nodeText("BaseNode", "Map"));
    files["assets/scenes/TemplateCollectionMenu.kscn"] = "<SceneNode Type=\"TemplateCollectionNode\"/>";
    return files;
}

class IntroSceneTest : public ::testing::Test
{
protected:
    void startWith(const FixtureFiles& files)
    {
        game.useFixture(files);
        ASSERT_TRUE(game.start()) << game.log();
    }

    // Opens the loading screen from a game scene shown in place of the first scene, and runs
    // the frame that finishes its arrival.
    GIntroScene* open(krv::s32 mode)
    {
        krv::CReferenceHolder<game::GBaseScene> from(
            new game::GBaseScene(krv::content::SContentKey(), nullptr, nullptr));
        game.controller()->getSceneManager()->setScene(from.get(), krv::core::CNameId());
        EXPECT_TRUE(from->showIntroScene(mode, u"text"));
        game.runFrames(1);
        auto* intro = krv::scene::nodeCast<GIntroScene>(game.activeScene());
        EXPECT_NE(intro, nullptr);
        return intro;
    }

    CGameHarness game;
};

} // namespace

TEST_F(IntroSceneTest, FirstStartLoadsEverythingOnceAndThenTheMainMenu)
{
    startWith(introFixture());
    GIntroScene* intro = open(0);
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->getStageTable(), GIntroScene::stagesFirstStart);
    EXPECT_EQ(intro->getTotalWeight(), 60.0f);
    EXPECT_FALSE(GIntroScene::firstStart);
    EXPECT_EQ(intro->getModeText(), krv::core::CStringW(u"text"));
    // Five stage ticks of seven 30 ms frames each.
    const krv::u32 shown = game.runWhileScene("GIntroScene", 5000);
    EXPECT_GE(shown, 1020u);
    EXPECT_LE(shown, 1110u);
    EXPECT_NE(game.findNode("MainMenu"), nullptr);
    // The menu templates stay with the main scene manager.
    EXPECT_NE(game.controller()->getSceneManager()->getTemplateCollection(), nullptr);

    // Later mode-0 screens take the short table; mode 1 never touches the first-start flag.
    intro = open(0);
    EXPECT_EQ(intro->getStageTable(), GIntroScene::stagesMainMenu);
    GIntroScene::firstStart = true;
    intro = open(1);
    EXPECT_EQ(intro->getStageTable(), GIntroScene::stagesMainMenu);
    EXPECT_TRUE(GIntroScene::firstStart);
    EXPECT_EQ(intro->getTotalWeight(), 40.0f);
}

TEST_F(IntroSceneTest, ModesChooseTheirTables)
{
    startWith(introFixture());
    ASSERT_TRUE(game.profiles()->addProfile(u"Player"));
    ASSERT_TRUE(game.profiles()->setCurrentProfile(u"Player"));
    krv::CProfile* player = game.profiles()->getCurrentProfile();
    const struct
    {
        krv::s32 mode;
        krv::s32 currentLevel; // -1: no value
        const game::SLoadStage* table;
        krv::u32 count;
        float total;
    } cases[] = {
        {2, 1, GIntroScene::stagesMap, 3, 20.0f},
        {3, 1, GIntroScene::stagesCartoon, 4, 60.0f},
        {3, 2, GIntroScene::stagesFinalCartoon, 2, 20.0f},
        {3, 0, GIntroScene::stagesFinalCartoon, 2, 20.0f},
        {3, -1, GIntroScene::stagesFinalCartoon, 2, 20.0f},
        {4, 1, GIntroScene::stagesLevel, 7, 110.0f},
        // No caller opens these: no table at all, rather than one left unset.
        {5, 1, nullptr, 0, 0.0f},
        {-1, 1, nullptr, 0, 0.0f},
    };
    for (const auto& c : cases)
    {
        if (c.currentLevel < 0)
        {
            player->remove("CurrentLevel");
        }
        else
        {
            player->setInt("CurrentLevel", c.currentLevel);
        }
        GIntroScene* intro = open(c.mode);
        ASSERT_NE(intro, nullptr);
        EXPECT_EQ(intro->getStageTable(), c.table) << c.mode << "/" << c.currentLevel;
        EXPECT_EQ(intro->getStageCount(), c.count) << c.mode;
        EXPECT_EQ(intro->getTotalWeight(), c.total) << c.mode;
    }
    EXPECT_TRUE(game.logContains("Loading screen: no load stages for mode 5"));
    // A screen without stages stays, running its frames.
    game.runFor(1000);
    EXPECT_EQ(game.activeSceneClass(), "GIntroScene");
}

TEST_F(IntroSceneTest, MapTableGoesToTheMapWithTheMapsLayout)
{
    startWith(introFixture());
    open(2);
    const krv::u32 shown = game.runWhileScene("GIntroScene", 5000);
    EXPECT_GE(shown, 600u);
    EXPECT_LE(shown, 690u);
    EXPECT_NE(game.findNode("Map"), nullptr);
}

TEST_F(IntroSceneTest, BarFollowsTheStagesAndEndsAtTheFullWidth)
{
    // Without a main menu the screen stays after its last stage, so the bar can be seen to its end.
    startWith(introFixture(false));
    GIntroScene* intro = open(1); // total weight 40: two weight units, 30 pixels, a frame
    ASSERT_NE(intro->getProgressNode(), nullptr);
    ASSERT_NE(intro->getProgressEmptyNode(), nullptr);
    float previous = 0.0f;
    for (int frame = 0; frame < 100; ++frame)
    {
        game.runFrames(1);
        const krv::core::CVector3d bounds = intro->getProgressNode()->getBounds();
        EXPECT_LE(intro->getShownProgress(), intro->getReachedWeight());
        EXPECT_LE(bounds.x - previous, 30.0f + 0.01f) << frame;
        EXPECT_LE(bounds.x, 600.0f) << frame;
        if (bounds.x > 0.0f)
        {
            // Height and depth are the frame's once the bar moved.
            EXPECT_EQ(bounds.y, 40.0f);
        }
        previous = bounds.x;
    }
    EXPECT_EQ(previous, 600.0f);
    EXPECT_EQ(intro->getShownProgress(), 40.0f);
}

TEST_F(IntroSceneTest, MapScreenLeavesWithItsBarWhereTheStagesHadTakenIt)
{
    startWith(introFixture());
    GIntroScene* intro = open(2); // total weight 20: one unit, 30 pixels, a frame
    intro->addReference();
    float width = 0.0f;
    while (game.activeScene() == intro)
    {
        game.runFrames(1);
        width = intro->getProgressNode()->getBounds().x;
    }
    // Stage ticks at frames 7, 14 and 21: the bar follows one unit a frame behind the stages and
    // stands at 15 of 20 when the last stage navigates.
    EXPECT_FLOAT_EQ(width, 600.0f * 15.0f / 20.0f);
    intro->release();
    EXPECT_TRUE(game.logContains("intro destr"));
}

TEST_F(IntroSceneTest, FailedNavigationFallsBackToTheMainMenu)
{
    startWith(introFixture());
    open(3); // the final cartoon, which the fixture lacks
    game.runWhileScene("GIntroScene", 5000);
    EXPECT_TRUE(game.logContains("Loading screen: cannot go on to \"scenes/CartoonSceneFinal.kscn\""));
    EXPECT_NE(game.findNode("MainMenu"), nullptr);
}

TEST_F(IntroSceneTest, WithoutAMainMenuTheScreenStaysAndTriesAgain)
{
    startWith(introFixture(false));
    open(1);
    game.runFor(3000);
    EXPECT_EQ(game.activeSceneClass(), "GIntroScene");
    const std::string log = game.log();
    const std::string failed = "Loading screen: cannot go on to \"scenes/MainMenuScene.kscn\"";
    // Told once, tried again every second.
    EXPECT_EQ(log.find(failed), log.rfind(failed)) << log;
    EXPECT_NE(log.find(failed), std::string::npos) << log;
}

TEST(IntroSceneLevelTemplatesTest, SuffixByLevelNumber)
{
    const struct
    {
        krv::s32 level;
        const char* path;
    } cases[] = {
        {7, "scenes/TemplateCollection.kscn"},       {9, "scenes/TemplateCollection.kscn"},
        {1009, "scenes/TemplateCollection.kscn"},    {10009, "scenes/TemplateCollection.kscn"},
        {10010, "scenes/TemplateCollection.kscn"},   {8, "scenes/TemplateCollection1.kscn"},
        {1008, "scenes/TemplateCollection1.kscn"},   {1, "scenes/TemplateCollection1.kscn"},
        {100007, "scenes/TemplateCollection1.kscn"}, {17, "scenes/TemplateCollection1.kscn"},
    };
    for (const auto& c : cases)
    {
        EXPECT_STREQ(krv::core::CString(GIntroScene::levelTemplatesPath(c.level)).cStr(), c.path) << c.level;
    }
}
