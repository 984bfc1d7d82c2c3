#include <gtest/gtest.h>

#include "engine/ui/ProgressBarNode.h"
#include "tests/engine/ui/ControlTestSupport.h"

// Progress bars: the knob placed from the value, the range, the parts found below the bar or in
// its template and held while the bar lives, and copies.

using namespace krv;
using namespace krv::scene;
using namespace krv::test;

namespace
{

class ProgressBarNodeTest : public ControlSceneFixture
{
protected:
    void SetUp() override
    {
        ControlSceneFixture::SetUp();
        useTemplates(
            nodeElement("BaseNode", "Bar",
                        nodeElement("BaseNode", "frame",
                                    hitNode("SlidingArea", 10, 5, 300, 10) + hitNode("Knob", 0, 5, 20, 10))) +
            nodeElement("BaseNode", "Tall",
                        hitNode("SlidingArea", 0, 10, 10, 300) + hitNode("Knob", 0, 0, 10, 20)));
    }

    CProgressBarNode* showBar(const std::string& properties, const std::string& children = "")
    {
        CSceneNode* menu =
            showScene(nodeElement("ProgressBarNode", "Work", children, templateNamed("Bar") + properties));
        return find<CProgressBarNode>(menu, "Work");
    }
};

TEST_F(ProgressBarNodeTest, TheKnobMovesOrFillsWithTheValue)
{
    CProgressBarNode* bar = showBar("");
    ASSERT_NE(bar, nullptr);
    CBaseNode* knob = bar->getKnob();
    ASSERT_NE(knob, nullptr);
    ASSERT_NE(bar->getSlidingArea(), nullptr);
    const struct
    {
        s32 knobType;
        f32 value;
        f32 x, width;
    } cases[] = {
        // Half of 0..100 fills 150 of the 300 pixels from the area's start.
        {1, 50, 10, 150},
        {1, 0, 10, 0},
        {1, 100, 10, 300},
        // Moving: the knob's start travels over 300 - 20.
        {0, 50, 150, 20},
        {0, 0, 10, 20},
        {0, 100, 290, 20},
        {0, 12.5f, 45, 20},
    };
    for (const auto& c : cases)
    {
        knob->setBounds(core::CVector3d(20, 10, 0));
        bar->setKnobType(c.knobType);
        bar->setValue(c.value);
        EXPECT_FLOAT_EQ(knob->getPosition().x, c.x) << c.knobType << " " << c.value;
        EXPECT_FLOAT_EQ(knob->getBounds().x, c.width) << c.knobType << " " << c.value;
        EXPECT_EQ(knob->getPosition().y, 5.0f);
    }
    // Not rounded.
    bar->setValue(33.3f);
    EXPECT_FLOAT_EQ(knob->getPosition().x, 10.0f + 0.333f * 280.0f);

    // A vertical area moves the knob down.
    bar->setTemplateName(core::CNameId(core::CString("Tall")));
    bar->setValue(50);
    EXPECT_FLOAT_EQ(bar->getKnob()->getPosition().y, 10.0f + 0.5f * 280.0f);
    EXPECT_EQ(bar->getKnob()->getPosition().x, 0.0f);
}

TEST_F(ProgressBarNodeTest, TheRangeCannotBeEmptiedAndReadsBackFromAFile)
{
    CProgressBarNode* bar = showBar(prop("float", "MinValue", "200") + prop("float", "MaxValue", "300") +
                                    prop("float", "Value", "400") + prop("int", "KnobType", "1"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getMinValue(), 200.0f);
    EXPECT_EQ(bar->getMaxValue(), 300.0f);
    // Beyond the maximum: the maximum.
    EXPECT_EQ(bar->getValue(), 300.0f);
    EXPECT_EQ(bar->getKnobType(), 1);
    bar->setMaxValue(200);
    bar->setMinValue(300);
    EXPECT_EQ(bar->getMinValue(), 200.0f);
    EXPECT_EQ(bar->getMaxValue(), 300.0f);
    bar->setValue(150);
    EXPECT_EQ(bar->getValue(), 200.0f);
    EXPECT_EQ(bar->getKnob()->getBounds().x, 0.0f);
}

TEST_F(ProgressBarNodeTest, PartsBelowTheBarComeBeforeTheTemplateAndStayHeld)
{
    // Its own knob, the template's area.
    CProgressBarNode* bar = showBar(prop("int", "KnobType", "1"), hitNode("Knob", 0, 0, 5, 5));
    ASSERT_NE(bar, nullptr);
    CBaseNode* ownKnob = bar->findChild(core::CNameId(core::CString("Knob")), 1);
    ASSERT_NE(ownKnob, nullptr);
    EXPECT_EQ(bar->getKnob(), ownKnob);
    ASSERT_NE(bar->getSlidingArea(), nullptr);
    EXPECT_EQ(bar->getSlidingArea()->getParent()->getName(), core::CNameId(core::CString("frame")));
    EXPECT_EQ(ownKnob->getBounds().x, 150.0f);

    // The template applied again replaces the area it came from; the bar moves to the new one.
    CBaseNode* oldArea = bar->getSlidingArea();
    oldArea->addReference();
    bar->setTemplateName(core::CNameId(core::CString("Tall")));
    EXPECT_NE(bar->getSlidingArea(), oldArea);
    // Nobody but this test holds the area of the old template any more.
    EXPECT_EQ(oldArea->getParent(), nullptr);
    oldArea->release();

    // The knob taken out of the tree: the bar still holds a live node and updates it harmlessly.
    ownKnob->removeFromParent();
    bar->setValue(25);
    EXPECT_EQ(bar->getKnob(), ownKnob);
    EXPECT_EQ(ownKnob->getBounds().y, 75.0f);
}

TEST_F(ProgressBarNodeTest, OnlyTheBarItselfIsCopied)
{
    CProgressBarNode* bar = showBar(prop("float", "Value", "30") + prop("int", "KnobType", "1"));
    ASSERT_NE(bar, nullptr);
    CBaseNode* copy = bar->clone(nullptr, nullptr);
    CProgressBarNode* copied = nodeCast<CProgressBarNode>(copy);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->getValue(), 30.0f);
    EXPECT_EQ(copied->getKnobType(), 1);
    copy->release();

    // The base class makes no copies: callers get none.
    CBaseProgressBarNode* base = new CBaseProgressBarNode(content::SContentKey(), nullptr, nullptr);
    EXPECT_EQ(base->clone(nullptr, nullptr), nullptr);
    EXPECT_TRUE(base->isKindOf(5));
    EXPECT_FALSE(base->isKindOf(16));
    base->release();
}

} // namespace
