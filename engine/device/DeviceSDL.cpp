/*
 * Runs the engine on an SDL window: opens the window, builds the audio and video drivers of the
 * requested types and turns window messages into engine events. Construction goes from display
 * modes to window to drivers, since later stages read what earlier ones stored. The program then
 * calls run repeatedly; a call either dispatches waiting messages or applies a pending resize and
 * performs one step. Message handling sets the visible, active, resize and quit flags that later
 * run calls act on. The list that routes messages by window id and the mouse capture count are
 * shared between devices.
 */
#include "engine/device/DeviceSDL.h"

#include "engine/video/opengl/OpenGLDriver.h"

#include <cstdio>
#include <new>

#include "engine/audio/AudioDriver.h"
#include "engine/audio/NullAudioDriver.h"
#include "engine/audio/OpenALAudioDriver.h"
#include "engine/audio/SoundDecoderRegistry.h"
#include "engine/core/EngineServices.h"
#include "engine/core/Event.h"
#include "engine/core/Logger.h"
#include "engine/core/Timer.h"
#include "engine/device/ApplicationFileSystem.h"
#include "engine/device/DisplayModeList.h"
#include "engine/device/Gamma.h"
#include "engine/device/MouseCursor.h"
#include "engine/device/SystemInfo.h"
#include "engine/platform/Clock.h"
#include "engine/platform/OpenUrl.h"
#include "engine/platform/SdlVideo.h"
#include "engine/platform/UserFolders.h"
#include "engine/platform/Utf8.h"
#include "engine/platform/VirtualKeys.h"
#include "engine/properties/PropertyCollection.h"
#include "engine/video/NullVideoDriver.h"
#include "engine/video/SoftwareImage.h"
#include "engine/video/VideoDriver.h"
#include "engine/video/d3d/Direct3D8Driver.h"
#include "engine/video/d3d/Direct3D9Driver.h"

namespace krv
{

// Counts mouse buttons held down, across all devices. Capture starts with a press and ends when
// the count is back at zero: left down 1, right down 2, left up 1 (still captured), right up 0
// (released).
s32 CDeviceSDL::s_captureCount = 0;

namespace
{

// The device windows by their window-system id, searched from the front when a message arrives.
struct SWindowEntry
{
    u32 windowId;
    CDeviceSDL* device;

