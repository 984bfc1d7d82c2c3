#pragma once

#include "engine/ui/ButtonNode.h"

namespace krv::scene
{

// A button with an on/off value. Each completed press toggles it, switches the visual states
// between the plain family ("Normal", "Focus", ...) and the check family ("NormalCheck",
// "FocusCheck", ...) and posts a value change (68) to the parent, from where it climbs to the
// scene. Setting the value from code plays the state and posts nothing. A check box takes focus
// when hovered.
class CCheckBoxNode : public CButtonNode
{
public:
    static s32 staticTypeId() { return 11; }

    CCheckBoxNode(const content::SContentKey& key, CBaseNode* parent, CSceneManager* sceneManager);
    ~CCheckBoxNode() override = default;
    CCheckBoxNode(const CCheckBoxNode&) = delete;
    CCheckBoxNode& operator=(const CCheckBoxNode&) = delete;

    const PropertyAccessorTable& getPropertyAccessors() const override;
    CBaseNode* clone(CBaseNode* parent, CSceneManager* sceneManager) override;
    const core::CStringW& getClassName() const override;
    s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(s32 classId) const override
    {
        return classId == staticTypeId() || CButtonNode::isKindOf(classId);
    }
    // Also copies the value; no state is played.
    void copyFrom(const CBaseNode* source, CSceneManager* sceneManager) override;

    // The control's press; when it started one, the value flips, the check state replaces the
    // "Press" state on the children and the value change is posted.
    bool press() override;
    // Only in a scene manager: the button's template, then the check state.
    void applyTemplate() override;
    void playPressState() override;
    // A delivered press shows no pressed look: the check state stays.
    void playCurrentState() override {}
    void playPressedState() override {}
    void playHoverState() override;
    void playFocusState() override;
    // Plays the state of the value, Enabled, focus and hover.
    virtual void playCheckState();

    void serialize(CPropertyCollection* collection) override;
    void deserialize(CPropertyCollection* collection) override;

    void setChecked(bool checked);
    bool isChecked() const { return m_value; }

    // The check family's fallbacks, then the control's.
    static core::CNameId getCheckFallbackState(core::CNameId stateName);
    // The state playCheckState and playHoverState choose.
    static core::CNameId checkStateFor(bool value, bool enabled, bool focused, bool hovered);
    static core::CNameId hoverStateFor(bool hovered, bool value, bool focused);

private:
    bool m_value = false;
};

} // namespace krv::scene
