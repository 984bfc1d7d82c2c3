#pragma once

#include "engine/core/Vector2d.h"
#include "engine/ui/BaseListNode.h"

namespace krv::scene
{

// The scrolling list (or grid) of profile choosers, level lists and the like. A fixed number of
// elements, clones of the template's "Element", show the items from the first visible one
// (TopItem) on; scrolling fills the same elements with other items. The k-th text node named
// "Text" of an element shows text column k of its item, the k-th sprite named "Image" image column
// k, and a direct child "CheckBox" the item's check state.
//
// Indices wrap around while Circular is on and are clamped otherwise. The list moves its selection
// with the arrow keys, scrolls with its previous and next buttons and its slider, and posts to its
// parent (from where they climb to the scene): value change 68, select 69, item press 70, item
// check 71, item hover set 72 and kill 73.
class CListNode : public CBaseListNode
{
public:
    static s32 staticTypeId() { return 14; }
    // Item counts and element grids beyond these are refused as broken input.
    static constexpr s32 MAX_ITEMS = 65536;
    static constexpr s32 MAX_ELEMENTS = 4096;

    // What the lines of the list are: how many are visible, how many items a line holds, how
    // many lines the items fill.
    struct SLines
    {
        s32 visible = 0;
        s32 perLine = 0;
        s32 total = 0;
    };

    CListNode(const content::SContentKey& key, CBaseNode* parent, CSceneManager* sceneManager);
    ~CListNode() override = default;
    CListNode(const CListNode&) = delete;
    CListNode& operator=(const CListNode&) = delete;

    const PropertyAccessorTable& getPropertyAccessors() const override;
    CBaseNode* clone(CBaseNode* parent, CSceneManager* sceneManager) override;
    const core::CStringW& getClassName() const override;
    s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(s32 classId) const override
    {
        return classId == staticTypeId() || CBaseListNode::isKindOf(classId);
    }
    void copyFrom(const CBaseNode* source, CSceneManager* sceneManager) override;
    // The list's parts, then with an element pattern its text and image parts, new elements and
    // a refresh.
    void applyTemplate() override;
    // Selects the selected item again, scrolling it into view.
    bool focusDefaultObject() override;
    bool OnEventInputKeyDown(CEventInputKeyDown* event) override;

    void serialize(CPropertyCollection* collection) override;
    void deserialize(CPropertyCollection* collection) override;

    void rebuildElements() override;
    bool onElementPressPreview(CEventSceneNotifyPressPreview* event) override;
    bool onElementPress(CEventSceneNotifyPress* event) override;
    bool onElementHoverSet(CEventSceneNotifyHoverSet* event) override;
    bool onElementHoverKill(CEventSceneNotifyHoverKill* event) override;
    bool onSliderChange(CEventSceneNotifyValueChange* event) override;

    // ---- Index arithmetic ----

    // The index in range: wrapped around while circular, clamped otherwise; 0 without items.
    s32 wrapIndex(s32 index) const;
    // The slot that shows the item, -1 when none; callers check it against the element count.
    s32 itemToSlot(s32 item) const;
    bool isItemVisible(s32 item) const;
    SLines computeLines() const;
    // A first item that leaves no empty line at the end (wrapped while circular).
    s32 clampTop(s32 top) const;
    // The rows and columns of elements that fit the list's Bounds.
    void computeGrid();

    // ---- Scrolling and selection ----

    void scrollTo(s32 top);
    void scrollToAndSelect(s32 item);
    // Selects the item (wrapped); an element showing it takes focus while the list has it,
    // otherwise the list's focused element loses it and with scrollIntoView the list scrolls.
    // Posts 69 when the selection changed.
    void selectItem(s32 item, bool scrollIntoView);
    void setSelectedItem(s32 item) { selectItem(item, true); }
    s32 getSelectedItem() const { return m_selectedItem; }
    s32 getTopItem() const { return m_topItem; }

    // ---- Items ----

    s32 getItemsCount() const { return static_cast<s32>(m_items.size()); }
    // Appends empty items or removes them from the end; then the first item, the elements, the
    // selection and the slider follow. Negative counts are 0.
    void setItemsCount(s32 count);
    void removeItem(s32 item);
    // Before the index; at the count it appends.
    void insertItem(s32 item);
    void setItemText(s32 item, s32 column, const core::CStringW& text);
    core::CStringW getItemText(s32 item, s32 column) const;
    void setItemImage(s32 item, s32 column, SAtlasTexture* image);
    SAtlasTexture* getItemImage(s32 item, s32 column) const;
    void setItemData(s32 item, IReferenceCounted* data);
    IReferenceCounted* getItemData(s32 item) const;
    // As many items as strings, each with its string as text column 0.
    void setStrings(const core::CArray<core::CStringW>& strings);
    // Text column 0 of every item.
    core::CArray<core::CStringW> getStrings() const;

    void setSeparationItemIndex(s32 index) { m_separationItemIndex = index; }
    s32 getSeparationItemIndex() const { return m_separationItemIndex; }
    void setSeparatorWidth(f32 width) { m_separatorWidth = width; }
    f32 getSeparatorWidth() const { return m_separatorWidth; }

    // ---- Elements ----

    CBaseNode* getElement(s32 slot) const { return elementAt(slot); }
    u32 getElementsCount() const { return getElementCount(); }
    core::CVector3d getElementPosition(s32 slot) const;
    core::CVector2d getElementSize() const;
    // Fills every element from its item; then the layout, the slider and the buttons.
    void updateItems();
    void layoutElements();
    void updateSlider();
    void updatePrevNextButtons();

private:
    void scanParts();
    // After the items changed: the first item, the elements, the selection and the slider.
    void itemsChanged();
    // The control the list records as holding focus, when it is still one of its elements.
    CControlNode* focusedElement() const;
    void post(CEvent* event);

    s32 m_topItem = 0;
    s32 m_separationItemIndex = -1;
    f32 m_separatorWidth = 0.0f;
    core::CArray<s32> m_imagePartIndices;
    core::CArray<s32> m_textPartIndices;
};

} // namespace krv::scene
