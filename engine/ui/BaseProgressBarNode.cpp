#include "engine/ui/BaseProgressBarNode.h"

#include <algorithm>

#include "engine/properties/PropertyCollection.h"
#include "engine/properties/PropertyFactory.h"
#include "engine/ui/UiNodeSupport.h"

namespace krv::scene
{

namespace
{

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
        m_minValue = other->m_minValue;
        m_maxValue = other->m_maxValue;
        m_value = other->m_value;
    }
}

void CBaseProgressBarNode::setMinValue(f32 value)
{
    if (!(value < m_maxValue))
    {
        return;
    }
    m_minValue = value;
    if (m_value < value)
    {
        m_value = value;
    }
    update();
}

void CBaseProgressBarNode::setMaxValue(f32 value)
{
    if (!(value > m_minValue))
    {
        return;
    }
    m_maxValue = value;
    if (m_value > value)
    {
        m_value = value;
    }
    update();
}

void CBaseProgressBarNode::setValue(f32 value)
{
    m_value = std::min(std::max(value, m_minValue), m_maxValue);
    update();
}

f32 CBaseProgressBarNode::getFraction() const
{
    return m_maxValue > m_minValue ? (m_value - m_minValue) / (m_maxValue - m_minValue) : 0.0f;
}

const PropertyAccessorTable& CBaseProgressBarNode::getPropertyAccessors() const
{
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
    if (m_minValue != 0.0f)
    {
        collection->setFloat("MinValue", m_minValue);
    }
    if (m_maxValue != 100.0f)
    {
        collection->setFloat("MaxValue", m_maxValue);
    }
    if (m_value != 50.0f)
    {
        collection->setFloat("Value", m_value);
    }
}

void CBaseProgressBarNode::deserialize(CPropertyCollection* collection)
{
    CControlNode::deserialize(collection);
    if (collection == nullptr)
    {
        return;
    }
    setRangeInOrder(*this, collection->get("MinValue"), collection->get("MaxValue"));
    if (CPropertyDataPtr value = collection->get("Value"))
    {
        setValue(getPropertyFloat(value));
    }
}

} // namespace krv::scene
