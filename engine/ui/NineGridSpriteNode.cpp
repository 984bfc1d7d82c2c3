/*
 * Turns one atlas texture into nine quads in absolute coordinates and hands them to the driver's
 * quad batcher. Changes of texture, deltas or transformation only set m_patchesDirty; render()
 * then calls updatePatches() once, however many changes came before. Colour takes a shorter path
 * and is written straight into the corners. The quads all point at the node's own m_material, so a
 * new texture reaches them through that one object.
 */
#include "engine/ui/NineGridSpriteNode.h"

#include "engine/ui/UiNodeSupport.h"
#include "engine/video/VideoDriver.h"

namespace krv::scene
{

CNineGridSpriteNode::CNineGridSpriteNode(const content::SContentKey& key, CBaseNode* parent,
                                         CSceneManager* sceneManager)
    : CBaseNode(key, parent, sceneManager), m_material(makeSpriteMaterial())
{
    // Each quad stores the address of this node's material, so quads must not be copied from one
    // node to another: they would go on drawing with the other node's material.
    for (video::SBatchQuad& patch : m_patches)
    {
        patch.material = &m_material;
        for (video::SQuadVertex& corner : patch.vertices)
        {
            corner.color = 0xFFFFFFFFu;
        }
    }
}

CNineGridSpriteNode::~CNineGridSpriteNode()
{
    safeDrop(m_atlasTexture);
}

const core::CStringW& CNineGridSpriteNode::getClassName() const
{
    static const core::CStringW name(u"NineGridSpriteNode");
    return name;
}

CBaseNode* CNineGridSpriteNode::clone(CBaseNode* parent, CSceneManager* sceneManager)
{
    return cloneAs<CNineGridSpriteNode>(parent, sceneManager);
}

void CNineGridSpriteNode::setAtlasTexture(SAtlasTexture* texture)
{
    // The new texture is referenced before the old one is dropped, so setting the texture already
    // held cannot release its last reference in between.
    IReferenceCounted::addReferenceIfNotNull(texture);
    safeDrop(m_atlasTexture);
    m_atlasTexture = texture;
    if (texture == nullptr)
    {
        return;
    }
    m_material.layers[0].texture = texture->texture;
    m_patchesDirty = true;
}

void CNineGridSpriteNode::setTopLeftDelta(const core::CVector2d& delta)
{
    m_topLeftDelta = delta;
    m_patchesDirty = true;
}

void CNineGridSpriteNode::setBottomRightDelta(const core::CVector2d& delta)
{
    m_bottomRightDelta = delta;
    m_patchesDirty = true;
}

void CNineGridSpriteNode::updateAbsoluteTransformation()
{
    // The corners hold absolute positions, so a move of the node makes them stale even when its
    // size stays the same.
    CBaseNode::updateAbsoluteTransformation();
    m_patchesDirty = true;
}

void CNineGridSpriteNode::updateAbsoluteColor()
{
    // Positions and texture coordinates do not depend on colour, so the corners are recoloured in
    // place and a fade does not cause the geometry to be computed again.
    CBaseNode::updateAbsoluteColor();
    const u32 colour = getAbsoluteColor().color;
    for (video::SBatchQuad& patch : m_patches)
    {
        for (video::SQuadVertex& corner : patch.vertices)
        {
            corner.color = colour;
        }
    }
}

void CNineGridSpriteNode::updatePatches()
{
    const video::ITexture* texture = driverTextureOf(m_atlasTexture);
    if (texture == nullptr)
    {
        return;
    }
    const f32 tw = static_cast<f32>(texture->getSize().width);
    const f32 th = static_cast<f32>(texture->getSize().height);
    const core::CRect<f32>& uv = m_atlasTexture->uvRect;
    const core::CVector2d& before = m_atlasTexture->offsetBefore;
    const core::CVector2d& after = m_atlasTexture->offsetAfter;
    const f32 nodeWidth = getBounds().x;
    const f32 nodeHeight = getBounds().y;
    const core::CVector2d& tl = m_topLeftDelta;
    const core::CVector2d& br = m_bottomRightDelta;

    const f32 innerWidth = nodeWidth - (before.x + after.x);
    const f32 innerHeight = nodeHeight - (before.y + after.y);
    // The deltas count pixels of the untrimmed image, while the quads cover only what trimming
    // left, so the trimmed border comes off each outer column. With width 100, deltas of 10,
    // before.x 2 and after.x 3, left is 8 and right is 7.
    f32 left = tl.x - before.x;
    f32 right = br.x - after.x;
    // Columns too wide for the node give up the excess in proportion to their deltas. Untrimmed,
    // with deltas 30 and 10 in a width of 20, the excess is 20: left becomes 30 - 15 = 15, right
    // 10 - 5 = 5, and the middle column has no width.
    if (nodeWidth < tl.x + br.x)
    {
        const f32 sum = tl.x + br.x;
        const f32 over = sum - nodeWidth;
        left -= over * tl.x / sum;
        right -= over * br.x / sum;
    }
    f32 top = tl.y - before.y;
    f32 bottom = br.y - after.y;
    if (nodeHeight < tl.y + br.y)
    {
        const f32 sum = tl.y + br.y;
        const f32 over = sum - nodeHeight;
        top -= over * tl.y / sum;
        bottom -= over * br.y / sum;
    }

    // Four grid lines per axis bound the three columns and rows. In the example of width 100 the x
    // lines are 2, 10, 90 and 97, so the inner ones lie exactly one delta from the node's edges.
    const f32 xs[4] = {before.x, before.x + left, before.x + innerWidth - right, before.x + innerWidth};
    const f32 ys[4] = {before.y, before.y + top, before.y + innerHeight - bottom, before.y + innerHeight};
    // The same left and right, divided by the texture size, give the inner texture lines, so a
    // shrunk corner is cropped on its inner side and not squeezed.
    const f32 us[4] = {uv.x1, uv.x1 + left / tw, uv.x2 - right / tw, uv.x2};
    const f32 vs[4] = {uv.y1, uv.y1 + top / th, uv.y2 - bottom / th, uv.y2};
    const core::CMatrix4& matrix = getAbsoluteTransformation();
    const u32 colour = getAbsoluteColor().color;
    for (u32 row = 0; row < 3; ++row)
    {
        for (u32 column = 0; column < 3; ++column)
        {
            video::SBatchQuad& patch = m_patches[3 * row + column];
            // Grid lines of the corners in the order top left, top right, bottom right, bottom
            // left. Patch 5 (row 1, column 2) has its corner 2 at xs[3], ys[2]. Neighbouring
            // patches read the same line values, so their edges meet.
            const u32 cs[4] = {column, column + 1, column + 1, column};
            const u32 rs[4] = {row, row, row + 1, row + 1};
            for (u32 k = 0; k < 4; ++k)
            {
                video::SQuadVertex& corner = patch.vertices[k];
                toAbsolute(matrix, xs[cs[k]], ys[rs[k]], corner.x, corner.y);
                corner.z = 0.0f;
                corner.color = colour;
                corner.u = us[cs[k]];
                corner.v = vs[rs[k]];
            }
        }
    }
}

void CNineGridSpriteNode::collectRenderables(RenderList& list)
{
    video::ITexture* texture = driverTextureOf(m_atlasTexture);
    collectDrawnNode(*this, list, texture != nullptr, texture);
}

void CNineGridSpriteNode::render(video::IVideoDriver* driver, void*)
{
    if (driver == nullptr)
    {
        return;
    }
    if (m_patchesDirty)
    {
        updatePatches();
        m_patchesDirty = false;
    }
    video::CQuadBatcher* batcher = driver->getQuadBatcher();
    if (batcher == nullptr)
    {
        return;
    }
    for (const video::SBatchQuad& patch : m_patches)
    {
        batcher->addQuad(&patch);
    }
}

bool CNineGridSpriteNode::isHit(const core::CVector3d& point) const
{
    // A tint alpha of 20 still misses and 21 can hit.
    return getCanBeHit() && isVisible() && getTintColor().getAlpha() > 20 && isPointInside(point);
}

void CNineGridSpriteNode::copyFrom(const CBaseNode* source, CSceneManager* sceneManager)
{
    CBaseNode::copyFrom(source, sceneManager);
    // A source of another kind gives only its base part.
    const CNineGridSpriteNode* grid = nodeCast<CNineGridSpriteNode>(source);
    if (grid == nullptr || grid == this)
    {
        return;
    }
    m_topLeftDelta = grid->m_topLeftDelta;
    m_bottomRightDelta = grid->m_bottomRightDelta;
    setAtlasTexture(grid->m_atlasTexture);
    // Set here as well because setAtlasTexture() returns early for a null texture without marking
    // the patches, and the deltas were assigned directly.
    m_patchesDirty = true;
}

} // namespace krv::scene
