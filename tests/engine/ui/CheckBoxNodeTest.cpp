#include <gtest/gtest.h>

#include "engine/properties/PropertyCollection.h"
#include "engine/ui/CheckBoxNode.h"
#include "tests/engine/ui/ControlTestSupport.h"

// Check boxes in a shown scene: presses toggle the value and switch the state family, the value
// change reaches the scene, and the check family falls back where a template lacks its states.

using namespace krv;
using namespace krv::scene;
using namespace krv::test;
using krv::core::CNameId;
using krv::core::CString;

namespace
{

class CheckBoxNodeTest : public ControlSceneFixture
{
protected:
    void SetUp() override
    {
        ControlSceneFixture::SetUp();
        useTemplates(
            nodeElement("BaseNode", "Check",
                        // "box" notes what is asked of it; "look" has two check states only;
                        // "plain" has none of the check family.
                        hitNode("box", 0, 0, 20, 20) +
                            "<SceneNode Type=\"HitNode\"><Properties><string Name=\"Name\" Value=\"look\"/>" +
                            "</Properties>" + statesElement({"Normal", "NormalCheck", "FocusCheck"}) +
                            "</SceneNode>" +
                            "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" " +
                            "Value=\"plain\"/></Properties>" + statesElement({"Normal"}) + "</SceneNode>") +
            // Its "Press" state lasts 100 ms, so a press stays pending for a while.
            nodeElement("BaseNode", "Slow",
                        hitNode("box", 0, 0, 20, 20) + timedChild("slow", {{"Press", 100}})));
    }
};

TEST_F(CheckBoxNodeTest, EachClickTogglesTheValueAndTellsTheScene)
{
    CSceneNode* menu = showScene(nodeElement("CheckBoxNode", "Sound", "", templateNamed("Check")));
    CCheckBoxNode* box = find<CCheckBoxNode>(menu, "Sound");
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isChecked());
    EXPECT_TRUE(box->getIsFocusOnHover());

    // The press plays "Press" and at once the check state in its place; no pressed look follows.
    // Shown, the scene gave it focus; the button going down shows nothing more.
    EXPECT_TRUE(box->hasFocus());
    device->send(new CEventInputMouseLeftDown(5, 5));
    EXPECT_EQ(takeStates("box"), "");
    device->send(new CEventInputMouseLeftUp(5, 5));
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(takeStates("box"), "Press FocusCheck");
    settle();
    EXPECT_EQ(takeStates("box"), "");
    EXPECT_EQ(takeNotes(), "67 Sound 68 Sound");

    press(5, 5);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(takeStates("box"), "Press Focus");
    EXPECT_EQ(takeNotes(), "67 Sound 68 Sound");

    // Hovering plays the hover state of the value's family; leaving plays its kill-hover state.
    box->setChecked(true);
    askedStates().clear();
    moveTo(5, 5);
    EXPECT_EQ(takeStates("box"), "FocusCheckHover");
    moveTo(300, 300);
    EXPECT_EQ(takeStates("box"), "FocusCheckKillHover");
    // Set from code: the state plays, nothing is told.
    settle();
    takeNotes();
    box->setChecked(false);
    settle();
    EXPECT_EQ(takeStates("box"), "Focus");
    EXPECT_EQ(takeNotes(), "");
}

TEST_F(CheckBoxNodeTest, ACheckedBoxFromTheFileShowsTheCheckStateAndFallsBack)
{
    CSceneNode* menu = showScene(
        nodeElement("CheckBoxNode", "Music", "", templateNamed("Check") + prop("bool", "IsChecked", "true")));
    CCheckBoxNode* box = find<CCheckBoxNode>(menu, "Music");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isChecked());
    CBaseNode* root = box->getTemplateRoot();
    CBaseNode* look = find<CBaseNode>(root, "look");
    CBaseNode* plain = find<CBaseNode>(root, "plain");
    ASSERT_NE(look, nullptr);
    ASSERT_NE(plain, nullptr);
    // The scene gave it focus when it was shown.
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(playing(look), "FocusCheck");
    // A child without the check family keeps the look it had: "Focus" falls back to its "Normal",
    // and no check state replaces it.
    EXPECT_EQ(playing(plain), "-");
    box->setChecked(false);
    EXPECT_EQ(playing(plain), "Normal");
    box->setChecked(true);
    EXPECT_EQ(playing(plain), "Normal");
    EXPECT_EQ(playing(look), "FocusCheck");

    // Each state of the family on a child that has only "NormalCheck" and "FocusCheck".
    const struct
    {
        bool enabled, focused, hovered;
        const char* asked;
        const char* played;
    } cases[] = {
        {true, false, false, "NormalCheck", "NormalCheck"},
        {true, true, false, "FocusCheck", "FocusCheck"},
        {true, true, true, "FocusCheckHover", "NormalCheck"},
        {true, false, true, "NormalCheckHover", "NormalCheck"},
        {false, true, false, "FocusCheckDisable", "FocusCheck"},
        {false, false, true, "NormalCheckDisable", "NormalCheck"},
    };
    for (const auto& c : cases)
    {
        const CNameId asked = CCheckBoxNode::checkStateFor(true, c.enabled, c.focused, c.hovered);
        EXPECT_EQ(nameOf(asked), c.asked);
        look->setState(asked, &CCheckBoxNode::getCheckFallbackState, CNameId());
        EXPECT_EQ(playing(look), c.played) << c.asked;
    }
    // The kill-hover states fall back within the family too.
    look->setState(CNameId(CString("FocusCheckKillHover")), &CCheckBoxNode::getCheckFallbackState, CNameId());
    EXPECT_EQ(playing(look), "FocusCheck");
    look->setState(CNameId(CString("NormalCheckKillHover")), &CCheckBoxNode::getCheckFallbackState,
                   CNameId());
    EXPECT_EQ(playing(look), "NormalCheck");

    // Disabled and focused: the disabled check state, which the look shows as "FocusCheck".
    box->setFocus(true);
    box->setEnabled(false);
    EXPECT_EQ(playing(look), "FocusCheck");

    // Saved only while checked.
    CPropertyCollection* saved = new CPropertyCollection(nullptr);
    box->serialize(saved);
    EXPECT_TRUE(saved->getBool("IsChecked"));
    box->setChecked(false);
    CPropertyCollection* unchecked = new CPropertyCollection(nullptr);
    box->serialize(unchecked);
    EXPECT_FALSE(unchecked->has("IsChecked"));
    saved->release();
    unchecked->release();
}

TEST_F(CheckBoxNodeTest, ASecondPressBeforeTheFirstIsDeliveredChangesNothing)
{
    CSceneNode* menu = showScene(nodeElement("CheckBoxNode", "Slow", "", templateNamed("Slow")));
    CCheckBoxNode* box = find<CCheckBoxNode>(menu, "Slow");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->press());
    EXPECT_TRUE(box->isChecked());
    EXPECT_FALSE(box->press());
    EXPECT_TRUE(box->isChecked());
    update(20);
    EXPECT_EQ(takeNotes(), "68 Slow");
    update(50, 4);
    EXPECT_EQ(takeNotes(), "67 Slow");
    EXPECT_FALSE(box->isPressPending());
}

} // namespace
