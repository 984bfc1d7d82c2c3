/*
 * Feeds quads and render buffers to a batcher taken from a recording driver, then checks the draws
 * that reached the driver. Geometry gathers in the batch under one material until a different
 * material, a change between quads and render buffers, a lack of room, or a call to flush or end
 * sends it on as one draw. Each expectation therefore counts draws and then looks into their
 * vertices, indices and materials. The last test exercises the render buffer's append by itself,
 * since batching relies on the same shifting of indices.
 */
#include <gtest/gtest.h>

#include <vector>

#include "RecordingDriver.h"
#include "engine/video/QuadBatcher.h"
#include "engine/video/RenderBuffer.h"

using namespace krv;
using namespace krv::video;
using krv::core::CVector2d;
using krv::test::CRecordingDriver;
using krv::test::SHeld;

namespace
{

// Gives a distinct address to stand for texture n, which the tests only compare. The array is
// static, so the same n yields the same pointer on every call and an expectation can ask for it
// again. n must stay within 0 to 7.
content::CTextureContent* fakeTexture(int n)
{
    static char slots[8];
    return reinterpret_cast<content::CTextureContent*>(&slots[n]);
}

// Materials made from the same number compare equal, and those from different numbers differ only
// in the texture of layer 0, so a split between them comes from that texture alone.
SRenderMaterial spriteMaterial(int texture)
{
    SRenderMaterial m;
    m.type = EMT_SPRITE_COLOR_MODULATE;
    m.layers[0].texture = fakeTexture(texture);
    return m;
}

// The quad keeps the pointer to the material, not a copy, so the material must outlive it. The low
// byte of each colour is the corner's number, which lets a recorded vertex be traced to its
// corner.
SBatchQuad quadAt(const SRenderMaterial* material, f32 x)
{
    SBatchQuad q;
    q.material = material;
    const f32 corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i)
    {
        q.vertices[i].x = x + corners[i][0];
        q.vertices[i].y = corners[i][1];
        q.vertices[i].z = 0.5f;
        q.vertices[i].color = 0xFF000000u | u32(i);
        q.vertices[i].u = corners[i][0];
        q.vertices[i].v = corners[i][1];
    }
    return q;
}

// A render buffer of n separate triangles.
CRenderBuffer* newTriangles(u32 n, const SRenderMaterial& material, f32 x = 0.0f)
{
    auto* buffer = new CRenderBuffer();
    std::vector<SQuadVertex> vertices(n * 3);
    std::vector<u16> indices(n * 3);
    for (u32 i = 0; i < n * 3; ++i)
    {
        vertices[i].x = x + f32(i);
        vertices[i].color = 0xFFFFFFFFu;
        // The cast loses nothing while n * 3 stays within 65536; the largest buffer built this way
        // has 6000 vertices.
        indices[i] = static_cast<u16>(i);
    }
    buffer->append(vertices.data(), n * 3, indices.data(), n * 3);
    // The primitive count is not among append's arguments, so it is set by hand: n * 3 indices
    // make n separate triangles.
    buffer->primitiveCount = n;
    buffer->material = material;
    return buffer;
}

// The fixture owns one reference to the driver and gives it back at the end, while the batcher is
// borrowed from the driver and not released here. The driver must stay declared before the
// batcher, because members are initialised in that order and the batcher is asked of the driver.
struct QuadBatcherTest : ::testing::Test
{
    QuadBatcherTest() : driver(new CRecordingDriver()), batcher(driver->getQuadBatcher()) {}
    ~QuadBatcherTest() override { driver->release(); }
    CRecordingDriver* driver;
    CQuadBatcher* batcher;
};

} // namespace

TEST_F(QuadBatcherTest, StartsEmptyInQuadModeAndBeginEntersTwoDMode)
{
    EXPECT_TRUE(batcher->isQuadMode());
    EXPECT_EQ(batcher->getVertexCount(), 0u);
    EXPECT_FALSE(batcher->getMaterial() != SRenderMaterial());
    // Ending with nothing gathered must not produce an empty draw.
    batcher->end();
    EXPECT_TRUE(driver->draws.empty());

    const SRenderMaterial m = spriteMaterial(0);
    const SBatchQuad q = quadAt(&m, 0);
    // This quad goes in before begin, so that a leftover would show up as a draw when end is
    // called.
    batcher->addQuad(&q);
    batcher->begin();
    EXPECT_EQ(driver->twoDModes, 1);
    batcher->end();
    // begin forgot the quad without drawing it.
    EXPECT_TRUE(driver->draws.empty());
    // Taking on a quad's material is the batcher's own affair: the driver hears of no material
    // while nothing is drawn.
    EXPECT_EQ(driver->materialsSet, 0);
}

