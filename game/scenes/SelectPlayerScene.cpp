#include "game/scenes/SelectPlayerScene.h"

#include "engine/content/ProfileManager.h"
#include "engine/core/Event.h"
#include "engine/core/ReferenceHolder.h"
#include "engine/device/Device.h"
#include "engine/platform/VirtualKeys.h"
#include "engine/ui/ListNode.h"
#include "game/app/GameController.h"
#include "game/app/SceneLoading.h"
#include "game/scenes/DeletePlayerScene.h"

namespace game
{

namespace
{

krv::s32 profileCount()
{
    krv::CProfileManager* profiles = GBaseScene::profileManager();
    return profiles != nullptr ? static_cast<krv::s32>(profiles->getProfileCount()) : 0;
}

void enable(krv::scene::CControlNode* control, bool enabled)
{
    if (control != nullptr)
    {
        control->setEnabled(enabled);
    }
}

} // namespace

GSelectPlayerScene::GSelectPlayerScene(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                                       krv::scene::CSceneManager* sceneManager)
    : GBaseScene(key, parent, sceneManager)
{
}

krv::CEventHandlerTable& GSelectPlayerScene::getEventTable()
{
    // The overrides run under the entries the base scene's table already has.
    static krv::CEventHandlerTable table(GBaseScene::getEventTable(), [](krv::CEventHandlerTable&) {});
    return table;
}

krv::scene::CBaseNode* GSelectPlayerScene::clone(krv::scene::CBaseNode* parent,
                                                 krv::scene::CSceneManager* sceneManager)
{
    return cloneAs<GSelectPlayerScene>(parent, sceneManager);
}

const krv::core::CStringW& GSelectPlayerScene::getClassName() const
{
    static const krv::core::CStringW className(u"GSelectPlayerScene");
    return className;
}

void GSelectPlayerScene::onLoaded()
{
    GBaseScene::onLoaded();
    playersList = nullptr;
    okButton = nullptr;
    newPlayerButton = nullptr;
    deletePlayerButton = nullptr;
    static const krv::core::CNameId sceneName = nameId("Scene");
    if (krv::scene::CBaseNode* layer = findChild(sceneName, 1))
    {
        playersList = krv::scene::nodeCast<krv::scene::CListNode>(layer->findChild(nameId("PlayersList"), 1));
        okButton = krv::scene::nodeCast<krv::scene::CControlNode>(layer->findChild(nameId("OkButton"), 1));
        newPlayerButton =
            krv::scene::nodeCast<krv::scene::CControlNode>(layer->findChild(nameId("NewPlayerButton"), 1));
        deletePlayerButton =
            krv::scene::nodeCast<krv::scene::CControlNode>(layer->findChild(nameId("DeletePlayerButton"), 1));
    }
}

void GSelectPlayerScene::refillList(bool selectCurrent)
{
    krv::CProfileManager* profiles = profileManager();
    if (playersList == nullptr || profiles == nullptr)
    {
        return;
    }
    const krv::s32 count = static_cast<krv::s32>(profiles->getProfileCount());
    playersList->setItemsCount(count);
    for (krv::s32 i = 0; i < count; ++i)
    {
        krv::CProfile* profile = profiles->getProfile(static_cast<krv::u32>(i));
        // Names are shown as typed: a "%key%" in one is not looked up.
        playersList->setItemText(
            i, 0, profile != nullptr ? literalText(profile->getName()) : krv::core::CStringW());
        if (selectCurrent && profile != nullptr && profile == profiles->getCurrentProfile())
        {
            playersList->selectItem(i, true);
        }
    }
    playersList->updateItems();
}

void GSelectPlayerScene::markSelection()
{
    if (playersList == nullptr)
    {
        return;
    }
    playersList->setFocus(true);
    playersList->selectItem(playersList->getSelectedItem(), false);
}

void GSelectPlayerScene::updateButtons(krv::s32 count)
{
    enable(okButton, count > 0);
    enable(newPlayerButton, count < MAX_PLAYERS);
    enable(deletePlayerButton, count > 0);
}

bool GSelectPlayerScene::OnEventSceneNotifyNavigatePreview(krv::CEventSceneNotifyNavigatePreview* event)
{
    if (GBaseScene::OnEventSceneNotifyNavigatePreview(event))
    {
        return true;
    }
    if (event->to == this)
    {
        // The flag marks a forward navigation (from the menu); without it the list is returned to.
        if (event->flag)
        {
            refillList(true);
            rememberedCount = profileCount();
        }
        else
        {
            refillList(false);
            const krv::s32 count = profileCount();
            if (playersList != nullptr && count != rememberedCount && count > 0)
            {
                // A created player is selected; after a deletion the last one is.
                playersList->selectItem(count - 1, true);
                playersList->updateItems();
            }
        }
        // The list shows its selection on the row that holds its focus: with the focus the
        // selected player is marked, on arrival from the menu as well.
        markSelection();
        updateButtons(profileCount());
        return true;
    }
    if (event->from == this)
    {
        rememberedCount = profileCount();
        return true;
    }
    return false;
}

void GSelectPlayerScene::confirm()
{
    krv::CProfileManager* profiles = profileManager();
    if (profiles == nullptr)
    {
        return;
    }
    const krv::s32 index = playersList != nullptr ? playersList->getSelectedItem() : 0;
    if (index >= 0)
    {
        profiles->setCurrentProfile(static_cast<krv::u32>(index));
    }
    if (profiles->getCurrentProfile() == nullptr)
    {
        // The player cannot leave the list without a current player.
        return;
    }
    profiles->saveUserProfiles();
    if (g_gameController != nullptr)
    {
        g_gameController->applySoundVolumes();
        g_gameController->updateCursor();
    }
    navigateBack(0, stateNavBackFrom(), nameId("NavBackToSlide"));
}

bool GSelectPlayerScene::OnEventSceneNotifyPress(krv::CEventSceneNotifyPress* event)
{
    if (GBaseScene::OnEventSceneNotifyPress(event))
    {
        return true;
    }
    const krv::core::CString& button =
        event->node != nullptr ? event->node->getName().str() : krv::core::CNameId().str();
    if (button == "OkButton")
    {
        confirm();
        return true;
    }
    if (button == "NewPlayerButton")
    {
        navigateTo(krv::core::CString("scenes/SelectPlayerInputNameScene.kscn"), KEEP_VISIBLE, stateNavFrom(),
                   stateNavTo());
        return true;
    }
    if (button == "DeletePlayerButton")
    {
        return openDeleteConfirmation();
    }
    return false;
}

bool GSelectPlayerScene::openDeleteConfirmation()
{
    krv::CReferenceHolder<GDeletePlayerScene> confirmation(loadSceneFile<GDeletePlayerScene>(
        g_gameController != nullptr ? g_gameController->getContentManager() : nullptr,
        krv::core::CStringW(u"scenes/DeletePlayerScene.kscn")));
    if (confirmation.get() == nullptr)
    {
        return false;
    }
    const krv::s32 previous = playersList != nullptr ? playersList->getSelectedItem() : 0;
    // No selected row gives -1, which deletes nothing.
    confirmation->setPlayerIndex(previous);
    navigateTo(confirmation.get(), KEEP_VISIBLE, stateNavFrom(), stateNavTo());
    refillList(false);
    const krv::s32 count = profileCount();
    if (count < 1)
    {
        enable(okButton, false);
    }
    else if (playersList != nullptr)
    {
        playersList->selectItem(previous < count - 1 ? previous : count - 1, true);
        playersList->updateItems();
        // The press gave the delete button the focus: the row the question is about stays marked
        // beneath it.
        markSelection();
    }
    enable(newPlayerButton, count < MAX_PLAYERS);
    enable(deletePlayerButton, count > 0);
    return true;
}

bool GSelectPlayerScene::OnEventInputKeyUp(krv::CEventInputKeyUp* event)
{
    if (GBaseScene::OnEventInputKeyUp(event))
    {
        return true;
    }
    if (event->keyCode == krv::platform::VK_CODE_ESCAPE || event->keyCode == krv::platform::VK_CODE_RETURN)
    {
        confirm();
        return true;
    }
    return false;
}

bool GSelectPlayerScene::OnEventSceneMessageBoxResult(krv::CEventSceneMessageBoxResult* event)
{
    // Deleting is the delete confirmation's own step. Any message box closing over the list (a
    // notice with one button answers 0 too) takes nothing from the players: the result is logged
    // and that is all.
    GBaseScene::OnEventSceneMessageBoxResult(event);
    return true;
}

} // namespace game
