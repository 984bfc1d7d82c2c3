#include <gtest/gtest.h>

#include <string>

#include "engine/properties/PropertyCollection.h"
#include "engine/ui/TabSceneNode.h"
#include "tests/engine/ui/UiSceneTestSupport.h"

using namespace krv;
using namespace krv::scene;
using krv::core::CNameId;
using krv::core::CString;
using krv::test::hitArea;
using krv::test::nodeElement;
using krv::test::property;

namespace
{

// A page: an animated child whose transitions take the given times, and a control to click on
// below the row of tab buttons.
std::string page(int number, const std::vector<std::pair<std::string, int>>& transitions)
{
    const std::string n = std::to_string(number);
    return nodeElement("BaseNode", "Tab" + n,
                       test::timedChild("anim", transitions) +
                           nodeElement("ControlNode", "Inner" + n, hitArea("area", 0, 100, 100, 100)));
}

std::string tabButton(int number, int x)
{
    const std::string n = std::to_string(number);
    return nodeElement("ControlNode", "Tab" + n + "Button", hitArea("area", 0, 0, 100, 50),
                       property("vector3d", "Position", std::to_string(x) + ";0;0"));
}

// Three pages; the first one leaves quickly and arrives slowly, the third the other way round, so
// the end of a switch waits for the slower of the two.
std::string tabScene(const std::string& properties)
{
    return nodeElement("TabSceneNode", "Tabs",
                       page(1, {{"Default", 40}, {"1to3", 40}, {"3to1", 120}}) + page(2, {{"Default", 40}}) +
                           page(3, {{"Default", 40}, {"1to3", 120}, {"3to1", 40}}) + tabButton(1, 0) +
                           tabButton(2, 100) + tabButton(3, 200),
                       property("vector3d", "Bounds", "800;600;0") + properties);
}

std::string stateOf(CBaseNode* node)
{
    CBaseNode* anim = node != nullptr ? node->findChild(CNameId(CString("anim")), 1) : nullptr;
    if (anim == nullptr || anim->getCurrentState() == nullptr)
    {
        return "";
    }
    return anim->getCurrentState()->getName().cStr();
}

class TabSceneNodeTest : public test::UiSceneFixture
{
protected:
    CTabSceneNode* showTabs(const std::string& properties = property("int", "TabsCount", "3") +
                                                            property("int", "ActiveTabIndex", "0"))
    {
        fileSystem->add(u"tabs.kscn", tabScene(properties));
        CTabSceneNode* tabs = nodeCast<CTabSceneNode>(loadScene(u"tabs.kscn"));
        EXPECT_NE(tabs, nullptr);
        if (tabs == nullptr)
        {
            return nullptr;
        }
        const std::vector<s32> tabEvents = {49, 50, 51};
        record(tabs, "tabs", tabEvents);
        for (s32 i = 0; i < 3; ++i)
        {
            if (CBaseNode* tab = tabs->getTab(i))
            {
                record(tab, "tab" + std::to_string(i + 1), tabEvents);
            }
        }
        record(child(tabs, "Inner1"), "inner1", {CEventSceneNotifyPress::staticTypeId()});
        record(child(tabs, "Inner3"), "inner3", {CEventSceneNotifyPress::staticTypeId()});
        EXPECT_TRUE(manager->setScene(tabs, CNameId()));
        tabs->release();
        // Hit tests read the absolute places, which a frame's drawing would have computed.
        tabs->updateAbsoluteTransformation();
        return tabs;
    }
};

} // namespace

