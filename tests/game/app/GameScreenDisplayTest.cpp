#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <filesystem>
#include <string>

#include "engine/content/ProfileManager.h"
#include "engine/core/EngineServices.h"
#include "engine/core/ReferenceHolder.h"
#include "engine/device/Device.h"
#include "engine/device/DeviceSDL.h"
#include "engine/io/DiskFile.h"
#include "engine/platform/Clock.h"
#include "engine/platform/SdlVideo.h"
#include "engine/video/ImageCodecRegistry.h"
#include "engine/video/SoftwareImage.h"
#include "engine/video/VideoDriver.h"
#include "engine/video/VideoParameters.h"
#include "game/app/GameController.h"
#include "tests/game/support/DisplayStart.h"
#include "tests/game/support/GameHarness.h"

using game::GGameController;
using game::test::CGameHarness;
using game::test::startOnTheDisplay;

namespace
{

// Kept in the build folder for a look after the run.
void saveScreenshot(krv::video::CSoftwareImage* image, const std::string& name)
{
    std::filesystem::create_directories(KRV_SCREENSHOT_DIR);
    const std::string path = std::string(KRV_SCREENSHOT_DIR) + "/" + name + ".png";
    krv::io::IOutputFile* file = krv::io::createDiskOutputFile(krv::core::CStringW(path.c_str()), false);
    ASSERT_NE(file, nullptr) << path;
    EXPECT_TRUE(krv::CEngineServices::instance().getImageCodecRegistry()->writeImage(image, file, nullptr))
        << path;
    file->release();
}

enum ELook
{
    BAR,        // black
    BACKGROUND, // the menu's dark green
    BUTTON      // a button's brown
};

const char* lookName(ELook look)
{
    return look == BAR ? "bar" : look == BACKGROUND ? "background" : "button";
}

bool looksLike(krv::core::CColor colour, ELook look)
{
    const int r = static_cast<int>(colour.getRed());
    const int g = static_cast<int>(colour.getGreen());
    const int b = static_cast<int>(colour.getBlue());
    switch (look)
    {
        case BAR:
            return r < 8 && g < 8 && b < 8;
        case BACKGROUND:
            return g > r && g > b && g > 16;
        case BUTTON:
            return r > g && g > b && r > 40;
    }
    return false;
}

// Where the point of the design screen lands on the screen in the controller's layout.
void designToScreen(const GGameController::SLayout& layout, float x, float y, int& sx, int& sy)
{
    sx = static_cast<int>(x * layout.scaleX + layout.x);
    sy = static_cast<int>(y * layout.scaleY + layout.y);
}

// The main menu as read back from the frame: the background fills the design screen's part of
// the screen, a labelled button sits where the scene file puts it, and the rest is bars.
void expectWholeMenu(CGameHarness& game, const std::string& name)
{
    krv::video::IVideoDriver* driver = game.device()->getVideoDriver();
    const krv::core::CDimension2d size = driver->getScreenSize();
    krv::CReferenceHolder<krv::video::CSoftwareImage> shot(driver->captureScreen());
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->getSize().width, size.width);
    ASSERT_EQ(shot->getSize().height, size.height);
    saveScreenshot(shot.get(), name);

    const GGameController::SLayout layout = GGameController::computeLayout(size.width, size.height, false);
    int top = 0;
    int left = 0;
    designToScreen(layout, 0.0f, 0.0f, left, top);
    int bottom = 0;
    int right = 0;
    designToScreen(layout, 1366.0f, 768.0f, right, bottom);
    // The design screen's part of the screen, a few pixels inside its edges.
    const int x1 = std::max(left, 0) + 4;
    const int x2 = std::min(right, size.width) - 5;
    const int y1 = std::max(top, 0) + 4;
    const int y2 = std::min(bottom, size.height) - 5;
    struct SProbe
    {
        int x;
        int y;
        ELook look;
    };
    std::vector<SProbe> probes = {
        {x1, y1, BACKGROUND}, {x2, y1, BACKGROUND}, {x1, y2, BACKGROUND}, {x2, y2, BACKGROUND}};
    // The left part of the "Play" button (563, 220, 240 x 64), clear of its label.
    int bx = 0;
    int by = 0;
    designToScreen(layout, 590.0f, 252.0f, bx, by);
    probes.push_back({bx, by, BUTTON});
    if (top > 0)
    {
        probes.push_back({size.width / 2, top / 2, BAR});
        probes.push_back({size.width / 2, (bottom + size.height) / 2, BAR});
    }
    if (left > 0)
    {
        probes.push_back({left / 2, size.height / 2, BAR});
        probes.push_back({(right + size.width) / 2, size.height / 2, BAR});
    }
    // Its label "Play" in light letters across its middle, drawn over the picture.
    int lightPixels = 0;
    int labelLeft = 0;
    int labelRight = 0;
    int labelRow = 0;
    designToScreen(layout, 643.0f, 252.0f, labelLeft, labelRow);
    designToScreen(layout, 723.0f, 252.0f, labelRight, labelRow);
    for (int x = labelLeft; x < labelRight; ++x)
    {
        const krv::core::CColor colour = shot->getPixel(x, labelRow);
        lightPixels += colour.getRed() > 180 && colour.getGreen() > 150 ? 1 : 0;
    }
    EXPECT_GT(lightPixels, 3) << name << ": no label on the \"Play\" button";
    for (const SProbe& probe : probes)
    {
        const krv::core::CColor colour = shot->getPixel(probe.x, probe.y);
        EXPECT_TRUE(looksLike(colour, probe.look))
            << name << ": (" << probe.x << ", " << probe.y << ") should be " << lookName(probe.look)
            << ", is " << std::hex << colour.color;
    }
}

