// The sample's timers are progress bars: a worker's work timer, the loading screen's bar and the
// level's medal bars are progress bar nodes with their sliding area, and the game fills the bars
// it finds by their names as they run.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/scene/SceneNode.h"
#include "engine/ui/ProgressBarNode.h"
#include "game/level/GamePlayScene.h"
#include "game/objects/CastleNode.h"
#include "game/objects/LevelNodes.h"
#include "game/objects/ObjectNode.h"
#include "game/objects/WorkerNode.h"
#include "tests/game/support/GameHarness.h"

using game::test::CGameHarness;

namespace
{

// The node is a progress bar whose sliding area is bound, and which stands where the area lies.
::testing::AssertionResult isBarWithArea(krv::scene::CBaseNode* node)
{
    auto* bar = krv::scene::nodeCast<krv::scene::CProgressBarNode>(node);
    if (bar == nullptr)
    {
        return ::testing::AssertionFailure() << "not a progress bar";
    }
    if (bar->getSlidingArea() == nullptr || !bar->getSlidingArea()->isVisible())
    {
        return ::testing::AssertionFailure() << "no sliding area shown";
    }
    return ::testing::AssertionSuccess();
}

float widthOf(const krv::scene::CBaseNode* node)
{
    return node != nullptr ? node->getBounds().x : -1.0f;
}

TEST(SampleProgressBarsTest, AWorkersTimerAndTheMedalBarFillAndEmptyAsTheLevelRuns)
{
    CGameHarness game;
    game::GGamePlayScene* level = game.enterSampleLevel(0);
    ASSERT_NE(level, nullptr) << game.log();
    krv::scene::CBaseNode* hourglass = game::findDirectChild(level->getInterfaceNode(), "timing_frame");
    EXPECT_TRUE(isBarWithArea(hourglass));
    krv::scene::CBaseNode* gold = game::findDirectChild(level->getInterfaceNode(), "timing_gold");
    ASSERT_NE(gold, nullptr);
    const float goldAtStart = widthOf(gold);

    game::GWorkerNode* worker = level->getCastle()->getWorker(0);
    ASSERT_NE(worker, nullptr);
    krv::scene::CBaseNode* timing = game::findDirectChild(worker->getTemplateRoot(), "timing");
    ASSERT_TRUE(isBarWithArea(timing));
    auto* bar = krv::scene::nodeCast<krv::scene::CProgressBarNode>(timing);
    krv::scene::CBaseNode* full = game::findDirectChild(bar->getTemplateRoot(), "full");
    ASSERT_NE(full, nullptr);
    const float fullWidth = widthOf(bar->getSlidingArea());
    // Each fill is drawn over its bar: the phase that runs over the later ones, all over the area.
    EXPECT_GT(CGameHarness::depthOf(full), CGameHarness::depthOf(bar->getSlidingArea()));
    krv::scene::CBaseNode* silver = game::findDirectChild(level->getInterfaceNode(), "timing_silver");
    krv::scene::CBaseNode* bronze = game::findDirectChild(level->getInterfaceNode(), "timing_bronze");
    ASSERT_TRUE(silver != nullptr && bronze != nullptr);
    EXPECT_GT(CGameHarness::depthOf(gold), CGameHarness::depthOf(silver));
    EXPECT_GT(CGameHarness::depthOf(silver), CGameHarness::depthOf(bronze));
    EXPECT_GT(CGameHarness::depthOf(bronze),
              CGameHarness::depthOf(
                  krv::scene::nodeCast<krv::scene::CProgressBarNode>(hourglass)->getSlidingArea()));

    // The pumpkin field: the worker walks there and works while its bar fills.
    ASSERT_TRUE(game.pressNode(level->getObjectAtPoint(2))) << game.pressFailure();
    ASSERT_TRUE(
        game.runUntil([&] { return worker->getWorkState() == game::GWorkerNode::STATE_WORKING; }, 20000));
    game.runFor(300);
    EXPECT_TRUE(timing->isVisible());
    const float early = widthOf(full);
    game.runFor(1500);
    const float later = widthOf(full);
    EXPECT_GT(early, 0.0f);
    EXPECT_GT(later, early);
    EXPECT_LE(later, fullWidth);
    ASSERT_TRUE(
        game.runUntil([&] { return worker->getWorkState() != game::GWorkerNode::STATE_WORKING; }, 20000));
    EXPECT_FALSE(timing->isVisible());

    // The gold phase's bar has emptied with the time played, inside the hourglass's area.
    EXPECT_LT(widthOf(gold), goldAtStart);
    EXPECT_LE(goldAtStart,
              widthOf(krv::scene::nodeCast<krv::scene::CProgressBarNode>(hourglass)->getSlidingArea()));
}

TEST(SampleProgressBarsTest, TheLoadingScreensBarFillsOverItsProgressBar)
{
    CGameHarness game;
    game.useSampleData();
    ASSERT_TRUE(game.start()) << game.log();
    ASSERT_TRUE(game.runUntilScene("GIntroScene", 20000)) << game.activeSceneClass();
    krv::scene::CBaseNode* frame = game.findPath("Scene/ProgressEmpty");
    krv::scene::CBaseNode* progress = game.findPath("Scene/Progress");
    ASSERT_TRUE(isBarWithArea(frame));
    ASSERT_NE(progress, nullptr);
    EXPECT_GT(
        CGameHarness::depthOf(progress),
        CGameHarness::depthOf(krv::scene::nodeCast<krv::scene::CProgressBarNode>(frame)->getSlidingArea()));
    // The bar grows, never shrinks, and never passes its frame, until the menu takes over.
    float widest = widthOf(progress);
    bool shrank = false;
    game.runUntil(
        [&]
        {
            if (game.activeSceneClass() != "GIntroScene")
            {
                return true;
            }
            shrank = shrank || widthOf(progress) < widest;
            widest = std::max(widest, widthOf(progress));
            return false;
        },
        20000);
    EXPECT_FALSE(shrank);
    EXPECT_GT(widest, 0.5f * widthOf(frame));
    EXPECT_LE(widest, widthOf(frame));
}

} // namespace