TEST_F(TabSceneNodeTest, TheFirstSelectionPlaysDefaultOnEveryPageAndShowsOnlyTheActiveOne)
{
    CTabSceneNode* tabs = showTabs();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->getTabCount(), 3u);
    ASSERT_EQ(tabs->getTabButtonCount(), 3u);
    // Attached, the scene selects its active page again with force: there is no old page.
    EXPECT_EQ(takeLog(), "tab1:49 tab1:51 tabs:51");
    EXPECT_EQ(tabs->getTransition(), CTabSceneNode::stateDefault());
    EXPECT_EQ(tabs->getPendingCount(), 1);
    EXPECT_TRUE(tabs->getTab(0)->isVisible());
    EXPECT_FALSE(tabs->getTab(1)->isVisible());
    EXPECT_FALSE(tabs->getTab(2)->isVisible());
    for (s32 i = 0; i < 3; ++i)
    {
        EXPECT_EQ(stateOf(tabs->getTab(i)), "Default") << i;
    }
    update(20, 4);
    EXPECT_EQ(takeLog(), "tab1:50 tabs:50");
    EXPECT_EQ(tabs->getTransition().getId(), -1);
    EXPECT_EQ(tabs->getPendingCount(), 0);
}

TEST_F(TabSceneNodeTest, ASwitchPlaysItsNamedTransitionOnBothPagesAndEndsWhenBothHaveFinished)
{
    CTabSceneNode* tabs = showTabs();
    ASSERT_NE(tabs, nullptr);
    update(20, 4);
    takeLog();

    // The third page's button: its press reaches the scene on the next update.
    EXPECT_TRUE(click(250, 20));
    update(20);
    EXPECT_EQ(takeLog(), "tab1:49 tab1:51 tabs:51 tab3:49 tab3:51 tabs:51");
    EXPECT_EQ(tabs->getActiveTabIndex(), 2);
    EXPECT_EQ(tabs->getTransition(), CNameId(CString("1to3")));
    EXPECT_EQ(tabs->getPendingCount(), 2);
    EXPECT_EQ(stateOf(tabs->getTab(0)), "1to3");
    EXPECT_EQ(stateOf(tabs->getTab(2)), "1to3");
    EXPECT_TRUE(tabs->getTab(0)->isVisible());
    EXPECT_TRUE(tabs->getTab(2)->isVisible());

    // Clicks on the pages' contents are not taken while the switch runs.
    click(50, 150);
    update(20, 3);
    // The old page has finished and is hidden; the switch waits for the new one.
    EXPECT_FALSE(tabs->getTab(0)->isVisible());
    EXPECT_EQ(tabs->getPendingCount(), 1);
    EXPECT_EQ(takeLog(), "");
    update(20, 4);
    EXPECT_EQ(takeLog(), "tab1:50 tabs:50 tab3:50 tabs:50");
    EXPECT_EQ(tabs->getPendingCount(), 0);

    // Only the active page takes input now.
    EXPECT_TRUE(click(50, 150));
    update(20);
    EXPECT_EQ(takeLog(), "inner3:67");
}

TEST_F(TabSceneNodeTest, TheActivePageAndItsButtonAreDrawnAboveTheOthers)
{
    CTabSceneNode* tabs =
        showTabs(property("int", "TabsCount", "3") + property("int", "ActiveTabIndex", "2"));
    ASSERT_NE(tabs, nullptr);
    update(20, 4);
    // Each page and button stands for its subtree in the list.
    for (u32 i = 0; i < tabs->getChildCount(); ++i)
    {
        test::setProperty(tabs->getChild(i), "ChildrenClipped", makePropertyData(true));
    }
    tabs->selectTab(0, false);
    RenderList list;
    tabs->collectRenderables(list);
    std::string order;
    for (u32 i = 0; i < list.size(); ++i)
    {
        order += list[i].node->getName().str().cStr();
        order += " ";
    }
    // Both pages show during the switch; the first page takes the third's place, its button the
    // third button's.
    EXPECT_EQ(order, "Tab3 Tab1 Tab2Button Tab3Button Tab1Button ");
}

