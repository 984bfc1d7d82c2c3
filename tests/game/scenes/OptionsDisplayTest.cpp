/*
 * Presses the full-screen button of the options on a real window and follows the change through
 * the profile, the device and SDL. The first press must give a borderless window as large as the
 * desktop, the second a bordered one of 1024 by 768. It needs a working display, and the order of
 * the steps matters because each press flips what the one before it left.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "engine/content/ProfileManager.h"
#include "engine/device/Device.h"
#include "engine/device/DeviceSDL.h"
#include "engine/device/DisplayModeList.h"
#include "engine/platform/SdlVideo.h"
#include "tests/game/support/GameHarness.h"
#include "tests/support/GLDrivers.h"

using game::test::CGameHarness;

TEST(OptionsDisplayTest, TheFullScreenToggleSwitchesTheWindowToTheDesktopAndBack)
{
    CGameHarness game;
    game.useSampleData();
    game.useDisplay();
    ASSERT_TRUE(game.start()) << game.log();
    auto* device = dynamic_cast<krv::CDeviceSDL*>(game.device());
    ASSERT_NE(device, nullptr);
    ASSERT_NE(device->getWindow(), nullptr) << game.log();
    krv::test::keepGLDriversLoaded();
    const krv::core::CDimension2d desktop = device->getDisplayModeList()->getDesktopSize();
    // Full screen can be left only on a desktop taller than 800 pixels (the Xvfb screen is).
    ASSERT_GT(desktop.height, 800);
    ASSERT_TRUE(game.profiles()->addProfile(u"Ann"));
    ASSERT_TRUE(game.profiles()->setCurrentProfile(u"Ann"));
    // A windowed start is what makes the first press switch to full screen.
    game.commonProfile()->setBool("FullScreen", false);
    ASSERT_TRUE(game.runUntilScene("GChoiceLevelScene", CGameHarness::START_TO_MENU_MS))
        << game.activeSceneClass();
    ASSERT_TRUE(game.press("OptionsButton"));
    ASSERT_TRUE(game.runUntilScene("GOptionsScene", 1000)) << game.activeSceneClass();

    const struct
    {
        bool fullScreen;
        krv::s32 width;
        krv::s32 height;
    } steps[] = {{true, desktop.width, desktop.height}, {false, 1024, 768}};
    // The stored setting, the device's parameters, the window's client size and its SDL flags are
    // compared separately, so a switch that reaches only some of them is caught.
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.fullScreen);
        ASSERT_TRUE(game.press("FullscreenButton"));
        game.runFrames(5);
        EXPECT_EQ(game.commonProfile()->getBool("FullScreen"), step.fullScreen);
        EXPECT_EQ(device->getVideoParameters().Fullscreen != 0, step.fullScreen);
        krv::s32 width = 0;
        krv::s32 height = 0;
        device->getWindow()->getClientSize(width, height);
        EXPECT_EQ(width, step.width);
        EXPECT_EQ(height, step.height);
        const Uint32 flags = SDL_GetWindowFlags(device->getWindow()->getSdlWindow());
        EXPECT_EQ((flags & SDL_WINDOW_BORDERLESS) != 0, step.fullScreen);
    }
    EXPECT_EQ(game.activeSceneClass(), "GOptionsScene");
}
