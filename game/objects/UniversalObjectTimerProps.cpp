// The activation steps after the level characters': the characters' mark reset, then the props,
// the level-11 conveyor and its big pig, the ship of level 20.

#include "engine/core/Logger.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/SpriteNode.h"
#include "game/objects/LevelNodes.h"
#include "game/objects/ObjectLevel.h"
#include "game/objects/UniversalObjectNode.h"

namespace game
{
namespace
{

// The big pig's attack runs this long from the cast to the hit.
constexpr krv::s32 PIG_ATTACK_MS = 3600;
constexpr krv::s32 PIG_PAUSE_MS = 5000;
constexpr krv::s32 PIG_MOUSE_PAUSE_MS = 20000;

// The absolute position of a node, its parents' transforms brought up to date first (they are
// only current after a drawn frame).
krv::core::CVector3d absolutePosition(krv::scene::CBaseNode* node)
{
    krv::core::CArray<krv::scene::CBaseNode*> chain;
    for (krv::scene::CBaseNode* at = node; at != nullptr; at = at->getParent())
    {
        chain.pushBack(at);
    }
    for (krv::u32 i = chain.size(); i > 0; --i)
    {
        chain[i - 1]->refreshTransform();
    }
    const krv::core::CMatrix4& m = node->getAbsoluteTransformation();
    return krv::core::CVector3d(m[12], m[13], m[14]);
}

} // namespace

void GUniversalObjectNode::resetMark()
{
    scriptFlag = false;
    deactivate();
    refreshBlocking();
    show(child("mark"), true);
    show(child("bubble"), false);
}

bool GUniversalObjectNode::timerConveyorItem()
{
    setVisible(true);
    play(this, "default");
    show(child("image"), true);
    blocksPoint = true;
    return true;
}

bool GUniversalObjectNode::timerBigPig()
{
    krv::scene::CBaseNode* mouse = child("mouse");
    if (mouse != nullptr && mouse->isVisible())
    {
        startPhase(PIG_MOUSE_PAUSE_MS);
        return true;
    }
    if (descriptor.stage <= 0)
    {
        // No hit points left: the attacks are over.
        return true;
    }
    auto* controller = dynamic_cast<GUniversalObjectNode*>(objectOfKind(Kind::Controller));
    if (controller == nullptr)
    {
        // The side of each attack follows the controller; without one there is nothing to attack.
        krv::core::logLine(krv::core::LogWarning, "%s: the level has no controller to attack",
                           getTemplateName().cStr());
        return true;
    }
    if (workTime != PIG_ATTACK_MS)
    {
        startPigAttack(controller);
    }
    else
    {
        landPigAttack(controller);
    }
    return true;
}

void GUniversalObjectNode::startPigAttack(GObjectNode* controller)
{
    play(child("pig"), "attack");
    playCue("3Set_Mvahaha");
    playCue("Human_Cast2");
    krv::scene::CBaseNode* evade = levelChild("11_evade");
    krv::scene::CBaseNode* cast = levelChild("enemy_cast");
    const bool top = controller->getDescriptor().ratio == 1.0f;
    play(evade, top ? "top" : "bottom");
    descriptor.ratio = top ? 1.0f : 0.0f;
    krv::scene::CNodeState* work0 = cast != nullptr ? cast->findState(krv::core::CNameId("work0")) : nullptr;
    if (work0 != nullptr)
    {
        work0->setNextState(krv::core::CNameId(top ? "work_top" : "work_bottom"));
    }
    startPhase(PIG_ATTACK_MS);
    play(cast, "work0");
}

void GUniversalObjectNode::landPigAttack(GUniversalObjectNode* controller)
{
    play(levelChild("11_evade"), "stop");
    if (controller->getDescriptor().ratio == descriptor.ratio)
    {
        // The player stayed on the side the pig aimed at.
        controller->onTimer();
        play(levelChild("enemy_cast"), "work1");
        krv::core::CVector3d at = controller->getPosition();
        at.z = 1000.0f;
        playSaluteAt("building_salut", at, "work");
    }
    startPhase(PIG_PAUSE_MS);
}

bool GUniversalObjectNode::timerController()
{
    playCue("3Set_Robot_explosion");
    playCue("1Set_Cow1");
    workTime -= levelNumber() == 10011 ? 25 : 10;
    if (workTime > 0)
    {
        showBar(static_cast<krv::f32>(workTime) / 100.0f);
        return true;
    }
    show(progressFullSprite, false);
    openQuestReplay();
    return true;
}

bool GUniversalObjectNode::timerConveyorPig()
{
    setVisible(true);
    play(this, "default");
    const krv::s32 owned = view != nullptr ? view->countOwnedTypes(code(Kind::ConveyorPig)) : 0;
    setNodeText(child("number"), krv::core::CStringW(5 - owned));
    return true;
}

bool GUniversalObjectNode::timerTeleport()
{
    play(child("image1"), "work");
    playCue("1Set_Portal");
    deactivate();
    return true;
}

bool GUniversalObjectNode::timerLevel14Man()
{
    show(child("res"), true);
    show(child("timing"), false);
    scriptFlag = false;
    workTime = 0;
    return true;
}

bool GUniversalObjectNode::timerLevel15Gates()
{
    deactivate();
    onWorkDone(nullptr);
    return true;
}

bool GUniversalObjectNode::timerPump()
{
    if (getCanBeHit())
    {
        return true;
    }
    play(levelChild("eye"), "work");
    deactivate();
    closeMenu();
    startTutorialScene();
    return true;
}

bool GUniversalObjectNode::timerPrisoner()
{
    deactivate();
    setCanBeHit(true);
    show(child("mark"), true);
    return true;
}

// The ship fires at the first house not yet waiting for repair, with the shot of its number.
bool GUniversalObjectNode::timerShip()
{
    krv::core::CArray<GObjectNode*> houses = objectsOfKind(Kind::Level20House, false);
    if (houses.size() == 0)
    {
        return true;
    }
    restartPhase();
    krv::u32 index = 0;
    while (index < houses.size() && houses[index]->isPointBlocker())
    {
        ++index;
    }
    if (index == houses.size())
    {
        // Every house waits for repair: the phase runs on and the ship tries again.
        return true;
    }
    GObjectNode* house = houses[index];
    const krv::s32 shot = static_cast<krv::s32>(index) + 1;
    const krv::core::CVector2d pivot = house->getPivotPoint();
    krv::core::CVector3d offset =
        absolutePosition(house) + krv::core::CVector3d(pivot.x, pivot.y, 0.0f) - absolutePosition(this);
    if (krv::scene::CSceneManager* manager = getSceneManager())
    {
        // The offset is drawn inside the scene manager's scale.
        const krv::core::CVector3d& scale = static_cast<krv::scene::CBaseNode*>(manager)->getScale();
        offset.x = scale.x != 0.0f ? offset.x / scale.x : offset.x;
        offset.y = scale.y != 0.0f ? offset.y / scale.y : offset.y;
    }
    aimBullet(shot, offset);
    play(child("pirate"), "work");
    krv::scene::CBaseNode* dusts[] = {child("dust"), child("dust1")};
    const krv::f32 depths[] = {200.0f, 190.0f};
    for (int i = 0; i < 2; ++i)
    {
        if (dusts[i] != nullptr)
        {
            dusts[i]->setPosition(offset);
            dusts[i]->setPositionZ(depths[i]);
            play(dusts[i], "work");
        }
    }
    const krv::core::CString state(shot);
    play(child("image/cannon"), state.cStr());
    play(child("image/dust"), state.cStr());
    play(child("bullet"), state.cStr());
    house->onWorkDone(nullptr);
    playCue("2Set_Cannon");
    playCue("2Set_Bombardier1");
    return true;
}

void GUniversalObjectNode::aimBullet(krv::s32 shot, const krv::core::CVector3d& offset)
{
    const krv::core::CString name(shot);
    if (!setFlightEnd(child("bullet"), name.cStr(), offset))
    {
        krv::core::logLine(
            krv::core::LogWarning,
            "%s: \"bullet\" has no state \"%s\" with a key frame 1 to aim; the shot is not aimed",
            getTemplateName().cStr(), name.cStr());
    }
}

bool GUniversalObjectNode::timerFinishSelf()
{
    onWorkDone(nullptr);
    return true;
}

} // namespace game
