// The list node's class information, properties, items and elements: the grid of elements, their
// layout and the refresh that fills them from the items.

#include "engine/ui/ListNode.h"

#include <cmath>

#include "engine/core/Logger.h"
#include "engine/properties/PropertyCollection.h"
#include "engine/properties/PropertyFactory.h"
#include "engine/properties/PropertyTypesComposite.h"
#include "engine/ui/CheckBoxNode.h"
#include "engine/ui/SpriteNode.h"
#include "engine/ui/TextNode.h"
#include "engine/ui/UiNodeSupport.h"

namespace krv::scene
{

namespace
{

// The property table's lambdas get the object by its base type. The cast is unchecked, so it must
// only be handed a CListNode; the table comes from the list's own getPropertyAccessors.
CListNode* listNode(IObjectWithProperties* object)
{
    return static_cast<CListNode*>(object);
}

const CListNode* listNode(const IObjectWithProperties* object)
{
    return static_cast<const CListNode*>(object);
}

struct SElementPartNames
{
    core::CNameId text{core::CString("Text")};
    core::CNameId image{core::CString("Image")};
    core::CNameId checkBox{core::CString("CheckBox")};
};

const SElementPartNames& elementPartNames()
{
    static const SElementPartNames names;
    return names;
}

// How many elements of `elementLength` fit `listLength`, truncated; 0 for an element without
// length, and no more than the limit (a broken size must not make millions of elements).
s32 elementsThatFit(f32 listLength, f32 elementLength)
{
    // Written as negated comparisons so that a NaN length, for which > is false, also gives 0 and
    // never reaches the division.
    if (!(elementLength > 0.0f) || !(listLength > 0.0f))
    {
        return 0;
    }
    const f32 count = std::floor(listLength / elementLength);
    // One more than the limit stands for "too many", which computeGrid then detects by its
    // product. The comparison is made on the float because converting a value too large for s32 is
    // undefined.
    return count > static_cast<f32>(CListNode::MAX_ELEMENTS) ? CListNode::MAX_ELEMENTS + 1
                                                             : static_cast<s32>(count);
}

} // namespace

CListNode::CListNode(const content::SContentKey& key, CBaseNode* parent, CSceneManager* sceneManager)
    : CBaseListNode(key, parent, sceneManager)
{
}

const core::CStringW& CListNode::getClassName() const
{
    static const core::CStringW name(u"ListNode");
    return name;
}

CBaseNode* CListNode::clone(CBaseNode* parent, CSceneManager* sceneManager)
{
    return cloneAs<CListNode>(parent, sceneManager);
}

void CListNode::copyFrom(const CBaseNode* source, CSceneManager* sceneManager)
{
    if (source == nullptr || source == this)
    {
        return;
    }
    CBaseListNode::copyFrom(source, sceneManager);
    if (const CListNode* other = nodeCast<CListNode>(source))
    {
        m_topItem = other->m_topItem;
        m_separationItemIndex = other->m_separationItemIndex;
        m_separatorWidth = other->m_separatorWidth;
    }
}

void CListNode::applyTemplate()
{
    if (getSceneManager() == nullptr)
    {
        return;
    }
    CBaseListNode::applyTemplate();
    // Also without a pattern: the elements of an earlier template go with it.
    scanParts();
    // The order counts: scanParts records where the parts sit in the pattern, rebuildElements
    // clones the pattern, and updateItems uses the recorded places on the clones.
    rebuildElements();
    updateItems();
}

// Records by index which direct children of the pattern show texts and which show images. Counted
// from 0, the k-th match shows column k of an item: children Text, Image, Text give text indices 0
// and 2 and image index 1. updateItems uses these indices on the clones, so it relies on a clone
// keeping the pattern's child order.
void CListNode::scanParts()
{
    m_textPartIndices.clear();
    m_imagePartIndices.clear();
    if (m_elementPrototype == nullptr)
    {
        return;
    }
    const SElementPartNames& names = elementPartNames();
    for (u32 i = 0; i < m_elementPrototype->getChildCount(); ++i)
    {
        const CBaseNode* child = m_elementPrototype->getChild(i);
        if (child->getName() == names.text && isNodeOfType<CTextNode>(child))
        {
            m_textPartIndices.pushBack(static_cast<s32>(i));
        }
        else if (child->getName() == names.image && isNodeOfType<CSpriteNode>(child))
        {
            m_imagePartIndices.pushBack(static_cast<s32>(i));
        }
    }
}

// ---- Elements ----

void CListNode::computeGrid()
{
    if (m_elementPrototype != nullptr)
    {
        const core::CVector3d& size = m_elementPrototype->getBounds();
        m_columns = elementsThatFit(getBounds().x, size.x);
        m_rows = elementsThatFit(getBounds().y, size.y);
    }
    // A single column or row is forced after the fit, so a column list 100 wide still shows
    // elements 120 wide, where the fit alone gives 0 columns.
    if (m_orientation == ORIENTATION_COLUMN)
    {
        m_columns = 1;
    }
    else if (m_orientation == ORIENTATION_ROW)
    {
        m_rows = 1;
    }
    // The product is taken in 64 bits, as both counts can be one past the limit. Setting both to 0
    // makes rebuildElements create nothing, instead of a partly filled grid.
    if (static_cast<s64>(m_columns) * m_rows > MAX_ELEMENTS)
    {
        core::logLine(core::LogWarning,
                      "List \"%s\": its element is too small for its size; it shows no elements",
                      getName().str().cStr());
        m_columns = 0;
        m_rows = 0;
    }
}

void CListNode::rebuildElements()
{
    computeGrid();
    m_elementContainer->removeAllChildren();
    if (m_elementPrototype != nullptr)
    {
        const s32 count = m_rows * m_columns;
        for (s32 i = 0; i < count; ++i)
        {
            CBaseNode* element = m_elementPrototype->clone(m_elementContainer, getSceneManager());
            if (element == nullptr)
            {
                // A pattern that makes no copies (an abstract class) shows nothing.
                break;
            }
            element->setName(core::CNameId(core::CString("Element") + core::CString(i)));
            element->setVisible(true);
            element->setCanBeHit(true);
        }
    }
    layoutElements();
}

void CListNode::layoutElements()
{
    if (m_elementPrototype == nullptr)
    {
        return;
    }
    const f32 w = m_elementPrototype->getBounds().x;
    const f32 h = m_elementPrototype->getBounds().y;
    const s32 needed = m_rows * m_columns;
    // rebuildElements can stop early when a clone fails. The grid then has slots without an
    // element to place, so nothing is laid out.
    if (static_cast<s32>(getElementCount()) < needed)
    {
        return;
    }
    auto place = [this](s32 slot, f32 x, f32 y)
    {
        CBaseNode* element = elementAt(slot);
        element->setPosition(core::CVector3d(x, y, element->getPosition().z));
    };
    switch (m_orientation)
    {
        case ORIENTATION_COLUMN:
        {
            f32 y = 0.0f;
            for (s32 i = 0; i < m_rows; ++i)
            {
                place(i, 0.0f, y);
                y += h;
                // The gap follows the slot with this index and is measured in element heights.
                // With height 20, index 1 and width 0.5 the elements stand at 0, 20, 50 and 70. A
                // negative index matches no slot, so there is no gap.
                if (i == m_separationItemIndex)
                {
                    y += m_separatorWidth * h;
                }
            }
            break;
        }
        case ORIENTATION_ROW:
        {
            f32 x = 0.0f;
            for (s32 i = 0; i < m_columns; ++i)
            {
                place(i, x, 0.0f);
                x += w;
                if (i == m_separationItemIndex)
                {
                    x += m_separatorWidth * w;
                }
            }
            break;
        }
        case ORIENTATION_GRID_BY_COLUMNS:
            for (s32 c = 0; c < m_columns; ++c)
            {
                for (s32 r = 0; r < m_rows; ++r)
                {
                    // Slots run down a column first: with 3 rows, slot 5 is row 2 of column 1 (2 +
                    // 1 * 3) and goes to (w, 2h).
                    place(r + c * m_rows, static_cast<f32>(c) * w, static_cast<f32>(r) * h);
                }
            }
            break;
        // Any other orientation fills row by row: with 4 columns, slot 5 is column 1 of row 1 (1 +
        // 1 * 4). The separator has no effect in either grid.
        default:
            for (s32 r = 0; r < m_rows; ++r)
            {
                for (s32 c = 0; c < m_columns; ++c)
                {
                    place(c + r * m_columns, static_cast<f32>(c) * w, static_cast<f32>(r) * h);
                }
            }
            break;
    }
}

// Fills the elements from the items their slots now show and hides the slots without one. Setters
// such as setItemText only change the stored item, so a caller has to run this afterwards for the
// change to show.
void CListNode::updateItems()
{
    const s32 n = getItemsCount();
    const s32 e = static_cast<s32>(getElementCount());
    const s32 selectedSlot = itemToSlot(m_selectedItem);
    const SElementPartNames& names = elementPartNames();
    // Held: a template applied to an element may send events that reach the game.
    addReference();
    for (s32 i = 0; i < e; ++i)
    {
        CBaseNode* element = elementAt(i);
        if (element == nullptr)
        {
            break;
        }
        s32 t = m_topItem + i;
        // A circular list wraps only while it has more items than elements, so no item shows
        // twice. With 5 items, 3 elements and top item 4, the slots show items 4, 0 and 1. As e <
        // n holds here, n is not 0 and the modulo is defined.
        if (t >= n && m_circular && e < n)
        {
            t %= n;
        }
        if (t < 0 || t >= n)
        {
            element->setVisible(false);
            continue;
        }
        element->setVisible(true);
        const SListItem& item = *m_items[static_cast<u32>(t)];
        CControlNode* control = nodeCast<CControlNode>(element);
        if (control != nullptr)
        {
            // The template comes before the content, so that the parts looked up below are those
            // the element has with this item's template.
            control->setTemplateName(item.templateName);
        }
        for (u32 k = 0; k < m_textPartIndices.size(); ++k)
        {
            if (CTextNode* text =
                    nodeCast<CTextNode>(element->getChild(static_cast<u32>(m_textPartIndices[k]))))
            {
                // Columns the item does not have are emptied, since the element may still show the
                // text of the item it held before.
                text->setText(k < item.texts.size() ? item.texts[k] : core::CStringW());
                // Laid out again even when the text is the same.
                text->setWordWrap(text->getWordWrap());
            }
        }
        for (u32 k = 0; k < m_imagePartIndices.size(); ++k)
        {
            if (CSpriteNode* image =
                    nodeCast<CSpriteNode>(element->getChild(static_cast<u32>(m_imagePartIndices[k]))))
            {
                image->setAtlasTexture(k < item.images.size() ? item.images[k] : nullptr);
            }
        }
        if (control != nullptr)
        {
            control->setEnabled(item.enabled);
        }
        if (i == selectedSlot)
        {
            element->setChildrenState(stateFocus(), &getFallbackState);
        }
        if (CCheckBoxNode* checkBox = findPart<CCheckBoxNode>(element, names.checkBox))
        {
            checkBox->setChecked(item.isChecked);
        }
    }
    layoutElements();
    updateSlider();
    updatePrevNextButtons();
    // This can be the last reference, so it has to remain the final statement.
    release();
}

core::CVector3d CListNode::getElementPosition(s32 slot) const
{
    const CBaseNode* element = elementAt(slot);
    return element != nullptr ? element->getPosition() : core::CVector3d();
}

core::CVector2d CListNode::getElementSize() const
{
    if (m_elementPrototype == nullptr)
    {
        return core::CVector2d();
    }
    return core::CVector2d(m_elementPrototype->getBounds().x, m_elementPrototype->getBounds().y);
}

// ---- Items ----

void CListNode::setItemsCount(s32 count)
{
    if (count < 0)
    {
        count = 0;
    }
    if (count > MAX_ITEMS)
    {
        core::logLine(core::LogWarning, "List \"%s\": %d items asked for; it keeps %d",
                      getName().str().cStr(), static_cast<int>(count), static_cast<int>(MAX_ITEMS));
        count = MAX_ITEMS;
    }
    // Items are added and removed at the end, so those that stay keep their index and data. The
    // list owns them: going from 5 to 3 deletes item 4, then item 3, each before its pointer is
    // erased.
    while (getItemsCount() < count)
    {
        m_items.pushBack(new SListItem());
    }
    while (getItemsCount() > count)
    {
        delete m_items[m_items.size() - 1];
        m_items.erase(m_items.size() - 1);
    }
    itemsChanged();
}

void CListNode::removeItem(s32 item)
{
    if (itemAt(item) == nullptr)
    {
        return;
    }
    delete m_items[static_cast<u32>(item)];
    m_items.erase(static_cast<u32>(item));
    itemsChanged();
}

void CListNode::insertItem(s32 item)
{
    // An index equal to the count is allowed and appends. A list at the limit ignores the call
    // without a log line, unlike setItemsCount.
    if (item < 0 || item > getItemsCount() || getItemsCount() >= MAX_ITEMS)
    {
        return;
    }
    m_items.insert(new SListItem(), static_cast<u32>(item));
    scrollTo(m_topItem);
}

// Brings scroll position, elements, selection and slider back in line after the number of items
// changed. The top item is corrected first because updateItems reads it.
void CListNode::itemsChanged()
{
    m_topItem = clampTop(m_topItem);
    // When all items fit, the list starts at its first one: 8 elements and 5 items give top item
    // 0.
    if (static_cast<s32>(getElementCount()) >= getItemsCount())
    {
        m_topItem = 0;
    }
    updateItems();
    selectItem(m_selectedItem, false);
    updateSlider();
}

void CListNode::setItemText(s32 item, s32 column, const core::CStringW& text)
{
    SListItem* entry = itemAt(item);
    if (entry == nullptr || column < 0)
    {
        return;
    }
    // Columns up to the one asked for are created empty: column 2 on an item without texts leaves
    // columns 0 and 1 empty and stores the text as the third.
    while (entry->texts.size() <= static_cast<u32>(column))
    {
        entry->texts.pushBack(core::CStringW());
    }
    entry->texts[static_cast<u32>(column)] = text;
}

core::CStringW CListNode::getItemText(s32 item, s32 column) const
{
    const SListItem* entry = itemAt(item);
    if (entry == nullptr || column < 0 || static_cast<u32>(column) >= entry->texts.size())
    {
        return core::CStringW();
    }
    return entry->texts[static_cast<u32>(column)];
}

void CListNode::setItemImage(s32 item, s32 column, SAtlasTexture* image)
{
    SListItem* entry = itemAt(item);
    if (entry != nullptr && column >= 0)
    {
        entry->setImage(static_cast<u32>(column), image);
    }
}

SAtlasTexture* CListNode::getItemImage(s32 item, s32 column) const
{
    const SListItem* entry = itemAt(item);
    if (entry == nullptr || column < 0 || static_cast<u32>(column) >= entry->images.size())
    {
        return nullptr;
    }
    return entry->images[static_cast<u32>(column)];
}

void CListNode::setItemData(s32 item, IReferenceCounted* data)
{
    if (SListItem* entry = itemAt(item))
    {
        // The item adds the new reference before dropping the old one, so setting the object it
        // already has does not destroy it.
        entry->setUserData(data);
    }
}

IReferenceCounted* CListNode::getItemData(s32 item) const
{
    const SListItem* entry = itemAt(item);
    return entry != nullptr ? entry->userData : nullptr;
}

// Resizes the list to the number of strings, within the item limit, and replaces column 0; other
// columns, images and data of the items that stay are kept.
void CListNode::setStrings(const core::CArray<core::CStringW>& strings)
{
    setItemsCount(static_cast<s32>(strings.size()));
    for (s32 i = 0; i < getItemsCount(); ++i)
    {
        setItemText(i, 0, strings[static_cast<u32>(i)]);
    }
    // The refresh inside setItemsCount ran before the new texts were stored, so another one is
    // needed.
    updateItems();
}

core::CArray<core::CStringW> CListNode::getStrings() const
{
    core::CArray<core::CStringW> strings;
    for (u32 i = 0; i < m_items.size(); ++i)
    {
        strings.pushBack(m_items[i]->texts.size() != 0 ? m_items[i]->texts[0] : core::CStringW());
    }
    return strings;
}

// ---- Properties ----

const PropertyAccessorTable& CListNode::getPropertyAccessors() const
{
    // Built once, on the first call, on top of the base class's accessors. The setters go through
    // the list's own methods, so a value from a property is handled the same way as one set from
    // code.
    static const PropertyAccessorTable table = buildPropertyAccessors(
        CBaseListNode::getPropertyAccessors(),
        {
            {"SelectedItem",
             [](IObjectWithProperties* o, const CPropertyDataPtr& v)
             { listNode(o)->setSelectedItem(getPropertyInt(v)); },
             [](const IObjectWithProperties* o) { return makePropertyData(listNode(o)->getSelectedItem()); }},
            {"TopItem",
             [](IObjectWithProperties* o, const CPropertyDataPtr& v)
             { listNode(o)->scrollTo(getPropertyInt(v)); },
             [](const IObjectWithProperties* o) { return makePropertyData(listNode(o)->getTopItem()); }},
            {"ItemsCount",
             [](IObjectWithProperties* o, const CPropertyDataPtr& v)
             { listNode(o)->setItemsCount(getPropertyInt(v)); },
             [](const IObjectWithProperties* o) { return makePropertyData(listNode(o)->getItemsCount()); }},
            {"Strings",
             [](IObjectWithProperties* o, const CPropertyDataPtr& v)
             { listNode(o)->setStrings(getPropertyStringWArray(v)); },
             [](const IObjectWithProperties* o)
             { return CPropertyDataPtr(new CPropertyDataStringWArray(listNode(o)->getStrings())); }},
            {"SeparationItemIndex",
             [](IObjectWithProperties* o, const CPropertyDataPtr& v)
             { listNode(o)->setSeparationItemIndex(getPropertyInt(v)); },
             [](const IObjectWithProperties* o)
             { return makePropertyData(listNode(o)->getSeparationItemIndex()); }},
            {"SeparatorWidth",
             [](IObjectWithProperties* o, const CPropertyDataPtr& v)
             { listNode(o)->setSeparatorWidth(getPropertyFloat(v)); },
             [](const IObjectWithProperties* o)
             { return makePropertyData(listNode(o)->getSeparatorWidth()); }},
        });
    return table;
}

void CListNode::serialize(CPropertyCollection* collection)
{
    CBaseListNode::serialize(collection);
    if (collection == nullptr)
    {
        return;
    }
    // Values of 0 are left out here, as deserialize skips what it does not find and leaves the
    // member alone.
    if (m_selectedItem != 0)
    {
        collection->setInt("SelectedItem", m_selectedItem);
    }
    if (m_topItem != 0)
    {
        collection->setInt("TopItem", m_topItem);
    }
    if (getItemsCount() != 0)
    {
        collection->setInt("ItemsCount", getItemsCount());
    }
    if (!m_circular)
    {
        collection->setBool("Circular", false);
    }
    if (m_orientation != 0)
    {
        collection->setInt("Orientation", m_orientation);
    }
    if (m_selectWhileListing)
    {
        collection->setBool("IsSelectWhileListingOn", true);
    }
    if (getItemsCount() != 0)
    {
        // Only the first text column is stored, through getStrings.
        collection->set("Strings", CPropertyDataPtr(new CPropertyDataStringWArray(getStrings())));
    }
    if (m_separationItemIndex >= 0)
    {
        collection->setInt("SeparationItemIndex", m_separationItemIndex);
    }
    if (std::fabs(m_separatorWidth) > 0.000001f)
    {
        collection->setFloat("SeparatorWidth", m_separatorWidth);
    }
}

void CListNode::deserialize(CPropertyCollection* collection)
{
    CBaseListNode::deserialize(collection);
    if (collection == nullptr)
    {
        return;
    }
    // The count comes first, because the selected and top item refer to items that have to exist
    // by then.
    if (CPropertyDataPtr value = collection->get("ItemsCount"))
    {
        setItemsCount(getPropertyInt(value));
    }
    if (CPropertyDataPtr value = collection->get("SelectedItem"))
    {
        selectItem(getPropertyInt(value), true);
    }
    if (CPropertyDataPtr value = collection->get("TopItem"))
    {
        scrollTo(getPropertyInt(value));
    }
    if (CPropertyDataPtr value = collection->get("Strings"))
    {
        // setStrings sets the count again, so the strings decide: a count of 5 with 3 strings ends
        // with 3 items.
        setStrings(getPropertyStringWArray(value));
    }
    if (CPropertyDataPtr value = collection->get("SeparationItemIndex"))
    {
        m_separationItemIndex = getPropertyInt(value);
    }
    if (CPropertyDataPtr value = collection->get("SeparatorWidth"))
    {
        m_separatorWidth = getPropertyFloat(value);
    }
}

} // namespace krv::scene
