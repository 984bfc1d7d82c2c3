/*
 * Brings the game up on the engine's device, keeps its shared managers and resources, and takes
 * them down again. Start-up runs in a fixed order: device parameters, settings, profiles, node
 * classes, event handlers and managers, archives, sound, configuration lists and dictionary, then
 * the first scene. Later steps rely on earlier ones, for example the archive and the profiles on
 * keys from the settings. While the game runs, the controller refills the cartoon list, has a
 * cartoon's first slide decoded ahead, and holds references to atlases and fonts. The destructor
 * ends that decoding first and lets go of the device last.
 */
#include "game/app/GameController.h"

#include "engine/audio/AudioDriver.h"
#include "engine/audio/SoundManager.h"
#include "engine/content/ContentManager.h"
#include "engine/content/Dictionary.h"
#include "engine/content/ProfileManager.h"
#include "engine/core/EngineServices.h"
#include "engine/core/Logger.h"
#include "engine/core/Random.h"
#include "engine/core/ReferenceHolder.h"
#include "engine/core/Timer.h"
#include "engine/device/Device.h"
#include "engine/io/Path.h"
#include "engine/io/VirtualFileSystem.h"
#include "engine/io/XmlReader.h"
#include "engine/properties/PropertyCollection.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/TaskScheduler.h"
#include "engine/ui/AtlasTextureCollection.h"
#include "engine/ui/BitmapFont.h"
#include "engine/video/VideoDriver.h"
#include "game/app/GameSettings.h"
#include "game/app/GameXmlFile.h"
#include "game/app/LogosConfig.h"
#include "game/app/ProfileDefaults.h"
#include "game/app/SceneLoading.h"

