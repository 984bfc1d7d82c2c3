#include <gtest/gtest.h>

#include <string>

#include "engine/properties/PropertyTypesComposite.h"
#include "engine/ui/CheckBoxNode.h"
#include "engine/ui/ListNode.h"
#include "engine/ui/SliderNode.h"
#include "engine/ui/TextNode.h"
#include "tests/engine/properties/PropertyXmlSupport.h"
#include "tests/engine/ui/ControlTestSupport.h"

// Lists in a shown scene: the index arithmetic, the elements and how they show the items, and
// what the player does with them (presses, check boxes, keys, hover, the scroll buttons and the
// slider) with the notifications that reach the scene.

using namespace krv;
using namespace krv::scene;
using namespace krv::test;
using krv::core::CNameId;
using krv::core::CString;
using krv::core::CStringW;

namespace
{

std::string narrowText(const CStringW& text)
{
    return std::string(text.cStr(), text.cStr() + text.length());
}

class ListNodeTest : public ControlSceneFixture
{
protected:
    void SetUp() override
    {
        ControlSceneFixture::SetUp();
        // An element of 100 x 10: a face to click, two text columns with a sprite named "Text"
        // between them (no column), and a check box at its right end.
        const std::string element = nodeElement(
            "ControlNode", "Element",
            hitNode("face", 0, 0, 80, 10) + nodeElement("TextNode", "Text", "", bounds(40, 10)) +
                nodeElement("SpriteNode", "Text") + nodeElement("TextNode", "Text", "", bounds(40, 10)) +
                nodeElement("CheckBoxNode", "CheckBox", "", templateNamed("Box") + position(90, 0)),
            bounds(100, 10));
        useTemplates(
            nodeElement("BaseNode", "Box", hitNode("box", 0, 0, 10, 10)) +
            nodeElement("BaseNode", "Face", hitNode("face", 0, 0, 10, 10)) +
            nodeElement("BaseNode", "VBar",
                        hitNode("SlidingArea", 0, 0, 10, 30) + hitNode("Knob", 0, 0, 10, 10)) +
            nodeElement(
                "BaseNode", "List",
                element +
                    nodeElement("ControlNode", "PrevButton", "", templateNamed("Face") + position(110, 0)) +
                    nodeElement("ControlNode", "NextButton", "", templateNamed("Face") + position(110, 20)) +
                    nodeElement("SliderNode", "Slider", "", templateNamed("VBar") + position(130, 0))));
    }

    CListNode* showList(const std::string& properties = "", s32 items = 5)
    {
        CSceneNode* menu =
            showScene(nodeElement("ListNode", "Levels", "",
                                  templateNamed("List") + bounds(100, 30) +
                                      prop("string", "NavDownObjectName", "Other") + properties) +
                      nodeElement("ControlNode", "Other", "", templateNamed("Face") + position(0, 200)));
        CListNode* list = find<CListNode>(menu, "Levels");
        if (list == nullptr)
            return nullptr;
        core::CArray<CStringW> strings;
        for (s32 i = 0; i < items; ++i)
            strings.pushBack(CStringW(std::u16string(1, static_cast<char16_t>(u'a' + i)).c_str()));
        list->setStrings(strings);
        for (s32 i = 0; i < items; ++i)
            list->setItemText(i, 1, CStringW(std::u16string(1, static_cast<char16_t>(u'A' + i)).c_str()));
        list->updateItems();
        settle();
        takeNotes();
        return list;
    }

    // What the elements show: column 0 of each, "-" for an invisible element.
    static std::string shown(CListNode* list)
    {
        std::string text;
        for (u32 i = 0; i < list->getElementsCount(); ++i)
        {
            CBaseNode* element = list->getElement(static_cast<s32>(i));
            text += text.empty() ? "" : " ";
            CTextNode* column = nodeCast<CTextNode>(element->getChild(1));
            text += element->isVisible() && column != nullptr ? narrowText(column->getText()) : "-";
        }
        return text;
    }