    bool operator==(const SWindowEntry& other) const = default;
};

// The list is a function-local static, built on first use, so it does not depend on the order in
// which static objects of other source files are set up.
core::CArray<SWindowEntry>& windowList()
{
    static core::CArray<SWindowEntry> list;
    return list;
}

void logText(const char* text, s32 level)
{
    core::CLogger::instance()->log(text, level);
}

// The setting KRV_VIDEO_DRIVER (null, d3d8, d3d9, opengl) chooses the driver over what the
// program asked for, for tests and for users without the asked-for driver.
void applyDriverOverride(SVideoParameters& parameters)
{
    // An unset setting or an unknown value leaves the requested driver type as it is. Case does
    // not matter: "D3D9" works like "d3d9". Both the constructor and setVideoParameters call this,
    // so a later change of parameters cannot drop the override.
    core::CStringW value;
    if (!platform::getEnvironment("KRV_VIDEO_DRIVER", value))
    {
        return;
    }
    if (value.equalsIgnoreCase(core::CStringW(u"null")))
    {
        parameters.DriverType = VIDEO_DRIVER_NULL;
    }
    else if (value.equalsIgnoreCase(core::CStringW(u"d3d8")))
    {
        parameters.DriverType = VIDEO_DRIVER_DIRECT3D8;
    }
    else if (value.equalsIgnoreCase(core::CStringW(u"d3d9")))
    {
        parameters.DriverType = VIDEO_DRIVER_DIRECT3D9;
    }
    else if (value.equalsIgnoreCase(core::CStringW(u"opengl")))
    {
        parameters.DriverType = VIDEO_DRIVER_OPENGL;
    }
}

// The parameters carry the window handle as a pointer while the window class uses an integer id.
// This and idToHandle convert between the two without changing the value.
std::uintptr_t handleToId(void* handle)
{
    return reinterpret_cast<std::uintptr_t>(handle);
}

void* idToHandle(std::uintptr_t id)
{
    return reinterpret_cast<void*>(id);
}

} // namespace

CDeviceSDL::CDeviceSDL(const SDeviceCreationParameters& parameters) : CDevice(parameters)
{
    // Must come before createWindow, which reads the driver type to decide whether to make a
    // window at all and whether it is to serve OpenGL.
    applyDriverOverride(m_videoParameters);

    CSystemInfo* systemInfo = new CSystemInfo();
    m_systemInfo.reset(systemInfo);
    core::CLogger::instance()->log(systemInfo->getVersionText(), core::LogInfo);

    m_fileSystem.reset(new CApplicationFileSystem(m_applicationProperties.get()));

    // The event queue works without a display; the display's part only where there is one.
    m_hasEvents = platform::acquireEvents();
    m_hasVideo = platform::acquireVideo();

    // The mode list has to be filled before createWindow, because computeWindowRect centres the
    // window with the display resolution stored here. When a query for the desktop or current mode
    // fails, the matching entry of the new list is simply not set.
    video::CDisplayModeList* modes = new video::CDisplayModeList();
    m_displayModes.reset(modes);
    core::CArray<platform::SDisplayMode> found;
    platform::getDisplayModes(found);
    for (u32 i = 0; i < found.size(); ++i)
    {
        modes->addMode(found[i].width, found[i].height, found[i].bitsPerPixel);
    }
    platform::SDisplayMode mode;
    if (platform::getDesktopDisplayMode(mode))
    {
        modes->setDesktopMode(mode.width, mode.height, mode.bitsPerPixel);
    }
    if (platform::getCurrentDisplayMode(mode))
    {
        modes->setDisplayResolution(mode.width, mode.height, mode.bitsPerPixel);
    }

    // The results are not looked at here: a constructor has no return value, and the device stays
    // usable for inspection. createDeviceSDL judges success afterwards by whether a video driver
    // exists.
    createWindow();
    createAudioDriver();
    createVideoDriver();
    createSubsystems();
}

CDeviceSDL::~CDeviceSDL()
{
    // Taking the device out of the list first means dispatchMessages, which may be running for
    // another device, can no longer find a pointer to this one.
    core::CArray<SWindowEntry>& list = windowList();
    for (u32 i = 0; i < list.size(); ++i)
    {
        if (list[i].device == this)
        {
            list.erase(i);
            break;
        }
    }
    // The display has to leave full screen while the window object still exists; it is deleted
    // further down.
    if (m_window != nullptr && m_videoParameters.Fullscreen)
    {
        m_window->leaveFullscreen();
    }

    // The drivers go in the order the device core releases them, but before the window they
    // draw into and before the video system shuts down. The managers after them in that order
    // hold references on the drivers, so they go here too: a driver lives until its last holder.
    m_eventHandlers.clear();
    m_audioDriver.clear();
    m_videoDriver.clear();
    m_profileManager.clear();
    m_soundManager.clear();
    m_contentProcessors.clear();
    m_mouseCursor.clear();
    delete m_window;
    m_window = nullptr;

    // The flags record which parts were really acquired, so a release is made only for an acquire
    // that succeeded.
    if (m_hasVideo)
    {
        platform::releaseVideo();
    }
    if (m_hasEvents)
    {
        platform::releaseEvents();
    }
}

CDevice* createDeviceSDL(const SDeviceCreationParameters& parameters)
{
    CDeviceSDL* device = new (std::nothrow) CDeviceSDL(parameters);
    if (device == nullptr)
    {
        CDeviceSDL::storeInstance(nullptr);
        return nullptr;
    }
    // The driver type is read back from the device, not from the argument, because the override
    // may have changed it. With the null type the device is accepted even without a driver object.
    if (device->getVideoDriver() != nullptr || device->getVideoParameters().DriverType == VIDEO_DRIVER_NULL)
    {
        CDeviceSDL::storeInstance(device);
        return device;
    }
    // No driver for a real driver type: no device at all. Closing destroys the window at once, so
    // the run step that lets its messages through returns at once too; without a window there is
    // nothing to let through, and a run step would only wait for an event that may never come.
    const bool hadWindow = device->getWindow() != nullptr;
    device->closeDevice();
    if (hadWindow)
    {
        device->run();
    }
    device->release();
    return nullptr;
}

// ---- Window ----

void CDeviceSDL::computeWindowRect(s32& x, s32& y) const
{
    if (m_videoParameters.Fullscreen)
    {
        x = 0;
        y = 0;
        return;
    }
    // Centred on the primary display; halves truncated toward zero.
    const core::CDimension2d screen = m_displayModes->getDisplayResolution();
    // On a 1920 by 1080 display an 800 by 600 window goes to x = 560, y = 240. A window larger
    // than the display gets a negative position: 1027 wide on 1024 gives -3 / 2 = -1.
    x = (screen.width - m_videoParameters.Width) / 2;
    y = (screen.height - m_videoParameters.Height) / 2;
}

bool CDeviceSDL::createWindow()
{
    if (m_videoParameters.DriverType == VIDEO_DRIVER_NULL)
    {
        return false;
    }
    if (m_window != nullptr)
    {
        // setVideoParameters replaces the whole parameter record, handle included, and then calls
        // createWindow again. The window itself is kept, so its handle must be written back before
        // a driver is created from the parameters.
        m_videoParameters.WindowHandle = idToHandle(m_window->getNativeId());
        return true;
    }

    if (m_videoParameters.WindowHandle != nullptr)
    {
        // The program supplied this window. The flag keeps the device from restyling, centring or
        // hiding it on close, and makes run leave the message queue to the program.
        m_externalWindow = true;
        m_window = platform::CWindow::adopt(handleToId(m_videoParameters.WindowHandle));
        if (m_window == nullptr)
        {
            logText("Can't create window", core::LogError);
            return false;
        }
        s32 left = 0, top = 0, width = 0, height = 0;
        m_window->getOuterRect(left, top, width, height);
        // One -1 is enough to take both sizes from the window: a request of 800 by -1 on a 640 by
        // 480 window becomes 640 by 480, windowed. With both sizes given, the window keeps its top
        // left corner and is resized instead.
        if (m_videoParameters.Width == -1 || m_videoParameters.Height == -1)
        {
            m_videoParameters.Width = width;
            m_videoParameters.Height = height;
            m_videoParameters.Fullscreen = 0;
        }
        else
        {
            m_window->place(left, top, m_videoParameters.Width, m_videoParameters.Height);
        }
    }
    else
    {
        // Without the window system there is no window to make.
        if (!m_hasVideo)
        {
            logText("Can't register window class", core::LogError);
            return false;
        }
        const std::string caption =
            platform::toUtf8(m_applicationProperties->getStringW(core::CString("TitleCaption")).cStr());
        s32 x = 0, y = 0;
        computeWindowRect(x, y);
        m_window = platform::CWindow::create(caption.c_str(), x, y, m_videoParameters.Width,
                                             m_videoParameters.Height, m_videoParameters.Fullscreen != 0,
                                             m_videoParameters.Resizable != 0,
                                             m_videoParameters.DriverType == VIDEO_DRIVER_OPENGL);
        if (m_window == nullptr)
        {
            logText("Can't create window", core::LogError);
            return false;
        }
        // Stored so that the driver creation calls, which receive the video parameters, find the
        // new window there just as they find a supplied one.
        m_videoParameters.WindowHandle = idToHandle(m_window->getNativeId());
    }

    m_visible = true;
    m_active = true;
    // From here on messages with this window id reach the device. This is passed once per window,
    // since a second call returns early above; a second entry would survive the destructor, which
    // removes only the first match.
    windowList().pushBack(SWindowEntry{m_window->getId(), this});
    CMouseCursor* cursor = new CMouseCursor(m_window);
    m_mouseCursor.reset(cursor);
    cursor->setFullscreen(m_videoParameters.Fullscreen != 0);
    return true;
}

void CDeviceSDL::applyWindowStyle()
{
    if (m_externalWindow || m_window == nullptr)
    {
        return;
    }
    const bool fullscreen = m_videoParameters.Fullscreen != 0;
    // Runs at the start of createVideoDriver, so the window already has the style of the wanted
    // mode when the driver is made for it. An adopted window keeps the style its owner gave it.
    m_window->setStyle(fullscreen, m_videoParameters.Resizable != 0, fullscreen);
}

void CDeviceSDL::applyWindowPlacement()
{
    if (m_externalWindow || m_window == nullptr)
    {
        return;
    }
    s32 x = 0, y = 0;
    // In full screen the rectangle starts at 0, 0 with the size from the parameters. Only a
    // windowed device also has its style set again and is shown, which brings back the frame after
    // a return from full screen.
    computeWindowRect(x, y);
    m_window->place(x, y, m_videoParameters.Width, m_videoParameters.Height);
    if (!m_videoParameters.Fullscreen)
    {
        m_window->setStyle(false, m_videoParameters.Resizable != 0, false);
        m_window->show();
    }
}

void CDeviceSDL::putBackFullscreenWindow()
{
    applyWindowPlacement();
    if (m_externalWindow || m_window == nullptr || m_videoParameters.DriverType != VIDEO_DRIVER_OPENGL)
    {
        return;
    }
    // A full-screen window keeps the mode's size only as long as the system leaves it so: a bare
    // X server lets any client resize it, and the window then shows part of the frame drawn for
    // the mode, with the pointer hitting beside what is drawn. Placing it does not reach a window
    // that is full screen, so it leaves full screen and enters it again, over the display.
    m_window->leaveFullscreen();
    // The size comes from the parameters and not from the window, whose current size is the very
    // thing being corrected.
    switchToFullscreen(m_videoParameters.Width, m_videoParameters.Height, m_videoParameters.ColorBits);
}

bool CDeviceSDL::switchToFullscreen(s32 width, s32 height, s32 bitsPerPixel)
{
    // Without a window the result is FULLSCREEN_NO_WINDOW, which ends in the default case below.
    // The Fullscreen flag is set only on success; a failure logs a message and leaves the flag as
    // it was.
    const platform::EFullscreenResult result = m_window != nullptr
                                                   ? m_window->enterFullscreen(width, height, bitsPerPixel)
                                                   : platform::FULLSCREEN_NO_WINDOW;
    switch (result)
    {
        case platform::FULLSCREEN_OK:
            m_videoParameters.Fullscreen = 1;
            return true;
        case platform::FULLSCREEN_BAD_MODE:
            logText("Switch to fullscreen: The graphics mode is not supported.", core::LogError);
            break;
        case platform::FULLSCREEN_FAILED:
            logText("Switch to fullscreen: The display driver failed the specified graphics mode.",
                    core::LogError);
            break;
        default:
            logText("An unknown error occured while changing to fullscreen.", core::LogError);
            break;
    }
    return false;
}

// ---- Drivers ----

bool CDeviceSDL::createVideoDriver()
{
    applyWindowStyle();

    video::IVideoDriver* driver = nullptr;
    switch (m_videoParameters.DriverType)
    {
        case VIDEO_DRIVER_NULL:
        {
            driver =
                video::createNullDriver(core::CDimension2d(m_videoParameters.Width, m_videoParameters.Height),
                                        m_videoParameters.ColorBits, m_fileSystem.get());
            // A dynamic_cast of a null pointer gives null, so a failed creation skips the timer
            // here and is caught by the common test after the switch.
            if (auto* nullDriver = dynamic_cast<video::CNullVideoDriver*>(driver))
            {
                nullDriver->setTimer(m_timer.get());
            }
            break;
        }
        case VIDEO_DRIVER_DIRECT3D8:
            driver = video::createDirect3D8Driver(m_videoParameters, m_fileSystem.get());
            if (driver == nullptr)
            {
                logText("Could not create DIRECT3D8 Driver.", core::LogError);
            }
            else if (auto* core = dynamic_cast<video::CNullVideoDriver*>(driver))
            {
                core->setTimer(m_timer.get());
            }
            break;
        case VIDEO_DRIVER_DIRECT3D9:
            driver = video::createDirect3D9Driver(m_videoParameters, m_fileSystem.get());
            if (driver == nullptr)
            {
                logText("Could not create DIRECT3D9 Driver.", core::LogError);
            }
            else if (auto* core = dynamic_cast<video::CNullVideoDriver*>(driver))
            {
                core->setTimer(m_timer.get());
            }
            break;
        case VIDEO_DRIVER_OPENGL:
            // OpenGL needs the display switched by the device before its driver is created. The
            // Direct3D cases make no such call; their drivers get the full-screen wish through the
            // parameters they are given.
            if (m_videoParameters.Fullscreen)
            {
                switchToFullscreen(m_videoParameters.Width, m_videoParameters.Height,
                                   m_videoParameters.ColorBits);
            }
            driver = video::createOpenGLDriver(m_videoParameters, m_fileSystem.get());
            // A null driver casts to null as well, so a failed creation lands in the branch that
            // logs the error.
            if (auto* openGl = dynamic_cast<video::COpenGLDriver*>(driver))
            {
                openGl->setTimer(m_timer.get());
            }
            else
            {
                logText("Could not create OpenGL driver.", core::LogError);
            }
            break;
        case VIDEO_DRIVER_OPENGLES1:
            logText("OpenGLES1 driver was not compiled in.", core::LogError);
            break;
        case VIDEO_DRIVER_OPENGLES2:
            logText("OpenGLES2 driver was not compiled in.", core::LogError);
            break;
        default:
            logText("Unable to create video driver of unknown type.", core::LogError);
            break;
    }
    if (driver == nullptr)
    {
        return false;
    }
    m_videoDriver.reset(driver);

    // The window is placed and shown, and the driver stored in the device, before the creation
    // event goes out, so a handler that asks the device for its video driver finds the new one.
    applyWindowPlacement();
    m_visible = true;
    m_active = true;
    sendAndRelease(new CEventSystemDeviceVideoDriverCreate(driver));
    return true;
}

bool CDeviceSDL::createAudioDriver()
{
    CSoundDecoderRegistry* decoders = CEngineServices::instance().getSoundDecoderRegistry();
    sound::IAudioDriver* driver = nullptr;
    switch (m_audioParameters.DriverType)
    {
        case AUDIO_DRIVER_NULL:
            driver =
                new (std::nothrow) sound::CNullAudioDriver(m_audioParameters, m_fileSystem.get(), decoders);
            break;
        case AUDIO_DRIVER_OPENAL:
            driver = sound::createOpenALAudioDriver(m_audioParameters, m_fileSystem.get(), decoders);
            if (driver == nullptr)
            {
                logText("Could not create OpenAL Audio Driver.", core::LogError);
            }
            break;
        case AUDIO_DRIVER_QT:
            logText("Qt Audio Driver was not compiled into this dll. Try another one.", core::LogError);
            break;
        default:
            logText("Unable to create audio driver of unknown type.", core::LogError);
            break;
    }
    // Reached with null for a type that is not built in, an unknown type or a failed creation. The
    // device then goes on without an audio driver, as createDeviceSDL checks only the video side.
    if (driver == nullptr)
    {
        return false;
    }
    core::CLogger::instance()->log(core::CString("Using audio: ") + driver->getName(), core::LogInfo);
    m_audioDriver.reset(driver);
    sendAndRelease(new CEventSystemDeviceAudioDriverCreate(driver));
    // Registered as a handler after its creation was announced. setAudioParameters undoes this
    // with removeEventHandler before it lets the driver go.
    addEventHandler(driver, EVENT_PRIORITY_AUDIO_DRIVER);
    return true;
}

bool CDeviceSDL::setVideoParameters(const SVideoParameters& parameters)
{
    // The former parameters are needed further down to see whether the device is coming out of
    // full screen. The copy must be made before the assignment overwrites them.
    const SVideoParameters old = m_videoParameters;
    m_videoParameters = parameters;
    applyDriverOverride(m_videoParameters);

    if (m_mouseCursor)
    {
        m_mouseCursor->setFullscreen(m_videoParameters.Fullscreen != 0);
    }
    if (m_videoDriver)
    {
        // The release event is sent while the driver still exists, so handlers can give up what
        // they made with it. Only then does the device drop its own hold.
        sendAndRelease(new CEventSystemDeviceVideoDriverRelease());
        m_videoDriver.clear();
    }
    // Only the step from full screen to windowed needs this. It comes before createVideoDriver,
    // which styles and places the window for the new mode.
    if (old.Fullscreen && !m_videoParameters.Fullscreen && m_window != nullptr)
    {
        m_window->leaveFullscreen();
    }
    if (m_videoParameters.Fullscreen && m_videoParameters.DesktopSizeInFullscreen)
    {
        // The requested size is replaced by the desktop's, so an 800 by 600 request on a 1920 by
        // 1080 desktop continues as 1920 by 1080. This has to precede createVideoDriver, which
        // uses the size for the mode switch and the driver.
        const core::CDimension2d desktop = m_displayModes->getDesktopSize();
        m_videoParameters.Width = desktop.width;
        m_videoParameters.Height = desktop.height;
    }

    createWindow();
    // Failure does not bring the former state back: the new parameters stay in force and the
    // device has no video driver until a later call succeeds.
    const bool result = createVideoDriver();
    if (m_window != nullptr)
    {
        m_window->raise();
    }
    return result;
}

bool CDeviceSDL::setAudioParameters(const SAudioParameters& parameters)
{
    // The new parameters are stored even when no driver can be made from them; the old driver is
    // gone by then, and false is returned. The order below is announce, unregister, release, so
    // the driver is still alive while handlers hear of its end.
    m_audioParameters = parameters;
    if (m_audioDriver)
    {
        sendAndRelease(new CEventSystemDeviceAudioDriverRelease());
        removeEventHandler(m_audioDriver.get());
        m_audioDriver.clear();
    }
    return createAudioDriver();
}

// ---- Main loop ----

bool CDeviceSDL::run()
{
    // Once the quit flag is set the call returns false before touching timer, messages or drivers,
    // which is how the program's loop learns that it should end.
    if (m_quit)
    {
        return false;
    }
    m_timer->tick();

    if (!m_externalWindow)
    {
        // Visible: take what is pending and go on; hidden or minimised: wait for the next event.
        platform::SWindowMessageList messages;
        if (m_hasEvents && platform::takeWindowMessages(m_translator, !m_visible, messages))
        {
            // A call that found messages does no step, so waiting messages are worked off first
            // and frames are made only when the queue is empty. Returning true even after a close
            // is fine: the next call sees the quit flag.
            dispatchMessages(messages);
            return true;
        }
    }

    applyPendingResize();

    // An own window must be visible to update. An inactive device updates only when it may run in
    // the background and is windowed; a full-screen one pauses until it is active again.
    const bool update =
        (m_externalWindow || m_visible) && (m_active || (m_runInBackground && !m_videoParameters.Fullscreen));
    // The frame step reads the pointer before its events; the device core's step leaves that to
    // the platform part, which alone knows the cursor class.
    if (update && m_mouseCursor)
    {
        m_mouseCursor->updatePosition();
    }
    // An inactive device gets 200 in place of its configured steps. A visible window in the
    // background with m_runInBackground set, for example, still updates, but with 200, 200 and
    // 200.
    step(update, update, m_active ? m_minUpdateStep : 200, m_active ? m_fixedUpdateStep : 200, 200);

    if (!m_externalWindow)
    {
        // Gives the processor up between calls: 20 ms when idle or inactive, 1 ms when a minimum
        // step is set. An active device with a minimum step of 0 does not sleep and runs as fast
        // as it can. With an adopted window the pacing is left to the program.
        if (!update || !m_active)
        {
            platform::sleepMilliseconds(20);
        }
        else if (m_minUpdateStep != 0)
        {
            platform::sleepMilliseconds(1);
        }
    }
    return true;
}

void CDeviceSDL::dispatchMessages(const platform::SWindowMessageList& messages)
{
    for (u32 i = 0; i < messages.count; ++i)
    {
        // Messages taken by one device's run may belong to another device's window, so they go
        // through the shared list. An id that is not in the list, such as that of a window already
        // gone, is dropped silently.
        const platform::SWindowMessage& message = messages.items[i];
        if (message.windowId == 0)
        {
            // Messages of no window (a quit signal, a display change) are this device's.
            handleMessage(message);
            continue;
        }
        const core::CArray<SWindowEntry>& list = windowList();
        for (u32 k = 0; k < list.size(); ++k)
        {
            if (list[k].windowId == message.windowId)
            {
                list[k].device->handleMessage(message);
                // Leaving the loop right after the call also means that a handler which changes
                // the list cannot upset the walk through it.
                break;
            }
        }
    }
}

void CDeviceSDL::applyPendingResize()
{
    // Without a video driver the flag stays set, so a size change that arrives meanwhile is
    // applied once a driver exists.
    if (!m_resizePending || !m_videoDriver)
    {
        return;
    }
    s32 width = 0, height = 0;
    if (m_window != nullptr)
    {
        m_window->getClientSize(width, height);
    }
    char line[128];
    // A missing window leaves both sizes at 0 and ends here as well. The request is then used up:
    // the flag is cleared below and the driver keeps its former size.
    if (width < 2 || height < 2)
    {
        std::snprintf(line, sizeof line, "Ignoring resize operation to (%ld %ld)", static_cast<long>(width),
                      static_cast<long>(height));
        logText(line, core::LogInfo);
    }
    else
    {
        core::CDimension2d size(width, height);
        // If a window in an 800 by 600 full-screen mode reports 640 by 480, it is put back and the
        // driver and the event get 800 by 600. The log line still shows the reported 640 by 480.
        if (m_videoParameters.Fullscreen &&
            (width != m_videoParameters.Width || height != m_videoParameters.Height))
        {
            putBackFullscreenWindow();
            size = core::CDimension2d(m_videoParameters.Width, m_videoParameters.Height);
        }
        std::snprintf(line, sizeof line, "Resizing window (%ld %ld)", static_cast<long>(width),
                      static_cast<long>(height));
        logText(line, core::LogInfo);
        m_videoDriver->onScreenResize(size);
        sendAndRelease(new CEventSystemDeviceResize(size.width, size.height));
    }
    m_resizePending = false;
}

bool CDeviceSDL::sendAndRelease(CEvent* event)
{
    // The result has to be fetched before release, which may destroy the event. Callers pass a
    // newly made event and must not use it afterwards; the result tells whether some handler dealt
    // with it.
    const bool handled = sendEvent(event);
    event->release();
    return handled;
}

// ---- The window procedure ----

void CDeviceSDL::onWindowDestroyed()
{
    logText("WM_DESTROY command received", core::LogInfo);
    sendAndRelease(new CEventSystemFlowClose());
    // From now on run returns false and destroyWindow does nothing, so a later closeDevice does
    // not send the close event again.
    m_quit = true;
}

void CDeviceSDL::destroyWindow()
{
    if (m_quit)
    {
        return;
    }
    // The window object itself lives until the device goes (the cursor and the drivers stand on
    // it); it only leaves the screen. A window the device adopted is not its to hide.
    if (m_window != nullptr && !m_externalWindow)
    {
        m_window->hide();
    }
    onWindowDestroyed();
}

void CDeviceSDL::handleMessage(const platform::SWindowMessage& message)
{
    // A capture the window lost without its buttons coming up (another program took it) ends the
    // count.
    if (m_window != nullptr && !m_window->hasMouseCapture() && s_captureCount > 0)
    {
        s_captureCount = 0;
    }

    switch (message.kind)
    {
        case platform::WINDOW_MESSAGE_CLOSE:
            logText("SC_CLOSE command received", core::LogInfo);
            // The program may keep the window open by handling the request, for instance to ask
            // about unsaved work. Only an unhandled request closes it.
            if (!sendAndRelease(new CEventSystemFlowCloseRequest()))
            {
                destroyWindow();
            }
            break;

        case platform::WINDOW_MESSAGE_SIZE:
            if (message.minimized)
            {
                // Clearing the visible flag makes the next run call wait for an event instead of
                // polling, and stops updates until the window is restored.
                m_visible = false;
                m_active = false;
            }
            else
            {
                m_visible = true;
                m_active = true;
                // The size is only noted here. As run handles waiting messages before resizing, a
                // drag that produces many size messages in a row leads to one driver resize, with
                // the size the window has by then.
                m_resizePending = true;
            }
            break;

        case platform::WINDOW_MESSAGE_ACTIVATE:
            sendAndRelease(new CEventSystemFlowWindowActivate(message.active));
            break;

        case platform::WINDOW_MESSAGE_PAINT:
            // An active device draws from its regular steps. An inactive window that needs
            // repainting gets a single render event instead, as its steps come at the slower rate
            // or not at all.
            if (!m_videoParameters.Fullscreen && m_videoDriver && !m_active)
            {
                sendAndRelease(new CEventSystemFlowRender());
            }
            break;

        case platform::WINDOW_MESSAGE_ACTIVATE_APP:
            if (message.active)
            {
                m_active = true;
                if (m_videoParameters.Fullscreen && m_videoParameters.DriverType == VIDEO_DRIVER_OPENGL &&
                    m_videoDriver)
                {
                    // The display was given back on deactivation, so the mode is entered again
                    // with the size and depth the driver is working with. Only OpenGL is handled
                    // here, matching the switch made in createVideoDriver.
                    const core::CDimension2d& size = m_videoDriver->getScreenSize();
                    switchToFullscreen(size.width, size.height, m_videoDriver->getBitsPerPixel());
                }
                sendAndRelease(new CEventSystemFlowAppActivate(true));
                logText("Application activated.", core::LogInfo);
            }
            else if (m_active)
            {
                // Reached only when the device was still active, so a repeated deactivation
                // message sends no second event. Leaving full screen hands the display to the
                // other program.
                m_active = false;
                if (m_videoParameters.Fullscreen && m_videoParameters.DriverType == VIDEO_DRIVER_OPENGL &&
                    m_window != nullptr)
                {
                    m_window->leaveFullscreen();
                }
                sendAndRelease(new CEventSystemFlowAppActivate(false));
                logText("Application deactivated.", core::LogInfo);
            }
            break;

        case platform::WINDOW_MESSAGE_DISPLAY_CHANGE:
        {
            platform::SDisplayMode mode;
            platform::getDesktopDisplayMode(mode);
            sendAndRelease(new CEventSystemDeviceDisplayChange(mode.bitsPerPixel, mode.width, mode.height));
            break;
        }

        case platform::WINDOW_MESSAGE_KEY_DOWN:
            sendAndRelease(new CEventInputKeyDown(message.character, message.keyCode, message.shift,
                                                  message.control, message.alt));
            break;

        case platform::WINDOW_MESSAGE_KEY_UP:
            // The modifiers are those at the key's release (the message carries them).
            sendAndRelease(new CEventInputKeyUp(message.character, message.keyCode, message.shift,
                                                message.control, message.alt));
            break;

        case platform::WINDOW_MESSAGE_SYSTEM_KEY_DOWN:
            // Alt with the main Enter key, first press only; every other system key is left to
            // the window system.
            if (message.keyCode == platform::VK_CODE_RETURN && message.alt && !message.repeat &&
                !message.keypad)
            {
                // Sent as an ordinary key press with Alt set, so the program can react to
                // Alt+Enter in its normal key handling. Ignoring repeats keeps a held key from
                // triggering the reaction again and again.
                sendAndRelease(new CEventInputKeyDown(13, 13, false, false, true));
            }
            break;

        case platform::WINDOW_MESSAGE_MOUSE_MOVE:
            if (m_visible)
            {
                sendAndRelease(new CEventInputMouseMove(message.x, message.y));
            }
            break;

        case platform::WINDOW_MESSAGE_BUTTON_DOWN:
            ++s_captureCount;
            if (m_window != nullptr)
            {
                // Capture keeps the mouse messages coming while a button is held and the pointer
                // leaves the window, so the matching button release is not missed.
                m_window->captureMouse(true);
            }
            switch (message.button)
            {
                case platform::MOUSE_BUTTON_LEFT:
                    sendAndRelease(new CEventInputMouseLeftDown(message.x, message.y));
                    break;
                case platform::MOUSE_BUTTON_RIGHT:
                    sendAndRelease(new CEventInputMouseRightDown(message.x, message.y));
                    break;
                case platform::MOUSE_BUTTON_MIDDLE:
                    sendAndRelease(new CEventInputMouseMiddleDown(message.x, message.y));
                    break;
            }
            break;

        case platform::WINDOW_MESSAGE_BUTTON_UP:
            --s_captureCount;
            if (s_captureCount < 1)
            {
                // The count is kept from going below zero: a release whose press was not seen, or
                // came before the count was reset, would otherwise make it -1, and the next press
                // would bring it only to 0.
                s_captureCount = 0;
                if (m_window != nullptr)
                {
                    m_window->captureMouse(false);
                }
            }
            switch (message.button)
            {
                case platform::MOUSE_BUTTON_LEFT:
                    sendAndRelease(new CEventInputMouseLeftUp(message.x, message.y));
                    break;
                case platform::MOUSE_BUTTON_RIGHT:
                    sendAndRelease(new CEventInputMouseRightUp(message.x, message.y));
                    break;
                case platform::MOUSE_BUTTON_MIDDLE:
                    sendAndRelease(new CEventInputMouseMiddleUp(message.x, message.y));
                    break;
            }
            break;

        case platform::WINDOW_MESSAGE_MOUSE_WHEEL:
            if (isActive())
            {
                sendAndRelease(new CEventInputMouseWheel(message.x, message.y, message.wheelDelta));
            }
            break;

        case platform::WINDOW_MESSAGE_NONE:
            break;
    }
}

// ---- Other operations ----

void CDeviceSDL::closeDevice()
{
    // The quit flag is set through destroyWindow and so only when there is a window.
    // createDeviceSDL relies on this when it skips the run step for a device without one.
    CDevice::closeDevice();
    if (m_window != nullptr)
    {
        destroyWindow();
    }
}

void CDeviceSDL::setWindowCaption(const core::CStringW& caption)
{
    if (m_window != nullptr)
    {
        m_window->setCaption(platform::toUtf8(caption.cStr()));
    }
}

bool CDeviceSDL::isMinimized()
{
    return m_window != nullptr && m_window->isMinimized();
}

void CDeviceSDL::hideWindow()
{
    // Unlike destroyWindow, this hides an adopted window too, and neither sends a close event nor
    // ends the main loop.
    if (m_window != nullptr)
    {
        m_window->hide();
    }
}

bool CDeviceSDL::setGammaRamp(f32 red, f32 green, f32 blue, f32 brightness, f32 contrast)
{
    // One table of 256 entries for each colour channel. The gamma differs per channel, while
    // brightness and contrast are shared by all three. Without a window the result is false.
    u16 ramps[3][256];
    computeGammaRamp(ramps[0], red, brightness, contrast);
    computeGammaRamp(ramps[1], green, brightness, contrast);
    computeGammaRamp(ramps[2], blue, brightness, contrast);
    return m_window != nullptr && m_window->setGammaRamp(ramps[0], ramps[1], ramps[2]);
}

bool CDeviceSDL::getGammaRamp(f32& red, f32& green, f32& blue, f32& brightness, f32& contrast)
{
    // Brightness and contrast are not worked out from the ramps and are reported as 0. They are
    // set even when the call fails, whereas the three gamma values are written only on success.
    brightness = 0.0f;
    contrast = 0.0f;
    u16 ramps[3][256];
    if (m_window == nullptr || !m_window->getGammaRamp(ramps[0], ramps[1], ramps[2]))
    {
        return false;
    }
    red = computeGammaFromRamp(ramps[0]);
    green = computeGammaFromRamp(ramps[1]);
    blue = computeGammaFromRamp(ramps[2]);
    return true;
}

bool CDeviceSDL::openURL(const core::CString& url)
{
    if (platform::openUrl(url.cStr()))
    {
        return true;
    }
    core::CLogger::instance()->log(core::CString("Unable to open URL: ") + url.cStr(), core::LogWarning);
    return false;
}

void CDeviceSDL::sleep(u32 milliseconds, bool pauseTimer)
{
    // The timer is stopped so that the time slept does not count as elapsed engine time. A timer
    // that is already stopped takes the plain path below; starting it afterwards would undo a
    // pause made by someone else.
    if (pauseTimer && m_timer && !m_timer->isStopped())
    {
        m_timer->stop();
        platform::sleepMilliseconds(milliseconds);
        m_timer->start();
        return;
    }
    platform::sleepMilliseconds(milliseconds);
}

bool CDeviceSDL::present(video::CSoftwareImage* image, void* window, const core::CRect<s32>* sourceRect)
{
    if (image == nullptr || m_window == nullptr)
    {
        return false;
    }
    // Only the device's own window can be drawn into.
    if (window != nullptr && handleToId(window) != m_window->getNativeId())
    {
        return false;
    }
    const core::CDimension2d& size = image->getSize();
    // The area is x, y, width and height, while the rectangle holds two corners: (10, 20) to (110,
    // 70) becomes 10, 20, 100, 50. Without a rectangle the whole image is shown.
    s32 area[4] = {0, 0, size.width, size.height};
    if (sourceRect != nullptr)
    {
        area[0] = sourceRect->x1;
        area[1] = sourceRect->y1;
        area[2] = sourceRect->x2 - sourceRect->x1;
        area[3] = sourceRect->y2 - sourceRect->y1;
    }
    return m_window->presentPixels(image->getData(), size.width, size.height,
                                   static_cast<s32>(image->getPitch()),
                                   static_cast<s32>(image->getBitsPerPixel()), image->getRedMask(),
                                   image->getGreenMask(), image->getBlueMask(), image->getAlphaMask(), area);
}

} // namespace krv
