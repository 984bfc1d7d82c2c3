#pragma once

#include "engine/core/Array.h"
#include "engine/core/NameRegistry.h"
#include "engine/core/Types.h"
#include "engine/scene/SceneNode.h"

namespace krv::scene
{

// A scene of several pages ("Tab1" ... "Tab" + TabsCount) with one button each ("Tab" + i +
// "Button"). Pressing a page's button switches pages: the old and the new page play a transition
// state named after the switch ("1to3" from the first page to the third) on their children, and
// when both have finished the switch is reported done. Only the active page and the buttons take
// input, and only while no switch runs.
//
// Pages hear of a switch directly (49); the switch is announced upward from both pages (51) and
// so is its end (50). Missing pages and buttons are left out of the lists, whose indexes then
// refer to the nodes found.
class CTabSceneNode : public CSceneNode
{
    KRV_EVENT_TABLE()

public:
    static s32 staticTypeId() { return 8; }

    CTabSceneNode(const content::SContentKey& key, CBaseNode* parent, CSceneManager* sceneManager);
    ~CTabSceneNode() override;
    CTabSceneNode(const CTabSceneNode&) = delete;
    CTabSceneNode& operator=(const CTabSceneNode&) = delete;

    const PropertyAccessorTable& getPropertyAccessors() const override;
    CBaseNode* clone(CBaseNode* parent, CSceneManager* sceneManager) override;
    const core::CStringW& getClassName() const override;
    s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(s32 classId) const override
    {
        return classId == staticTypeId() || CSceneNode::isKindOf(classId);
    }
    void copyFrom(const CBaseNode* source, CSceneManager* sceneManager) override;
    // Binds the pages and buttons of the loaded tree.
    void onLoaded() override;

    void serialize(CPropertyCollection* collection) override;
    void deserialize(CPropertyCollection* collection) override;

    // The active page and its button above the other pages and buttons.
    void collectRenderables(RenderList& list) override;
    // Input reaches only the active page and the buttons, and only while no switch runs.
    bool propagateDown(s32 phase, CEvent* event) override;

    // Looks the pages and buttons up again below this node.
    void bindParts();
    // Switches to page k: nothing for an index outside the pages or, unless forced, for the
    // active page. A forced switch to the active page plays "Default" on every page again.
    void selectTab(s32 index, bool force);

    s32 getTabsCount() const { return m_tabsCount; }
    void setTabsCount(s32 count) { m_tabsCount = count; }
    s32 getActiveTabIndex() const { return m_activeTabIndex; }
    bool getHideTabButtonOnSelect() const { return m_hideTabButtonOnSelect; }
    void setHideTabButtonOnSelect(bool hide) { m_hideTabButtonOnSelect = hide; }
    // The page or button at the list index, or null.
    CBaseNode* getTab(s32 index) const;
    CBaseNode* getTabButton(s32 index) const;
    u32 getTabCount() const { return m_tabs.size(); }
    u32 getTabButtonCount() const { return m_buttons.size(); }
    // The transition under way (none when idle) and the pages still playing it.
    core::CNameId getTransition() const { return m_transition; }
    s32 getPendingCount() const { return m_pending; }

    // The scene's own handling for its other children's states.
    bool OnEventSceneNotifyGroupStateFinish(CEventSceneNotifyGroupStateFinish* event) override;
    // Plays the active page again, with force, once the scene is attached.
    bool OnEventSceneAttach(CEventSceneAttach* event) override;
    // Not taken.
    virtual bool OnEventSceneNotifyPressPreview(CEventSceneNotifyPressPreview* event);
    // A press on a page's button switches to its page; the press goes on to the scene.
    virtual bool OnEventSceneNotifyPress(CEventSceneNotifyPress* event);

    static core::CNameId stateDefault();

private:
    void releaseParts();
    // Plays the transition on the page's children. A page whose end cannot be awaited (it has no
    // children, or it is not a child of this node, which then never hears of it) is not counted;
    // such an old page is hidden at once.
    void playTransition(CBaseNode* page, core::CNameId transition, bool hideWhenUnawaited);
    bool isAwaited(const CBaseNode* page) const;
    // One awaited page finished: the old page is hidden, and the last one ends the switch.
    void pageFinished(CBaseNode* page);
    void finishSwitch();
    // Tells the page of the switch and announces it upward from there.
    void announce(CBaseNode* page, CBaseNode* oldPage, CBaseNode* newPage);
    void announceDone(CBaseNode* page, CBaseNode* oldPage, CBaseNode* newPage);

    // Each entry holds one reference.
    core::CArray<CBaseNode*> m_tabs;
    core::CArray<CBaseNode*> m_buttons;
    core::CNameId m_transition;
    s32 m_pending = 0;
    s32 m_previousIndex = -1;
    s32 m_tabSlot = -1;
    s32 m_buttonSlot = -1;
    s32 m_tabsCount = 0;
    s32 m_activeTabIndex = -1;
    bool m_hideTabButtonOnSelect = false;
};

} // namespace krv::scene
