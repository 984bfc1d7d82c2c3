/*
 * Checks the resource piles that lie on the level until they are collected by hovering or by their
 * own clock. dropPile() makes a pile directly under the level's scene node, so its time passes
 * through explicit execute() calls, and the stock, the label and the achievement counters are
 * compared with values read beforehand. The last test goes through spawnResourcePile() instead,
 * because only there the level lists the pile and removes it again. Income counters move at the
 * drop, the stock at the collection.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/content/ContentKey.h"
#include "engine/core/NameRegistry.h"
#include "engine/platform/Utf8.h"
#include "engine/scene/SceneNode.h"
#include "engine/ui/TextNode.h"
#include "game/level/AchivController.h"
#include "game/level/GamePlayScene.h"
#include "game/objects/ObjectResourceNode.h"
#include "tests/game/support/GameHarness.h"

using game::GGamePlayScene;
using game::GObjectResourceNode;
using game::SResources;
using game::test::CGameHarness;

namespace
{

// A pile dropped on the sample's first level; the level's "Scene" node owns it.
GObjectResourceNode* dropPile(GGamePlayScene* level, krv::s32 kind, krv::s32 amount)
{
    // The kind is a plain number so that a test can also pass one outside the known range, such as
    // 9.
    auto* pile =
        new GObjectResourceNode(krv::content::SContentKey(), level->getSceneNode(), level->getSceneManager());
    // The parent node now holds the pile, so the pointer handed back is borrowed.
    pile->release();
    pile->setUp(level, krv::core::CVector3d(300.0f, 400.0f, 0.0f), static_cast<game::Resource>(kind), "mid",
                amount);
    return pile;
}

krv::scene::CBaseNode* templatePart(GObjectResourceNode* pile, const char* name)
{
    // Null both for a pile without a template and for a missing part, which lets labelOf() work on
    // piles that have no picture.
    return pile->getTemplateRoot() != nullptr
               ? pile->getTemplateRoot()->findChild(krv::core::CNameId(name), 1)
               : nullptr;
}

std::string labelOf(GObjectResourceNode* pile)
{
    // An absent text gives an empty string, which cannot be mistaken for the "+0" of an empty
    // pile.
    const auto* text = krv::scene::nodeCast<krv::scene::CTextNode>(templatePart(pile, "text"));
    return text != nullptr ? std::string(krv::platform::toUtf8(text->getText().cStr())) : std::string();
}

// The stock amount of a pile kind (0 food ... 4 metal).
krv::s32 stockOf(const SResources& stock, krv::s32 kind)
{
    const krv::s32 amounts[] = {stock.food, stock.wood, stock.gold, stock.stone, stock.metal};
    // Valid for kinds 0 to 4 only; the test with kind 9 compares whole stocks instead.
    return amounts[kind];
}

class ObjectResourceNodeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order matters: the data is chosen before the start, and the play scene is fetched
        // after the level has been entered. A failed assertion here keeps the test body from
        // running with a null level.
        game.useSampleData();
        ASSERT_TRUE(game.start()) << game.log();
        ASSERT_TRUE(game.enterLevel(0)) << game.log();
        level = game.playScene();
        ASSERT_NE(level, nullptr);
    }

    CGameHarness game;
    GGamePlayScene* level = nullptr;
};

TEST_F(ObjectResourceNodeTest, CollectingAddsTheAmountOfItsKindOnce)
{
    for (krv::s32 kind = 0; kind < 5; ++kind)
    {
        SCOPED_TRACE(kind);
        // Read before the drop, so the +7 below also shows that dropping alone adds nothing to the
        // stock.
        const SResources before = level->getResources();
        GObjectResourceNode* pile = dropPile(level, kind, 7);
        EXPECT_EQ(pile->getName(), krv::core::CNameId("resource"));
        EXPECT_EQ(pile->getTemplateName(),
                  krv::core::CString(GObjectResourceNode::templateFor(static_cast<game::Resource>(kind))));
        ASSERT_NE(templatePart(pile, "img"), nullptr);
        EXPECT_TRUE(pile->getCanBeHit());

        pile->onHover(true);
        EXPECT_EQ(stockOf(level->getResources(), kind), stockOf(before, kind) + 7);
        EXPECT_EQ(labelOf(pile), "+7");
        EXPECT_FALSE(pile->getCanBeHit());
        EXPECT_FLOAT_EQ(pile->getTimer(), 0.0f);
        // The clock no longer collects it.
        pile->execute(10000);
        EXPECT_EQ(stockOf(level->getResources(), kind), stockOf(before, kind) + 7);
    }
}

TEST_F(ObjectResourceNodeTest, TheClockCollectsAfter4999Ms)
{
    const krv::u32 food = level->getFood();
    GObjectResourceNode* pile = dropPile(level, 0, 5);
    // One millisecond short of the limit: 4998 leaves the food alone, and one more makes 4999 and
    // collects.
    pile->execute(4998);
    EXPECT_EQ(level->getFood(), food);
    pile->execute(1);
    EXPECT_EQ(level->getFood(), food + 5);
    EXPECT_FLOAT_EQ(pile->getTimer(), 0.0f);
}

TEST_F(ObjectResourceNodeTest, DroppingCountsExperienceAndFoodOrGoldProduced)
{
    game::GAchivController* achievements = level->getAchievementController();
    ASSERT_NE(achievements, nullptr);
    const krv::s32 experience = level->getExperience();
    const krv::s32 food = achievements->foodCount;
    const krv::s32 gold = achievements->goldCount;
    dropPile(level, 0, 4);
    dropPile(level, 1, 8);
    dropPile(level, 2, 3);
    // Counted when dropped, collected or not.
    EXPECT_EQ(achievements->foodCount, food + 4);
    EXPECT_EQ(achievements->goldCount, gold + 3);
    EXPECT_EQ(level->getExperience(), experience + 3);
}

TEST_F(ObjectResourceNodeTest, EmptyAndUnknownPilesAddNothing)
{
    const SResources before = level->getResources();
    GObjectResourceNode* empty = dropPile(level, 1, 0);
    empty->onHover(true);
    EXPECT_EQ(labelOf(empty), "+0");

    GObjectResourceNode* unknown = dropPile(level, 9, 6);
    // Kind 9 has no template to show, so either there is no root at all or the root has no
    // children; both are accepted.
    EXPECT_EQ(unknown->getTemplateRoot() != nullptr ? unknown->getTemplateRoot()->getChildCount() : 0u, 0u);
    unknown->onHover(true);
    // A pile without picture counts as gone.
    EXPECT_FALSE(unknown->isImageVisible());
    // Compares the whole stock, so an amount booked to the wrong resource would show up as well.
    EXPECT_TRUE(level->getResources().equals(before));
}

// The whole life of a pile in a running level: spawned, collected, gone once its picture hid.
TEST_F(ObjectResourceNodeTest, ACollectedPileLeavesTheLevelOnceItsPictureHides)
{
    level->setAwaitingFirstClick(false);
    const krv::u32 gold = level->getGold();
    level->spawnResourcePile(krv::core::CVector3d(300.0f, 400.0f, 0.0f), game::Resource::Gold, "mid", 6);
    ASSERT_EQ(level->getPiles().size(), 1u);
    GObjectResourceNode* pile = level->getPiles()[0];
    EXPECT_TRUE(pile->isImageVisible());
    pile->onHover(true);
    EXPECT_EQ(level->getGold(), gold + 6);
    // The level drops the pile from its list while frames run, so the pile pointer is not used
    // after this wait. The gold is read once more to see that the removal does not pay again.
    ASSERT_TRUE(game.runUntil([&] { return level->getPiles().size() == 0; }, 2000));
    EXPECT_EQ(level->getGold(), gold + 6);
}

} // namespace
