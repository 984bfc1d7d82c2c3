#include <gtest/gtest.h>

#include <string>

#include "engine/scene/ControlNode.h"
#include "engine/scene/SceneNode.h"
#include "engine/ui/SpriteNode.h"
#include "game/level/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/level/LevelTutorial.h"
#include "tests/game/support/GameHarness.h"

using game::test::CGameHarness;

namespace
{

// The sample's first level, entered straight after the start.
void enterFirstLevel(CGameHarness& game)
{
    game.useSampleData();
    ASSERT_TRUE(game.start()) << game.log();
    ASSERT_TRUE(game.enterLevel(0)) << game.log();
}

} // namespace

TEST(GamePlaySceneTest, FirstLevelOfTheSampleSetsUpGraphHudStockAndBird)
{
    CGameHarness game;
    enterFirstLevel(game);
    game::GGamePlayScene* level = game.playScene();
    ASSERT_NE(level, nullptr);
    EXPECT_FALSE(level->isLevelBroken()) << game.log();
    EXPECT_EQ(level->getLevelNumber(), 1);
    ASSERT_NE(level->getGraph(), nullptr);
    EXPECT_EQ(level->getGraph()->getPointCount(), 3u);
    EXPECT_FLOAT_EQ(level->getTimeLeft(), 180000.0f);
    EXPECT_FLOAT_EQ(level->getPhaseLength(), 60000.0f);
    // The HUD hangs under the level's "Scene" node and shows the title and the start stock.
    ASSERT_NE(level->getInterfaceNode(), nullptr);
    EXPECT_EQ(level->getInterfaceNode()->getParent(), level->getSceneNode());
    EXPECT_EQ(game.displayTextOf("level_text"), "Level 1");
    EXPECT_EQ(game.textOf("food_text"), "10");
    EXPECT_EQ(game.textOf("wood_text"), "10");
    EXPECT_EQ(game.textOf("gold_text"), "0");
    EXPECT_EQ(level->getFood(), 10u);
    EXPECT_EQ(level->getResourcesCollected(), 20);
    EXPECT_TRUE(game.findNode("start_level_text")->isVisible());
    EXPECT_EQ(level->getHourglassBar(), game.findNode("timing_gold"));
    // Never won: the level's tutorial was read.
    ASSERT_NE(level->getTutorial(), nullptr);
    EXPECT_EQ(level->getTutorial()->getTaskCount(), 1u);
    // Level 1 has the eagle, shown.
    ASSERT_NE(level->getBird(), nullptr);
    EXPECT_EQ(level->getBird()->getParent(), level->getSceneNode());
    EXPECT_TRUE(level->getBird()->isVisible());
    EXPECT_NE(level->getBird()->getTemplateRoot()->findChild(krv::core::CNameId("image"), 1), nullptr);
    EXPECT_TRUE(game.logContains("------ GAME PLAY SCENE POST"));
}
