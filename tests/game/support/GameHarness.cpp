/*
 * Runs the game inside the test's process and steps it frame by frame on a clock that the test
 * moves. A harness first gets a private user folder and a controlled environment; the test then
 * picks a working folder, drivers and screen size, and start creates the device and the controller
 * from these. After that, time passes through runFrames, which sends update and render events down
 * the device, while presses and hovers are posted to nodes, and results are read from the active
 * scene, the profiles and the log. The environment, the current folder and the logger belong to
 * the whole process, so harnesses must not overlap; the destructor puts the first two back.
 */
#include "tests/game/support/GameHarness.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "engine/audio/AudioDriver.h"
#include "engine/audio/SoundManager.h"
#include "engine/audio/SoundPack.h"
#include "engine/audio/SoundProcessorsRegistration.h"
#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/content/Dictionary.h"
#include "engine/content/ProfileManager.h"
#include "engine/core/EngineServices.h"
#include "engine/core/Event.h"
#include "engine/core/Logger.h"
#include "engine/core/Random.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/ReferenceHolder.h"
#include "engine/core/Timer.h"
#include "engine/device/Device.h"
#include "engine/device/DeviceSDL.h"
#include "engine/io/VirtualFileSystem.h"
#include "engine/platform/Utf8.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/SceneEvents.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "engine/ui/TextNode.h"
#include "engine/video/VideoParameters.h"
#include "game/app/GameController.h"
#include "game/app/LevelRecord.h"
#include "game/app/SceneLoading.h"
#include "game/compose/GameComposition.h"
#include "game/level/GamePlayScene.h"
#include "game/scenes/IntroScene.h"
#include "game/scenes/LevelResultsScene.h"
#include "game/scenes/LogosScene.h"

