#pragma once

#include "engine/core/Matrix4.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/DrawnQuad.h"
#include "engine/video/AtlasTexture.h"
#include "engine/video/Material.h"
#include "engine/video/Texture.h"
#include "engine/video/TextureContent.h"

// What the UI nodes share: the parts they hold, and for the drawn ones (text, sprites, nine-grids)
// their material, the way to their texture, and the walk that collects them for drawing.

namespace krv::scene
{

// The virtual-key codes the controls answer.
enum EControlKey : s32
{
    CONTROL_KEY_END = 35,
    CONTROL_KEY_HOME = 36,
    CONTROL_KEY_LEFT = 37,
    CONTROL_KEY_UP = 38,
    CONTROL_KEY_RIGHT = 39,
    CONTROL_KEY_DOWN = 40
};

// Holds the value in place of what the slot held: the value gains a reference (null allowed), the
// old one loses the slot's. Safe when both are the same.
template <class T>
void replaceHeld(T*& slot, T* value)
{
    if (value != nullptr)
    {
        value->addReference();
    }
    if (slot != nullptr)
    {
        slot->release();
    }
    slot = value;
}

// The direct child of that name when it is of class T (by class id), else null; null for a null
// parent.
template <class T>
T* findPart(CBaseNode* parent, const core::CNameId& name)
{
    return parent != nullptr ? nodeCast<T>(parent->findChild(name, 1)) : nullptr;
}

// The driver texture behind an atlas texture, or null when any link is missing.
inline video::ITexture* driverTextureOf(const SAtlasTexture* atlasTexture)
{
    if (atlasTexture == nullptr || atlasTexture->texture == nullptr)
    {
        return nullptr;
    }
    return atlasTexture->texture->texture;
}

// The 2D image material: colour-modulated sprite, one clamped, bilinear texture layer, no
// shading, lighting or depth.
inline video::SRenderMaterial makeSpriteMaterial()
{
    video::SRenderMaterial material;
    material.type = video::EMT_SPRITE_COLOR_MODULATE;
    material.layerCount = 1;
    material.layers[0].wrapMode = 1;
    material.layers[0].bilinear = 1;
    material.layers[0].trilinear = 0;
    material.layers[0].anisotropy = 0;
    material.setFlag(video::EMF_SMOOTH_SHADING, 0);
    material.setFlag(video::EMF_LIGHTING, 0);
    material.setFlag(video::EMF_DEPTH_TEST, 0);
    material.setFlag(video::EMF_DEPTH_WRITE, 0);
    material.additiveBlend = 0;
    return material;
}

// The point (node space) through the node's absolute matrix, as the 2D tree combines them.
inline void toAbsolute(const core::CMatrix4& matrix, f32 x, f32 y, f32& outX, f32& outY)
{
    outX = matrix[0] * x + matrix[4] * y + matrix[12];
    outY = matrix[1] * x + matrix[5] * y + matrix[13];
}

// The collection step of a drawn node: nothing when it is invisible; otherwise a dirty
// transformation and colour are refreshed, one entry (the node, the texture it batches by, its
// absolute depth, and the quad it hands the open batch, if that is all its render does) is added
// when it draws something and its absolute colour is not transparent, and then the children collect
// themselves.
inline void collectDrawnNode(CBaseNode& node, RenderList& list, bool drawsSomething,
                             video::ITexture* batchKey, const SDrawnQuad* quad = nullptr)
{
    if (!node.isVisible())
    {
        return;
    }
    if (node.isTransformDirty())
    {
        node.updateAbsoluteTransformation();
    }
    if (node.isColorDirty())
    {
        node.updateAbsoluteColor();
    }
    if (drawsSomething && node.getAbsoluteColor().getAlpha() != 0)
    {
        list.emplaceBack(&node, batchKey, node.getAbsoluteTransformation()[14], quad);
    }
    node.collectChildren(list);
}

} // namespace krv::scene