TEST_F(QuadBatcherTest, QuadsOfOneMaterialAreOneDrawWithTheQuadIndexPattern)
{
    const SRenderMaterial m = spriteMaterial(1);
    batcher->begin();
    for (int i = 0; i < 3; ++i)
    {
        const SBatchQuad q = quadAt(&m, f32(10 * i));
        batcher->addQuad(&q);
    }
    // Three quads of 4 vertices, 6 indices and 2 triangles each.
    EXPECT_EQ(batcher->getVertexCount(), 12u);
    EXPECT_EQ(batcher->getIndexCount(), 18u);
    EXPECT_EQ(batcher->getPrimitiveCount(), 6u);
    batcher->end();
    ASSERT_EQ(driver->draws.size(), 1u);
    const CRecordingDriver::SDraw& draw = driver->draws[0];
    EXPECT_EQ(draw.vertexCount, 12u);
    EXPECT_EQ(draw.primitiveCount, 6u);
    EXPECT_EQ(draw.vertexType, 0);
    EXPECT_EQ(draw.indexType, 0);
    EXPECT_EQ(draw.primitiveType, EPT_TRIANGLES);
    EXPECT_FALSE(draw.material != m);
    // Quad k repeats the pattern 0, 1, 2, 0, 2, 3 shifted by 4 * k, so the third starts at 8.
    EXPECT_EQ(draw.indices, (std::vector<u16>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 8, 9, 10, 8, 10, 11}));
    // Vertex 5 is corner 1 of the second quad: 10 + 1 = 11, with 1 in the low byte of its colour.
    EXPECT_EQ(draw.vertices[5].x, 11.0f);
    EXPECT_EQ(draw.vertices[5].color, 0xFF000001u);
    EXPECT_EQ(draw.vertices[11].z, 0.5f);

    // After a flush the batch keeps its material: the next quad needs no switch.
    EXPECT_EQ(batcher->getVertexCount(), 0u);
    EXPECT_FALSE(batcher->getMaterial() != m);
    // A null quad and a quad without a material are both dropped, leaving the batch empty.
    batcher->addQuad(static_cast<const SBatchQuad*>(nullptr));
    SBatchQuad noMaterial = quadAt(nullptr, 0);
    batcher->addQuad(&noMaterial);
    EXPECT_EQ(batcher->getVertexCount(), 0u);
}

TEST_F(QuadBatcherTest, A1024thQuadFlushesTheFirst1023)
{
    const SRenderMaterial m = spriteMaterial(2);
    const SBatchQuad q = quadAt(&m, 0);
    batcher->begin();
    // 1023 quads take 4092 vertices. One more would make exactly 4096, and the batch flushes
    // before it gets that full.
    for (int i = 0; i < 1023; ++i)
        batcher->addQuad(&q);
    EXPECT_TRUE(driver->draws.empty());
    batcher->addQuad(&q);
    ASSERT_EQ(driver->draws.size(), 1u);
    EXPECT_EQ(driver->draws[0].vertexCount, 4092u);
    EXPECT_EQ(driver->draws[0].primitiveCount, 2046u);
    // The last index of quad 1022 is its corner 3: 4 * 1022 + 3 = 4091.
    EXPECT_EQ(driver->draws[0].indices[6 * 1022 + 5], 4091u);
    // The quad that caused the flush is not lost; it opens the next batch.
    EXPECT_EQ(batcher->getVertexCount(), 4u);
    batcher->end();
    ASSERT_EQ(driver->draws.size(), 2u);
    EXPECT_EQ(driver->draws[1].primitiveCount, 2u);
}

TEST_F(QuadBatcherTest, AlternatingMaterialsDrawOneCallPerQuad)
{
    const SRenderMaterial a = spriteMaterial(3);
    const SRenderMaterial b = spriteMaterial(4);
    batcher->begin();
    for (int i = 0; i < 6; ++i)
    {
        // No two neighbouring quads share a material. The batcher keeps the order of submission
        // and does not regroup, so the textures come back as 3, 4, 3, 4, 3, 4.
        const SBatchQuad q = quadAt(i % 2 ? &b : &a, 0);
        batcher->addQuad(&q);
    }
    batcher->end();
    ASSERT_EQ(driver->draws.size(), 6u);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(driver->draws[i].primitiveCount, 2u);
        EXPECT_EQ(driver->draws[i].material.layers[0].texture, fakeTexture(i % 2 ? 4 : 3));
    }
    EXPECT_EQ(driver->materialsSet, 6);
}

