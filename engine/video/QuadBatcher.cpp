/*
 * Gathers 2D geometry that shares a material into one vertex array, so that it reaches the driver
 * in few draw calls. An adding method first checks that the batch can take the geometry, flushes
 * and switches material if not, then copies the vertices behind the pending ones. Quads are drawn
 * with a fixed index pattern, render buffers with indices copied and shifted, and changing between
 * the two modes flushes. A frame runs from begin to end; a material lent through appendQuad is
 * read by pointer until then or until the batch switches.
 */
#include "engine/video/QuadBatcher.h"

#include <cstring>

#include "engine/video/RenderBuffer.h"
#include "engine/video/VideoDriver.h"

namespace krv::video
{

CQuadBatcher::CQuadBatcher(IVideoDriver* driver)
    : m_driver(driver), m_vertices(new SQuadVertex[VERTEX_CAPACITY]), m_indices(new u16[INDEX_CAPACITY]),
      m_quadIndices(new u16[INDEX_CAPACITY])
{
    // Fills 6144 / 6 = 1024 quads, whose highest index is 4095 and fits 16 bits. Quad 2 gets 8, 9,
    // 10 and 8, 10, 11.
    for (u32 k = 0; k < INDEX_CAPACITY / 6; ++k)
    {
        const u16 v = static_cast<u16>(4 * k);
        u16* q = m_quadIndices + 6 * k;
        q[0] = v;
        q[1] = static_cast<u16>(v + 1);
        q[2] = static_cast<u16>(v + 2);
        q[3] = v;
        q[4] = static_cast<u16>(v + 2);
        q[5] = static_cast<u16>(v + 3);
    }
}

CQuadBatcher::~CQuadBatcher()
{
    delete[] m_vertices;
    delete[] m_indices;
    delete[] m_quadIndices;
}

void CQuadBatcher::begin()
{
    returnLentMaterial();
    // A frame's first quad is compared or lent afresh: the batch's copy of last frame's material
    // may be older than what game code has made of that material since.
    m_materialGeneration = NO_GENERATION;
    m_driver->begin2DMode();
    m_vertexCount = 0;
    m_indexCount = 0;
    m_primitiveCount = 0;
    m_open = 1;
}

void CQuadBatcher::end()
{
    flush();
    // The owner keeps a lent material unchanged only until drawing ends, so the batch takes its
    // copy now and lets go of the pointer.
    returnLentMaterial();
    m_open = 0;
}

void CQuadBatcher::returnLentMaterial()
{
    if (m_lentMaterial)
    {
        m_material = *m_lentMaterial;
        m_lentMaterial = nullptr;
    }
}

void CQuadBatcher::flush()
{
    if (m_primitiveCount == 0)
        return;
    m_driver->setMaterial(batchMaterial());
    // The fixed pattern fits in quad mode because the batch starts at vertex 0 and grows by four
    // vertices at a time.
    m_driver->drawPrimitives(m_vertices, m_vertexCount, m_quadMode ? m_quadIndices : m_indices,
                             m_primitiveCount, EVT_STANDARD, EIT_16BIT, m_primitiveType);
    // Material and mode stay set, so a batch that was merely full goes on with the same state.
    m_vertexCount = 0;
    m_indexCount = 0;
    m_primitiveCount = 0;
}

void CQuadBatcher::prepareForQuad(const SRenderMaterial& material)
{
    // Equal generations spare the full comparison. On a switch the flush must come before the
    // material is replaced, because the pending quads are drawn with the old one.
    if (!m_quadMode || (material.generation != m_materialGeneration && material != batchMaterial()))
    {
        flush();
        m_material = material;
        m_lentMaterial = nullptr;
        m_quadMode = 1;
        m_primitiveType = EPT_TRIANGLES;
        m_materialGeneration = generationOf(material);
    }
    else if (material.generation != 0)
    {
        // Equal to the batch's material: the next quads of its generation skip the comparison. One
        // without a generation leaves the batch's material, and its generation, as they were.
        m_materialGeneration = material.generation;
    }
    // The test is strict: with 4092 vertices pending, 4092 + 4 reaches the capacity of 4096, so a
    // batch holds at most 1023 quads.
    if (m_vertexCount + 4 >= m_vertexCapacity)
        flush();
}

void CQuadBatcher::prepareForLentQuad(const SRenderMaterial& material, u64 generation)
{
    if (generation == 0)
    {
        prepareForQuad(material);
        return;
    }
    // appendQuad comes here for a mode change, another generation or a lack of room, and each
    // needs the pending geometry drawn first. If room was the sole reason, the material below
    // stays.
    flush();
    if (!m_quadMode || generation != m_materialGeneration)
    {
        // Vouched-for materials of two generations may still be equal; drawing them as two
        // batches shows the same.
        m_lentMaterial = &material;
        m_materialGeneration = generation;
        m_quadMode = 1;
        m_primitiveType = EPT_TRIANGLES;
    }
}

void CQuadBatcher::addQuad(const SBatchQuad* quad)
{
    if (!quad || !quad->material)
        return;
    if (needsPreparing(*quad->material))
        prepareForQuad(*quad->material);
    // reserveQuad returns the free slot and already counts the quad, so the four vertices must be
    // written at once.
    std::memcpy(reserveQuad(), quad->vertices, sizeof quad->vertices);
}

void CQuadBatcher::addQuad(const SRenderMaterial* material, const core::CVector2d& p0,
                           const core::CVector2d& p1, const core::CVector2d& p2, const core::CVector2d& p3,
                           const core::CVector2d& uv0, const core::CVector2d& uv1, const core::CVector2d& uv2,
                           const core::CVector2d& uv3, f32 z, core::CColor colour)
{
    if (!material)
        return;
    if (needsPreparing(*material))
        prepareForQuad(*material);
    SQuadVertex* v = reserveQuad();
    const core::CVector2d* positions[4] = {&p0, &p1, &p2, &p3};
    const core::CVector2d* uvs[4] = {&uv0, &uv1, &uv2, &uv3};
    for (int i = 0; i < 4; ++i)
    {
        v[i].x = positions[i]->x;
        v[i].y = positions[i]->y;
        v[i].z = z;
        v[i].color = colour.color;
        v[i].u = uvs[i]->x;
        v[i].v = uvs[i]->y;
    }
}

void CQuadBatcher::addRenderBuffer(CRenderBuffer* buffer)
{
    if (!buffer)
        return;
    // A buffer whose primitive count reaches the driver's maximum is left out.
    if (buffer->primitiveCount >= m_driver->getMaxPrimitives())
        return;
    // Quad mode forces a switch even for an equal material, because from here on the batch is
    // drawn with the copied indices.
    if (buffer->material != batchMaterial() || buffer->primitiveType != m_primitiveType || m_quadMode)
    {
        flush();
        m_material = buffer->material;
        m_lentMaterial = nullptr;
        m_materialGeneration = generationOf(buffer->material);
        m_quadMode = 0;
        m_primitiveType = buffer->primitiveType;
    }
    const u32 vertexCount = buffer->getVertexCount();
    const u32 indexCount = buffer->getIndexCount();
    if (m_vertexCount + vertexCount >= m_vertexCapacity || m_indexCount + indexCount >= m_indexCapacity)
        flush();
    // The flush above has emptied the batch in this case, so a buffer of exactly 4096 vertices
    // still fits and is copied.
    if (vertexCount > m_vertexCapacity || indexCount > m_indexCapacity)
    {
        // More than a whole batch holds: copying would write past the buffers, so the render
        // buffer is drawn by itself, as the batch would have drawn it.
        m_driver->setMaterial(batchMaterial());
        m_driver->drawPrimitives(buffer->getVertices(), vertexCount, buffer->getIndices(),
                                 buffer->primitiveCount, buffer->getVertexType(), EIT_16BIT, m_primitiveType);
        return;
    }
    if (vertexCount)
        std::memcpy(m_vertices + m_vertexCount, buffer->getVertices(), sizeof(SQuadVertex) * vertexCount);
    const u16* source = buffer->getIndices();
    u16* target = m_indices + m_indexCount;
    // Indices count from the buffer's own first vertex: with 8 vertices pending, index 2 becomes
    // 10.
    const u16 base = static_cast<u16>(m_vertexCount);
    for (u32 i = 0; i < indexCount; ++i)
        target[i] = static_cast<u16>(source[i] + base);
    m_vertexCount += vertexCount;
    m_indexCount += indexCount;
    m_primitiveCount += buffer->primitiveCount;
}

} // namespace krv::video
