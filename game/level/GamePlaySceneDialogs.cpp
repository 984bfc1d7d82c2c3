// Popups that interrupt the level: character dialogues, announcements of new things and the quest
// replay. Each opens over the level, which stays beneath and is returned to by navigating back.
#include "engine/content/ProfileManager.h"
#include "engine/core/Logger.h"
#include "game/app/GameController.h"
#include "game/level/GamePlayScene.h"
#include "game/objects/NewObjectRequest.h"

namespace game
{

namespace
{

constexpr krv::s32 LAST_STORY_LEVEL = 50;

// The navigation that opens the popups, or null (with a log line) when the game has none.
IGameNavigation* popupNavigation()
{
    IGameNavigation* navigation = g_gameController != nullptr ? g_gameController->getNavigation() : nullptr;
    if (navigation == nullptr)
    {
        krv::core::CLogger::instance()->log("Level popup not shown: the game has no navigation to screens",
                                            krv::core::LogWarning);
    }
    return navigation;
}

} // namespace

void GGamePlayScene::showDialog(const krv::core::CString& textKey, const krv::core::CStringW& firstSpeaker,
                                const krv::core::CStringW& secondSpeaker)
{
    if (IGameNavigation* navigation = popupNavigation())
    {
        navigation->openDialog(*this, textKey, firstSpeaker, secondSpeaker);
    }
}

void GGamePlayScene::showDialogText(const krv::core::CString& textKey)
{
    if (IGameNavigation* navigation = popupNavigation())
    {
        navigation->openDialog(*this, textKey);
    }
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
                // A level may open several buildings at once: each is told in turn.
                g_gameController->queueNewObjectName(request.name);
            }
            return;
        }
    }
    else if (request.kind == 1 && profile != nullptr && profile->getBool(request.name))
    {
        return;
    }
    if (IGameNavigation* navigation = popupNavigation())
    {
        navigation->openNewObject(*this, request.kind, request.name);
    }
}

void GGamePlayScene::openQuestReplay()
{
    navigateTo(krv::core::CString("scenes/QuestReplayScene.kscn"), KEEP_VISIBLE, stateNavFrom(),
               stateNavTo());
}

} // namespace game
