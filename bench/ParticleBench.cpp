// 10,000 live particles (20 particle systems of 500) aged, moved and turned into quads each frame,
// beside the limit: a plain loop doing the same position, colour and scale arithmetic and writing
// the same rotated, tinted quads from one flat array. Items are particles, so the time per item is
// the time per particle.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Logger.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Vector2d.h"
#include "engine/particles/ParticleSystemNode.h"
#include "engine/video/AtlasTexture.h"
#include "engine/video/NullVideoDriver.h"
#include "engine/video/QuadBatcher.h"
#include "engine/video/SoftwareImage.h"
#include "engine/video/Texture.h"
#include "engine/video/TextureContent.h"

using namespace krv;

namespace
{

// 20 systems of 500 particles make 10,000, and a frame of 16 ms becomes a step of 0.016 s in the
// flat loop.
constexpr u32 SYSTEMS = 20;
constexpr u32 PER_SYSTEM = 500;
constexpr u32 PARTICLES = SYSTEMS * PER_SYSTEM;
constexpr u32 FRAME_MS = 16;

// Particles that live through any run, spread out, moving, turning and fading.
scene::SParticle makeParticle(u32 i)
{
    scene::SParticle p{};
    // The index lays the particles out on a grid 100 wide: particle 1234 starts at x 34, y 12.
    p.x = static_cast<f32>(i % 100);
    p.y = static_cast<f32>(i / 100);
    p.vx = 1.0f + static_cast<f32>(i % 7);
    p.vy = -2.0f;
    p.ay = 0.5f;
    p.rotation = static_cast<f32>(i % 360);
    p.angularVelocity = 30.0f;
    p.size = 1.0f;
    p.baseSize = 1.0f;
    p.growth = 0.01f;
    p.color = core::CColorf(1.0f, 1.0f, 1.0f, 1.0f);
    p.colorVelocity = core::CColorf(-0.001f, 0.0f, 0.0f, -0.001f);
    // Age grows by 16 a frame, so this lifetime is reached only after 268,435,440 frames. It is a
    // multiple of 16 below the 32-bit maximum, so the sum meets it exactly before it can wrap.
    p.lifetime = 0xFFFFFF00u;
    return p;
}

// The particles are put straight into each node's pool, so the timed loop holds nothing but the
// update calls. Their state carries over from one iteration to the next.
void BM_ParticleSystemUpdate(benchmark::State& state)
{
    core::CLogger::instance()->setMinLevel(core::LogError);
    video::IVideoDriver* driver = video::createNullDriver(core::CDimension2d(800, 600), 32, nullptr);
    auto* image =
        new video::CSoftwareImage(content::SContentKey(), video::ECF_A8R8G8B8, core::CDimension2d(16, 16));
    video::ITexture* texture = driver->addTexture(image);
    // Each creating reference is dropped once the object has been handed on, which leaves only the
    // atlas of this chain to release at the end.
    image->release();
    auto* content = new content::CTextureContent(content::SContentKey(), core::CStringW(u"t"), texture);
    texture->release();
    auto* atlas =
        new scene::SAtlasTexture(content::SContentKey(), content, core::CRect<f32>(0.0f, 0.0f, 1.0f, 1.0f),
                                 core::CVector2d(), core::CVector2d());
    content->release();
    std::vector<scene::CParticleSystemNode*> systems;
    for (u32 s = 0; s < SYSTEMS; ++s)
    {
        auto* node = new scene::CParticleSystemNode(content::SContentKey(), nullptr, nullptr);
        node->setAtlasTexture(atlas);
        // The timed loop calls only update, so the absolute colour is worked out once here.
        node->updateAbsoluteColor();
        // The index runs on across systems (system 3, particle 20 is 1520), so both benchmarks
        // start from the same 10,000 particles.
        for (u32 i = 0; i < PER_SYSTEM; ++i)
            node->getParticles().pushBack(makeParticle(s * PER_SYSTEM + i));
        systems.push_back(node);
    }
    for (auto _ : state)
    {
        for (scene::CParticleSystemNode* node : systems)
            node->update(FRAME_MS);
        // Makes the compiler treat the written memory as read, so the frame's stores are not
        // dropped.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * PARTICLES);
    for (scene::CParticleSystemNode* node : systems)
        node->release();
    atlas->release();
    driver->release();
}
BENCHMARK(BM_ParticleSystemUpdate)->Unit(benchmark::kMicrosecond);

// The limit: the same arithmetic over one flat array, with no pool bookkeeping, no death test
// beyond the age check and no calls.
void BM_FlatLoopLimit(benchmark::State& state)
{
    std::vector<scene::SParticle> particles;
    for (u32 i = 0; i < PARTICLES; ++i)
        particles.push_back(makeParticle(i));
    // Particle i owns vertices 4 * i to 4 * i + 3. The loop writes only their position and colour.
    std::vector<video::SQuadVertex> vertices(4 * PARTICLES);
    // Matches the 16 x 16 image that the other benchmark's atlas covers in full.
    const f32 frameWidth = 16.0f;
    const f32 frameHeight = 16.0f;
    const core::CColor tint(0xFFFFFFFFu);
    for (auto _ : state)
    {
        const f32 dt = static_cast<f32>(FRAME_MS) * 0.001f;
        for (u32 i = 0; i < PARTICLES; ++i)
        {
            scene::SParticle& p = particles[i];
            p.age += FRAME_MS;
            if (p.age >= p.lifetime)
                continue;
            // Velocity is stepped before position, so the move uses the new speed: vy goes from -2
            // to -1.992 in the first frame, and y then moves by -0.031872.
            p.vx += p.ax * dt;
            p.vy += p.ay * dt;
            p.x += p.vx * dt;
            p.y += p.vy * dt;
            p.angularVelocity += p.angularAcceleration * dt;
            p.rotation += p.angularVelocity * dt;
            p.color.r += p.colorVelocity.r * dt;
            p.color.g += p.colorVelocity.g * dt;
            p.color.b += p.colorVelocity.b * dt;
            p.color.a += p.colorVelocity.a * dt;
            p.size += p.growth * dt;
            const f32 hw = frameWidth * p.size * 0.5f;
            const f32 hh = frameHeight * p.size * 0.5f;
            // The cast drops the fraction, so 12.48 degrees looks up entry 12.
            const u32 index = core::degreeIndex(static_cast<s32>(p.rotation));
            const f32 s = core::sinTable[index];
            // The cosine is the sine 90 degrees further on, wrapped to stay in the table: for 300
            // it reads entry 30, which is 0.5.
            const f32 c = core::sinTable[(index + 90u) % 360u];
            // Rotates the corners (-hw, -hh) and (hw, -hh). The other two are their negatives, so
            // two rotations give all four. With both halves 8 and a turn of 90 degrees, a is (8,
            // -8) and b is (8, 8).
            const f32 ax = -hw * c + hh * s;
            const f32 ay = -hh * c - hw * s;
            const f32 bx = hw * c + hh * s;
            const f32 by = -hh * c + hw * s;
            const u32 color = p.color.toColor().modulate(tint).color;
            video::SQuadVertex* v = &vertices[4 * i];
            v[0].x = p.x + ax;
            v[0].y = p.y + ay;
            v[1].x = p.x + bx;
            v[1].y = p.y + by;
            v[2].x = p.x - ax;
            v[2].y = p.y - ay;
            v[3].x = p.x - bx;
            v[3].y = p.y - by;
            v[0].color = v[1].color = v[2].color = v[3].color = color;
        }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(vertices.data());
    state.SetItemsProcessed(state.iterations() * PARTICLES);
}
BENCHMARK(BM_FlatLoopLimit)->Unit(benchmark::kMicrosecond);

} // namespace
