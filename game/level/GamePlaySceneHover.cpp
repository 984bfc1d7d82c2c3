// The pointer and the keyboard in the level: hovering a map object, the castle or a pile shows
// its tooltip and leaving it hides the tooltip; a right-click cancels the jobs ordered for the
// object under the pointer; the first left-button release starts the level and a release ends
// break mode; Esc opens the pause menu.
#include "engine/core/Event.h"
#include "engine/core/Logger.h"
#include "engine/platform/VirtualKeys.h"
#include "engine/scene/SceneEvents.h"
#include "game/level/GamePlayScene.h"
#include "game/level/LevelNodes.h"
#include "game/level/LevelTutorial.h"
#include "game/objects/CastleNode.h"
#include "game/objects/ObjectResourceNode.h"

namespace game
{

namespace
{

void logInfoLine(const krv::core::CString& text)
{
    krv::core::CLogger::instance()->log(text.cStr(), krv::core::LogInfo);
}

// Map objects are told apart by name and position together.
bool isObjectNode(const GObjectNode* object, const krv::scene::CBaseNode* node)
{
    return object->getName() == node->getName() && object->getPosition() == node->getPosition();
}

} // namespace

bool GGamePlayScene::OnEventSceneNotifyHoverSet(krv::CEventSceneNotifyHoverSet* event)
{
    krv::scene::CBaseNode* node = event->newNode;
    if (node == nullptr)
    {
        return true;
    }
    logInfoLine(krv::core::CString("hover set - ") + node->getName().str());
    hideBubble();
    krv::scene::CBaseNode* panel = hudChild("build_panel");
    if (panel != nullptr && panel->isVisible())
    {
        return true;
    }
    for (krv::u32 i = 0; i < objects.size(); ++i)
    {
        GObjectNode* object = objects[i];
        if (isObjectNode(object, node))
        {
            object->onHover(true);
            hoveredObject = object;
            return true;
        }
        krv::scene::CBaseNode* upgrade = object->getUpgradeNode();
        if (upgrade != nullptr && upgrade->getName() == node->getName())
        {
            upgradeHoverObject = object;
            return true;
        }
    }
    if (castle != nullptr && node == castle)
    {
        hoveredObject = castle;
        castle->onHover(true);
    }
    if (castle != nullptr && node == castle->getUpgradeNode())
    {
        upgradeHoverObject = castle;
    }
    if (node->getName() == nameId("resource"))
    {
        if (auto* pile = dynamic_cast<GObjectResourceNode*>(node))
        {
            pile->onHover(true);
        }
    }
    return true;
}

bool GGamePlayScene::OnEventSceneNotifyHoverKill(krv::CEventSceneNotifyHoverKill* event)
{
    krv::scene::CBaseNode* node = event->oldNode;
    if (node == nullptr)
    {
        return false;
    }
    logInfoLine(krv::core::CString("hover kill - ") + node->getName().str());
    hideBubble();
    hoveredObject = nullptr;
    for (krv::u32 i = 0; i < objects.size(); ++i)
    {
        if (isObjectNode(objects[i], node))
        {
            objects[i]->onHover(false);
            return true;
        }
    }
    if (castle != nullptr && node == castle)
    {
        castle->onHover(false);
    }
    return false;
}

bool GGamePlayScene::OnEventSceneNotifyFocusSet(krv::CEventSceneNotifyFocusSet*)
{
    return true;
}

bool GGamePlayScene::OnEventInputMouseMove(krv::CEventInputMouseMove*)
{
    return true;
}

bool GGamePlayScene::OnEventInputMouseLeftDown(krv::CEventInputMouseLeftDown*)
{
    return true;
}

bool GGamePlayScene::OnEventInputMouseLeftUp(krv::CEventInputMouseLeftUp*)
{
    logInfoLine("l mouse up");
    if (awaitingFirstClick)
    {
        awaitingFirstClick = false;
        setNodeVisible(hudChild("start_level_text"), false);
    }
    if (breakMode)
    {
        breakMode = false;
        setCursor(0);
    }
    return true;
}

bool GGamePlayScene::OnEventInputMouseRightUp(krv::CEventInputMouseRightUp*)
{
    logInfoLine("r mouse up");
    if (levelWon || (tutorial != nullptr && tutorial->isBlockingInput()))
    {
        return true;
    }
    if (hoveredObject != nullptr)
    {
        if (castle != nullptr)
        {
            castle->cancelJobsFor(hoveredObject);
        }
        // The tooltip shows what the object needs now.
        hoveredObject->onHover(true);
    }
    return false;
}

bool GGamePlayScene::OnEventInputKeyUp(krv::CEventInputKeyUp* event)
{
    if (event->keyCode == krv::platform::VK_CODE_ESCAPE)
    {
        openPauseMenu();
    }
    return true;
}

} // namespace game
