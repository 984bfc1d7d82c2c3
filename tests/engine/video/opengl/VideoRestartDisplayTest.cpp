#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "tests/engine/video/opengl/GLTestSupport.h"

// The video system, a window and the OpenGL driver made and let go of again and again in one
// process, as the benchmarks and a change of display settings do: every start must succeed.

using namespace krv;

TEST(VideoRestart, VideoWindowAndDriverStartAgainEveryTime)
{
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE(round);
        ASSERT_TRUE(platform::acquireVideo()) << SDL_GetError();
        platform::CWindow* window = platform::CWindow::create("restart", 0, 0, 32, 32, false, false, true);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        SVideoParameters parameters;
        parameters.DriverType = VIDEO_DRIVER_OPENGL;
        parameters.Width = 32;
        parameters.Height = 32;
        parameters.ColorBits = 32;
        parameters.WindowHandle = reinterpret_cast<void*>(window->getNativeId());
        video::IVideoDriver* driver = video::createOpenGLDriver(parameters, nullptr);
        EXPECT_NE(driver, nullptr) << SDL_GetError();
        video::gltest::keepGLDriversLoaded();
        if (driver)
            driver->release();
        delete window;
        platform::releaseVideo();
    }
}
