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

class D3D9DriverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::d3d::softDirect3D9Settings() = platform::d3d::SSoftDirect3D9Settings();
        m_driver = makeDriver(parameters());
        ASSERT_NE(m_driver, nullptr);
    }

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
