/*
 * Runs a row of loads one at a time and then navigates to the scene they were for. Arriving at the
 * screen detaches the previous templates, picks a table of member functions by mode and sums its
 * weights. From then on execute walks the table, while updateProgressBar lets the bar chase the
 * weight reached so far. The mode must be set before the arrival, because the table is chosen
 * there. Atlas collections either stay in heldCollections until the scene is destroyed or go to
 * the game controller. A navigation that fails ends in repeated attempts at the main menu.
 */
#include "game/scenes/IntroScene.h"

#include "engine/audio/SoundManager.h"
#include "engine/audio/SoundPack.h"
#include "engine/content/ContentManager.h"
#include "engine/content/ProfileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/ReferenceHolder.h"
#include "engine/device/Device.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "engine/ui/AtlasTextureCollection.h"
#include "engine/ui/BitmapFont.h"
#include "game/app/GameController.h"
#include "game/app/SceneLoading.h"
#include "game/scenes/CartoonScene.h"

namespace game
{

namespace
{

constexpr const char* MAIN_MENU_SCENE = "scenes/MainMenuScene.kscn";

krv::scene::CSceneManager* mainSceneManager()
{
    return g_gameController != nullptr ? g_gameController->getSceneManager() : nullptr;
}

krv::content::CContentManager* contentManager()
{
    return g_gameController != nullptr ? g_gameController->getContentManager() : nullptr;
}

} // namespace

bool GIntroScene::firstStart = true;

// Weights are relative to the sum of their own table, not percentages. Here the sum is 60, so the
// sound pack's 20 moves the bar to a third. The closing stage weighs 0, which lets the bar's
// target reach the full width before the navigation starts.
const SLoadStage GIntroScene::stagesFirstStart[5] = {
    {&GIntroScene::loadSoundPack, 20.0f},
    {&GIntroScene::loadFonts, 10.0f},
    {&GIntroScene::loadMainMenuCollection, 10.0f},
    {&GIntroScene::loadMenuTemplates, 20.0f},
    {&GIntroScene::goToMainMenu, 0.0f},
};
const SLoadStage GIntroScene::stagesMainMenu[3] = {
    {&GIntroScene::loadMainMenuCollection, 20.0f},
    {&GIntroScene::loadMenuTemplates, 20.0f},
    {&GIntroScene::goToMainMenu, 0.0f},
};
const SLoadStage GIntroScene::stagesMap[3] = {
    {&GIntroScene::loadMenuTemplates, 10.0f},
    {&GIntroScene::loadAwardsCollection, 10.0f},
    {&GIntroScene::goToMap, 0.0f},
};
// The navigation stage weighs 10 of 60 here, so the bar's target stays at five sixths until that
// stage is started.
const SLoadStage GIntroScene::stagesCartoon[4] = {
    {&GIntroScene::loadCartoonCollectionA, 20.0f},
    {&GIntroScene::loadCartoonCollectionB, 20.0f},
    {&GIntroScene::loadMenuTemplates, 10.0f},
    {&GIntroScene::goToCartoon, 10.0f},
};
const SLoadStage GIntroScene::stagesFinalCartoon[2] = {
    {&GIntroScene::loadMenuTemplates, 10.0f},
    {&GIntroScene::goToFinalCartoon, 10.0f},
};
const SLoadStage GIntroScene::stagesLevel[7] = {
    {&GIntroScene::loadPersCollection, 20.0f},      {&GIntroScene::loadInterfaceCollection, 20.0f},
    {&GIntroScene::loadBuildingsCollection, 20.0f}, {&GIntroScene::loadAnimalsCollection, 20.0f},
    {&GIntroScene::loadSalutCollection, 20.0f},     {&GIntroScene::loadLevelTemplates, 10.0f},
    {&GIntroScene::goToStartLevel, 0.0f},
};

GIntroScene::GIntroScene(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                         krv::scene::CSceneManager* sceneManager)
    : GBaseScene(key, parent, sceneManager)
{
    // The index counts from 0 and level numbers from 1. The number is taken once, at construction,
    // so a later change of the controller's index does not alter which templates
    // loadLevelTemplates picks.
    levelNumber = g_gameController != nullptr ? g_gameController->getLevelIndex() + 1 : 1;
}

GIntroScene::~GIntroScene()
{
    // These are the references holdCollection got from createContent. Collections passed to
    // keepCollection are not in this array and are not released here.
    for (krv::u32 i = 0; i < heldCollections.size(); ++i)
    {
        heldCollections[i]->release();
    }
    heldCollections.clear();
    krv::core::CLogger::instance()->log("intro destr", krv::core::LogInfo);
}

krv::CEventHandlerTable& GIntroScene::getEventTable()
{
    // The overrides run under the entries the base scene's table already has.
    static krv::CEventHandlerTable table(GBaseScene::getEventTable(), [](krv::CEventHandlerTable&) {});
    return table;
}

krv::scene::CBaseNode* GIntroScene::clone(krv::scene::CBaseNode* parent,
                                          krv::scene::CSceneManager* sceneManager)
{
    return cloneAs<GIntroScene>(parent, sceneManager);
}

const krv::core::CStringW& GIntroScene::getClassName() const
{
    static const krv::core::CStringW name(u"GIntroScene");
    return name;
}

void GIntroScene::onLoaded()
{
    GBaseScene::onLoaded();
    // Both nodes are optional: if one is missing, the stages still run and updateProgressBar only
    // skips the drawing.
    progressEmpty = nullptr;
    progress = nullptr;
    static const krv::core::CNameId sceneName(krv::core::CString("Scene"));
    static const krv::core::CNameId progressEmptyName(krv::core::CString("ProgressEmpty"));
    static const krv::core::CNameId progressName(krv::core::CString("Progress"));
    if (krv::scene::CBaseNode* scene = findChild(sceneName, 1))
    {
        progressEmpty = scene->findChild(progressEmptyName, 1);
        progress = scene->findChild(progressName, 1);
    }
}

void GIntroScene::copyFrom(const krv::scene::CBaseNode* source, krv::scene::CSceneManager* sceneManager)
{
    // The mode, the stage position and the held collections of the source are deliberately not
    // taken over here. Copying the raw pointers in heldCollections without adding references would
    // make two destructors release the same ones.
    GBaseScene::copyFrom(source, sceneManager);
}

void GIntroScene::setModeText(krv::s32 newMode, const krv::core::CStringW& text)
{
    // Takes effect only if it comes before OnEventSceneNotifyNavigateDone, which reads the mode
    // once to choose the table. Without this call the mode stays 0.
    mode = newMode;
    modeText = text;
}

bool GIntroScene::OnEventSceneNotifyNavigatePreview(krv::CEventSceneNotifyNavigatePreview* event)
{
    const bool handled = GBaseScene::OnEventSceneNotifyNavigatePreview(event);
    // The event also names other targets; for those the base scene's answer is passed on and
    // neither the layout nor the sound is touched.
    if (event->to != this)
    {
        return handled;
    }
    if (g_gameController != nullptr)
    {
        g_gameController->updateLayout(false);
    }
    krv::CDevice* device = krv::CDevice::getExistingInstance();
    if (device != nullptr && device->getSoundManager() != nullptr)
    {
        // The ambience (group 3) keeps playing through the loading.
        for (krv::s32 group : {1, 0, 2})
        {
            device->getSoundManager()->stopGroup(group);
        }
    }
    return true;
}

bool GIntroScene::OnEventSceneNotifyNavigateDone(krv::CEventSceneNotifyNavigateDone* event)
{
    GBaseScene::OnEventSceneNotifyNavigateDone(event);
    if (event->to != this)
    {
        return false;
    }
    if (krv::scene::CSceneManager* manager = mainSceneManager())
    {
        // The templates of the scene being left are detached before the cache is flushed. Until a
        // template stage succeeds, the scene manager has no collection set.
        manager->setTemplateCollection(nullptr);
    }
    flushContentCache();
    stageClock = 0;
    chooseStageTable();
    // The sum must be complete before the first stage runs, as it is the divisor for the bar. With
    // no table it stays 0 and updateProgressBar does nothing.
    totalWeight = 0.0f;
    for (krv::u32 i = 0; i < stageCount; ++i)
    {
        totalWeight += stageTable[i].weight;
    }
    return true;
}

bool GIntroScene::OnEventSceneNotifyPress(krv::CEventSceneNotifyPress* event)
{
    return GBaseScene::OnEventSceneNotifyPress(event);
}

// The counts are written out by hand and must match the array sizes declared in the header. Too
// large a count would make execute call through memory past the table, and too small a one would
// drop the closing navigation.
void GIntroScene::chooseStageTable()
{
    stageTable = nullptr;
    stageCount = 0;
    switch (mode)
    {
        case 0:
            // Only mode 0 looks at the flag and clears it, so the sound pack and the fonts are
            // loaded by the first mode 0 screen and not by later ones. A mode 1 screen shown
            // earlier leaves the flag set.
            if (firstStart)
            {
                firstStart = false;
                stageTable = stagesFirstStart;
                stageCount = 5;
            }
            else
            {
                stageTable = stagesMainMenu;
                stageCount = 3;
            }
            break;
        case 1:
            stageTable = stagesMainMenu;
            stageCount = 3;
            break;
        case 2:
            stageTable = stagesMap;
            stageCount = 3;
            break;
        case 3:
        {
            krv::CDevice* device = krv::CDevice::getExistingInstance();
            krv::CProfile* profile = device != nullptr && device->getProfileManager() != nullptr
                                         ? device->getProfileManager()->getCurrentProfile()
                                         : nullptr;
            // The profile may be null here, when there is no device or no profile manager, and is
            // passed on as it is.
            if (GCartoonScene::playsOpeningCartoon(profile))
            {
                stageTable = stagesCartoon;
                stageCount = 4;
            }
            else
            {
                stageTable = stagesFinalCartoon;
                stageCount = 2;
            }
            break;
        }
        case 4:
            stageTable = stagesLevel;
            stageCount = 7;
            break;
        default:
            // No table: the screen stays without stages rather than run an unset one.
            krv::core::logLine(krv::core::LogError, "Loading screen: no load stages for mode %d", mode);
            break;
    }
}

bool GIntroScene::execute(krv::u32 elapsed)
{
    if (!GBaseScene::execute(elapsed))
    {
        return false;
    }
    // At most one stage runs per call, however long the frame was. The clock restarts at 0 instead
    // of keeping the excess: with 16 ms frames a tick comes on the 13th frame, at 208 ms, and a
    // 900 ms frame still gives a single tick.
    stageClock += elapsed;
    if (stageClock > STAGE_INTERVAL_MS)
    {
        stageClock = 0;
        flushContentCache();
        if (nextStage < stageCount)
        {
            const SLoadStage& stage = stageTable[nextStage];
            // The position and the weight advance before the stage is called, so a stage is never
            // run twice and the bar counts it as soon as it starts. Once nextStage equals
            // stageCount, ticks only flush the cache.
            ++nextStage;
            reachedWeight += stage.weight;
            (this->*stage.run)();
        }
    }
    // This block and the bar use members after a stage may have navigated away, so a navigation
    // must leave this scene alive until execute returns. A retry set up by the stage above already
    // counts the current frame's time.
    if (retryingMainMenu)
    {
        retryClock += elapsed;
        if (retryClock >= RETRY_INTERVAL_MS)
        {
            retryClock = 0;
            retryingMainMenu = !navigateOn(MAIN_MENU_SCENE);
        }
    }
    updateProgressBar();
    return true;
}

void GIntroScene::updateProgressBar()
{
    // The equality test on floats holds because the clamp below assigns reachedWeight itself. The
    // first test also protects the division by totalWeight.
    if (totalWeight == 0.0f || shownProgress == reachedWeight)
    {
        return;
    }
    // The bar moves by a twentieth of the total per frame, whatever the frame's length. With a
    // total of 60 that is 3 per frame, so a stage of 20 is shown as 3, 6 and so on up to 18, then
    // clamped to 20 on the seventh frame.
    shownProgress += totalWeight / 20.0f;
    if (shownProgress > reachedWeight)
    {
        shownProgress = reachedWeight;
    }
    const krv::f32 ratio = shownProgress / totalWeight;
    if (progress != nullptr && progressEmpty != nullptr)
    {
        // The width is computed from the empty bar each time, not from the current width of the
        // filled one, so the scaling does not build up from frame to frame.
        krv::core::CVector3d bounds = progressEmpty->getBounds();
        bounds.x *= ratio;
        progress->setBounds(bounds);
        progress->refreshTransform();
    }
}

// ---- Stages ----

void GIntroScene::loadSoundPack()
{
    krv::content::CContentManager* manager = contentManager();
    krv::CDevice* device = krv::CDevice::getExistingInstance();
    if (manager == nullptr)
    {
        return;
    }
    // The pack is needed only while its cues are registered; the holder lets go of it when the
    // function ends.
    krv::CReferenceHolder<krv::sound::CSoundPack> pack(
        manager->createContent<krv::sound::CSoundPack>(u"sounds/SoundPack.xml", true));
    if (pack && device != nullptr && device->getSoundManager() != nullptr)
    {
        pack->registerCues(device->getSoundManager());
    }
}

void GIntroScene::loadFonts()
{
    krv::content::CContentManager* manager = contentManager();
    if (manager == nullptr || g_gameController == nullptr)
    {
        return;
    }
    for (const char16_t* path : {u"fonts/Tahoma20browndark.kfnt", u"fonts/Tahoma20brownlight.kfnt",
                                 u"fonts/TahomaBold20browndark.kfnt", u"fonts/TahomaBold20brownlight.kfnt"})
    {
        krv::CReferenceHolder<krv::content::CFont> font(
            manager->createContent<krv::content::CFont>(path, true));
        g_gameController->keepFont(font.get());
    }
}

// Keeps the reference from createContent in this scene, which ties the collection to the life of
// the loading screen. A collection that could not be created is not stored, so the destructor can
// release entries without a null test.
void GIntroScene::holdCollection(const char16_t* path)
{
    krv::content::CContentManager* manager = contentManager();
    if (manager == nullptr)
    {
        return;
    }
    if (auto* collection = manager->createContent<krv::content::CAtlasTextureCollection>(path, true))
    {
        heldCollections.pushBack(collection);
    }
}

// Unlike holdCollection, this hands the collection to the game controller, so it is not tied to
// the life of the loading screen.
void GIntroScene::keepCollection(const char16_t* path)
{
    krv::content::CContentManager* manager = contentManager();
    if (manager == nullptr || g_gameController == nullptr)
    {
        return;
    }
    krv::CReferenceHolder<krv::content::CAtlasTextureCollection> collection(
        manager->createContent<krv::content::CAtlasTextureCollection>(path, true));
    g_gameController->keepAtlasCollection(collection.get());
}

void GIntroScene::loadMainMenuCollection()
{
    holdCollection(u"atlasCollection/atlasCollectionMainMenu.xml");
}

void GIntroScene::loadCartoonCollectionA()
{
    holdCollection(u"atlasCollection/atlasCollectionCartoonA.xml");
}

void GIntroScene::loadCartoonCollectionB()
{
    holdCollection(u"atlasCollection/atlasCollectionCartoonB.xml");
}

void GIntroScene::loadInterfaceCollection()
{
    keepCollection(u"atlasCollection/atlasCollectionInterface.xml");
}

void GIntroScene::loadPersCollection()
{
    keepCollection(u"atlasCollection/atlasCollectionPers.xml");
}

void GIntroScene::loadBuildingsCollection()
{
    keepCollection(u"atlasCollection/atlasCollectionBuildings.xml");
}

void GIntroScene::loadAnimalsCollection()
{
    keepCollection(u"atlasCollection/atlasCollectionAnimals.xml");
}

void GIntroScene::loadSalutCollection()
{
    keepCollection(u"atlasCollection/atlasCollectionSalut.xml");
}

void GIntroScene::loadAwardsCollection()
{
    keepCollection(u"atlasCollection/atlasCollectionAwards.xml");
}

void GIntroScene::loadTemplates(const krv::core::CStringW& path)
{
    krv::CReferenceHolder<krv::scene::CTemplateCollectionNode> templates(
        loadSceneFile<krv::scene::CTemplateCollectionNode>(contentManager(), path));
    krv::scene::CSceneManager* manager = mainSceneManager();
    // A failed load leaves the scene manager's current collection in place instead of clearing it.
    if (templates && manager != nullptr)
    {
        manager->setTemplateCollection(templates.get());
    }
}

void GIntroScene::loadMenuTemplates()
{
    loadTemplates(u"scenes/TemplateCollectionMenu.kscn");
}

// Compares with the three forms of each base: 7, 1007 and 10007 all give the first file, while 8
// or 1008 give the second.
krv::core::CStringW GIntroScene::levelTemplatesPath(krv::s32 number)
{
    bool plain = false;
    for (krv::s32 base : {7, 9, 10})
    {
        if (number == base || number == base + 1000 || number == base + 10000)
        {
            plain = true;
        }
    }
    return plain ? krv::core::CStringW(u"scenes/TemplateCollection.kscn")
                 : krv::core::CStringW(u"scenes/TemplateCollection1.kscn");
}

void GIntroScene::loadLevelTemplates()
{
    loadTemplates(levelTemplatesPath(levelNumber));
}

bool GIntroScene::navigateOn(const krv::core::CString& path, bool picturesOnDemand)
{
    // The manager is fetched only for an on-demand navigation, so its being null also skips the
    // reset below.
    krv::content::CContentManager* manager = picturesOnDemand ? contentManager() : nullptr;
    if (manager != nullptr)
    {
        manager->setPicturesOnDemand(true);
    }
    const bool navigated = navigateTo(path, 0, stateNavFrom(), stateNavTo()) != nullptr;
    if (manager != nullptr)
    {
        // The setting is shared by whatever the content manager loads, so it is switched back
        // after failure as well as success.
        manager->setPicturesOnDemand(false);
    }
    return navigated;
}

void GIntroScene::goTo(const krv::core::CString& path, bool picturesOnDemand)
{
    if (navigateOn(path, picturesOnDemand))
    {
        return;
    }
    krv::core::logLine(krv::core::LogError, "Loading screen: cannot go on to \"%s\"", path.cStr());
    // The main menu is not tried twice in a row when it was itself the target; that case goes
    // straight to the timed retry.
    if (path != MAIN_MENU_SCENE && navigateOn(MAIN_MENU_SCENE))
    {
        return;
    }
    if (path != MAIN_MENU_SCENE)
    {
        krv::core::logLine(krv::core::LogError,
                           "Loading screen: cannot fall back to \"%s\" either; trying again",
                           MAIN_MENU_SCENE);
    }
    // execute now calls navigateOn for the main menu about once a second until it succeeds. The
    // stage table is finished by then, so nothing else would leave this screen.
    retryingMainMenu = true;
    retryClock = 0;
}

void GIntroScene::goToMainMenu()
{
    goTo(MAIN_MENU_SCENE);
}

// Uses navigateOn instead of goTo because its first fallback is the map and not the main menu. If
// the map fails too, the goTo inside goToMap takes over with the main menu and the retry.
void GIntroScene::goToStartLevel()
{
    static const char* const briefing = "scenes/StartLevelScene.kscn";
    if (navigateOn(briefing))
    {
        return;
    }
    // The briefing was asked for from the level map: the player goes back there, with what the
    // map's own loading would have made ready.
    krv::core::logLine(krv::core::LogError, "Loading screen: cannot go on to \"%s\"; back to the level map",
                       briefing);
    // Replaces the level templates that an earlier stage of this table has set; the map's own
    // table starts with the same two loads.
    loadMenuTemplates();
    loadAwardsCollection();
    goToMap();
}

void GIntroScene::goToCartoon()
{
    // Called before the navigation, so the first slide's decoding is requested ahead of reading
    // the scene file.
    GCartoonScene::decodeFirstSlideAhead();
    goTo("scenes/CartoonSceneFWL.kscn", true);
}

void GIntroScene::goToFinalCartoon()
{
    GCartoonScene::decodeFirstSlideAhead();
    goTo("scenes/CartoonSceneFinal.kscn", true);
}

void GIntroScene::goToMap()
{
    if (g_gameController != nullptr)
    {
        // The preview handler passed false on the way into this screen; the map gets true, and
        // before it is navigated to.
        g_gameController->updateLayout(true);
    }
    goTo("scenes/MapScene.kscn");
}

} // namespace game
