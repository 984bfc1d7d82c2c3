// 10,000 atlas sprites a frame (four frames cut from one atlas page) collected and drawn into the
// null driver, as the scene manager draws them (inside the frame's open batch each sprite adds its
// quad to the batch), beside the limit of the work: the same 10,000 prepared quads of the page
// handed to the quad batcher.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/UiBench/UiBenchSupport.h"
#include "engine/scene/BaseNode.h"
#include "engine/ui/SpriteNode.h"
#include "engine/video/QuadBatcher.h"

using namespace krv;

namespace
{

constexpr int SPRITES = 10000;

void BM_AtlasSpritesFrame(benchmark::State& state)
{
    bench::SUiBench ui;
    scene::SAtlasTexture* atlases[4] = {
        ui.addFrame(u"a.png", 0, 0, 64, 64), ui.addFrame(u"b.png", 64, 0, 32, 32),
        ui.addFrame(u"c.png", 96, 0, 128, 64), ui.addFrame(u"d.png", 0, 64, 16, 16)};
    scene::CBaseNode* root = new scene::CBaseNode(content::SContentKey(), nullptr, nullptr);
    for (int i = 0; i < SPRITES; ++i)
    {
        auto* sprite = new scene::CSpriteNode(content::SContentKey(), root, nullptr);
        sprite->setAtlasTexture(atlases[i % 4]);
        sprite->setPosition(
            core::CVector3d(static_cast<f32>(i % 100) * 10, static_cast<f32>(i / 100) * 7, 0));
        sprite->release();
    }
    video::CQuadBatcher* batcher = ui.driver->getQuadBatcher();
    scene::RenderList list;
    for (auto _ : state)
    {
        list.setUsed(0);
        root->collectRenderables(list);
        batcher->begin();
        scene::drawRenderList(list, ui.driver);
        batcher->end();
    }
    state.SetItemsProcessed(state.iterations() * SPRITES);
    state.counters["drawn"] = static_cast<double>(list.size());
    root->release();
}
BENCHMARK(BM_AtlasSpritesFrame)->Unit(benchmark::kMicrosecond);

void BM_PreparedQuadsLimit(benchmark::State& state)
{
    bench::SUiBench ui;
    video::SRenderMaterial material;
    material.type = video::EMT_SPRITE_COLOR_MODULATE;
    material.layerCount = 1;
    material.layers[0].texture = ui.page->texture;
    material.markChanged();
    std::vector<video::SBatchQuad> quads(SPRITES);
    for (video::SBatchQuad& quad : quads)
    {
        quad.material = &material;
        for (video::SQuadVertex& vertex : quad.vertices)
            vertex.color = 0xFFFFFFFFu;
    }
    video::CQuadBatcher* batcher = ui.driver->getQuadBatcher();
    for (auto _ : state)
    {
        batcher->begin();
        for (const video::SBatchQuad& quad : quads)
            batcher->addQuad(&quad);
        batcher->end();
    }
    state.SetItemsProcessed(state.iterations() * SPRITES);
}
BENCHMARK(BM_PreparedQuadsLimit)->Unit(benchmark::kMicrosecond);

} // namespace
