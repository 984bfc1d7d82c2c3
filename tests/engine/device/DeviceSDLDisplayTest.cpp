#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/device/DeviceSDL.h"
#include "engine/device/DisplayModeList.h"
#include "engine/device/MouseCursor.h"
#include "engine/device/SystemInfo.h"
#include "engine/platform/Clock.h"
#include "engine/platform/SdlVideo.h"
#include "engine/properties/PropertyCollection.h"
#include "engine/video/SoftwareImage.h"
#include "tests/engine/device/DeviceSDLTestSupport.h"

using namespace krv;
using krv::test::CEventRecorder;
using krv::test::CStdoutCapture;
using Events = std::vector<std::string>;

namespace
{

// These tests run under Xvfb (a 1280 x 1024 screen, no window manager).
class DeviceSDLDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        unsetenv("KRV_VIDEO_DRIVER");
        device = static_cast<CDeviceSDL*>(createDeviceSDL(SDeviceCreationParameters()));
        ASSERT_NE(device, nullptr);
        device->addEventHandler(&recorder, 0);
    }
    void TearDown() override
    {
        if (device != nullptr)
        {
            device->release();
        }
    }

    // A window of the size: asked for with a driver type that is not compiled in, which leaves the
    // window standing without a driver (the device goes on with what exists).
    platform::CWindow* openWindow(s32 width, s32 height, bool fullscreen = false)
    {
        SVideoParameters video = device->getVideoParameters();
        video.DriverType = VIDEO_DRIVER_OPENGLES1;
        video.Width = width;
        video.Height = height;
        video.Fullscreen = fullscreen ? 1 : 0;
        device->setVideoParameters(video);
        return device->getWindow();
    }

    // Runs the loop for a while so that the window system's own events are through.
    void pump(u32 milliseconds)
    {
        const u32 start = platform::getMonotonicMilliseconds();
        while (platform::getMonotonicMilliseconds() - start < milliseconds)
        {
            if (!device->run())
            {
                return;
            }
        }
    }

    // The recorded events of the given ids, in order.
    Events recorded(std::initializer_list<s32> ids)
    {
        Events out;
        for (const std::string& e : recorder.events)
        {
            const s32 id = std::atoi(e.c_str());
            if (std::find(ids.begin(), ids.end(), id) != ids.end())
            {
                out.push_back(e);
            }
        }
        return out;
    }

    CDeviceSDL* device = nullptr;
    CEventRecorder recorder;
};

SDL_Event keyDown(u32 window, SDL_Keycode sym, SDL_Scancode scancode, u16 mod)
{
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = window;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mod;
    return e;
}

} // namespace

