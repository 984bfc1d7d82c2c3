// 100,000 textured quads a frame over 8 textures, batched into the null driver, beside copying
// the same vertex data with memcpy into a buffer of the batch's size: the limit of this work.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/core/Logger.h"
#include "engine/video/Material.h"
#include "engine/video/NullVideoDriver.h"
#include "engine/video/QuadBatcher.h"

using namespace krv;
using namespace krv::video;

namespace
{

constexpr int QUADS = 100000;
constexpr int TEXTURES = 8;

struct SScene
{
    SScene()
    {
        static char textureSlots[TEXTURES];
        for (int t = 0; t < TEXTURES; ++t)
        {
            materials[t].type = EMT_SPRITE_COLOR_MODULATE;
            materials[t].layerCount = 1;
            // Materials only compare texture pointers; these are never dereferenced.
            materials[t].layers[0].texture = reinterpret_cast<content::CTextureContent*>(&textureSlots[t]);
            // Set up once and vouched for, as the nodes that prepare quads do with their materials.
            materials[t].markChanged();
        }
        quads.resize(QUADS);
        for (int i = 0; i < QUADS; ++i)
        {
            // The render pass sorts by texture, so each texture's quads come in one run.
            SBatchQuad& q = quads[i];
            q.material = &materials[i * TEXTURES / QUADS];
            const f32 x = f32(i % 800), y = f32(i / 800);
            const f32 corners[4][2] = {{0, 0}, {16, 0}, {16, 16}, {0, 16}};
            for (int c = 0; c < 4; ++c)
            {
                q.vertices[c] = {x + corners[c][0], y + corners[c][1],  0.0f,
                                 0xFFFFFFFFu,       corners[c][0] / 16, corners[c][1] / 16};
            }
        }
    }
    SRenderMaterial materials[TEXTURES];
    std::vector<SBatchQuad> quads;
};

const SScene& scene()
{
    static const SScene s;
    return s;
}

void setCounters(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * QUADS);
    state.SetBytesProcessed(state.iterations() * QUADS * s64(sizeof(SQuadVertex) * 4));
}

void BM_QuadBatcherPreparedQuads(benchmark::State& state)
{
    const SScene& s = scene();
    core::CLogger::instance()->setMinLevel(core::LogError);
    IVideoDriver* driver = createNullDriver(core::CDimension2d(800, 600), 32, nullptr);
    CQuadBatcher* batcher = driver->getQuadBatcher();
    for (auto _ : state)
    {
        driver->beginScene(true, true, core::CColor(0u), nullptr, nullptr);
        batcher->begin();
        for (const SBatchQuad& q : s.quads)
            batcher->addQuad(&q);
        batcher->end();
        driver->endScene();
    }
    benchmark::DoNotOptimize(driver->getPrimitivesDrawn(2));
    state.counters["draws/frame"] = double(QUADS / 1023 + TEXTURES);
    setCounters(state);
    driver->release();
}
BENCHMARK(BM_QuadBatcherPreparedQuads)->Unit(benchmark::kMicrosecond);

void BM_QuadBatcherPositionedQuads(benchmark::State& state)
{
    const SScene& s = scene();
    core::CLogger::instance()->setMinLevel(core::LogError);
    IVideoDriver* driver = createNullDriver(core::CDimension2d(800, 600), 32, nullptr);
    CQuadBatcher* batcher = driver->getQuadBatcher();
    for (auto _ : state)
    {
        batcher->begin();
        for (const SBatchQuad& q : s.quads)
        {
            const SQuadVertex* v = q.vertices;
            batcher->addQuad(q.material, {v[0].x, v[0].y}, {v[1].x, v[1].y}, {v[2].x, v[2].y},
                             {v[3].x, v[3].y}, {v[0].u, v[0].v}, {v[1].u, v[1].v}, {v[2].u, v[2].v},
                             {v[3].u, v[3].v}, 0.0f, core::CColor(v[0].color));
        }
        batcher->end();
    }
    setCounters(state);
    driver->release();
}
BENCHMARK(BM_QuadBatcherPositionedQuads)->Unit(benchmark::kMicrosecond);

// The limit: the same 96 bytes a quad copied into a batch-sized buffer, 1023 quads at a time.
void BM_MemcpyLimit(benchmark::State& state)
{
    const SScene& s = scene();
    std::vector<SQuadVertex> batch(CQuadBatcher::VERTEX_CAPACITY);
    for (auto _ : state)
    {
        u32 used = 0;
        for (const SBatchQuad& q : s.quads)
        {
            if (used + 4 >= CQuadBatcher::VERTEX_CAPACITY)
            {
                benchmark::DoNotOptimize(batch.data());
                used = 0;
            }
            std::memcpy(batch.data() + used, q.vertices, sizeof q.vertices);
            used += 4;
        }
        benchmark::ClobberMemory();
    }
    setCounters(state);
}
BENCHMARK(BM_MemcpyLimit)->Unit(benchmark::kMicrosecond);

} // namespace
