/*
 * Builds and draws one textured quad per sprite from a piece of an atlas texture. Changes of
 * texture, stretch or absolute transformation lead to updateQuad, which works out the four corners
 * and their texture coordinates in m_quad; changes of texture, wrap or blending go through
 * materialChanged, which renews the generation the batcher compares. render then only passes the
 * finished quad and material on. isHit goes the other way, from a point in absolute coordinates
 * back to a texel.
 */
#include "engine/ui/SpriteNode.h"

#include <cstddef>
#include <functional>
#include <mutex>
#include <typeinfo>
#include <unordered_map>

#include "engine/ui/UiNodeSupport.h"
#include "engine/video/SoftwareImage.h"
#include "engine/video/VideoDriver.h"

namespace krv::scene
{

namespace
{

// What a sprite sets in its own material; everything else is the sprite material's as made.
struct SSpriteMaterialState
{
    // Serves only as a key: the pointer is compared and hashed here, never followed.
    const void* texture;
    s32 type;
    u8 wrapMode;
    u8 additiveBlend;

    // Must cover each field that a sprite can change in its material. If one were left out, two
    // different materials would share a generation and be drawn as one.
    bool operator==(const SSpriteMaterialState& other) const
    {
        return texture == other.texture && type == other.type && wrapMode == other.wrapMode &&
               additiveBlend == other.additiveBlend;
    }
};

struct SSpriteMaterialStateHash
{
    std::size_t operator()(const SSpriteMaterialState& state) const
    {
        // Wrap mode and additive flag are one byte each, so the parts do not overlap: type 1, wrap
        // 2 and additive 1 give 65536 + 512 + 1 = 66049. Different states may still get the same
        // hash; operator== tells them apart.
        const std::size_t bits = static_cast<std::size_t>(state.type) << 16 |
                                 static_cast<std::size_t>(state.wrapMode) << 8 | state.additiveBlend;
        return std::hash<const void*>()(state.texture) ^ (bits * 0x9E3779B97F4A7C15ull);
    }
};

// One generation for all sprite materials of one state, so that the batcher takes the quads of
// consecutive sprites of one atlas page as one material without comparing them. Two materials of
// one state are equal item by item, which is what sharing a generation promises. Sprites are made
// on loading threads too, hence the lock; the table is started afresh when it grows large, which
// only costs later sprites of an old state a comparison with the batch.
u64 sharedSpriteGeneration(const video::SRenderMaterial& material)
{
    static std::mutex lock;
    static std::unordered_map<SSpriteMaterialState, u64, SSpriteMaterialStateHash> generations;
    const SSpriteMaterialState state{material.layers[0].texture, material.type, material.layers[0].wrapMode,
                                     material.additiveBlend};
    // Held from the search to the insertion, so two threads that ask for the same new state get
    // the same number.
    std::lock_guard<std::mutex> guard(lock);
    auto found = generations.find(state);
    if (found != generations.end())
    {
        return found->second;
    }
    if (generations.size() >= 4096)
    {
        generations.clear();
    }
    const u64 generation = video::SRenderMaterial::newGeneration();
    generations.emplace(state, generation);
    return generation;
}

} // namespace

CSpriteNode::CSpriteNode(const content::SContentKey& key, CBaseNode* parent, CSceneManager* sceneManager)
    : CBaseNode(key, parent, sceneManager), m_material(makeSpriteMaterial())
{
    // The quad points to a member of this very node, so copyFrom copies single values and leaves
    // the quad's material pointer alone.
    m_quad.material = &m_material;
    m_material.generation = sharedSpriteGeneration(m_material);
    for (video::SQuadVertex& corner : m_quad.vertices)
    {
        corner.z = 1.0f;
        corner.color = 0xFFFFFFFFu;
    }
}

void CSpriteNode::materialChanged()
{
    // Must run after a change to any field of SSpriteMaterialState, or the batcher would go on
    // taking the material for its former state. A generation of 0 stays 0.
    if (m_material.generation != 0)
    {
        m_material.generation = sharedSpriteGeneration(m_material);
    }
    drawingChanged();
}

CSpriteNode::~CSpriteNode()
{
    safeDrop(m_atlasTexture);
}

const core::CStringW& CSpriteNode::getClassName() const
{
    static const core::CStringW name(u"SpriteNode");
    return name;
}

CBaseNode* CSpriteNode::clone(CBaseNode* parent, CSceneManager* sceneManager)
{
    return cloneAs<CSpriteNode>(parent, sceneManager);
}

void CSpriteNode::setAtlasTexture(SAtlasTexture* texture)
{
    // The reference is added before the old one is dropped, so setting the texture already held
    // cannot destroy it in between.
    IReferenceCounted::addReferenceIfNotNull(texture);
    safeDrop(m_atlasTexture);
    m_atlasTexture = texture;
    drawingChanged();
    // With null, the material and the quad keep their last contents.
    if (texture == nullptr)
    {
        return;
    }
    m_material.layers[0].texture = texture->texture;
    materialChanged();
    updateQuad();
}

void CSpriteNode::setStretchX(s32 mode)
{
    // X has bits 12 to 15 and Y bits 8 to 11 of the shared field: X mode 2 with Y mode 1 gives
    // 0x2100. The mask keeps a larger mode from spilling into other bits, so 18 is stored as 2.
    m_stretchModes = (m_stretchModes & ~0xF000) | ((mode & 0xF) << 12);
    updateQuad();
}

void CSpriteNode::setStretchY(s32 mode)
{
    m_stretchModes = (m_stretchModes & ~0x0F00) | ((mode & 0xF) << 8);
    updateQuad();
}

void CSpriteNode::setPivot(const core::CVector2d& pivot)
{
    m_pivot = pivot;
    // The quad follows at the next transformation update.
    setPosition(getPosition());
}

void CSpriteNode::setWrapType(s32 wrapType)
{
    // A value outside 0 to 4 is ignored and the former mode stays.
    if (wrapType >= 0 && wrapType <= 4)
    {
        m_material.layers[0].wrapMode = static_cast<u8>(wrapType);
        materialChanged();
    }
}

void CSpriteNode::setBlendType(s32 blendType)
{
    m_blendType = blendType == 1 ? 1 : 0;
    m_material.type = m_blendType == 1 ? video::EMT_SPRITE_COLOR_ADD : video::EMT_SPRITE_COLOR_MODULATE;
    materialChanged();
}

void CSpriteNode::setAdditiveBlending(bool additive)
{
    m_material.additiveBlend = additive ? 1 : 0;
    materialChanged();
}

void CSpriteNode::updateAbsoluteTransformation()
{
    // The base goes first, because updateQuad reads the absolute matrix that it computes.
    CBaseNode::updateAbsoluteTransformation();
    updateQuad();
}

void CSpriteNode::updateAbsoluteColor()
{
    CBaseNode::updateAbsoluteColor();
    for (video::SQuadVertex& corner : m_quad.vertices)
    {
        corner.color = getAbsoluteColor().color;
    }
    drawingChanged();
}

void CSpriteNode::updateQuad()
{
    const video::ITexture* texture = driverTextureOf(m_atlasTexture);
    // Without a driver texture there is no size to compute with, so the last quad is left as it
    // is.
    if (texture == nullptr)
    {
        return;
    }
    const f32 tw = static_cast<f32>(texture->getSize().width);
    const f32 th = static_cast<f32>(texture->getSize().height);
    f32 uMin = m_atlasTexture->uvRect.x1;
    f32 vMin = m_atlasTexture->uvRect.y1;
    f32 uMax = m_atlasTexture->uvRect.x2;
    f32 vMax = m_atlasTexture->uvRect.y2;
    const core::CVector2d& before = m_atlasTexture->offsetBefore;
    const core::CVector2d& after = m_atlasTexture->offsetAfter;
    const f32 du = uMax - uMin;
    const f32 dv = vMax - vMin;
    // Texture coordinates times texture size give the image size in pixels: u from 0.25 to 0.5 on
    // a texture 512 wide makes 128.
    const f32 iw = du * tw;
    const f32 ih = dv * th;
    const f32 nodeWidth = getBounds().x;
    const f32 nodeHeight = getBounds().y;

    // The offsets are empty borders around the image, and a flip swaps their sides. With pivot 0,
    // before 4, after 8 and a width of 128, the image spans 4 to 132, or 8 to 136 when flipped.
    const f32 ox = m_pivot.x - (m_flipX ? after.x : before.x);
    const f32 oy = m_pivot.y - (m_flipY ? after.y : before.y);
    f32 x1 = -ox;
    f32 x2 = iw - ox;
    f32 y1 = -oy;
    f32 y2 = ih - oy;
    const u8 wrapMode = m_material.layers[0].wrapMode;

    core::CVector3d bounds = getBounds();
    bool boundsChanged = false;
    // Mode 1 fills the node's width, mode 2 gives the node the image's width with borders, mode 3
    // cuts off what lies outside the node, and others leave the image at its own size.
    switch (getStretchX())
    {
        case 1:
            x2 = nodeWidth - after.x;
            // Only a piece that spans the whole texture may run past its end; a part of an atlas
            // page would show its neighbours. A node 300 wide with an image of 128 gets uMax
            // 2.34375.
            if (wrapMode == 0 && uMin == 0.0f && uMax == 1.0f && iw != 0.0f)
            {
                uMax = nodeWidth / iw;
            }
            break;
        case 2:
            // For the example above this is 128 + 4 + 8 = 140.
            bounds.x = iw + before.x + after.x;
            boundsChanged = true;
            break;
        case 3:
            // Texture coordinates are cut in proportion to the edge. With du 0.25 and a width of
            // 128, an x1 of -32 moves uMin up by 0.0625, and an x2 of 132 in a node 100 wide moves
            // uMax down by 0.0625.
            if (x1 < 0.0f && iw != 0.0f)
            {
                uMin -= du * x1 / iw;
                x1 = 0.0f;
            }
            if (nodeWidth < x2 && iw != 0.0f)
            {
                uMax += du * (nodeWidth - x2) / iw;
                x2 = nodeWidth;
            }
            break;
        default:
            break;
    }
    switch (getStretchY())
    {
        case 1:
            y2 = nodeHeight - after.y;
            if (wrapMode == 0 && vMin == 0.0f && vMax == 1.0f && ih != 0.0f)
            {
                vMax = nodeHeight / ih;
            }
            break;
        case 2:
            bounds.y = ih + before.y + after.y;
            boundsChanged = true;
            break;
        case 3:
            if (y1 < 0.0f && ih != 0.0f)
            {
                vMin -= dv * y1 / ih;
                y1 = 0.0f;
            }
            if (nodeHeight < y2 && ih != 0.0f)
            {
                vMax += dv * (nodeHeight - y2) / ih;
                y2 = nodeHeight;
            }
            break;
        default:
            break;
    }
    // Both axes are collected first and set in one call, and an unchanged size does not touch the
    // node again on each update.
    if (boundsChanged && !(bounds == getBounds()))
    {
        // The node takes the image's size; its own position stays.
        setBounds(bounds);
    }

    const core::CMatrix4& matrix = getAbsoluteTransformation();
    // The corners run around the edge of the quad, as the triangle fan in render needs: 0, 1, 2
    // and 0, 2, 3 are its two triangles.
    const f32 xs[4] = {x1, x2, x2, x1};
    const f32 ys[4] = {y1, y1, y2, y2};
    // A flip exchanges the coordinates of opposite edges while the corner positions stay in their
    // order.
    const f32 uLeft = m_flipX ? uMax : uMin;
    const f32 uRight = m_flipX ? uMin : uMax;
    const f32 vTop = m_flipY ? vMax : vMin;
    const f32 vBottom = m_flipY ? vMin : vMax;
    const f32 us[4] = {uLeft, uRight, uRight, uLeft};
    const f32 vs[4] = {vTop, vTop, vBottom, vBottom};
    for (u32 k = 0; k < 4; ++k)
    {
        toAbsolute(matrix, xs[k], ys[k], m_quad.vertices[k].x, m_quad.vertices[k].y);
        m_quad.vertices[k].z = 1.0f;
        m_quad.vertices[k].u = us[k];
        m_quad.vertices[k].v = vs[k];
    }
    drawingChanged();
}

bool CSpriteNode::reportsDrawingChanges() const
{
    // True for exactly this class. A derived class may draw from values whose changes are not
    // reported through drawingChanged, so it gets false unless it overrides this.
    return typeid(*this) == typeid(CSpriteNode);
}

void CSpriteNode::collectRenderables(RenderList& list)
{
    video::ITexture* texture = driverTextureOf(m_atlasTexture);
    collectDrawnNode(*this, list, texture != nullptr, texture, &m_quad);
}

void CSpriteNode::render(video::IVideoDriver* driver, void*)
{
    if (driver == nullptr)
    {
        return;
    }
    video::CQuadBatcher* batcher = driver->getQuadBatcher();
    // An open batch only collects the quad. Otherwise what the batcher still holds is flushed
    // first, so that earlier quads are not drawn over this one.
    if (batcher != nullptr && batcher->isOpen())
    {
        batcher->appendQuad(m_material, m_quad.vertices);
        return;
    }
    if (batcher != nullptr)
    {
        batcher->flush();
    }
    driver->setMaterial(m_material);
    driver->drawPrimitives(m_quad.vertices, 4, nullptr, 2, video::EVT_STANDARD, video::EIT_16BIT,
                           video::EPT_TRIANGLE_FAN);
}

bool CSpriteNode::isHit(const core::CVector3d& point) const
{
    const video::ITexture* texture = driverTextureOf(m_atlasTexture);
    // The cheap tests come first. The node's own tint counts here; the texel's alpha is tested at
    // the end, and the two are not multiplied.
    if (!getCanBeHit() || !isVisible() || getTintColor().getAlpha() <= HIT_ALPHA_THRESHOLD ||
        texture == nullptr)
    {
        return false;
    }
    core::CVector3d local = point;
    core::CMatrix4 inverse;
    if (getAbsoluteTransformation().getInverse(inverse))
    {
        inverse.transformVect(local);
    }
    const f32 tw = static_cast<f32>(texture->getSize().width);
    const f32 th = static_cast<f32>(texture->getSize().height);
    const core::CRect<f32>& uv = m_atlasTexture->uvRect;
    const core::CVector2d& before = m_atlasTexture->offsetBefore;
    const core::CVector2d& after = m_atlasTexture->offsetAfter;
    const f32 iw = (uv.x2 - uv.x1) * tw;
    const f32 ih = (uv.y2 - uv.y1) * th;
    f32 x = local.x;
    f32 y = local.y;
    // Scales the stretched node back to the image with its borders: at a node width of 280 and a
    // full width of 140, x 200 becomes 100.
    if (getStretchX() == 1 && getBounds().x != 0.0f)
    {
        x = x * (iw + before.x + after.x) / getBounds().x;
    }
    if (getStretchY() == 1 && getBounds().y != 0.0f)
    {
        y = y * (ih + before.y + after.y) / getBounds().y;
    }
    x -= before.x;
    y -= before.y;
    if (m_flipX)
    {
        x = (before.x + iw + after.x) - x;
    }
    if (m_flipY)
    {
        y = (before.y + ih + after.y) - y;
    }
    x -= m_pivot.x;
    y -= m_pivot.y;
    // The right and bottom edges are excluded, since x equal to iw would already be the first
    // texel of the neighbouring piece.
    if (x < 0.0f || y < 0.0f || x >= iw || y >= ih)
    {
        return false;
    }
    const video::CSoftwareImage* image = texture->getImage();
    // Without pixels in memory the rectangle alone decides.
    if (image == nullptr)
    {
        return true;
    }
    // A texel outside the image (or no number at all, from a broken rectangle) is transparent.
    const f32 texelX = x + uv.x1 * tw;
    const f32 texelY = y + uv.y1 * th;
    const core::CDimension2d& size = image->getSize();
    // The range test is negated because each comparison with a NaN is false; testing for outside
    // instead would let a NaN reach the integer casts below.
    if (!(texelX >= 0.0f && texelX < static_cast<f32>(size.width) && texelY >= 0.0f &&
          texelY < static_cast<f32>(size.height)))
    {
        return false;
    }
    return image->getPixel(static_cast<s32>(texelX), static_cast<s32>(texelY)).getAlpha() >
           HIT_ALPHA_THRESHOLD;
}

void CSpriteNode::copyFrom(const CBaseNode* source, CSceneManager* sceneManager)
{
    CBaseNode::copyFrom(source, sceneManager);
    const CSpriteNode* sprite = nodeCast<CSpriteNode>(source);
    if (sprite == nullptr || sprite == this)
    {
        return;
    }
    m_stretchModes = sprite->m_stretchModes;
    m_material.layers[0].wrapMode = sprite->m_material.layers[0].wrapMode;
    m_flipX = sprite->m_flipX;
    m_flipY = sprite->m_flipY;
    m_pivot = sprite->m_pivot;
    setBlendType(sprite->m_blendType);
    m_material.additiveBlend = sprite->m_material.additiveBlend;
    // Needed again although setBlendType has called it, because the additive flag is copied only
    // after that call.
    materialChanged();
    // Takes a reference of its own, so both sprites share the atlas texture.
    setAtlasTexture(sprite->m_atlasTexture);
    updateQuad();
}

} // namespace krv::scene