TEST_F(DeviceSDLDisplayTest, OpensAWindowOfTheAskedSizeAndCaption)
{
    device->getApplicationProperties()->setStringW(core::CString("TitleCaption"),
                                                   core::CStringW(u"Z\u00fcrich 1"));
    platform::CWindow* window = openWindow(640, 480);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(device->isVisible());
    EXPECT_TRUE(device->isActive());
    EXPECT_EQ(device->getVideoDriver(), nullptr);
    int w = 0, h = 0;
    SDL_GetWindowSize(window->getSdlWindow(), &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_STREQ(SDL_GetWindowTitle(window->getSdlWindow()), "Z\xC3\xBCrich 1");
    EXPECT_NE(device->getVideoParameters().WindowHandle, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(device->getVideoParameters().WindowHandle),
              window->getNativeId());
    ASSERT_NE(device->getMouseCursor(), nullptr);

    device->setWindowCaption(core::CStringW(u"Caption \u20ac"));
    EXPECT_STREQ(SDL_GetWindowTitle(window->getSdlWindow()), "Caption \xE2\x82\xAC");

    // Centred on the screen.
    int x = 0, y = 0;
    SDL_GetWindowPosition(window->getSdlWindow(), &x, &y);
    EXPECT_EQ(x, (1280 - 640) / 2);
    EXPECT_EQ(y, (1024 - 480) / 2);

    const video::CDisplayModeList* modes = device->getDisplayModeList();
    EXPECT_GE(modes->getModeCount(), 1u);
    EXPECT_EQ(modes->getDesktopSize().width, 1280);
    EXPECT_EQ(modes->getDesktopSize().height, 1024);

    // A second request keeps the window.
    EXPECT_EQ(openWindow(640, 480), window);
}

TEST_F(DeviceSDLDisplayTest, PushedInputReachesTheHandlersOneEventPerStep)
{
    platform::CWindow* window = openWindow(320, 240);
    ASSERT_NE(window, nullptr);
    pump(100);
    recorder.events.clear();
    const u32 id = window->getId();

    SDL_Event events[8];
    int count = 0;
    // Without a window manager the focus may be elsewhere; the wheel counts only while active.
    events[count] = SDL_Event{};
    events[count].type = SDL_WINDOWEVENT;
    events[count].window.windowID = id;
    events[count++].window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    events[count++] = keyDown(id, SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT);
    events[count] = SDL_Event{};
    events[count].type = SDL_TEXTINPUT;
    events[count].text.windowID = id;
    std::strcpy(events[count++].text.text, "A");
    events[count] = SDL_Event{};
    events[count].type = SDL_KEYUP;
    events[count].key.windowID = id;
    events[count].key.keysym.sym = SDLK_a;
    events[count++].key.keysym.scancode = SDL_SCANCODE_A;
    events[count++] = keyDown(id, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT);
    events[count] = SDL_Event{};
    events[count].type = SDL_MOUSEBUTTONDOWN;
    events[count].button.windowID = id;
    events[count].button.button = SDL_BUTTON_LEFT;
    events[count].button.x = 1111;
    events[count++].button.y = 2222;
    events[count] = SDL_Event{};
    events[count].type = SDL_MOUSEWHEEL;
    events[count].wheel.windowID = id;
    events[count].wheel.y = 1;
    events[count].wheel.preciseY = 1.0f;
    events[count].wheel.mouseX = 3333;
    events[count++].wheel.mouseY = 4444;
    for (int i = 0; i < count; ++i)
    {
        ASSERT_EQ(SDL_PushEvent(&events[i]), 1);
    }
    // The key-down takes its text along: six steps for the seven events.
    for (int i = 0; i < 6; ++i)
    {
        ASSERT_TRUE(device->run());
    }
    EXPECT_EQ(recorded({37, 38}), (Events{"37:65/65S", "38:65/65", "37:13/13A"}));
    EXPECT_EQ(recorded({27, 36}), (Events{"27:1111,2222", "36:3333,4444:100"}));
    EXPECT_EQ(recorded({22, 23}), (Events{"23:1", "22:1"}));

    // Closing through the window system: the request, the close, and the loop ends.
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.windowID = id;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&close);
    pump(200);
    EXPECT_TRUE(device->hasQuit());
    EXPECT_FALSE(device->run());
    EXPECT_EQ(recorded({24, 25}), (Events{"24", "25"}));
}

TEST_F(DeviceSDLDisplayTest, SwitchesBetweenFullScreenAndAWindow)
{
    platform::CWindow* window = openWindow(640, 480);
    ASSERT_NE(window, nullptr);
    SDL_Window* sdl = window->getSdlWindow();
    EXPECT_EQ(SDL_GetWindowFlags(sdl) & SDL_WINDOW_BORDERLESS, 0u);
    EXPECT_FALSE(device->getMouseCursor()->isFullscreen());

    // Full screen in the desktop's size: borderless over the whole screen.
    SVideoParameters video = device->getVideoParameters();
    video.Fullscreen = 1;
    video.DesktopSizeInFullscreen = 1;
    device->setVideoParameters(video);
    EXPECT_EQ(device->getWindow(), window);
    EXPECT_TRUE(device->isFullscreen());
    EXPECT_EQ(device->getVideoParameters().Width, 1280);
    EXPECT_EQ(device->getVideoParameters().Height, 1024);
    EXPECT_NE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_BORDERLESS, 0u);
    EXPECT_TRUE(device->getMouseCursor()->isFullscreen());

    // The video driver is what places the window; here the style shows the mode.
    video.Fullscreen = 0;
    video.Width = 640;
    video.Height = 480;
    device->setVideoParameters(video);
    EXPECT_FALSE(device->isFullscreen());
    EXPECT_EQ(SDL_GetWindowFlags(sdl) & SDL_WINDOW_BORDERLESS, 0u);
    EXPECT_FALSE(device->getMouseCursor()->isFullscreen());
    pump(50);
    EXPECT_FALSE(device->hasQuit());
}

