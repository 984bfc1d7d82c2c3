/*
 * Asks for confirmation before a player is deleted: the Yes button removes the player's saved game
 * and profile and then closes the dialog, while the No button and Escape only close it. The player
 * is chosen by playerIndex, which has to be set before Yes is pressed; a negative index deletes
 * nothing.
 */
#include "game/scenes/DeletePlayerScene.h"

#include "engine/content/ProfileManager.h"
#include "engine/core/Event.h"
#include "engine/device/Device.h"
#include "engine/platform/VirtualKeys.h"
#include "game/app/GameController.h"

namespace game
{

GDeletePlayerScene::GDeletePlayerScene(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                                       krv::scene::CSceneManager* sceneManager)
    : GBaseScene(key, parent, sceneManager)
{
}

krv::CEventHandlerTable& GDeletePlayerScene::getEventTable()
{
    // The overrides run under the entries the base scene's table already has.
    static krv::CEventHandlerTable table(GBaseScene::getEventTable(), [](krv::CEventHandlerTable&) {});
    return table;
}

krv::scene::CBaseNode* GDeletePlayerScene::clone(krv::scene::CBaseNode* parent,
                                                 krv::scene::CSceneManager* sceneManager)
{
    return cloneAs<GDeletePlayerScene>(parent, sceneManager);
}

const krv::core::CStringW& GDeletePlayerScene::getClassName() const
{
    static const krv::core::CStringW className(u"GDeletePlayerScene");
    return className;
}

// The one way out, shared by both buttons and Escape, so they all leave with the same pair of
// states.
void GDeletePlayerScene::close()
{
    navigateBack(0, stateNavBackFrom(), nameId("NoTransTo"));
}

void GDeletePlayerScene::deletePlayer()
{
    krv::CDevice* device = krv::CDevice::getExistingInstance();
    krv::CProfileManager* profiles = device != nullptr ? device->getProfileManager() : nullptr;
    // The sign is tested before the cast, because -1 would turn into the unsigned index
    // 4294967295. A non-null profile also proves that profiles is non-null, which the calls below
    // rely on.
    krv::CProfile* profile = profiles != nullptr && playerIndex >= 0
                                 ? profiles->getProfile(static_cast<krv::u32>(playerIndex))
                                 : nullptr;
    if (profile == nullptr)
    {
        return;
    }
    if (g_gameController != nullptr)
    {
        // Must come before removeProfile, as it still needs the profile object.
        g_gameController->deleteSavedGame(profile);
    }
    profiles->removeProfile(static_cast<krv::u32>(playerIndex));
    // Writes the list after the removal; without this the deletion would exist only in memory.
    profiles->saveUserProfiles();
}

bool GDeletePlayerScene::OnEventSceneNotifyPress(krv::CEventSceneNotifyPress* event)
{
    if (GBaseScene::OnEventSceneNotifyPress(event))
    {
        return true;
    }
    const krv::core::CString& button =
        event->node != nullptr ? event->node->getName().str() : krv::core::CNameId().str();
    if (button == "NoButton")
    {
        close();
        return true;
    }
    if (button == "YesButton")
    {
        deletePlayer();
        // Closes even if deletePlayer found no profile, so the dialog cannot get stuck on a bad
        // index.
        close();
        return true;
    }
    return false;
}

bool GDeletePlayerScene::OnEventInputKeyUp(krv::CEventInputKeyUp* event)
{
    if (GBaseScene::OnEventInputKeyUp(event))
    {
        return true;
    }
    if (event->keyCode == krv::platform::VK_CODE_ESCAPE)
    {
        close();
        return true;
    }
    return false;
}

bool GDeletePlayerScene::OnEventSceneNotifyNavigatePreview(krv::CEventSceneNotifyNavigatePreview* event)
{
    // The base call stands first so that it runs for every preview; arriving here then counts as
    // handled even if the base scene declines it.
    return GBaseScene::OnEventSceneNotifyNavigatePreview(event) || event->to == this;
}

bool GDeletePlayerScene::execute(krv::u32)
{
    return true;
}

} // namespace game