    // A grid of the element's size that fits the bounds, in the orientation.
    static void shape(CListNode* list, f32 w, f32 h, s32 orientation, bool circular, s32 items)
    {
        list->setBounds(core::CVector3d(w, h, 0));
        list->setCircular(circular);
        list->setMode(orientation);
        list->setItemsCount(items);
    }
};

TEST_F(ListNodeTest, TheIndexArithmeticFollowsTheWrapAndClampRules)
{
    CListNode* list = showList();
    ASSERT_NE(list, nullptr);

    const struct
    {
        bool circular;
        s32 items, index, wrapped;
    } wraps[] = {
        {true, 0, 5, 0},  {true, 5, 3, 3},  {true, 5, 7, 2},  {true, 5, -1, 4},  {true, 5, -5, 0},
        {true, 5, -6, 4}, {false, 5, 7, 4}, {false, 5, 5, 4}, {false, 5, -1, 0}, {false, 5, 0, 0},
    };
    for (const auto& w : wraps)
    {
        shape(list, 100, 30, 0, w.circular, w.items);
        EXPECT_EQ(list->wrapIndex(w.index), w.wrapped) << w.circular << " " << w.items << " " << w.index;
    }

    // Three elements over five items, circular.
    const struct
    {
        s32 top, item, slot;
    } slots[] = {
        {0, 2, 2},  {0, 4, 4},  {4, 4, 0}, {4, 0, 1}, {4, 1, 2},
        {4, 2, -1}, {4, 3, -1}, {3, 3, 0}, {3, 0, 2}, {3, 1, -1},
    };
    shape(list, 100, 30, 0, true, 5);
    ASSERT_EQ(list->getElementsCount(), 3u);
    for (const auto& s : slots)
    {
        list->scrollTo(s.top);
        ASSERT_EQ(list->getTopItem(), s.top);
        EXPECT_EQ(list->itemToSlot(s.item), s.slot) << s.top << " " << s.item;
        EXPECT_EQ(list->isItemVisible(s.item), s.slot >= 0 && s.slot < 3) << s.top << " " << s.item;
    }
    list->setItemsCount(0);
    EXPECT_EQ(list->itemToSlot(0), -1);

    const struct
    {
        f32 w, h;
        s32 orientation, items;
        s32 visible, perLine, total;
    } lines[] = {
        {100, 30, 0, 10, 3, 1, 10}, {400, 10, 1, 10, 4, 1, 10}, {300, 20, 2, 7, 3, 2, 4},
        {300, 20, 3, 7, 2, 3, 3},   {300, 20, 3, 6, 2, 3, 2},   {100, 30, 0, 0, 3, 1, 0},
    };
    for (const auto& l : lines)
    {
        shape(list, l.w, l.h, l.orientation, false, l.items);
        const CListNode::SLines got = list->computeLines();
        EXPECT_EQ(got.visible, l.visible) << l.orientation << " " << l.items;
        EXPECT_EQ(got.perLine, l.perLine) << l.orientation << " " << l.items;
        EXPECT_EQ(got.total, l.total) << l.orientation << " " << l.items;
    }

    const struct
    {
        f32 w, h;
        s32 orientation;
        bool circular;
        s32 items, top, clamped;
    } tops[] = {
        {100, 30, 0, false, 10, -1, 0}, {100, 30, 0, false, 10, 5, 5},   {100, 30, 0, false, 10, 7, 7},
        {100, 30, 0, false, 10, 8, 7},  {100, 30, 0, false, 10, 100, 7}, {300, 20, 2, false, 7, 1, 1},
        {300, 20, 2, false, 7, 3, 2},   {100, 30, 0, true, 10, 12, 2},   {100, 30, 0, true, 10, -1, 9},
        {100, 30, 0, false, 0, 3, 0},   {100, 30, 0, false, 2, 1, 0},
    };
    for (const auto& t : tops)
    {
        shape(list, t.w, t.h, t.orientation, t.circular, t.items);
        EXPECT_EQ(list->clampTop(t.top), t.clamped) << t.orientation << " " << t.circular << " " << t.top;
    }
}

TEST_F(ListNodeTest, TheElementsFitTheBoundsAndShowTheirItems)
{
    CListNode* list = showList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getElementsCount(), 3u);
    EXPECT_EQ(list->getElement(2)->getName(), CNameId(CString("Element2")));
    EXPECT_EQ(list->getElementPosition(2), core::CVector3d(0, 20, 0));
    EXPECT_EQ(list->getElementSize().x, 100.0f);
    EXPECT_EQ(list->getElementSize().y, 10.0f);
    // The pattern itself is hidden and takes no hits; its copies do.
    EXPECT_FALSE(list->getElementPrototype()->isVisible());
    EXPECT_FALSE(list->getElementPrototype()->getCanBeHit());
    EXPECT_TRUE(list->getElement(0)->getCanBeHit());
    EXPECT_EQ(shown(list), "a b c");
    // The second text node named "Text" shows column 1; the sprite between them is no part.
    CTextNode* second = nodeCast<CTextNode>(list->getElement(1)->getChild(3));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getText(), CStringW(u"B"));

    // 35 high still holds three.
    list->setBounds(core::CVector3d(100, 35, 0));
    list->setMode(0);
    EXPECT_EQ(list->getElementsCount(), 3u);
    // A gap of half an element after the first.
    list->setSeparationItemIndex(0);
    list->setSeparatorWidth(0.5f);
    list->layoutElements();
    EXPECT_EQ(list->getElementPosition(1), core::CVector3d(0, 15, 0));
    EXPECT_EQ(list->getElementPosition(2), core::CVector3d(0, 25, 0));

    // Circular with five items from item 4: 4, 0, 1. Circular switched off only stores; the next
    // refresh shows item 4 alone.
    list->scrollTo(4);
    EXPECT_EQ(shown(list), "e a b");
    list->setCircular(false);
    EXPECT_EQ(shown(list), "e a b");
    list->updateItems();
    EXPECT_EQ(shown(list), "e - -");

    // As many elements as items: nothing repeats and the first item stays 0.
    list->setCircular(true);
    list->setItemsCount(3);
    list->scrollTo(2);
    EXPECT_EQ(list->getTopItem(), 0);
    EXPECT_EQ(shown(list), "a b c");

    // A new orientation builds new elements: one row of one 100-wide element.
    CBaseNode* before = list->getElement(0);
    before->addReference();
    list->setMode(1);
    EXPECT_EQ(list->getElementsCount(), 1u);
    EXPECT_EQ(before->getParent(), nullptr);
    before->release();
    // Out of range: one column.
    list->setMode(9);
    EXPECT_EQ(list->getMode(), 0);

    // Broken sizes make no elements: an element without height, or a grid far too large.
    list->getElementPrototype()->setBounds(core::CVector3d(100, 0, 0));
    list->setMode(0);
    EXPECT_EQ(list->getElementsCount(), 0u);
    list->getElementPrototype()->setBounds(core::CVector3d(0.001f, 0.001f, 0));
    list->setBounds(core::CVector3d(1000, 1000, 0));
    list->setMode(2);
    EXPECT_EQ(list->getElementsCount(), 0u);
    list->setItemsCount(1000000000);
    EXPECT_EQ(list->getItemsCount(), CListNode::MAX_ITEMS);
}

