// The scenes of the OpenGL driver's pixel tests drawn through the Direct3D 9 driver on the software
// device, compared with the OpenGL reference images; and the drawing operations' own edge cases.

#include <gtest/gtest.h>

#include "engine/video/QuadBatcher.h"
#include "tests/engine/video/d3d/D3D9TestSupport.h"

using namespace krv;
using namespace krv::video;
using namespace krv::video::d3dtest;
using scenes::BLUE;

namespace
{

// Both drivers round blends the same way within one step; Mesa's texture lookups and the device's
// agree on every texel centre.
constexpr u32 CHANNEL_TOLERANCE = 2;

} // namespace

using D3D9Drawing = D3D9DriverTest;

TEST_F(D3D9Drawing, BatchedSpritesBlendAsTheOpenGLReference)
{
    content::CTextureContent* stripes = makeTextureContent(addStripesTexture());
    auto* grey = new CSoftwareImage(content::SContentKey(), ECF_A8R8G8B8, core::CDimension2d(4, 4));
    grey->fill(core::CColor(0xFF808080u));
    content::CTextureContent* greyTexture = makeTextureContent(m_driver->addTexture(grey));
    grey->release();

    ASSERT_TRUE(m_driver->beginScene(true, true, BLUE, nullptr, nullptr));
    scenes::drawBlendRows(m_driver, stripes, greyTexture);
    CSoftwareImage* capture = endAndCapture();
    ASSERT_NE(capture, nullptr);
    scenes::expectBlendRows(capture, CHANNEL_TOLERANCE);
    EXPECT_TRUE(reftest::matchesReference(capture, "material_blends", CHANNEL_TOLERANCE, 0, false));
    capture->release();
}

TEST_F(D3D9Drawing, ImmediateImagesRectanglesLinesAndPixelsAsTheOpenGLReference)
{
    ITexture* texture = addStripesTexture();
    ASSERT_NE(texture, nullptr);
    m_driver->setMaterial(scenes::spriteMaterial(EMT_SOLID, nullptr));
    ASSERT_TRUE(m_driver->beginScene(true, true, BLUE, nullptr, nullptr));
    scenes::drawImmediateScene(m_driver, texture);
    CSoftwareImage* capture = endAndCapture();
    ASSERT_NE(capture, nullptr);
    scenes::expectImmediateScene(capture, CHANNEL_TOLERANCE);
    // The rectangle of four corner colours is two triangles split along the upper-left to
    // lower-right diagonal here, where Mesa splits the OpenGL driver's quad along the other one:
    // inside it only the corners agree.
    const core::CRect<s32> gradient(34, 10, 62, 20);
    EXPECT_TRUE(reftest::matchesReference(capture, "immediate_2d", CHANNEL_TOLERANCE, 0, false, &gradient));
    EXPECT_TRUE(reftest::channelsNear(reftest::pixelAt(capture, 34, 10) & 0xFFFFFF, 0xFF0000, 24));
    EXPECT_TRUE(reftest::channelsNear(reftest::pixelAt(capture, 61, 10) & 0xFFFFFF, 0x00FF00, 24));
    EXPECT_TRUE(reftest::channelsNear(reftest::pixelAt(capture, 34, 19) & 0xFFFFFF, 0x0000FF, 24));
    EXPECT_TRUE(reftest::channelsNear(reftest::pixelAt(capture, 61, 19) & 0xFFFFFF, 0xFFFFFF, 24));
    capture->release();
    texture->release();
}