// A material changed in place splits the batch whether or not it has a generation: a vouched-for
// one says so with markChanged, one without is compared, and a copy of a vouched-for one loses the
// generation, as its new owner may change it silently. Equal materials of another generation merge.
TEST_F(QuadBatcherTest, MaterialsChangedInPlaceSplitTheBatchAndEqualOnesMerge)
{
    enum EChange
    {
        MARKED,
        UNMARKED,
        COPY_UNMARKED,
        EQUAL_OTHER
    };
    const struct
    {
        // What happens between the two pairs of quads, whether the material is given a generation
        // beforehand, and how many draws must result.
        EChange change;
        bool tracked;
        size_t draws;
    } cases[] = {{MARKED, true, 2}, {UNMARKED, false, 2}, {COPY_UNMARKED, true, 2}, {EQUAL_OTHER, true, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.change));
        // All cases share one driver, so the draws of the case before are dropped first.
        driver->draws.clear();
        SRenderMaterial m = spriteMaterial(5);
        if (c.tracked)
            m.markChanged();
        SRenderMaterial copy = m;
        EXPECT_EQ(copy.generation, 0u);
        SRenderMaterial other = spriteMaterial(5);
        other.markChanged();
        const SRenderMaterial* used = c.change == COPY_UNMARKED ? &copy : &m;
        batcher->begin();
        const SBatchQuad first = quadAt(used, 0);
        batcher->addQuad(&first);
        batcher->addQuad(&first);
        // The other material has the same texture but was marked separately, so the batcher has to
        // find it equal by its contents.
        if (c.change == EQUAL_OTHER)
            used = &other;
        else
        {
            SRenderMaterial* changed = c.change == COPY_UNMARKED ? &copy : &m;
            // The change happens while two quads are still pending, and the pointer stays the
            // same, so the pointer alone cannot reveal it. The first draw must still carry texture
            // 5, the state at the time those quads were added.
            changed->layers[0].texture = fakeTexture(6);
            if (c.change == MARKED)
                changed->markChanged();
        }
        const SBatchQuad second = quadAt(used, 1);
        batcher->addQuad(&second);
        batcher->addQuad(&second);
        batcher->end();
        ASSERT_EQ(driver->draws.size(), c.draws);
        EXPECT_EQ(driver->draws[0].material.layers[0].texture, fakeTexture(5));
        EXPECT_EQ(driver->draws.back().material.layers[0].texture, fakeTexture(c.draws == 2 ? 6 : 5));
        // Two pairs split apart leave 2 quads, or 4 triangles, in the last draw; merged, all 4
        // quads make 8.
        EXPECT_EQ(driver->draws.back().primitiveCount, c.draws == 2 ? 4u : 8u);
    }
}

TEST_F(QuadBatcherTest, QuadsFromPositions)
{
    const SRenderMaterial m = spriteMaterial(5);
    batcher->addQuad(static_cast<const SRenderMaterial*>(nullptr), CVector2d(), CVector2d(), CVector2d(),
                     CVector2d(), CVector2d(), CVector2d(), CVector2d(), CVector2d(), 0.0f, core::CColor(0u));
    EXPECT_EQ(batcher->getVertexCount(), 0u);
    batcher->addQuad(&m, CVector2d(1, 2), CVector2d(3, 4), CVector2d(5, 6), CVector2d(7, 8),
                     CVector2d(0.1f, 0.2f), CVector2d(0.3f, 0.4f), CVector2d(0.5f, 0.6f),
                     CVector2d(0.7f, 0.8f), 0.25f, core::CColor(0x80FF8040u));
    // No begin came before, and flush alone is enough to send the quad.
    batcher->flush();
    ASSERT_EQ(driver->draws.size(), 1u);
    const std::vector<SQuadVertex>& v = driver->draws[0].vertices;
    ASSERT_EQ(v.size(), 4u);
    for (int i = 0; i < 4; ++i)
    {
        // Corner i has the position (2i + 1, 2i + 2) and texture coordinates 0.1 + 0.2i and 0.2 +
        // 0.2i: corner 2 is at (5, 6) with 0.5 and 0.6. The coordinates are compared with a
        // tolerance because these sums round.
        EXPECT_EQ(v[i].x, f32(2 * i + 1));
        EXPECT_EQ(v[i].y, f32(2 * i + 2));
        EXPECT_EQ(v[i].z, 0.25f);
        EXPECT_EQ(v[i].color, 0x80FF8040u);
        EXPECT_FLOAT_EQ(v[i].u, 0.1f + 0.2f * f32(i));
        EXPECT_FLOAT_EQ(v[i].v, 0.2f + 0.2f * f32(i));
    }
}