TEST_F(ListNodeTest, PressingAnElementSelectsItAndItsCheckBoxChecksTheItem)
{
    CListNode* list = showList();
    ASSERT_NE(list, nullptr);
    list->scrollTo(3);
    settle();
    takeNotes();
    // Element 1 shows item 4.
    press(10, 15);
    EXPECT_EQ(list->getSelectedItem(), 4);
    // Posted during the delivery of the element's press, the list's notifications come out last
    // posted first.
    EXPECT_EQ(takeNotes(), "68 Levels 70 Levels 4 Element1");
    EXPECT_TRUE(nodeCast<CControlNode>(list->getElement(1))->hasFocus());

    // The check box of element 2 (item 0): the item is checked, the selection stays.
    press(95, 25);
    EXPECT_TRUE(list->isItemChecked(0));
    EXPECT_EQ(list->getSelectedItem(), 4);
    EXPECT_EQ(takeNotes(), "71 Levels 0 on 68 CheckBox");
    // Scrolled, the check state goes with the item.
    list->scrollTo(0);
    CCheckBoxNode* box = find<CCheckBoxNode>(list->getElement(0), "CheckBox");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isChecked());

    // An element that shows no item is invisible and takes no press.
    list->setCircular(false);
    list->setItemsCount(2);
    settle();
    takeNotes();
    EXPECT_FALSE(list->getElement(2)->isVisible());
    press(10, 25);
    EXPECT_EQ(takeNotes(), "");
}

