#pragma once

#include "engine/core/Array.h"
#include "engine/scene/ControlNode.h"
#include "engine/ui/ListItem.h"

namespace krv::scene
{

class CSliderNode;

// What every list holds: the items, the layout settings (orientation, wrapping around, selecting
// while scrolling) and the parts of its template: the "Element" pattern, "PrevButton",
// "NextButton" and a "Slider". The elements are clones of the pattern kept in a generated child,
// the element container, which scene files do not store and copies do not copy.
//
// The element container takes no input events by itself: the list hands input to its parts and
// to each element in turn, after its own children had their turn.
class CBaseListNode : public CControlNode
{
    KRV_EVENT_TABLE()

public:
    static s32 staticTypeId() { return 13; }
    // Orientations: one column, one row, a grid filled column by column, a grid filled row by row.
    enum EOrientation : s32
    {
        ORIENTATION_COLUMN = 0,
        ORIENTATION_ROW = 1,
        ORIENTATION_GRID_BY_COLUMNS = 2,
        ORIENTATION_GRID_BY_ROWS = 3
    };

    CBaseListNode(const content::SContentKey& key, CBaseNode* parent, CSceneManager* sceneManager);
    ~CBaseListNode() override;
    CBaseListNode(const CBaseListNode&) = delete;
    CBaseListNode& operator=(const CBaseListNode&) = delete;

    const PropertyAccessorTable& getPropertyAccessors() const override;
    CBaseNode* clone(CBaseNode* parent, CSceneManager* sceneManager) override;
    const core::CStringW& getClassName() const override;
    s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(s32 classId) const override
    {
        return classId == staticTypeId() || CControlNode::isKindOf(classId);
    }
    // Copies the settings, the selection and every item (texts, images and user data shared).
    void copyFrom(const CBaseNode* source, CSceneManager* sceneManager) override;
    // Only in a scene manager: the control's template, then the parts taken from the template
    // root's direct children; the pattern is hidden and takes no hits.
    void applyTemplate() override;
    // The children first; then, for input only while the list is enabled and visible, the
    // previous and next buttons, the slider (not for keys) and each element, until one takes it.
    bool propagateDown(s32 phase, CEvent* event) override;

    void deserialize(CPropertyCollection* collection) override;

    virtual void rebuildElements() {}
    virtual bool onElementPressPreview(CEventSceneNotifyPressPreview* event);
    virtual bool onElementPress(CEventSceneNotifyPress* event);
    virtual bool onElementHoverSet(CEventSceneNotifyHoverSet* event);
    virtual bool onElementHoverKill(CEventSceneNotifyHoverKill* event);
    virtual bool onSliderChange(CEventSceneNotifyValueChange* event);

    // Values outside 0 to 3 become 0; the elements are rebuilt.
    void setMode(s32 orientation);
    s32 getMode() const { return m_orientation; }
    void setCircular(bool circular) { m_circular = circular; }
    bool isCircular() const { return m_circular; }
    void setSelectWhileListing(bool on) { m_selectWhileListing = on; }
    bool isSelectWhileListing() const { return m_selectWhileListing; }
    // Visible of the previous and next buttons.
    void setPrevNextVisible(bool visible);

    // Item flags; indices outside the items are ignored, and read as the neutral value.
    void setItemTemplateName(s32 item, core::CNameId name);
    core::CNameId getItemTemplateName(s32 item) const;
    void setItemChecked(s32 item, bool checked);
    bool isItemChecked(s32 item) const;
    void setItemEnabled(s32 item, bool enabled);
    bool isItemEnabled(s32 item) const;

    s32 getColumns() const { return m_columns; }
    s32 getRows() const { return m_rows; }
    CBaseNode* getElementContainer() const { return m_elementContainer; }
    CBaseNode* getElementPrototype() const { return m_elementPrototype; }
    CBaseNode* getPrevButton() const { return m_prevButton; }
    CBaseNode* getNextButton() const { return m_nextButton; }
    CSliderNode* getSlider() const { return m_slider; }

protected:
    SListItem* itemAt(s32 item) const;
    u32 getElementCount() const { return m_elementContainer->getChildCount(); }
    // The element in the slot, or null.
    CBaseNode* elementAt(s32 slot) const;
    // The slot of the element, or -1 when it is none.
    s32 slotOf(const CBaseNode* node) const;

    core::CArray<SListItem*> m_items;
    s32 m_orientation = ORIENTATION_COLUMN;
    bool m_circular = true;
    s32 m_selectedItem = 0;
    bool m_selectWhileListing = false;
    // Generated, listed child; the list's own reference.
    CBaseNode* m_elementContainer = nullptr;
    s32 m_columns = 0;
    s32 m_rows = 0;
    CBaseNode* m_elementPrototype = nullptr;
    CBaseNode* m_prevButton = nullptr;
    CBaseNode* m_nextButton = nullptr;
    CSliderNode* m_slider = nullptr;

private:
    void releaseParts();
    void clearItems();
};

} // namespace krv::scene
