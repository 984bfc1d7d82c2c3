// Popups that interrupt the level: character dialogues, announcements of new things and the quest
// replay. Each opens over the level, which stays beneath and is returned to by navigating back.
#include "engine/content/ProfileManager.h"
#include "engine/core/Logger.h"
#include "game/app/GameController.h"
#include "game/app/SceneLoading.h"
#include "game/level/GamePlayScene.h"
#include "game/level/NewObjectRequest.h"
#include "game/scenes/DialogScene.h"
#include "game/scenes/NewObjectScene.h"

namespace game
{

namespace
{

// The level stays visible beneath its popups.
constexpr krv::s32 KEEP_VISIBLE = 1;
constexpr krv::s32 LAST_STORY_LEVEL = 50;

// The popup scene of that file, or null (with a log line) when the file is missing or its root
// is of another class.
template <class T>
T* loadPopup(const char16_t* path)
{
    T* scene = g_gameController != nullptr
                   ? loadSceneFile<T>(g_gameController->getContentManager(), krv::core::CStringW(path))
                   : nullptr;
    if (scene == nullptr)
    {
        krv::core::CLogger::instance()->log(krv::core::CString("Level popup not shown: ") +
                                                krv::core::CString(krv::core::CStringW(path)) +
                                                " is missing or of another class",
                                            krv::core::LogWarning);
    }
    return scene;
}

} // namespace

void GGamePlayScene::showDialog(const krv::core::CString& textKey, const krv::core::CStringW& firstSpeaker,
                                const krv::core::CStringW& secondSpeaker)
{
    GDialogScene* dialog = loadPopup<GDialogScene>(u"scenes/DialogScene.kscn");
    if (dialog == nullptr)
    {
        return;
    }
    dialog->setDialog(textKey);
    dialog->setSpeakers(firstSpeaker, secondSpeaker);
    navigateTo(dialog, KEEP_VISIBLE, stateNavFrom(), stateNavTo());
    dialog->release();
}

void GGamePlayScene::showDialogText(const krv::core::CString& textKey)
{
    GDialogScene* dialog = loadPopup<GDialogScene>(u"scenes/DialogScene.kscn");
    if (dialog == nullptr)
    {
        return;
    }
    dialog->setDialog(textKey);
    navigateTo(dialog, KEEP_VISIBLE, stateNavFrom(), stateNavTo());
    dialog->release();
}

void GGamePlayScene::showNewObject(const GNewObjectRequest& request)
{
    krv::CProfile* profile = getCurrentProfile();
    if (request.kind == 0 || request.kind == 2)
    {
        // Only the story levels announce forms and buildings, and only the first time they are won.
        const krv::s32 n = getLevelNumber();
        if (n > LAST_STORY_LEVEL)
        {
            return;
        }
        if (profile != nullptr && profile->has(krv::core::CString("Level").append(n)))
        {
            return;
        }
        if (request.kind == 2)
        {
            if (g_gameController != nullptr)
            {
                g_gameController->setNewObjectName(request.name);
            }
            return;
        }
    }
    else if (request.kind == 1 && profile != nullptr && profile->getBool(request.name))
    {
        return;
    }
    GNewObjectScene* popup = loadPopup<GNewObjectScene>(u"scenes/NewObjectScene.kscn");
    if (popup == nullptr)
    {
        return;
    }
    popup->setObjectKind(request.kind);
    popup->setObjectName(request.name);
    navigateTo(popup, KEEP_VISIBLE, stateNavFrom(), stateNavTo());
    popup->release();
}

void GGamePlayScene::openQuestReplay()
{
    navigateTo(krv::core::CString("scenes/QuestReplayScene.kscn"), KEEP_VISIBLE, stateNavFrom(),
               stateNavTo());
}

} // namespace game
