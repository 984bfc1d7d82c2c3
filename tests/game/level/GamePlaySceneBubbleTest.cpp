/*
 * Checks the tooltip a running level shows for an object: when it stays hidden, which rows,
 * colours and texts a descriptor gives, how it is kept inside the view and what hiding it resets.
 * The fixture enters the sample's first level for each test and keeps borrowed pointers to the
 * level and its bubble. A test fills a descriptor, hands it to showNeedsBubble, mostly through
 * show(), and reads the bubble's parts back by name. Row colours depend on the stock, so it is set
 * first and the tooltip shown again after a change.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/NameRegistry.h"
#include "engine/scene/SceneNode.h"
#include "game/app/ObjectDescriptor.h"
#include "game/level/GamePlayScene.h"
#include "game/objects/CastleNode.h"
#include "tests/game/support/GameHarness.h"

using game::test::CGameHarness;

namespace
{

krv::core::CNameId id(const char* text)
{
    return krv::core::CNameId(krv::core::CString(text));
}

class GamePlaySceneBubbleTest : public ::testing::Test
{
protected:
    // gtest skips the test body when a fatal assertion fails here, so the tests use level and
    // bubble without checking them for null.
    void SetUp() override
    {
        level = game.enterSampleLevel(0);
        ASSERT_NE(level, nullptr) << game.log();
        bubble = level->getBubble();
        ASSERT_NE(bubble, nullptr);
    }

    krv::scene::CBaseNode* part(const char* name) const { return bubble->findChild(id(name), 0); }
    bool shown(const char* name) const { return part(name) != nullptr && part(name)->isVisible(); }

    // The names of the bubble's direct children on show.
    std::vector<std::string> shownParts() const
    {
        // The names come in child order, so an expected list has to follow the tree: "end" stands
        // before "title_mid".
        std::vector<std::string> names;
        for (krv::u32 i = 0; i < bubble->getChildCount(); ++i)
        {
            if (bubble->getChild(i)->isVisible())
            {
                names.emplace_back(bubble->getChild(i)->getName().str().cStr());
            }
        }
        return names;
    }

    static game::SObjectDescriptor named(const char* name)
    {
        game::SObjectDescriptor descriptor;
        descriptor.name = name;
        return descriptor;
    }

    void show(const game::SObjectDescriptor& descriptor, krv::s32 incomeKind = 0)
    {
        level->showNeedsBubble(descriptor, krv::core::CVector3d(600.0f, 400.0f, 0.0f),
                               static_cast<game::Income>(incomeKind), 0);
    }

    CGameHarness game;
    game::GGamePlayScene* level = nullptr;
    krv::scene::CBaseNode* bubble = nullptr;
};

} // namespace

TEST_F(GamePlaySceneBubbleTest, NothingWithoutANameOrWhileTheBuildPanelIsOpen)
{
    // A need is set so that the missing name alone keeps the tooltip hidden.
    game::SObjectDescriptor nameless;
    nameless.need_food = 5;
    show(nameless);
    EXPECT_FALSE(bubble->isVisible());
    level->getInterfaceNode()->findChild(id("build_panel"), 1)->setVisible(true);
    show(named("Metal_field"));
    EXPECT_FALSE(bubble->isVisible());
}

TEST_F(GamePlaySceneBubbleTest, AnObjectWithoutRequirementsShowsOnlyItsName)
{
    show(named("Metal_field"));
    ASSERT_TRUE(bubble->isVisible());
    EXPECT_EQ(shownParts(), (std::vector<std::string>{"end", "title_mid"}));
    EXPECT_EQ(game.displayTextOf("title_mid"), "Metal vein");
    // show() passes a z of 0, so the 1100 is the tooltip's own depth.
    EXPECT_FLOAT_EQ(bubble->getPosition().z, 1100.0f);
}

TEST_F(GamePlaySceneBubbleTest, NeedRowsInTheirOrderAndColour)
{
    const krv::core::CColor red(255, 255, 0, 0);
    const krv::core::CColor black(255, 0, 0, 0);
    // Food 10 is below the 30 needed, which turns the first row red; the 40 set further down
    // covers it and turns the row black.
    level->setFood(10);
    level->setGold(0);
    game::SObjectDescriptor needs = named("Metal_field");
    needs.need_food = 30;
    needs.need_gold = 2;
    needs.need_stone = 1;
    show(needs);
    // Stone comes before gold.
    EXPECT_EQ(game.textOf("mid1"), "-30");
    EXPECT_EQ(game.textOf("mid2"), "-1");
    EXPECT_EQ(game.textOf("mid3"), "-2");
    EXPECT_EQ(part("mid1")->getTintColor().color, red.color);
    // A row's image node holds a picture for each resource, and the one shown has to match the
    // row's text: stone in the second row, gold in the third.
    EXPECT_TRUE(part("mid2_image")->findChild(id("stone"), 1)->isVisible());
    EXPECT_FALSE(part("mid2_image")->findChild(id("gold"), 1)->isVisible());
    EXPECT_TRUE(part("mid3_image")->findChild(id("gold"), 1)->isVisible());
    // The state of "mid" is the number of rows in use: three needs here, two once the need for
    // gold is 0.
    EXPECT_EQ(game.stateOf("mid"), "3");
    EXPECT_TRUE(shown("title"));
    EXPECT_TRUE(shown("text_price"));

    level->setFood(40);
    needs.need_gold = 0;
    show(needs);
    EXPECT_EQ(part("mid1")->getTintColor().color, black.color);
    EXPECT_EQ(game.stateOf("mid"), "2");
    EXPECT_FALSE(part("mid3")->isVisible());
}

TEST_F(GamePlaySceneBubbleTest, NeedsBeyondTheThreeRowsAreLeftOut)
{
    // Food, wood and stone take the three rows, so the third reads -3; gold and mana find none
    // left and are logged instead.
    game::SObjectDescriptor needs = named("Metal_field");
    needs.need_food = 1;
    needs.need_wood = 2;
    needs.need_stone = 3;
    needs.need_gold = 4;
    needs.need_mana = 5;
    show(needs);
    EXPECT_EQ(game.stateOf("mid"), "3");
    EXPECT_EQ(game.textOf("mid3"), "-3");
    EXPECT_TRUE(game.logContains("The tooltip has no row for the need of gold"));
    EXPECT_TRUE(game.logContains("The tooltip has no row for the need of mana"));
}

TEST_F(GamePlaySceneBubbleTest, HeroFormAndIncomeLine)
{
    game::SObjectDescriptor row = named("Metal_field");
    // bonus_hero picks the title's form: 4 gives "worker" without the "pers" part, 1 gives "hero"
    // with it.
    row.bonus_hero = 4;
    row.income = 5;
    // The income line shows the product, 5 times 2, as +10.
    row.income_resource_count = 2;
    show(row, 4);
    EXPECT_EQ(game.stateOf("title"), "worker");
    EXPECT_FALSE(shown("pers"));
    EXPECT_EQ(game.textOf("bottom"), "+10");
    EXPECT_TRUE(part("bottom_image")->findChild(id("metal"), 1)->isVisible());
    EXPECT_FALSE(part("bottom_image")->findChild(id("food"), 1)->isVisible());

    row.bonus_hero = 1;
    show(row, 5);
    EXPECT_EQ(game.stateOf("title"), "hero");
    EXPECT_TRUE(shown("pers"));
    // Income kind 5 shows no income line.
    EXPECT_FALSE(shown("bottom"));
}

TEST_F(GamePlaySceneBubbleTest, BubbleNearTheLeftEdgeIsPushedBackInside)
{
    const krv::f32 halfWidth = bubble->getBounds().x / 2.0f;
    krv::scene::CBaseNode* pointer = part("end");
    const krv::f32 pointerX = pointer->getPosition().x;
    // Ten units from the left edge is too close for a bubble centred on x. With a half width of
    // 100 the shift would be 90: the bubble's middle moves right to 100 from the edge, and the
    // pointer, placed relative to the bubble, moves left by 90 to keep its spot on the screen.
    const krv::f32 x = level->getViewLeft() + 10.0f;
    level->showNeedsBubble(named("Metal_field"), krv::core::CVector3d(x, 400.0f, 0.0f), game::Income::Food,
                           0);
    const krv::f32 shift = halfWidth - 10.0f;
    EXPECT_FLOAT_EQ(bubble->getPosition().x, level->getViewLeft() + halfWidth);
    EXPECT_FLOAT_EQ(pointer->getPosition().x, pointerX - shift);
}

TEST_F(GamePlaySceneBubbleTest, HidingForgetsTheUpgradeButtonButNotTheHoveredObject)
{
    game::GObjectNode* vein = level->getObjectAtPoint(1);
    game::GCastleNode* castle = level->getCastle();
    ASSERT_NE(castle->getUpgradeNode(), nullptr);
    ASSERT_TRUE(game.hoverNode(vein));
    ASSERT_TRUE(game.hoverNode(castle->getUpgradeNode()));
    EXPECT_EQ(level->getUpgradeHoverObject(), castle);
    // Cleared first, so that the true expected at the end has to come from hideBubble.
    castle->setBubbleEnabled(false);
    level->hideBubble();
    EXPECT_FALSE(bubble->isVisible());
    EXPECT_EQ(level->getUpgradeHoverObject(), nullptr);
    EXPECT_EQ(level->getHoveredObject(), vein);
    EXPECT_TRUE(castle->isBubbleEnabled());
}
