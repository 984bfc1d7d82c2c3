#pragma once

#include "engine/core/Types.h"
#include "engine/core/Vector2d.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/DrawnQuad.h"
#include "engine/video/Material.h"
#include "engine/video/QuadBatcher.h"

namespace krv::scene
{

struct SAtlasTexture;

// One atlas texture drawn as a textured quad: the image of buttons, icons, backgrounds and map
// objects. Each axis has a stretch mode (1 stretch to the node, tiling a whole-texture image when
// the wrap mode repeats; 2 the node takes the image's size; 3 the image is clipped to the node;
// anything else the natural size). The image can be flipped and moved by a pivot, and the sprite
// hits where the pixel under the point is more than faintly opaque.
//
// The quad is kept in absolute coordinates and recomputed when the transformation, the atlas
// texture or a stretch mode changes; flips, wrap mode and pivot take effect at the next update.
class CSpriteNode : public CBaseNode
{
public:
    static s32 staticTypeId() { return 3; }
    // Pixels and tints with alpha at or below this do not hit.
    static constexpr u32 HIT_ALPHA_THRESHOLD = 20;

    CSpriteNode(const content::SContentKey& key, CBaseNode* parent, CSceneManager* sceneManager);
    ~CSpriteNode() override;
    CSpriteNode(const CSpriteNode&) = delete;
    CSpriteNode& operator=(const CSpriteNode&) = delete;

    const PropertyAccessorTable& getPropertyAccessors() const override;
    CBaseNode* clone(CBaseNode* parent, CSceneManager* sceneManager) override;
    const core::CStringW& getClassName() const override;
    s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(s32 classId) const override
    {
        return classId == staticTypeId() || CBaseNode::isKindOf(classId);
    }

    // The entry names the sprite's quad, which the drawing of the list hands the open batch itself.
    void collectRenderables(RenderList& list) override;
    // Draws the quad as a two-triangle fan; the clip context is not used. Within a frame's drawing
    // (the batcher open) the quad joins the batch instead: the same two triangles with the same
    // material, drawn with the quads of that material around it. Final: the render list's entry
    // stands for it.
    void render(video::IVideoDriver* driver, void* context) final;
    bool isHit(const core::CVector3d& point) const override;
    void updateAbsoluteTransformation() override;
    void updateAbsoluteColor() override;
    void copyFrom(const CBaseNode* source, CSceneManager* sceneManager) override;

    void serialize(CPropertyCollection* collection) override;
    void deserialize(CPropertyCollection* collection) override;

    // Holds the texture (null allowed); a texture also becomes the material's and updates the quad.
    // With null the material keeps its last texture and the quad stays.
    void setAtlasTexture(SAtlasTexture* texture);
    SAtlasTexture* getAtlasTexture() const { return m_atlasTexture; }
    // The caller may change the material behind the sprite's back: from then on the sprite no longer
    // vouches for it, and the batcher compares it with the batch's material quad by quad.
    video::SRenderMaterial& getMaterial()
    {
        m_material.generation = 0;
        drawingChanged();
        return m_material;
    }
    const video::SRenderMaterial& getMaterial() const { return m_material; }

    void setStretchX(s32 mode);
    s32 getStretchX() const { return (m_stretchModes >> 12) & 0xF; }
    void setStretchY(s32 mode);
    s32 getStretchY() const { return (m_stretchModes >> 8) & 0xF; }
    // Marks the transformation for an update.
    void setPivot(const core::CVector2d& pivot);
    const core::CVector2d& getPivot() const { return m_pivot; }
    // 0 to 4 become the wrap mode of the texture layer; other values are ignored.
    void setWrapType(s32 wrapType);
    s32 getWrapType() const { return m_material.layers[0].wrapMode; }
    void setFlipX(bool flip) { m_flipX = flip; }
    bool getFlipX() const { return m_flipX; }
    void setFlipY(bool flip) { m_flipY = flip; }
    bool getFlipY() const { return m_flipY; }
    // 1 draws additively (material type 25); any other value is 0 (type 24).
    void setBlendType(s32 blendType);
    s32 getBlendType() const { return m_blendType; }
    void setAdditiveBlending(bool additive);
    bool getAdditiveBlending() const { return m_material.additiveBlend != 0; }

    // Recomputes the corners; nothing without a drawable texture.
    void updateQuad();
    const video::SQuadVertex& getCorner(u32 index) const { return m_quad.vertices[index]; }

protected:
    // The sprite reports what its collection reads and what a kept collection copies: its atlas
    // texture, its quad and its material's generation.
    bool reportsDrawingChanges() const override;

private:
    // After the sprite changed its own material: while it vouches for it, the material takes the
    // generation every sprite material of that state shares.
    void materialChanged();

    SAtlasTexture* m_atlasTexture = nullptr;
    video::SRenderMaterial m_material;
    s32 m_blendType = 0;
    // The material and the corners, read whole into the batch every frame.
    SDrawnQuad m_quad;
    core::CVector2d m_pivot;
    s32 m_stretchModes = 0x2200;
    bool m_flipX = false;
    bool m_flipY = false;
};

} // namespace krv::scene
