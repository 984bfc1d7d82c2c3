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
// The buttons are the direct children named "Button" of the instanced template, in child order;
// the texts are stored here for the text and button nodes that show them.
class CMessageBoxNode : public CSceneNode
{
    KRV_EVENT_TABLE()

public:
    static s32 staticTypeId() { return 7; }

    CMessageBoxNode(const content::SContentKey& key, CBaseNode* parent, CSceneManager* sceneManager);
    ~CMessageBoxNode() override = default;
    CMessageBoxNode(const CMessageBoxNode&) = delete;
    CMessageBoxNode& operator=(const CMessageBoxNode&) = delete;

    CBaseNode* clone(CBaseNode* parent, CSceneManager* sceneManager) override;
    const core::CStringW& getClassName() const override;
    s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(s32 classId) const override
    {
        return classId == staticTypeId() || CSceneNode::isKindOf(classId);
    }

    void setButtonTexts(const core::CArray<core::CStringW>& texts) { m_buttonTexts = texts; }
    const core::CArray<core::CStringW>& getButtonTexts() const { return m_buttonTexts; }
    void setTitleText(const core::CStringW& text) { m_titleText = text; }
    const core::CStringW& getTitleText() const { return m_titleText; }
    void setBodyText(const core::CStringW& text) { m_bodyText = text; }
    const core::CStringW& getBodyText() const { return m_bodyText; }

    // The index of the pressed button; 0 until one is pressed.
    s32 getResult() const { return m_result; }

    // The index of the node among the buttons, or -1.
    s32 getButtonIndex(const CBaseNode* node) const;

    // When the pressed control is one of the buttons: its index becomes the result and the box
    // navigates back to its owner ("NavBackFrom", "NavBackTo"); true. Otherwise false.
    virtual bool OnEventSceneNotifyPress(CEventSceneNotifyPress* event);

private:
    s32 m_result = 0;
    core::CStringW m_titleText;
    core::CStringW m_bodyText;
    core::CArray<core::CStringW> m_buttonTexts;
};

} // namespace krv::scene
