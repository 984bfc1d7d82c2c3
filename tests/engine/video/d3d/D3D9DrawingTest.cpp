// The parity scenes drawn through the Direct3D 9 driver on the software device, compared with the
// OpenGL reference images; and the drawing operations' own edge cases.

#include <string>

#include <gtest/gtest.h>

#include "engine/platform/SdlVideo.h"
#include "engine/video/QuadBatcher.h"
#include "engine/video/d3d/D3D9Texture.h"
#include "tests/engine/video/d3d/D3D9TestSupport.h"
#include "tests/support/ParityScenes.h"

using namespace krv;
using namespace krv::video;
using namespace krv::video::d3dtest;
using scenes::BLUE;

using D3D9Drawing = D3D9DriverTest;

// Every scene of the table, each on a new driver, within the tolerance of the OpenGL driver's
// frame.
class D3D9ParityScene : public D3D9DriverTest, public ::testing::WithParamInterface<scenes::SParityScene>
{
};

TEST_P(D3D9ParityScene, MatchesTheOpenGLReference)
{
    checkParityScene(m_driver, GetParam(), m_contents, true);
}

INSTANTIATE_TEST_SUITE_P(Table, D3D9ParityScene, ::testing::ValuesIn(scenes::parityScenes()), parityName);

// The scenes that need a stencil buffer, on a driver that has one.
class D3D9StencilParityScene : public D3D9ParityScene
{
protected:
    bool stencil() const override { return true; }
};

TEST_P(D3D9StencilParityScene, MatchesTheOpenGLReference)
{
    checkParityScene(m_driver, GetParam(), m_contents, true);
}

INSTANTIATE_TEST_SUITE_P(Table, D3D9StencilParityScene, ::testing::ValuesIn(scenes::stencilParityScenes()),
                         parityName);

TEST_F(D3D9Drawing, TheParityScenesInARowStillMatch)
{
    checkParityScenesInARow(m_driver, m_contents);
}

TEST_F(D3D9Drawing, TheFourColourRectanglesCornersAgreeWithOpenGL)
{
    // Two triangles split along the upper-left to lower-right diagonal here, where Mesa splits the
    // OpenGL driver's quad along the other one: inside it only the corners agree.
    ASSERT_TRUE(m_driver->beginScene(true, true, BLUE, nullptr, nullptr));
    scenes::drawImmediateSceneWithSolid(m_driver, m_contents);
    CSoftwareImage* capture = endAndCapture();
    ASSERT_NE(capture, nullptr);
    EXPECT_TRUE(reftest::channelsNear(reftest::pixelAt(capture, 34, 10) & 0xFFFFFF, 0xFF0000, 24));
    EXPECT_TRUE(reftest::channelsNear(reftest::pixelAt(capture, 61, 10) & 0xFFFFFF, 0x00FF00, 24));
    EXPECT_TRUE(reftest::channelsNear(reftest::pixelAt(capture, 34, 19) & 0xFFFFFF, 0x0000FF, 24));
    EXPECT_TRUE(reftest::channelsNear(reftest::pixelAt(capture, 61, 19) & 0xFFFFFF, 0xFFFFFF, 24));
    capture->release();
}

TEST_F(D3D9Drawing, TheTwoLayerTypesBlendAsDirect3DDoes)
{
    checkDirect3DTwoLayerTypes(m_driver, m_contents);
}

TEST_F(D3D9Drawing, VerticesWithNormalsReachTheDeviceInItsComponentOrder)
{
    checkTrianglesWithNormals(m_driver, device());
}

TEST_F(D3D9Drawing, PointsPixelsAndRectanglesStayInsideTheTarget)
{
    checkPointsPixelsAndRectangles(m_driver, device());
}