TEST_F(ListNodeTest, ArrowKeysMoveTheSelectionAndScrollItIntoView)
{
    CListNode* list = showList();
    ASSERT_NE(list, nullptr);
    list->setFocus(true);
    ASSERT_TRUE(list->hasFocus());
    EXPECT_TRUE(nodeCast<CControlNode>(list->getElement(0))->hasFocus());
    EXPECT_TRUE(key(40));
    EXPECT_TRUE(key(40));
    settle();
    EXPECT_EQ(takeNotes(), "69 Levels 1 69 Levels 2");
    EXPECT_TRUE(nodeCast<CControlNode>(list->getElement(2))->hasFocus());
    EXPECT_FALSE(nodeCast<CControlNode>(list->getElement(0))->hasFocus());
    // Off the bottom: the list scrolls to the new item (circular: it shows 3, 4, 0).
    EXPECT_TRUE(key(40));
    settle();
    EXPECT_EQ(list->getSelectedItem(), 3);
    EXPECT_EQ(list->getTopItem(), 3);
    EXPECT_EQ(shown(list), "d e a");
    EXPECT_EQ(takeNotes(), "69 Levels 3");
    // Up from 0 wraps to the last item.
    list->setSelectedItem(0);
    EXPECT_TRUE(key(38));
    EXPECT_EQ(list->getSelectedItem(), 4);
    // Left and right are no steps in a column: they pass on.
    EXPECT_FALSE(key(39));

    // Not circular, at the last item: Down leaves the list for its NavDown neighbour.
    list->setCircular(false);
    list->setItemsCount(10);
    list->setSelectedItem(9);
    EXPECT_EQ(list->getTopItem(), 7);
    settle();
    takeNotes();
    EXPECT_TRUE(key(40));
    settle();
    EXPECT_EQ(list->getSelectedItem(), 9);
    EXPECT_EQ(takeNotes(), "");
    EXPECT_TRUE(find<CControlNode>(manager->getActiveScene(), "Other")->hasFocus());
}

