// The Direct3D 9 driver presenting into a real SDL window (under Xvfb), alone and as the device's
// driver chosen by the setting.

#include <cstdlib>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/device/DeviceSDL.h"
#include "engine/platform/SdlVideo.h"
#include "tests/engine/video/d3d/D3D9TestSupport.h"

using namespace krv;
using namespace krv::video;

namespace
{

// What the window shows at (x, y), as RGB.
u32 windowPixel(platform::CWindow* window, s32 x, s32 y)
{
    SDL_Surface* surface = SDL_GetWindowSurface(window->getSdlWindow());
    // The value returned for a missing surface or a pixel beyond its edge has a non-zero top byte,
    // so it can never equal an RGB result, which fills only the lower 24 bits.
    if (surface == nullptr || x >= surface->w || y >= surface->h)
        return 0xDEADBEEFu;
    SDL_LockSurface(surface);
    // Rows are found by the pitch, in bytes, because a row may be longer than its pixels.
    const auto* row = static_cast<const u8*>(surface->pixels) + static_cast<std::size_t>(y) * surface->pitch;
    // Starting from zero keeps the unused bytes defined when the format has fewer than four bytes
    // for a pixel.
    Uint32 value = 0;
    std::memcpy(&value, row + static_cast<std::size_t>(x) * surface->format->BytesPerPixel,
                surface->format->BytesPerPixel);
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(value, surface->format, &r, &g, &b);
    SDL_UnlockSurface(surface);
    return static_cast<u32>(r) << 16 | static_cast<u32>(g) << 8 | b;
}

} // namespace

TEST(D3D9Present, FramesReachTheWindow)
{
    // Video has to be acquired before a window can be made; the releases at the end run in the
    // opposite order.
    ASSERT_TRUE(platform::acquireVideo()) << "no display";
    platform::CWindow* window = platform::CWindow::create("d3d9 test", 0, 0, 64, 48, false, false, false);
    ASSERT_NE(window, nullptr);
    window->show();
    SVideoParameters parameters;
    parameters.DriverType = VIDEO_DRIVER_DIRECT3D9;
    parameters.Width = 64;
    parameters.Height = 48;
    parameters.ColorBits = 32;
    // The driver takes the native window number in a pointer-sized field; it is a value, not an
    // address to follow.
    parameters.WindowHandle = reinterpret_cast<void*>(window->getNativeId());
    IVideoDriver* driver = createDirect3D9Driver(parameters, nullptr);
    ASSERT_NE(driver, nullptr);
    // The windowed device takes the window's client size.
    EXPECT_EQ(static_cast<CD3D9Driver*>(driver)->getPresentParameters().BackBufferWidth, 64u);
    EXPECT_EQ(static_cast<CD3D9Driver*>(driver)->getPresentParameters().BackBufferHeight, 48u);
    driver->setMaterial(scenes::spriteMaterial(EMT_SOLID, nullptr));
    ASSERT_TRUE(driver->beginScene(true, true, core::CColor(0xFF0000FFu), nullptr, nullptr));
    // Only the left half, x from 0 to 32, is covered with red. So (10, 10) must show red, and (50,
    // 10) the blue of the clear.
    driver->drawRectangle2D(core::CColor(0xFFFF0000u), core::CRect<s32>(0, 0, 32, 48), nullptr);
    ASSERT_TRUE(driver->endScene());
    EXPECT_EQ(windowPixel(window, 10, 10), 0xFF0000u);
    EXPECT_EQ(windowPixel(window, 50, 10), 0x0000FFu);
    // The driver goes first, since it presents into the window.
    driver->release();
    delete window;
    platform::releaseVideo();
}

TEST(D3D9Present, TheSettingMakesItTheDevicesDriver)
{
    // The variable is read while the device is created, so it must be set before.
    setenv("KRV_VIDEO_DRIVER", "d3d9", 1);
    SDeviceCreationParameters parameters;
    // OpenGL is asked for on purpose: getting Direct3D 9 anyway shows that the setting wins over
    // the parameters.
    parameters.VideoParameters.DriverType = VIDEO_DRIVER_OPENGL;
    parameters.VideoParameters.Width = 80;
    parameters.VideoParameters.Height = 60;
    CDevice* device = createDeviceSDL(parameters);
    // Removed before the first assertion, so that a failure cannot leave it set for later tests.
    unsetenv("KRV_VIDEO_DRIVER");
    ASSERT_NE(device, nullptr);
    ASSERT_NE(device->getVideoDriver(), nullptr);
    EXPECT_EQ(device->getVideoDriver()->getDriverType(), EDT_DIRECT3D9);
    IVideoDriver* driver = device->getVideoDriver();
    ASSERT_TRUE(driver->beginScene(true, true, core::CColor(0xFF00FF00u), nullptr, nullptr));
    ASSERT_TRUE(driver->endScene());
    CSoftwareImage* capture = driver->captureScreen();
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(capture->getSize(), core::CDimension2d(80, 60));
    // The centre of the 80 by 60 picture, which holds the clear colour as nothing was drawn.
    EXPECT_EQ(capture->getPixel(40, 30).color, 0xFF00FF00u);
    // The captured image belongs to the caller.
    capture->release();
    device->release();
}
