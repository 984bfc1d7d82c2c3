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
#include "tests/support/VideoScenes.h"

namespace krv::video::d3dtest
{

inline constexpr s32 TARGET_SIZE = 64;

inline bool contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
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
