#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/SliderNode.h"
#include "tests/engine/ui/ControlTestSupport.h"

// Sliders in a shown scene: the knob formulas, dragging and clicking on the area, keys, the step
// buttons, and the announcements that reach the scene.

using namespace krv;
using namespace krv::scene;
using namespace krv::test;

namespace
{

class SliderNodeTest : public ControlSceneFixture
{
protected:
    void SetUp() override
    {
        ControlSceneFixture::SetUp();
        const std::string stepButtons =
            nodeElement("ControlNode", "NextButton", hitNode("face", 220, 0, 10, 20)) +
            nodeElement("ControlNode", "PrevButton", hitNode("face", 0, 0, 10, 20));
        useTemplates(nodeElement("BaseNode", "HSlider",
                                 hitNode("SlidingArea", 10, 0, 200, 20) + hitNode("Knob", 0, 0, 20, 20) +
                                     stepButtons) +
                     nodeElement("BaseNode", "VSlider",
                                 hitNode("SlidingArea", 0, 10, 20, 200) + hitNode("Knob", 0, 0, 20, 20)) +
                     nodeElement("BaseNode", "Face", hitNode("face", 0, 0, 50, 20)));
    }

    CSliderNode* showSlider(const std::string& properties = "")
    {
        CSceneNode* menu =
            showScene(nodeElement("SliderNode", "Volume", "",
                                  templateNamed("HSlider") + prop("string", "NavRightObjectName", "Other") +
                                      properties) +
                      nodeElement("ControlNode", "Other", "", templateNamed("Face") + position(0, 100)));
        return find<CSliderNode>(menu, "Volume");
    }
};

TEST_F(SliderNodeTest, TheKnobFollowsTheValueByKnobType)
{
    CSliderNode* slider = showSlider();
    ASSERT_NE(slider, nullptr);
    CBaseNode* knob = slider->getKnob();
    ASSERT_NE(knob, nullptr);
    ASSERT_NE(slider->getSlidingArea(), nullptr);
    // The area is 200 wide at x 10, the knob 20 wide before each case.
    const struct
    {
        s32 knobType;
        f32 pageSize, value;
        f32 x, width;
    } cases[] = {
        // Moving knob: its left edge travels over area width - knob width.
        {0, 0, 50, 100, 20},
        {0, 0, 0, 10, 20},
        {0, 0, 100, 190, 20},
        // Rounded to whole pixels: 10 + 180 x 0.333 = 69.94.
        {0, 0, 33.3f, 70, 20},
        // A page of a tenth: the travel is divided by 0.9.
        {0, 10, 50, 110, 20},
        // The page covers the range: the knob stays at the start.
        {0, 100, 50, 10, 20},
        // Filling knob.
        {1, 0, 25, 10, 50},
        {1, 0, 0, 10, 0},
        // Proportional knob: 10% of 200 is 20, raised to 25.
        {2, 10, 50, 110, 25},
        {2, 50, 50, 110, 100},
        {2, 10, 0, 10, 25},
        // Any other type leaves the knob.
        {7, 10, 80, 3, 20},
    };
    for (const auto& c : cases)
    {
        knob->setPosition(core::CVector3d(3, 0, 5));
        knob->setBounds(core::CVector3d(20, 20, 0));
        slider->setKnobType(c.knobType);
        slider->setPageSize(c.pageSize);
        slider->setValue(c.value);
        EXPECT_EQ(knob->getPosition().x, c.x) << c.knobType << " " << c.pageSize << " " << c.value;
        EXPECT_EQ(knob->getBounds().x, c.width) << c.knobType << " " << c.pageSize << " " << c.value;
        // Depth and the other axis are kept.
        EXPECT_EQ(knob->getPosition().z, 5.0f);
        EXPECT_EQ(knob->getBounds().y, 20.0f);
    }

    // The value of a point along the area (0 to 100).
    const struct
    {
        f32 areaLength, knobLength, position, ratio, value;
    } points[] = {
        {200, 20, 0, 0, 0},     {200, 20, 10, 0, 0},      {200, 20, 100, 0, 50}, {200, 20, 190, 0, 100},
        {200, 20, 250, 0, 100}, {200, 20, 100, 0.5f, 25}, {20, 20, 15, 0, 100},  {20, 20, 5, 0, 0},
    };
    for (const auto& p : points)
        EXPECT_FLOAT_EQ(slider->fractionFromPosition(p.areaLength, p.knobLength, p.position, p.ratio),
                        p.value)
            << p.areaLength << " " << p.knobLength << " " << p.position << " " << p.ratio;
}

TEST_F(SliderNodeTest, TheRangeKeepsTheValueInsideAndRefusesToTurnOver)
{
    CSliderNode* slider = showSlider();
    ASSERT_NE(slider, nullptr);
    slider->setValue(150);
    EXPECT_EQ(slider->getValue(), 100.0f);
    slider->setValue(-3);
    EXPECT_EQ(slider->getValue(), 0.0f);
    slider->setMinValue(100);
    slider->setMaxValue(0);
    EXPECT_EQ(slider->getMinValue(), 0.0f);
    EXPECT_EQ(slider->getMaxValue(), 100.0f);
    slider->setValue(80);
    slider->setMaxValue(60);
    EXPECT_EQ(slider->getValue(), 60.0f);
    slider->setMinValue(70);
    EXPECT_EQ(slider->getValue(), 60.0f);
    EXPECT_EQ(slider->getMinValue(), 0.0f);
    slider->setMinValue(20);
    slider->setValue(0);
    EXPECT_EQ(slider->getValue(), 20.0f);
    // Not a number is no value.
    slider->setValue(std::nanf(""));
    EXPECT_EQ(slider->getValue(), 20.0f);
    // Nothing of it was announced.
    settle();
    EXPECT_EQ(takeNotes(), "");
}

TEST_F(SliderNodeTest, ARangeAboveTheDefaultReadsBackFromAFile)
{
    CSliderNode* slider = showSlider(prop("float", "MinValue", "200") + prop("float", "MaxValue", "300") +
                                     prop("float", "Value", "250") + prop("float", "DeltaValue", "2") +
                                     prop("int", "KnobType", "1"));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->getMinValue(), 200.0f);
    EXPECT_EQ(slider->getMaxValue(), 300.0f);
    EXPECT_EQ(slider->getValue(), 250.0f);
    EXPECT_EQ(slider->getDeltaValue(), 2.0f);
    EXPECT_EQ(slider->getKnobType(), 1);
    // The filling knob is half the area.
    EXPECT_EQ(slider->getKnob()->getBounds().x, 100.0f);
}

