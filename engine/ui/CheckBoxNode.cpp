/*
 * Adds an on/off value to the button and picks the visual state that shows it. Two pure functions,
 * checkStateFor and hoverStateFor, map the value, focus and hover flags to a state name, and the
 * play methods hand that name to the children together with getCheckFallbackState, which offers a
 * substitute for a state name. A press flips the value, plays the new state and then notifies,
 * while setChecked does only the first two steps. Copying assigns the value alone.
 */
#include "engine/ui/CheckBoxNode.h"

#include "engine/properties/PropertyCollection.h"
#include "engine/properties/PropertyFactory.h"

namespace krv::scene
{

namespace
{

CCheckBoxNode* checkBox(IObjectWithProperties* object)
{
    return static_cast<CCheckBoxNode*>(object);
}

const CCheckBoxNode* checkBox(const IObjectWithProperties* object)
{
    return static_cast<const CCheckBoxNode*>(object);
}

// The check family's names, interned once.
struct SCheckStates
{
    core::CNameId normalCheck{core::CString("NormalCheck")};
    core::CNameId focusCheck{core::CString("FocusCheck")};
    core::CNameId normalCheckDisable{core::CString("NormalCheckDisable")};
    core::CNameId focusCheckDisable{core::CString("FocusCheckDisable")};
    core::CNameId normalCheckHover{core::CString("NormalCheckHover")};
    core::CNameId normalCheckKillHover{core::CString("NormalCheckKillHover")};
    core::CNameId focusCheckHover{core::CString("FocusCheckHover")};
    core::CNameId focusCheckKillHover{core::CString("FocusCheckKillHover")};
};

// Built on the first call and kept for the whole run, so the fallback table below can hold
// references to its names.
const SCheckStates& checkStates()
{
    static const SCheckStates states;
    return states;
}

} // namespace

CCheckBoxNode::CCheckBoxNode(const content::SContentKey& key, CBaseNode* parent, CSceneManager* sceneManager)
    : CButtonNode(key, parent, sceneManager)
{
    setIsFocusOnHover(true);
}

const core::CStringW& CCheckBoxNode::getClassName() const
{
    static const core::CStringW name(u"CheckBoxNode");
    return name;
}

CBaseNode* CCheckBoxNode::clone(CBaseNode* parent, CSceneManager* sceneManager)
{
    return cloneAs<CCheckBoxNode>(parent, sceneManager);
}

void CCheckBoxNode::copyFrom(const CBaseNode* source, CSceneManager* sceneManager)
{
    if (source == nullptr || source == this)
    {
        return;
    }
    CButtonNode::copyFrom(source, sceneManager);
    if (const CCheckBoxNode* other = nodeCast<CCheckBoxNode>(source))
    {
        m_value = other->m_value;
    }
}

// Takes one step per call, so a chain needs repeated calls: FocusCheckHover leads to
// NormalCheckHover, which leads to NormalCheck. NormalCheck has no entry here and goes on to the
// control's own fallbacks, as do the names of the plain family.
core::CNameId CCheckBoxNode::getCheckFallbackState(core::CNameId stateName)
{
    const SCheckStates& s = checkStates();
    const struct
    {
        const core::CNameId& from;
        const core::CNameId& to;
    } fallbacks[] = {
        {s.focusCheck, s.normalCheck},           {s.normalCheckDisable, s.normalCheck},
        {s.focusCheckDisable, s.focusCheck},     {s.normalCheckHover, s.normalCheck},
        {s.normalCheckKillHover, s.normalCheck}, {s.focusCheckHover, s.normalCheckHover},
        {s.focusCheckKillHover, s.focusCheck},
    };
    for (const auto& entry : fallbacks)
    {
        if (entry.from == stateName)
        {
            return entry.to;
        }
    }
    return getFallbackState(stateName);
}

// Disabled is tested before hover, so hover has no effect on a disabled box: checked, disabled,
// focused and hovered gives FocusCheckDisable. Without the disabled flag the same input gives
// FocusCheckHover.
core::CNameId CCheckBoxNode::checkStateFor(bool value, bool enabled, bool focused, bool hovered)
{
    const SCheckStates& s = checkStates();
    if (value)
    {
        if (!enabled)
        {
            return focused ? s.focusCheckDisable : s.normalCheckDisable;
        }
        if (focused)
        {
            return hovered ? s.focusCheckHover : s.focusCheck;
        }
        return hovered ? s.normalCheckHover : s.normalCheck;
    }
    if (!enabled)
    {
        return focused ? stateFocusDisable() : stateNormalDisable();
    }
    if (focused)
    {
        return hovered ? stateFocusHover() : stateFocus();
    }
    return hovered ? stateNormalHover() : stateNormal();
}

// Unlike checkStateFor, this has separate KillHover states for the pointer leaving: a checked box
// without focus goes to NormalCheckKillHover, not straight to NormalCheck. It takes no enabled
// flag, so playHoverState tests that first.
core::CNameId CCheckBoxNode::hoverStateFor(bool hovered, bool value, bool focused)
{
    const SCheckStates& s = checkStates();
    if (hovered)
    {
        if (value)
        {
            return focused ? s.focusCheckHover : s.normalCheckHover;
        }
        return focused ? stateFocusHover() : stateNormalHover();
    }
    if (value)
    {
        return focused ? s.focusCheckKillHover : s.normalCheckKillHover;
    }
    return focused ? stateFocusKillHover() : stateNormalKillHover();
}

void CCheckBoxNode::setChecked(bool checked)
{
    // The state is played even when the value is unchanged.
    m_value = checked;
    playCheckState();
}

void CCheckBoxNode::playCheckState()
{
    setChildrenState(checkStateFor(m_value, isEnabled(), hasFocus(), isHovered()), &getCheckFallbackState);
}

bool CCheckBoxNode::press()
{
    // A press the button refuses must leave the value alone and post nothing.
    if (!CButtonNode::press())
    {
        return false;
    }
    // The value flips before the event is posted, so a receiver that asks isChecked gets the new
    // value.
    m_value = !m_value;
    playCheckState();
    CEventSceneNotifyValueChange* change = new CEventSceneNotifyValueChange(this);
    postEventToParent(EVENT_PHASE_SELF_THEN_PARENT, change);
    // Gives up the reference from new; the event object is not used after this.
    change->release();
    return true;
}

void CCheckBoxNode::applyTemplate()
{
    if (getSceneManager() == nullptr)
    {
        return;
    }
    CButtonNode::applyTemplate();
    // Comes after the button has applied its template, so that the state reaches the new children.
    playCheckState();
}

void CCheckBoxNode::playPressState()
{
    // One press state serves both values, but it is played with the check fallbacks like the other
    // states.
    setChildrenState(statePress(), &getCheckFallbackState);
}

void CCheckBoxNode::playHoverState()
{
    // A disabled box keeps the state it shows when the pointer enters or leaves.
    if (isEnabled())
    {
        setChildrenState(hoverStateFor(isHovered(), m_value, hasFocus()), &getCheckFallbackState);
    }
}

void CCheckBoxNode::playFocusState()
{
    playCheckState();
}

const PropertyAccessorTable& CCheckBoxNode::getPropertyAccessors() const
{
    static const PropertyAccessorTable table = buildPropertyAccessors(
        CButtonNode::getPropertyAccessors(),
        {
            {"IsChecked",
             [](IObjectWithProperties* o, const CPropertyDataPtr& v)
             { checkBox(o)->setChecked(getPropertyBool(v)); },
             [](const IObjectWithProperties* o) { return makePropertyData(checkBox(o)->isChecked()); }},
        });
    return table;
}

void CCheckBoxNode::serialize(CPropertyCollection* collection)
{
    CButtonNode::serialize(collection);
    // Only a checked box writes the property. Reading a collection without it keeps the current
    // value and does not uncheck the box.
    if (collection != nullptr && m_value)
    {
        collection->setBool("IsChecked", true);
    }
}

void CCheckBoxNode::deserialize(CPropertyCollection* collection)
{
    CButtonNode::deserialize(collection);
    if (collection == nullptr)
    {
        return;
    }
    if (CPropertyDataPtr value = collection->get("IsChecked"))
    {
        setChecked(getPropertyBool(value));
    }
}

} // namespace krv::scene
