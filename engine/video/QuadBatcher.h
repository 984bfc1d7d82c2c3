#pragma once

#include <cstring>

#include "engine/core/Color.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/Types.h"
#include "engine/core/Vector2d.h"
#include "engine/video/Material.h"

namespace krv::video
{

class CRenderBuffer;
class IVideoDriver;

// The vertex of 2D drawing (vertex type 0): position, ARGB colour, texture coordinate. A
// default vertex has position and texture coordinate 0 and an undefined colour.
struct SQuadVertex
{
    f32 x = 0.0f;
    f32 y = 0.0f;
    f32 z = 0.0f;
    u32 color;
    f32 u = 0.0f;
    f32 v = 0.0f;
};
static_assert(sizeof(SQuadVertex) == 24);

// A quad a node keeps ready: its material and four vertices, such that 0, 1, 2 and 0, 2, 3 are
// its two triangles.
struct SBatchQuad
{
    const SRenderMaterial* material = nullptr;
    SQuadVertex vertices[4];
};

// Collects consecutive quads of one material in one vertex buffer and draws them with a single
// indexed triangle-list call when the material changes, the buffer is full or the frame's
// drawing ends. Owned by the video driver.
class CQuadBatcher : public virtual IReferenceCounted
{
public:
    static constexpr u32 VERTEX_CAPACITY = 4096;
    static constexpr u32 INDEX_CAPACITY = 6144;

    // The driver is not counted: it owns the batcher.
    explicit CQuadBatcher(IVideoDriver* driver);
    ~CQuadBatcher() override;
    CQuadBatcher(const CQuadBatcher&) = delete;
    CQuadBatcher& operator=(const CQuadBatcher&) = delete;

    // Enters the driver's 2D mode and forgets what is pending, without drawing it; the frame's
    // drawing is open until end.
    virtual void begin();
    // Draws what is pending and closes the frame's drawing.
    virtual void end();
    // Draws the pending batch, if any.
    virtual void flush();
    // Nothing for a null quad or a quad without a material.
    virtual void addQuad(const SBatchQuad* quad);
    // Nothing for a null material.
    virtual void addQuad(const SRenderMaterial* material, const core::CVector2d& p0,
                         const core::CVector2d& p1, const core::CVector2d& p2, const core::CVector2d& p3,
                         const core::CVector2d& uv0, const core::CVector2d& uv1, const core::CVector2d& uv2,
                         const core::CVector2d& uv3, f32 z, core::CColor colour);
    // Appends the vertices and indices of the buffer; nothing for null. A buffer larger than the
    // batch is drawn on its own.
    virtual void addRenderBuffer(CRenderBuffer* buffer);

    // Whether a frame's drawing is open (between begin and end): a drawable may then leave its quad
    // in the batch, to be drawn with the quads around it, where it would otherwise draw it at once.
    bool isOpen() const { return m_open != 0; }
    // Adds one quad of four vertices (0, 1, 2 and 0, 2, 3 its triangles) inline: the path of
    // drawables that hand the open batcher a quad of their own every frame. A material of the
    // batch's generation joins the batch; one of another generation starts a batch of its own
    // without being compared or copied: its owner vouches for it and keeps it alive and unchanged
    // until the frame's drawing ends. A material without a generation is compared and copied.
    void appendQuad(const SRenderMaterial& material, const SQuadVertex* vertices)
    {
        appendQuad(material, material.generation, vertices);
    }
    // The same with the material's generation as its owner kept it beside a copy of the quad: a
    // material whose generation moved on since was either changed by its owner, who then keeps
    // another copy, or by game code, which leaves it one generation no other material shares.
    void appendQuad(const SRenderMaterial& material, u64 generation, const SQuadVertex* vertices)
    {
        if (!m_quadMode || generation != m_materialGeneration || m_vertexCount + 4 >= m_vertexCapacity)
            prepareForLentQuad(material, generation);
        std::memcpy(reserveQuad(), vertices, 4 * sizeof(SQuadVertex));
    }

    const SRenderMaterial& getMaterial() const { return batchMaterial(); }
    u32 getVertexCount() const { return m_vertexCount; }
    u32 getIndexCount() const { return m_indexCount; }
    u32 getPrimitiveCount() const { return m_primitiveCount; }
    bool isQuadMode() const { return m_quadMode != 0; }

private:
    // Whether the batch cannot take a quad of the material as it stands: the common case, a quad
    // that fits, is decided here without a call. A material of the batch's generation is the
    // batch's material; one of another generation is compared once, out of line, and its
    // generation kept; one without a generation is compared every time.
    bool needsPreparing(const SRenderMaterial& material) const
    {
        if (!m_quadMode || m_vertexCount + 4 >= m_vertexCapacity)
            return true;
        if (material.generation == m_materialGeneration)
            return false;
        return material.generation != 0 || material != batchMaterial();
    }
    // Flushes and switches to quad mode with the material when the batch cannot take it. Kept out
    // of line, so that adding a quad that fits saves and restores no registers.
    void prepareForQuad(const SRenderMaterial& material);
    // The same for appendQuad: a vouched-for material of another generation is lent to the batch.
    void prepareForLentQuad(const SRenderMaterial& material, u64 generation);
    // The batch's material: the lent one while there is one.
    const SRenderMaterial& batchMaterial() const { return m_lentMaterial ? *m_lentMaterial : m_material; }
    // Keeps a copy of the lent material, which is no longer borrowed.
    void returnLentMaterial();
    SQuadVertex* reserveQuad()
    {
        SQuadVertex* target = m_vertices + m_vertexCount;
        m_vertexCount += 4;
        m_indexCount += 6;
        m_primitiveCount += 2;
        return target;
    }

    // The generation of a material equal to the batch's, or NO_GENERATION, which no material has.
    static constexpr u64 NO_GENERATION = ~u64(0);
    static u64 generationOf(const SRenderMaterial& material)
    {
        return material.generation != 0 ? material.generation : NO_GENERATION;
    }

    IVideoDriver* m_driver;
    SRenderMaterial m_material;
    // Stands in for m_material from appendQuad until the frame's drawing ends or the batch switches.
    const SRenderMaterial* m_lentMaterial = nullptr;
    u64 m_materialGeneration = NO_GENERATION;
    s32 m_primitiveType = 6;
    u8 m_quadMode = 1;
    u8 m_open = 0;
    u32 m_primitiveCount = 0;
    SQuadVertex* m_vertices;
    u32 m_vertexCount = 0;
    u32 m_vertexCapacity = VERTEX_CAPACITY;
    u16* m_indices;
    u32 m_indexCount = 0;
    u32 m_indexCapacity = INDEX_CAPACITY;
    u16* m_quadIndices;
    u32 m_quadIndexCount = INDEX_CAPACITY;
};

} // namespace krv::video
