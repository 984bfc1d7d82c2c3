#pragma once

#include "engine/device/Device.h"
#include "engine/device/SurfacePresenter.h"
#include "engine/platform/SdlEvents.h"
#include "engine/platform/WindowMessage.h"

namespace krv::platform
{
class CWindow;
} // namespace krv::platform

namespace krv
{

CDevice* createDeviceSDL(const SDeviceCreationParameters& parameters);

// The platform device: the window, the message pump that feeds the frame step, the window
// procedure that turns window messages into engine events, display modes, full screen, the gamma
// ramp, the caption, opening a URL, and the video and audio drivers chosen by the creation
// parameters. SDL carries the window and its events.
class CDeviceSDL : public CDevice, public video::ISurfacePresenter
{
public:
    explicit CDeviceSDL(const SDeviceCreationParameters& parameters);
    ~CDeviceSDL() override;

    bool setVideoParameters(const SVideoParameters& parameters) override;
    bool setAudioParameters(const SAudioParameters& parameters) override;
    // Handles one pending window event, or, when there is none, runs one frame step. Waits for an
    // event while the window is not visible. False once the window was destroyed.
    bool run() override;
    // Destroys the window at once (its destruction message included): the next run returns false.
    void closeDevice() override;
    void setWindowCaption(const core::CStringW& caption) override;
    bool isActive() override { return m_active; }
    bool isMinimized() override;
    void hideWindow() override;
    bool setGammaRamp(f32 red, f32 green, f32 blue, f32 brightness, f32 contrast) override;
    // Brightness and contrast always read back as 0.
    bool getGammaRamp(f32& red, f32& green, f32& blue, f32& brightness, f32& contrast) override;
    // Only http and https URLs, handed to the desktop's opener; a failure is a warning.
    bool openURL(const core::CString& url) override;
    // With pauseTimer the timer stands still while the thread sleeps.
    virtual void sleep(u32 milliseconds, bool pauseTimer);

    bool present(video::CSoftwareImage* image, void* window, const core::CRect<s32>* sourceRect) override;

    // The window procedure: what one window message does, in the cases and order the window
    // system's messages are handled.
    void handleMessage(const platform::SWindowMessage& message);

    bool isVisible() const { return m_visible; }
    bool isResizePending() const { return m_resizePending; }
    bool hasQuit() const { return m_quit; }
    platform::CWindow* getWindow() const { return m_window; }
    // Mouse buttons held in the device windows (process-wide).
    static s32 getCaptureCount() { return s_captureCount; }

protected:
    bool createWindow();
    bool createVideoDriver();
    bool createAudioDriver();
    void computeWindowRect(s32& x, s32& y) const;
    void applyWindowStyle();
    void applyWindowPlacement();
    // Puts a full-screen window that the system resized back to the mode's size over the display.
    void putBackFullscreenWindow();
    bool switchToFullscreen(s32 width, s32 height, s32 bitsPerPixel);
    void applyPendingResize();
    // What follows the destruction of the window: the close event, and quit.
    void onWindowDestroyed();
    // The default processing of a close: the window goes.
    void destroyWindow();

private:
    friend CDevice* createDeviceSDL(const SDeviceCreationParameters& parameters);
    static void storeInstance(CDevice* device) { setInstance(device); }

    void dispatchMessages(const platform::SWindowMessageList& messages);
    bool sendAndRelease(CEvent* event);

    platform::CWindow* m_window = nullptr;
    bool m_visible = false;
    bool m_active = false;
    bool m_resizePending = false;
    bool m_quit = false;
    bool m_hasEvents = false;
    bool m_hasVideo = false;
    platform::CSdlEventTranslator m_translator;

    static s32 s_captureCount;
};

// The platform device, stored as the device singleton; null when it could not be made, or when
// no driver exists for a real driver type (the singleton is then left unset).
CDevice* createDeviceSDL(const SDeviceCreationParameters& parameters);

} // namespace krv
