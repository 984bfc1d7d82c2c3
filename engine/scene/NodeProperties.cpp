#include "engine/scene/NodeProperties.h"

#include "engine/core/MathUtil.h"
#include "engine/properties/PropertyCollection.h"
#include "engine/properties/PropertyFactory.h"
#include "engine/scene/BaseNode.h"

// The base node's property table (what animators read and write by name or index) and its
// serialisation (what scene files hold). Setters write the field directly and send nothing; a
// value of the wrong type gives the property's zero.

namespace krv::scene
{

namespace
{

CBaseNode* node(IObjectWithProperties* object)
{
    return static_cast<CBaseNode*>(object);
}

const CBaseNode* node(const IObjectWithProperties* object)
{
    return static_cast<const CBaseNode*>(object);
}

// Scene files leave out a vector that lies within rounding of its default.
bool differs(const core::CVector3d& value, const core::CVector3d& defaultValue)
{
    return !value.equals(defaultValue, core::ROUNDING_ERROR_F32);
}

} // namespace

const PropertyAccessorTable& CBaseNode::getPropertyAccessors() const
{
    static const PropertyAccessorTable table = buildPropertyAccessors(
        IObjectWithProperties::getPropertyAccessors(),
        {
            {"Name", &setNameProperty, &getNameProperty},
            {"Visible", &setVisibleProperty, &getVisibleProperty},
            {"Position", &setPositionProperty, &getPositionProperty},
            {"Rotation", &setRotationProperty, &getRotationProperty},
            {"Scale", &setScaleProperty, &getScaleProperty},
            {"Bounds", &setBoundsProperty, &getBoundsProperty},
            {"PivotPoint", &setPivotPointProperty, &getPivotPointProperty},
            {"TintColor", &setTintColorProperty, &getTintColorProperty},
            {"AlignmentX", &setLayoutProperty<ENLS_ALIGNMENT_X>, &getLayoutProperty<ENLS_ALIGNMENT_X>},
            {"AlignmentY", &setLayoutProperty<ENLS_ALIGNMENT_Y>, &getLayoutProperty<ENLS_ALIGNMENT_Y>},
            {"AnchorX", &setLayoutProperty<ENLS_ANCHOR_X>, &getLayoutProperty<ENLS_ANCHOR_X>},
            {"AnchorY", &setLayoutProperty<ENLS_ANCHOR_Y>, &getLayoutProperty<ENLS_ANCHOR_Y>},
            {"SizePolicyX", &setLayoutProperty<ENLS_SIZE_POLICY_X>, &getLayoutProperty<ENLS_SIZE_POLICY_X>},
            {"SizePolicyY", &setLayoutProperty<ENLS_SIZE_POLICY_Y>, &getLayoutProperty<ENLS_SIZE_POLICY_Y>},
            {"DefaultState", &setDefaultStateProperty, &getDefaultStateProperty},
            {"ChildrenClipped", &setChildrenClippedProperty, &getChildrenClippedProperty},
            {"CanBeHit", &setCanBeHitProperty, &getCanBeHitProperty},
            {"DebugDataVisible", &setDebugDataVisibleProperty, &getDebugDataVisibleProperty},
            {"BubbleAnimStateEvents", &setBubbleAnimStateEventsProperty, &getBubbleAnimStateEventsProperty},
        });
    return table;
}

void CBaseNode::setNameProperty(IObjectWithProperties* object, const CPropertyDataPtr& value)
{
    node(object)->m_name = getPropertyNameId(value);
}

CPropertyDataPtr CBaseNode::getNameProperty(const IObjectWithProperties* object)
{
    return makePropertyData(node(object)->m_name);
}

void CBaseNode::setVisibleProperty(IObjectWithProperties* object, const CPropertyDataPtr& value)
{
    node(object)->m_visible = getPropertyBool(value);
    node(object)->drawingChanged();
}

CPropertyDataPtr CBaseNode::getVisibleProperty(const IObjectWithProperties* object)
{
    return makePropertyData(node(object)->m_visible);
}

void CBaseNode::setPositionProperty(IObjectWithProperties* object, const CPropertyDataPtr& value)
{
    node(object)->m_position = getPropertyVector3d(value);
    node(object)->m_transformDirty = true;
    node(object)->drawingChanged();
}

CPropertyDataPtr CBaseNode::getPositionProperty(const IObjectWithProperties* object)
{
    return makePropertyData(node(object)->m_position);
}

void CBaseNode::setRotationProperty(IObjectWithProperties* object, const CPropertyDataPtr& value)
{
    node(object)->m_rotation = getPropertyVector3d(value);
    node(object)->m_transformDirty = true;
    node(object)->drawingChanged();
}

CPropertyDataPtr CBaseNode::getRotationProperty(const IObjectWithProperties* object)
{
    return makePropertyData(node(object)->m_rotation);
}

void CBaseNode::setScaleProperty(IObjectWithProperties* object, const CPropertyDataPtr& value)
{
    node(object)->m_scale = getPropertyVector3d(value);
    node(object)->m_transformDirty = true;
    node(object)->drawingChanged();
}

CPropertyDataPtr CBaseNode::getScaleProperty(const IObjectWithProperties* object)
{
    return makePropertyData(node(object)->m_scale);
}

void CBaseNode::setBoundsProperty(IObjectWithProperties* object, const CPropertyDataPtr& value)
{
    node(object)->m_bounds = getPropertyVector3d(value);
    node(object)->m_transformDirty = true;
    node(object)->drawingChanged();
}

CPropertyDataPtr CBaseNode::getBoundsProperty(const IObjectWithProperties* object)
{
    return makePropertyData(node(object)->m_bounds);
}

void CBaseNode::setPivotPointProperty(IObjectWithProperties* object, const CPropertyDataPtr& value)
{
    node(object)->m_pivot = getPropertyVector2d(value);
    node(object)->m_transformDirty = true;
    node(object)->drawingChanged();
}

CPropertyDataPtr CBaseNode::getPivotPointProperty(const IObjectWithProperties* object)
{
    return makePropertyData(node(object)->m_pivot);
}

void CBaseNode::setTintColorProperty(IObjectWithProperties* object, const CPropertyDataPtr& value)
{
    node(object)->m_tintColor = getPropertyColor(value);
    node(object)->m_colorDirty = true;
    node(object)->drawingChanged();
}

CPropertyDataPtr CBaseNode::getTintColorProperty(const IObjectWithProperties* object)
{
    return makePropertyData(node(object)->m_tintColor);
}

template <s32 Shift>
void CBaseNode::setLayoutProperty(IObjectWithProperties* object, const CPropertyDataPtr& value)
{
    node(object)->m_nodeLayout = setNodeLayoutField(node(object)->m_nodeLayout, Shift, getPropertyInt(value));
}

template <s32 Shift>
CPropertyDataPtr CBaseNode::getLayoutProperty(const IObjectWithProperties* object)
{
    return makePropertyData(getNodeLayoutField(node(object)->m_nodeLayout, Shift));
}

void CBaseNode::setDefaultStateProperty(IObjectWithProperties* object, const CPropertyDataPtr& value)
{
    node(object)->m_defaultState = getPropertyNameId(value);
}

CPropertyDataPtr CBaseNode::getDefaultStateProperty(const IObjectWithProperties* object)
{
    return makePropertyData(node(object)->m_defaultState);
}

void CBaseNode::setChildrenClippedProperty(IObjectWithProperties* object, const CPropertyDataPtr& value)
{
    node(object)->m_childrenClipped = getPropertyBool(value);
    node(object)->drawingChanged();
}

CPropertyDataPtr CBaseNode::getChildrenClippedProperty(const IObjectWithProperties* object)
{
    return makePropertyData(node(object)->m_childrenClipped);
}

void CBaseNode::setCanBeHitProperty(IObjectWithProperties* object, const CPropertyDataPtr& value)
{
    node(object)->m_canBeHit = getPropertyBool(value);
}

CPropertyDataPtr CBaseNode::getCanBeHitProperty(const IObjectWithProperties* object)
{
    return makePropertyData(node(object)->m_canBeHit);
}

void CBaseNode::setDebugDataVisibleProperty(IObjectWithProperties* object, const CPropertyDataPtr& value)
{
    node(object)->m_debugDataVisible = getPropertyBool(value);
}

CPropertyDataPtr CBaseNode::getDebugDataVisibleProperty(const IObjectWithProperties* object)
{
    return makePropertyData(node(object)->m_debugDataVisible);
}

void CBaseNode::setBubbleAnimStateEventsProperty(IObjectWithProperties* object, const CPropertyDataPtr& value)
{
    node(object)->m_bubbleAnimStateEvents = getPropertyBool(value);
}

CPropertyDataPtr CBaseNode::getBubbleAnimStateEventsProperty(const IObjectWithProperties* object)
{
    return makePropertyData(node(object)->m_bubbleAnimStateEvents);
}

void CBaseNode::serialize(CPropertyCollection* collection)
{
    if (collection == nullptr)
    {
        return;
    }
    if (m_name.getId() != -1)
    {
        collection->set("Name", makePropertyData(m_name));
    }
    if (!m_visible)
    {
        collection->setBool("Visible", false);
    }
    if (differs(m_position, core::CVector3d(0.0f, 0.0f, 0.0f)))
    {
        collection->setVector3d("Position", m_position);
    }
    if (differs(m_rotation, core::CVector3d(0.0f, 0.0f, 0.0f)))
    {
        collection->setVector3d("Rotation", m_rotation);
    }
    if (differs(m_scale, core::CVector3d(1.0f, 1.0f, 1.0f)))
    {
        collection->setVector3d("Scale", m_scale);
    }
    if (differs(m_bounds, core::CVector3d(100.0f, 100.0f, 0.0f)))
    {
        collection->setVector3d("Bounds", m_bounds);
    }
    if (m_pivot.x != 0.0f || m_pivot.y != 0.0f)
    {
        collection->setVector2d("PivotPoint", m_pivot);
    }
    if (m_tintColor.color != 0xFFFFFFFFu)
    {
        collection->setColor("TintColor", m_tintColor);
    }
    if (m_nodeLayout != 0)
    {
        collection->setInt("NodeLayout", m_nodeLayout);
    }
    if (m_defaultState.getId() != -1)
    {
        collection->set("DefaultState", makePropertyData(m_defaultState));
    }
    if (m_childrenClipped)
    {
        collection->setBool("ChildrenClipped", true);
    }
    if (!m_canBeHit)
    {
        collection->setBool("CanBeHit", false);
    }
    if (m_debugDataVisible)
    {
        collection->setBool("DebugDataVisible", true);
    }
    if (m_bubbleAnimStateEvents)
    {
        collection->setBool("BubbleAnimStateEvents", true);
    }
}

void CBaseNode::deserialize(CPropertyCollection* collection)
{
    if (collection == nullptr)
    {
        return;
    }
    // Every node a scene file holds is read through here: the names are looked up as ids.
    static const struct
    {
        core::CNameId name{"Name"}, visible{"Visible"}, position{"Position"}, rotation{"Rotation"},
            scale{"Scale"}, bounds{"Bounds"}, pivotPoint{"PivotPoint"}, tintColor{"TintColor"},
            nodeLayout{"NodeLayout"}, defaultState{"DefaultState"}, canBeHit{"CanBeHit"},
            bubbleAnimStateEvents{"BubbleAnimStateEvents"}, childrenClipped{"ChildrenClipped"};
    } names;
    if (const IPropertyData* value = collection->find(names.name))
    {
        m_name = getPropertyNameId(value);
    }
    if (const IPropertyData* value = collection->find(names.visible))
    {
        m_visible = getPropertyBool(value);
    }
    if (const IPropertyData* value = collection->find(names.position))
    {
        m_position = getPropertyVector3d(value);
        m_transformDirty = true;
    }
    if (const IPropertyData* value = collection->find(names.rotation))
    {
        m_rotation = getPropertyVector3d(value);
        m_transformDirty = true;
    }
    if (const IPropertyData* value = collection->find(names.scale))
    {
        m_scale = getPropertyVector3d(value);
        m_transformDirty = true;
    }
    if (const IPropertyData* value = collection->find(names.bounds))
    {
        m_bounds = getPropertyVector3d(value);
        m_transformDirty = true;
    }
    if (const IPropertyData* value = collection->find(names.pivotPoint))
    {
        m_pivot = getPropertyVector2d(value);
        m_transformDirty = true;
    }
    if (const IPropertyData* value = collection->find(names.tintColor))
    {
        m_tintColor = getPropertyColor(value);
        m_colorDirty = true;
    }
    if (const IPropertyData* value = collection->find(names.nodeLayout))
    {
        m_nodeLayout = getPropertyInt(value);
    }
    if (const IPropertyData* value = collection->find(names.defaultState))
    {
        m_defaultState = getPropertyNameId(value);
    }
    if (const IPropertyData* value = collection->find(names.canBeHit))
    {
        m_canBeHit = getPropertyBool(value);
    }
    if (const IPropertyData* value = collection->find(names.bubbleAnimStateEvents))
    {
        m_bubbleAnimStateEvents = getPropertyBool(value);
    }
    if (const IPropertyData* value = collection->find(names.childrenClipped))
    {
        m_childrenClipped = getPropertyBool(value);
    }
    drawingChanged();
    // DebugDataVisible is written but not read: a node read from a scene file keeps its own value.
}

} // namespace krv::scene
