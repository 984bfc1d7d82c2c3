#include <gtest/gtest.h>

#include <string>

#include "engine/scene/BaseNode.h"
#include "engine/scene/ControlNode.h"
#include "game/level/GamePlayScene.h"
#include "game/objects/CastleNode.h"
#include "game/objects/HeroNode.h"
#include "game/objects/ObjectNode.h"
#include "game/objects/WorkerNode.h"
#include "tests/game/support/DrawnLook.h"
#include "tests/game/support/GameHarness.h"

using game::test::CGameHarness;

namespace
{

// The sample level of the index entered by "Ann", drawn into memory so that its frames can be
// read back; null when a step fails.
game::GGamePlayScene* enterDrawn(CGameHarness& game, krv::s32 index)
{
    game.useSampleData();
    game::test::drawIntoMemory(game);
    if (!game.start() || !game.usePlayer(u"Ann") || !game.enterLevel(index))
    {
        return nullptr;
    }
    return game.playScene();
}

// The mark an object's menu shows while its job is taken.
krv::scene::CBaseNode* orderMark(const game::GObjectNode* object)
{
    krv::scene::CBaseNode* menu =
        object != nullptr
            ? object->getTemplateRoot()->findChild(krv::core::CNameId(krv::core::CString("g1")), 1)
            : nullptr;
    return menu != nullptr ? menu->findChild(krv::core::CNameId(krv::core::CString("order_mark")), 1)
                           : nullptr;
}

bool queued(const krv::core::CArray<game::GObjectNode*>& jobs, const game::GObjectNode* object)
{
    for (krv::u32 i = 0; i < jobs.size(); ++i)
    {
        if (jobs[i] == object)
        {
            return true;
        }
    }
    return false;
}

} // namespace

// Level 5's flowers picked by a player faster than the walkers can: the worker and the hero take
// two red ones, a blue one waits in the castle's queue. Every taken order shows its mark at
// once, the waiting one too; pressing the waiting flower again neither queues it twice nor hides
// the mark; each mark goes when its flower is picked.
TEST(QueuedOrdersTest, AFlowerOrderedWhileEveryoneIsBusyWaitsWithItsMarkUntilPicked)
{
    CGameHarness game;
    game::GGamePlayScene* level = enterDrawn(game, 4);
    ASSERT_NE(level, nullptr) << game.log();
    game::GCastleNode* castle = level->getCastle();
    const int points[] = {3, 4, 6};
    for (int point : points)
    {
        game::GObjectNode* flower = level->getObjectAtPoint(point);
        ASSERT_NE(orderMark(flower), nullptr) << point;
        ASSERT_TRUE(game.pressNode(flower)) << point << ": " << game.pressFailure();
        game.runFrames(3);
    }
    game::GObjectNode* waiting = level->getObjectAtPoint(6);
    ASSERT_EQ(castle->getWorkerJobs().size(), 1u);
    EXPECT_TRUE(queued(castle->getWorkerJobs(), waiting));
    for (int point : points)
    {
        SCOPED_TRACE(point);
        game::GObjectNode* flower = level->getObjectAtPoint(point);
        EXPECT_TRUE(flower->isMenuOpen());
        EXPECT_GT(game::test::drawnPixels(game, orderMark(flower)), 200);
    }

    ASSERT_TRUE(game.pressNode(waiting)) << game.pressFailure();
    game.runFrames(3);
    EXPECT_EQ(castle->getWorkerJobs().size(), 1u);
    EXPECT_GT(game::test::drawnPixels(game, orderMark(waiting)), 200);

    ASSERT_TRUE(game.runUntil([&] { return !waiting->isMenuOpen(); }, 60000));
    EXPECT_EQ(castle->getWorkerJobs().size(), 0u);
    for (int point : points)
    {
        SCOPED_TRACE(point);
        EXPECT_EQ(game::test::drawnPixels(game, orderMark(level->getObjectAtPoint(point))), 0);
    }
}

// Level 4's castle upgrade bought while the hero is out clearing a fallen tree: the price is
// paid, the button goes and the castle shows the order's mark while the upgrade waits in the
// hero's queue; once the tree's dialogue is closed the hero comes back, the castle grows and the
// mark goes.
TEST(QueuedOrdersTest, TheCastleUpgradeBoughtWhileTheHeroIsBusyWaitsForHimWithItsMark)
{
    CGameHarness game;
    game::GGamePlayScene* level = enterDrawn(game, 3);
    ASSERT_NE(level, nullptr) << game.log();
    game.setStock(500, 500, 500, 500, 500);
    game::GCastleNode* castle = level->getCastle();
    // The worker takes the first tree, the hero the second.
    for (int point : {2, 3})
    {
        ASSERT_TRUE(game.pressNode(level->getObjectAtPoint(point))) << point << ": " << game.pressFailure();
        game.runFrames(3);
    }
    ASSERT_EQ(castle->getHero()->getTarget(), level->getObjectAtPoint(3));
    krv::scene::CBaseNode* upgrade = castle->getUpgradeNode();
    ASSERT_NE(upgrade, nullptr);
    const auto stock = [&]
    { return level->getFood() + level->getWood() + level->getGold() + level->getStone(); };
    const krv::u32 before = stock();
    ASSERT_TRUE(game.pressNode(upgrade)) << game.pressFailure();
    game.runFrames(3);
    EXPECT_TRUE(queued(castle->getHeroJobs(), castle));
    EXPECT_LT(stock(), before);
    EXPECT_FALSE(upgrade->isVisible());
    EXPECT_GT(game::test::drawnPixels(game, orderMark(castle)), 200);

    // Each cleared tree tells in a dialogue, closed by its button as a player does.
    for (int dialogue = 0; dialogue < 2 && castle->getLevel() == 1; ++dialogue)
    {
        ASSERT_TRUE(game.runUntilScene("GDialogScene", 60000)) << game.activeSceneClass();
        game.runFor(1000);
        ASSERT_TRUE(game.press("SkipButton")) << game.pressFailure();
        ASSERT_TRUE(game.runUntilScene("GGamePlayScene", 2000));
    }
    ASSERT_TRUE(game.runUntil([&] { return castle->getLevel() == 2; }, 60000)) << game.activeSceneClass();
    EXPECT_EQ(castle->getHeroJobs().size(), 0u);
    EXPECT_EQ(game::test::drawnPixels(game, orderMark(castle)), 0);
}
