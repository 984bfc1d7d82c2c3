/*
 * Holds the behaviour a map object has unless its kind overrides it: joining the level, showing
 * whether a walker can reach it, opening its menu and moving its costs out of and back into the
 * stock. Until attachLevel has run, view is null, and the methods that call the level test for
 * that first. Menus and hover marks are looked for both in the template root and among the
 * object's direct children, so either layout of nodes works.
 */
#include "game/objects/ObjectNode.h"

#include <cstdlib>

#include "engine/audio/SoundCue.h"
#include "engine/core/Logger.h"
#include "game/app/GameConfiguration.h"
#include "game/objects/CastleNode.h"
#include "game/objects/LevelGraph.h"
#include "game/objects/LevelNodes.h"
#include "game/objects/ObjectLevel.h"

namespace game
{

GObjectNode::GObjectNode(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                         krv::scene::CSceneManager* sceneManager)
    : CControlNode(key, parent, sceneManager)
{
    krv::core::logLine(krv::core::LogInfo, "obj node constructor");
}

// The object owns one reference to its looping sound, so the cue is stopped while that reference
// is still held.
GObjectNode::~GObjectNode()
{
    krv::core::logLine(krv::core::LogInfo, "destruct %d", static_cast<int>(pointIndex));
    if (ownedSound != nullptr)
    {
        ownedSound->stop(0);
        ownedSound->release();
        ownedSound = nullptr;
    }
}

krv::scene::CBaseNode* GObjectNode::clone(krv::scene::CBaseNode* parent,
                                          krv::scene::CSceneManager* sceneManager)
{
    return cloneAs<GObjectNode>(parent, sceneManager);
}

const krv::core::CStringW& GObjectNode::getClassName() const
{
    static const krv::core::CStringW className(u"GObjectNode");
    return className;
}

const krv::core::CStringW& GObjectNode::getTypeName() const
{
    return getClassName();
}

krv::core::CNameId GObjectNode::nameId(const char* text)
{
    return krv::core::CNameId(text);
}

// The whole text must be one decimal number from 0 to 2147483647. "12" gives 12, while "12a" stops
// at the letter, "-3" is negative and "" has no first character, so all three give -1. Leading
// spaces or a plus sign still pass, because strtol accepts them.
krv::s32 GObjectNode::pointFromName(const krv::core::CString& name)
{
    const char* text = name.cStr();
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (text[0] == '\0' || end == nullptr || *end != '\0' || value < 0 || value > 0x7fffffffL)
    {
        krv::core::logLine(krv::core::LogWarning, "Map object: the node name '%s' names no level point",
                           text);
        return -1;
    }
    return static_cast<krv::s32>(value);
}

bool GObjectNode::execute(krv::u32)
{
    return true;
}

// Sets both pointers from one level, or clears both for null. An init override that does not call
// the base must call this itself.
void GObjectNode::attachLevel(IObjectLevel* level)
{
    view = level;
    scene = level != nullptr ? level->getPlayScene() : nullptr;
}

void GObjectNode::init(IObjectLevel* playScene)
{
    attachLevel(playScene);
    const GGameConfiguration* configuration = view != nullptr ? view->getConfiguration() : nullptr;
    // The object keeps its own copy, so its setters change nothing in the configuration. Without a
    // configuration the working time comes from a default descriptor, not from the member's
    // initial 4000.
    descriptor =
        configuration != nullptr ? configuration->findDescriptor(getTemplateName()) : SObjectDescriptor();
    workTime = descriptor.working_time;
}

bool GObjectNode::onPress()
{
    krv::core::logLine(krv::core::LogInfo, "object press");
    return false;
}

void GObjectNode::onHover(bool on)
{
    // Both passes move the one circle in the HUD, so when both marks exist the template's mark,
    // placed last, decides where it ends up.
    placeHoverCircle(findDirectChild(this, "hit_circle"), on);
    placeHoverCircle(findDirectChild(getTemplateRoot(), "hit_circle"), on);
}

void GObjectNode::placeHoverCircle(krv::scene::CBaseNode* source, bool on)
{
    if (source == nullptr || view == nullptr)
    {
        return;
    }
    krv::scene::CBaseNode* circle = findDirectChild(view->getInterfaceNode(), "hit_circle");
    if (circle == nullptr)
    {
        return;
    }
    // Without a graph or a castle nobody can walk here.
    bool reachable = false;
    GLevelGraph* graph = view->getGraph();
    const GCastleNode* castle = view->getCastle();
    if (graph != nullptr && castle != nullptr)
    {
        reachable = !graph->isPathBlocked(castle->getPointIndex(), pointIndex);
    }
    playNodeState(circle, reachable ? "green" : "red");
    // Adds the mark's offset to the object's position, then takes the pivot off x and y only. A
    // mark at x 10 on an object at 200 with pivot 30 puts the circle at 180.
    krv::core::CVector3d position = source->getPosition() + CBaseNode::getPosition();
    position.x -= getPivotPoint().x;
    position.y -= getPivotPoint().y;
    circle->setPosition(position);
    circle->setScale(source->getScale());
    circle->setVisible(on);
}

krv::s32 GObjectNode::getWorkTime()
{
    return workTime;
}

krv::core::CString GObjectNode::getWorkAnimPrefix()
{
    return "farm_";
}

void GObjectNode::onWorkStart(GPeopleNode*) {}

void GObjectNode::onTimer() {}

void GObjectNode::onWorkDone(GPeopleNode*) {}

// Handles the two layouts in turn. The refusal sign depends on the menu node: where "g1" is
// absent, neither sign nor cue appears. An accepted job hides the sign, a refused one hides the
// menu.
void GObjectNode::openMenu(bool accepted)
{
    krv::scene::CControlNode* root = getTemplateRoot();
    if (krv::scene::CBaseNode* menu = findDirectChild(root, "g1"))
    {
        krv::scene::CBaseNode* refusal = findDirectChild(root, "n1");
        if (accepted)
        {
            setNodeVisible(refusal, false);
            playNodeState(menu, "open");
            menu->setVisible(true);
            tellMenuOpened();
        }
        else
        {
            if (view != nullptr)
            {
                view->playCue(nameId("Delete_Target"));
            }
            playNodeState(refusal, "open");
            menu->setVisible(false);
        }
    }
    if (krv::scene::CBaseNode* menu = findDirectChild(this, "g1"))
    {
        krv::scene::CBaseNode* refusal = findDirectChild(this, "n1");
        if (accepted)
        {
            menu->setVisible(true);
            setNodeVisible(refusal, false);
            // This "g1" is a control with a template of its own: the outer node carries the
            // visibility, the node of the same name inside it the "open" state.
            auto* menuControl = dynamic_cast<krv::scene::CControlNode*>(menu);
            playNodeState(
                findDirectChild(menuControl != nullptr ? menuControl->getTemplateRoot() : nullptr, "g1"),
                "open");
            tellMenuOpened();
        }
        else
        {
            if (view != nullptr)
            {
                view->playCue(nameId("Delete_Target"));
            }
            auto* refusalControl = dynamic_cast<krv::scene::CControlNode*>(refusal);
            playNodeState(findDirectChild(
                              refusalControl != nullptr ? refusalControl->getTemplateRoot() : nullptr, "n1"),
                          "open");
            setNodeVisible(refusal, true);
            menu->setVisible(false);
        }
    }
}

void GObjectNode::tellMenuOpened()
{
    if (view == nullptr)
    {
        return;
    }
    view->hideBubble();
    view->onObjectMenuOpened(code(objectType));
}

void GObjectNode::closeMenu()
{
    setNodeVisible(findDirectChild(getTemplateRoot(), "g1"), false);
    setNodeVisible(findDirectChild(this, "g1"), false);
}

bool GObjectNode::isMenuOpen()
{
    krv::scene::CBaseNode* rootMenu = findDirectChild(getTemplateRoot(), "g1");
    if (rootMenu != nullptr && rootMenu->isVisible())
    {
        return true;
    }
    krv::scene::CBaseNode* ownMenu = findDirectChild(this, "g1");
    return ownMenu != nullptr && ownMenu->isVisible();
}

krv::s32 GObjectNode::getClassCode()
{
    return 100;
}

krv::core::CVector3d GObjectNode::getApproachOffset()
{
    return approachOffset;
}

void GObjectNode::payCost()
{
    spendNeeds(true);
}

void GObjectNode::refundCost()
{
    refundNeeds(true);
}

// Each need is taken by a separate call with no way back, so the stock must cover them all
// beforehand. Needs must not be negative: the cast would turn -1 into 4294967295.
void GObjectNode::spendNeeds(bool all)
{
    if (view == nullptr)
    {
        return;
    }
    view->spendFood(static_cast<krv::u32>(descriptor.need_food));
    view->spendWood(static_cast<krv::u32>(descriptor.need_wood));
    view->spendGold(static_cast<krv::u32>(descriptor.need_gold));
    view->spendStone(static_cast<krv::u32>(descriptor.need_stone));
    if (all)
    {
        view->spendMetal(static_cast<krv::u32>(descriptor.need_metal));
        view->spendMana(static_cast<krv::u32>(descriptor.need_mana));
    }
}

// Reads the descriptor as it is now, not as it was when paid: a food need raised from 5 to 8 in
// between returns 8. The flag must match the one given to spendNeeds, or unpaid metal and mana
// come back.
void GObjectNode::refundNeeds(bool all)
{
    if (view == nullptr)
    {
        return;
    }
    view->addFood(static_cast<krv::u32>(descriptor.need_food));
    view->addWood(static_cast<krv::u32>(descriptor.need_wood));
    view->addGold(static_cast<krv::u32>(descriptor.need_gold));
    view->addStone(static_cast<krv::u32>(descriptor.need_stone));
    if (all)
    {
        view->addMetal(static_cast<krv::u32>(descriptor.need_metal));
        view->addMana(descriptor.need_mana);
    }
}

krv::scene::CBaseNode* GObjectNode::getUpgradeNode()
{
    return nullptr;
}

krv::s32 GObjectNode::getLevel()
{
    return 1;
}

void GObjectNode::updateUpgradeHint() {}

} // namespace game
