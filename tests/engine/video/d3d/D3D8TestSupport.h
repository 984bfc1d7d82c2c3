#pragma once

// The Direct3D 8 driver on the software device with no window, as the Direct3D 9 driver's tests
// have it.

#include "engine/platform/d3d/SoftDevice8.h"
#include "engine/platform/d3d/SoftDevice9.h"
#include "engine/platform/d3d/SoftDirect3D8.h"
#include "engine/video/d3d/D3D8Driver.h"
#include "engine/video/d3d/Direct3D8Driver.h"
#include "tests/engine/video/d3d/D3D9TestSupport.h"

namespace krv::video::d3dtest
{

class D3D8DriverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetSettings();
        SVideoParameters chosen = parameters();
        chosen.StencilBuffer = stencil() ? 1 : 0;
        m_driver = makeDriver(chosen);
        ASSERT_NE(m_driver, nullptr);
    }

    // Whether the driver of the test has a stencil buffer.
    virtual bool stencil() const { return false; }

    void TearDown() override
    {
        m_contents.clear();
        if (m_driver)
            m_driver->release();
        resetSettings();
    }

    static void resetSettings()
    {
        platform::d3d::softDirect3D9Settings() = platform::d3d::SSoftDirect3D9Settings();
        platform::d3d8::softDirect3D8Settings() = platform::d3d8::SSoftDirect3D8Settings();
    }

    static SVideoParameters parameters(s32 size = TARGET_SIZE)
    {
        SVideoParameters parameters;
        parameters.DriverType = VIDEO_DRIVER_DIRECT3D8;
        parameters.Width = size;
        parameters.Height = size;
        parameters.ColorBits = 32;
        return parameters;
    }

    static CD3D8Driver* makeDriver(const SVideoParameters& parameters)
    {
        return static_cast<CD3D8Driver*>(createDirect3D8Driver(parameters, nullptr));
    }

    platform::d3d8::CSoftDevice8* device() const
    {
        return static_cast<platform::d3d8::CSoftDevice8*>(m_driver->getDevice());
    }
    // The device that draws, with the pixels and state of both views.
    platform::d3d::CSoftDevice9* inner() const { return device()->getInner(); }

    content::CTextureContent* makeTextureContent(ITexture* texture) { return m_contents.wrap(texture); }
    ITexture* addStripesTexture() { return scenes::addStripesTexture(m_driver); }

    // Ends the frame (presenting it) and captures what was presented.
    CSoftwareImage* endAndCapture()
    {
        EXPECT_TRUE(m_driver->endScene());
        return m_driver->captureScreen();
    }

    CD3D8Driver* m_driver = nullptr;
    scenes::CTextureContents m_contents;
};

} // namespace krv::video::d3dtest
