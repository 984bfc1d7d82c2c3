/*
 * Holds the range and value behind a progress bar and tells derived bars when to redraw. The
 * setters, the property accessors and deserialize all change the same range object and then call
 * the virtual update, which does nothing at this level. Copying is the exception: it replaces the
 * range without an update.
 */
#include "engine/ui/BaseProgressBarNode.h"

#include "engine/properties/PropertyCollection.h"
#include "engine/properties/PropertyFactory.h"

namespace krv::scene
{

namespace
{

// Unchecked cast: the accessors below must be given a progress bar.
CBaseProgressBarNode* bar(IObjectWithProperties* object)
{
    return static_cast<CBaseProgressBarNode*>(object);
}

const CBaseProgressBarNode* bar(const IObjectWithProperties* object)
{
    return static_cast<const CBaseProgressBarNode*>(object);
}

} // namespace

CBaseProgressBarNode::CBaseProgressBarNode(const content::SContentKey& key, CBaseNode* parent,
                                           CSceneManager* sceneManager)
    : CControlNode(key, parent, sceneManager)
{
}

const core::CStringW& CBaseProgressBarNode::getClassName() const
{
    static const core::CStringW name(u"BaseProgressBarNode");
    return name;
}

CBaseNode* CBaseProgressBarNode::clone(CBaseNode*, CSceneManager*)
{
    return nullptr;
}

void CBaseProgressBarNode::copyFrom(const CBaseNode* source, CSceneManager* sceneManager)
{
    if (source == nullptr || source == this)
    {
        return;
    }
    CControlNode::copyFrom(source, sceneManager);
    if (const CBaseProgressBarNode* other = nodeCast<CBaseProgressBarNode>(source))
    {
        // Assigned as a whole because the setters could refuse a step: moving a 0 to 100 bar to
        // 200 to 300 by setting the minimum first would fail, as 200 is not below 100.
        m_range = other->m_range;
    }
}

void CBaseProgressBarNode::setMinValue(f32 value)
{
    // The range reports whether it accepted the limit; a refused one changes nothing and causes no
    // redraw.
    if (m_range.setMin(value))
    {
        update();
    }
}

void CBaseProgressBarNode::setMaxValue(f32 value)
{
    if (m_range.setMax(value))
    {
        update();
    }
}

void CBaseProgressBarNode::setValue(f32 value)
{
    m_range.setValue(value);
    // Unlike the limits, a value triggers the update each time, even when clamping leaves it where
    // it was.
    update();
}

const PropertyAccessorTable& CBaseProgressBarNode::getPropertyAccessors() const
{
    // The accessors use the public setters, so a property edit obeys the same limits and redraws
    // in the same way.
    static const PropertyAccessorTable table = buildPropertyAccessors(
        CControlNode::getPropertyAccessors(),
        {
            {"MinValue",
             [](IObjectWithProperties* o, const CPropertyDataPtr& v)
             { bar(o)->setMinValue(getPropertyFloat(v)); },
             [](const IObjectWithProperties* o) { return makePropertyData(bar(o)->getMinValue()); }},
            {"MaxValue",
             [](IObjectWithProperties* o, const CPropertyDataPtr& v)
             { bar(o)->setMaxValue(getPropertyFloat(v)); },
             [](const IObjectWithProperties* o) { return makePropertyData(bar(o)->getMaxValue()); }},
            {"Value",
             [](IObjectWithProperties* o, const CPropertyDataPtr& v)
             { bar(o)->setValue(getPropertyFloat(v)); },
             [](const IObjectWithProperties* o) { return makePropertyData(bar(o)->getValue()); }},
        });
    return table;
}

void CBaseProgressBarNode::serialize(CPropertyCollection* collection)
{
    CControlNode::serialize(collection);
    if (collection == nullptr)
    {
        return;
    }
    m_range.serialize(*collection);
}

void CBaseProgressBarNode::deserialize(CPropertyCollection* collection)
{
    CControlNode::deserialize(collection);
    if (collection == nullptr)
    {
        return;
    }
    // The range reads its properties together, so loading causes at most one update here, not one
    // per property.
    if (m_range.deserialize(*collection))
    {
        update();
    }
}

} // namespace krv::scene
