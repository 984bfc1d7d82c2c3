/*
 * Exposes the nine-grid's texture and corner deltas in two ways: as named accessors that work on a
 * generic object, and through direct saving and loading with a property collection. The accessors
 * go through the node's setters, while loading writes the deltas straight into the members and
 * marks the patches dirty itself. Both ways unwrap a texture value with the same helper.
 */
#include "engine/core/MathUtil.h"
#include "engine/properties/PropertyCollection.h"
#include "engine/properties/PropertyFactory.h"
#include "engine/ui/NineGridSpriteNode.h"
#include "engine/video/PropertyDataAtlasTexture.h"

// The nine-grid's property table and its scene-file form. Files are written in the order
// AtlasTexture, TopLeftDelta, BottomRightDelta and read in the order TopLeftDelta,
// BottomRightDelta, AtlasTexture. "Reset" is accepted and does nothing; it is never written.

namespace krv::scene
{

namespace
{

// The cast is unchecked, so the accessors below may only be given objects that really are
// nine-grid nodes.
CNineGridSpriteNode* grid(IObjectWithProperties* object)
{
    return static_cast<CNineGridSpriteNode*>(object);
}

const CNineGridSpriteNode* grid(const IObjectWithProperties* object)
{
    return static_cast<const CNineGridSpriteNode*>(object);
}

// Gives null when the value does not hold an atlas texture; both callers then pass that null on to
// setAtlasTexture().
SAtlasTexture* atlasTextureOf(const CPropertyDataPtr& value)
{
    const CPropertyDataAtlasTexture* texture = propertyCast<CPropertyDataAtlasTexture>(value);
    return texture != nullptr ? texture->getValue() : nullptr;
}

// The tolerance covers one float rounding step, about 0.00000095 near 10: a delta one step away
// still counts as 10, while 10.00001 differs. One differing axis is enough to save the whole
// vector.
bool differsFromTen(const core::CVector2d& delta)
{
    return std::fabs(delta.x - 10.0f) > 0.000001f || std::fabs(delta.y - 10.0f) > 0.000001f;
}

} // namespace

const PropertyAccessorTable& CNineGridSpriteNode::getPropertyAccessors() const
{
    static const PropertyAccessorTable table = buildPropertyAccessors(
        CBaseNode::getPropertyAccessors(),
        {
            {"AtlasTexture",
             [](IObjectWithProperties* o, const CPropertyDataPtr& v)
             { grid(o)->setAtlasTexture(atlasTextureOf(v)); },
             [](const IObjectWithProperties* o) { return makePropertyData(grid(o)->getAtlasTexture()); }},
            {"TopLeftDelta",
             [](IObjectWithProperties* o, const CPropertyDataPtr& v)
             { grid(o)->setTopLeftDelta(getPropertyVector2d(v)); },
             [](const IObjectWithProperties* o) { return makePropertyData(grid(o)->getTopLeftDelta()); }},
            {"BottomRightDelta",
             [](IObjectWithProperties* o, const CPropertyDataPtr& v)
             { grid(o)->setBottomRightDelta(getPropertyVector2d(v)); },
             [](const IObjectWithProperties* o) { return makePropertyData(grid(o)->getBottomRightDelta()); }},
            {"Reset", [](IObjectWithProperties*, const CPropertyDataPtr&) {},
             [](const IObjectWithProperties*) { return makePropertyData(false); }},
        });
    return table;
}

void CNineGridSpriteNode::serialize(CPropertyCollection* collection)
{
    CBaseNode::serialize(collection);
    if (collection == nullptr)
    {
        return;
    }
    if (m_atlasTexture != nullptr)
    {
        collection->setAtlasTexture("AtlasTexture", m_atlasTexture);
    }
    // deserialize() does not touch a delta that is left out here, so it comes back as 10 only on a
    // node that already holds 10.
    if (differsFromTen(m_topLeftDelta))
    {
        collection->setVector2d("TopLeftDelta", m_topLeftDelta);
    }
    if (differsFromTen(m_bottomRightDelta))
    {
        collection->setVector2d("BottomRightDelta", m_bottomRightDelta);
    }
}

void CNineGridSpriteNode::deserialize(CPropertyCollection* collection)
{
    CBaseNode::deserialize(collection);
    if (collection == nullptr)
    {
        return;
    }
    if (CPropertyDataPtr value = collection->get("TopLeftDelta"))
    {
        m_topLeftDelta = getPropertyVector2d(value);
    }
    if (CPropertyDataPtr value = collection->get("BottomRightDelta"))
    {
        m_bottomRightDelta = getPropertyVector2d(value);
    }
    if (CPropertyDataPtr value = collection->get("AtlasTexture"))
    {
        setAtlasTexture(atlasTextureOf(value));
    }
    // The deltas above are written without their setters, so the patches are marked here, even
    // when the collection held none of the keys.
    m_patchesDirty = true;
}

} // namespace krv::scene
