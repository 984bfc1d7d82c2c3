// The device's frame loop with the OpenGL driver: frames drawn into a real window under Xvfb and
// taken back through the driver's screen capture.

#include <cstdlib>

#include <gtest/gtest.h>

#include "engine/core/Event.h"
#include "engine/core/EventHandler.h"
#include "engine/device/DeviceSDL.h"
#include "engine/video/Material.h"
#include "engine/video/SoftwareImage.h"
#include "engine/video/VideoDriver.h"
#include "tests/engine/video/opengl/GLTestSupport.h"

using namespace krv;

namespace
{

// Draws each frame on the render event, as the game does, and keeps the capture of the third.
class CFrameDrawer : public IEventHandler
{
public:
    CFrameDrawer() { setCategoryMask(0xFFFFFFFFu); }
    ~CFrameDrawer() override { safeDrop(capture); }

    bool onEvent(CEvent* event) override
    {
        if (event->getTypeId() != CEventSystemFlowRender::staticTypeId() || !driver)
            return false;
        ++frames;
        // Rectangles draw with the current material: an unlit one.
        video::SRenderMaterial material;
        material.lighting = 0;
        driver->setMaterial(material);
        driver->beginScene(true, true, core::CColor(0xFF203040u), nullptr, nullptr);
        // A square that moves one pixel a frame.
        const s32 x = 8 + frames;
        driver->drawRectangle2D(core::CColor(0xFFFFC000u), core::CRect<s32>(x, 8, x + 16, 24), nullptr);
        if (frames == 3)
            capture = driver->captureScreen();
        driver->endScene();
        return false;
    }

    video::IVideoDriver* driver = nullptr;
    s32 frames = 0;
    video::CSoftwareImage* capture = nullptr;
};

} // namespace

TEST(OpenGLFrameLoop, DeviceRunStepsDrawFramesThatTheCaptureShows)
{
    unsetenv("KRV_VIDEO_DRIVER");
    CDevice* device = createDeviceSDL(SDeviceCreationParameters());
    ASSERT_NE(device, nullptr);
    SVideoParameters video = device->getVideoParameters();
    video.DriverType = VIDEO_DRIVER_OPENGL;
    video.Width = 64;
    video.Height = 48;
    video.ColorBits = 32;
    // Whether it took is read from the driver below.
    static_cast<void>(device->setVideoParameters(video));
    video::IVideoDriver* driver = device->getVideoDriver();
    if (!driver || driver->getDriverType() != video::EDT_OPENGL)
    {
        device->release();
        FAIL() << "the platform device does not create the OpenGL driver";
    }
    video::gltest::keepGLDriversLoaded();

    CFrameDrawer drawer;
    drawer.driver = driver;
    device->addEventHandler(&drawer, 0);
    for (int step = 0; step < 2000 && drawer.frames < 5; ++step)
        ASSERT_TRUE(device->run());
    device->removeEventHandler(&drawer);
    ASSERT_GE(drawer.frames, 5);
    ASSERT_NE(drawer.capture, nullptr);
    EXPECT_EQ(drawer.capture->getSize(), core::CDimension2d(64, 48));
    // Frame 3 has the square at x 11 to 27.
    EXPECT_EQ(drawer.capture->getPixel(11, 8).color, 0xFFFFC000u);
    EXPECT_EQ(drawer.capture->getPixel(26, 23).color, 0xFFFFC000u);
    EXPECT_EQ(drawer.capture->getPixel(10, 8).color, 0xFF203040u);
    EXPECT_EQ(drawer.capture->getPixel(27, 8).color, 0xFF203040u);
    EXPECT_EQ(drawer.capture->getPixel(11, 24).color, 0xFF203040u);
    EXPECT_EQ(drawer.capture->getPixel(40, 40).color, 0xFF203040u);
    device->release();
}
