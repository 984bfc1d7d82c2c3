#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "tests/game/support/RunningProgram.h"

using game::test::CRunningProgram;

namespace
{

// How many of a grid of sampled screen pixels differ from the top-left one: a blank screen has
// none. Read from the X server the test runs under.
int differentScreenPixels()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        return -1;
    }
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    XImage* image = XGetImage(display, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    int different = -1;
    if (image != nullptr)
    {
        different = 0;
        const unsigned long first = XGetPixel(image, 0, 0);
        for (int y = 0; y < attributes.height; y += 8)
        {
            for (int x = 0; x < attributes.width; x += 8)
            {
                different += XGetPixel(image, x, y) != first ? 1 : 0;
            }
        }
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return different;
}

// Samples the screen every 100 ms until the count of differing pixels passes the least, for at
// most limitMs; the last count (0 for a blank screen).
int waitForScreen(CRunningProgram& program, int least, int limitMs)
{
    int count = 0;
    for (int waited = 0; waited < limitMs && program.running(); waited += 100)
    {
        count = differentScreenPixels();
        if (count >= least)
        {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return count;
}

} // namespace

TEST(GameProgramDisplayTest, ShowsTheLogosAndThenTheLoadingScreenInAWindow)
{
    const std::string home =
        std::filesystem::temp_directory_path() / ("krvgame-display-" + std::to_string(getpid()));
    std::filesystem::create_directories(home);
    {
        CRunningProgram program(home);
        // A logo: a picture in the middle of a black screen.
        const int logos = waitForScreen(program, 50, 10000);
        ASSERT_TRUE(program.running());
        EXPECT_GE(logos, 50) << "the logos screen stays blank";
        // The loading screen fills the design screen with its background: far more than a logo.
        const int loading = waitForScreen(program, 3 * logos, 15000);
        ASSERT_TRUE(program.running());
        EXPECT_GE(loading, 3 * logos) << "no loading screen after the logos";
    }
    std::filesystem::remove_all(home);
}