// The size the X server gives the window, whatever the window library believes it to be.
bool windowGeometry(Display* display, ::Window window, int& width, int& height)
{
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0)
    {
        return false;
    }
    width = attributes.width;
    height = attributes.height;
    return true;
}

// Runs the device's own loop, which takes the window system's messages, for that long.
void pumpDevice(CGameHarness& game, krv::u32 milliseconds)
{
    const krv::u32 start = krv::platform::getMonotonicMilliseconds();
    while (krv::platform::getMonotonicMilliseconds() - start < milliseconds && game.device()->run())
    {
    }
}

} // namespace

// A full-screen window that another program resizes (a bare X server lets any client do so)
// is put back to the size its frame is drawn for, on the main menu and in a level: what is
// drawn fills the window, and the pointer, mapped through the same layout, hits what is drawn.
TEST(GameScreenDisplayTest, AFullScreenWindowResizedByTheSystemIsPutBack)
{
    CGameHarness game;
    ASSERT_NO_FATAL_FAILURE(startOnTheDisplay(game));
    auto* device = dynamic_cast<krv::CDeviceSDL*>(game.device());
    ASSERT_NE(device, nullptr);
    ASSERT_NE(device->getWindow(), nullptr);
    ASSERT_NE(device->getVideoParameters().Fullscreen, 0);
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const auto window = static_cast<::Window>(device->getWindow()->getNativeId());

    for (const bool inLevel : {false, true})
    {
        SCOPED_TRACE(inLevel ? "in a level" : "on the main menu");
        if (inLevel)
        {
            ASSERT_TRUE(game.enterLevel(0)) << game.log();
            game.runFrames(10);
        }
        pumpDevice(game, 200);
        XResizeWindow(display, window, 1000, 600);
        XSync(display, False);
        pumpDevice(game, 1000);
        XSync(display, False);
        pumpDevice(game, 200);
        int width = 0;
        int height = 0;
        ASSERT_TRUE(windowGeometry(display, window, width, height));
        const krv::core::CDimension2d drawnFor = device->getVideoDriver()->getScreenSize();
        EXPECT_EQ(width, drawnFor.width);
        EXPECT_EQ(height, drawnFor.height);
        EXPECT_EQ(drawnFor.width, device->getVideoParameters().Width);
        EXPECT_EQ(drawnFor.height, device->getVideoParameters().Height);
        if (!inLevel)
        {
            game.runFor(500);
            expectWholeMenu(game, "main-menu-after-resize");
        }
    }
    XCloseDisplay(display);
}

// The game starts full screen on the desktop (5:4 under the test's X server: bars above and
// below) and shows the main menu whole; windows of the design size and of 4:3 show it whole too.
TEST(GameScreenDisplayTest, TheMainMenuShowsWholeInTheLetterboxOfEachScreen)
{
    CGameHarness game;
    ASSERT_NO_FATAL_FAILURE(startOnTheDisplay(game));
    ASSERT_TRUE(game.commonProfile()->getBool("FullScreen"));
    // Until the menu has faded in.
    game.runFor(2000);
    expectWholeMenu(game, "main-menu-fullscreen");

    const struct
    {
        krv::s32 width;
        krv::s32 height;
    } windows[] = {{1366, 768}, {1024, 768}};
    for (const auto& window : windows)
    {
        krv::SVideoParameters video = game.device()->getVideoParameters();
        video.Width = window.width;
        video.Height = window.height;
        video.Fullscreen = 0;
        ASSERT_TRUE(game.device()->setVideoParameters(video));
        game.runFrames(5);
        ASSERT_EQ(game.device()->getVideoDriver()->getScreenSize().width, window.width);
        expectWholeMenu(game, "main-menu-window-" + std::to_string(window.width) + "x" +
                                  std::to_string(window.height));
    }
}
