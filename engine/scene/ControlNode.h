#pragma once

#include "engine/scene/BaseNode.h"

namespace krv::scene
{

class CTemplateCollectionNode;

// A node that takes part in interaction: it can be hovered, focused, pressed and enabled, moves
// focus among its direct children with the arrow keys, shows its look through a template
// instanced from the scene manager's template collection, and plays every change of its
// interaction state as a visual state on its children and its template.
//
// Changes are told in two ways: requests (hover set 56, focus set 60) climb the tree at once, and
// notifications (53, 55, 57, 59, 61, 63, 65, 67) are queued at the scene manager for the control
// itself with phase 3, so on the next update they reach the control and then climb to its scene.
// How the left button activates a control (its "PressMode" property).
enum EPressMode : s32
{
    // Pressed on button down, activated on button up over the control.
    PRESS_MODE_CLICK = 0,
    // Activated on button down.
    PRESS_MODE_DOWN = 1,
    // Pressed and activated on button up over the control only.
    PRESS_MODE_UP = 2,
    // Activated on button down and again on button up over the control.
    PRESS_MODE_DOWN_AND_UP = 3
};

class CControlNode : public CBaseNode
{
    KRV_EVENT_TABLE()

public:
    static s32 staticTypeId() { return 5; }

    CControlNode(const content::SContentKey& key, CBaseNode* parent, CSceneManager* sceneManager);
    ~CControlNode() override;

    const PropertyAccessorTable& getPropertyAccessors() const override;

    CBaseNode* clone(CBaseNode* parent, CSceneManager* sceneManager) override;
    const core::CStringW& getClassName() const override;
    s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(s32 classId) const override
    {
        return classId == staticTypeId() || CBaseNode::isKindOf(classId);
    }

    // The template root is drawn, hit-tested, transformed and coloured with the control.
    void collectRenderables(RenderList& list) override;
    void render(video::IVideoDriver* driver, void* context) override;
    // Visible, can be hit, has a template root, and the point hits something of the template.
    bool isHit(const core::CVector3d& point) const override;
    // A group state of a control includes its template root (when it has children).
    void setChildrenState(core::CNameId stateName, FStateFallback fallback) override;
    void stopChildrenStates(bool jumpToEnd) override;
    void updateAbsoluteTransformation() override;
    void updateAbsoluteColor() override;
    void copyFrom(const CBaseNode* source, CSceneManager* sceneManager) override;

    // Input events do not walk below a disabled or invisible control.
    bool propagateDown(s32 phase, CEvent* event) override;

    void serialize(CPropertyCollection* collection) override;
    void deserialize(CPropertyCollection* collection) override;

    bool OnEventSceneAttach(CEventSceneAttach* event) override;
    bool OnEventSceneTemplatesChange(CEventSceneTemplatesChange* event) override;
    bool OnEventSceneId44(CEvent* event) override;
    bool OnEventSceneStateStart(CEventSceneStateStart* event) override;
    bool OnEventSceneNotifyGroupStateFinish(CEventSceneNotifyGroupStateFinish* event) override;

    // ---- Interaction ----

    virtual void setFocus(bool focus);
    // Stores the flag and plays the matching state, also when it did not change.
    virtual void setEnabled(bool enabled);
    virtual void setHoverTrack(bool hoverTrack);
    virtual void setHover(bool hover);
    virtual void setPressed(bool pressed);
    // Starts a press: refused (false) while one is pending; otherwise queues 65 and plays "Press".
    // When that state has finished on the children and the template, 66 reaches the control.
    virtual bool press();
    // Instances the template named by the template name into the template root.
    virtual void applyTemplate();
    virtual void playPressState();
    virtual void playCurrentState();
    virtual void playPressedState();
    virtual void playHoverState();
    virtual void playFocusState();
    virtual void playEnabledState();
    // Hands focus to the default focus child, or else to the first direct child (from the last)
    // that takes it.
    virtual bool focusDefaultObject();

    virtual bool OnEventSceneHoverSet(CEventSceneHoverSet* event);
    virtual bool OnEventSceneHoverKill(CEventSceneHoverKill* event);
    virtual bool OnEventSceneFocusSet(CEventSceneFocusSet* event);
    virtual bool OnEventSceneFocusKill(CEventSceneFocusKill* event);
    virtual bool OnEventScenePressedSet(CEventScenePressedSet* event);
    virtual bool OnEventScenePressedKill(CEventScenePressedKill* event);
    virtual bool OnEventScenePress(CEventScenePress* event);
    virtual bool OnEventInputMouseMove(CEventInputMouseMove* event);
    virtual bool OnEventInputMouseLeftDown(CEventInputMouseLeftDown* event);
    virtual bool OnEventInputMouseLeftUp(CEventInputMouseLeftUp* event);
    virtual bool OnEventInputKeyDown(CEventInputKeyDown* event);
    virtual bool OnEventInputKeyUp(CEventInputKeyUp* event);

    // ---- Accessors ----

    bool hasFocus() const { return m_focused; }
    bool isEnabled() const { return m_enabled; }
    bool getWantFocus() const { return m_wantFocus; }
    void setWantFocus(bool wantFocus) { m_wantFocus = wantFocus; }
    bool isHovered() const { return m_hovered; }
    bool getHoverTrack() const { return m_hoverTrack; }
    bool isPressed() const { return m_pressed; }
    bool isPressPending() const { return m_pressPending; }
    bool getIsFocusOnHover() const { return m_isFocusOnHover; }
    void setIsFocusOnHover(bool focusOnHover) { m_isFocusOnHover = focusOnHover; }
    s32 getPressMode() const { return m_pressMode; }
    // Takes an EPressMode (0 to 3); other values leave the mode unchanged.
    void setPressMode(s32 mode);

