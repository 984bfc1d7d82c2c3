#pragma once

// The Direct3D 9 driver on the software device with no window: frames are drawn into memory and
// read back through the driver's screen capture.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/d3d/SoftDevice9.h"
#include "engine/platform/d3d/SoftDirect3D9.h"
#include "engine/video/SoftwareImage.h"
#include "engine/video/TextureContent.h"
#include "engine/video/VideoParameters.h"
#include "engine/video/d3d/D3D9Driver.h"
#include "engine/video/d3d/Direct3D9Driver.h"
#include "tests/support/ParityScenes.h"
#include "tests/support/VideoScenes.h"

namespace krv::video::d3dtest
{

inline constexpr s32 TARGET_SIZE = 64;

inline bool contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// Both drivers round blends the same way within one step; Mesa's texture lookups and the device's
// agree on every texel centre.
inline constexpr u32 CHANNEL_TOLERANCE = 2;

// Draws the scene in a frame cleared to blue, presents it and checks the capture against the
// scene's own expectations and, when asked, the OpenGL driver's reference image.
inline void checkParityScene(IVideoDriver* driver, const scenes::SParityScene& scene,
                             scenes::CTextureContents& contents, bool withReference)
{
    ASSERT_TRUE(driver->beginScene(true, true, scenes::BLUE, nullptr, nullptr));
    scene.draw(driver, contents);
    EXPECT_TRUE(driver->endScene());
    CSoftwareImage* capture = driver->captureScreen();
    ASSERT_NE(capture, nullptr);
    scene.expect(capture, CHANNEL_TOLERANCE);
    const core::CRect<s32>* ignored = scene.ignored.x2 > scene.ignored.x1 ? &scene.ignored : nullptr;
    if (withReference)
    {
        EXPECT_TRUE(reftest::matchesReference(capture, scene.name, CHANNEL_TOLERANCE, scene.allowedOff, false,
                                              ignored));
    }
    capture->release();
}

// Every scene of the table one after another on one driver: no state of one leaks into the next.
inline void checkParityScenesInARow(IVideoDriver* driver, scenes::CTextureContents& contents)
{
    for (const scenes::SParityScene& scene : scenes::parityScenes())
    {
        SCOPED_TRACE(scene.name);
        checkParityScene(driver, scene, contents, false);
        contents.clear();
    }
}

inline std::string parityName(const ::testing::TestParamInfo<scenes::SParityScene>& info)
{
    return info.param.name;
}

// Solid, then each transparent type, then solid again, in 3-D and in 2-D mode: the transparent
// material draws without depth writing whatever its record says, and the solid one after it
// writes depth again.
inline void checkDepthWritingAfterTransparentTypes(IVideoDriver* driver, platform::d3d::CSoftDevice9* device)
{
    for (const bool twoD : {false, true})
    {
        for (const s32 transparent :
             {EMT_TRANS_ADD, EMT_TRANS_ALPHACH, EMT_TRANS_ALPHACH_REF, EMT_TRANS_VERTEX_ALPHA})
        {
            SCOPED_TRACE(std::string(twoD ? "2-D " : "3-D ") + std::to_string(transparent));
            const auto depthWritingWith = [&](s32 type)
            {
                SRenderMaterial material;
                material.type = type;
                material.depthWrite = 1;
                driver->setMaterial(material);
                EXPECT_TRUE(twoD ? driver->begin2DMode() : driver->begin3DMode());
                platform::d3d::DWORD value = 2;
                device->GetRenderState(platform::d3d::D3DRS_ZWRITEENABLE, &value);
                return value;
            };
            EXPECT_EQ(depthWritingWith(EMT_SOLID), 1u);
            EXPECT_EQ(depthWritingWith(transparent), 0u);
            EXPECT_EQ(depthWritingWith(transparent), 0u);
            EXPECT_EQ(depthWritingWith(EMT_SOLID), 1u);
        }
    }
}

// Explicit primitives, the same on both drivers: indexed triangles of vertices with normals
// reach the device in its component order.
inline void checkTrianglesWithNormals(IVideoDriver* driver, platform::d3d::CSoftDevice9* device)
{
    // The engine keeps the normal after the texture coordinate; the device reads it after the
    // position. A colour read from the wrong place would not be this red.
    SNormalVertex vertices[3] = {{2.0f, 2.0f, 0.0f, 0xFFFF0000u, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f},
                                 {30.0f, 2.0f, 0.0f, 0xFFFF0000u, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f},
                                 {2.0f, 30.0f, 0.0f, 0xFFFF0000u, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}};
    const u16 indices[3] = {0, 1, 2};
    driver->setMaterial(scenes::spriteMaterial(EMT_SOLID, nullptr));
    ASSERT_TRUE(driver->beginScene(true, true, scenes::BLUE, nullptr, nullptr));
    driver->begin2DMode();
    driver->drawPrimitives(vertices, 3, indices, 1, EVT_NORMAL, EIT_16BIT, EPT_TRIANGLES);
    EXPECT_EQ(device->getFVF(), 0x152u);
    EXPECT_TRUE(driver->endScene());
    EXPECT_EQ(device->getBackBufferPixel(5, 5) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(device->getBackBufferPixel(40, 40) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(driver->getPrimitivesDrawn(0), 1u);
}

// Points without indices, pixels, a rectangle cut to the target and the primitive types that
// draw nothing, the same on both drivers.
inline void checkPointsPixelsAndRectangles(IVideoDriver* driver, platform::d3d::CSoftDevice9* device)
{
    SQuadVertex points[3] = {{5.0f, 5.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
                             {64.0f, 64.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
                             {-1.0f, 70.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f}};
    driver->setMaterial(scenes::spriteMaterial(EMT_SOLID, nullptr));
    ASSERT_TRUE(driver->beginScene(true, true, scenes::BLUE, nullptr, nullptr));
    driver->begin2DMode();
    // Without indices the points are drawn in vertex order; those outside are clipped.
    driver->drawPrimitives(points, 3, nullptr, 3, EVT_STANDARD, EIT_16BIT, EPT_POINTS);
    driver->drawPixel(TARGET_SIZE - 1, TARGET_SIZE - 1, core::CColor(0xFF00FF00u));
    driver->drawPixel(TARGET_SIZE, TARGET_SIZE, core::CColor(0xFFFF0000u));
    driver->drawPixel(0xFFFFFFFFu, 3, core::CColor(0xFFFF0000u));
    driver->drawRectangle2D(core::CColor(0xFFFFFF00u), core::CRect<s32>(-1000, 20, 100000, 22), nullptr);
    // Primitive types 7 to 9 draw nothing but are counted.
    driver->drawPrimitives(points, 3, nullptr, 2, EVT_STANDARD, EIT_16BIT, EPT_QUADS);
    EXPECT_TRUE(driver->endScene());
    EXPECT_EQ(device->getBackBufferPixel(5, 5) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(device->getBackBufferPixel(TARGET_SIZE - 1, TARGET_SIZE - 1) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(device->getBackBufferPixel(0, 21) & 0xFFFFFF, 0xFFFF00u);
    EXPECT_EQ(device->getBackBufferPixel(TARGET_SIZE - 1, 21) & 0xFFFFFF, 0xFFFF00u);
    EXPECT_EQ(device->getBackBufferPixel(3, 3) & 0xFFFFFF, 0x0000FFu);
    // Only drawPrimitives counts: the points and the two quads.
    EXPECT_EQ(driver->getPrimitivesDrawn(0), 3u + 2u);
}

// The two-layer type and the transparent reflection type, whose Direct3D stages and blending
// differ from the OpenGL driver's (layer 1 blended by the vertex alpha, not laid over; source
// alpha blending, not one and one minus the source colour): both Direct3D drivers draw them alike
// and their reverts leave the stripes plain.
inline void checkDirect3DTwoLayerTypes(IVideoDriver* driver, scenes::CTextureContents& contents)
{
    const std::vector<scenes::SFixedTypeSquare> squares = {
        {EMT_SOLID_2LAYER, 0x80FFFFFFu, 0x60A09F},
        {EMT_TRANS_REFLECTION_2LAYER, 0x80FFFFFFu, 0x10309F},
    };
    ASSERT_TRUE(driver->beginScene(true, true, scenes::BLUE, nullptr, nullptr));
    scenes::drawFixedTypeSquares(driver, contents, squares);
    EXPECT_TRUE(driver->endScene());
    CSoftwareImage* capture = driver->captureScreen();
    ASSERT_NE(capture, nullptr);
    scenes::expectFixedTypeSquares(capture, CHANNEL_TOLERANCE, squares);
    capture->release();
}

class D3D9DriverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::d3d::softDirect3D9Settings() = platform::d3d::SSoftDirect3D9Settings();
        m_driver = makeDriver(parameters(stencil()));
        ASSERT_NE(m_driver, nullptr);
    }

    // Whether the driver of the test has a stencil buffer.
    virtual bool stencil() const { return false; }

    void TearDown() override
    {
        m_contents.clear();
        if (m_driver)
            m_driver->release();
        platform::d3d::softDirect3D9Settings() = platform::d3d::SSoftDirect3D9Settings();
    }

    static SVideoParameters parameters(bool stencil = false)
    {
        SVideoParameters parameters;
        parameters.DriverType = VIDEO_DRIVER_DIRECT3D9;
        parameters.Width = TARGET_SIZE;
        parameters.Height = TARGET_SIZE;
        parameters.ColorBits = 32;
        parameters.StencilBuffer = stencil ? 1 : 0;
        return parameters;
    }

    static CD3D9Driver* makeDriver(const SVideoParameters& parameters)
    {
        return static_cast<CD3D9Driver*>(createDirect3D9Driver(parameters, nullptr));
    }

    platform::d3d::CSoftDevice9* device() const
    {
        return static_cast<platform::d3d::CSoftDevice9*>(m_driver->getDevice());
    }

    // A texture wrapped as a material can name it, dropped at the end of the test.
    content::CTextureContent* makeTextureContent(ITexture* texture) { return m_contents.wrap(texture); }
    ITexture* addStripesTexture() { return scenes::addStripesTexture(m_driver); }

    // Ends the frame (presenting it) and captures what was presented.
    CSoftwareImage* endAndCapture()
    {
        EXPECT_TRUE(m_driver->endScene());
        return m_driver->captureScreen();
    }

    CD3D9Driver* m_driver = nullptr;
    scenes::CTextureContents m_contents;
};

} // namespace krv::video::d3dtest
