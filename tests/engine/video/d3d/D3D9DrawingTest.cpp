// The parity scenes drawn through the Direct3D 9 driver on the software device, compared with the
// OpenGL reference images; and the drawing operations' own edge cases.

#include <algorithm>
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

// Sprites drawn texel for texel blend four pixels at a time: every pixel is still the texel times
// the colour, over the ground by its alpha, each product rounded as x * y / 255, and a texel of
// alpha 0 leaves the ground as it is.
TEST_F(D3D9Drawing, TexelForTexelSpritesBlendEveryPixelByTheRoundedProducts)
{
    constexpr s32 W = 64;
    constexpr s32 H = 4;
    constexpr u32 GROUND = 0xFF204080u;
    auto* image = new CSoftwareImage(content::SContentKey(), ECF_A8R8G8B8, core::CDimension2d(W, H));
    for (s32 y = 0; y < H; ++y)
        for (s32 x = 0; x < W; ++x)
        {
            // Every alpha from 0 up, and a run of transparent texels.
            const u32 alpha = x < 8 && y == 0 ? 0u : static_cast<u32>(x * 4 + y * 61) & 0xFFu;
            image->setPixel(
                x, y, core::CColor(alpha << 24 | u32(x * 3) << 16 | u32(255 - x * 2) << 8 | u32(y * 60)));
        }
    content::CTextureContent* texture = makeTextureContent(m_driver->addTexture(image));
    const auto times = [](u32 a, u32 b)
    {
        const u32 t = a * b + 128;
        return (t + (t >> 8)) >> 8;
    };
    const struct
    {
        u32 colour;
        u8 additive;
    } cases[] = {{0xFFFFFFFFu, 0}, {0xC0FF8040u, 0}, {0x80FFFFFFu, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.colour);
        SRenderMaterial material = scenes::spriteMaterial(EMT_SPRITE_COLOR_MODULATE, texture);
        material.additiveBlend = c.additive;
        ASSERT_TRUE(m_driver->beginScene(true, true, core::CColor(GROUND), nullptr, nullptr));
        CQuadBatcher* batcher = m_driver->getQuadBatcher();
        batcher->begin();
        scenes::addSprite(batcher, material, 0.0f, 10.0f, f32(W), f32(H), c.colour);
        batcher->end();
        EXPECT_TRUE(m_driver->endScene());
        int wrong = 0;
        for (s32 y = 0; y < H; ++y)
            for (s32 x = 0; x < W; ++x)
            {
                const u32 t = image->getPixel(x, y).color;
                u32 expected = 0;
                const u32 sa = times(t >> 24, c.colour >> 24);
                for (int shift = 0; shift < 32; shift += 8)
                {
                    const u32 source = shift == 24 ? sa : times(t >> shift & 0xFF, c.colour >> shift & 0xFF);
                    const u32 inverse = c.additive ? 255 : 255 - sa;
                    const u32 ground = GROUND >> shift & 0xFF;
                    const u32 out =
                        sa == 0 ? ground : std::min(255u, times(source, sa) + times(ground, inverse));
                    expected |= out << shift;
                }
                // The back buffer keeps no alpha.
                wrong +=
                    (device()->getBackBufferPixel(u32(x), u32(10 + y)) & 0xFFFFFFu) == (expected & 0xFFFFFFu)
                        ? 0
                        : 1;
            }
        EXPECT_EQ(wrong, 0);
    }
    image->release();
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
