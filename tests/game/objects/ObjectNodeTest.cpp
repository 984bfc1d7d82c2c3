/*
 * Checks the common behaviour of map objects in two settings. The first tests build a bare object
 * with no parent, scene manager or level, and look at its defaults, menu, log lines and descriptor
 * setters. The others use the level fixture, where hovering moves a circle in the interface, costs
 * go through the level's stock and init() picks a descriptor row. The menu is tested in both,
 * since its parts may sit among the object's own children or in its template.
 */
#include <gtest/gtest.h>

#include "engine/content/ContentKey.h"
#include "engine/core/NameRegistry.h"
#include "engine/scene/NodeState.h"
#include "game/objects/ObjectNode.h"
#include "tests/game/objects/ObjectTestSupport.h"
#include "tests/support/StdoutCapture.h"

namespace game::test
{
namespace
{

// Returns a pointer the caller does not own: after release() the parent keeps the node alive, so
// the pointer is good only as long as the parent is.
krv::scene::CBaseNode* addChild(krv::scene::CBaseNode* parent, const char* name, bool visible)
{
    auto* node = new krv::scene::CControlNode(krv::content::SContentKey(), parent, nullptr);
    node->setName(krv::core::CNameId(name));
    node->setVisible(visible);
    node->release();
    return node;
}

TEST(ObjectNodeTest, ClassInformationAndDefaults)
{
    GObjectNode object(krv::content::SContentKey(), nullptr, nullptr);
    EXPECT_EQ(object.getClassId(), 1167);
    EXPECT_TRUE(object.isKindOf(1167));
    EXPECT_TRUE(object.isKindOf(krv::scene::CControlNode::staticTypeId()));
    EXPECT_FALSE(object.isKindOf(1170));
    EXPECT_EQ(object.getClassName(), krv::core::CStringW(u"GObjectNode"));
    EXPECT_EQ(object.getTypeName(), krv::core::CStringW(u"GObjectNode"));
    EXPECT_EQ(object.getObjectType(), game::Kind::None);
    // -1 is the index of an object that has no point yet; the destructor's log line below prints
    // the same value.
    EXPECT_EQ(object.getPointIndex(), -1);
    EXPECT_EQ(object.getWorkTime(), 4000);
    EXPECT_EQ(object.getWorkAnimPrefix(), krv::core::CString("farm_"));
    EXPECT_EQ(object.getClassCode(), 100);
    EXPECT_EQ(object.getLevel(), 1);
    EXPECT_EQ(object.getUpgradeNode(), nullptr);
    EXPECT_TRUE(object.isBubbleEnabled());
    EXPECT_FALSE(object.isPointBlocker());
    // Pressing and executing must work before init(), when the object has no level.
    EXPECT_FALSE(object.onPress());
    EXPECT_TRUE(object.execute(30));
}

// The node's own "g1" counts as the menu when the template has none.
TEST(ObjectNodeTest, MenuOnTheObjectsOwnChildren)
{
    GObjectNode object(krv::content::SContentKey(), nullptr, nullptr);
    krv::scene::CBaseNode* menu = addChild(&object, "g1", false);
    krv::scene::CBaseNode* refusal = addChild(&object, "n1", false);
    EXPECT_FALSE(object.isMenuOpen());

    // The argument picks the child to show: false brings up the refusal "n1", true brings up "g1"
    // and hides the refusal. Only "g1" counts for isMenuOpen().
    object.openMenu(false);
    EXPECT_TRUE(refusal->isVisible());
    EXPECT_FALSE(menu->isVisible());
    EXPECT_FALSE(object.isMenuOpen());

    object.openMenu(true);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_FALSE(refusal->isVisible());
    EXPECT_TRUE(object.isMenuOpen());

    object.closeMenu();
    EXPECT_FALSE(menu->isVisible());
    EXPECT_FALSE(object.isMenuOpen());
}

// With no "g1", openMenu(false) does not even show "n1", though it does when "g1" exists. The menu
// node is the condition for either one.
TEST(ObjectNodeTest, WithoutAMenuNothingChanges)
{
    GObjectNode object(krv::content::SContentKey(), nullptr, nullptr);
    krv::scene::CBaseNode* other = addChild(&object, "n1", false);
    object.openMenu(false);
    object.openMenu(true);
    object.closeMenu();
    EXPECT_FALSE(other->isVisible());
    EXPECT_FALSE(object.isMenuOpen());
}

TEST(ObjectNodeTest, DestructionLogsThePointIndex)
{
    // Capturing starts before the object exists, so the constructor's line is caught too.
    krv::test::CStdoutCapture capture;
    {
        // The inner block ends the object's life before the text is read; otherwise the
        // destructor's line would be missing.
        GObjectNode object(krv::content::SContentKey(), nullptr, nullptr);
    }
    const std::string text = capture.text();
    EXPECT_NE(text.find("obj node constructor"), std::string::npos);
    EXPECT_NE(text.find("destruct -1"), std::string::npos);
}

TEST(ObjectNodeTest, DescriptorCopyAccessors)
{
    GObjectNode object(krv::content::SContentKey(), nullptr, nullptr);
    object.setStage(3);
    object.setIncome(7);
    object.addIncomeResourceCount(2);
    object.setNeedFood(11);
    const SObjectDescriptor descriptor = object.getDescriptor();
    EXPECT_EQ(descriptor.stage, 3);
    EXPECT_EQ(descriptor.income, 7);
    // This one adds instead of setting: the count starts at 1, and 1 + 2 gives 3.
    EXPECT_EQ(descriptor.income_resource_count, 3);
    EXPECT_EQ(descriptor.need_food, 11);
}

class ObjectNodeLevelTest : public CLevelObjectsTest
{
protected:
    // The circle belongs to the level's interface and is shared, so hovering an object moves this
    // one node.
    krv::scene::CBaseNode* hudCircle() const
    {
        return level->getInterfaceNode()->findChild(krv::core::CNameId("hit_circle"), 1);
    }
    std::string circleState() const
    {
        const krv::scene::CNodeState* state = hudCircle()->getCurrentState();
        return state != nullptr ? std::string(state->getName().cStr()) : std::string();
    }
};

TEST_F(ObjectNodeLevelTest, TheHoverCircleIsRedWhileTheWayIsBlocked)
{
    CTestMapObject* object = place(5);
    object->setPosition(krv::core::CVector3d(500, 400, 10));
    object->setPivotPoint(krv::core::CVector2d(20, 30));
    // The object's own mark supplies the offset and scale that the shared circle takes over.
    krv::scene::CBaseNode* mark = addChild(object, "hit_circle", true);
    mark->setPosition(krv::core::CVector3d(4, 6, 0));
    mark->setScale(krv::core::CVector3d(2, 1, 1));
    ASSERT_NE(hudCircle(), nullptr);

    setBlocked(3, true);
    object->onHover(true);
    EXPECT_EQ(circleState(), "red");
    EXPECT_TRUE(hudCircle()->isVisible());
    // Object position plus mark offset minus pivot: 500 + 4 - 20 = 484 and 400 + 6 - 30 = 376. The
    // z stays 10.
    EXPECT_EQ(hudCircle()->getPosition(), krv::core::CVector3d(484, 376, 10));
    EXPECT_EQ(hudCircle()->getScale(), krv::core::CVector3d(2, 1, 1));

    setBlocked(3, false);
    // Hovered again after the way is opened, so the colour is worked out anew.
    object->onHover(true);
    EXPECT_EQ(circleState(), "green");
    object->onHover(false);
    EXPECT_FALSE(hudCircle()->isVisible());

    // An object without a mark of its own leaves the circle alone.
    place(4)->onHover(true);
    // The circle was hidden just before, so this would catch it being shown for an object with no
    // mark.
    EXPECT_FALSE(hudCircle()->isVisible());
}

TEST_F(ObjectNodeLevelTest, PayingAndRefundingTheSixNeedsLeavesTheStockAsItWas)
{
    // With at least 50 of each, no need of 1 to 6 can take a stock below zero.
    level->addFood(50);
    level->addWood(50);
    level->addGold(50);
    level->addStone(50);
    level->addMetal(50);
    level->addMana(50);
    const SResources before = level->getResources();
    CTestMapObject* object = place(1);
    // Six different amounts, so a cost taken from the wrong resource changes the result.
    object->row().need_food = 1;
    object->row().need_wood = 2;
    object->row().need_gold = 3;
    object->row().need_stone = 4;
    object->row().need_metal = 5;
    object->row().need_mana = 6;
    object->payCost();
    const SResources paid = level->getResources();
    EXPECT_TRUE(paid.equals(SResources{before.food - 1, before.wood - 2, before.gold - 3, before.stone - 4,
                                       before.metal - 5, before.mana - 6}));
    object->refundCost();
    EXPECT_TRUE(level->getResources().equals(before));
}

TEST_F(ObjectNodeLevelTest, InitTakesTheRowNamedByTheTemplate)
{
    auto* object =
        new GObjectNode(krv::content::SContentKey(), level->getSceneNode(), level->getSceneManager());
    object->release();
    object->setTemplateName(krv::core::CNameId("pumpkin_field"));
    object->init(level);
    EXPECT_EQ(object->getDescriptor().type, krv::core::CString("pumpkin_field"));
    // A bare object has 4000, so 3000 shows that the row was really loaded.
    EXPECT_EQ(object->getWorkTime(), 3000);

    auto* unknown =
        new GObjectNode(krv::content::SContentKey(), level->getSceneNode(), level->getSceneManager());
    unknown->release();
    unknown->setTemplateName(krv::core::CNameId("no_such_row"));
    unknown->init(level);
    // An unknown name falls back to the "dam" row. Its work time is also 3000, so the type is what
    // tells the two rows apart.
    EXPECT_EQ(unknown->getDescriptor().type, krv::core::CString("dam"));
    EXPECT_EQ(unknown->getWorkTime(), 3000);
}

// The template's own "g1" and "n1" take the menu when the template has them.
TEST_F(ObjectNodeLevelTest, MenuInTheTemplate)
{
    CTestMapObject* object = place(1);
    // The menu parts are hung under this template root, not on the object itself as in the earlier
    // menu test.
    krv::scene::CControlNode* root = object->makeTemplateRoot();
    krv::scene::CBaseNode* menu = addChild(root, "g1", false);
    // Starts visible, so that opening the menu has a refusal to hide.
    krv::scene::CBaseNode* refusal = addChild(root, "n1", true);
    object->openMenu(true);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_FALSE(refusal->isVisible());
    EXPECT_TRUE(object->isMenuOpen());
    // A refusal on an open menu also closes it.
    object->openMenu(false);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_FALSE(object->isMenuOpen());
    // Opened once more, so that closeMenu() has something to close.
    object->openMenu(true);
    object->closeMenu();
    EXPECT_FALSE(menu->isVisible());
}

} // namespace
} // namespace game::test
