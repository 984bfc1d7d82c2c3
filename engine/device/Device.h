#pragma once

#include "engine/core/Array.h"
#include "engine/core/EventHandler.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/device/DeviceParameters.h"
#include "engine/device/OwnedObject.h"

// The classes the device owns or hands out. Their own headers bring them; the device only holds
// them and frees them through COwnedObject.
namespace krv
{
class CEvent;
class CMouseCursor;
class CProfileManager;
class CPropertyCollection;
class CSystemInfo;
} // namespace krv

namespace krv::core
{
class CTaskScheduler;
class CTimer;
} // namespace krv::core

namespace krv::io
{
class CVirtualFileSystem;
} // namespace krv::io

namespace krv::content
{
class CContentManager;
class CContentProcessorsManager;
} // namespace krv::content

namespace krv::scene
{
class CSceneManager;
} // namespace krv::scene

namespace krv::sound
{
class CSoundManager;
class IAudioDriver;
} // namespace krv::sound

namespace krv::video
{
class CDisplayModeList;
class IVideoDriver;
} // namespace krv::video

namespace krv
{

// A registered handler and its priority. The registry keeps no reference on the handler.
struct SDeviceEventHandler
{
    IEventHandler* handler;
    s32 priority;

    bool operator<(const SDeviceEventHandler& other) const { return priority < other.priority; }
};

// The application object: one per process. It owns the drivers, the timer, the file system and the
// managers that hang off them, and turns elapsed time into update and render events for the
// registered handlers. This is the platform-independent part; the platform device derives from it
// and supplies the window, the message pump and the creation of the drivers.
class CDevice : public IEventHandler
{
public:
    explicit CDevice(const SDeviceCreationParameters& parameters);
    ~CDevice() override;

    CDevice(const CDevice&) = delete;
    CDevice& operator=(const CDevice&) = delete;

    // The device, made on the first call with the default creation parameters. No reference is
    // added for the caller. Null when the device could not be made.
    // The device, made with the default parameters on the first call; no reference is added.
    static CDevice* getInstance();
    // The device if one exists, without making one.
    static CDevice* getExistingInstance() { return s_instance; }

    // Defaults, then the current video parameters of the device (when there is one).
    static void copyCreationParameters(SDeviceCreationParameters& parameters);

    // The video part, and only when that succeeded the audio part; true when both did.
    bool setParameters(const SDeviceCreationParameters& parameters);

    // The least time between two updates and the longest single update, in milliseconds. 0 is
    // stored as 1.
    void setMinUpdateStep(u32 milliseconds);
    void setFixedUpdateStep(u32 milliseconds);
    u32 getMinUpdateStep() const { return m_minUpdateStep; }
    u32 getFixedUpdateStep() const { return m_fixedUpdateStep; }

    // Keep updating while the window is inactive (windowed mode only).
    void setRunInBackground(bool run) { m_runInBackground = run; }

    // The owned objects; no reference is added.
    const SVideoParameters& getVideoParameters() const { return m_videoParameters; }
    CPropertyCollection* getApplicationProperties() const { return m_applicationProperties.get(); }
    io::CVirtualFileSystem* getFileSystem() const { return m_fileSystem.get(); }
    core::CTimer* getTimer() const { return m_timer.get(); }
    CMouseCursor* getMouseCursor() const { return m_mouseCursor.get(); }
    video::CDisplayModeList* getDisplayModeList() const { return m_displayModes.get(); }
    video::IVideoDriver* getVideoDriver() const { return m_videoDriver.get(); }
    sound::CSoundManager* getSoundManager() const { return m_soundManager.get(); }
    sound::IAudioDriver* getAudioDriver() const { return m_audioDriver.get(); }
    CProfileManager* getProfileManager() const { return m_profileManager.get(); }

    // One frame step. With update, sends the updates due since the last one (at most maxLag
    // milliseconds are made up, in updates of at most fixedStep, none before minStep has passed)
    // and then a render event; without update, only a render event when render is set. Neither
    // stops the timer.
    void step(bool update, bool render, u32 minStep, u32 fixedStep, u32 maxLag);

