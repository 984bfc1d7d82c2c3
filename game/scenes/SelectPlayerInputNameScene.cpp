/*
 * Turns a typed player name into a new profile. onLoaded binds the nodes and picks the starting
 * text; value changes then refresh the mirrored name and set OK's enabled state from isValidName,
 * so that state carries the result of the check. The OK press and the Enter key-up both end in
 * createPlayer, which reads the edit node afresh, stores the profile and navigates back.
 */
#include "game/scenes/SelectPlayerInputNameScene.h"

#include "engine/content/Dictionary.h"
#include "engine/content/ProfileManager.h"
#include "engine/core/EngineServices.h"
#include "engine/core/Event.h"
#include "engine/core/Logger.h"
#include "engine/device/Device.h"
#include "engine/platform/VirtualKeys.h"
#include "engine/ui/EditNode.h"
#include "engine/ui/TextNode.h"

namespace game
{

GSelectPlayerInputNameScene::GSelectPlayerInputNameScene(const krv::content::SContentKey& key,
                                                         krv::scene::CBaseNode* parent,
                                                         krv::scene::CSceneManager* sceneManager)
    : GBaseScene(key, parent, sceneManager)
{
}

krv::CEventHandlerTable& GSelectPlayerInputNameScene::getEventTable()
{
    // The overrides run under the entries the base scene's table already has.
    static krv::CEventHandlerTable table(GBaseScene::getEventTable(), [](krv::CEventHandlerTable&) {});
    return table;
}

krv::scene::CBaseNode* GSelectPlayerInputNameScene::clone(krv::scene::CBaseNode* parent,
                                                          krv::scene::CSceneManager* sceneManager)
{
    return cloneAs<GSelectPlayerInputNameScene>(parent, sceneManager);
}

const krv::core::CStringW& GSelectPlayerInputNameScene::getClassName() const
{
    static const krv::core::CStringW className(u"GSelectPlayerInputNameScene");
    return className;
}

// Looks the node up by name on each call instead of keeping a pointer, so callers must test for
// null: it is null when "Scene" or "EditNode" is missing or when the node is not an edit node.
krv::scene::CBaseNode* GSelectPlayerInputNameScene::editNode() const
{
    static const krv::core::CNameId sceneName = nameId("Scene");
    static const krv::core::CNameId editName = nameId("EditNode");
    krv::scene::CBaseNode* layer = const_cast<GSelectPlayerInputNameScene*>(this)->findChild(sceneName, 1);
    return layer != nullptr ? krv::scene::nodeCast<krv::scene::CEditNode>(layer->findChild(editName, 1))
                            : nullptr;
}

void GSelectPlayerInputNameScene::onLoaded()
{
    GBaseScene::onLoaded();
    static const krv::core::CNameId sceneName = nameId("Scene");
    // Cleared first, so that a load without the "Scene" layer leaves null here and not nodes bound
    // by an earlier load.
    nameText = nullptr;
    okButton = nullptr;
    if (krv::scene::CBaseNode* layer = findChild(sceneName, 1))
    {
        nameText = krv::scene::nodeCast<krv::scene::CTextNode>(layer->findChild(nameId("NameText"), 1));
        okButton = krv::scene::nodeCast<krv::scene::CControlNode>(layer->findChild(nameId("OkButton"), 1));
    }
    krv::CProfileManager* profiles = profileManager();
    // With players already present the entry starts with a blank mirrored name, and OK stays off
    // until a value change brings a valid name.
    if (profiles != nullptr && profiles->getProfileCount() > 0)
    {
        if (okButton != nullptr)
        {
            okButton->setEnabled(false);
        }
        if (nameText != nullptr)
        {
            nameText->setText(krv::core::CStringW());
        }
        return;
    }
    // A first start offers the default name, which can be confirmed at once.
    krv::CDictionary* dictionary = krv::CEngineServices::instance().getDictionary();
    // Without a dictionary the key itself, between percent signs, stands in for the translated
    // name.
    const krv::core::CStringW defaultName = dictionary != nullptr
                                                ? dictionary->lookup(krv::core::CString("Player"))
                                                : krv::core::CStringW(u"%Player%");
    if (auto* edit = krv::scene::nodeCast<krv::scene::CEditNode>(editNode()))
    {
        edit->setText(defaultName);
    }
    if (nameText != nullptr)
    {
        nameText->setText(literalText(defaultName));
    }
}

// Without a profile manager there is nothing to compare with, so any name that is not empty
// passes.
bool GSelectPlayerInputNameScene::isValidName(const krv::core::CStringW& playerName)
{
    krv::CProfileManager* profiles = profileManager();
    return !playerName.empty() && (profiles == nullptr || !profiles->hasProfile(playerName));
}

bool GSelectPlayerInputNameScene::OnEventSceneNotifyValueChange(krv::CEventSceneNotifyValueChange* event)
{
    // The base scene goes first; an event it has handled changes neither the mirrored name nor OK.
    if (GBaseScene::OnEventSceneNotifyValueChange(event))
    {
        return true;
    }
    krv::core::CLogger::instance()->log("value", krv::core::LogInfo);
    auto* edit = krv::scene::nodeCast<krv::scene::CEditNode>(editNode());
    if (edit == nullptr || nameText == nullptr)
    {
        return false;
    }
    // The name is shown as typed: a "%key%" in it is not looked up.
    nameText->setText(literalText(edit->getText()));
    if (okButton != nullptr)
    {
        okButton->setEnabled(isValidName(edit->getText()));
    }
    // The update above does not count as handling the event.
    return false;
}

// Stops just the key-down of Enter. Its key-up is not filtered here, because OnEventInputKeyUp
// needs it to create the player.
bool GSelectPlayerInputNameScene::propagateDown(krv::s32 phase, krv::CEvent* event)
{
    if (event->isKindOf(krv::CEventInputKeyDown::staticTypeId()) &&
        static_cast<krv::CEventInputKeyDown*>(event)->keyCode == krv::platform::VK_CODE_RETURN)
    {
        return false;
    }
    return GBaseScene::propagateDown(phase, event);
}

// Expects a name that has passed isValidName, since nothing here turns down an empty or taken one.
// The Enter path meets this by testing okButton first.
void GSelectPlayerInputNameScene::createPlayer()
{
    auto* edit = krv::scene::nodeCast<krv::scene::CEditNode>(editNode());
    const krv::core::CStringW playerName = edit != nullptr ? edit->getText() : krv::core::CStringW();
    if (krv::CProfileManager* profiles = profileManager())
    {
        // The profile is added before the save, so that the saved data includes it. Without a
        // profile manager nothing is stored, yet the scene still goes back.
        profiles->addProfile(playerName);
        profiles->saveUserProfiles();
    }
    navigateBack(0, stateNavBackFrom(), stateNavBackTo());
}

bool GSelectPlayerInputNameScene::OnEventSceneNotifyPress(krv::CEventSceneNotifyPress* event)
{
    if (GBaseScene::OnEventSceneNotifyPress(event))
    {
        return true;
    }
    const krv::core::CString& button =
        event->node != nullptr ? event->node->getName().str() : krv::core::CNameId().str();
    if (button == "OkButton")
    {
        createPlayer();
        return true;
    }
    if (button == "CancelButton")
    {
        navigateBack(0, stateNavBackFrom(), stateNavBackTo());
        return true;
    }
    return false;
}

// The base scene runs first in any case; a preview it leaves unhandled is claimed when this scene
// is the target.
bool GSelectPlayerInputNameScene::OnEventSceneNotifyNavigatePreview(
    krv::CEventSceneNotifyNavigatePreview* event)
{
    return GBaseScene::OnEventSceneNotifyNavigatePreview(event) || event->to == this;
}

// The base handler is not called, so no key action of the base scene runs from here. Enter counts
// as handled even while OK is disabled, when it creates nothing.
bool GSelectPlayerInputNameScene::OnEventInputKeyUp(krv::CEventInputKeyUp* event)
{
    if (event->keyCode != krv::platform::VK_CODE_RETURN)
    {
        return false;
    }
    if (okButton != nullptr && okButton->isEnabled())
    {
        createPlayer();
    }
    return true;
}

bool GSelectPlayerInputNameScene::execute(krv::u32)
{
    return true;
}

} // namespace game