TEST_F(DeviceSDLDisplayTest, TheCursorShowsHidesMovesAndTakesAnImage)
{
    platform::CWindow* window = openWindow(400, 300);
    ASSERT_NE(window, nullptr);
    pump(100);
    CMouseCursor* cursor = device->getMouseCursor();
    ASSERT_NE(cursor, nullptr);
    // Real pointer input from outside the program, where the tool exists (before the pointer is
    // warped about below).
    if (std::system("command -v xdotool >/dev/null 2>&1") == 0)
    {
        // Other display tests run beside this one on the same screen; one of their windows may
        // lie over this one for a moment, so the click is tried a few times.
        const std::string command = "xdotool mousemove --window " + std::to_string(window->getNativeId()) +
                                    " 21 22 >/dev/null 2>&1 && xdotool click 1 >/dev/null 2>&1";
        Events mouse;
        for (int attempt = 0; attempt < 5; ++attempt)
        {
            recorder.events.clear();
            window->raise();
            ASSERT_EQ(std::system(command.c_str()), 0);
            pump(300);
            mouse = recorded({27, 30});
            if (mouse == Events{"27:21,22", "30:21,22"})
            {
                break;
            }
        }
        EXPECT_EQ(mouse, (Events{"27:21,22", "30:21,22"}));
        EXPECT_EQ(CDeviceSDL::getCaptureCount(), 0);
    }

    cursor->setVisible(false);
    EXPECT_FALSE(cursor->isVisible());
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    cursor->setVisible(true);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);

    // Positions are relative to the client area; left of it they are negative.
    cursor->setPosition(video::SPosition2d(30, 40));
    cursor->updatePosition();
    EXPECT_EQ(cursor->getPosition(), video::SPosition2d(30, 40));
    cursor->setPosition(video::SPosition2d(-20, 10));
    cursor->updatePosition();
    EXPECT_EQ(cursor->getPosition(), video::SPosition2d(-20, 10));
    ASSERT_EQ(cursor->positionList().size(), 1u);

    video::CSoftwareImage* image =
        new video::CSoftwareImage(content::SContentKey(), video::ECF_A8R8G8B8, core::CDimension2d(16, 16));
    image->fill(core::CColor(0xFFFF0000u));
    cursor->setPosition(video::SPosition2d(50, 60));
    cursor->setCursorImage(image, 3, 4);
    EXPECT_NE(SDL_GetCursor(), SDL_GetDefaultCursor());
    EXPECT_EQ(cursor->getPosition(), video::SPosition2d(50, 60));
    cursor->setCursorImage(nullptr, 0, 0);
    EXPECT_EQ(SDL_GetCursor(), SDL_GetDefaultCursor());

    // The image shows in the window.
    EXPECT_TRUE(device->present(image, nullptr, nullptr));
    const core::CRect<s32> part(0, 0, 8, 8);
    EXPECT_TRUE(device->present(image, nullptr, &part));
    EXPECT_FALSE(device->present(image, reinterpret_cast<void*>(std::uintptr_t(12345)), nullptr));
    image->release();
}

TEST_F(DeviceSDLDisplayTest, ClipboardAndGammaGoThroughTheDisplay)
{
    platform::CWindow* window = openWindow(200, 100);
    ASSERT_NE(window, nullptr);
    CSystemInfo info;
    info.copyTextToClipboard(core::CStringW(u"caf\u00e9 \U0001F600"));
    EXPECT_EQ(info.getClipboardText(), core::CStringW(u"caf\u00e9 \U0001F600"));
    info.copyTextToClipboard(core::CStringW());
    EXPECT_EQ(info.getClipboardText(), core::CStringW(u"caf\u00e9 \U0001F600"));

    // Not every X server has gamma ramps; where it has, what is set reads back.
    if (device->setGammaRamp(2.0f, 1.0f, 1.5f, 0.0f, 0.0f))
    {
        f32 r = 0, g = 0, b = 0, brightness = 1, contrast = 1;
        ASSERT_TRUE(device->getGammaRamp(r, g, b, brightness, contrast));
        EXPECT_NEAR(r, 2.0f, 0.1f);
        EXPECT_NEAR(g, 1.0f, 0.1f);
        EXPECT_NEAR(b, 1.5f, 0.1f);
        EXPECT_EQ(brightness, 0.0f);
        EXPECT_EQ(contrast, 0.0f);
        device->setGammaRamp(1.0f, 1.0f, 1.0f, 0.0f, 0.0f);
    }
    device->closeDevice();
    EXPECT_TRUE(device->hasQuit());
    EXPECT_FALSE(device->run());
}
