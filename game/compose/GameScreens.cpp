/*
 * Loads the scene files of loading screens, popups and level results, fills them with their data
 * and hands them to a scene manager. Each load brings a reference that is given back here once the
 * scene has been handed over, through a holder or an explicit release. The order is the same
 * throughout: load, stop if that failed, set the content, then show. Loading screens go through
 * setScene, while popups and results are navigated to from the scene that asked for them.
 */
#include "game/compose/GameScreens.h"

#include "engine/core/Logger.h"
#include "engine/core/ReferenceHolder.h"
#include "engine/scene/SceneManager.h"
#include "game/app/BaseScene.h"
#include "game/app/GameController.h"
#include "game/app/LevelRecord.h"
#include "game/app/SceneLoading.h"
#include "game/scenes/DialogScene.h"
#include "game/scenes/IntroScene.h"
#include "game/scenes/LevelResultsScene.h"
#include "game/scenes/LoadingLevelScene.h"
#include "game/scenes/NewObjectScene.h"

namespace game
{

namespace
{

// The scene navigated from stays drawn beneath its popups.
constexpr krv::s32 KEEP_VISIBLE = 1;

// Looked up anew on each call, since the controller is a global that may be null.
krv::content::CContentManager* contentManager()
{
    return g_gameController != nullptr ? g_gameController->getContentManager() : nullptr;
}

// The popup scene of that file, or null (with a log line) when the file is missing or its root
// is of another class.
template <class T>
T* loadPopup(const char16_t* path)
{
    // A null content manager also gives null here, so it ends in the same warning as a missing
    // file.
    T* scene = loadSceneFile<T>(contentManager(), krv::core::CStringW(path));
    if (scene == nullptr)
    {
        krv::core::CLogger::instance()->log(krv::core::CString("Level popup not shown: ") +
                                                krv::core::CString(krv::core::CStringW(path)) +
                                                " is missing or of another class",
                                            krv::core::LogWarning);
    }
    return scene;
}

// Shows the popup over the scene and lets go of the load's reference.
void openPopup(GBaseScene& over, krv::scene::CSceneNode* popup)
{
    // The popup must already have its texts and kind, because the callers do not touch it again
    // after this function.
    over.navigateTo(popup, KEEP_VISIBLE, krv::scene::CSceneNode::stateNavFrom(),
                    krv::scene::CSceneNode::stateNavTo());
    // From here on the popup lives only by references others hold, so the caller's pointer must
    // not be used afterwards.
    popup->release();
}

} // namespace

// ---- Loading screens ----

bool GGameScreens::showIntroScene(GBaseScene& from, krv::s32 mode, const krv::core::CStringW& text)
{
    // A content manager can only come from an existing controller, so passing this test also
    // allows g_gameController to be used unchecked below.
    if (contentManager() == nullptr)
    {
        return false;
    }
    // The holder takes over the load's reference and drops it on every return path, so a scene
    // that could not be set is freed without further code.
    krv::CReferenceHolder<GIntroScene> intro(
        loadSceneFile<GIntroScene>(contentManager(), u"scenes/IntroScene.kscn"));
    if (!intro)
    {
        krv::core::logLine(krv::core::LogError, "The loading screen \"scenes/IntroScene.kscn\" did not load");
        return false;
    }
    // Done only once the intro has loaded; a failed load leaves the overlay's templates as they
    // were.
    if (krv::scene::CSceneManager* overlay = g_gameController->getOverlaySceneManager())
    {
        overlay->setTemplateCollection(nullptr);
    }
    intro->setModeText(mode, text);
    krv::scene::CSceneManager* manager = from.getSceneManager();
    // A scene that has no manager of its own falls back to the controller's, so the intro can
    // still be shown from it.
    if (manager == nullptr)
    {
        manager = g_gameController->getSceneManager();
    }
    return manager != nullptr && manager->setScene(intro.get(), krv::scene::CSceneNode::stateNavTo());
}

bool GGameScreens::showLoadingLevelScene(GBaseScene& from)
{
    if (contentManager() == nullptr)
    {
        return false;
    }
    krv::CReferenceHolder<GLoadingLevelScene> scene(
        loadSceneFile<GLoadingLevelScene>(contentManager(), u"scenes/LoadingLevelScene.kscn"));
    if (!scene)
    {
        return false;
    }
    // Unlike the intro there is no fallback to the controller's manager: a scene without a manager
    // gets false.
    krv::scene::CSceneManager* manager = from.getSceneManager();
    return manager != nullptr && manager->setScene(scene.get(), krv::scene::CSceneNode::stateNavTo());
}

// ---- Popups ----

void GGameScreens::openDialog(GBaseScene& over, const krv::core::CString& textKey)
{
    GDialogScene* dialog = loadPopup<GDialogScene>(u"scenes/DialogScene.kscn");
    if (dialog == nullptr)
    {
        return;
    }
    dialog->setDialog(textKey);
    openPopup(over, dialog);
}

// Differs from the shorter overload only in naming the speakers, which is done after setDialog and
// before the popup opens.
void GGameScreens::openDialog(GBaseScene& over, const krv::core::CString& textKey,
                              const krv::core::CStringW& firstSpeaker,
                              const krv::core::CStringW& secondSpeaker)
{
    GDialogScene* dialog = loadPopup<GDialogScene>(u"scenes/DialogScene.kscn");
    if (dialog == nullptr)
    {
        return;
    }
    dialog->setDialog(textKey);
    dialog->setSpeakers(firstSpeaker, secondSpeaker);
    openPopup(over, dialog);
}

void GGameScreens::openNewObject(GBaseScene& over, krv::s32 kind, const krv::core::CString& name)
{
    GNewObjectScene* popup = loadPopup<GNewObjectScene>(u"scenes/NewObjectScene.kscn");
    if (popup == nullptr)
    {
        return;
    }
    // Kind and name are set before opening, as openPopup gives up the reference this pointer
    // relies on.
    popup->setObjectKind(kind);
    popup->setObjectName(name);
    openPopup(over, popup);
}

// ---- Results ----

bool GGameScreens::openLevelResults(GBaseScene& level, const std::function<SLevelRecord()>& makeRecord)
{
    // Loaded without loadPopup, so a failure writes no log line here and is told only by the false
    // returned.
    GLevelResultsScene* results = loadSceneFile<GLevelResultsScene>(
        contentManager(), krv::core::CStringW(u"scenes/LevelResultsScene.kscn"));
    if (results == nullptr)
    {
        return false;
    }
    // The record is made only when there is a scene to take it; after a failed load makeRecord is
    // never called, so none of its side effects happen.
    results->takeRecord(makeRecord());
    if (krv::scene::CSceneManager* manager = level.getSceneManager())
    {
        manager->navigate(&level, results, krv::scene::CSceneNode::stateNavTo(),
                          krv::scene::CSceneNode::stateNavTo(), 1);
    }
    // Gives back the load's reference whether or not there was a manager to navigate with.
    results->release();
    return true;
}

} // namespace game