TEST_F(TabSceneNodeTest, SelectingTheActivePageOrAnIndexOutsideThePagesDoesNothing)
{
    CTabSceneNode* tabs = showTabs();
    ASSERT_NE(tabs, nullptr);
    update(20, 4);
    takeLog();
    for (s32 index : {0, -1, 3, 100})
    {
        tabs->selectTab(index, false);
        EXPECT_EQ(takeLog(), "") << index;
    }
    // The property does the same as a switch that is not forced.
    EXPECT_TRUE(test::setProperty(tabs, "ActiveTabIndex", makePropertyData(0)));
    EXPECT_EQ(takeLog(), "");

    // Forced, the active page plays "Default" again and the others are hidden once more.
    tabs->getTab(2)->setVisible(true);
    tabs->selectTab(0, true);
    EXPECT_EQ(takeLog(), "tab1:49 tab1:51 tabs:51");
    EXPECT_EQ(stateOf(tabs->getTab(2)), "Default");
    EXPECT_FALSE(tabs->getTab(2)->isVisible());
}

TEST_F(TabSceneNodeTest, HidingTheButtonOfTheActivePage)
{
    CTabSceneNode* tabs =
        showTabs(property("int", "TabsCount", "3") + property("int", "ActiveTabIndex", "0") +
                 property("bool", "HideTabButtonOnSelect", "true"));
    ASSERT_NE(tabs, nullptr);
    auto shown = [&]()
    {
        std::string text;
        for (s32 i = 0; i < 3; ++i)
        {
            text += tabs->getTabButton(i)->isVisible() ? "1" : "0";
        }
        return text;
    };
    EXPECT_EQ(shown(), "011");
    update(20, 4);
    tabs->selectTab(1, false);
    EXPECT_EQ(shown(), "101");
}

TEST_F(TabSceneNodeTest, MissingPagesAreLeftOutAndASwitchToOneStillEnds)
{
    // Four pages are named, three exist: indexes refer to the pages found.
    CTabSceneNode* tabs =
        showTabs(property("int", "TabsCount", "4") + property("int", "ActiveTabIndex", "0"));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->getTabCount(), 3u);
    update(20, 4);
    takeLog();
    tabs->selectTab(3, false);
    EXPECT_EQ(tabs->getActiveTabIndex(), 3);
    update(20, 4);
    // The old page still leaves, and the switch still ends.
    EXPECT_FALSE(tabs->getTab(0)->isVisible());
    EXPECT_EQ(tabs->getPendingCount(), 0);
    EXPECT_EQ(takeLog(), "tab1:49 tab1:51 tabs:51 tab1:50 tabs:50");
}

TEST_F(TabSceneNodeTest, PropertiesAreStoredWithoutASwitchAndWrittenWhenNotDefault)
{
    CTabSceneNode& node = *new CTabSceneNode(content::SContentKey(), nullptr, nullptr);
    CPropertyCollection* written = new CPropertyCollection();
    node.serialize(written);
    EXPECT_FALSE(written->has("TabsCount"));
    EXPECT_FALSE(written->has("ActiveTabIndex"));
    EXPECT_FALSE(written->has("HideTabButtonOnSelect"));

    CPropertyCollection* read = new CPropertyCollection();
    read->setInt("TabsCount", 2);
    read->setInt("ActiveTabIndex", 1);
    read->setBool("HideTabButtonOnSelect", true);
    node.deserialize(read);
    EXPECT_EQ(node.getTabsCount(), 2);
    EXPECT_EQ(node.getActiveTabIndex(), 1);
    EXPECT_EQ(node.getTransition().getId(), -1);
    node.serialize(written);
    EXPECT_EQ(written->getInt("TabsCount"), 2);
    EXPECT_EQ(written->getInt("ActiveTabIndex"), 1);
    EXPECT_TRUE(written->getBool("HideTabButtonOnSelect"));

    // A count of another type is 0.
    read->clear();
    read->setString("TabsCount", "three");
    node.deserialize(read);
    EXPECT_EQ(node.getTabsCount(), 0);

    EXPECT_TRUE(node.isKindOf(8));
    EXPECT_TRUE(node.isKindOf(6));
    EXPECT_TRUE(node.isKindOf(5));
    EXPECT_TRUE(node.isKindOf(0));
    EXPECT_EQ(node.getClassName(), core::CStringW(u"TabSceneNode"));
    written->release();
    read->release();
    node.release();
}