namespace game
{

// A plain pointer that holds no reference. init sets it before any scene is loaded, and the
// destructor clears it.
GGameController* g_gameController = nullptr;

void setGameController(GGameController* controller)
{
    g_gameController = controller;
}

namespace
{

// The texture flag the game switches off whenever a video driver is made.
constexpr krv::u32 GAME_TEXTURE_FLAG_OFF = 4;
constexpr krv::u32 MIN_UPDATE_STEP_MS = 10;
constexpr krv::u32 FIXED_UPDATE_STEP_MS = 200;
// 0x40000 is 262144 bytes, which is 256 KiB.
constexpr krv::u32 STREAMING_THRESHOLD_BYTES = 0x40000;

// The group, its policy at the limit, fade-out and fade-in times and instance limit, in the order
// the groups are set.
struct SSoundGroupSetup
{
    krv::s32 group;
    krv::s32 limitPolicy;
    krv::s32 fadeOutMs;
    krv::s32 fadeInMs;
    krv::u32 maxInstances;
};
// Group 1 allows a single instance, so under the stop-oldest policy a second sound there ends the
// first, with fade times of 1000 ms both ways. The other groups allow 16 instances and start
// without a fade-in.
constexpr SSoundGroupSetup SOUND_GROUPS[] = {
    {1, krv::sound::ESLP_STOP_OLDEST, 1000, 1000, 1},
    {0, krv::sound::ESLP_STOP_OLDEST, 500, 0, 16},
    {2, krv::sound::ESLP_STOP_OLDEST, 500, 0, 16},
    {3, krv::sound::ESLP_STOP_OLDEST, 1000, 0, 16},
};

// Passes a missing device on as a null file system, which reloadCartoonConfig tests for.
krv::io::IVirtualFileSystem* fileSystemOf(krv::CDevice* device)
{
    return device != nullptr ? device->getFileSystem() : nullptr;
}

} // namespace

GGameController::GGameController(const SGameComposition& parts)
    : composition(parts), designSize(1366.0f, 768.0f), leftBar(0, 0, 0, 768), rightBar(1024, 0, 1024, 768)
{
    // Device, frame flow, keyboard and mouse.
    setCategoryMask(15);
    barMaterial.type = krv::video::EMT_TRANS_VERTEX_ALPHA;
    barMaterial.layerCount = 1;
    barMaterial.setFlag(krv::video::EMF_LIGHTING, 0);
    barMaterial.setFlag(krv::video::EMF_SMOOTH_SHADING, 0);
    // Depth test and depth writes are off, in line with init, which asks for a device without a
    // depth buffer.
    barMaterial.setFlag(krv::video::EMF_DEPTH_TEST, 0);
    barMaterial.setFlag(krv::video::EMF_DEPTH_WRITE, 0);
    barMaterial.setFlag(krv::video::EMF_BILINEAR, 1);
    // The three lists exist from construction to destruction, so the methods below use them
    // without null checks. Reading a file fills them in place and does not replace the objects.
    logosConfig = new GLogosConfig();
    cartoonConfig = new GLogosConfig();
    finalCartoonConfig = new GLogosConfig();
}

GGameController::~GGameController()
{
    // The decoding was started with the content manager, so it has to end before that manager is
    // dropped below.
    cartoonSlideAhead.finish();
    for (krv::u32 i = 0; i < keptAtlasCollections.size(); ++i)
    {
        keptAtlasCollections[i]->release();
    }
    keptAtlasCollections.clear();
    for (krv::u32 i = 0; i < keptFonts.size(); ++i)
    {
        keptFonts[i]->release();
    }
    keptFonts.clear();
    if (device != nullptr)
    {
        // The device forgets its handlers without telling them; none may outlive the controller.
        device->removeEventHandler(this);
        device->removeEventHandler(contentManager);
        device->removeEventHandler(mainTaskScheduler);
        device->removeEventHandler(overlayTaskScheduler);
        // The overlay scene manager is not in this list because startEngine does not register it
        // as a handler.
        device->removeEventHandler(sceneManager);
    }
    if (sceneManager != nullptr)
    {
        // The scenes go first: their destruction still reaches the controller and its schedulers.
        sceneManager->setScene(nullptr, krv::core::CNameId());
        // Carries out removals that are still waiting, while the schedulers and the content
        // manager exist. Left for later, they would run after those objects were dropped.
        sceneManager->flushPendingRemovals();
    }
    if (overlaySceneManager != nullptr)
    {
        overlaySceneManager->setScene(nullptr, krv::core::CNameId());
        overlaySceneManager->flushPendingRemovals();
    }
    krv::safeDrop(mainTaskScheduler);
    krv::safeDrop(overlayTaskScheduler);
    krv::safeDrop(sceneManager);
    krv::safeDrop(overlaySceneManager);
    krv::safeDrop(contentManager);
    krv::safeDrop(logosConfig);
    krv::safeDrop(cartoonConfig);
    krv::safeDrop(finalCartoonConfig);
    // Another controller may have been set in the meantime; its pointer must stay. The clearing
    // comes after the scenes are gone, since they can still ask for the controller while they are
    // destroyed.
    if (g_gameController == this)
    {
        g_gameController = nullptr;
    }
    // The device goes last because it created the managers and schedulers dropped above.
    krv::safeDrop(device);
}

// False before init has found a device, so a loop driven by this result does not start without
// one.
bool GGameController::run()
{
    return device != nullptr && device->run();
}

// A false result undoes nothing: whatever was created by then stays in the members until the
// destructor. Missing video or audio drivers do not stop the start, while missing settings,
// managers or first scene do.
bool GGameController::init()
{
    device = krv::CDevice::getInstance();
    if (device == nullptr)
    {
        krv::core::CLogger::instance()->log("No device: the game cannot start", krv::core::LogError);
        return false;
    }

    // The device as the game wants it: OpenGL on this system (KRV_VIDEO_DRIVER overrides), 32
    // bits, no depth or stencil buffer, OpenAL with its own update thread.
    krv::SDeviceCreationParameters parameters;
    // Starts from the device's present parameters, so fields not assigned below keep their values.
    krv::CDevice::copyCreationParameters(parameters);
    krv::SVideoParameters& video = parameters.VideoParameters;
    video.DriverType = krv::VIDEO_DRIVER_OPENGL;
    video.ColorBits = 32;
    video.DepthBits = 0;
    video.StencilBuffer = 0;
    video.VSync = 0;
    video.AntiAlias = 0;
    video.DesktopSizeInFullscreen = 1;
    video.HighPrecisionFPU = 1;
    video.WindowHandle = parentWindow;
    parameters.AudioParameters.DriverType = krv::AUDIO_DRIVER_OPENAL;
    parameters.AudioParameters.UpdateThread = 1;
    // Failing is not fatal: the device keeps what it could set up.
    (void)device->setParameters(parameters);

    krv::CPropertyCollection* application = device->getApplicationProperties();
    application->setStringW("PublisherName", u"QuendalEntertainment\\QuendalNorth");
    application->setStringW("TitleName", u"Fenwhistle");
    application->setStringW("TitleCaption", u"Fenwhistle");

    // The keys come from the settings file; without it the game has neither its profiles nor its
    // archive.
    GGameSettings settings;
    // This happens before the archives are added, because the archive's key is among the values
    // read here. The settings file therefore has to be readable from outside the archive.
    if (!settings.load(device->getFileSystem()))
    {
        return false;
    }

    krv::io::IVirtualFileSystem* fileSystem = device->getFileSystem();
    krv::io::createDirectory(fileSystem->getUserFolder(), true);

    krv::CEngineServices::instance().getRandomGenerator()->seed(device->getTimer()->getRealTime());
    // The driver can be missing, since a failed setParameters is tolerated above.
    if (krv::video::IVideoDriver* driver = device->getVideoDriver())
    {
        driver->setTextureFlag(GAME_TEXTURE_FLAG_OFF, false);
    }
    device->setMinUpdateStep(MIN_UPDATE_STEP_MS);
    device->setFixedUpdateStep(FIXED_UPDATE_STEP_MS);

    krv::CProfileManager* profiles = device->getProfileManager();
    // The key and the defaults have to be in place before loadProfiles reads the stored profiles.
    profiles->setCryptKey(settings.getProfileKey());
    registerProfileDefaults(*profiles);
    profiles->loadProfiles();
    if (profiles->getCommonProfile() == nullptr)
    {
        krv::core::CLogger::instance()->log("no common profile", krv::core::LogInfo);
    }

    if (composition.registerClasses != nullptr)
    {
        // The node factory must know the game's classes before the first scene file is loaded
        // below, as that file's nodes are created through it.
        composition.registerClasses(*krv::CEngineServices::instance().getNodeFactory());
    }
    // Set before the engine parts start and the first scene loads, so code running in either can
    // already reach the controller. If startEngine fails the pointer stays set until the
    // destructor clears it.
    setGameController(this);

    if (!startEngine(device))
    {
        return false;
    }

    // The folder first, so that loose files stand in for what the archive holds.
    fileSystem->addArchive(krv::core::CStringW(u"assets"), nullptr);
    fileSystem->addArchive(krv::core::CStringW(u"data.kca"), settings.getArchiveKey().cStr());

    if (krv::sound::IAudioDriver* audio = device->getAudioDriver())
    {
        audio->setStreamingThreshold(STREAMING_THRESHOLD_BYTES);
    }
    configureSoundGroups();
    if (profiles->getCurrentProfile() != nullptr)
    {
        applySoundVolumes();
    }

    readLogoConfigs();
    readDictionary();

    contentManager->flushCache();
    // The holder keeps a reference across the flush and the hand-over below, and gives it back on
    // the early return too.
    krv::CReferenceHolder<krv::scene::CSceneNode> first(
        loadSceneFile<krv::scene::CSceneNode>(contentManager, u"scenes/LogosScene.kscn"));
    if (!first)
    {
        krv::core::CLogger::instance()->log("The first scene \"scenes/LogosScene.kscn\" did not load",
                                            krv::core::LogError);
        return false;
    }
    // Clears what loading left behind. Resources the new scene itself refers to survive, because
    // the flush drops just what the cache alone still holds.
    contentManager->flushCache();
    sceneManager->setScene(first.get(), krv::scene::CSceneNode::stateNavTo());
    // Gives up the local reference, which leaves the scene in the scene manager's hands.
    first.reset(nullptr);

    updateWindowMode();
    updateCursor();
    return true;
}

// Creates the managers and schedulers and connects them to the device's events. On failure the
// controller is already registered and some objects may exist; the destructor handles both.
bool GGameController::startEngine(krv::CDevice* dev)
{
    dev->addEventHandler(this, krv::EVENT_PRIORITY_GAME_CONTROLLER);

    contentManager = dev->createContentManager();
    mainTaskScheduler = dev->createTaskScheduler();
    overlayTaskScheduler = dev->createTaskScheduler();
    sceneManager = dev->createSceneManager();
    overlaySceneManager = dev->createSceneManager();
    // All five are tested before any of them is registered or configured, so no null handler
    // reaches the device.
    if (contentManager == nullptr || mainTaskScheduler == nullptr || overlayTaskScheduler == nullptr ||
        sceneManager == nullptr || overlaySceneManager == nullptr)
    {
        krv::core::CLogger::instance()->log("Out of memory while starting the game", krv::core::LogError);
        return false;
    }
    dev->addEventHandler(contentManager, krv::EVENT_PRIORITY_CONTENT_MANAGER);
    dev->addEventHandler(mainTaskScheduler, krv::EVENT_PRIORITY_GAME_SCHEDULERS);
    dev->addEventHandler(overlayTaskScheduler, krv::EVENT_PRIORITY_GAME_SCHEDULERS);

    sceneManager->setSortByDepth(true);
    sceneManager->setTaskScheduler(mainTaskScheduler);
    dev->addEventHandler(sceneManager, krv::EVENT_PRIORITY_SCENE_MANAGER);

    // The overlay manager is neither drawn nor told of events by the controller.
    overlaySceneManager->setSortByDepth(true);
    // The overlay has a scheduler of its own, kept apart from the main scene's tasks. Unlike its
    // manager, that scheduler is registered with the device above.
    overlaySceneManager->setTaskScheduler(overlayTaskScheduler);
    overlaySceneManager->setPosition(krv::core::CVector3d(0.0f, 0.0f, -4000.0f));
    return true;
}

void GGameController::configureSoundGroups()
{
    krv::sound::CSoundManager* sounds = device->getSoundManager();
    // Without a sound manager there is nothing to set up, and the game goes on without these
    // limits.
    if (sounds == nullptr)
    {
        return;
    }
    for (const SSoundGroupSetup& setup : SOUND_GROUPS)
    {
        // This is a reference into the manager, so the assignments below change the group's
        // settings directly.
        krv::sound::SSoundGroupSettings& settings = sounds->getGroupSettings(setup.group);
        settings.limitPolicy = setup.limitPolicy;
        settings.fadeOutTime = setup.fadeOutMs;
        settings.fadeInTime = setup.fadeInMs;
        settings.maxInstances = setup.maxInstances;
    }
}

void GGameController::readLogoConfigs()
{
    krv::io::IVirtualFileSystem* fileSystem = fileSystemOf(device);
    const struct
    {
        const char16_t* path;
        const char* what;
        GLogosConfig* config;
    } files[] = {
        {u"logos/Logos.xml", "Logo list", logosConfig},
        {u"images/cartoon/Cartoon.xml", "Cartoon list", cartoonConfig},
        {u"images/cartoon/CartoonFinal.xml", "Cartoon list", finalCartoonConfig},
    };
    for (const auto& file : files)
    {
        readLogoConfig(fileSystem, file.path, file.what, file.config);
    }
    // The working list of the opening cartoon is emptied as it plays; its first slide is kept.
    const SLogoEntry* first = cartoonConfig->getLogo(0);
    // An empty list gives an empty path, which decodeCartoonSlideAhead takes as nothing to decode.
    openingCartoonFirstSlide = first != nullptr ? first->Image : krv::core::CStringW();
}

void GGameController::readLogoConfig(krv::io::IVirtualFileSystem* fileSystem, const char16_t* path,
                                     const char* what, GLogosConfig* config)
{
    krv::core::CArray<krv::core::CStringW> roots;
    // The logo list and both cartoon lists share the same root element name, so one reader serves
    // them all.
    roots.pushBack(krv::core::CStringW(u"Logos"));
    readGameXmlFile(fileSystem, krv::core::CStringW(path), roots, what,
                    [config](krv::io::IXmlDocumentReader* reader) { config->read(reader); });
}

void GGameController::readDictionary()
{
    krv::CDictionary* dictionary = krv::CEngineServices::instance().getDictionary();
    // Either of the two root names is accepted.
    krv::core::CArray<krv::core::CStringW> roots;
    roots.pushBack(krv::core::CStringW(u"Dictionary"));
    roots.pushBack(krv::core::CStringW(u"texts"));
    // A file that does not read (missing, empty, of another kind, cut) is a failure, logged by
    // name; what it held before the damage stays in the dictionary.
    bool opened = false;
    readGameXmlFile(fileSystemOf(device), krv::core::CStringW(u"strings/Dictionary.xml"), roots, "Dictionary",
                    [dictionary, &opened](krv::io::IXmlDocumentReader* reader)
                    {
                        // Set before loading and whatever load returns, so a file cut halfway
                        // still counts as opened and the caption is looked up among the entries
                        // read so far.
                        opened = true;
                        (void)dictionary->load(reader);
                    });
    // Without the file the caption stays the title.
    if (!opened)
    {
        return;
    }
    const krv::core::CStringW caption = dictionary->lookup("TitleName");
    device->getApplicationProperties()->setStringW("TitleCaption", caption);
    device->setWindowCaption(caption);
}

// Refills the working list, which playing empties. The final cartoon is read into cartoonConfig as
// well, not into finalCartoonConfig, so that list keeps its first entry for
// decodeCartoonSlideAhead.
void GGameController::reloadCartoonConfig(bool openingCartoon)
{
    krv::io::IVirtualFileSystem* fileSystem = fileSystemOf(device);
    if (fileSystem == nullptr)
    {
        return;
    }
    const char16_t* path =
        openingCartoon ? u"images/cartoon/Cartoon.xml" : u"images/cartoon/CartoonFinal.xml";
    readLogoConfig(fileSystem, path, "Cartoon list", cartoonConfig);
}

// Has the first slide of the coming cartoon decoded early. The opening cartoon's path comes from
// the string saved at start-up, because its working list may already be empty; the final one's
// comes from its separate list.
void GGameController::decodeCartoonSlideAhead(bool openingCartoon)
{
    const SLogoEntry* finalFirst = finalCartoonConfig->getLogo(0);
    const krv::core::CStringW path =
        openingCartoon ? openingCartoonFirstSlide
                       : (finalFirst != nullptr ? finalFirst->Image : krv::core::CStringW());
    if (path.empty())
    {
        // With no slide to prepare, a decoding from an earlier call is still brought to its end.
        cartoonSlideAhead.finish();
        return;
    }
    // Nothing starts when the picture is cached already or cannot be read: the cartoon then loads
    // it as it always did.
    cartoonSlideAhead.start(contentManager, path);
}

void GGameController::finishCartoonSlideAhead()
{
    cartoonSlideAhead.finish();
}

// Takes a reference of its own, so the collection outlives the scene that loaded it. A collection
// passed twice is stored twice and released twice, which keeps the count even; null is ignored.
void GGameController::keepAtlasCollection(krv::content::CAtlasTextureCollection* collection)
{
    if (collection != nullptr)
    {
        collection->addReference();
        keptAtlasCollections.pushBack(collection);
    }
}

// Works as for atlas collections, except that releaseAtlasCollections leaves fonts alone: they are
// held until the destructor.
void GGameController::keepFont(krv::content::CFont* font)
{
    if (font != nullptr)
    {
        font->addReference();
        keptFonts.pushBack(font);
    }
}

void GGameController::releaseAtlasCollections()
{
    for (krv::u32 i = 0; i < keptAtlasCollections.size(); ++i)
    {
        keptAtlasCollections[i]->release();
    }
    // Emptying the list keeps the destructor, or a second call, from releasing the same references
    // again. New collections can be kept afterwards.
    keptAtlasCollections.clear();
}

} // namespace game
