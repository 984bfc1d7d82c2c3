/*
 * Turns pointer, key and button input into a value within a range, and shows that value by laying
 * out a knob on a sliding area. Each input handler remembers the old value, changes it through
 * setValue(), which also places the knob, and then posts a notification if the value really
 * differs. The position and value formulas work as a pair, so that a knob placed from a value
 * gives that value back when its centre is clicked. The parts come from the template and may be
 * missing, in which case placing the knob and reading a point do nothing, while keys still change
 * the value.
 */
#include "engine/ui/SliderNode.h"

#include <algorithm>
#include <cmath>

#include "engine/properties/PropertyCollection.h"
#include "engine/properties/PropertyFactory.h"
#include "engine/ui/UiNodeSupport.h"

namespace krv::scene
{

namespace
{

CSliderNode* slider(IObjectWithProperties* object)
{
    return static_cast<CSliderNode*>(object);
}

const CSliderNode* slider(const IObjectWithProperties* object)
{
    return static_cast<const CSliderNode*>(object);
}

// Accepts a null root and then gives null, as it does when no node of that name is found.
CBaseNode* findBelow(CBaseNode* root, const char* name)
{
    return root != nullptr ? root->findChild(core::CNameId(core::CString(name)), -1) : nullptr;
}

} // namespace

CSliderNode::CSliderNode(const content::SContentKey& key, CBaseNode* parent, CSceneManager* sceneManager)
    : CControlNode(key, parent, sceneManager)
{
}

CSliderNode::~CSliderNode()
{
    releaseParts();
}

void CSliderNode::releaseParts()
{
    replaceHeld<CBaseNode>(m_slidingArea, nullptr);
    replaceHeld<CBaseNode>(m_knob, nullptr);
    replaceHeld<CBaseNode>(m_nextButton, nullptr);
    replaceHeld<CBaseNode>(m_prevButton, nullptr);
}

CEventHandlerTable& CSliderNode::getEventTable()
{
    // Built once and chained to the control's table. Only the press handler is added here; the
    // mouse and key handlers are overrides of the control's own.
    static CEventHandlerTable table(CControlNode::getEventTable(), [](CEventHandlerTable& own)
                                    { own.add<&CSliderNode::OnEventSceneNotifyPress>(); });
    return table;
}

const core::CStringW& CSliderNode::getClassName() const
{
    static const core::CStringW name(u"SliderNode");
    return name;
}

CBaseNode* CSliderNode::clone(CBaseNode* parent, CSceneManager* sceneManager)
{
    return cloneAs<CSliderNode>(parent, sceneManager);
}

void CSliderNode::copyFrom(const CBaseNode* source, CSceneManager* sceneManager)
{
    if (source == nullptr || source == this)
    {
        return;
    }
    CControlNode::copyFrom(source, sceneManager);
    // Held parts are not copied, since they belong to the source's template; applyTemplate() finds
    // this slider's own.
    if (const CSliderNode* other = nodeCast<CSliderNode>(source))
    {
        m_range = other->m_range;
        m_deltaValue = other->m_deltaValue;
        m_knobType = other->m_knobType;
    }
}

void CSliderNode::applyTemplate()
{
    if (getSceneManager() == nullptr)
    {
        return;
    }
    CControlNode::applyTemplate();
    // Everything is let go before the search, so that with an empty or absent template root no
    // part of the previous template stays bound.
    releaseParts();
    if (getTemplateRoot() != nullptr && getTemplateRoot()->getChildCount() != 0)
    {
        CBaseNode* root = getTemplateRoot();
        replaceHeld(m_slidingArea, findBelow(root, "SlidingArea"));
        replaceHeld(m_knob, findBelow(root, "Knob"));
        replaceHeld(m_nextButton, findBelow(root, "NextButton"));
        replaceHeld(m_prevButton, findBelow(root, "PrevButton"));
    }
    placeKnob();
}

// ---- Value and range ----

void CSliderNode::setValue(f32 value)
{
    m_range.setValue(value);
    placeKnob();
}

void CSliderNode::setMinValue(f32 value)
{
    if (m_range.setMin(value))
    {
        placeKnob();
    }
}

void CSliderNode::setMaxValue(f32 value)
{
    if (m_range.setMax(value))
    {
        placeKnob();
    }
}

void CSliderNode::setPageSize(f32 pageSize)
{
    m_pageSize = pageSize;
    // The page size feeds getRatio(), which knob types 0 and 2 use for their layout.
    placeKnob();
}

f32 CSliderNode::getRatio() const
{
    const f32 span = m_range.maxValue - m_range.minValue;
    // A page of 20 in a range of 0 to 100 gives 0.2, and a page of 150 gives 1. The test on the
    // span also keeps an empty range from dividing by zero.
    return span > 0.0f ? std::min(m_pageSize / span, 1.0f) : 0.0f;
}

bool CSliderNode::isHorizontal() const
{
    // Without an area the slider counts as horizontal, so Left and Right still step the value
    // before a template is applied. A square area is horizontal too.
    return m_slidingArea == nullptr || m_slidingArea->getBounds().y <= m_slidingArea->getBounds().x;
}

// ---- The knob ----

f32 CSliderNode::positionFromFraction(f32 areaPosition, f32 areaLength, f32 knobLength, f32 fraction,
                                      f32 ratio) const
{
    // A page that covers the whole range leaves nothing to scroll, and the formula below would
    // divide by zero.
    if (ratio == 1.0f)
    {
        return areaPosition;
    }
    // The division stretches the travel so that the knob touches the far end when the fraction
    // reaches 1 - ratio. With an area of 200 at 0, a knob of 40, a ratio of 0.2 and a fraction of
    // 0.4, the start is 160 * 0.4 / 0.8 = 80.
    return areaPosition + (areaLength - knobLength) * fraction / (1.0f - ratio);
}

// Returns a value in the slider's range, not a fraction.
f32 CSliderNode::fractionFromPosition(f32 areaLength, f32 knobLength, f32 position, f32 ratio) const
{
    // The point is taken as the knob's centre, so half a knob is subtracted to get its start.
    // Points within half a knob of the area's near end therefore give the minimum, and those
    // within half a knob of the far end the maximum.
    const f32 q = position - knobLength * 0.5f;
    const f32 travel = areaLength - knobLength;
    f32 fraction;
    if (q <= 0.0f)
    {
        fraction = 0.0f;
    }
    else if (q >= travel)
    {
        fraction = 1.0f;
    }
    else if (travel == 0.0f)
    {
        fraction = 0.0f;
    }
    else
    {
        // Reverses positionFromFraction(): with an area of 200, a knob of 40 and a ratio of 0.2, a
        // point at 100 gives a start of 80 and a fraction of 80 * 0.8 / 160 = 0.4, which is 40 in
        // a range of 0 to 100. For knob type 2, a knob exactly ratio * areaLength long makes this
        // the same as start / areaLength, matching placeKnob().
        fraction = q * (1.0f - ratio) / travel;
    }
    return m_range.minValue + (m_range.maxValue - m_range.minValue) * fraction;
}

void CSliderNode::placeKnob()
{
    if (m_knob == nullptr || m_slidingArea == nullptr)
    {
        return;
    }
    const bool horizontal = isHorizontal();
    const core::CVector3d& areaPosition = m_slidingArea->getPosition();
    const core::CVector3d& areaSize = m_slidingArea->getBounds();
    // Copies, of which the references below change only the main axis. The area's position is
    // added to the knob's, so both must be given in the same coordinate space.
    core::CVector3d position = m_knob->getPosition();
    core::CVector3d size = m_knob->getBounds();
    const f32 areaStart = horizontal ? areaPosition.x : areaPosition.y;
    const f32 areaLength = horizontal ? areaSize.x : areaSize.y;
    f32& knobStart = horizontal ? position.x : position.y;
    f32& knobLength = horizontal ? size.x : size.y;
    const f32 fraction = m_range.fraction();
    switch (m_knobType)
    {
        case 0:
            // Uses the knob's present length, which this type leaves as it is.
            knobStart = positionFromFraction(areaStart, areaLength, knobLength, fraction, getRatio());
            break;
        case 1:
            knobStart = areaStart;
            knobLength = areaLength * fraction;
            break;
        case 2:
            knobStart = areaStart + areaLength * fraction;
            // With an area of 200, a ratio of 0.2 gives a length of 40, while a ratio of 0.05
            // would give 10 and is raised to 25.
            knobLength = std::max(getRatio() * areaLength, MIN_PROPORTIONAL_KNOB);
            break;
        default:
            break;
    }
    // Rounds x and y to the nearest whole unit, so 79.5 becomes 80. Depth and size are not
    // rounded.
    m_knob->setPosition(
        core::CVector3d(std::floor(position.x + 0.5f), std::floor(position.y + 0.5f), position.z));
    m_knob->setBounds(size);
}

void CSliderNode::setValueFromPoint(const core::CVector3d& point)
{
    if (m_slidingArea == nullptr || m_knob == nullptr)
    {
        return;
    }
    // The inverse has to come from the area's current placement, so a pending transform is brought
    // up to date first.
    if (m_slidingArea->isTransformDirty())
    {
        m_slidingArea->updateAbsoluteTransformation();
    }
    core::CMatrix4 inverse;
    // An area whose transform has no inverse, such as one scaled to zero, cannot be mapped back,
    // and the value stays as it is.
    if (!m_slidingArea->getAbsoluteTransformation().getInverse(inverse))
    {
        return;
    }
    core::CVector3d local = point;
    inverse.transformVect(local);
    const core::CVector3d& areaSize = m_slidingArea->getBounds();
    // The point is now relative to the area, whose edges count as inside. A drag that leaves the
    // area on either axis keeps the last value.
    if (local.x < 0.0f || local.x > areaSize.x || local.y < 0.0f || local.y > areaSize.y)
    {
        return;
    }
    const bool horizontal = isHorizontal();
    const f32 along = horizontal ? local.x : local.y;
    const f32 areaLength = horizontal ? areaSize.x : areaSize.y;
    const f32 knobLength = horizontal ? m_knob->getBounds().x : m_knob->getBounds().y;
    const f32 minValue = m_range.minValue;
    const f32 maxValue = m_range.maxValue;
    f32 value = m_range.value;
    if (m_knobType == 0 || m_knobType == 2)
    {
        value = fractionFromPosition(areaLength, knobLength, along, getRatio());
    }
    else if (m_knobType == 1)
    {
        // An area without length would divide by zero; the current value is kept instead.
        if (areaLength > 0.0f)
        {
            value = minValue + along / areaLength * (maxValue - minValue);
        }
        value = std::max(value, minValue);
        // Keeps a whole page between the value and the maximum. In a range of 0 to 100 with a page
        // of 20, a point at 190 of 200 gives 95, which is lowered to 80.
        if (maxValue < value + m_pageSize)
        {
            value = maxValue - m_pageSize;
        }
    }
    setValue(value);
}

// ---- Input ----

bool CSliderNode::propagateDown(s32 phase, CEvent* event)
{
    // An event taken by the base class ends here and is not offered to the buttons.
    if (CControlNode::propagateDown(phase, event))
    {
        return true;
    }
    if (!event->isKindOf(CEventInput::staticTypeId()) || !isEnabled() || !isVisible())
    {
        return false;
    }
    for (CBaseNode* part : {m_nextButton, m_prevButton})
    {
        // The next button is asked first, and the previous one only if the next does not take the
        // event. Either may be missing from the template.
        if (part != nullptr && part->acceptsCategory(event->getCategory()) && part->dispatch(phase, event))
        {
            return true;
        }
    }
    return false;
}

void CSliderNode::notifyIfChanged(f32 before)
{
    // An exact comparison is enough, because an untouched or clamped value is the same number as
    // before; a step at the end of the range thus posts nothing.
    if (m_range.value != before)
    {
        CEventSceneNotifyValueChange* change = new CEventSceneNotifyValueChange(this);
        postNotify(change);
        // Drops the reference that came with creating the event, and only after posting, so the
        // event is alive during the call.
        change->release();
    }
}

bool CSliderNode::OnEventInputMouseMove(CEventInputMouseMove* event)
{
    // The control sees the event first, and the slider acts only on what it accepts.
    if (!CControlNode::OnEventInputMouseMove(event))
    {
        return false;
    }
    if (isPressed())
    {
        const f32 before = m_range.value;
        setValueFromPoint(core::CVector3d(static_cast<f32>(event->x), static_cast<f32>(event->y), 0.0f));
        notifyIfChanged(before);
    }
    return true;
}

bool CSliderNode::OnEventInputMouseLeftDown(CEventInputMouseLeftDown* event)
{
    if (!CControlNode::OnEventInputMouseLeftDown(event))
    {
        return false;
    }
    const f32 before = m_range.value;
    setValueFromPoint(core::CVector3d(static_cast<f32>(event->x), static_cast<f32>(event->y), 0.0f));
    notifyIfChanged(before);
    return true;
}

bool CSliderNode::OnEventInputKeyDown(CEventInputKeyDown* event)
{
    const bool horizontal = isHorizontal();
    const s32 key = event->keyCode;
    const f32 before = m_range.value;
    bool acted = true;
    if (key == CONTROL_KEY_END)
    {
        setValue(m_range.maxValue);
    }
    else if (key == CONTROL_KEY_HOME)
    {
        setValue(m_range.minValue);
    }
    else if ((horizontal && key == CONTROL_KEY_RIGHT) || (!horizontal && key == CONTROL_KEY_UP))
    {
        // A step from 98 by 5 in a range of 0 to 100 is clamped to 100 and uses up the key. The
        // next press finds the value at the maximum and leaves the key to the control, so focus
        // can move on.
        acted = m_range.value < m_range.maxValue;
        if (acted)
        {
            setValue(m_range.value + m_deltaValue);
        }
    }
    else if ((horizontal && key == CONTROL_KEY_LEFT) || (!horizontal && key == CONTROL_KEY_DOWN))
    {
        acted = m_range.value > m_range.minValue;
        if (acted)
        {
            setValue(m_range.value - m_deltaValue);
        }
    }
    else
    {
        acted = false;
    }
    if (!acted)
    {
        // Another key, or a step past the end of the range: the control's navigation decides.
        return CControlNode::OnEventInputKeyDown(event);
    }
    notifyIfChanged(before);
    return true;
}

bool CSliderNode::OnEventSceneNotifyPress(CEventSceneNotifyPress* event)
{
    const f32 before = m_range.value;
    // The null test matters when the template has no such button: an event without a node would
    // otherwise equal the null member and step the value.
    if (event->node != nullptr && event->node == m_nextButton)
    {
        setValue(m_range.value + m_deltaValue);
    }
    else if (event->node != nullptr && event->node == m_prevButton)
    {
        setValue(m_range.value - m_deltaValue);
    }
    notifyIfChanged(before);
    return false;
}

// ---- Properties ----

const PropertyAccessorTable& CSliderNode::getPropertyAccessors() const
{
    // The range and value entries use the setters that also place the knob. The step and knob type
    // are only stored, and a new type shows the next time the knob is placed.
    static const PropertyAccessorTable table = buildPropertyAccessors(
        CControlNode::getPropertyAccessors(),
        {
            {"MinValue",
             [](IObjectWithProperties* o, const CPropertyDataPtr& v)
             { slider(o)->setMinValue(getPropertyFloat(v)); },
             [](const IObjectWithProperties* o) { return makePropertyData(slider(o)->getMinValue()); }},
            {"MaxValue",
             [](IObjectWithProperties* o, const CPropertyDataPtr& v)
             { slider(o)->setMaxValue(getPropertyFloat(v)); },
             [](const IObjectWithProperties* o) { return makePropertyData(slider(o)->getMaxValue()); }},
            {"Value",
             [](IObjectWithProperties* o, const CPropertyDataPtr& v)
             { slider(o)->setValue(getPropertyFloat(v)); },
             [](const IObjectWithProperties* o) { return makePropertyData(slider(o)->getValue()); }},
            {"DeltaValue",
             [](IObjectWithProperties* o, const CPropertyDataPtr& v)
             { slider(o)->setDeltaValue(getPropertyFloat(v)); },
             [](const IObjectWithProperties* o) { return makePropertyData(slider(o)->getDeltaValue()); }},
            {"KnobType",
             [](IObjectWithProperties* o, const CPropertyDataPtr& v)
             { slider(o)->setKnobType(getPropertyInt(v)); },
             [](const IObjectWithProperties* o) { return makePropertyData(slider(o)->getKnobType()); }},
        });
    return table;
}

void CSliderNode::serialize(CPropertyCollection* collection)
{
    CControlNode::serialize(collection);
    if (collection == nullptr)
    {
        return;
    }
    m_range.serialize(*collection);
    // 5 and 0 are the members' initial values, so they can be left out: deserialize() keeps the
    // member when a key is absent.
    if (m_deltaValue != 5.0f)
    {
        collection->setFloat("DeltaValue", m_deltaValue);
    }
    if (m_knobType != 0)
    {
        collection->setInt("KnobType", m_knobType);
    }
}

void CSliderNode::deserialize(CPropertyCollection* collection)
{
    CControlNode::deserialize(collection);
    // The range takes the collection by reference, so null has to be ruled out before it is
    // dereferenced below.
    if (collection == nullptr)
    {
        return;
    }
    if (m_range.deserialize(*collection))
    {
        placeKnob();
    }
    if (CPropertyDataPtr value = collection->get("DeltaValue"))
    {
        m_deltaValue = getPropertyFloat(value);
    }
    if (CPropertyDataPtr value = collection->get("KnobType"))
    {
        m_knobType = getPropertyInt(value);
    }
}

} // namespace krv::scene
