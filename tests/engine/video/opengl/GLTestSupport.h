#pragma once

// A window with the OpenGL driver on it, and the comparison of captured frames with the
// reference images of the test tree (tests/data/video/opengl). Setting KRV_UPDATE_REFERENCE_IMAGES
// writes the captures as the new references instead.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/String.h"
#include "engine/io/DiskFile.h"
#include "engine/platform/SdlVideo.h"
#include "engine/video/ImageLoaderPng.h"
#include "engine/video/ImageWriterPng.h"
#include "engine/video/Material.h"
#include "engine/video/SoftwareImage.h"
#include "engine/video/Texture.h"
#include "engine/video/TextureContent.h"
#include "engine/video/VideoParameters.h"
#include "engine/video/opengl/OpenGLDriver.h"
#include "tests/support/GLDrivers.h"
#include "tests/support/ReferenceImages.h"
#include "tests/support/VideoScenes.h"

namespace krv::video::gltest
{

inline constexpr s32 WINDOW_SIZE = 64;

using krv::test::keepGLDriversLoaded;

class GLWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platform::acquireVideo()) << "no display";
        m_window = platform::CWindow::create("gl test", 0, 0, windowSize(), windowSize(), false, false, true);
        ASSERT_NE(m_window, nullptr);
        m_window->show();
        SVideoParameters parameters;
        parameters.DriverType = VIDEO_DRIVER_OPENGL;
        parameters.Width = windowSize();
        parameters.Height = windowSize();
        parameters.ColorBits = 32;
        parameters.StencilBuffer = stencil();
        parameters.WindowHandle = reinterpret_cast<void*>(m_window->getNativeId());
        IVideoDriver* driver = createOpenGLDriver(parameters, nullptr);
        ASSERT_NE(driver, nullptr);
        m_driver = static_cast<COpenGLDriver*>(driver);
        keepGLDriversLoaded();
    }

    void TearDown() override
    {
        m_contents.clear();
        if (m_driver)
            m_driver->release();
        delete m_window;
        platform::releaseVideo();
    }

    virtual bool stencil() const { return false; }
    // The window is square, this many pixels a side.
    virtual s32 windowSize() const { return WINDOW_SIZE; }

    // A texture wrapped as a material can name it, dropped at the end of the test.
    content::CTextureContent* makeTextureContent(ITexture* texture) { return m_contents.wrap(texture); }
    ITexture* addStripesTexture() { return scenes::addStripesTexture(m_driver); }

    static SRenderMaterial spriteMaterial(s32 type, content::CTextureContent* texture)
    {
        return scenes::spriteMaterial(type, texture);
    }

    platform::CWindow* m_window = nullptr;
    COpenGLDriver* m_driver = nullptr;
    scenes::CTextureContents m_contents;
};

using reftest::channelsNear;
using reftest::pixelAt;

// A one-step rounding difference of the renderer passes; a wrong blend is far beyond this.
inline constexpr u32 REFERENCE_TOLERANCE = 2;

// Compares the capture with the reference image of that name, RGB only.
inline ::testing::AssertionResult matchesReference(CSoftwareImage* capture, const char* name)
{
    return reftest::matchesReference(capture, name, REFERENCE_TOLERANCE, 0);
}

} // namespace krv::video::gltest
