#pragma once

#include "engine/core/Types.h"
#include "engine/core/Vector2d.h"
#include "engine/scene/BaseNode.h"
#include "engine/video/Material.h"
#include "engine/video/QuadBatcher.h"

namespace krv::scene
{

struct SAtlasTexture;

// One atlas texture stretched to the node's size as three by three patches: the corners keep
// their size in pixels, the edges stretch along one axis and the centre along both. Panels,
// frames and button backgrounds of any size come from one small image this way. A node smaller
// than its two corner columns (or rows) shrinks them in proportion to their deltas.
//
// The patches are recomputed lazily at draw time after a change, and handed to the quad batcher
// without a flush of their own, so that neighbouring nine-grids and texts of one page share a batch.
class CNineGridSpriteNode : public CBaseNode
{
public:
    static s32 staticTypeId() { return 4; }
    static constexpr u32 PATCH_COUNT = 9;

    CNineGridSpriteNode(const content::SContentKey& key, CBaseNode* parent, CSceneManager* sceneManager);
    ~CNineGridSpriteNode() override;
    CNineGridSpriteNode(const CNineGridSpriteNode&) = delete;
    CNineGridSpriteNode& operator=(const CNineGridSpriteNode&) = delete;

    const PropertyAccessorTable& getPropertyAccessors() const override;
    CBaseNode* clone(CBaseNode* parent, CSceneManager* sceneManager) override;
    const core::CStringW& getClassName() const override;
    s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(s32 classId) const override
    {
        return classId == staticTypeId() || CBaseNode::isKindOf(classId);
    }

    void collectRenderables(RenderList& list) override;
    // The clip context is not used.
    void render(video::IVideoDriver* driver, void* context) override;
    // CanBeHit, Visible, its own tint more than faintly opaque, and the point inside the node.
    bool isHit(const core::CVector3d& point) const override;
    void updateAbsoluteTransformation() override;
    void updateAbsoluteColor() override;
    void copyFrom(const CBaseNode* source, CSceneManager* sceneManager) override;

    void serialize(CPropertyCollection* collection) override;
    void deserialize(CPropertyCollection* collection) override;

    // Holds the texture (null allowed); a texture also becomes the material's.
    void setAtlasTexture(SAtlasTexture* texture);
    SAtlasTexture* getAtlasTexture() const { return m_atlasTexture; }
    const video::SRenderMaterial& getMaterial() const { return m_material; }
    // Width of the left column and height of the top row, in pixels of the untrimmed image.
    void setTopLeftDelta(const core::CVector2d& delta);
    const core::CVector2d& getTopLeftDelta() const { return m_topLeftDelta; }
    void setBottomRightDelta(const core::CVector2d& delta);
    const core::CVector2d& getBottomRightDelta() const { return m_bottomRightDelta; }

    // Recomputes the nine quads; nothing without a drawable texture.
    void updatePatches();
    bool arePatchesDirty() const { return m_patchesDirty; }
    // Row by row from the top left.
    const video::SBatchQuad& getPatch(u32 index) const { return m_patches[index]; }

private:
    SAtlasTexture* m_atlasTexture = nullptr;
    video::SRenderMaterial m_material;
    video::SBatchQuad m_patches[PATCH_COUNT];
    core::CVector2d m_topLeftDelta{10.0f, 10.0f};
    core::CVector2d m_bottomRightDelta{10.0f, 10.0f};
    bool m_patchesDirty = true;
};

} // namespace krv::scene
