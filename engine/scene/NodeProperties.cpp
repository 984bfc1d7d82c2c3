/*
 * Moves a node's values between its fields and the outside by three routes. The accessor table
 * serves single values; serialize() and deserialize() exchange whole property collections;
 * takeOwnProperty() parses scene file text into an STakenProperties record, which
 * setTakenProperties() later copies into the node. Whichever route writes a transform input must
 * raise m_transformDirty, and a new tint must raise m_colorDirty. setTakenProperties() leaves the
 * call to drawingChanged() to a deserialize() that follows it, which makes that call even for an
 * empty collection. A property added here has to be spelled alike in every route that carries it.
 */
#include "engine/scene/NodeProperties.h"

#include <cstring>
#include <string_view>

#include "engine/core/MathUtil.h"
#include "engine/io/XmlReader.h"
#include "engine/properties/PropertyCollection.h"
#include "engine/properties/PropertyFactory.h"
#include "engine/properties/PropertyTypes.h"
#include "engine/scene/BaseNode.h"

// The base node's property table (what animators read and write by name or index) and its
// serialisation (what scene files hold). Setters write the field directly and send nothing; a
// value of the wrong type gives the property's zero.

namespace krv::scene
{

namespace
{

// The cast is unchecked, so the object must really be a CBaseNode. The accessors below use the
// result at once, so it must not be null either.
CBaseNode* node(IObjectWithProperties* object)
{
    return static_cast<CBaseNode*>(object);
}

const CBaseNode* node(const IObjectWithProperties* object)
{
    return static_cast<const CBaseNode*>(object);
}

// The lengths are compared first, so memcmp reads no further than either text and a mere prefix
// does not match: "Name" against "NameId" fails on 4 against 6. The size is in bytes, 8 for
// "Name", and case counts.
bool sameText(const core::CStringW& text, std::u16string_view literal)
{
    return text.length() == literal.size() &&
           std::memcmp(text.cStr(), literal.data(), literal.size() * sizeof(char16_t)) == 0;
}

// Every node a scene file holds is read through deserialize: the names are looked up as ids.
struct SPropertyNames
{
    // NodeLayout stands here as one whole word, while the accessor table offers its six fields one
    // by one.
    core::CNameId name{"Name"}, visible{"Visible"}, position{"Position"}, rotation{"Rotation"},
        scale{"Scale"}, bounds{"Bounds"}, pivotPoint{"PivotPoint"}, tintColor{"TintColor"},
        nodeLayout{"NodeLayout"}, defaultState{"DefaultState"}, canBeHit{"CanBeHit"},
        bubbleAnimStateEvents{"BubbleAnimStateEvents"}, childrenClipped{"ChildrenClipped"};
};

// The ids are made on the first call, not during static initialisation, so they do not depend on
// the order in which source files are initialised. Later calls return the same object.
const SPropertyNames& propertyNames()
{
    static const SPropertyNames names;
    return names;
}

// The bits of STakenProperties::taken.
enum : u32
{
    // A set bit says that the matching field of the record was parsed from text; with the bit
    // clear, setTakenProperties() ignores the field. NodeLayout and DebugDataVisible have no bit,
    // so takeOwnProperty() refuses them.
    TAKEN_NAME = 1u << 0,
    TAKEN_VISIBLE = 1u << 1,
    TAKEN_POSITION = 1u << 2,
    TAKEN_ROTATION = 1u << 3,
    TAKEN_SCALE = 1u << 4,
    TAKEN_BOUNDS = 1u << 5,
    TAKEN_PIVOT_POINT = 1u << 6,
    TAKEN_TINT_COLOR = 1u << 7,
    TAKEN_DEFAULT_STATE = 1u << 8,
    TAKEN_CAN_BE_HIT = 1u << 9,
    TAKEN_BUBBLE_ANIM_STATE_EVENTS = 1u << 10,
    TAKEN_CHILDREN_CLIPPED = 1u << 11,
};

// Scene files leave out a vector that lies within rounding of its default.
bool differs(const core::CVector3d& value, const core::CVector3d& defaultValue)
{
    // The tolerance keeps a scale that arithmetic left a hair off 1 from being written as if it
    // had been chosen. The price is that so small a difference is lost on saving.
    return !value.equals(defaultValue, core::ROUNDING_ERROR_F32);
}

} // namespace

// The table is built once and shared by the nodes that use it. The qualified call fetches the
// inherited accessors; an unqualified one could come back to this function while its static is
// still being initialised. The layout entries share one template pair, instantiated once for each
// shift.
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

// Neither a dirty flag nor drawingChanged() is involved: a new name leaves transform, colour and
// picture as they were.
void CBaseNode::setNameProperty(IObjectWithProperties* object, const CPropertyDataPtr& value)
{
    node(object)->m_name = getPropertyNameId(value);
}

CPropertyDataPtr CBaseNode::getNameProperty(const IObjectWithProperties* object)
{
    return makePropertyData(node(object)->m_name);
}

// Visibility changes what is drawn but not where, so the transform stays valid and only
// drawingChanged() is called.
void CBaseNode::setVisibleProperty(IObjectWithProperties* object, const CPropertyDataPtr& value)
{
    node(object)->m_visible = getPropertyBool(value);
    node(object)->drawingChanged();
}

CPropertyDataPtr CBaseNode::getVisibleProperty(const IObjectWithProperties* object)
{
    return makePropertyData(node(object)->m_visible);
}

// The flag has to go with the write: without it, whatever was derived from the old position would
// still count as current. Rotation, scale, bounds and pivot follow the same pattern.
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

// The bounds count as an input of the transform, so a new size marks it stale just as a move does.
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

// The pivot has two components, unlike the other transform inputs, so it is read as a 2D vector; a
// 3D value would count as the wrong type.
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

// Only the colour is marked stale; the transform does not depend on the tint.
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

// Reads the shared word, replaces four bits and writes it back, so the other five properties
// survive. Only the low four bits of the value count: 18 (0x12) written to AnchorY, at shift 16,
// stores 2 and turns an empty word into 0x00020000.
template <s32 Shift>
void CBaseNode::setLayoutProperty(IObjectWithProperties* object, const CPropertyDataPtr& value)
{
    node(object)->m_nodeLayout = setNodeLayoutField(node(object)->m_nodeLayout, Shift, getPropertyInt(value));
}

// What is read may differ from what was written. After 15 is set, AnchorX gives 15, but AlignmentX
// gives -1, since its field holds the sign bit of the word.
template <s32 Shift>
CPropertyDataPtr CBaseNode::getLayoutProperty(const IObjectWithProperties* object)
{
    return makePropertyData(getNodeLayoutField(node(object)->m_nodeLayout, Shift));
}

// Only records the name; no state is started or changed by this write.
void CBaseNode::setDefaultStateProperty(IObjectWithProperties* object, const CPropertyDataPtr& value)
{
    node(object)->m_defaultState = getPropertyNameId(value);
}

CPropertyDataPtr CBaseNode::getDefaultStateProperty(const IObjectWithProperties* object)
{
    return makePropertyData(node(object)->m_defaultState);
}

// Clipping alters the picture of the children, hence drawingChanged(), but not the transform of
// this node.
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

// Writes only what differs from the defaults, so a visible, unnamed node at the origin with scale
// 1 and bounds of 100 by 100 may add nothing at all. Since deserialize() leaves a field alone when
// its entry is absent, the result reads back correctly only into a node that starts with these
// same defaults; changing a constant here changes what existing data means.
void CBaseNode::serialize(CPropertyCollection* collection)
{
    if (collection == nullptr)
    {
        return;
    }
    // An id of -1 means no name, so an unnamed node gets no entry instead of an empty one.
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
    // The default scale is 1 on each axis, so a scale of zero is a real value and is written.
    if (differs(m_scale, core::CVector3d(1.0f, 1.0f, 1.0f)))
    {
        collection->setVector3d("Scale", m_scale);
    }
    if (differs(m_bounds, core::CVector3d(100.0f, 100.0f, 0.0f)))
    {
        collection->setVector3d("Bounds", m_bounds);
    }
    // The pivot is compared exactly, without the rounding tolerance of the 3D vectors, so even a
    // tiny offset is written.
    if (m_pivot.x != 0.0f || m_pivot.y != 0.0f)
    {
        collection->setVector2d("PivotPoint", m_pivot);
    }
    // The default tint has all four channels full, so a change in any one of them is enough for an
    // entry.
    if (m_tintColor.color != 0xFFFFFFFFu)
    {
        collection->setColor("TintColor", m_tintColor);
    }
    // The layout is written as one raw integer, bits 0-7 included. AlignmentX 2 with AnchorY 1
    // makes 0x20010000, stored as 536936448.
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
    // Hits are accepted by default, so only false is worth an entry; for the flags around it the
    // default is false and only true is written.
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

// An absent entry keeps the field as it is, while a present entry of the wrong type overwrites it
// with zero. A Scale entry holding text therefore gives a scale of 0, not the default of 1.
void CBaseNode::deserialize(CPropertyCollection* collection)
{
    if (collection == nullptr)
    {
        return;
    }
    // An empty collection saves thirteen lookups, but the change must still be reported, because
    // setTakenProperties() may have altered the fields without calling drawingChanged().
    if (collection->getCount() == 0)
    {
        // Mostly so for a node of a scene file, which parsed its own properties from the text.
        drawingChanged();
        return;
    }
    const SPropertyNames& names = propertyNames();
    if (const IPropertyData* value = collection->find(names.name))
    {
        m_name = getPropertyNameId(value);
    }
    if (const IPropertyData* value = collection->find(names.visible))
    {
        m_visible = getPropertyBool(value);
    }
    // The flag is raised only when an entry is found, so a collection that holds nothing but a
    // name does not make the transform stale.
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
    // This replaces the whole word, so all six layout fields change together; nothing of the old
    // layout is merged in.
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
    // One call serves the whole batch, made once the last field is in place.
    drawingChanged();
    // DebugDataVisible is written but not read: a node read from a scene file keeps its own value.
}

// Returns true when the value now sits in the record, and false when the property is left to the
// caller, to be stored in the collection. No field of a node is touched. The reader must stand on
// the property's element, as its attribute is read from there. If a name comes twice with a
// fitting type, the later value overwrites the earlier one.
bool CBaseNode::takeOwnProperty(STakenProperties& into, const core::CStringW& typeName,
                                const core::CStringW& name, io::IXmlDocumentReader* reader)
{
    using namespace std::literals;
    // The attribute name is built once, not for each property read. The value is fetched through a
    // lambda so that a property of a refused type costs no attribute lookup.
    static const core::CStringW valueAttribute(u"Value");
    const auto value = [&]() -> const core::CStringW& { return reader->getAttributeValue(valueAttribute); };
    // Each is taken only as the type deserialize reads it as; another type goes to the collection,
    // where deserialize gives it the property's zero.
    const auto nameId = [&](u32 bit, core::CPendingName& field)
    {
        // What getPropertyNameId gives a "string" or "stringw" value of the text.
        if (!sameText(typeName, u"string"sv) && !sameText(typeName, u"stringw"sv))
        {
            return false;
        }
        // The text is only held as pending here; it becomes a name id in setTakenProperties().
        field.set(value());
        into.taken |= bit;
        return true;
    };
    // A value of one type, parsed by that type's own parser.
    const auto parsed = [&]<typename Data>(std::u16string_view type, u32 bit, auto& field, Data*)
    {
        if (!sameText(typeName, type))
        {
            return false;
        }
        // There is no failure path: whatever the parser makes of malformed text is stored, and the
        // bit is set all the same.
        field = Data::parse(value());
        into.taken |= bit;
        return true;
    };
    // The null pointer is never dereferenced. It only tells the template lambda which Data type to
    // parse with.
    const auto vector3d = [&](u32 bit, core::CVector3d& field)
    { return parsed(u"vector3d"sv, bit, field, static_cast<CPropertyDataVector3d*>(nullptr)); };
    const auto flag = [&](u32 bit, bool& field)
    { return parsed(u"bool"sv, bit, field, static_cast<CPropertyDataBool*>(nullptr)); };
    // The names are all different, so the order of these tests affects only the number of
    // comparisons, not the result. A matching name ends the search even if its type is refused.
    if (sameText(name, u"Name"sv))
    {
        return nameId(TAKEN_NAME, into.name);
    }
    if (sameText(name, u"Position"sv))
    {
        return vector3d(TAKEN_POSITION, into.position);
    }
    if (sameText(name, u"TintColor"sv))
    {
        return parsed(u"color"sv, TAKEN_TINT_COLOR, into.tintColor,
                      static_cast<CPropertyDataColor*>(nullptr));
    }
    if (sameText(name, u"DefaultState"sv))
    {
        return nameId(TAKEN_DEFAULT_STATE, into.defaultState);
    }
    if (sameText(name, u"Rotation"sv))
    {
        return vector3d(TAKEN_ROTATION, into.rotation);
    }
    if (sameText(name, u"Scale"sv))
    {
        return vector3d(TAKEN_SCALE, into.scale);
    }
    if (sameText(name, u"Bounds"sv))
    {
        return vector3d(TAKEN_BOUNDS, into.bounds);
    }
    if (sameText(name, u"PivotPoint"sv))
    {
        return parsed(u"vector2d"sv, TAKEN_PIVOT_POINT, into.pivot,
                      static_cast<CPropertyDataVector2d*>(nullptr));
    }
    if (sameText(name, u"Visible"sv))
    {
        return flag(TAKEN_VISIBLE, into.visible);
    }
    if (sameText(name, u"CanBeHit"sv))
    {
        return flag(TAKEN_CAN_BE_HIT, into.canBeHit);
    }
    if (sameText(name, u"ChildrenClipped"sv))
    {
        return flag(TAKEN_CHILDREN_CLIPPED, into.childrenClipped);
    }
    if (sameText(name, u"BubbleAnimStateEvents"sv))
    {
        return flag(TAKEN_BUBBLE_ANIM_STATE_EVENTS, into.bubbleAnimStateEvents);
    }
    // Names not tested above end here, among them NodeLayout, DebugDataVisible and single layout
    // fields such as AlignmentX.
    return false;
}

// Relies on the caller to drop an older entry from the rest whenever a value is taken. For a
// Position given first as vector3d and then as string, the string is in the rest, so the taken
// vector is skipped and deserialize() decides. In the reverse order the string entry is gone and
// the vector is applied.
void CBaseNode::setTakenProperties(const STakenProperties& taken, const CPropertyCollection& rest)
{
    const SPropertyNames& names = propertyNames();
    // An entry of the rest came after the taken value (taking one removes those before), so it
    // holds, even one without a value.
    const auto holds = [&](u32 bit, core::CNameId name)
    { return (taken.taken & bit) != 0 && (rest.getCount() == 0 || rest.indexOf(name) == -1); };
    if (holds(TAKEN_NAME, names.name))
    {
        // Interning waits until the name is known to hold, so a name that was overruled is not
        // interned here.
        m_name = taken.name.intern();
    }
    if (holds(TAKEN_VISIBLE, names.visible))
    {
        m_visible = taken.visible;
    }
    // The rows hold references, so writing through field changes the node's own member and no
    // vector is copied into the table. They are valid only during this call.
    const struct
    {
        u32 bit;
        core::CNameId name;
        const core::CVector3d& value;
        core::CVector3d& field;
    } vectors[] = {{TAKEN_POSITION, names.position, taken.position, m_position},
                   {TAKEN_ROTATION, names.rotation, taken.rotation, m_rotation},
                   {TAKEN_SCALE, names.scale, taken.scale, m_scale},
                   {TAKEN_BOUNDS, names.bounds, taken.bounds, m_bounds}};
    // The four vectors share one rule, so one loop serves them; the flag is raised only if at
    // least one is applied.
    for (const auto& vector : vectors)
    {
        if (holds(vector.bit, vector.name))
        {
            vector.field = vector.value;
            m_transformDirty = true;
        }
    }
    if (holds(TAKEN_PIVOT_POINT, names.pivotPoint))
    {
        m_pivot = taken.pivot;
        m_transformDirty = true;
    }
    // The tint raises its own flag, as in the setter, so a node whose tint was not taken keeps its
    // derived colour.
    if (holds(TAKEN_TINT_COLOR, names.tintColor))
    {
        m_tintColor = taken.tintColor;
        m_colorDirty = true;
    }
    if (holds(TAKEN_DEFAULT_STATE, names.defaultState))
    {
        m_defaultState = taken.defaultState.intern();
    }
    if (holds(TAKEN_CAN_BE_HIT, names.canBeHit))
    {
        m_canBeHit = taken.canBeHit;
    }
    if (holds(TAKEN_BUBBLE_ANIM_STATE_EVENTS, names.bubbleAnimStateEvents))
    {
        m_bubbleAnimStateEvents = taken.bubbleAnimStateEvents;
    }
    if (holds(TAKEN_CHILDREN_CLIPPED, names.childrenClipped))
    {
        m_childrenClipped = taken.childrenClipped;
    }
}

} // namespace krv::scene