    core::CNameId getDefaultFocusObjectName() const { return m_defaultFocusObjectName; }
    void setDefaultFocusObjectName(core::CNameId name) { m_defaultFocusObjectName = name; }
    core::CNameId getNavLeftObjectName() const { return m_navLeftObjectName; }
    core::CNameId getNavRightObjectName() const { return m_navRightObjectName; }
    core::CNameId getNavDownObjectName() const { return m_navDownObjectName; }
    core::CNameId getNavUpObjectName() const { return m_navUpObjectName; }
    void setNavLeftObjectName(core::CNameId name) { m_navLeftObjectName = name; }
    void setNavRightObjectName(core::CNameId name) { m_navRightObjectName = name; }
    void setNavDownObjectName(core::CNameId name) { m_navDownObjectName = name; }
    void setNavUpObjectName(core::CNameId name) { m_navUpObjectName = name; }

    core::CNameId getTemplateNameId() const { return m_templateName; }
    const core::CString& getTemplateName() const { return m_templateName.str(); }
    // Stores the name and applies the template again.
    void setTemplateName(core::CNameId name);
    CControlNode* getTemplateRoot() const { return m_templateRoot; }
    // The descendant that last took focus through this control, or null; no reference held.
    CBaseNode* getFocusedChild() const { return m_focusedChild; }

    // The fallback of the visual states ("Focus" -> "Normal", ...).
    static core::CNameId getFallbackState(core::CNameId stateName);

    // The visual state names, interned once each.
    static core::CNameId stateNormal();
    static core::CNameId stateFocus();
    static core::CNameId stateKillFocus();
    static core::CNameId stateNormalDisable();
    static core::CNameId stateFocusDisable();
    static core::CNameId statePressed();
    static core::CNameId stateKillPressed();
    static core::CNameId statePress();
    static core::CNameId stateNormalHover();
    static core::CNameId stateNormalKillHover();
    static core::CNameId stateFocusHover();
    static core::CNameId stateFocusKillHover();

protected:
    // Queues the event for this control's own handler at the scene manager with phase 3; the
    // queue takes its own reference, the caller keeps the creation reference.
    void postNotify(CEvent* event);
    // Creates the template root when there is none yet.
    void createTemplateRoot();
    bool templateRootHasChildren() const;
    // Gives the template root this control's scene manager and scene when they differ.
    void syncTemplateRoot();

private:
    // Whether the node is in this control's subtree (its template included), found by address
    // only, so that a node that has gone away is never touched.
    bool containsNode(const CBaseNode* node) const;
    bool isPointHit(s32 x, s32 y);

    static void setDefaultFocusObjectProperty(IObjectWithProperties* object, const CPropertyDataPtr& value);
    static CPropertyDataPtr getDefaultFocusObjectProperty(const IObjectWithProperties* object);
    static void setNavLeftProperty(IObjectWithProperties* object, const CPropertyDataPtr& value);
    static CPropertyDataPtr getNavLeftProperty(const IObjectWithProperties* object);
    static void setNavRightProperty(IObjectWithProperties* object, const CPropertyDataPtr& value);
    static CPropertyDataPtr getNavRightProperty(const IObjectWithProperties* object);
    static void setNavDownProperty(IObjectWithProperties* object, const CPropertyDataPtr& value);
    static CPropertyDataPtr getNavDownProperty(const IObjectWithProperties* object);
    static void setNavUpProperty(IObjectWithProperties* object, const CPropertyDataPtr& value);
    static CPropertyDataPtr getNavUpProperty(const IObjectWithProperties* object);
    static void setTemplateNameProperty(IObjectWithProperties* object, const CPropertyDataPtr& value);
    static CPropertyDataPtr getTemplateNameProperty(const IObjectWithProperties* object);
    static void setEnabledProperty(IObjectWithProperties* object, const CPropertyDataPtr& value);
    static CPropertyDataPtr getEnabledProperty(const IObjectWithProperties* object);
    static void setPressModeProperty(IObjectWithProperties* object, const CPropertyDataPtr& value);
    static CPropertyDataPtr getPressModeProperty(const IObjectWithProperties* object);
    static void setWantFocusProperty(IObjectWithProperties* object, const CPropertyDataPtr& value);
    static CPropertyDataPtr getWantFocusProperty(const IObjectWithProperties* object);
    static void setIsFocusOnHoverProperty(IObjectWithProperties* object, const CPropertyDataPtr& value);
    static CPropertyDataPtr getIsFocusOnHoverProperty(const IObjectWithProperties* object);
    static void setHoverTrackProperty(IObjectWithProperties* object, const CPropertyDataPtr& value);
    static CPropertyDataPtr getHoverTrackProperty(const IObjectWithProperties* object);

    core::CNameId m_defaultFocusObjectName;
    core::CNameId m_navLeftObjectName;
    core::CNameId m_navRightObjectName;
    core::CNameId m_navDownObjectName;
    core::CNameId m_navUpObjectName;
    core::CNameId m_templateName;
    // A detached child named "TemplateRoot"; one reference.
    CControlNode* m_templateRoot = nullptr;
    // No reference: only compared by address until it is found in the subtree again.
    CBaseNode* m_focusedChild = nullptr;
    bool m_wantFocus = true;
    bool m_focused = false;
    bool m_enabled = true;
    bool m_hoverTrack = true;
    bool m_hovered = false;
    bool m_isFocusOnHover = false;
    bool m_pressed = false;
    bool m_pressPending = false;
    s32 m_pressMode = PRESS_MODE_CLICK;
};

} // namespace krv::scene
