#include <gtest/gtest.h>

#include "engine/content/ContentKey.h"
#include "engine/core/NameRegistry.h"
#include "game/objects/ObjectNode.h"
#include "tests/support/StdoutCapture.h"

namespace game::test
{
namespace
{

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
    EXPECT_EQ(object.getObjectType(), 100);
    EXPECT_EQ(object.getPointIndex(), -1);
    EXPECT_EQ(object.getWorkTime(), 4000);
    EXPECT_EQ(object.getWorkAnimPrefix(), krv::core::CString("farm_"));
    EXPECT_EQ(object.getClassCode(), 100);
    EXPECT_EQ(object.getLevel(), 1);
    EXPECT_EQ(object.getUpgradeNode(), nullptr);
    EXPECT_TRUE(object.isBubbleEnabled());
    EXPECT_FALSE(object.isPointBlocker());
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
    krv::test::CStdoutCapture capture;
    {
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
    EXPECT_EQ(descriptor.income_resource_count, 3);
    EXPECT_EQ(descriptor.need_food, 11);
}

} // namespace
} // namespace game::test
