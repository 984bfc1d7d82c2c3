/*
 * Maps the name of the pressed button to one fixed action, so that several dialog scene files can
 * share the class. Events go to the base scene first, and only those it leaves are examined here.
 * The dialog keeps no state of its own: a confirmed skill reset is passed on through the game
 * controller, and the other choices navigate or close the device.
 */
#include "game/scenes/QuitScene.h"

#include "engine/core/Event.h"
#include "engine/device/Device.h"
#include "engine/platform/VirtualKeys.h"
#include "engine/ui/TextNode.h"
#include "game/app/GameController.h"

namespace game
{

GQuitScene::GQuitScene(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                       krv::scene::CSceneManager* sceneManager)
    : GBaseScene(key, parent, sceneManager)
{
}

krv::CEventHandlerTable& GQuitScene::getEventTable()
{
    // The overrides run under the entries the base scene's table already has.
    static krv::CEventHandlerTable table(GBaseScene::getEventTable(), [](krv::CEventHandlerTable&) {});
    return table;
}

krv::scene::CBaseNode* GQuitScene::clone(krv::scene::CBaseNode* parent,
                                         krv::scene::CSceneManager* sceneManager)
{
    return cloneAs<GQuitScene>(parent, sceneManager);
}

const krv::core::CStringW& GQuitScene::getClassName() const
{
    static const krv::core::CStringW className(u"GQuitScene");
    return className;
}

bool GQuitScene::OnEventSceneNotifyNavigatePreview(krv::CEventSceneNotifyNavigatePreview* event)
{
    if (GBaseScene::OnEventSceneNotifyNavigatePreview(event))
    {
        return true;
    }
    if (event->to != this)
    {
        return false;
    }
    static const krv::core::CNameId sceneName = nameId("Scene");
    static const krv::core::CNameId infoName = nameId("InfoText");
    if (krv::scene::CBaseNode* layer = findChild(sceneName, 1))
    {
        if (auto* info = krv::scene::nodeCast<krv::scene::CTextNode>(layer->findChild(infoName, 1)))
        {
            info->setFontScale(1.0f);
        }
    }
    // Reports the arrival as handled even when the layer or the text node is missing; only the
    // font scale is skipped then.
    return true;
}

void GQuitScene::close()
{
    navigateBack(0, stateNavBackFrom(), nameId("NoTransTo"));
}

bool GQuitScene::OnEventSceneNotifyPress(krv::CEventSceneNotifyPress* event)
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
    }
    else if (button == "YesButton")
    {
        // Without a device nothing closes, yet the press still counts as handled.
        if (krv::CDevice* device = krv::CDevice::getExistingInstance())
        {
            device->closeDevice();
        }
    }
    else if (button == "ReplayButton")
    {
        // Replay and main menu use the same call and differ only in its first argument, 4 here and
        // 0 below.
        showIntroScene(4, krv::core::CStringW());
    }
    else if (button == "MainMenuButton")
    {
        showIntroScene(0, krv::core::CStringW());
    }
    else if (button == "SkillResetButton")
    {
        if (g_gameController != nullptr)
        {
            // Set before close(), so the confirmation is in place when the navigation back starts.
            // Without a controller the dialog closes with nothing confirmed.
            g_gameController->setSkillResetConfirmed(true);
        }
        close();
    }
    else
    {
        // A name outside the list is the only case that leaves the press unhandled.
        return false;
    }
    return true;
}

bool GQuitScene::OnEventInputKeyUp(krv::CEventInputKeyUp* event)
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

// Does no work per frame and does not call the base scene's version.
bool GQuitScene::execute(krv::u32)
{
    return true;
}

} // namespace game
