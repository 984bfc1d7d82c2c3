#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/scene/SceneNode.h"

namespace krv::scene
{

// A small modal scene over another: a title, a body text and a row of buttons, built from a
// template by the scene manager. Pressing one of its buttons records the button's index as the
// result and navigates back; the scene manager then reports the result to the owner (event 48).
//
// Its parts come from the instanced template: "TitleText" and "BodyText", found anywhere below
// it and taken only when they are text nodes, and the buttons, the direct children named "Button"
// that are button nodes, in child order. Text and button nodes belong to the UI subsystem, which
// sits above the scene graph: the box knows them by their class ids and gives them their texts
// through their "Text" property. The texts are stored here as well, so that a part that is
// missing leaves them kept.
class CMessageBoxNode : public CSceneNode
{
    KRV_EVENT_TABLE()

public:
    static s32 staticTypeId() { return 7; }
    // The class ids of the UI's text node and button node.
    static constexpr s32 TEXT_NODE_CLASS_ID = 2;
    static constexpr s32 BUTTON_NODE_CLASS_ID = 9;

    CMessageBoxNode(const content::SContentKey& key, CBaseNode* parent, CSceneManager* sceneManager);
    // Lets go of the parts.
    ~CMessageBoxNode() override;
    CMessageBoxNode(const CMessageBoxNode&) = delete;
    CMessageBoxNode& operator=(const CMessageBoxNode&) = delete;

    CBaseNode* clone(CBaseNode* parent, CSceneManager* sceneManager) override;
    const core::CStringW& getClassName() const override;
    s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(s32 classId) const override
    {
        return classId == staticTypeId() || CSceneNode::isKindOf(classId);
    }

    // Only in a scene manager: the control's template, then the parts bound again and given the
    // stored texts.
    void applyTemplate() override;
    // The control's walk first; what it leaves goes to each button in turn, which live in the
    // template and so are not among the listed children.
    bool propagateDown(s32 phase, CEvent* event) override;

    // Each stores the text and shows it on its part; button i gets text i, or the empty text when
    // there are fewer texts than buttons.
    void setButtonTexts(const core::CArray<core::CStringW>& texts);
    const core::CArray<core::CStringW>& getButtonTexts() const { return m_buttonTexts; }
    void setTitleText(const core::CStringW& text);
    const core::CStringW& getTitleText() const { return m_titleText; }
    void setBodyText(const core::CStringW& text);
    const core::CStringW& getBodyText() const { return m_bodyText; }

    // The index of the pressed button; 0 until one is pressed.
    s32 getResult() const { return m_result; }

    // The index of the node among the buttons, or -1.
    s32 getButtonIndex(const CBaseNode* node) const;
    u32 getButtonCount() const { return m_buttons.size(); }
    CBaseNode* getButton(u32 index) const { return index < m_buttons.size() ? m_buttons[index] : nullptr; }
    CBaseNode* getTitlePart() const { return m_titlePart; }
    CBaseNode* getBodyPart() const { return m_bodyPart; }

    // When the pressed control is one of the buttons: its index becomes the result and the box
    // navigates back to its owner ("NavBackFrom", "NavBackTo"); true. Otherwise false.
    virtual bool OnEventSceneNotifyPress(CEventSceneNotifyPress* event);

private:
    void releaseParts();
    void showButtonTexts();

    s32 m_result = 0;
    core::CStringW m_titleText;
    core::CStringW m_bodyText;
    core::CArray<core::CStringW> m_buttonTexts;
    // One reference each, or none.
    CBaseNode* m_titlePart = nullptr;
    CBaseNode* m_bodyPart = nullptr;
    core::CArray<CBaseNode*> m_buttons;
};

} // namespace krv::scene
