// One frame of a seeded particle effect drawn by the OpenGL driver on a real window (under Xvfb,
// drawn by Mesa): every particle's quad shows where its particle is, and nothing else is drawn.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/core/EngineServices.h"
#include "engine/core/Random.h"
#include "engine/particles/BaseEmitter.h"
#include "engine/particles/ParticleRegistration.h"
#include "engine/particles/ParticleSystemNode.h"
#include "engine/scene/NodeFactory.h"
#include "engine/video/AtlasTexture.h"
#include "engine/video/QuadBatcher.h"
#include "tests/engine/particles/ParticleTestSupport.h"
#include "tests/engine/video/opengl/GLTestSupport.h"

using namespace krv;
using namespace krv::video;
using namespace krv::video::gltest;

namespace
{

using ParticleSystemOnScreen = GLWindowTest;

TEST_F(ParticleSystemOnScreen, OneFrameDrawsEachParticleAsATexturedTintedQuad)
{
    // This fixture is not the seeded one, so the test resets and seeds the engine's generator
    // itself to get the same particles in each run.
    test::engineRandom() = core::CRandomGenerator();
    test::engineRandom().seed(99);
    test::CMemoryFileSystem* fileSystem = new test::CMemoryFileSystem();
    // The rate makes one particle every 10 ms, and a life of 10 s outlasts the test. Equal start
    // and end colours keep the red constant.
    fileSystem->add(u"spark.xml",
                    test::emitterXml("PointEmitter", test::range("PPSRange", "100;100") +
                                                         test::range("LifeTimeRange", "10000;10000") +
                                                         test::range("RadiusRange", "4;20") +
                                                         test::property("color", "ColorStart", "ffff0000") +
                                                         test::property("color", "ColorEnd", "ffff0000")));
    scene::CNodeFactory* factory = new scene::CNodeFactory();
    content::CContentProcessorsManager* processors = new content::CContentProcessorsManager();
    scene::registerParticleProcessors(*processors, fileSystem);
    content::CContentManager* manager = new content::CContentManager(nullptr, fileSystem, processors);

    CSoftwareImage* white =
        new CSoftwareImage(content::SContentKey(), ECF_A8R8G8B8, core::CDimension2d(4, 4));
    // White texels leave the tint unchanged, so red on screen must come from the particle's
    // colour.
    white->fill(core::CColor(0xFFFFFFFFu));
    content::CTextureContent* texture = makeTextureContent(m_driver->addTexture(white));
    white->release();
    auto* atlas =
        new scene::SAtlasTexture(content::SContentKey(), texture, core::CRect<f32>(0.0f, 0.0f, 1.0f, 1.0f),
                                 core::CVector2d(), core::CVector2d());

    // The key carries the manager, through which the emitter file named below is found.
    auto* node = new scene::CParticleSystemNode(content::SContentKey(manager, core::CStringW(u"s.kscn")),
                                                nullptr, nullptr);
    node->setPosition(core::CVector3d(32.0f, 32.0f, 0.0f));
    node->setAtlasTexture(atlas);
    node->setEmitterName(core::CStringW(u"spark.xml"));
    ASSERT_NE(node->getEmitter(), nullptr);
    // Needed after setPosition and before drawing, so that the node's place at (32, 32) is in the
    // transformation used for the quads.
    node->updateAbsoluteTransformation();
    // 100 ms at 100 a second make the 10 particles expected below.
    node->getEmitter()->execute(100);
    // A step of 0 ms adds no time, so no further particle falls due.
    ASSERT_TRUE(node->update(0));
    const scene::ParticlePool& pool = node->getParticles();
    ASSERT_EQ(pool.size(), 10u);

    // The black background makes every pixel that isn't 0 count as drawn.
    ASSERT_TRUE(m_driver->beginScene(true, true, core::CColor(0xFF000000u), nullptr, nullptr));
    CQuadBatcher* batcher = m_driver->getQuadBatcher();
    batcher->begin();
    scene::RenderList list;
    node->collectRenderables(list);
    ASSERT_EQ(list.size(), 1u);
    // The node is rendered between the batcher's begin and end, and the screen is captured after
    // end, when the batch is closed.
    list[0].node->render(m_driver, nullptr);
    batcher->end();
    CSoftwareImage* capture = m_driver->captureScreen();
    ASSERT_NE(capture, nullptr);
    m_driver->endScene();

    // Each 4 x 4 quad covers the pixel its particle lies in, in red.
    for (u32 i = 0; i < pool.size(); ++i)
    {
        // Particle positions are relative to the node, hence the 32. Rounding down finds the pixel
        // that contains the point: 32 - 5.3 = 26.7 lies in pixel 26.
        const s32 x = static_cast<s32>(std::floor(32.0f + pool[i].x));
        const s32 y = static_cast<s32>(std::floor(32.0f + pool[i].y));
        EXPECT_TRUE(channelsNear(pixelAt(capture, x, y) & 0xFFFFFFu, 0xFF0000u, REFERENCE_TOLERANCE))
            << "particle " << i << " at " << x << "," << y << ": " << std::hex << pixelAt(capture, x, y);
    }
    // Nothing is drawn beyond the radius and the quads' half size.
    u32 lit = 0;
    for (s32 y = 0; y < WINDOW_SIZE; ++y)
    {
        for (s32 x = 0; x < WINDOW_SIZE; ++x)
        {
            // The mask removes alpha, so that only the colour decides whether a pixel is lit.
            const u32 pixel = pixelAt(capture, x, y) & 0xFFFFFFu;
            if (pixel == 0)
                continue;
            ++lit;
            // Measured from the pixel's centre. The corner of a 4 x 4 quad lies about 2.83 from
            // its middle, which the 3 covers.
            EXPECT_LE(std::hypot(x + 0.5f - 32.0f, y + 0.5f - 32.0f), 20.0f + 3.0f) << x << "," << y;
            EXPECT_TRUE(channelsNear(pixel, 0xFF0000u, REFERENCE_TOLERANCE)) << x << "," << y;
        }
    }
    // If all ten quads lay on top of each other, one quad's 16 pixels would remain; with no
    // overlap there are 160.
    EXPECT_GE(lit, 16u);
    EXPECT_LE(lit, 10u * 16u);
    capture->release();

    // The node goes first, before the atlas and the manager it works with.
    node->release();
    atlas->release();
    manager->release();
    processors->release();
    factory->release();
    fileSystem->release();
}

} // namespace
