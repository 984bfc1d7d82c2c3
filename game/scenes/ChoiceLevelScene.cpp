/*
 * Runs the main menu by turning navigation, button and key events into scene changes. On arrival
 * the preview handler starts the menu's transition and refreshes the greeting; once navigation is
 * done, a second handler checks for a current player and, without one, stacks the player scenes on
 * top. Button presses are matched by node name and lead to a scene opened over the menu, a step
 * back, or startGame. The navigation and press handlers let the base scene act first and stop if
 * it reports the event as handled.
 */
#include "game/scenes/ChoiceLevelScene.h"

#include "engine/audio/SoundManager.h"
#include "engine/content/ContentManager.h"
#include "engine/content/Dictionary.h"
#include "engine/content/ProfileManager.h"
#include "engine/core/EngineServices.h"
#include "engine/core/Event.h"
#include "engine/core/Logger.h"
#include "engine/device/Device.h"
#include "engine/platform/VirtualKeys.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/TextNode.h"
#include "game/app/GameController.h"

namespace game
{

namespace
{

// Does nothing while the controller or its content manager does not exist. Used both on navigation
// and just before the game starts.
void flushContentCache()
{
    if (g_gameController != nullptr && g_gameController->getContentManager() != nullptr)
    {
        g_gameController->getContentManager()->flushCache();
    }
}

} // namespace

GChoiceLevelScene::GChoiceLevelScene(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                                     krv::scene::CSceneManager* sceneManager)
    : GBaseScene(key, parent, sceneManager)
{
}

GChoiceLevelScene::~GChoiceLevelScene()
{
    krv::core::CLogger::instance()->log(">>>>>>>>>>>>>>>>>>>main destruct", krv::core::LogInfo);
}

// The table is built once, on the first call, and shared by all instances; the empty function adds
// no entries to it.
krv::CEventHandlerTable& GChoiceLevelScene::getEventTable()
{
    // The overrides run under the entries the base scene's table already has.
    static krv::CEventHandlerTable table(GBaseScene::getEventTable(), [](krv::CEventHandlerTable&) {});
    return table;
}

krv::scene::CBaseNode* GChoiceLevelScene::clone(krv::scene::CBaseNode* parent,
                                                krv::scene::CSceneManager* sceneManager)
{
    return cloneAs<GChoiceLevelScene>(parent, sceneManager);
}

const krv::core::CStringW& GChoiceLevelScene::getClassName() const
{
    static const krv::core::CStringW className(u"GChoiceLevelScene");
    return className;
}

void GChoiceLevelScene::onLoaded()
{
    GBaseScene::onLoaded();
    static const krv::core::CNameId sceneName = nameId("Scene");
    // A borrowed pointer that stays null if the scene has no such child, which is why the
    // navigation handler tests it before playing a state.
    menuLayer = findChild(sceneName, 1);
    updateWelcomeText();
}

// menuLayer is deliberately not taken from the source, as it points into that scene's own tree;
// onLoaded sets it for each scene.
void GChoiceLevelScene::copyFrom(const krv::scene::CBaseNode* source, krv::scene::CSceneManager* sceneManager)
{
    GBaseScene::copyFrom(source, sceneManager);
}

// Called on loading and again when the menu is navigated to, so a player switched or renamed in a
// scene above is greeted correctly on return. Without a profile the text is still formatted, with
// an empty name. A missing layer, text node or dictionary leaves the old text in place.
void GChoiceLevelScene::updateWelcomeText()
{
    static const krv::core::CNameId sceneName = nameId("Scene");
    static const krv::core::CNameId welcomeName = nameId("WelcomeText");
    krv::scene::CBaseNode* layer = findChild(sceneName, 1);
    auto* text = layer != nullptr
                     ? krv::scene::nodeCast<krv::scene::CTextNode>(layer->findChild(welcomeName, 1))
                     : nullptr;
    krv::CDictionary* dictionary = krv::CEngineServices::instance().getDictionary();
    if (text == nullptr || dictionary == nullptr)
    {
        return;
    }
    krv::CProfile* profile = currentProfile();
    // The name is the player's own text: a "%key%" typed into it is shown as typed.
    const krv::core::CStringW playerName =
        profile != nullptr ? literalText(profile->getName()) : krv::core::CStringW();
    const krv::core::CStringW none;
    text->setText(
        dictionary->format(krv::core::CString("MainMenu_WelcomeTxt"), playerName, none, none, none));
}

bool GChoiceLevelScene::OnEventSceneNotifyNavigatePreview(krv::CEventSceneNotifyNavigatePreview* event)
{
    // This and the music cue come before the base call and before any look at the event's ends, so
    // they run for leaving the menu as well as for entering it.
    flushContentCache();
    krv::CDevice* device = krv::CDevice::getExistingInstance();
    if (device != nullptr && device->getSoundManager() != nullptr)
    {
        device->getSoundManager()->playCue(nameId("Music_Menu"), true, 0);
    }
    if (GBaseScene::OnEventSceneNotifyNavigatePreview(event))
    {
        return true;
    }
    if (event->to == this)
    {
        if (menuLayer != nullptr)
        {
            menuLayer->setState(nameId("navTo"), nullptr, krv::core::CNameId());
        }
        updateWelcomeText();
        return true;
    }
    // Leaving plays the layer's state but still returns false, unlike arriving, so the event is
    // not reported as handled.
    if (event->from == this && menuLayer != nullptr)
    {
        menuLayer->setState(nameId("navFrom"), nullptr, krv::core::CNameId());
    }
    return false;
}

bool GChoiceLevelScene::OnEventSceneNotifyNavigateDone(krv::CEventSceneNotifyNavigateDone* event)
{
    if (GBaseScene::OnEventSceneNotifyNavigateDone(event))
    {
        return true;
    }
    if (event->to != this)
    {
        return false;
    }
    // With a player present there is nothing to open, but the arrival still counts as handled.
    if (currentProfile() != nullptr)
    {
        return true;
    }
    // No player yet: the name entry over the player list, so that cancelling it shows the list.
    krv::scene::CSceneNode* list = navigateTo(krv::core::CString("scenes/SelectPlayerScene.kscn"),
                                              KEEP_VISIBLE, stateNavFrom(), stateNavTo());
    // Tracks the uppermost scene that was opened. If either the list or the name entry fails to
    // open, top is null and the error notice is left out, since it has to be opened from the scene
    // it covers.
    krv::scene::CSceneNode* top = list;
    if (list != nullptr)
    {
        top = list->navigateTo(krv::core::CString("scenes/SelectPlayerInputNameScene.kscn"), KEEP_VISIBLE,
                               stateNavFrom(), stateNavTo());
    }
    krv::CProfileManager* profiles = profileManager();
    if (top != nullptr && profiles != nullptr && !profiles->isChecksumValid())
    {
        top->navigateTo(krv::core::CString("scenes/ProfileErrorScene.kscn"), KEEP_VISIBLE, stateNavFrom(),
                        stateNavTo());
    }
    return true;
}

void GChoiceLevelScene::openOver(const char* path, krv::core::CNameId outState)
{
    navigateTo(krv::core::CString(path), KEEP_VISIBLE, outState, stateNavTo());
}

bool GChoiceLevelScene::OnEventSceneNotifyPress(krv::CEventSceneNotifyPress* event)
{
    // A press without a node becomes an empty name, which matches no button below and ends in
    // false. The name is logged before the base call, so presses the base scene handles are logged
    // too.
    const krv::core::CNameId pressed = event->node != nullptr ? event->node->getName() : krv::core::CNameId();
    krv::core::CLogger::instance()->log(pressed.str().cStr(), krv::core::LogInfo);
    if (GBaseScene::OnEventSceneNotifyPress(event))
    {
        return true;
    }
    const krv::core::CString& button = pressed.str();
    if (button == "ResumeButton")
    {
        navigateBack(0, stateNavBackFrom(), stateNavBackTo());
    }
    else if (button == "OptionsButton")
    {
        openOver("scenes/OptionsScene.kscn", stateNavFrom());
    }
    else if (button == "AuthorsButton")
    {
        openOver("scenes/AuthorsScene.kscn", stateNavFrom());
    }
    else if (button == "QuitButton")
    {
        // The quit dialog differs from the other buttons in its outgoing state; the Escape key
        // uses the same pair.
        openOver("scenes/QuitScene.kscn", nameId("NoTransTo"));
    }
    else if (button == "GameButton")
    {
        startGame();
    }
    else if (button == "ChangeLoginButton")
    {
        openOver("scenes/SelectPlayerScene.kscn", stateNavFrom());
    }
    else
    {
        return false;
    }
    return true;
}

// The overlay is cleared and the cache flushed before the player is checked, so both happen even
// when no game starts.
void GChoiceLevelScene::startGame()
{
    if (g_gameController != nullptr && g_gameController->getOverlaySceneManager() != nullptr)
    {
        g_gameController->getOverlaySceneManager()->setScene(nullptr, krv::core::CNameId());
    }
    flushContentCache();
    krv::CProfile* profile = currentProfile();
    // Without a player the forced player list covers the menu; nothing to start for.
    if (profile == nullptr)
    {
        return;
    }
    if (!profile->getBool("Cartoon"))
    {
        // The flag is set and saved before the cartoon opens, so a player who leaves halfway does
        // not get it again on the next start. The order of the two calls matters: saving first
        // would write the profile without the flag.
        profile->setBool("Cartoon", true);
        if (krv::CProfileManager* profiles = profileManager())
        {
            profiles->saveUserProfiles();
        }
        showIntroScene(3, krv::core::CStringW());
        return;
    }
    showIntroScene(2, krv::core::CStringW());
}

bool GChoiceLevelScene::OnEventSceneNotifyHoverSet(krv::CEventSceneNotifyHoverSet* event)
{
    // The base scene's answer is dropped: hovering is reported as handled whatever it returns.
    GBaseScene::OnEventSceneNotifyHoverSet(event);
    return true;
}

bool GChoiceLevelScene::OnEventSceneNotifyHoverKill(krv::CEventSceneNotifyHoverKill*)
{
    return true;
}

// Does not call the base scene, so keys other than these two simply return false. Enter does the
// same as ChangeLoginButton.
bool GChoiceLevelScene::OnEventInputKeyUp(krv::CEventInputKeyUp* event)
{
    if (event->keyCode == krv::platform::VK_CODE_ESCAPE)
    {
        openOver("scenes/QuitScene.kscn", nameId("NoTransTo"));
        return true;
    }
    if (event->keyCode == krv::platform::VK_CODE_RETURN)
    {
        openOver("scenes/SelectPlayerScene.kscn", stateNavFrom());
        return true;
    }
    return false;
}

bool GChoiceLevelScene::execute(krv::u32)
{
    return true;
}

} // namespace game
