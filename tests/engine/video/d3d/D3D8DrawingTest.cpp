// The parity scenes drawn through the Direct3D 8 driver on the software device, compared with the
// OpenGL reference images; and what its drawing does differently.

#include <string>

#include <gtest/gtest.h>

#include "engine/video/QuadBatcher.h"
#include "tests/engine/video/d3d/D3D8TestSupport.h"
#include "tests/support/ParityScenes.h"

using namespace krv;
using namespace krv::video;
using namespace krv::video::d3dtest;
using platform::d3d::DWORD;
using platform::d3d::UINT;
using scenes::BLUE;

using D3D8Drawing = D3D8DriverTest;

class D3D8ParityScene : public D3D8DriverTest, public ::testing::WithParamInterface<scenes::SParityScene>
{
};

TEST_P(D3D8ParityScene, MatchesTheOpenGLReference)
{
    checkParityScene(m_driver, GetParam(), m_contents, true);
}

INSTANTIATE_TEST_SUITE_P(Table, D3D8ParityScene, ::testing::ValuesIn(scenes::parityScenes()), parityName);

// The scenes that need a stencil buffer, on a driver that has one.
class D3D8StencilParityScene : public D3D8ParityScene
{
protected:
    bool stencil() const override { return true; }
};

TEST_P(D3D8StencilParityScene, MatchesTheOpenGLReference)
{
    checkParityScene(m_driver, GetParam(), m_contents, true);
}

INSTANTIATE_TEST_SUITE_P(Table, D3D8StencilParityScene, ::testing::ValuesIn(scenes::stencilParityScenes()),
                         parityName);

TEST_F(D3D8Drawing, TheParityScenesInARowStillMatch)
{
    checkParityScenesInARow(m_driver, m_contents);
}

TEST_F(D3D8Drawing, TheTwoLayerTypesBlendAsDirect3DDoes)
{
    checkDirect3DTwoLayerTypes(m_driver, m_contents);
}

TEST_F(D3D8Drawing, VerticesWithNormalsReachTheDeviceInItsComponentOrder)
{
    checkTrianglesWithNormals(m_driver, inner());
}

TEST_F(D3D8Drawing, PointsPixelsAndRectanglesStayInsideTheTarget)
{
    checkPointsPixelsAndRectangles(m_driver, inner());
}

TEST_F(D3D8Drawing, StretchedImagesUseTheCurrentMaterialAndLeaveThePixelProjection)
{
    ITexture* texture = addStripesTexture();
    const core::CColor white[4] = {core::CColor(0xFFFFFFFFu), core::CColor(0xFFFFFFFFu),
                                   core::CColor(0xFFFFFFFFu), core::CColor(0xFFFFFFFFu)};
    ASSERT_TRUE(m_driver->beginScene(true, true, BLUE, nullptr, nullptr));
    // A sprite first puts the 2-D mode's pixel projection on the device; the stretched image after
    // it still lands on its pixels, drawn by the alpha-channel material whatever the flag says.
    SRenderMaterial material = scenes::spriteMaterial(EMT_TRANS_ALPHACH, nullptr);
    material.layers[0].bilinear = 0;
    m_driver->setMaterial(material);
    m_driver->drawRectangle2D(core::CColor(0xFFFFFF00u), core::CRect<s32>(0, 40, 8, 48), nullptr);
    m_driver->drawImage2D(texture, core::CRect<s32>(10, 10, 34, 14), core::CRect<s32>(0, 0, 12, 4), nullptr,
                          white, false);
    // A clip rectangle cuts it; the rectangle after it is at its pixels again.
    const core::CRect<s32> clip(10, 20, 18, 64);
    m_driver->drawImage2D(texture, core::CRect<s32>(10, 20, 34, 24), core::CRect<s32>(0, 0, 12, 4), &clip,
                          white, false);
    m_driver->drawRectangle2D(core::CColor(0xFFFF00FFu), core::CRect<s32>(40, 40, 44, 44), nullptr);
    EXPECT_TRUE(m_driver->endScene());
    // Each texel is two pixels wide.
    EXPECT_EQ(inner()->getBackBufferPixel(10, 11) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(inner()->getBackBufferPixel(17, 11) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(inner()->getBackBufferPixel(18, 11) & 0xFFFFFF, 0x00A05Fu);
    EXPECT_EQ(inner()->getBackBufferPixel(9, 11) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(inner()->getBackBufferPixel(34, 11) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(inner()->getBackBufferPixel(17, 21) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(inner()->getBackBufferPixel(18, 21) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(inner()->getBackBufferPixel(41, 41) & 0xFFFFFF, 0xFF00FFu);
    EXPECT_EQ(inner()->getBackBufferPixel(45, 41) & 0xFFFFFF, 0x0000FFu);
    texture->release();
}

TEST_F(D3D8Drawing, ScissoringByClipPlanesKeepsWhatTheScissorRectangleKeeps)
{
    CD3D8Driver* driver = makeDriver(parameters(256));
    ASSERT_NE(driver, nullptr);
    driver->setMaterial(scenes::spriteMaterial(EMT_SOLID, nullptr));
    ASSERT_TRUE(driver->beginScene(true, true, BLUE, nullptr, nullptr));
    // Another use of plane 2 is switched off with the scissor as well.
    SPlane other;
    other.a = 1.0f;
    other.d = -200.0f;
    ASSERT_TRUE(driver->setClipPlane(2, other, true));
    driver->setScissorRect(core::CRect<s32>(10, 20, 110, 220));
    driver->setScissorEnabled(true);
    driver->drawRectangle2D(core::CColor(0xFFFF0000u), core::CRect<s32>(0, 0, 256, 256), nullptr);
    driver->setScissorEnabled(false);
    DWORD planes = 0xFF;
    static_cast<platform::d3d8::CSoftDevice8*>(driver->getDevice())
        ->GetRenderState(platform::d3d::D3DRS_CLIPPLANEENABLE, &planes);
    EXPECT_EQ(planes & 0xFu, 0u);
    driver->drawRectangle2D(core::CColor(0xFF00FF00u), core::CRect<s32>(200, 0, 210, 10), nullptr);
    EXPECT_TRUE(driver->endScene());
    platform::d3d::CSoftDevice9* pixels =
        static_cast<platform::d3d8::CSoftDevice8*>(driver->getDevice())->getInner();
    struct SProbe
    {
        UINT x, y;
        u32 colour;
    };
    // In 2-D mode the planes lie on pixel edges: the rectangle is kept as the Direct3D 9 scissor
    // rectangle keeps it, from its upper-left pixel to the pixel before its lower-right corner.
    const SProbe probes[] = {{10, 20, 0xFF0000},  {109, 219, 0xFF0000}, {10, 219, 0xFF0000},
                             {109, 20, 0xFF0000}, {9, 100, 0x0000FF},   {110, 100, 0x0000FF},
                             {50, 19, 0x0000FF},  {50, 220, 0x0000FF},  {205, 5, 0x00FF00}};
    for (const SProbe& probe : probes)
        EXPECT_EQ(pixels->getBackBufferPixel(probe.x, probe.y) & 0xFFFFFF, probe.colour)
            << probe.x << "," << probe.y;
    driver->release();
}