namespace game::test
{

namespace
{

// The environment the game reads: where the user folder goes, which drivers it gets, whether it
// sees a display.
const char* const HARNESS_ENVIRONMENT[] = {"XDG_DATA_HOME",   "XDG_RUNTIME_DIR", "KRV_VIDEO_DRIVER",
                                           "ALSOFT_DRIVERS",  "DISPLAY",         "WAYLAND_DISPLAY",
                                           "SDL_VIDEODRIVER", "KRV_COMMON_DIR"};

// The left double click a window sends (event 33): the platform layer makes none, the play scene's
// event table takes it.
class CEventMouseDoubleClick : public krv::CEventInputMouse
{
    KRV_EVENT_CLASS(krv::CEventInputMouse, 33)
    CEventMouseDoubleClick(krv::s32 x, krv::s32 y) : CEventInputMouse(x, y) {}
};
KRV_EVENT_CLASS_NAME(CEventMouseDoubleClick)

void writeFile(const std::filesystem::path& path, const std::string& text)
{
    // Lets a fixture name a file in folders that do not exist yet.
    std::filesystem::create_directories(path.parent_path());
    // Opening empties an existing file, so a fixture's text replaces a sample file of the same
    // path.
    std::ofstream out(path, std::ios::binary);
    out << text;
}

} // namespace

CGameHarness::CGameHarness()
{
    char pattern[] = "/tmp/krvgame-test-XXXXXX";
    // mkdtemp writes the chosen name into the array itself, so the pattern cannot be a string
    // constant.
    const char* made = mkdtemp(pattern);
    m_root = made != nullptr ? made : "/tmp";
    m_dataHome = m_root + "/home";
    std::filesystem::create_directories(m_dataHome);
    char folder[4096];
    m_previousFolder = getcwd(folder, sizeof folder) != nullptr ? folder : "/tmp";

    // Saves a variable and then removes it, so a run does not depend on the shell it was started
    // from. Variables that were not set get no entry in the map.
    for (const char* name : HARNESS_ENVIRONMENT)
    {
        if (const char* value = std::getenv(name))
        {
            m_savedEnvironment[name] = value;
        }
        unsetenv(name);
    }
    setenv("XDG_DATA_HOME", m_dataHome.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", m_dataHome.c_str(), 1);
    // No window is needed by default; useVideoDriver and useDisplay change this before start.
    setenv("KRV_VIDEO_DRIVER", "null", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    m_logFile = m_root + "/log.txt";
    krv::core::CLogger::instance()->openLogFile(krv::core::CStringW(krv::core::CString(m_logFile.c_str())),
                                                false);
}

// The game ends first, while its folder and environment are still there. The sound content goes
// before the processors because it was built with them.
CGameHarness::~CGameHarness()
{
    krv::safeDrop(m_controller);
    krv::safeDrop(m_soundContent);
    krv::safeDrop(m_soundProcessors);
    // Leaves the working folder, which may lie inside the tree that is deleted below.
    if (chdir(m_previousFolder.c_str()) != 0)
    {
        // Nothing better to do: the next test starts from wherever it is.
    }
    // Moves the logger off the log file before its folder is deleted.
    krv::core::CLogger::instance()->openLogFile(u"/dev/null", false);
    for (const char* name : HARNESS_ENVIRONMENT)
    {
        // Unsets first because the harness sets variables that may not have existed before;
        // restoring the saved ones alone would leave those behind.
        unsetenv(name);
    }
    for (const auto& [name, value] : m_savedEnvironment)
    {
        setenv(name.c_str(), value.c_str(), 1);
    }
    // Deletes the folder when mkdtemp made it. If that failed, the root is "/tmp" itself, which
    // does not have this prefix and is left alone.
    if (m_root.rfind("/tmp/krvgame-test-", 0) == 0)
    {
        removeTree(m_root);
    }
}

// Loads the sound pack a second time through content processors that work with the given driver,
// and puts its cues in place of the game's. Needs a started game, and works once per start: it
// returns false while an earlier sound content is in place, which restart clears.
bool CGameHarness::useSoundsFrom(krv::sound::IAudioDriver* driver)
{
    krv::CDevice* dev = device();
    krv::sound::CSoundManager* sounds = dev != nullptr ? dev->getSoundManager() : nullptr;
    if (sounds == nullptr || driver == nullptr || m_soundContent != nullptr)
    {
        return false;
    }
    m_soundProcessors = new krv::content::CContentProcessorsManager();
    krv::sound::registerSoundProcessors(*m_soundProcessors, driver, dev->getFileSystem());
    m_soundContent = new krv::content::CContentManager(nullptr, dev->getFileSystem(), m_soundProcessors);
    krv::CReferenceHolder<krv::sound::CSoundPack> pack(
        m_soundContent->createContent<krv::sound::CSoundPack>(u"sounds/SoundPack.xml", false));
    if (pack.get() == nullptr)
    {
        return false;
    }
    // The old cues go first, so the sound manager is left with those registered from this pack.
    sounds->removeAllCues();
    pack->registerCues(sounds);
    return true;
}

void CGameHarness::removeTree(const std::string& path)
{
    // The error_code form does not throw, which matters because the destructor calls this. A
    // folder that is already gone is no error.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

// ---- Working folder ----

void CGameHarness::useSampleData()
{
    // The game runs in the sample folder itself and not in a copy. A test that needs changed or
    // absent files should use useSampleDataWith, which leaves the shared folder as it is.
    m_workingFolder = KRV_GAME_DATA_DIR;
}

// Works in three passes on a private copy: the sample files, then the given files over them, then
// the removals. A path that is in both lists therefore ends up removed, and removing a file that
// does not exist does nothing.
void CGameHarness::useSampleDataWith(const FixtureFiles& files, const std::vector<std::string>& removed)
{
    m_workingFolder = m_root + "/work";
    std::filesystem::create_directories(m_workingFolder);
    std::filesystem::copy(KRV_GAME_DATA_DIR, m_workingFolder,
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    for (const auto& [path, text] : files)
    {
        writeFile(std::filesystem::path(m_workingFolder) / path, text);
    }
    for (const std::string& path : removed)
    {
        std::filesystem::remove(std::filesystem::path(m_workingFolder) / path);
    }
}

// Indices count from 0 and file names from 1: sample index 0 used as index 4 copies Scene1.kscn to
// Scene5.kscn, with its graph and path files.
void CGameHarness::useSampleLevelAs(krv::s32 sampleIndex, krv::s32 index, FixtureFiles files)
{
    const std::string from = std::to_string(sampleIndex + 1);
    const std::string to = std::to_string(index + 1);
    const std::pair<std::string, std::string> paths[] = {
        {"assets/scenes/Scene" + from + ".kscn", "assets/scenes/Scene" + to + ".kscn"},
        {"assets/scenes/graph/Level" + from + "Graph.xml", "assets/scenes/graph/Level" + to + "Graph.xml"},
        {"assets/scenes/path/" + from + "_level_path.xml", "assets/scenes/path/" + to + "_level_path.xml"}};
    for (const auto& [source, target] : paths)
    {
        // emplace does not replace an entry, so a text the caller gave for the same path wins over
        // the sample's.
        files.emplace(target, sampleText(source));
    }
    useSampleDataWith(files);
}

// A file that cannot be opened gives an empty string.
std::string CGameHarness::sampleText(const std::string& path)
{
    std::ifstream in(std::filesystem::path(KRV_GAME_DATA_DIR) / path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Starts from an empty folder, not from the sample data, so the game finds just the files given
// here. The folder is created even for an empty list, as start has to enter it.
void CGameHarness::useFixture(const FixtureFiles& files)
{
    m_workingFolder = m_root + "/work";
    std::filesystem::create_directories(m_workingFolder);
    for (const auto& [path, text] : files)
    {
        writeFile(std::filesystem::path(m_workingFolder) / path, text);
    }
}

// Brings back the display variables the constructor saved; those that were not set stay unset.
// Without the driver variable the game makes its own choice of driver. Call before start.
void CGameHarness::useDisplay()
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
    {
        if (const auto saved = m_savedEnvironment.find(name); saved != m_savedEnvironment.end())
        {
            setenv(name, saved->second.c_str(), 1);
        }
    }
    unsetenv("KRV_VIDEO_DRIVER");
}

// The size is kept here and applied by start, so call this first. With a width or height of 0 or
// less, start leaves the game's own size.
void CGameHarness::useScreenSize(krv::s32 width, krv::s32 height)
{
    m_screenWidth = width;
    m_screenHeight = height;
}

// Call before start, and after useDisplay when both are used, because that one unsets the
// variable.
void CGameHarness::useVideoDriver(const std::string& name)
{
    setenv("KRV_VIDEO_DRIVER", name.c_str(), 1);
}

std::string CGameHarness::settingsText()
{
    return "# Test keys\n"
           "ProfilesCryptKey = test-profile-key-0123456789abcdefghij\n"
           "ArchiveKey = test-archive-key\n";
}

// The arguments go into the XML as they are, without escaping: the class and the name must hold no
// quotes or ampersands, while properties and children have to be finished elements.
std::string CGameHarness::nodeText(const std::string& className, const std::string& name,
                                   const std::string& properties, const std::string& children)
{
    return "<SceneNode Type=\"" + className + "\"><Properties><string Name=\"Name\" Value=\"" + name +
           "\"/>" + properties + "</Properties>" + children + "</SceneNode>\n";
}

// Adds a text child named after the node, so "Play" gets "PlayLabel", with the harness's label
// size as its bounds. The label comes before the other children.
std::string CGameHarness::clickableText(const std::string& className, const std::string& name, krv::s32 x,
                                        krv::s32 y, const std::string& properties,
                                        const std::string& children)
{
    const std::string label = nodeText("TextNode", name + "Label",
                                       "<vector3d Name=\"Bounds\" Value=\"" + std::to_string(LABEL_WIDTH) +
                                           ";" + std::to_string(LABEL_HEIGHT) + ";0\"/>");
    return nodeText(className, name,
                    "<vector3d Name=\"Position\" Value=\"" + std::to_string(x) + ";" + std::to_string(y) +
                        ";0\"/>" + properties,
                    label + children);
}

// The root's Type stays SceneNode; the class goes into ClassOverride and also serves as the root's
// name.
std::string CGameHarness::sceneText(const std::string& className, const std::string& children)
{
    return "<?xml version=\"1.0\"?>\n<SceneNode ClassOverride=\"" + className +
           "\" Type=\"SceneNode\"><Properties><string Name=\"Name\" Value=\"" + className +
           "\"/></Properties>\n" + children + "</SceneNode>\n";
}

FixtureFiles CGameHarness::minimalFixture()
{
    return {
        {"settings.ini", settingsText()},
        {"assets/scenes/LogosScene.kscn", sceneText("SceneNode")},
    };
}

// ---- Start ----

bool CGameHarness::start()
{
    ++m_starts;
    // The game's files are named relative to the current folder, so it has to be entered before
    // anything is created. Fails when no working folder was chosen.
    if (m_workingFolder.empty() || chdir(m_workingFolder.c_str()) != 0)
    {
        return false;
    }
    // What a process keeps from one start of the game to the next starts afresh, as in a new run.
    krv::CEngineServices::instance().getDictionary()->clear();
    game::GIntroScene::firstStart = true;
    for (game::SPreLoadStage& stage : game::GLogosScene::preLoadStages)
    {
        stage.done = false;
    }
    // The device the controller finds: null video driver, no window.
    if (krv::createDeviceSDL(krv::SDeviceCreationParameters()) == nullptr)
    {
        return false;
    }
    // Comes after the device, because init works with the one that exists by then.
    m_controller = new game::GGameController(game::gameComposition());
    // The result is kept and returned at the end, so the sound fallback, the seed and the saves
    // are handled even when init fails.
    const bool started = m_controller->init();
    krv::CDevice* dev = device();
    if (dev != nullptr && dev->getAudioDriver() == nullptr)
    {
        // Without an OpenAL output here the sounds go to the null driver.
        krv::SAudioParameters audio;
        audio.DriverType = krv::AUDIO_DRIVER_NULL;
        (void)dev->setAudioParameters(audio);
    }
    if (started && dev != nullptr && m_screenWidth > 0 && m_screenHeight > 0)
    {
        krv::SVideoParameters video = dev->getVideoParameters();
        video.Width = m_screenWidth;
        video.Height = m_screenHeight;
        video.Fullscreen = 0;
        if (!dev->setVideoParameters(video))
        {
            return false;
        }
        // The nodes were laid out for the old size. The layout is computed again and one frame
        // run, so a test that measures them sees the new one.
        m_controller->updateLayout(false);
        runFrames(1);
    }
    // Seeded last, after the start and the extra frame have drawn their numbers, so a test's
    // random sequence begins at the same point whatever they used.
    krv::CEngineServices::instance().getRandomGenerator()->seed(RANDOM_SEED);
    finishSaves();
    return started;
}

// Adds the player as a new profile, which suits the empty user folder of a fresh harness;
// usePlayer also accepts one that exists.
bool CGameHarness::startAtMainMenu(const std::u16string& player)
{
    useSampleData();
    if (!start() || profiles() == nullptr || !profiles()->addProfile(player.c_str()) ||
        !profiles()->setCurrentProfile(player.c_str()))
    {
        return false;
    }
    return runUntilScene("GChoiceLevelScene", START_TO_MENU_MS);
}

// Ends the game and starts it again in the same working folder and user folder. For a crash, the
// user folder is copied while the game still runs and put back after it ended, so files written on
// the way out are lost, as they would be.
bool CGameHarness::restart(bool crashed)
{
    const std::string kept = m_root + "/user-folder-at-crash";
    std::error_code failed;
    if (crashed)
    {
        // A copy left by an earlier crash that failed halfway would get in the way of this one.
        removeTree(kept);
        std::filesystem::copy(m_dataHome, kept, std::filesystem::copy_options::recursive, failed);
        if (failed)
        {
            return false;
        }
    }
    krv::safeDrop(m_controller);
    // The sounds put in place by useSoundsFrom belonged to the game that ended.
    krv::safeDrop(m_soundContent);
    krv::safeDrop(m_soundProcessors);
    if (crashed)
    {
        // The rename needs its target out of the way, as a folder cannot replace one that has
        // files in it.
        removeTree(m_dataHome);
        std::filesystem::rename(kept, m_dataHome, failed);
        if (failed)
        {
            return false;
        }
    }
    return start();
}

// Asks the engine instead of keeping a pointer, so the answer follows starts and restarts; null
// when there is no device.
krv::CDevice* CGameHarness::device() const
{
    return krv::CDevice::getExistingInstance();
}

krv::CProfileManager* CGameHarness::profiles() const
{
    return device() != nullptr ? device()->getProfileManager() : nullptr;
}

krv::CProfile* CGameHarness::playerProfile() const
{
    return profiles() != nullptr ? profiles()->getCurrentProfile() : nullptr;
}

krv::CProfile* CGameHarness::commonProfile() const
{
    return profiles() != nullptr ? profiles()->getCommonProfile() : nullptr;
}

// ---- Time ----

void CGameHarness::sendEvent(krv::CEvent* event, bool finishingSaves)
{
    // Takes over the caller's reference: the event is released below even when there is no device
    // to send it to. Pass a newly made event and do not use it afterwards.
    if (krv::CDevice* dev = device())
    {
        dev->propagateDown(krv::EVENT_PHASE_SELF_THEN_CHILDREN, event);
    }
    event->release();
    if (finishingSaves)
    {
        finishSaves();
    }
}

void CGameHarness::finishSaves()
{
    // The game saves in the background as it plays; a test sees the files in place after each
    // event, as the frames after it would.
    if (krv::CProfileManager* manager = profiles())
    {
        manager->finishBackgroundSaves();
    }
}

// A frame moves the clock, updates, reports the update's time, finishes the saves and then
// renders. The game time that passes is count times frameMs, however long the real work takes.
void CGameHarness::runFrames(krv::u32 count, krv::u32 frameMs)
{
    for (krv::u32 i = 0; i < count; ++i)
    {
        // The device's clock goes with the frames, as the device's run step makes it.
        if (krv::CDevice* dev = device(); dev != nullptr && dev->getTimer() != nullptr)
        {
            // The clock moves before the update, so code that reads the timer and code that gets
            // frameMs from the event agree on the time.
            dev->getTimer()->setTime(dev->getTimer()->getTime() + frameMs);
        }
        const auto updateStart = std::chrono::steady_clock::now();
        // The update's own time: the saves it handed over are finished after it is taken, as
        // the writer thread does them beside the following frames.
        sendEvent(new krv::CEventSystemFlowUpdate(static_cast<krv::s32>(frameMs)), false);
        if (m_frameObserver)
        {
            // The observer gets the update's real duration in microseconds, without saves or
            // rendering.
            m_frameObserver(static_cast<krv::u64>(std::chrono::duration_cast<std::chrono::microseconds>(
                                                      std::chrono::steady_clock::now() - updateStart)
                                                      .count()));
        }
        finishSaves();
        // Off when a test reads frames back and draws them itself through renderFrame.
        if (m_rendering)
        {
            sendEvent(new krv::CEventSystemFlowRender());
        }
    }
}

void CGameHarness::renderFrame()
{
    sendEvent(new krv::CEventSystemFlowRender());
}

void CGameHarness::runFor(krv::u32 totalMs, krv::u32 frameMs)
{
    // Rounds up to whole frames: 100 ms in frames of 16 ms is (100 + 15) / 16 = 7 frames, which is
    // 112 ms. frameMs must not be 0.
    runFrames((totalMs + frameMs - 1) / frameMs, frameMs);
}

// Checks before the first frame, so a condition that already holds costs no time. With maxMs 100
// and frameMs 50 it runs three frames (at 0, 50 and 100) and checks once more at the end. frameMs
// must be above 0 for the loop to finish.
bool CGameHarness::runUntil(const std::function<bool()>& done, krv::u32 maxMs, krv::u32 frameMs)
{
    for (krv::u32 elapsed = 0; elapsed <= maxMs; elapsed += frameMs)
    {
        if (done())
        {
            return true;
        }
        runFrames(1, frameMs);
    }
    return done();
}

bool CGameHarness::runUntilScene(const std::string& className, krv::u32 maxMs)
{
    return runUntil([&] { return activeSceneClass() == className; }, maxMs);
}

// Returns the time run in whole frames: a limit of 100 ms with frames of 30 ms can return 120. The
// result is 0 when another scene is active from the start; a result at or above maxMs means the
// limit was reached.
krv::u32 CGameHarness::runWhileScene(const std::string& className, krv::u32 maxMs, krv::u32 frameMs)
{
    krv::u32 elapsed = 0;
    while (activeSceneClass() == className && elapsed < maxMs)
    {
        runFrames(1, frameMs);
        elapsed += frameMs;
    }
    return elapsed;
}

// ---- Scenes and nodes ----

krv::scene::CSceneNode* CGameHarness::activeScene() const
{
    // Null before a start and while the manager has no scene. Ask again after running frames,
    // since the game may have moved to another scene.
    if (m_controller == nullptr || m_controller->getSceneManager() == nullptr)
    {
        return nullptr;
    }
    return m_controller->getSceneManager()->getActiveScene();
}

std::string CGameHarness::activeSceneClass() const
{
    krv::scene::CSceneNode* scene = activeScene();
    // An empty name stands for no scene, so waiting for a class by name simply goes on.
    return scene != nullptr ? std::string(krv::core::CString(scene->getClassName()).cStr()) : std::string();
}

krv::scene::CBaseNode* CGameHarness::findNode(const std::string& name) const
{
    krv::scene::CSceneNode* scene = activeScene();
    return scene != nullptr ? scene->findChild(krv::core::CNameId(krv::core::CString(name.c_str())), 0)
                            : nullptr;
}

// A missing node and a node that is not a text both give an empty string; check findNode when the
// difference matters.
std::string CGameHarness::textOf(const std::string& name) const
{
    const auto* text = krv::scene::nodeCast<krv::scene::CTextNode>(findNode(name));
    return text != nullptr ? std::string(krv::platform::toUtf8(text->getText().cStr())) : std::string();
}

// Reads the text as the node displays it, where textOf reads the text it was given.
std::string CGameHarness::displayTextOf(const std::string& name) const
{
    const auto* text = krv::scene::nodeCast<krv::scene::CTextNode>(findNode(name));
    return text != nullptr ? std::string(krv::platform::toUtf8(text->getDisplayText().cStr()))
                           : std::string();
}

std::string CGameHarness::stateOf(const std::string& name) const
{
    const krv::scene::CBaseNode* node = findNode(name);
    const krv::scene::CNodeState* state = node != nullptr ? node->getCurrentState() : nullptr;
    return state != nullptr ? std::string(state->getName().cStr()) : std::string();
}

// Loads the menu's templates when the scene manager has none. A collection that is in place, such
// as a level's, stays, and a fixture without the file goes on without templates.
void CGameHarness::ensureTemplates()
{
    krv::scene::CSceneManager* manager = m_controller != nullptr ? m_controller->getSceneManager() : nullptr;
    if (manager == nullptr || manager->getTemplateCollection() != nullptr ||
        !std::filesystem::exists(m_workingFolder + "/assets/scenes/TemplateCollectionMenu.kscn"))
    {
        return;
    }
    krv::CReferenceHolder<krv::scene::CTemplateCollectionNode> templates(
        loadSceneFile<krv::scene::CTemplateCollectionNode>(m_controller->getContentManager(),
                                                           u"scenes/TemplateCollectionMenu.kscn"));
    if (templates)
    {
        manager->setTemplateCollection(templates.get());
    }
}

// Opens a scene from the active one with flags 1 and runs a frame so that it can settle. On
// failure no frame is run, unlike openScene.
bool CGameHarness::openOver(const std::string& path)
{
    ensureTemplates();
    krv::scene::CSceneNode* scene = activeScene();
    if (scene == nullptr ||
        scene->navigateTo(krv::core::CString(path.c_str()), 1, krv::scene::CSceneNode::stateNavFrom(),
                          krv::scene::CSceneNode::stateNavTo()) == nullptr)
    {
        return false;
    }
    runFrames(1);
    return true;
}

bool CGameHarness::notifyNode(const std::string& name,
                              const std::function<krv::CEvent*(krv::scene::CBaseNode*)>& makeEvent)
{
    return notifyNode(findNode(name), makeEvent);
}

// Builds the event for the node, posts it there and on to its parents, so a scene can react to its
// controls, and runs one frame for the effects to show. That frame may change the scene, so look
// nodes up again afterwards. A null node gives false and the event is not made.
bool CGameHarness::notifyNode(krv::scene::CBaseNode* node,
                              const std::function<krv::CEvent*(krv::scene::CBaseNode*)>& makeEvent)
{
    if (node == nullptr)
    {
        return false;
    }
    krv::CEvent* event = makeEvent(node);
    node->postEvent(node, krv::EVENT_PHASE_SELF_THEN_PARENT, event);
    // Gives up the reference that came with making the event.
    event->release();
    runFrames(1);
    return true;
}

krv::scene::CBaseNode* CGameHarness::nodeAt(const std::string& path) const
{
    krv::scene::CBaseNode* node = activeScene();
    std::size_t begin = 0;
    while (node != nullptr && begin <= path.size())
    {
        // Without a further slash find gives npos, which min turns into the path's length. For
        // "Panel/Ok" the steps are 0 to 5, then 6 to 8; begin becomes 9, past the size of 8, and
        // the loop ends. A step that is not found ends it with null.
        const std::size_t end = std::min(path.find('/', begin), path.size());
        node = node->findChild(
            krv::core::CNameId(krv::core::CString(path.substr(begin, end - begin).c_str())), 1);
        begin = end + 1;
    }
    return node;
}

std::string CGameHarness::textAt(const std::string& path) const
{
    const auto* text = krv::scene::nodeCast<krv::scene::CTextNode>(nodeAt(path));
    return text != nullptr ? std::string(krv::platform::toUtf8(text->getText().cStr())) : std::string();
}

std::string CGameHarness::stateAt(const std::string& path) const
{
    const krv::scene::CBaseNode* node = nodeAt(path);
    const krv::scene::CNodeState* state = node != nullptr ? node->getCurrentState() : nullptr;
    return state != nullptr ? std::string(state->getName().cStr()) : std::string();
}

bool CGameHarness::isShownAt(const std::string& path) const
{
    const krv::scene::CBaseNode* node = nodeAt(path);
    // A path that leads nowhere counts as not shown.
    return node != nullptr && node->isVisible();
}

bool CGameHarness::postPress(const std::string& name)
{
    return postPressNode(findNode(name));
}

bool CGameHarness::hover(const std::string& name)
{
    return hoverNode(findNode(name));
}

bool CGameHarness::unhover(const std::string& name)
{
    return unhoverNode(findNode(name));
}

// The press goes straight to the node, with no mouse position involved, so it arrives even when
// something covers the node.
bool CGameHarness::postPressNode(krv::scene::CBaseNode* node)
{
    return notifyNode(node, [](krv::scene::CBaseNode* pressed)
                      { return new krv::CEventSceneNotifyPress(pressed); });
}

// The null is the node the pointer came from; unhoverNode has it in the other place, for the node
// it goes to.
bool CGameHarness::hoverNode(krv::scene::CBaseNode* node)
{
    return notifyNode(node, [](krv::scene::CBaseNode* entered)
                      { return new krv::CEventSceneNotifyHoverSet(nullptr, entered); });
}

bool CGameHarness::unhoverNode(krv::scene::CBaseNode* node)
{
    return notifyNode(node, [](krv::scene::CBaseNode* left)
                      { return new krv::CEventSceneNotifyHoverKill(left, nullptr); });
}

bool CGameHarness::startSampleAs(const std::u16string& player)
{
    useSampleData();
    return start() && usePlayer(player);
}

bool CGameHarness::usePlayer(const std::u16string& name)
{
    krv::CProfileManager* manager = profiles();
    // Adds the profile when it is missing, so the same call works on a first run and after a
    // restart that finds the player saved.
    return manager != nullptr && (manager->hasProfile(name.c_str()) || manager->addProfile(name.c_str())) &&
           manager->setCurrentProfile(name.c_str());
}

// Adds up the z of the node and its ancestors: a node at 2 in a panel at 10 in a scene at 0 has
// depth 12. Null gives 0.
float CGameHarness::depthOf(const krv::scene::CBaseNode* node)
{
    float z = 0.0f;
    for (; node != nullptr; node = node->getParent())
    {
        z += node->getPosition().z;
    }
    return z;
}

// Puts the scene in place directly instead of navigating from the active one, so it also works
// when there is none. The templates are loaded first, so they are there when the scene file is
// read.
bool CGameHarness::showScene(const std::string& path)
{
    if (m_controller == nullptr || m_controller->getSceneManager() == nullptr)
    {
        return false;
    }
    ensureTemplates();
    krv::CReferenceHolder<krv::scene::CSceneNode> scene(game::loadSceneFile<krv::scene::CSceneNode>(
        m_controller->getContentManager(), krv::core::CStringW(krv::core::CString(path.c_str()))));
    if (!scene ||
        !m_controller->getSceneManager()->setScene(scene.get(), krv::scene::CSceneNode::stateNavTo()))
    {
        return false;
    }
    runFrames(1);
    return true;
}

bool CGameHarness::showLevelResults(const game::SLevelRecord& record)
{
    if (m_controller == nullptr || m_controller->getSceneManager() == nullptr)
    {
        return false;
    }
    ensureTemplates();
    krv::CReferenceHolder<game::GLevelResultsScene> results(game::loadSceneFile<game::GLevelResultsScene>(
        m_controller->getContentManager(), u"scenes/LevelResultsScene.kscn"));
    if (!results)
    {
        return false;
    }
    // The record is handed over before the scene is shown, so that it is there when the scene
    // enters.
    results->takeRecord(record);
    krv::scene::CSceneManager* manager = m_controller->getSceneManager();
    krv::scene::CSceneNode* from = manager->getActiveScene();
    const krv::core::CNameId navTo = krv::scene::CSceneNode::stateNavTo();
    // Leaves the active scene by navigation where there is one; otherwise the results become the
    // first scene. The frame below runs in both cases, and the result tells whether the scene was
    // taken.
    const bool shown = from != nullptr ? manager->navigate(from, results.get(), navTo, navTo, 1)
                                       : manager->setScene(results.get(), navTo);
    runFrames(1);
    return shown;
}

// ---- Levels ----

bool CGameHarness::loadLevelTemplates(krv::s32 index)
{
    // Fails when there is no scene manager, as before a start.
    krv::scene::CSceneManager* manager = m_controller != nullptr ? m_controller->getSceneManager() : nullptr;
    if (manager == nullptr)
    {
        return false;
    }
    // Template files count from 1 and levels from 0, so index 0 asks for the path of 1.
    krv::CReferenceHolder<krv::scene::CTemplateCollectionNode> templates(
        loadSceneFile<krv::scene::CTemplateCollectionNode>(m_controller->getContentManager(),
                                                           game::GIntroScene::levelTemplatesPath(index + 1)));
    // A level without a template file is accepted: the collection in place stays and the result is
    // still true, so small fixtures can enter levels.
    if (templates)
    {
        manager->setTemplateCollection(templates.get());
    }
    return true;
}

// The templates and the level index have to be set before reloadLevel, which builds the level from
// them.
bool CGameHarness::enterLevel(krv::s32 index)
{
    if (!loadLevelTemplates(index))
    {
        return false;
    }
    m_controller->setLevelIndex(index);
    if (!m_controller->reloadLevel())
    {
        return false;
    }
    // The level finishes its setup over several frames, so this waits up to 2000 ms of game time.
    // The scene is looked up at each check because it can change meanwhile.
    return runUntil([&] { return playScene() != nullptr && !playScene()->isSetupPending(); }, 2000);
}

// With an empty player name no profile is chosen. Null means that the start, the player or the
// level failed; the log may tell which.
game::GGamePlayScene* CGameHarness::enterSampleLevel(krv::s32 index, const std::u16string& player)
{
    useSampleData();
    if (!start() || (!player.empty() && !usePlayer(player)) || !enterLevel(index))
    {
        return nullptr;
    }
    return playScene();
}

game::GGamePlayScene* CGameHarness::playScene() const
{
    // Null while another kind of scene is active, which is how callers tell whether a level is
    // being played.
    return krv::scene::nodeCast<game::GGamePlayScene>(activeScene());
}

void CGameHarness::setStock(krv::u32 food, krv::u32 wood, krv::u32 gold, krv::u32 stone, krv::u32 metal)
{
    // Outside a level this does nothing.
    if (game::GGamePlayScene* level = playScene())
    {
        level->setFood(food);
        level->setWood(wood);
        level->setGold(gold);
        level->setStone(stone);
        level->setMetal(metal);
    }
}

// Walks the path from the active scene as nodeAt does, one child per name.
krv::scene::CBaseNode* CGameHarness::findPath(const std::string& path) const
{
    krv::scene::CBaseNode* node = activeScene();
    std::size_t begin = 0;
    while (node != nullptr && begin <= path.size())
    {
        const std::size_t end = std::min(path.find('/', begin), path.size());
        const std::string step = path.substr(begin, end - begin);
        node = node->findChild(krv::core::CNameId(krv::core::CString(step.c_str())), 1);
        begin = end + 1;
    }
    return node;
}

// Unlike openOver, lets the caller choose the flags, returns the new scene and runs the frame even
// when there was nothing to navigate from.
krv::scene::CSceneNode* CGameHarness::openScene(const std::string& path, krv::s32 flags)
{
    ensureTemplates();
    krv::scene::CSceneNode* from = activeScene();
    krv::scene::CSceneNode* scene =
        from != nullptr
            ? from->navigateTo(krv::core::CString(path.c_str()), flags,
                               krv::scene::CSceneNode::stateNavFrom(), krv::scene::CSceneNode::stateNavTo())
            : nullptr;
    runFrames(1);
    return scene;
}

void CGameHarness::doubleClick(krv::s32 x, krv::s32 y)
{
    // Goes down from the device as window input does, not straight to a node as the presses do.
    sendEvent(new CEventMouseDoubleClick(x, y));
}

// ---- Log ----

std::string CGameHarness::log() const
{
    // The log file holds UTF-16LE units; the tests look for ASCII texts.
    std::ifstream in(m_logFile, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string text;
    // Starts at 2 to pass over the first unit, where such a file has its byte order mark. The test
    // on i + 1 leaves out a lone last byte, as when a unit is half written.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
    {
        // The low byte comes first: 0x41 0x00 gives 0x41, the letter A. The casts keep bytes above
        // 0x7f from turning negative and filling the upper bits.
        const unsigned unit =
            static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        // A unit gives one character: carriage returns become line breaks and what is not ASCII
        // becomes a question mark, so search for ASCII text.
        text.push_back(unit == '\r' ? '\n' : unit < 0x80 ? static_cast<char>(unit) : '?');
    }
    return text;
}

bool CGameHarness::logContains(const std::string& text) const
{
    return log().find(text) != std::string::npos;
}

bool CGameHarness::isImageCached(const char16_t* path) const
{
    krv::content::CContentManager* manager =
        controller() != nullptr ? controller()->getContentManager() : nullptr;
    if (manager == nullptr)
    {
        return false;
    }
    // Cached content is found by manager and full path, so the short path is expanded the way the
    // manager does it; the bare path would not match.
    const krv::content::SContentKey key(manager, manager->makeFullPath(krv::core::CStringW(path)));
    return manager->findCached(krv::content::ECT_IMAGE, key) != nullptr;
}

std::size_t CGameHarness::logCount(const std::string& text) const
{
    const std::string all = log();
    std::size_t count = 0;
    // Moves on by one character after a hit, so overlapping hits count: "aa" is found twice in
    // "aaa". The log is read once, before the loop.
    for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
    {
        ++count;
    }
    return count;
}

} // namespace game::test
