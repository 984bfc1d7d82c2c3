/*
 * Connects a sprite to the property system in two ways: by name on a live node, and as a whole to
 * and from a collection. The accessor table hands each named value to the sprite's public setters,
 * so a change made that way has the same effects as a call from code. Saving leaves out values
 * equal to those a sprite is taken to start with, and loading leaves a member untouched when its
 * name is absent. The two have to agree on these start values, and loading suits a fresh sprite
 * better than one already changed.
 */
#include "engine/properties/PropertyCollection.h"
#include "engine/properties/PropertyFactory.h"
#include "engine/ui/SpriteNode.h"
#include "engine/video/PropertyDataAtlasTexture.h"

// The sprite's property table and its scene-file form, both in the order ImageStretchX,
// ImageStretchY, ImagePivotPoint, WrapType, FlipX, FlipY, BlendType, AdditiveBlending,
// AtlasTexture. A value of the wrong type gives 0 or false (no texture for "AtlasTexture").

namespace krv::scene
{

namespace
{

// The cast is unchecked: the accessors may only be run on an object that really is a CSpriteNode
// or derives from it.
CSpriteNode* sprite(IObjectWithProperties* object)
{
    return static_cast<CSpriteNode*>(object);
}

const CSpriteNode* sprite(const IObjectWithProperties* object)
{
    return static_cast<const CSpriteNode*>(object);
}

// Gives null both for a value of another type and for one holding a null texture; the caller can't
// tell them apart, and either takes the sprite's texture away.
SAtlasTexture* atlasTextureOf(const CPropertyDataPtr& value)
{
    const CPropertyDataAtlasTexture* texture = propertyCast<CPropertyDataAtlasTexture>(value);
    return texture != nullptr ? texture->getValue() : nullptr;
}

} // namespace

const PropertyAccessorTable& CSpriteNode::getPropertyAccessors() const
{
    // Built once, at the first call, and shared by all sprites, which is why the lambdas capture
    // nothing and get their object as an argument.
    static const PropertyAccessorTable table = buildPropertyAccessors(
        CBaseNode::getPropertyAccessors(),
        {
            {"ImageStretchX",
             [](IObjectWithProperties* o, const CPropertyDataPtr& v)
             { sprite(o)->setStretchX(getPropertyInt(v)); },
             [](const IObjectWithProperties* o) { return makePropertyData(sprite(o)->getStretchX()); }},
            {"ImageStretchY",
             [](IObjectWithProperties* o, const CPropertyDataPtr& v)
             { sprite(o)->setStretchY(getPropertyInt(v)); },
             [](const IObjectWithProperties* o) { return makePropertyData(sprite(o)->getStretchY()); }},
            {"ImagePivotPoint",
             [](IObjectWithProperties* o, const CPropertyDataPtr& v)
             { sprite(o)->setPivot(getPropertyVector2d(v)); },
             [](const IObjectWithProperties* o) { return makePropertyData(sprite(o)->getPivot()); }},
            {"WrapType",
             [](IObjectWithProperties* o, const CPropertyDataPtr& v)
             { sprite(o)->setWrapType(getPropertyInt(v)); },
             [](const IObjectWithProperties* o) { return makePropertyData(sprite(o)->getWrapType()); }},
            {"FlipX",
             [](IObjectWithProperties* o, const CPropertyDataPtr& v)
             { sprite(o)->setFlipX(getPropertyBool(v)); },
             [](const IObjectWithProperties* o) { return makePropertyData(sprite(o)->getFlipX()); }},
            {"FlipY",
             [](IObjectWithProperties* o, const CPropertyDataPtr& v)
             { sprite(o)->setFlipY(getPropertyBool(v)); },
             [](const IObjectWithProperties* o) { return makePropertyData(sprite(o)->getFlipY()); }},
            {"BlendType",
             [](IObjectWithProperties* o, const CPropertyDataPtr& v)
             { sprite(o)->setBlendType(getPropertyInt(v)); },
             [](const IObjectWithProperties* o) { return makePropertyData(sprite(o)->getBlendType()); }},
            {"AdditiveBlending",
             [](IObjectWithProperties* o, const CPropertyDataPtr& v)
             { sprite(o)->setAdditiveBlending(getPropertyBool(v)); },
             [](const IObjectWithProperties* o)
             { return makePropertyData(sprite(o)->getAdditiveBlending()); }},
            {"AtlasTexture",
             [](IObjectWithProperties* o, const CPropertyDataPtr& v)
             { sprite(o)->setAtlasTexture(atlasTextureOf(v)); },
             [](const IObjectWithProperties* o) { return makePropertyData(sprite(o)->getAtlasTexture()); }},
        });
    return table;
}

void CSpriteNode::serialize(CPropertyCollection* collection)
{
    CBaseNode::serialize(collection);
    if (collection == nullptr)
    {
        return;
    }
    // Mode 2 is the start value: m_stretchModes is 0x2200, and (0x2200 >> 12) & 0xF gives 2, as
    // does the shift by 8 for the Y axis. Mode 0 differs from it and is written.
    if (getStretchX() != 2)
    {
        collection->setInt("ImageStretchX", getStretchX());
    }
    if (getStretchY() != 2)
    {
        collection->setInt("ImageStretchY", getStretchY());
    }
    if (m_pivot.x != 0.0f || m_pivot.y != 0.0f)
    {
        collection->setVector2d("ImagePivotPoint", m_pivot);
    }
    if (getWrapType() != 1)
    {
        collection->setInt("WrapType", getWrapType());
    }
    if (m_flipX)
    {
        collection->setBool("FlipX", true);
    }
    if (m_flipY)
    {
        collection->setBool("FlipY", true);
    }
    if (m_blendType != 0)
    {
        collection->setInt("BlendType", m_blendType);
    }
    // Read from the material and not derived from m_blendType, so the blend type and this flag are
    // separate entries and either can be present without the other.
    if (getAdditiveBlending())
    {
        collection->setBool("AdditiveBlending", true);
    }
    if (m_atlasTexture != nullptr)
    {
        collection->setAtlasTexture("AtlasTexture", m_atlasTexture);
    }
}

void CSpriteNode::deserialize(CPropertyCollection* collection)
{
    CBaseNode::deserialize(collection);
    if (collection == nullptr)
    {
        return;
    }
    // An absent name gives an empty pointer and skips the setter; a value of the wrong type still
    // reaches it, as mode 0.
    if (CPropertyDataPtr value = collection->get("ImageStretchX"))
    {
        setStretchX(getPropertyInt(value));
    }
    if (CPropertyDataPtr value = collection->get("ImageStretchY"))
    {
        setStretchY(getPropertyInt(value));
    }
    if (CPropertyDataPtr value = collection->get("ImagePivotPoint"))
    {
        // From a file only stored: the transformation read with it is marked already.
        m_pivot = getPropertyVector2d(value);
    }
    if (CPropertyDataPtr value = collection->get("WrapType"))
    {
        // A value of the wrong type gives wrap mode 0.
        setWrapType(getPropertyInt(value));
    }
    if (CPropertyDataPtr value = collection->get("FlipX"))
    {
        m_flipX = getPropertyBool(value);
    }
    if (CPropertyDataPtr value = collection->get("FlipY"))
    {
        m_flipY = getPropertyBool(value);
    }
    if (CPropertyDataPtr value = collection->get("BlendType"))
    {
        setBlendType(getPropertyInt(value));
    }
    if (CPropertyDataPtr value = collection->get("AdditiveBlending"))
    {
        setAdditiveBlending(getPropertyBool(value));
    }
    // Read last, because a texture makes the sprite recompute its quad, and by then the stretch
    // modes, pivot, wrap mode and flips are in place.
    if (CPropertyDataPtr value = collection->get("AtlasTexture"))
    {
        setAtlasTexture(atlasTextureOf(value));
    }
}

} // namespace krv::scene
