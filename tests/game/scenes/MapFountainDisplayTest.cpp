// The map's fountain drawn in a window of the test's display: its particle system, fed by the
// sample's emitter file, draws drops over the basin, and they move from frame to frame.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/ReferenceHolder.h"
#include "engine/device/Device.h"
#include "engine/particles/ParticleSystemNode.h"
#include "engine/video/SoftwareImage.h"
#include "engine/video/VideoDriver.h"
#include "tests/game/support/DrawnLook.h"
#include "tests/game/support/GameHarness.h"
#include "tests/support/GLDrivers.h"

using game::test::CGameHarness;

namespace
{

struct SDifference
{
    int inside = 0;
    int outside = 0;
};

// The pixels that differ between two frames, inside the box and outside it.
SDifference differences(krv::video::CSoftwareImage* a, krv::video::CSoftwareImage* b,
                        const krv::core::CRect<float>& box)
{
    SDifference found;
    const krv::core::CDimension2d size = a->getSize();
    for (krv::s32 y = 0; y < static_cast<krv::s32>(size.height); ++y)
    {
        for (krv::s32 x = 0; x < static_cast<krv::s32>(size.width); ++x)
        {
            if (a->getPixel(x, y).color == b->getPixel(x, y).color)
            {
                continue;
            }
            const bool in = x >= box.x1 && x < box.x2 && y >= box.y1 && y < box.y2;
            (in ? found.inside : found.outside) += 1;
        }
    }
    return found;
}

krv::video::CSoftwareImage* drawnFrame(CGameHarness& game)
{
    game.renderFrame();
    return game.device()->getVideoDriver()->captureScreen();
}

TEST(MapFountainDisplayTest, TheFountainsDropsAreDrawnOverItsBasinAndMove)
{
    CGameHarness game;
    game.useSampleData();
    game.useDisplay();
    ASSERT_TRUE(game.startAtMainMenu(u"Ann")) << game.log();
    krv::test::keepGLDriversLoaded();
    ASSERT_TRUE(game.showScene("scenes/MapScene.kscn")) << game.log();
    game.runFor(1000);
    auto* fountain =
        krv::scene::nodeCast<krv::scene::CParticleSystemNode>(game.findPath("Scene/1Scene/fountain"));
    krv::scene::CBaseNode* basin = game.findPath("Scene/1Scene/fountain_basin");
    ASSERT_NE(fountain, nullptr);
    ASSERT_NE(basin, nullptr);
    ASSERT_NE(fountain->getEmitter(), nullptr) << "the emitter file did not load";
    EXPECT_GT(fountain->getParticles().size(), 10u);

    // The drops rise over the basin; a box of the basin's width, from well above it to its rim.
    const krv::core::CRect<float> rim = game::test::screenRect(basin);
    const float height = rim.y2 - rim.y1;
    const krv::core::CRect<float> box(rim.x1, rim.y1 - 2.0f * height, rim.x2, rim.y2);

    krv::CReferenceHolder<krv::video::CSoftwareImage> shown(drawnFrame(game));
    ASSERT_TRUE(shown);
    fountain->setVisible(false);
    krv::CReferenceHolder<krv::video::CSoftwareImage> hidden(drawnFrame(game));
    fountain->setVisible(true);
    const SDifference drawn = differences(shown.get(), hidden.get(), box);
    EXPECT_GT(drawn.inside, 40);
    EXPECT_EQ(drawn.outside, 0);

    game.runFor(300);
    krv::CReferenceHolder<krv::video::CSoftwareImage> later(drawnFrame(game));
    // Other pictures of the map move as well (the marker over the selected level): only the box counts.
    EXPECT_GT(differences(shown.get(), later.get(), box).inside, 20);
}

} // namespace
