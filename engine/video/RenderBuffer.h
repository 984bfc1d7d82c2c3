#pragma once

#include "engine/core/Array.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/Types.h"
#include "engine/video/Material.h"
#include "engine/video/QuadBatcher.h"

namespace krv::video
{

// The vertex and index block a particle system keeps and draws: vertices of type 0 and 16-bit
// indices, with the primitive type, primitive count and material to draw them with.
class CRenderBuffer : public virtual IReferenceCounted
{
public:
    CRenderBuffer() = default;
    ~CRenderBuffer() override = default;
    CRenderBuffer(const CRenderBuffer&) = delete;
    CRenderBuffer& operator=(const CRenderBuffer&) = delete;

    SQuadVertex* getVertices() { return m_vertices.getData(); }
    const SQuadVertex* getVertices() const { return m_vertices.getData(); }
    u32 getVertexCount() const { return m_vertices.size(); }
    u16* getIndices() { return m_indices.getData(); }
    const u16* getIndices() const { return m_indices.getData(); }
    u32 getIndexCount() const { return m_indices.size(); }
    s32 getVertexType() const { return 0; }

    // Adds the vertices, and the indices shifted by the vertex count before this call. A run
    // that is this buffer's own vertices adds nothing.
    void append(const SQuadVertex* vertices, u32 vertexCount, const u16* indices, u32 indexCount);

    s32 primitiveType = 6; // triangles
    u32 primitiveCount = 0;
    SRenderMaterial material;

private:
    core::CArray<SQuadVertex> m_vertices;
    core::CArray<u16> m_indices;
};

} // namespace krv::video