TEST_F(SliderNodeTest, DraggingAndClickingOnTheAreaSetTheValue)
{
    CSliderNode* slider = showSlider();
    ASSERT_NE(slider, nullptr);
    // 50 pixels into the area: (50 - 10) / 180 of the range.
    EXPECT_TRUE(device->send(new CEventInputMouseLeftDown(60, 10)));
    EXPECT_NEAR(slider->getValue(), 22.22f, 0.01f);
    moveTo(150, 10);
    EXPECT_NEAR(slider->getValue(), 72.22f, 0.01f);
    // Off the area: nothing.
    moveTo(150, 50);
    EXPECT_NEAR(slider->getValue(), 72.22f, 0.01f);
    device->send(new CEventInputMouseLeftUp(150, 10));
    settle();
    EXPECT_EQ(takeNotes(), "68 Volume 68 Volume 67 Volume");
    // Moving without the button down changes nothing.
    moveTo(200, 10);
    settle();
    EXPECT_NEAR(slider->getValue(), 72.22f, 0.01f);
    EXPECT_EQ(takeNotes(), "");
    // The area's left edge itself gives the minimum (the hit test takes only inner points).
    slider->setValueFromPoint(core::CVector3d(10, 10, 0));
    EXPECT_EQ(slider->getValue(), 0.0f);
    slider->setValue(50);
    // Within half a knob of the start: the minimum.
    press(15, 10);
    EXPECT_EQ(slider->getValue(), 0.0f);
    EXPECT_EQ(takeNotes(), "68 Volume 67 Volume");
    // Pressed where the value is already: no change, no announcement.
    press(15, 10);
    EXPECT_EQ(takeNotes(), "67 Volume");
}

