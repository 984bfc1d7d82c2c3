/*
 * Appends runs of vertices and indices so that several can share one block; primitiveCount is left
 * to the caller.
 */
#include "engine/video/RenderBuffer.h"

#include <cstring>

namespace krv::video
{

void CRenderBuffer::append(const SQuadVertex* vertices, u32 vertexCount, const u16* indices, u32 indexCount)
{
    if (vertices && vertices == m_vertices.getData())
        return;
    // Taken before the vertices grow: with 4 already held, an incoming index 1 is stored as 5.
    const u32 base = m_vertices.size();
    if (vertices && vertexCount)
    {
        m_vertices.setUsed(base + vertexCount);
        std::memcpy(m_vertices.getData() + base, vertices, sizeof(SQuadVertex) * vertexCount);
    }
    if (indices && indexCount)
    {
        const u32 first = m_indices.size();
        m_indices.setUsed(first + indexCount);
        u16* target = m_indices.getData() + first;
        for (u32 i = 0; i < indexCount; ++i)
            target[i] = static_cast<u16>(indices[i] + base);
    }
}

} // namespace krv::video
