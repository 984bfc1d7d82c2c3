// The pointer and the keyboard in the level: hovering a map object, the castle or a pile shows
// its tooltip and leaving it hides the tooltip; a right-click cancels the jobs ordered for the
// object under the pointer; the first left-button release starts the level and a release ends
// break mode; Esc opens the pause menu.
#include <cstdlib>
#include <cstring>

#include "engine/core/Event.h"
#include "engine/core/Logger.h"
#include "engine/platform/VirtualKeys.h"
#include "engine/scene/SceneEvents.h"
#include "game/level/GamePlayScene.h"
#include "game/level/LevelTutorial.h"
#include "game/objects/CastleNode.h"
#include "game/objects/LevelNodes.h"
#include "game/objects/ObjectResourceNode.h"
#include "game/objects/ObjectSkillNode.h"

namespace game
{

namespace
{

void logInfoLine(const krv::core::CString& text)
{
    krv::core::CLogger::instance()->log(text.cStr(), krv::core::LogInfo);
}

// The artefact slot a node named "hero_artef1" to "hero_artef15" stands for; 0 for any other.
krv::s32 artefactNumber(const krv::scene::CBaseNode* node)
{
    static const char prefix[] = "hero_artef";
    const krv::core::CString& name = node->getName().str();
    if (std::strncmp(name.cStr(), prefix, sizeof(prefix) - 1) != 0)
    {
        return 0;
    }
    const char* digits = name.cStr() + sizeof(prefix) - 1;
    char* end = nullptr;
    const long number = std::strtol(digits, &end, 10);
    const bool plain = digits[0] >= '1' && digits[0] <= '9' && end != nullptr && *end == '\0';
    return plain && number >= 1 && number <= 15 ? static_cast<krv::s32>(number) : 0;
}

bool namedPotion(const krv::scene::CBaseNode* node)
{
    for (const char* name : {"blue", "red", "yellow"})
    {
        if (node->getName() == krv::core::CNameId(krv::core::CString(name)))
        {
            return true;
        }
    }
    return false;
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
    krv::core::CVector3d above = node->getPosition();
    above.z += 10.0f;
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
            showPriceBubble(object->getDescriptor(), above, object->getLevel(), true);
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
        showPriceBubble(castle->getDescriptor(), above, castle->getLevel(), true);
    }
    if (node->getName() == nameId("resource"))
    {
        if (auto* pile = dynamic_cast<GObjectResourceNode*>(node))
        {
            pile->onHover(true);
        }
    }
    static const char* const potionKeys[][2] = {
        {"blue", "Flask_restore_mana"}, {"red", "Flask_fast_speed"}, {"yellow", "Flask_free"}};
    for (const auto& potion : potionKeys)
    {
        if (node->getName() == nameId(potion[0]))
        {
            showSkillBubble(potion[1], 0, above, krv::core::CStringW());
        }
    }
    const krv::s32 artefact = artefactNumber(node);
    if (artefact > 0)
    {
        showSkillBubble(krv::core::CString("Artef") + krv::core::CString(artefact), 0, above,
                        krv::core::CStringW());
    }
    if (GObjectSkillNode* skill = skillOfButton(node))
    {
        showSkillBubble(skill->getSkillName(), static_cast<krv::u32>(skill->getDescriptor().need_mana),
                        node->getPosition(), skill->getValueText());
    }
    return true;
}

GObjectSkillNode* GGamePlayScene::skillOfButton(const krv::scene::CBaseNode* node) const
{
    for (krv::u32 i = 0; i < skills.size(); ++i)
    {
        auto* skill = dynamic_cast<GObjectSkillNode*>(skills[i]);
        if (skill != nullptr && node->getName() == nameId((skill->getSkillName() + "_button").cStr()))
        {
            return skill;
        }
    }
    return nullptr;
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
    // When the pointer goes from an object straight onto the HUD, only the layer holding the
    // objects hears that it lost the hover; the object itself drops it too, so that its circle
    // goes now and its hover comes again when the pointer returns.
    if (hoveredObject != nullptr && node->isAncestorOf(hoveredObject))
    {
        hoveredObject->setHover(false);
    }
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
    if (namedPotion(node) || artefactNumber(node) > 0 || skillOfButton(node) != nullptr)
    {
        hideSkillBubble();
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

bool GGamePlayScene::OnEventInputMouseLeftUp(krv::CEventInputMouseLeftUp* event)
{
    logInfoLine("l mouse up");
    // A disabled kind takes no press of its own; the release still tells where it was.
    if (event != nullptr)
    {
        refuseBuildKindAt(event->x, event->y);
    }
    if (awaitingFirstClick)
    {
        awaitingFirstClick = false;
        setNodeVisible(hudChild("start_level_text"), false);
    }
    if (breakMode)
    {
        breakMode = false;
        setCursor(Cursor::Normal);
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
