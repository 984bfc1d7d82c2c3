/*
 * Runs a timed loading screen that ends in the main menu. onLoaded resets the clock and the list
 * of collection paths; from then on execute feeds each tick to advance, which loads the next due
 * collection, redraws the bar and finally opens the menu. Time alone decides the end: a collection
 * that fails to load is passed over, not waited for. If the menu cannot be shown, the scene stays
 * with its clock stopped, and each later tick makes another try.
 */
#include "game/scenes/LoadingLevelScene.h"

#include "engine/content/ContentManager.h"
#include "engine/core/Logger.h"
#include "engine/core/ReferenceHolder.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/AtlasTextureCollection.h"
#include "engine/ui/SpriteNode.h"
#include "game/app/GameController.h"
#include "game/app/SceneLoading.h"
#include "game/scenes/ChoiceLevelScene.h"

namespace game
{

namespace
{

krv::content::CContentManager* contentManager()
{
    return g_gameController != nullptr ? g_gameController->getContentManager() : nullptr;
}

void flushContentCache()
{
    if (krv::content::CContentManager* manager = contentManager())
    {
        manager->flushCache();
    }
}

} // namespace

GLoadingLevelScene::GLoadingLevelScene(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                                       krv::scene::CSceneManager* sceneManager)
    : GBaseScene(key, parent, sceneManager)
{
}

GLoadingLevelScene::~GLoadingLevelScene()
{
    krv::core::CLogger::instance()->log(">>>>>>>>>>>>>>>>>>loading scene destruct", krv::core::LogInfo);
    collectionPaths.clear();
}

krv::CEventHandlerTable& GLoadingLevelScene::getEventTable()
{
    // The overrides run under the entries the base scene's table already has.
    static krv::CEventHandlerTable table(GBaseScene::getEventTable(), [](krv::CEventHandlerTable&) {});
    return table;
}

krv::scene::CBaseNode* GLoadingLevelScene::clone(krv::scene::CBaseNode* parent,
                                                 krv::scene::CSceneManager* sceneManager)
{
    return cloneAs<GLoadingLevelScene>(parent, sceneManager);
}

const krv::core::CStringW& GLoadingLevelScene::getClassName() const
{
    static const krv::core::CStringW name(u"GLoadingLevelScene");
    return name;
}

void GLoadingLevelScene::onLoaded()
{
    GBaseScene::onLoaded();
    progressEmpty = nullptr;
    progress = nullptr;
    if (krv::scene::CBaseNode* scene = findChild(nameId("Scene"), 1))
    {
        progressEmpty =
            krv::scene::nodeCast<krv::scene::CSpriteNode>(scene->findChild(nameId("ProgressEmpty"), 1));
        progress = krv::scene::nodeCast<krv::scene::CSpriteNode>(scene->findChild(nameId("Progress"), 1));
    }
    elapsed = 1.0f;
    duration = DURATION_MS;
    nextCollection = 0;
    finished = false;
    collectionPaths.clear();
    // The order of the list is the loading order. Its six paths split the 3000 ms into shares of
    // 500 ms, so another path would shorten each share and leave the total time as it is.
    for (const char16_t* path :
         {u"atlasCollection/atlasCollectionWeather.xml", u"atlasCollection/atlasCollectionPeoples.xml",
          u"atlasCollection/atlasCollectionBuildings.xml", u"atlasCollection/atlasCollectionInterface.xml",
          u"atlasCollection/atlasCollectionObjects.xml", u"atlasCollection/atlasCollectionMainMenu.xml"})
    {
        collectionPaths.pushBack(krv::core::CStringW(path));
    }
}

void GLoadingLevelScene::copyFrom(const krv::scene::CBaseNode* source,
                                  krv::scene::CSceneManager* sceneManager)
{
    GBaseScene::copyFrom(source, sceneManager);
}

// The base class gets the result, but its answer is dropped: the event counts as handled in either
// case.
bool GLoadingLevelScene::OnEventSceneMessageBoxResult(krv::CEventSceneMessageBoxResult* event)
{
    GBaseScene::OnEventSceneMessageBoxResult(event);
    return true;
}

// The base handler runs first in every case; the event then counts as handled when this scene is
// at either end of the navigation.
bool GLoadingLevelScene::OnEventSceneNotifyNavigatePreview(krv::CEventSceneNotifyNavigatePreview* event)
{
    const bool handled = GBaseScene::OnEventSceneNotifyNavigatePreview(event);
    return handled || event->to == this || event->from == this;
}

bool GLoadingLevelScene::OnEventSceneNotifyNavigateDone(krv::CEventSceneNotifyNavigateDone* event)
{
    const bool handled = GBaseScene::OnEventSceneNotifyNavigateDone(event);
    return handled || event->to == this || event->from == this;
}

bool GLoadingLevelScene::OnEventSceneNotifyPress(krv::CEventSceneNotifyPress* event)
{
    return GBaseScene::OnEventSceneNotifyPress(event);
}

bool GLoadingLevelScene::execute(krv::u32 elapsedMs)
{
    if (!GBaseScene::execute(elapsedMs))
    {
        return false;
    }
    advance(elapsedMs);
    return true;
}

void GLoadingLevelScene::advance(krv::u32 elapsedMs)
{
    if (finished)
    {
        // The time is up and the main menu did not show: the screen keeps its full bar and tries
        // again on every tick, so a menu that comes to load still takes over.
        openMainMenu();
        return;
    }
    elapsed += static_cast<krv::f32>(elapsedMs);
    const krv::u32 count = collectionPaths.size();
    // The count is tested first, so an empty list never reaches the division. Collection 0 is due
    // at 0 ms and collection 3 at 1500 ms. As this is an if and not a loop, a long tick loads one
    // collection and leaves the others for later ticks.
    if (nextCollection < count &&
        elapsed >= duration / static_cast<krv::f32>(count) * static_cast<krv::f32>(nextCollection))
    {
        loadNextCollection();
    }
    updateProgressBar();
    if (elapsed >= duration)
    {
        openMainMenu();
    }
}

void GLoadingLevelScene::loadNextCollection()
{
    const krv::core::CStringW& path = collectionPaths[nextCollection];
    // Moved on before anything can fail, so a missing manager or a bad collection uses up its turn
    // and is not tried again.
    ++nextCollection;
    krv::content::CContentManager* manager = contentManager();
    if (manager == nullptr || g_gameController == nullptr)
    {
        return;
    }
    krv::CReferenceHolder<krv::content::CAtlasTextureCollection> collection(
        manager->createContent<krv::content::CAtlasTextureCollection>(path, true));
    if (!collection)
    {
        return;
    }
    // Handed over while the local holder still has it, and before the cache is flushed below.
    g_gameController->keepAtlasCollection(collection.get());
    krv::core::CStringW line(u">>add ");
    line += path;
    krv::core::CLogger::instance()->log(line, krv::core::LogInfo);
    manager->flushCache();
}

void GLoadingLevelScene::updateProgressBar()
{
    if (progress == nullptr || progressEmpty == nullptr)
    {
        return;
    }
    // Not clamped: the last tick may take the bar a little past its frame.
    krv::core::CVector3d bounds = progressEmpty->getBounds();
    // The width starts from the empty bar on every call, so the scaling does not build up: at 1500
    // of 3000 ms it is half that of "ProgressEmpty".
    bounds.x *= elapsed / duration;
    progress->setBounds(bounds);
    progress->refreshTransform();
}

void GLoadingLevelScene::openMainMenu()
{
    // Set before the try, so from the next tick on advance goes straight to another try if this
    // scene is still running.
    finished = true;
    if (g_gameController != nullptr && g_gameController->getOverlaySceneManager() != nullptr)
    {
        g_gameController->getOverlaySceneManager()->setScene(nullptr, krv::core::CNameId());
    }
    flushContentCache();
    krv::CReferenceHolder<GChoiceLevelScene> menu(
        loadSceneFile<GChoiceLevelScene>(contentManager(), u"scenes/MainMenuScene.kscn"));
    krv::scene::CSceneManager* manager = getSceneManager();
    // The holder keeps the menu alive during the switch. After a success no member is touched any
    // more, because this scene may by then have left its manager.
    if (menu && manager != nullptr && manager->setScene(menu.get(), stateNavTo()))
    {
        flushContentCache();
        return;
    }
    // Said once; the tries go on.
    if (!menuFailed)
    {
        menuFailed = true;
        krv::core::logLine(
            krv::core::LogError,
            "Loading screen: the main menu \"scenes/MainMenuScene.kscn\" cannot be shown; trying again");
    }
}

} // namespace game
