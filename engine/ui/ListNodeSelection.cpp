// The list node's index arithmetic, scrolling and selection, its keys, and what it does with the
// presses, hovers and value changes of its elements and parts.

#include <algorithm>

#include "engine/ui/CheckBoxNode.h"
#include "engine/ui/ListNode.h"
#include "engine/ui/SliderNode.h"
#include "engine/ui/UiNodeSupport.h"

namespace krv::scene
{

namespace
{

const core::CNameId& checkBoxName()
{
    static const core::CNameId name(core::CString("CheckBox"));
    return name;
}

} // namespace

// ---- Index arithmetic ----

s32 CListNode::wrapIndex(s32 index) const
{
    const s32 n = getItemsCount();
    if (n < 1)
    {
        return 0;
    }
    if (index >= 0 && index < n)
    {
        return index;
    }
    if (index >= n)
    {
        return m_circular ? index % n : n - 1;
    }
    return m_circular ? ((index % n) + n) % n : 0;
}

s32 CListNode::itemToSlot(s32 item) const
{
    const s32 n = getItemsCount();
    if (n == 0)
    {
        return -1;
    }
    const s32 e = static_cast<s32>(getElementCount());
    if (m_topItem + e < n || (m_topItem <= item && item < n))
    {
        return item - m_topItem;
    }
    // The window runs past the last item and goes on at item 0.
    const s32 w = (m_topItem + e) % n;
    if (item >= 0 && item < w)
    {
        return e + item - w;
    }
    return -1;
}

bool CListNode::isItemVisible(s32 item) const
{
    const s32 slot = itemToSlot(item);
    return slot >= 0 && slot < static_cast<s32>(getElementCount());
}

CListNode::SLines CListNode::computeLines() const
{
    SLines lines;
    switch (m_orientation)
    {
        case ORIENTATION_COLUMN:
            lines.visible = m_rows;
            lines.perLine = 1;
            break;
        case ORIENTATION_ROW:
            lines.visible = m_columns;
            lines.perLine = 1;
            break;
        case ORIENTATION_GRID_BY_COLUMNS:
            lines.visible = m_columns;
            lines.perLine = m_rows;
            break;
        case ORIENTATION_GRID_BY_ROWS:
            lines.visible = m_rows;
            lines.perLine = m_columns;
            break;
        default:
            lines.visible = 1;
            lines.perLine = 1;
            break;
    }
    const s32 n = getItemsCount();
    if (lines.perLine != 0)
    {
        lines.total = n / lines.perLine + (n % lines.perLine != 0 ? 1 : 0);
    }
    return lines;
}

s32 CListNode::clampTop(s32 top) const
{
    if (m_circular)
    {
        return wrapIndex(top);
    }
    if (getItemsCount() < 1 || m_rows * m_columns < 1 || top < 0)
    {
        return 0;
    }
    const SLines lines = computeLines();
    const s32 last = (lines.total - lines.visible) * lines.perLine;
    return top < last ? top : (last > 0 ? last : 0);
}

// ---- Scrolling and selection ----

void CListNode::scrollTo(s32 top)
{
    m_topItem = clampTop(top);
    if (static_cast<s32>(getElementCount()) >= getItemsCount())
    {
        m_topItem = 0;
    }
    updateItems();
    selectItem(m_selectedItem, false);
    updateSlider();
}

void CListNode::scrollToAndSelect(s32 item)
{
    scrollTo(item);
    selectItem(item, false);
}

CControlNode* CListNode::focusedElement() const
{
    // The recorded child is held without a reference: it is used only when it is still one of the
    // elements.
    CBaseNode* focused = getFocusedChild();
    return slotOf(focused) >= 0 ? nodeCast<CControlNode>(focused) : nullptr;
}

void CListNode::selectItem(s32 item, bool scrollIntoView)
{
    const s32 old = m_selectedItem;
    m_selectedItem = wrapIndex(item);
    const s32 slot = itemToSlot(m_selectedItem);
    if (slot >= 0 && slot < static_cast<s32>(getElementCount()))
    {
        CControlNode* element = nodeCast<CControlNode>(elementAt(slot));
        if (hasFocus() && element != nullptr && !element->hasFocus())
        {
            // The element that showed the selection gives focus up: the elements are no
            // siblings of each other to the focus requests, so nobody else would take it away.
            if (CControlNode* previous = focusedElement(); previous != nullptr && previous != element)
            {
                previous->setFocus(false);
            }
            element->setFocus(true);
        }
    }
    else
    {
        if (CControlNode* previous = focusedElement())
        {
            previous->setFocus(false);
        }
        if (scrollIntoView)
        {
            scrollTo(m_selectedItem);
        }
    }
    if (m_selectedItem != old)
    {
        post(new CEventSceneNotifyListSelect(this, m_selectedItem));
    }
}

bool CListNode::focusDefaultObject()
{
    // An element that is taking focus itself (a click on it) keeps it: the list gains focus
    // through that element's request, and the selection follows when the press arrives.
    if (CControlNode* element = focusedElement(); element != nullptr && element->hasFocus())
    {
        return true;
    }
    selectItem(m_selectedItem, true);
    return true;
}

void CListNode::updateSlider()
{
    if (m_slider == nullptr)
    {
        return;
    }
    const SLines lines = computeLines();
    if (lines.visible == 0 || lines.perLine == 0 || lines.total == 0)
    {
        return;
    }
    m_slider->setMinValue(0.0f);
    m_slider->setMaxValue(static_cast<f32>(lines.total));
    m_slider->setValue(static_cast<f32>(m_topItem / lines.perLine));
    m_slider->setPageSize(static_cast<f32>(lines.visible));
}

void CListNode::updatePrevNextButtons()
{
    if (m_circular)
    {
        return;
    }
    if (CControlNode* prev = nodeCast<CControlNode>(m_prevButton))
    {
        prev->setEnabled(m_topItem != 0);
    }
    if (CControlNode* next = nodeCast<CControlNode>(m_nextButton))
    {
        next->setEnabled(clampTop(m_topItem + 1) != m_topItem);
    }
}

void CListNode::post(CEvent* event)
{
    postEventToParent(EVENT_PHASE_SELF_THEN_PARENT, event);
    event->release();
}

// ---- Keys ----

bool CListNode::OnEventInputKeyDown(CEventInputKeyDown* event)
{
    s32 step = 0;
    const s32 key = event->keyCode;
    switch (m_orientation)
    {
        case ORIENTATION_COLUMN:
            step = key == CONTROL_KEY_UP ? -1 : (key == CONTROL_KEY_DOWN ? 1 : 0);
            break;
        case ORIENTATION_ROW:
            step = key == CONTROL_KEY_LEFT ? -1 : (key == CONTROL_KEY_RIGHT ? 1 : 0);
            break;
        case ORIENTATION_GRID_BY_COLUMNS:
            step = key == CONTROL_KEY_LEFT    ? -m_rows
                   : key == CONTROL_KEY_RIGHT ? m_rows
                   : key == CONTROL_KEY_UP    ? -1
                   : key == CONTROL_KEY_DOWN  ? 1
                                              : 0;
            break;
        default:
            step = key == CONTROL_KEY_LEFT    ? -1
                   : key == CONTROL_KEY_RIGHT ? 1
                   : key == CONTROL_KEY_UP    ? -m_columns
                   : key == CONTROL_KEY_DOWN  ? m_columns
                                              : 0;
            break;
    }
    if (step != 0)
    {
        const s32 next = wrapIndex(m_selectedItem + step);
        if (next != m_selectedItem)
        {
            selectItem(next, true);
            return true;
        }
    }
    // No step, or the end of the list: the arrow may leave the list.
    return CBaseListNode::OnEventInputKeyDown(event);
}

// ---- Elements and parts ----

bool CListNode::onElementPressPreview(CEventSceneNotifyPressPreview* event)
{
    return slotOf(event->node) >= 0;
}

bool CListNode::onElementPress(CEventSceneNotifyPress* event)
{
    CBaseNode* pressed = event->node;
    if (pressed == nullptr)
    {
        return false;
    }
    // Held: the notifications below may reach code that lets the list go.
    addReference();
    const s32 oldSelected = m_selectedItem;
    const s32 oldTop = m_topItem;
    const s32 step = m_orientation == ORIENTATION_GRID_BY_COLUMNS ? m_rows
                     : m_orientation == ORIENTATION_GRID_BY_ROWS  ? m_columns
                                                                  : 1;
    bool consumed = true;
    if (pressed == m_prevButton || pressed == m_nextButton)
    {
        const s32 top = clampTop(pressed == m_prevButton ? m_topItem - step : m_topItem + step);
        scrollTo(top);
        if (m_selectWhileListing)
        {
            selectItem(top, false);
        }
    }
    else if (const s32 slot = slotOf(pressed); slot >= 0)
    {
        const s32 item = wrapIndex(m_topItem + slot);
        if (item < getItemsCount())
        {
            m_selectedItem = item;
            post(new CEventSceneNotifyListItemPress(this, item, pressed->getName()));
        }
    }
    else if (const s32 owner = slotOf(pressed->getParent()); owner >= 0)
    {
        const s32 item = wrapIndex(m_topItem + owner);
        const CCheckBoxNode* checkBox = nodeCast<CCheckBoxNode>(pressed);
        if (checkBox != nullptr && pressed->getName() == checkBoxName())
        {
            setItemChecked(item, checkBox->isChecked());
            post(new CEventSceneNotifyListItemCheck(this, item, checkBox->isChecked()));
        }
        else if (item < getItemsCount())
        {
            m_selectedItem = item;
            post(new CEventSceneNotifyListItemPress(this, item, pressed->getName()));
        }
    }
    else
    {
        consumed = false;
    }
    if (consumed && (m_selectedItem != oldSelected || m_topItem != oldTop))
    {
        post(new CEventSceneNotifyValueChange(this));
    }
    release();
    return consumed;
}

bool CListNode::onElementHoverSet(CEventSceneNotifyHoverSet* event)
{
    const s32 slot = slotOf(event->newNode);
    if (slot < 0)
    {
        return false;
    }
    if (getItemsCount() > 0)
    {
        post(new CEventSceneNotifyListItemHoverSet(this, wrapIndex(m_topItem + slot)));
    }
    return true;
}

bool CListNode::onElementHoverKill(CEventSceneNotifyHoverKill* event)
{
    const s32 slot = slotOf(event->oldNode);
    if (slot < 0)
    {
        return false;
    }
    if (getItemsCount() > 0)
    {
        post(new CEventSceneNotifyListItemHoverKill(this, wrapIndex(m_topItem + slot)));
    }
    return true;
}

bool CListNode::onSliderChange(CEventSceneNotifyValueChange* event)
{
    if (m_slider == nullptr || event->node != m_slider)
    {
        return false;
    }
    const SLines lines = computeLines();
    // The slider's range is the list's lines, but a slider may carry any number from its file.
    const f32 value = m_slider->getValue();
    const f32 line = value > 0.0f ? std::min(value, static_cast<f32>(lines.total)) : 0.0f;
    scrollTo(static_cast<s32>(line) * lines.perLine);
    if (m_selectWhileListing)
    {
        // The new first item, as the scroll buttons select it: near the end of a list that does
        // not wrap the slider asks for more than the last full page shows.
        selectItem(m_topItem, false);
    }
    return true;
}

} // namespace krv::scene