TEST_F(QuadBatcherTest, RenderBuffersOfOneMaterialShareADrawWithShiftedIndices)
{
    const SRenderMaterial m = spriteMaterial(6);
    SHeld<CRenderBuffer> first(newTriangles(2, m));
    SHeld<CRenderBuffer> second(newTriangles(1, m, 100.0f));
    batcher->begin();
    // A null buffer is skipped and leaves the batcher as it was.
    batcher->addRenderBuffer(nullptr);
    batcher->addRenderBuffer(first.get());
    EXPECT_FALSE(batcher->isQuadMode());
    batcher->addRenderBuffer(second.get());
    batcher->end();
    ASSERT_EQ(driver->draws.size(), 1u);
    const CRecordingDriver::SDraw& draw = driver->draws[0];
    EXPECT_EQ(draw.vertexCount, 9u);
    EXPECT_EQ(draw.primitiveCount, 3u);
    // The first buffer brings 6 vertices, so the second one's indices 0, 1, 2 become 6, 7, 8.
    EXPECT_EQ(draw.indices, (std::vector<u16>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(draw.vertices[6].x, 100.0f);
    // The draw reads merged indices, not the second buffer's own memory.
    EXPECT_NE(draw.indexPointer, second->getIndices());

    // A quad after a render buffer flushes the buffer's batch first, even with the same material.
    driver->draws.clear();
    batcher->addRenderBuffer(first.get());
    const SBatchQuad q = quadAt(&m, 0);
    batcher->addQuad(&q);
    ASSERT_EQ(driver->draws.size(), 1u);
    EXPECT_EQ(driver->draws[0].primitiveCount, 2u);
    EXPECT_TRUE(batcher->isQuadMode());
    // And a render buffer after quads flushes the quads.
    batcher->addRenderBuffer(first.get());
    ASSERT_EQ(driver->draws.size(), 2u);
    EXPECT_EQ(driver->draws[1].vertexCount, 4u);
    batcher->end();
    EXPECT_EQ(driver->draws.size(), 3u);
}

TEST_F(QuadBatcherTest, RenderBufferSwitchesOnMaterialPrimitiveTypeAndFullness)
{
    const SRenderMaterial a = spriteMaterial(0);
    const SRenderMaterial b = spriteMaterial(1);
    SHeld<CRenderBuffer> onA(newTriangles(1, a));
    SHeld<CRenderBuffer> onB(newTriangles(1, b));
    SHeld<CRenderBuffer> strip(newTriangles(1, a));
    strip->primitiveType = EPT_TRIANGLE_STRIP;
    // Each buffer differs in material from the one before it, and the last also in primitive type,
    // so three draws come out.
    batcher->addRenderBuffer(onA.get());
    batcher->addRenderBuffer(onB.get());
    batcher->addRenderBuffer(strip.get());
    batcher->flush();
    ASSERT_EQ(driver->draws.size(), 3u);
    EXPECT_EQ(driver->draws[2].primitiveType, EPT_TRIANGLE_STRIP);

    // Buffers that would fill the batch flush it first.
    driver->draws.clear();
    SHeld<CRenderBuffer> big(newTriangles(1000, a)); // 3000 vertices and indices
    batcher->addRenderBuffer(big.get());
    // 3000 + 3000 vertices exceed the 4096 there is room for, so the first copy goes out and the
    // second stays pending.
    batcher->addRenderBuffer(big.get());
    ASSERT_EQ(driver->draws.size(), 1u);
    EXPECT_EQ(driver->draws[0].vertexCount, 3000u);
    batcher->flush();

    // A buffer at or above the driver's primitive limit is ignored.
    driver->draws.clear();
    // The limit equals the buffer's 1000 triangles, so being exactly at it is already too many.
    driver->maxPrimitives = 1000;
    batcher->addRenderBuffer(big.get());
    batcher->flush();
    EXPECT_TRUE(driver->draws.empty());
}

TEST_F(QuadBatcherTest, ARenderBufferLargerThanTheBatchIsDrawnWithoutOverflow)
{
    const SRenderMaterial m = spriteMaterial(7);
    const SBatchQuad q = quadAt(&m, 0);
    // 2000 triangles: 6000 vertices, more than the 4096 the batch holds.
    SHeld<CRenderBuffer> huge(newTriangles(2000, m, 1.0f));
    // Indices only overflow: 2100 vertices but 6300 indices.
    SHeld<CRenderBuffer> manyIndices(new CRenderBuffer());
    {
        std::vector<SQuadVertex> vertices(2100);
        std::vector<u16> indices(6300);
        // Each vertex is used three times, which keeps the vertex count within the batch while the
        // indices exceed it.
        for (u32 i = 0; i < 6300; ++i)
            indices[i] = static_cast<u16>(i % 2100);
        manyIndices->append(vertices.data(), 2100, indices.data(), 6300);
        manyIndices->primitiveCount = 2100;
        manyIndices->material = m;
    }
    batcher->begin();
    batcher->addQuad(&q);
    batcher->addRenderBuffer(huge.get());
    batcher->addRenderBuffer(manyIndices.get());
    batcher->end();

    // The pending quad first, then each buffer straight from its own memory.
    ASSERT_EQ(driver->draws.size(), 3u);
    EXPECT_EQ(driver->draws[0].primitiveCount, 2u);
    // Equal pointers show that the buffer was handed to the driver without being copied through
    // the batch.
    EXPECT_EQ(driver->draws[1].vertexPointer, huge->getVertices());
    EXPECT_EQ(driver->draws[1].indexPointer, huge->getIndices());
    EXPECT_EQ(driver->draws[1].vertexCount, 6000u);
    EXPECT_EQ(driver->draws[1].primitiveCount, 2000u);
    EXPECT_EQ(driver->draws[1].primitiveType, EPT_TRIANGLES);
    EXPECT_FALSE(driver->draws[1].material != m);
    EXPECT_EQ(driver->draws[2].indexPointer, manyIndices->getIndices());
    EXPECT_EQ(driver->draws[2].primitiveCount, 2100u);
    EXPECT_EQ(batcher->getVertexCount(), 0u);
    EXPECT_EQ(batcher->getPrimitiveCount(), 0u);

    // The batch works on as before.
    SHeld<CRenderBuffer> small(newTriangles(1, m));
    batcher->addRenderBuffer(small.get());
    batcher->end();
    ASSERT_EQ(driver->draws.size(), 4u);
    EXPECT_EQ(driver->draws[3].vertexCount, 3u);
}

TEST(RenderBuffer, AppendShiftsIndicesAndIgnoresItsOwnVertices)
{
    SHeld<CRenderBuffer> buffer(new CRenderBuffer());
    EXPECT_EQ(buffer->getVertexCount(), 0u);
    EXPECT_EQ(buffer->getVertexType(), 0);
    EXPECT_EQ(buffer->primitiveType, EPT_TRIANGLES);
    SQuadVertex v[4];
    for (int i = 0; i < 4; ++i)
        v[i].x = f32(i);
    const u16 quad[6] = {0, 1, 2, 0, 2, 3};
    buffer->append(v, 4, quad, 6);
    buffer->append(v, 4, quad, 6);
    EXPECT_EQ(buffer->getVertexCount(), 8u);
    EXPECT_EQ(buffer->getIndexCount(), 12u);
    // The second append shifts its indices by the 4 vertices already there: index 6 is 0 + 4 and
    // index 11 is 3 + 4.
    EXPECT_EQ(buffer->getIndices()[6], 4u);
    EXPECT_EQ(buffer->getIndices()[11], 7u);
    EXPECT_EQ(buffer->getVertices()[7].x, 3.0f);
    // Appending the buffer's own vertices is ignored as a whole: neither vertices nor indices are
    // added.
    buffer->append(buffer->getVertices(), 8, quad, 6);
    EXPECT_EQ(buffer->getVertexCount(), 8u);
    EXPECT_EQ(buffer->getIndexCount(), 12u);
}