TEST_F(SliderNodeTest, KeysStepTheValueAndLeaveAtTheEnds)
{
    CSliderNode* slider = showSlider();
    ASSERT_NE(slider, nullptr);
    slider->setFocus(true);
    ASSERT_TRUE(slider->hasFocus());
    settle();
    takeNotes();
    EXPECT_TRUE(key(39));
    EXPECT_EQ(slider->getValue(), 55.0f);
    EXPECT_TRUE(key(37));
    EXPECT_TRUE(key(37));
    EXPECT_EQ(slider->getValue(), 45.0f);
    // Up and down are no steps on a horizontal area.
    key(38);
    EXPECT_EQ(slider->getValue(), 45.0f);
    EXPECT_TRUE(key(35));
    EXPECT_EQ(slider->getValue(), 100.0f);
    settle();
    EXPECT_EQ(takeNotes(), "68 Volume 68 Volume 68 Volume 68 Volume");
    // Right at the maximum: no change, and the arrow moves focus to the right-hand neighbour.
    key(39);
    settle();
    EXPECT_EQ(slider->getValue(), 100.0f);
    EXPECT_EQ(takeNotes(), "");
    EXPECT_FALSE(slider->hasFocus());
    EXPECT_TRUE(find<CControlNode>(manager->getActiveScene(), "Other")->hasFocus());
    slider->setFocus(true);
    EXPECT_TRUE(key(36));
    EXPECT_EQ(slider->getValue(), 0.0f);

    // A vertical area steps with up and down.
    slider->setTemplateName(core::CNameId(core::CString("VSlider")));
    EXPECT_FALSE(slider->isHorizontal());
    EXPECT_TRUE(key(38));
    EXPECT_EQ(slider->getValue(), 5.0f);
    EXPECT_TRUE(key(40));
    EXPECT_EQ(slider->getValue(), 0.0f);
}

TEST_F(SliderNodeTest, TheStepButtonsMoveTheValueAndThePressGoesOn)
{
    CSliderNode* slider = showSlider();
    ASSERT_NE(slider, nullptr);
    CControlNode* next = nodeCast<CControlNode>(slider->getNextButton());
    CControlNode* prev = nodeCast<CControlNode>(slider->getPrevButton());
    ASSERT_NE(next, nullptr);
    ASSERT_NE(prev, nullptr);
    EXPECT_TRUE(next->press());
    settle();
    EXPECT_EQ(slider->getValue(), 55.0f);
    EXPECT_EQ(takeNotes(), "67 NextButton 68 Volume");
    slider->setValue(0);
    EXPECT_TRUE(prev->press());
    settle();
    EXPECT_EQ(slider->getValue(), 0.0f);
    EXPECT_EQ(takeNotes(), "67 PrevButton");

    // Clicked: the slider hands the click to the button of its template.
    press(225, 10);
    EXPECT_EQ(slider->getValue(), 5.0f);
    EXPECT_EQ(takeNotes(), "67 NextButton 68 Volume");
}

TEST_F(SliderNodeTest, WithoutPartsKeysStillWorkAndPointsDoNothing)
{
    CSceneNode* menu = showScene(nodeElement("SliderNode", "Bare", "", templateNamed("Face")));
    CSliderNode* slider = find<CSliderNode>(menu, "Bare");
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->getKnob(), nullptr);
    slider->setValueFromPoint(core::CVector3d(10, 10, 0));
    EXPECT_EQ(slider->getValue(), 50.0f);
    slider->setFocus(true);
    EXPECT_TRUE(key(39));
    EXPECT_EQ(slider->getValue(), 55.0f);
}

} // namespace