TEST_F(D3D9Drawing, ImagesCutAtTheScreenEdgeMoveTheirSourceCorner)
{
    ITexture* texture = addStripesTexture();
    ASSERT_TRUE(m_driver->beginScene(true, true, BLUE, nullptr, nullptr));
    // 12 columns at -10: the two rightmost (white) columns land at x 0 and 1, opaque.
    m_driver->drawImage2D(texture, SPosition2d(-10, 0), core::CRect<s32>(0, 0, 12, 4), nullptr,
                          core::CColor(0xFFFFFFFFu), false);
    // An inverted source rectangle draws nothing.
    m_driver->drawImage2D(texture, SPosition2d(20, 20), core::CRect<s32>(4, 0, 0, 4), nullptr,
                          core::CColor(0xFFFFFFFFu), false);
    EXPECT_TRUE(m_driver->endScene());
    EXPECT_EQ(device()->getBackBufferPixel(0, 1) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(device()->getBackBufferPixel(1, 1) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(device()->getBackBufferPixel(2, 1) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(device()->getBackBufferPixel(20, 20) & 0xFFFFFF, 0x0000FFu);
    texture->release();
}

TEST_F(D3D9Drawing, ClipPlanesAndScissoringCutTheDrawing)
{
    m_driver->setMaterial(scenes::spriteMaterial(EMT_SOLID, nullptr));
    ASSERT_TRUE(m_driver->beginScene(true, true, BLUE, nullptr, nullptr));
    // In 2-D mode the world is the pixel grid: keep x >= 32.
    SPlane plane;
    plane.a = 1.0f;
    plane.b = 0.0f;
    plane.d = -32.0f;
    ASSERT_TRUE(m_driver->setClipPlane(0, plane, true));
    m_driver->drawRectangle2D(core::CColor(0xFFFF0000u), core::CRect<s32>(0, 0, 64, 10), nullptr);
    m_driver->setClipPlaneEnabled(0, false);
    m_driver->setScissorRect(core::CRect<s32>(10, 20, 20, 30));
    m_driver->setScissorEnabled(true);
    m_driver->drawRectangle2D(core::CColor(0xFF00FF00u), core::CRect<s32>(0, 0, 64, 64), nullptr);
    m_driver->setScissorEnabled(false);
    EXPECT_TRUE(m_driver->endScene());
    EXPECT_EQ(device()->getBackBufferPixel(31, 5) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(device()->getBackBufferPixel(32, 5) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(device()->getBackBufferPixel(9, 25) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(device()->getBackBufferPixel(10, 20) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(device()->getBackBufferPixel(19, 29) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(device()->getBackBufferPixel(20, 29) & 0xFFFFFF, 0x0000FFu);
}

TEST_F(D3D9Drawing, AScreenLargerThanTheDisplayIsDrawnAndCapturedToItsEdges)
{
    // Headless, the software adapter's display is 1024 x 768: the game's 1366 x 768 screen is still
    // drawn and read back whole, a rectangle past the display's right edge included.
    SVideoParameters wide = parameters();
    wide.Width = 1366;
    wide.Height = 768;
    CD3D9Driver* driver = makeDriver(wide);
    ASSERT_NE(driver, nullptr);
    ASSERT_TRUE(driver->beginScene(true, true, core::CColor(0xFFFFFFFFu), nullptr, nullptr));
    driver->setMaterial(scenes::spriteMaterial(EMT_TRANS_ALPHACH, nullptr));
    driver->drawRectangle2D(core::CColor(0xFFFF0000u), core::CRect<s32>(1200, 700, 1300, 760), nullptr);
    driver->drawRectangle2D(core::CColor(0xFFFF0000u), core::CRect<s32>(100, 700, 200, 760), nullptr);
    ASSERT_TRUE(driver->endScene());
    CSoftwareImage* capture = driver->captureScreen();
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(capture->getSize(), core::CDimension2d(1366, 768));
    EXPECT_EQ(reftest::pixelAt(capture, 1023, 7), 0xFFFFFFFFu);
    EXPECT_EQ(reftest::pixelAt(capture, 1024, 7), 0xFFFFFFFFu);
    EXPECT_EQ(reftest::pixelAt(capture, 1365, 767), 0xFFFFFFFFu);
    EXPECT_EQ(reftest::pixelAt(capture, 1250, 730), 0xFFFF0000u);
    EXPECT_EQ(reftest::pixelAt(capture, 1199, 730), 0xFFFFFFFFu);
    EXPECT_EQ(reftest::pixelAt(capture, 150, 730), 0xFFFF0000u);
    capture->release();
    driver->release();
}