TEST_F(ListNodeTest, ScrollButtonsAndTheSliderMoveTheFirstItem)
{
    CListNode* list =
        showList(prop("bool", "Circular", "false") + prop("bool", "IsSelectWhileListingOn", "true"), 10);
    ASSERT_NE(list, nullptr);
    CControlNode* prev = nodeCast<CControlNode>(list->getPrevButton());
    CControlNode* next = nodeCast<CControlNode>(list->getNextButton());
    CSliderNode* slider = list->getSlider();
    ASSERT_NE(prev, nullptr);
    ASSERT_NE(next, nullptr);
    ASSERT_NE(slider, nullptr);
    EXPECT_FALSE(prev->isEnabled());
    EXPECT_TRUE(next->isEnabled());
    EXPECT_EQ(slider->getMaxValue(), 10.0f);
    EXPECT_EQ(slider->getPageSize(), 3.0f);

    // Next: one item on, which selecting while listing also selects.
    press(115, 25);
    EXPECT_EQ(list->getTopItem(), 1);
    EXPECT_EQ(list->getSelectedItem(), 1);
    EXPECT_EQ(takeNotes(), "68 Levels 69 Levels 1");
    EXPECT_TRUE(prev->isEnabled());
    EXPECT_EQ(slider->getValue(), 1.0f);

    // The slider dragged to the bottom: the list stops at the last full page.
    press(135, 28);
    EXPECT_EQ(list->getTopItem(), 7);
    EXPECT_EQ(list->getSelectedItem(), 7);
    EXPECT_FALSE(next->isEnabled());
    EXPECT_EQ(shown(list), "h i j");
    EXPECT_EQ(takeNotes(), "69 Levels 7 67 Slider");
    // Halfway: q = 15 - 5, 10 x 0.7 / 20 of the range of 10 lines.
    press(135, 15);
    EXPECT_EQ(list->getTopItem(), 3);
    press(115, 5);
    EXPECT_EQ(list->getTopItem(), 2);

    // A circular list leaves its buttons alone.
    list->setCircular(true);
    prev->setEnabled(false);
    list->scrollTo(0);
    EXPECT_FALSE(prev->isEnabled());
    EXPECT_TRUE(next->isEnabled());
}

TEST_F(ListNodeTest, HoverOverAnElementIsReportedWithItsItem)
{
    CListNode* list = showList();
    ASSERT_NE(list, nullptr);
    list->scrollTo(4);
    settle();
    takeNotes();
    moveTo(10, 15);
    moveTo(10, 100);
    settle();
    EXPECT_EQ(takeNotes(), "72 Levels 0 73 Levels 0");
    // Without items nothing is reported.
    list->setItemsCount(0);
    moveTo(10, 5);
    settle();
    EXPECT_EQ(takeNotes().find("72"), std::string::npos);
}

TEST_F(ListNodeTest, TheElementsAreNeitherSavedNorCopied)
{
    CListNode* list = showList();
    ASSERT_NE(list, nullptr);
    list->setItemChecked(1, true);
    CWrittenXml written;
    ASSERT_TRUE(list->writeXml(written.writer));
    const std::string xml = narrow(written.units());
    EXPECT_EQ(xml.find("ElementContainer"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("Element0"), std::string::npos) << xml;
    EXPECT_NE(xml.find("\"ItemsCount\" Value=\"5\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("Strings"), std::string::npos) << xml;

    CBaseNode* copy = list->clone(nullptr, nullptr);
    CListNode* copied = nodeCast<CListNode>(copy);
    ASSERT_NE(copied, nullptr);
    // Its own container, empty until its template is applied; the items with their state.
    EXPECT_EQ(copied->getChildCount(), 1u);
    EXPECT_EQ(copied->getElementsCount(), 0u);
    EXPECT_EQ(copied->getItemsCount(), 5);
    EXPECT_EQ(copied->getItemText(4, 1), CStringW(u"E"));
    EXPECT_TRUE(copied->isItemChecked(1));
    copy->release();

    // Item access outside the items reads neutral values and changes nothing.
    list->setItemText(9, 0, CStringW(u"x"));
    EXPECT_EQ(list->getItemText(9, 0), CStringW());
    EXPECT_EQ(list->getItemText(0, 7), CStringW());
    EXPECT_EQ(list->getItemImage(0, 0), nullptr);
    EXPECT_EQ(list->getItemTemplateName(-1).getId(), -1);
    EXPECT_FALSE(list->isItemEnabled(5));
    list->removeItem(7);
    EXPECT_EQ(list->getItemsCount(), 5);
    list->removeItem(0);
    list->insertItem(4);
    EXPECT_EQ(list->getItemsCount(), 5);
    EXPECT_EQ(list->getItemText(0, 0), CStringW(u"b"));
    EXPECT_EQ(list->getItemText(4, 0), CStringW());
}

} // namespace
