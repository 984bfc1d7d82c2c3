/*
 * Drives an SDL device without a display and checks what it reports, logs and sends. Most tests
 * make a device with a recorder attached, feed it hand-built window messages or new parameters,
 * and compare the recorded events, as text, with an expected list. Others create devices directly
 * to check which driver the parameters or the KRV_VIDEO_DRIVER setting give. The device is a
 * single instance for the process, so each test releases its device before the next one is made.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/AudioDriver.h"
#include "engine/audio/SoundManager.h"
#include "engine/core/Timer.h"
#include "engine/device/DeviceSDL.h"
#include "engine/platform/Clock.h"
#include "engine/platform/VirtualKeys.h"
#include "engine/video/VideoDriver.h"
#include "tests/engine/device/DeviceSDLTestSupport.h"

using namespace krv;
using namespace krv::platform;
using krv::test::CEventRecorder;
using krv::test::CStdoutCapture;
using Events = std::vector<std::string>;

namespace
{

// Holds the event recorder and the helpers that build window messages. The recorder is a member,
// so it outlives a device that the test body releases.
class DeviceSDLTest : public ::testing::Test
{
protected:
    // The setting wins over the driver type in the parameters, so a value inherited from the shell
    // would change what these tests create.
    void SetUp() override { unsetenv("KRV_VIDEO_DRIVER"); }

    // The default device: the null driver and no window (these tests run without a display).
    CDeviceSDL* makeDevice()
    {
        CDevice* device = createDeviceSDL(SDeviceCreationParameters());
        EXPECT_NE(device, nullptr);
        auto* sdl = static_cast<CDeviceSDL*>(device);
        // The recorder joins only after the device is complete, so the events of the first driver
        // creation are not in its list. The caller has to release the returned device.
        sdl->addEventHandler(&recorder, 0);
        return sdl;
    }

    static SWindowMessage message(EWindowMessageKind kind)
    {
        SWindowMessage m;
        m.kind = kind;
        return m;
    }
    // The character and the key code are separate inputs: 'a' with code 'A' is the plain key, 'A'
    // with shift the shifted one.
    static SWindowMessage key(EWindowMessageKind kind, wchar character, s32 code, bool shift = false,
                              bool control = false, bool alt = false)
    {
        SWindowMessage m = message(kind);
        m.character = character;
        m.keyCode = code;
        m.shift = shift;
        m.control = control;
        m.alt = alt;
        return m;
    }
    static SWindowMessage mouse(EWindowMessageKind kind, s32 x, s32 y,
                                EMouseButton button = MOUSE_BUTTON_LEFT)
    {
        SWindowMessage m = message(kind);
        m.x = x;
        m.y = y;
        m.button = button;
        return m;
    }
    // One value fills both fields, since activation messages are about active and size messages
    // about minimized. With WINDOW_MESSAGE_SIZE, true therefore means minimised and not active.
    static SWindowMessage flag(EWindowMessageKind kind, bool value)
    {
        SWindowMessage m = message(kind);
        m.active = value;
        m.minimized = value;
        return m;
    }

    // Hands out the events since the last call and empties the list, so each comparison covers
    // only the steps just before it.
    Events take()
    {
        Events events = recorder.events;
        recorder.events.clear();
        return events;
    }

    CEventRecorder recorder;
};

} // namespace

TEST_F(DeviceSDLTest, TheDefaultDeviceHasTheNullDriverAndNoWindow)
{
    // Capturing starts before the device is created, because the lines checked at the end are
    // written during creation.
    CStdoutCapture capture;
    CDevice* device = createDeviceSDL(SDeviceCreationParameters());
    ASSERT_NE(device, nullptr);
    auto* sdl = static_cast<CDeviceSDL*>(device);
    EXPECT_EQ(CDevice::getExistingInstance(), device);
    EXPECT_EQ(sdl->getWindow(), nullptr);
    EXPECT_EQ(device->getMouseCursor(), nullptr);
    ASSERT_NE(device->getVideoDriver(), nullptr);
    EXPECT_NE(device->getFileSystem(), nullptr);
    EXPECT_NE(device->getDisplayModeList(), nullptr);
    EXPECT_EQ(device->getVideoParameters().WindowHandle, nullptr);
    // The driver's creation makes the device visible and active, so frames run without a screen.
    EXPECT_TRUE(sdl->isVisible());
    EXPECT_TRUE(device->isActive());
    EXPECT_FALSE(device->isMinimized());
    // The odd starting value 5 shows that the failing call still writes: brightness and contrast
    // must come back as 0.
    f32 r = 5, g = 5, b = 5, brightness = 5, contrast = 5;
    EXPECT_FALSE(device->setGammaRamp(1, 1, 1, 0, 0));
    EXPECT_FALSE(device->getGammaRamp(r, g, b, brightness, contrast));
    EXPECT_EQ(brightness, 0.0f);
    EXPECT_EQ(contrast, 0.0f);
    device->release();
    // The test held the last reference, so the release destroys the device and clears the instance
    // pointer.
    EXPECT_EQ(CDevice::getExistingInstance(), nullptr);

    const std::string log = capture.text();
    EXPECT_NE(log.find("INF: KRV Game Engine version 0.9.5"), std::string::npos) << log;
    EXPECT_NE(log.find("Using renderer: Null Device"), std::string::npos) << log;
    EXPECT_NE(log.find("INF: Using audio: Null audio device"), std::string::npos) << log;
}

TEST_F(DeviceSDLTest, AudioTypeZeroGivesTheNullDriverToTheSoundManagerAndTheProcessors)
{
    CDeviceSDL* device = makeDevice();
    sound::IAudioDriver* first = device->getAudioDriver();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getName(), core::CString("Null audio device"));
    ASSERT_NE(device->getSoundManager(), nullptr);
    EXPECT_EQ(device->getSoundManager()->getAudioDriver(), first);

    // Both parts succeed now; the new driver replaces the old one everywhere.
    EXPECT_TRUE(device->setParameters(SDeviceCreationParameters()));
    sound::IAudioDriver* second = device->getAudioDriver();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(device->getSoundManager()->getAudioDriver(), second);
    // Replacing the video driver alone gives 10 and 11, as DriversAreReplacedWithTheirEvents
    // shows, so 12 and 13 belong to the audio part, which comes second.
    EXPECT_EQ(take(), (Events{"10", "11", "12", "13"}));
    device->release();
}

TEST_F(DeviceSDLTest, ARealDriverTypeWithoutItsDriverGivesNoDevice)
{
    struct SCase
    {
        s32 type;
        const char* message;
    };
    const SCase cases[] = {
        {VIDEO_DRIVER_OPENGL, "ERR: Could not create OpenGL driver."},
        {VIDEO_DRIVER_OPENGLES1, "ERR: OpenGLES1 driver was not compiled in."},
        {VIDEO_DRIVER_OPENGLES2, "ERR: OpenGLES2 driver was not compiled in."},
        {9, "ERR: Unable to create video driver of unknown type."},
    };
    for (const SCase& c : cases)
    {
        // A capture for each case keeps the message of one case from satisfying the check of
        // another.
        CStdoutCapture capture;
        SDeviceCreationParameters parameters;
        parameters.VideoParameters.DriverType = c.type;
        EXPECT_EQ(createDeviceSDL(parameters), nullptr) << c.type;
        // A failed creation must not leave a half-made instance behind; the next case creates a
        // device again in the same process.
        EXPECT_EQ(CDevice::getExistingInstance(), nullptr);
        const std::string log = capture.text();
        EXPECT_NE(log.find(c.message), std::string::npos) << log;
    }
}

TEST_F(DeviceSDLTest, TheDirect3DDriversRunWithoutADisplay)
{
    // Chosen by the parameters and by the setting alike; the software device draws into memory.
    struct SCase
    {
        const char* setting;
        s32 type;
        s32 driverType;
    };
    const SCase cases[] = {{"d3d9", VIDEO_DRIVER_DIRECT3D9, video::EDT_DIRECT3D9},
                           {"d3d8", VIDEO_DRIVER_DIRECT3D8, video::EDT_DIRECT3D8}};
    // Two drivers, each chosen in two ways, make four devices, one after the other.
    for (const SCase& c : cases)
        for (const bool bySetting : {false, true})
        {
            SDeviceCreationParameters parameters;
            // By setting, the parameters keep their default driver type, and the device must still
            // report the type that the setting names.
            if (bySetting)
                setenv("KRV_VIDEO_DRIVER", c.setting, 1);
            else
                parameters.VideoParameters.DriverType = c.type;
            CDevice* device = createDeviceSDL(parameters);
            // The environment belongs to the whole process, so the setting is removed before the
            // first ASSERT, which would leave the test on failure.
            unsetenv("KRV_VIDEO_DRIVER");
            ASSERT_NE(device, nullptr) << c.setting;
            EXPECT_EQ(device->getVideoParameters().DriverType, c.type);
            ASSERT_NE(device->getVideoDriver(), nullptr);
            EXPECT_EQ(device->getVideoDriver()->getDriverType(), c.driverType);
            EXPECT_TRUE(device->getVideoDriver()->beginScene(true, true, core::CColor(0xFF000000u), nullptr,
                                                             nullptr));
            EXPECT_TRUE(device->getVideoDriver()->endScene());
            device->release();
        }
}

TEST_F(DeviceSDLTest, TheSettingChoosesTheDriver)
{
    setenv("KRV_VIDEO_DRIVER", "null", 1);
    SDeviceCreationParameters parameters;
    // The parameters ask for Direct3D 9 while the setting says null. The setting wins, and the
    // device's stored parameters show the type really used.
    parameters.VideoParameters.DriverType = VIDEO_DRIVER_DIRECT3D9;
    CDevice* device = createDeviceSDL(parameters);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->getVideoParameters().DriverType, VIDEO_DRIVER_NULL);
    EXPECT_NE(device->getVideoDriver(), nullptr);
    device->release();
    unsetenv("KRV_VIDEO_DRIVER");
}

TEST_F(DeviceSDLTest, TheWindowProcedureTurnsMessagesIntoEngineEvents)
{
    CDeviceSDL* device = makeDevice();
    recorder.recordFrames = true; // no frame steps run here; the paint's render shows

    // Keys: the character, the key code and the modifiers as the message brings them.
    device->handleMessage(key(WINDOW_MESSAGE_KEY_DOWN, u'a', 'A'));
    device->handleMessage(key(WINDOW_MESSAGE_KEY_UP, u'A', 'A', true, false, false));
    device->handleMessage(key(WINDOW_MESSAGE_KEY_DOWN, 3, 'C', false, true, false));
    // 37 is a key going down and 38 one going up, followed by character/code. 'a' is 97 and 'A' is
    // 65, so the first message reads 37:97/65; S and C mark shift and control. Character 3 is what
    // Ctrl+C yields.
    EXPECT_EQ(take(), (Events{"37:97/65", "38:65/65S", "37:3/67C"}));

    // Alt+Enter, first press of the main key only; other system keys give nothing.
    SWindowMessage altEnter = key(WINDOW_MESSAGE_SYSTEM_KEY_DOWN, 13, VK_CODE_RETURN, true, false, true);
    device->handleMessage(altEnter);
    altEnter.repeat = true;
    device->handleMessage(altEnter);
    altEnter.repeat = false;
    altEnter.keypad = true;
    device->handleMessage(altEnter);
    device->handleMessage(key(WINDOW_MESSAGE_SYSTEM_KEY_DOWN, 0, 'F', false, false, true));
    // Of the four messages only the first gives an event: the second is a repeat, the third comes
    // from the keypad and the last is not Enter. The first message has shift set as well, yet the
    // text ends in A without S, so the event does not pass shift on.
    EXPECT_EQ(take(), (Events{"37:13/13A"}));

    // Mouse: moves only while visible, the wheel only while active.
    device->handleMessage(mouse(WINDOW_MESSAGE_MOUSE_MOVE, -3, 7));
    SWindowMessage wheel = mouse(WINDOW_MESSAGE_MOUSE_WHEEL, 10, 20);
    wheel.wheelDelta = -1.0f;
    device->handleMessage(wheel);
    // The recorder writes the wheel's delta times 100, so -1.0 shows as -100. Negative coordinates
    // come through unchanged.
    EXPECT_EQ(take(), (Events{"26:-3,7", "36:10,20:-100"}));

    // Minimising clears both states at once, so the move and the wheel message below are both
    // dropped.
    device->handleMessage(flag(WINDOW_MESSAGE_SIZE, true)); // minimised
    EXPECT_FALSE(device->isVisible());
    EXPECT_FALSE(device->isActive());
    device->handleMessage(mouse(WINDOW_MESSAGE_MOUSE_MOVE, 1, 1));
    device->handleMessage(wheel);
    EXPECT_EQ(take(), Events{});

    device->handleMessage(flag(WINDOW_MESSAGE_SIZE, false)); // shown again
    EXPECT_TRUE(device->isVisible());
    EXPECT_TRUE(device->isActive());
    // The size message only marks the resize as pending and sends nothing; run() deals with it
    // later.
    EXPECT_TRUE(device->isResizePending());

    // Activation: the window's, then the application's (only when it changes to inactive).
    device->handleMessage(flag(WINDOW_MESSAGE_ACTIVATE, false));
    device->handleMessage(flag(WINDOW_MESSAGE_ACTIVATE_APP, false));
    device->handleMessage(flag(WINDOW_MESSAGE_ACTIVATE_APP, false));
    EXPECT_FALSE(device->isActive());
    // Painting while inactive renders once; while active it waits for the frame step.
    device->handleMessage(message(WINDOW_MESSAGE_PAINT));
    device->handleMessage(flag(WINDOW_MESSAGE_ACTIVATE_APP, true));
    device->handleMessage(flag(WINDOW_MESSAGE_ACTIVATE, true));
    device->handleMessage(message(WINDOW_MESSAGE_PAINT));
    device->handleMessage(message(WINDOW_MESSAGE_DISPLAY_CHANGE));
    // Eight messages give six events. The second deactivation of the application changes nothing
    // and the paint while active is left to the frame step; the 20 between them is the paint while
    // inactive, and 14 answers the display change.
    EXPECT_EQ(take(), (Events{"22:0", "23:0", "20", "23:1", "22:1", "14"}));
    EXPECT_TRUE(device->isActive());

    device->release();
}

TEST_F(DeviceSDLTest, TheMouseStaysCapturedUntilTheLastButtonIsUp)
{
    CDeviceSDL* device = makeDevice();
    device->handleMessage(mouse(WINDOW_MESSAGE_BUTTON_DOWN, 1, 2, MOUSE_BUTTON_LEFT));
    // The count is static, shared by the whole class, so a test has to leave it at 0 for the next
    // one. Each press adds one and each release takes one away, whichever button it is.
    EXPECT_EQ(CDeviceSDL::getCaptureCount(), 1);
    device->handleMessage(mouse(WINDOW_MESSAGE_BUTTON_DOWN, 3, 4, MOUSE_BUTTON_RIGHT));
    EXPECT_EQ(CDeviceSDL::getCaptureCount(), 2);
    device->handleMessage(mouse(WINDOW_MESSAGE_BUTTON_UP, -5, 6, MOUSE_BUTTON_LEFT));
    EXPECT_EQ(CDeviceSDL::getCaptureCount(), 1);
    device->handleMessage(mouse(WINDOW_MESSAGE_BUTTON_UP, 7, 8, MOUSE_BUTTON_RIGHT));
    EXPECT_EQ(CDeviceSDL::getCaptureCount(), 0);
    // A release without a press does not go below 0.
    device->handleMessage(mouse(WINDOW_MESSAGE_BUTTON_UP, 9, 9, MOUSE_BUTTON_MIDDLE));
    EXPECT_EQ(CDeviceSDL::getCaptureCount(), 0);
    device->handleMessage(mouse(WINDOW_MESSAGE_BUTTON_DOWN, 0, 0, MOUSE_BUTTON_MIDDLE));
    device->handleMessage(mouse(WINDOW_MESSAGE_BUTTON_UP, 0, 0, MOUSE_BUTTON_MIDDLE));
    // Presses are 27, 28 and 29 for left, right and middle, releases 30, 31 and 32. The middle
    // release without a press (32:9,9) is still reported, although it leaves the count alone.
    EXPECT_EQ(take(), (Events{"27:1,2", "28:3,4", "30:-5,6", "31:7,8", "32:9,9", "29:0,0", "32:0,0"}));
    device->release();
}

TEST_F(DeviceSDLTest, ACloseRequestThatAHandlerTakesKeepsTheDeviceRunning)
{
    CDeviceSDL* device = makeDevice();
    CStdoutCapture capture;
    // The recorder now returns true for the close request, which stops the device from closing.
    recorder.takeCloseRequest = true;
    device->handleMessage(message(WINDOW_MESSAGE_CLOSE));
    EXPECT_FALSE(device->hasQuit());
    EXPECT_TRUE(device->run());

    recorder.takeCloseRequest = false;
    device->handleMessage(message(WINDOW_MESSAGE_CLOSE));
    EXPECT_TRUE(device->hasQuit());
    EXPECT_FALSE(device->run());
    EXPECT_FALSE(device->run());
    // Both requests are recorded as 24, the taken one too. Only the second is followed by 25, the
    // close itself.
    EXPECT_EQ(take(), (Events{"24", "24", "25"}));
    device->release();

    const std::string log = capture.text();
    EXPECT_NE(log.find("INF: SC_CLOSE command received"), std::string::npos);
    EXPECT_NE(log.find("INF: WM_DESTROY command received"), std::string::npos);
}

TEST_F(DeviceSDLTest, RunStepsFramesAndHandlesPendingResizes)
{
    CDeviceSDL* device = makeDevice();
    recorder.recordFrames = true;
    CStdoutCapture capture;

    // A size message without a window: the client area reads as nothing and is not applied.
    device->handleMessage(flag(WINDOW_MESSAGE_SIZE, false));
    const u32 start = platform::getMonotonicMilliseconds();
    // 60 milliseconds leave time for at least one update and one render. The unsigned difference
    // stays right even if the clock wraps around.
    while (platform::getMonotonicMilliseconds() - start < 60)
    {
        ASSERT_TRUE(device->run());
    }
    EXPECT_FALSE(device->isResizePending());
    const Events events = take();
    bool update = false, render = false;
    for (const std::string& e : events)
    {
        // rfind() with position 0 tests only the start of the text. Updates carry their elapsed
        // time, as in "19:16", so they are matched by prefix, while a render is just "20".
        update = update || e.rfind("19:", 0) == 0;
        render = render || e == "20";
        EXPECT_NE(e.rfind("15", 0), 0u) << "no resize event";
    }
    EXPECT_TRUE(update);
    EXPECT_TRUE(render);
    device->release();
    EXPECT_NE(capture.text().find("INF: Ignoring resize operation to (0 0)"), std::string::npos);
}

TEST_F(DeviceSDLTest, DriversAreReplacedWithTheirEvents)
{
    CDeviceSDL* device = makeDevice();
    CStdoutCapture capture;
    // Starting from the current parameters changes the size alone and keeps the driver type.
    SVideoParameters video = device->getVideoParameters();
    video.Width = 320;
    video.Height = 200;
    EXPECT_TRUE(device->setVideoParameters(video));
    ASSERT_NE(device->getVideoDriver(), nullptr);
    EXPECT_EQ(device->getVideoDriver()->getScreenSize().width, 320);
    EXPECT_EQ(take(), (Events{"10", "11"}));

    struct SAudioCase
    {
        s32 type;
        const char* message;
    };
    const SAudioCase audio[] = {
        {AUDIO_DRIVER_QT, "ERR: Qt Audio Driver was not compiled into this dll. Try another one."},
        {7, "ERR: Unable to create audio driver of unknown type."},
    };
    for (const SAudioCase& c : audio)
    {
        SAudioParameters parameters;
        parameters.DriverType = c.type;
        EXPECT_FALSE(device->setAudioParameters(parameters));
        // A refused type does not bring the previous driver back: the device is left without
        // audio.
        EXPECT_EQ(device->getAudioDriver(), nullptr);
    }
    SDeviceCreationParameters both;
    both.VideoParameters.DriverType = VIDEO_DRIVER_OPENGLES1; // refused: the audio part is not applied
    both.AudioParameters.DriverType = 7;                      // no such type
    EXPECT_FALSE(device->setParameters(both));

    EXPECT_FALSE(device->openURL(core::CString("file:///etc/passwd")));
    device->release();

    const std::string log = capture.text();
    for (const SAudioCase& c : audio)
    {
        EXPECT_NE(log.find(c.message), std::string::npos) << log;
    }
    // The loop above has already logged this message once for type 7, so the search starts at the
    // later OpenGLES1 line. Finding nothing after it shows that the audio part was never tried.
    EXPECT_EQ(log.find("Unable to create audio driver of unknown type.", log.find("OpenGLES1")),
              std::string::npos);
    EXPECT_NE(log.find("WRN: Unable to open URL: file:///etc/passwd"), std::string::npos);
}

TEST_F(DeviceSDLTest, SleepingWithThePauseKeepsTheTimerStill)
{
    CDeviceSDL* device = makeDevice();
    core::CTimer* timer = device->getTimer();
    timer->tick();
    const u32 before = timer->getTime();
    device->sleep(30, true);
    timer->tick();
    // The sleep lasts 30 milliseconds, so less than 25 on the timer means that the pause was left
    // out; the margin allows for time spent around it.
    EXPECT_LT(timer->getTime() - before, 25u);
    EXPECT_FALSE(timer->isStopped());
    device->sleep(30, false);
    timer->tick();
    // Still measured from the first reading: the second sleep runs without the pause and must add
    // its full 30 milliseconds.
    EXPECT_GE(timer->getTime() - before, 30u);
    device->release();
}

TEST_F(DeviceSDLTest, TheFirstAccessMakesTheDefaultDeviceAndOnlyOnce)
{
    CStdoutCapture capture;
    // Unlike getExistingInstance(), this accessor makes a device when there is none, but just
    // once. An earlier call in the same process could use up that one creation, which is why the
    // other tests here ask for the existing instance.
    CDevice* device = CDevice::getInstance();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(CDevice::getInstance(), device);
    EXPECT_EQ(device->getVideoParameters().DriverType, VIDEO_DRIVER_NULL);
    EXPECT_EQ(device->getVideoParameters().Width, 800);
    EXPECT_EQ(device->getVideoParameters().Height, 600);
    EXPECT_EQ(device->getVideoParameters().ColorBits, 16);
    device->release();
    // Once gone, the accessor does not make another.
    EXPECT_EQ(CDevice::getInstance(), nullptr);
}