    // ---- Event handler ----

    // The device takes no event itself.
    bool onEvent(CEvent* event) override;
    bool propagateUp(s32 phase, CEvent* event) override;
    // Walks the registered handlers in priority order, each only when its category mask shares a
    // bit with the event's, until one takes the event.
    bool propagateDown(s32 phase, CEvent* event) override;

    // ---- Operations the platform device supplies ----

    [[nodiscard]] virtual bool setVideoParameters(const SVideoParameters& parameters);
    [[nodiscard]] virtual bool setAudioParameters(const SAudioParameters& parameters);
    // One pass of the main loop; false once the application should end.
    virtual bool run();
    virtual void closeDevice();

    // False for a null handler or one already registered (at whatever priority). The list is
    // re-sorted by priority on each registration, so equal priorities do not keep their order.
    virtual bool addEventHandler(IEventHandler* handler, s32 priority);
    // Removes the first entry of the handler, keeping the order of the others.
    virtual void removeEventHandler(IEventHandler* handler);
    // The registered handlers in the order events reach them: by priority.
    const core::CArray<SDeviceEventHandler>& getEventHandlers() const { return m_eventHandlers; }

    // New objects with one reference for the caller, not registered as handlers; null on failure.
    virtual content::CContentManager* createContentManager();
    virtual scene::CSceneManager* createSceneManager();
    virtual core::CTaskScheduler* createTaskScheduler();

    virtual void setWindowCaption(const core::CStringW& caption);
    virtual bool isActive();
    virtual bool isMinimized();
    virtual void hideWindow();
    virtual bool isFullscreen();
    virtual bool setGammaRamp(f32 red, f32 green, f32 blue, f32 brightness, f32 contrast);
    virtual bool getGammaRamp(f32& red, f32& green, f32& blue, f32& brightness, f32& contrast);
    virtual bool openURL(const core::CString& url);

protected:
    // The platform creation function stores the device it made; the destructor clears it.
    static void setInstance(CDevice* device);

    // Every event of the device and its platform part goes this way: the device's own onEvent,
    // then, when that did not take it, the registered handlers with phase 1.
    bool sendEvent(CEvent* event);

    // The last step of the platform device's construction, after its file system, window and
    // drivers: the profile manager, the content processors manager (priority -1), the sound
    // manager (priority 1), and the update clock set to the timer's time.
    void createSubsystems();

    bool isRegistered(const IEventHandler* handler) const;

    SVideoParameters m_videoParameters;
    SAudioParameters m_audioParameters;
    const char* m_version = EngineVersion;
    COwnedObject<CPropertyCollection> m_applicationProperties;
    COwnedObject<io::CVirtualFileSystem> m_fileSystem;
    COwnedObject<core::CTimer> m_timer;
    COwnedObject<CMouseCursor> m_mouseCursor;
    COwnedObject<CSystemInfo> m_systemInfo;
    COwnedObject<content::CContentProcessorsManager> m_contentProcessors;
    COwnedObject<video::CDisplayModeList> m_displayModes;
    COwnedObject<video::IVideoDriver> m_videoDriver;
    COwnedObject<sound::CSoundManager> m_soundManager;
    COwnedObject<sound::IAudioDriver> m_audioDriver;
    COwnedObject<CProfileManager> m_profileManager;
    u32 m_minUpdateStep = 5;
    u32 m_fixedUpdateStep = 15;
    // Timer time up to which updates were sent.
    u32 m_lastUpdateTime = 0;
    // The window came with the creation parameters: no message pump, no style changes.
    bool m_externalWindow = false;
    bool m_runInBackground = false;
    core::CArray<SDeviceEventHandler> m_eventHandlers;

private:
    void sendUpdate(u32 elapsedMs);
    void sendRender();

    static CDevice* s_instance;
};

} // namespace krv
