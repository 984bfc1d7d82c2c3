/*
 * Turns presses on the pause menu's buttons into navigation, choosing the action by the name of
 * the pressed node. The base scene sees each press first and may consume it; a name that matches
 * no button is reported as unhandled.
 */
#include "game/scenes/GameMenuScene.h"

#include "engine/core/Logger.h"

namespace game
{

GGameMenuScene::GGameMenuScene(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                               krv::scene::CSceneManager* sceneManager)
    : GBaseScene(key, parent, sceneManager)
{
    // Escape and Enter resume the level.
    backOnKey = true;
}

// Built once, on the first call, and shared by all menus of this class.
krv::CEventHandlerTable& GGameMenuScene::getEventTable()
{
    // The overrides run under the entries the base scene's table already has.
    static krv::CEventHandlerTable table(GBaseScene::getEventTable(), [](krv::CEventHandlerTable&) {});
    return table;
}

krv::scene::CBaseNode* GGameMenuScene::clone(krv::scene::CBaseNode* parent,
                                             krv::scene::CSceneManager* sceneManager)
{
    return cloneAs<GGameMenuScene>(parent, sceneManager);
}

const krv::core::CStringW& GGameMenuScene::getClassName() const
{
    static const krv::core::CStringW className(u"GGameMenuScene");
    return className;
}

void GGameMenuScene::onLoaded()
{
    GBaseScene::onLoaded();
    static const krv::core::CNameId sceneName = nameId("Scene");
    // Looked up after the base has done its own loading step.
    menuLayer = findChild(sceneName, 1);
}

// The menu layer is not taken over, because that pointer names a child of the source and not of
// this scene.
void GGameMenuScene::copyFrom(const krv::scene::CBaseNode* source, krv::scene::CSceneManager* sceneManager)
{
    GBaseScene::copyFrom(source, sceneManager);
}

bool GGameMenuScene::OnEventSceneNotifyNavigatePreview(krv::CEventSceneNotifyNavigatePreview* event)
{
    // The base handler stands first in the condition so that it runs even when this scene is the
    // target.
    return GBaseScene::OnEventSceneNotifyNavigatePreview(event) || event->to == this;
}

bool GGameMenuScene::OnEventSceneNotifyNavigateDone(krv::CEventSceneNotifyNavigateDone* event)
{
    return GBaseScene::OnEventSceneNotifyNavigateDone(event) || event->to == this;
}

bool GGameMenuScene::OnEventSceneNotifyPress(krv::CEventSceneNotifyPress* event)
{
    // A press without a node gives an empty name, which matches no button below.
    const krv::core::CNameId pressed = event->node != nullptr ? event->node->getName() : krv::core::CNameId();
    // Logged before the base handler, so presses that it consumes appear in the log too.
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
    else if (button == "MainMenuButton")
    {
        // The first argument selects the destination: 2 for the level map here, 0 for the main
        // menu under "ExitButton".
        showIntroScene(2, krv::core::CStringW());
    }
    else if (button == "RestartButton")
    {
        // Nothing is restarted here; this only opens the confirmation scene.
        navigateTo(krv::core::CString("scenes/ReplayScene.kscn"), KEEP_VISIBLE, nameId("NoTransTo"),
                   stateNavTo());
    }
    else if (button == "OptionsButton")
    {
        navigateTo(krv::core::CString("scenes/OptionsScene.kscn"), KEEP_VISIBLE, nameId("NoTransTo"),
                   stateNavTo());
    }
    else if (button == "ExitButton")
    {
        showIntroScene(0, krv::core::CStringW());
    }
    else
    {
        return false;
    }
    return true;
}

bool GGameMenuScene::execute(krv::u32)
{
    return true;
}

} // namespace game
