/*
 * Checks CDevice on its own, without a window, a video driver or real time: frame stepping,
 * handler registry, creation parameters, singleton and engine services. CTestDevice opens the
 * protected hooks, and a test sets the timer and the last update time by hand, so the gap that a
 * step sees is exact. The events sent travel through the device's handler walk into CRecorder
 * objects, which append short texts to a shared log; join turns that log into one string to
 * compare. Drivers and managers that log their own destruction go into the same kind of log, so
 * the order of teardown is checked the same way. Tests that store a singleton must release it
 * again, because a later test expects none to exist.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/audio/NullAudioDriver.h"
#include "engine/audio/SoundManager.h"
#include "engine/content/ContentManager.h"
#include "engine/core/EngineServices.h"
#include "engine/core/Event.h"
#include "engine/core/Timer.h"
#include "engine/device/Device.h"
#include "engine/properties/PropertyCollection.h"
#include "engine/scene/PointerPosition.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TaskScheduler.h"
#include "engine/scene/TaskSchedulerSource.h"
#include "tests/support/StdoutCapture.h"

using namespace krv;
using krv::test::CStdoutCapture;

namespace
{

using CLog = std::vector<std::string>;

// The platform part's hooks, opened for the tests.
class CTestDevice : public CDevice
{
public:
    // The parameters object is a temporary that dies when the constructor ends; tests read the
    // settings back through the device, as with the default width of 800.
    CTestDevice() : CDevice(SDeviceCreationParameters()) {}
    explicit CTestDevice(const SDeviceCreationParameters& parameters) : CDevice(parameters) {}

    using CDevice::createSubsystems;
    using CDevice::sendEvent;
    using CDevice::setInstance;

    u32 lastUpdateTime() const { return m_lastUpdateTime; }
    // Chooses where the next gap starts. Together with the time given to stepAt it fixes the
    // elapsed time: last 100 and now 115 make a gap of 15.
    void setLastUpdateTime(u32 time) { m_lastUpdateTime = time; }
    u32 minUpdateStep() const { return m_minUpdateStep; }
    u32 fixedUpdateStep() const { return m_fixedUpdateStep; }
    // Hands the raw pointer to the device's own holder. The caller must not release it afterwards:
    // the device's end does that, which the destruction test relies on.
    void adoptAudioDriver(sound::IAudioDriver* driver) { m_audioDriver.reset(driver); }
    void adoptSoundManager(sound::CSoundManager* manager) { m_soundManager.reset(manager); }

    // Stands on the timer's virtual time, which moves only when set here: the frame step never
    // ticks the timer itself.
    void stepAt(u32 now, bool update, bool render, u32 minStep, u32 fixedStep, u32 maxLag = 200)
    {
        // The time has to be set before the step, since the step measures its gap up to the
        // timer's present time.
        getTimer()->setTime(now);
        step(update, render, minStep, fixedStep, maxLag);
    }
};

// Gives an event a short text for the log: an update of 15 ms becomes "U15", a render "R", and
// other events "#" with their type id, such as "#26" for a mouse move. The type id is compared
// before the cast, so elapsedMs is read from update events alone.
std::string describe(CEvent* event)
{
    if (event->getTypeId() == CEventSystemFlowUpdate::staticTypeId())
    {
        return "U" + std::to_string(static_cast<CEventSystemFlowUpdate*>(event)->elapsedMs);
    }
    if (event->getTypeId() == CEventSystemFlowRender::staticTypeId())
    {
        return "R";
    }
    return "#" + std::to_string(event->getTypeId());
}

// Writes "name:event" for each event it receives; takes the event when told to.
class CRecorder : public IEventHandler
{
public:
    // The log is borrowed, not owned, and must outlive the recorder. By default the recorder lets
    // events pass on to later handlers and its mask has all bits set, so a test names only what it
    // wants to differ.
    CRecorder(std::string name, CLog* log, bool takes = false, u32 mask = 0xFFFFFFFFu)
        : m_name(std::move(name)), m_log(log), m_takes(takes)
    {
        setCategoryMask(mask);
    }

    // Returning true takes the event and ends the device's walk; false lets it go on to the next
    // handler. Events outside the category mask are not expected to arrive here.
    bool onEvent(CEvent* event) override
    {
        // The entry is written before the action runs, so whatever the action causes is logged
        // after it. Without a name the bare event text is stored, which keeps the strings of the
        // step table short.
        m_log->push_back(m_name.empty() ? describe(event) : m_name + ":" + describe(event));
        // An empty std::function throws when called, hence the test; setting action to nullptr
        // switches it off again.
        if (action)
        {
            action();
        }
        return m_takes;
    }

    // Runs inside onEvent, while the device is still walking its handlers, which lets a test
    // change the registry in the middle of a walk.
    std::function<void()> action;

private:
    std::string m_name;
    CLog* m_log;
    bool m_takes;
};

// Notes its own destruction.
class CTestAudioDriver : public sound::CNullAudioDriver
{
public:
    explicit CTestAudioDriver(CLog* log)
        : sound::CNullAudioDriver(SAudioParameters(), nullptr, nullptr), m_log(log)
    {
    }
    // Runs when the last reference goes. The log is used here, so it must still exist when the
    // device lets go of the driver.
    ~CTestAudioDriver() override { m_log->push_back("audio driver gone"); }

private:
    CLog* m_log;
};

// Counterpart of the test audio driver: its entry in the same log shows which of the two was
// destroyed first.
class CTestSoundManager : public sound::CSoundManager
{
public:
    explicit CTestSoundManager(CLog* log) : sound::CSoundManager(nullptr), m_log(log) {}
    ~CTestSoundManager() override { m_log->push_back("sound manager gone"); }

private:
    CLog* m_log;
};

// Puts a space between entries and none at the ends: "U15" and "R" give "U15 R". An empty log
// gives an empty string, which is what the table rows expect where nothing is sent.
std::string join(const CLog& log)
{
    std::string out;
    for (const std::string& entry : log)
    {
        out += (out.empty() ? "" : " ") + entry;
    }
    return out;
}

} // namespace

// ---- Parameters ----

TEST(DeviceParameters, DefaultsAndVersion)
{
    SDeviceCreationParameters parameters;
    const SVideoParameters& video = parameters.VideoParameters;
    EXPECT_EQ(video.DriverType, VIDEO_DRIVER_NULL);
    EXPECT_EQ(video.Width, 800);
    EXPECT_EQ(video.Height, 600);
    EXPECT_EQ(video.ColorBits, 16);
    EXPECT_EQ(video.DepthBits, 16);
    EXPECT_EQ(video.Fullscreen, 0);
    EXPECT_EQ(video.ReservedFlags[0], 0);
    // This flag starts at 1 while its checked neighbours start at 0, so filling the structure with
    // zeros would not give the defaults.
    EXPECT_EQ(video.ReservedFlags[1], 1);
    EXPECT_EQ(video.ReservedFlags[4], 0);
    EXPECT_EQ(video.WindowHandle, nullptr);
    EXPECT_EQ(parameters.AudioParameters.DriverType, AUDIO_DRIVER_NULL);
    EXPECT_EQ(parameters.AudioParameters.UpdateThread, 0);
    EXPECT_STREQ(parameters.Version, "0.9.5");
    EXPECT_EQ(parameters.Version, EngineVersion);
}

// Copy construction and assignment are checked separately, since each could carry the version
// along by itself.
TEST(DeviceParameters, CopiesTakeTheVideoAndAudioPartsButKeepTheEngineVersion)
{
    SDeviceCreationParameters source;
    source.VideoParameters.DriverType = VIDEO_DRIVER_DIRECT3D9;
    source.VideoParameters.ColorBits = 32;
    source.AudioParameters.DriverType = AUDIO_DRIVER_OPENAL;
    const char otherVersion[] = "1.0";
    // Version now points into an array local to this test. A copy that took the pointer over would
    // depend on that array's lifetime; the copies are expected to hold EngineVersion instead.
    source.Version = otherVersion;

    SDeviceCreationParameters copy(source);
    EXPECT_EQ(copy.VideoParameters.DriverType, VIDEO_DRIVER_DIRECT3D9);
    EXPECT_EQ(copy.VideoParameters.ColorBits, 32);
    EXPECT_EQ(copy.AudioParameters.DriverType, AUDIO_DRIVER_OPENAL);
    EXPECT_EQ(copy.Version, EngineVersion);

    SDeviceCreationParameters assigned;
    assigned = source;
    EXPECT_EQ(assigned.VideoParameters.ColorBits, 32);
    EXPECT_EQ(assigned.Version, EngineVersion);

    // Starts from a changed object, so the values must really be reset and cannot be left over
    // from construction.
    copy.setDefaults();
    EXPECT_EQ(copy.VideoParameters.DriverType, VIDEO_DRIVER_NULL);
    EXPECT_EQ(copy.AudioParameters.DriverType, AUDIO_DRIVER_NULL);
}

// ---- Frame step ----

namespace
{

// One frame step: the two clock readings, the arguments of the step, the joined log expected and
// the last update time afterwards. Times are unsigned milliseconds that may wrap. The time
// afterwards is the start of the gap plus the updates sent, so time not yet handed out stays for
// the next frame; when the gap exceeds maxLag, the start counts as now minus maxLag.
struct SStepCase
{
    const char* what;
    u32 last;
    u32 now;
    bool update;
    bool render;
    u32 minStep;
    u32 fixedStep;
    u32 maxLag;
    const char* events;
    u32 lastAfter;
};

// A gap of 35 with a fixed step of 15 gives two updates and leaves 5, so the last time is 30. A
// gap of 1000 is cut to 200: counting starts at 800, thirteen updates of 15 add 195, and the last
// time is 995. Across the wrap, 0x10 minus 0xFFFFFFF0 is 32 in unsigned arithmetic, so two updates
// fit and end at 0x0E. A clock set from 5000 back to 1000 makes a huge unsigned gap, which is cut
// to 200 in the same way.
const SStepCase StepCases[] = {
    {"a slow frame is caught up in fixed steps", 0, 35, true, true, 5, 15, 200, "U15 U15 R", 30},
    {"a gap of exactly the fixed step is one update", 100, 115, true, true, 5, 15, 200, "U15 R", 115},
    {"one update covers a gap under the fixed step", 100, 110, true, true, 5, 15, 200, "U10 R", 110},
    {"a gap of exactly the minimum step updates", 100, 105, true, true, 5, 15, 200, "U5 R", 105},
    {"under the minimum step only renders", 100, 104, true, true, 5, 15, 200, "R", 100},
    {"under the minimum step without render sends nothing", 100, 104, true, false, 5, 15, 200, "", 100},
    {"an update renders whatever the render flag", 100, 110, true, false, 5, 15, 200, "U10 R", 110},
    {"a stall makes up at most maxLag", 0, 1000, true, true, 5, 15, 200,
     "U15 U15 U15 U15 U15 U15 U15 U15 U15 U15 U15 U15 U15 R", 995},
    {"the game's timing gives one update per frame", 1000, 1150, true, true, 10, 200, 200, "U150 R", 1150},
    {"the game's timing after a stall", 1000, 5000, true, true, 10, 200, 200, "U200 R", 5000},
    {"the game's timing under its minimum", 1000, 1009, true, true, 10, 200, 200, "R", 1000},
    {"an inactive window's timing", 1000, 1100, true, true, 200, 200, 200, "R", 1000},
    {"render only", 100, 200, false, true, 5, 15, 200, "R", 100},
    {"neither update nor render", 100, 200, false, false, 5, 15, 200, "", 100},
    {"the clock wrapping around", 0xFFFFFFF0u, 0x10u, true, true, 5, 15, 200, "U15 U15 R", 0x0Eu},
    {"a clock set back counts as a stall", 5000, 1000, true, true, 5, 200, 200, "U200 R", 1000},
    {"a fixed step of 0 counts as 1", 100, 103, true, true, 1, 0, 200, "U1 U1 U1 R", 103},
};

} // namespace

TEST(DeviceStep, TableOfElapsedTimes)
{
    for (const SStepCase& c : StepCases)
    {
        // Adds the row's text to a failure message; otherwise the rows would be hard to tell
        // apart, as they share the same expectations.
        SCOPED_TRACE(c.what);
        CLog log;
        // A new device and log for each row, so that neither the last update time nor old entries
        // leak from one case into the next.
        CTestDevice device;
        CRecorder recorder("", &log);
        device.addEventHandler(&recorder, 0);
        device.setLastUpdateTime(c.last);
        device.stepAt(c.now, c.update, c.render, c.minStep, c.fixedStep, c.maxLag);
        EXPECT_EQ(join(log), c.events);
        EXPECT_EQ(device.lastUpdateTime(), c.lastAfter);
    }
}

// The first step sends 30 of the 35 ms and leaves the last update at 30, not 35. The step at 40
// therefore sees a gap of 10, not 5: if the clock had jumped to 35, 5 ms would be lost to the
// handlers.
TEST(DeviceStep, RemainderCarriesToTheNextStep)
{
    CLog log;
    CTestDevice device;
    CRecorder recorder("", &log);
    device.addEventHandler(&recorder, 0);
    device.setLastUpdateTime(0);
    device.stepAt(35, true, true, 5, 15);
    EXPECT_EQ(join(log), "U15 U15 R");
    log.clear();
    device.stepAt(40, true, true, 5, 15);
    EXPECT_EQ(join(log), "U10 R");
    EXPECT_EQ(device.lastUpdateTime(), 40u);
}

TEST(DeviceStep, StopsTheTimerWithoutUpdateAndStartsItForTheNext)
{
    CLog log;
    CTestDevice device;
    core::CTimer* timer = device.getTimer();
    timer->setTime(100);
    // Equal to the timer's time, so the gap is 0 and the stopping and starting checked below do
    // not depend on an update being due.
    device.setLastUpdateTime(100);

    device.step(false, false, 5, 15, 200);
    EXPECT_TRUE(timer->isStopped());
    // Already stopped: not stopped a second time, so one start runs it again.
    device.step(false, true, 5, 15, 200);
    device.step(false, false, 5, 15, 200);
    EXPECT_TRUE(timer->isStopped());

    // A single step with update set must be enough after three steps without it. If each of those
    // had stopped the timer again and stops were counted, it would still stand here.
    device.step(true, true, 5, 15, 200);
    EXPECT_FALSE(timer->isStopped());
}

// Without this start value the first frame would measure its gap from an older time and treat the
// time spent before it, here up to 12345 ms, as a stall to be made up.
TEST(DeviceStep, SubsystemsStartTheUpdateClockAtTheTimersTime)
{
    CTestDevice device;
    device.getTimer()->setTime(12345);
    device.createSubsystems();
    EXPECT_EQ(device.lastUpdateTime(), 12345u);
    // The sound manager is made even without an audio driver.
    EXPECT_NE(device.getSoundManager(), nullptr);
    EXPECT_EQ(device.getSoundManager()->getAudioDriver(), nullptr);
}

// ---- Handler registry ----

TEST(DeviceHandlers, RegistrationSortsByPriorityWithTheHeapSortsOrderForTies)
{
    CLog log;
    CTestDevice device;
    CRecorder a("A", &log), b("B", &log), c("C", &log);
    EXPECT_TRUE(device.addEventHandler(&a, 1));
    EXPECT_TRUE(device.addEventHandler(&b, -1));
    EXPECT_TRUE(device.addEventHandler(&c, 1));

    CEventSystemFlowRender render;
    EXPECT_FALSE(device.sendEvent(&render));
    // B has the lowest priority number and comes first. A and C share priority 1, yet C precedes A
    // although A was added first: handlers of equal priority must not count on the order of
    // registration.
    EXPECT_EQ(join(log), "B:R C:R A:R");
}

// Handlers are added out of order on purpose, with sceneTasks before scheduler and scenes, so that
// the result comes from the priorities and not from the calls.
TEST(DeviceHandlers, TheGamesPrioritiesComeOutInAscendingOrder)
{
    CLog log;
    CTestDevice device;
    CRecorder processors("processors", &log), controller("controller", &log), content("content", &log),
        scheduler("scheduler", &log), scenes("scenes", &log), sceneTasks("sceneTasks", &log);
    device.addEventHandler(&processors, EVENT_PRIORITY_CONTENT_PROCESSORS);
    device.addEventHandler(&controller, EVENT_PRIORITY_GAME_CONTROLLER);
    device.addEventHandler(&content, EVENT_PRIORITY_CONTENT_MANAGER);
    device.addEventHandler(&sceneTasks, EVENT_PRIORITY_SCENE_TASKS);
    device.addEventHandler(&scheduler, EVENT_PRIORITY_GAME_SCHEDULERS);
    device.addEventHandler(&scenes, EVENT_PRIORITY_SCENE_MANAGER);

    CEventSystemFlowRender render;
    device.sendEvent(&render);
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log[0], "processors:R");
    EXPECT_EQ(log[1], "controller:R");
    EXPECT_EQ(log[2], "content:R");
    // Entries 3 and 4 belong to the scheduler and the scenes; their order relative to each other
    // is left open here.
    EXPECT_EQ(log[5], "sceneTasks:R");
}

// A handler counts as a duplicate by its identity, whatever the priority. Had the call with -3
// moved A, it would stand before B, whose priority is 0.
TEST(DeviceHandlers, NullAndDuplicateHandlersAreRefused)
{
    CLog log;
    CTestDevice device;
    CRecorder a("A", &log), b("B", &log);
    EXPECT_FALSE(device.addEventHandler(nullptr, 0));
    EXPECT_TRUE(device.addEventHandler(&a, 5));
    EXPECT_FALSE(device.addEventHandler(&a, 5));
    EXPECT_FALSE(device.addEventHandler(&a, -3));
    EXPECT_TRUE(device.addEventHandler(&b, 0));

    CEventSystemFlowRender render;
    device.sendEvent(&render);
    // A kept its first priority and appears once.
    EXPECT_EQ(join(log), "B:R A:R");
}

// The result of sendEvent tells whether some handler took the event. The handler with priority 2
// leaves no entry, as the walk ends at priority 1.
TEST(DeviceHandlers, TheFirstHandlerThatTakesTheEventEndsTheWalk)
{
    CLog log;
    CTestDevice device;
    CRecorder first("first", &log), taker("taker", &log, true), last("last", &log);
    device.addEventHandler(&first, 0);
    device.addEventHandler(&taker, 1);
    device.addEventHandler(&last, 2);

    CEventSystemFlowRender render;
    EXPECT_TRUE(device.sendEvent(&render));
    EXPECT_EQ(join(log), "first:R taker:R");
}

// The mouse handler stands first and takes whatever it receives. The render event must pass it by
// because of its mask, reach the flow handler and come back as not taken; the mouse move then
// reaches it and is taken. A walk that looked at the mask only after the first handler would log
// the render under "mouse".
TEST(DeviceHandlers, CategoryMaskFiltersEvenAtTheHead)
{
    CLog log;
    CTestDevice device;
    CRecorder mouseOnly("mouse", &log, true, EVENT_CATEGORY_MOUSE);
    CRecorder flow("flow", &log, false, EVENT_CATEGORY_SYSTEM_FLOW | EVENT_CATEGORY_KEYBOARD);
    device.addEventHandler(&mouseOnly, -10);
    device.addEventHandler(&flow, 0);

    CEventSystemFlowRender render;
    EXPECT_FALSE(device.sendEvent(&render));
    CEventInputMouseMove move(1, 2);
    EXPECT_TRUE(device.sendEvent(&move));
    EXPECT_EQ(join(log), "flow:R mouse:#26");
}

TEST(DeviceHandlers, ChangesDuringTheWalk)
{
    CLog log;
    CTestDevice device;
    CRecorder remover("remover", &log), removed("removed", &log), added("added", &log), stays("stays", &log);
    device.addEventHandler(&remover, 0);
    device.addEventHandler(&removed, 1);
    device.addEventHandler(&stays, 2);
    // Called from within the remover's onEvent, so both changes hit the registry while sendEvent
    // is still going through it. The new handler gets the priority of the removed one, a place the
    // walk has not yet reached.
    remover.action = [&]
    {
        device.removeEventHandler(&removed);
        device.addEventHandler(&added, 1);
    };

    CEventSystemFlowRender render;
    device.sendEvent(&render);
    // The removed handler is skipped and the added one waits for the next event.
    EXPECT_EQ(join(log), "remover:R stays:R");

    log.clear();
    // Keeps the second walk free of changes, so it shows the registry as the first one left it.
    remover.action = nullptr;
    device.sendEvent(&render);
    EXPECT_EQ(join(log), "remover:R added:R stays:R");
}

TEST(DeviceHandlers, RemovalKeepsTheOrderOfTheOthers)
{
    CLog log;
    CTestDevice device;
    CRecorder a("A", &log), b("B", &log), c("C", &log), absent("absent", &log);
    device.addEventHandler(&a, 0);
    device.addEventHandler(&b, 1);
    device.addEventHandler(&c, 2);
    device.removeEventHandler(&b);
    // Removing a handler that was never added must change nothing; A and C stay in their order.
    device.removeEventHandler(&absent);

    CEventSystemFlowRender render;
    device.sendEvent(&render);
    EXPECT_EQ(join(log), "A:R C:R");
}

// A gap of 20 gives one update of 15 and leaves 5. The update goes through both handlers before
// the render is sent, so no handler sees a render ahead of another handler's update for the same
// step.
TEST(DeviceHandlers, UpdatesOfTheStepReachTheHandlersInPriorityOrder)
{
    CLog log;
    CTestDevice device;
    CRecorder late("late", &log), early("early", &log);
    device.addEventHandler(&late, 2);
    device.addEventHandler(&early, 0);
    device.setLastUpdateTime(0);
    device.stepAt(20, true, true, 5, 15);
    EXPECT_EQ(join(log), "early:U15 late:U15 early:R late:R");
}

// ---- Defaults of the operations ----

namespace
{

// Replaces the two platform-dependent setters with ones that note the call and return a chosen
// result, so that the order and the early stop in setParameters can be seen.
class CPartsDevice : public CTestDevice
{
public:
    bool setVideoParameters(const SVideoParameters&) override
    {
        calls.push_back("video");
        return videoResult;
    }
    bool setAudioParameters(const SAudioParameters&) override
    {
        calls.push_back("audio");
        return audioResult;
    }

    bool videoResult = true;
    bool audioResult = true;
    CLog calls;
};

} // namespace

// Video is applied before audio, and a failure there means that audio is not even tried. In the
// second case video has succeeded before audio fails, so a false result does not mean that nothing
// was applied.
TEST(Device, SetParametersStopsAtTheFirstFailingPart)
{
    struct
    {
        bool video;
        bool audio;
        bool result;
        const char* calls;
    } const cases[] = {
        {true, true, true, "video audio"},
        {true, false, false, "video audio"},
        {false, true, false, "video"},
    };
    for (const auto& c : cases)
    {
        CPartsDevice device;
        device.videoResult = c.video;
        device.audioResult = c.audio;
        EXPECT_EQ(device.setParameters(SDeviceCreationParameters()), c.result);
        EXPECT_EQ(join(device.calls), c.calls);
    }

    // The base has no platform: neither part can be applied.
    CTestDevice base;
    EXPECT_FALSE(base.setParameters(SDeviceCreationParameters()));
}

// Pins what a derived platform device inherits when it overrides nothing: operations report false
// and the parts a platform would supply are null, while the timer exists from construction on.
TEST(Device, BaseOperationsWithoutAPlatform)
{
    SDeviceCreationParameters parameters;
    // Set before construction, because isFullscreen is expected to answer from the creation
    // parameters when there is no window.
    parameters.VideoParameters.Fullscreen = 1;
    CTestDevice device(parameters);
    EXPECT_EQ(device.getCategoryMask(), 0xFFFFFFFFu);
    EXPECT_TRUE(device.isFullscreen());
    EXPECT_EQ(device.getVideoParameters().Width, 800);
    // A main loop of the form "while run" would end at once on the bare base class.
    EXPECT_FALSE(device.run());
    EXPECT_FALSE(device.isActive());
    EXPECT_FALSE(device.isMinimized());
    EXPECT_FALSE(device.openURL("https://example.org/"));
    EXPECT_FALSE(device.setGammaRamp(1.0f, 1.0f, 1.0f, 0.0f, 0.0f));
    f32 r = 0, g = 0, b = 0, brightness = 0, contrast = 0;
    EXPECT_FALSE(device.getGammaRamp(r, g, b, brightness, contrast));
    CEventSystemFlowRender render;
    EXPECT_FALSE(device.onEvent(&render));
    EXPECT_FALSE(device.propagateUp(EVENT_PHASE_SELF_THEN_PARENT, &render));

    EXPECT_NE(device.getTimer(), nullptr);
    EXPECT_EQ(device.getFileSystem(), nullptr);
    EXPECT_EQ(device.getVideoDriver(), nullptr);
    EXPECT_EQ(device.getAudioDriver(), nullptr);
    EXPECT_EQ(device.getMouseCursor(), nullptr);
    // A content manager works without drivers: it loads what needs none.
    krv::content::CContentManager* contentManager = device.createContentManager();
    // An assertion that ends the test, since the release below would otherwise be called through a
    // null pointer.
    ASSERT_NE(contentManager, nullptr);
    contentManager->release();
    // So does a scene manager.
    krv::scene::CSceneManager* sceneManager = device.createSceneManager();
    ASSERT_NE(sceneManager, nullptr);
    sceneManager->release();
}

// Later code may look these names up by text or by index, so both the values and the positions are
// pinned: the publisher at 0 and the caption at 2.
TEST(Device, ApplicationPropertiesStartWithTheEngineNames)
{
    CTestDevice device;
    CPropertyCollection* properties = device.getApplicationProperties();
    ASSERT_NE(properties, nullptr);
    EXPECT_TRUE(properties->getStringW("PublisherName") == u"KRV");
    EXPECT_TRUE(properties->getStringW("TitleName") == u"KRV Title");
    EXPECT_TRUE(properties->getStringW("TitleCaption") == u"KRV Title");
    ASSERT_TRUE(properties->get("TitleName"));
    // Wide-string values (type 10), in this order.
    EXPECT_EQ(properties->getAt(0).get()->getTypeId(), 10);
    EXPECT_EQ(properties->indexOf("PublisherName"), 0);
    EXPECT_EQ(properties->indexOf("TitleCaption"), 2);
}

// A step of 0 would move the update clock by nothing, so both setters store 1 instead. The
// defaults of 5 and 15 match the first rows of the step table, and 10 and 200 match its rows for
// the game's timing.
TEST(Device, UpdateStepsStoreZeroAsOne)
{
    CTestDevice device;
    EXPECT_EQ(device.minUpdateStep(), 5u);
    EXPECT_EQ(device.fixedUpdateStep(), 15u);
    device.setMinUpdateStep(0);
    device.setFixedUpdateStep(0);
    EXPECT_EQ(device.minUpdateStep(), 1u);
    EXPECT_EQ(device.fixedUpdateStep(), 1u);
    device.setMinUpdateStep(10);
    device.setFixedUpdateStep(200);
    EXPECT_EQ(device.minUpdateStep(), 10u);
    EXPECT_EQ(device.fixedUpdateStep(), 200u);
}

// The caller holds the one reference to the new scheduler and has to release it. As the registry
// refuses duplicates, a successful addEventHandler proves that the scheduler was not in it.
TEST(Device, TaskSchedulersAreNewAndUnregistered)
{
    CLog log;
    CTestDevice device;
    core::CTaskScheduler* scheduler = device.createTaskScheduler();
    ASSERT_NE(scheduler, nullptr);
    EXPECT_EQ(scheduler->getReferenceCount(), 1);
    // Not registered: the device's walk does not reach it, so registering it succeeds.
    EXPECT_TRUE(device.addEventHandler(scheduler, 2));
    // Taken out of the registry before the test gives up its reference, so the device no longer
    // lists a handler that may be gone.
    device.removeEventHandler(scheduler);
    scheduler->release();
}

TEST(Device, LogsItsBannerAndTheCloseCall)
{
    // Stands before the device is made, so output written during construction is caught as well;
    // the inner block ends the device before the text is read.
    CStdoutCapture capture;
    {
        CTestDevice device;
        device.closeDevice();
    }
    const std::string text = capture.text();
    EXPECT_NE(text.find("INF: KRV Game Engine version 0.9.5"), std::string::npos) << text;
    EXPECT_NE(text.find("INF: closeDevice() was called"), std::string::npos) << text;
}

// The device is the sole holder of both parts, so releasing it destroys them. Both are also
// registered as handlers, which must not keep them alive or send them anything during teardown;
// the bystander would log such an event first.
TEST(Device, DestructionForgetsHandlersAndReleasesTheOwnedObjectsInOrder)
{
    CLog log;
    CRecorder bystander("bystander", &log);
    auto* device = new CTestDevice();
    auto* manager = new CTestSoundManager(&log);
    auto* driver = new CTestAudioDriver(&log);
    device->adoptSoundManager(manager);
    device->adoptAudioDriver(driver);
    device->addEventHandler(manager, 1);
    device->addEventHandler(driver, 1);
    device->addEventHandler(&bystander, 0);
    device->release();
    // The audio driver goes before the sound manager; no handler hears of it.
    EXPECT_EQ(join(log), "audio driver gone sound manager gone");
}

TEST(Device, SingletonIsWhatThePlatformStoredAndClearsWithIt)
{
    // Holds only if no earlier test in this process left an instance behind.
    EXPECT_EQ(CDevice::getExistingInstance(), nullptr);
    SDeviceCreationParameters copied;
    // A value unlike the default, so the 800 below shows that copyCreationParameters fills in
    // defaults when no device exists and does not leave the structure untouched.
    copied.VideoParameters.Width = 1;
    CDevice::copyCreationParameters(copied);
    EXPECT_EQ(copied.VideoParameters.Width, 800);

    SDeviceCreationParameters parameters;
    parameters.VideoParameters.ColorBits = 32;
    parameters.AudioParameters.DriverType = AUDIO_DRIVER_OPENAL;
    auto* device = new CTestDevice(parameters);
    // Construction alone does not make a device the singleton; storing it here does, as the second
    // device further down also shows.
    CTestDevice::setInstance(device);
    EXPECT_EQ(CDevice::getExistingInstance(), device);

    CDevice::copyCreationParameters(copied);
    EXPECT_EQ(copied.VideoParameters.ColorBits, 32);
    // Only the video part comes from the device.
    EXPECT_EQ(copied.AudioParameters.DriverType, AUDIO_DRIVER_NULL);
    EXPECT_EQ(copied.Version, EngineVersion);

    // Another device's end leaves the singleton alone.
    auto* other = new CTestDevice();
    other->release();
    EXPECT_EQ(CDevice::getExistingInstance(), device);

    // Drops the last reference. The stored pointer must be cleared with it, or later callers would
    // get a destroyed device.
    device->release();
    EXPECT_EQ(CDevice::getExistingInstance(), nullptr);
}

TEST(Device, TheEngineServicesHandTheLayersBelowTheDevicesParts)
{
    CLog log;
    auto* device = new CTestDevice();
    // Stored before the services are asked, as they are expected to answer with the parts of the
    // current singleton and the test never hands them the device.
    CTestDevice::setInstance(device);
    auto* manager = new CTestSoundManager(&log);
    device->adoptSoundManager(manager);
    CEngineServices& services = CEngineServices::instance();
    EXPECT_EQ(services.getSoundManager(), manager);
    EXPECT_EQ(services.getTimer(), device->getTimer());

    // A scheduler from the source is new and gets the updates only once started.
    scene::ITaskSchedulerSource* source = services.getTaskSchedulerSource();
    ASSERT_NE(source, nullptr);
    core::CTaskScheduler* scheduler = source->createTaskScheduler();
    ASSERT_NE(scheduler, nullptr);
    // One reference, held by the test. It is released at the very end, after the device, so the
    // scheduler is still valid for the last stop call.
    EXPECT_EQ(scheduler->getReferenceCount(), 1);
    EXPECT_EQ(device->getEventHandlers().size(), 0u);
    // Starting amounts to registering the scheduler as an event handler with the given priority,
    // and stopping to removing it; the handler count goes from 0 to 1 and back.
    source->startTaskScheduler(scheduler, EVENT_PRIORITY_SCENE_TASKS);
    ASSERT_EQ(device->getEventHandlers().size(), 1u);
    EXPECT_EQ(device->getEventHandlers()[0].handler, scheduler);
    EXPECT_EQ(device->getEventHandlers()[0].priority, EVENT_PRIORITY_SCENE_TASKS);
    source->stopTaskScheduler(scheduler);
    EXPECT_EQ(device->getEventHandlers().size(), 0u);

    // This device has no mouse cursor: no position, and the one given is left alone.
    video::SPosition2d position(7, 9);
    ASSERT_NE(services.getPointerPosition(), nullptr);
    // The argument is an output that is written on success alone, so a caller can keep its
    // previous position when this returns false.
    EXPECT_FALSE(services.getPointerPosition()->getPointerPosition(position));
    EXPECT_EQ(position, video::SPosition2d(7, 9));

    device->release();
    // Stopping after the device is gone makes no new one.
    source->stopTaskScheduler(scheduler);
    // A stop that fetched the device through a creating accessor would leave a new instance here.
    EXPECT_EQ(CDevice::getExistingInstance(), nullptr);
    scheduler->release();
}
