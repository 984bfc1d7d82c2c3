#include "engine/device/Device.h"

#include "engine/device/DeviceSDL.h"

#include <new>

#include "engine/audio/AudioDriver.h"
#include "engine/audio/SoundManager.h"
#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/content/ProfileManager.h"
#include "engine/core/EngineServices.h"
#include "engine/core/Event.h"
#include "engine/core/Logger.h"
#include "engine/core/Timer.h"
#include "engine/device/EngineContentProcessors.h"
#include "engine/io/VirtualFileSystem.h"
#include "engine/particles/ParticleRegistration.h"
#include "engine/platform/Clock.h"
#include "engine/platform/MemoryPolicy.h"
#include "engine/properties/PropertyCollection.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TaskScheduler.h"
#include "engine/ui/UiRegistration.h"
#include "engine/video/VideoDriver.h"

namespace krv
{

CDevice* CDevice::s_instance = nullptr;

CDevice::CDevice(const SDeviceCreationParameters& parameters)
    : m_videoParameters(parameters.VideoParameters), m_audioParameters(parameters.AudioParameters)
{
    setCategoryMask(0xFFFFFFFFu);
    // Each scene's pictures go back to the system when the scene lets them go, rather than staying
    // with the allocator as free space that raises the run's peak.
    platform::keepLargeBlocksInOwnMappings();
    platform::shareOneHeapBetweenThreads();

    // The game overwrites these before it asks for the user folders or makes the window.
    m_applicationProperties.reset(new CPropertyCollection());
    m_applicationProperties->setStringW("PublisherName", u"KRV");
    m_applicationProperties->setStringW("TitleName", u"KRV Title");
    m_applicationProperties->setStringW("TitleCaption", u"KRV Title");

    // The display-mode list is made empty here by the platform device, which owns its class and
    // fills it from the display.
    m_timer.reset(new core::CTimer(&platform::getMonotonicMilliseconds));

    core::CLogger::instance()->log(core::CString("KRV Game Engine version ") + m_version, core::LogInfo);
}

CDevice::~CDevice()
{
    // Handlers are not told: the registry simply forgets them.
    m_eventHandlers.clear();
    m_audioDriver.clear();
    m_videoDriver.clear();
    m_profileManager.clear();
    m_soundManager.clear();
    m_contentProcessors.clear();
    m_fileSystem.clear();
    m_systemInfo.clear();
    m_mouseCursor.clear();
    m_displayModes.clear();
    m_timer.clear();
    m_applicationProperties.clear();
    if (s_instance == this)
    {
        s_instance = nullptr;
    }
}

CDevice* CDevice::getInstance()
{
    // Only the first call makes a device: when that fails there is none, and later calls do not
    // try again. The platform device stores itself as the instance.
    static bool s_madeOnce = false;
    if (s_instance == nullptr && !s_madeOnce)
    {
        s_madeOnce = true;
        createDeviceSDL(SDeviceCreationParameters());
    }
    return s_instance;
}

void CDevice::setInstance(CDevice* device)
{
    s_instance = device;
}

void CDevice::copyCreationParameters(SDeviceCreationParameters& parameters)
{
    parameters.setDefaults();
    if (CDevice* device = getExistingInstance())
    {
        parameters.VideoParameters = device->m_videoParameters;
    }
}

bool CDevice::setParameters(const SDeviceCreationParameters& parameters)
{
    if (!setVideoParameters(parameters.VideoParameters))
    {
        return false;
    }
    return setAudioParameters(parameters.AudioParameters);
}

void CDevice::setMinUpdateStep(u32 milliseconds)
{
    m_minUpdateStep = milliseconds != 0 ? milliseconds : 1;
}

void CDevice::setFixedUpdateStep(u32 milliseconds)
{
    m_fixedUpdateStep = milliseconds != 0 ? milliseconds : 1;
}

void CDevice::step(bool update, bool render, u32 minStep, u32 fixedStep, u32 maxLag)
{
    core::CTimer* timer = m_timer.get();
    if (!update && !render)
    {
        if (!timer->isStopped())
        {
            timer->stop();
        }
        return;
    }

    // The mouse cursor refreshes its position from the system here (its updatePosition), once the
    // cursor class is built with the system information.

    if (!update)
    {
        if (!timer->isStopped())
        {
            timer->stop();
        }
        sendRender();
        return;
    }

    if (timer->isStopped())
    {
        timer->start();
    }
    const u32 now = timer->getTime();
    if (now - m_lastUpdateTime > maxLag)
    {
        m_lastUpdateTime = now - maxLag;
    }

    // The tests below work on the elapsed time rather than on last + step, so that they hold when
    // the 32-bit clock wraps; otherwise they are the same comparisons.
    u32 elapsed = now - m_lastUpdateTime;
    if (elapsed < minStep)
    {
        if (render)
        {
            sendRender();
        }
        return;
    }

    if (elapsed <= fixedStep)
    {
        sendUpdate(elapsed);
        m_lastUpdateTime = now;
    }
    else
    {
        // A step of 0 would never end the catching up.
        const u32 stepSize = fixedStep != 0 ? fixedStep : 1;
        while (elapsed >= stepSize)
        {
            sendUpdate(stepSize);
            m_lastUpdateTime += stepSize;
            elapsed -= stepSize;
        }
    }
    sendRender();
}

void CDevice::sendUpdate(u32 elapsedMs)
{
    CEventSystemFlowUpdate* event = new CEventSystemFlowUpdate(static_cast<s32>(elapsedMs));
    sendEvent(event);
    event->release();
}

void CDevice::sendRender()
{
    CEventSystemFlowRender* event = new CEventSystemFlowRender();
    sendEvent(event);
    event->release();
}

bool CDevice::sendEvent(CEvent* event)
{
    return onEvent(event) || propagateDown(EVENT_PHASE_SELF_THEN_CHILDREN, event);
}

bool CDevice::onEvent(CEvent*)
{
    return false;
}

bool CDevice::propagateUp(s32, CEvent*)
{
    return false;
}

bool CDevice::propagateDown(s32 phase, CEvent* event)
{
    // Handlers may register and unregister handlers while they handle the event: the walk goes
    // over a copy and skips every entry that has left the live list meanwhile.
    const core::CArray<SDeviceEventHandler> snapshot(m_eventHandlers);
    bool handled = false;
    for (u32 i = 0; i < snapshot.size(); ++i)
    {
        IEventHandler* handler = snapshot[i].handler;
        if (!isRegistered(handler) || !handler->acceptsCategory(event->getCategory()))
        {
            continue;
        }
        // Held while it handles the event: it may drop the last other reference to itself (a
        // scene's scheduler replaced from one of its own tasks).
        handler->addReference();
        handled = handler->dispatch(phase, event);
        handler->release();
        if (handled)
        {
            break;
        }
    }
    return handled;
}

bool CDevice::isRegistered(const IEventHandler* handler) const
{
    for (u32 i = 0; i < m_eventHandlers.size(); ++i)
    {
        if (m_eventHandlers[i].handler == handler)
        {
            return true;
        }
    }
    return false;
}

void CDevice::createSubsystems()
{
    m_profileManager.reset(new CProfileManager(m_fileSystem.get(), m_applicationProperties.get()));

    // Priority -1, so that driver loss and re-creation reach the processors before the content
    // manager asks them to update what it has cached.
    m_contentProcessors.reset(new (std::nothrow) content::CContentProcessorsManager());
    if (m_contentProcessors)
    {
        registerEngineContentProcessors(*m_contentProcessors.get(), m_videoDriver.get(), m_audioDriver.get(),
                                        m_fileSystem.get(), CEngineServices::instance().getNodeFactory());
        addEventHandler(m_contentProcessors.get(), EVENT_PRIORITY_CONTENT_PROCESSORS);
    }
    scene::registerParticleNodeClasses(CEngineServices::instance().getNodeFactory());
    // The UI subsystem's node classes join the engine's in the factory that scene files use.
    if (scene::CNodeFactory* factory = CEngineServices::instance().getNodeFactory())
    {
        ui::registerNodeClasses(*factory);
    }

    m_soundManager.reset(new (std::nothrow) sound::CSoundManager(m_audioDriver.get()));
    if (m_soundManager)
    {
        // Ended cues that track their play states are announced through the device's dispatch.
        m_soundManager->setFinishEventReceiver(this);
        addEventHandler(m_soundManager.get(), EVENT_PRIORITY_SOUND_MANAGER);
    }

    m_lastUpdateTime = m_timer->getTime();
}

bool CDevice::setVideoParameters(const SVideoParameters&)
{
    return false;
}

bool CDevice::setAudioParameters(const SAudioParameters&)
{
    return false;
}

bool CDevice::run()
{
    return false;
}

void CDevice::closeDevice()
{
    core::CLogger::instance()->log("closeDevice() was called", core::LogInfo);
}

bool CDevice::addEventHandler(IEventHandler* handler, s32 priority)
{
    if (handler == nullptr || isRegistered(handler))
    {
        return false;
    }
    m_eventHandlers.pushBack(SDeviceEventHandler{handler, priority});
    // The heap sort's order among equal priorities is what the engine relies on, not the order of
    // registration.
    m_eventHandlers.sort();
    return true;
}

void CDevice::removeEventHandler(IEventHandler* handler)
{
    for (u32 i = 0; i < m_eventHandlers.size(); ++i)
    {
        if (m_eventHandlers[i].handler == handler)
        {
            m_eventHandlers.erase(i);
            return;
        }
    }
}

content::CContentManager* CDevice::createContentManager()
{
    return new content::CContentManager(getVideoDriver(), m_fileSystem.get(), m_contentProcessors.get());
}

scene::CSceneManager* CDevice::createSceneManager()
{
    return new (std::nothrow) scene::CSceneManager(content::SContentKey(), nullptr, nullptr);
}

core::CTaskScheduler* CDevice::createTaskScheduler()
{
    return new (std::nothrow) core::CTaskScheduler();
}

void CDevice::setWindowCaption(const core::CStringW&) {}

bool CDevice::isActive()
{
    return false;
}

bool CDevice::isMinimized()
{
    return false;
}

void CDevice::hideWindow() {}

bool CDevice::isFullscreen()
{
    return m_videoParameters.Fullscreen != 0;
}

bool CDevice::setGammaRamp(f32, f32, f32, f32, f32)
{
    return false;
}

bool CDevice::getGammaRamp(f32&, f32&, f32&, f32&, f32&)
{
    return false;
}

bool CDevice::openURL(const core::CString&)
{
    return false;
}

} // namespace krv
