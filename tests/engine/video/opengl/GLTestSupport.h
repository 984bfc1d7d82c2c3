#pragma once

// A window with the OpenGL driver on it, and the comparison of captured frames with the
// reference images of the test tree (tests/data/video/opengl). Setting KRV_UPDATE_REFERENCE_IMAGES
// writes the captures as the new references instead.

#include <dlfcn.h>
#include <link.h>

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

namespace krv::video::gltest
{

inline constexpr s32 WINDOW_SIZE = 64;

// Mesa unloads its renderer when the last context goes, before the leak checker of the sanitizer
// build runs; the allocations the renderer keeps for the process would then show as leaks from an
// unknown module, which no suppression can name. Loaded once more and never unloaded, they are
// reported under the renderer's name (tests/lsan.supp suppresses them).
inline void keepGLDriversLoaded()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*)
        {
            const char* name = info->dlpi_name;
            if (name && (std::strstr(name, "_dri.so") || std::strstr(name, "libLLVM") ||
                         std::strstr(name, "libGLX_mesa") || std::strstr(name, "libglapi")))
                dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

class GLWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platform::acquireVideo()) << "no display";
        m_window = platform::CWindow::create("gl test", 0, 0, WINDOW_SIZE, WINDOW_SIZE, false, false, true);
        ASSERT_NE(m_window, nullptr);
        m_window->show();
        SVideoParameters parameters;
        parameters.DriverType = VIDEO_DRIVER_OPENGL;
        parameters.Width = WINDOW_SIZE;
        parameters.Height = WINDOW_SIZE;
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
        for (content::CTextureContent* content : m_contents)
            content->release();
        m_contents.clear();
        if (m_driver)
            m_driver->release();
        delete m_window;
        platform::releaseVideo();
    }

    virtual bool stencil() const { return false; }

    // A texture of the image (dropped at the end of the test), wrapped as a material can name it.
    content::CTextureContent* makeTextureContent(ITexture* texture)
    {
        auto* content = new content::CTextureContent(content::SContentKey(), core::CStringW(u"t"), texture);
        texture->release();
        m_contents.push_back(content);
        return content;
    }

    // A 12 x 4 image of three stripes: opaque red, green at alpha 0xA0, white at alpha 0x40.
    static CSoftwareImage* makeStripes()
    {
        auto* image = new CSoftwareImage(content::SContentKey(), ECF_A8R8G8B8, core::CDimension2d(12, 4));
        for (s32 y = 0; y < 4; ++y)
            for (s32 x = 0; x < 12; ++x)
                image->setPixel(x, y,
                                core::CColor(x < 4 ? 0xFFFF0000u : (x < 8 ? 0xA000FF00u : 0x40FFFFFFu)));
        return image;
    }

    // A texture of the stripes; the caller owns it.
    ITexture* addStripesTexture()
    {
        CSoftwareImage* image = makeStripes();
        ITexture* texture = m_driver->addTexture(image);
        image->release();
        return texture;
    }

    // A 2D material of the type over the texture: no lighting, no depth test.
    static SRenderMaterial spriteMaterial(s32 type, content::CTextureContent* texture)
    {
        SRenderMaterial material;
        material.type = type;
        material.lighting = 0;
        material.depthTest = video::DEPTH_TEST_OFF;
        material.layers[0].texture = texture;
        material.layerCount = 1;
        return material;
    }

    platform::CWindow* m_window = nullptr;
    COpenGLDriver* m_driver = nullptr;
    std::vector<content::CTextureContent*> m_contents;
};

// The capture's pixel as ARGB.
inline u32 pixelAt(CSoftwareImage* image, s32 x, s32 y)
{
    return image->getPixel(x, y).color;
}

inline bool channelsNear(u32 a, u32 b, u32 tolerance)
{
    for (int shift = 0; shift < 24; shift += 8)
    {
        const s32 ca = static_cast<s32>((a >> shift) & 0xFFu);
        const s32 cb = static_cast<s32>((b >> shift) & 0xFFu);
        if (static_cast<u32>(ca > cb ? ca - cb : cb - ca) > tolerance)
            return false;
    }
    return true;
}

inline std::string referencePath(const char* name)
{
    return std::string(KRV_TEST_DATA_DIR) + "/video/opengl/" + name + ".png";
}

inline core::CStringW widen(const std::string& text)
{
    return core::CStringW(core::CString(text.c_str()));
}

// A one-step rounding difference of the renderer passes; a wrong blend is far beyond this.
inline constexpr u32 REFERENCE_TOLERANCE = 2;

// Compares the capture with the reference image of that name, RGB only.
inline ::testing::AssertionResult matchesReference(CSoftwareImage* capture, const char* name)
{
    if (!capture)
        return ::testing::AssertionFailure() << "no capture";
    const std::string path = referencePath(name);
    if (std::getenv("KRV_UPDATE_REFERENCE_IMAGES"))
    {
        io::CDiskOutputFile file(widen(path), false);
        CPngImageEncoder encoder;
        if (!file.isOpen() || !encoder.writeImage(&file, capture, 0))
            return ::testing::AssertionFailure() << "cannot write " << path;
        return ::testing::AssertionSuccess();
    }
    io::CDiskInputFile file(widen(path));
    if (!file.isOpen())
        return ::testing::AssertionFailure() << "no reference image " << path;
    CPngImageDecoder decoder;
    CSoftwareImage* reference = decoder.loadImage(&file, content::SContentKey());
    if (!reference)
        return ::testing::AssertionFailure() << "unreadable reference image " << path;
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    if (!(reference->getSize() == capture->getSize()))
    {
        result = ::testing::AssertionFailure() << "size differs from " << path;
    }
    else
    {
        u32 wrong = 0;
        for (s32 y = 0; y < capture->getSize().height; ++y)
        {
            for (s32 x = 0; x < capture->getSize().width; ++x)
            {
                const u32 got = pixelAt(capture, x, y);
                const u32 want = pixelAt(reference, x, y);
                if (!channelsNear(got, want, REFERENCE_TOLERANCE))
                {
                    if (wrong < 5)
                        result << " (" << x << "," << y << ") got " << std::hex << (got & 0xFFFFFFu)
                               << " want " << (want & 0xFFFFFFu) << std::dec;
                    ++wrong;
                }
            }
        }
        if (wrong)
            result = ::testing::AssertionFailure()
                     << wrong << " pixels differ from " << path << result.message();
    }
    reference->release();
    return result;
}

} // namespace krv::video::gltest
