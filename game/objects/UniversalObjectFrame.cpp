/*
 * Runs one frame of a level object. The frame first checks whether the types the object waits for
 * are owned, then takes the step named in its kind's table row, advances the phase timer and last
 * moves the linked walker. A timer of 0 means no phase is running, and several kinds step only in
 * that state. Conveyor kinds and the pig take their speed from the stage in the Controller
 * object's descriptor, so they all react to the same value.
 */
#include "engine/core/Logger.h"
#include "engine/scene/ControlNode.h"
#include "engine/ui/SpriteNode.h"
#include "game/objects/AchivCounters.h"
#include "game/objects/LevelGraph.h"
#include "game/objects/LevelNodes.h"
#include "game/objects/LevelPoint.h"
#include "game/objects/ObjectLevel.h"
#include "game/objects/PeopleNode.h"
#include "game/objects/UniversalObjectNode.h"

namespace game
{
namespace
{

// The cow's hunger runs out at this level time.
constexpr krv::u32 COW_PATIENCE_MS = 190000;

} // namespace

bool GUniversalObjectNode::execute(krv::u32 elapsedMs)
{
    if (blocksPoint)
    {
        questEnded = false;
    }
    if (checkNeeds())
    {
        return true;
    }
    stepByKind();
    // The timer is read only now because stepByKind may just have started or cleared it. A false
    // from runPhase means the conveyor stands, and then the linked walker is skipped as well.
    if (timer != 0.0f && !runPhase(elapsedMs))
    {
        return true;
    }
    if (linkedNode != nullptr)
    {
        stepLinkedWalker(elapsedMs);
    }
    return true;
}

bool GUniversalObjectNode::needsCovered() const
{
    return view != nullptr && view->getResources().covers(descriptor.getNeeds());
}

// Acts once enough of the wanted type is owned. With bonus_hero 100 and people_count 0 the work
// completes at once without a worker; otherwise onTimer runs, provided that no resources are asked
// for or that they are covered. True ends the frame in execute, so neither timer nor walker
// advances in that call.
bool GUniversalObjectNode::checkNeeds()
{
    if (descriptor.need_object_type == code(Item::None) || !blocksPoint || view == nullptr ||
        !view->hasOwnedTypes(descriptor.need_object_type, descriptor.need_object_count))
    {
        return false;
    }
    const bool needsNobody = descriptor.bonus_hero == 100 && descriptor.people_count == 0;
    if (needsNobody)
    {
        onWorkDone(nullptr);
        return true;
    }
    if (!hasNeeds() || needsCovered())
    {
        onTimer();
        return true;
    }
    return false;
}

bool GUniversalObjectNode::pointBlocked() const
{
    GLevelGraph* graph = view != nullptr ? view->getGraph() : nullptr;
    GLevelPoint* point = graph != nullptr ? graph->getPoint(pointIndex) : nullptr;
    return point != nullptr && point->isBlocked();
}

krv::s32 GUniversalObjectNode::conveyorStage() const
{
    // Without a controller the conveyor stands still.
    GObjectNode* controller = objectOfKind(Kind::Controller);
    return controller != nullptr ? controller->getDescriptor().stage : 0;
}

void GUniversalObjectNode::stepByKind()
{
    const SKindRow* row = rowOf(objectType);
    if (row != nullptr && row->frame != nullptr)
    {
        (this->*row->frame)();
    }
}

void GUniversalObjectNode::frameHive()
{
    if (isVisible() && !pointBlocked())
    {
        onWorkDone(nullptr);
    }
}

void GUniversalObjectNode::frameCat()
{
    krv::scene::CBaseNode* pos = child("pos");
    if (pos != nullptr && pos->isVisible() && !pointBlocked())
    {
        onWorkDone(nullptr);
        // Cleared after onWorkDone, so whatever timer value that call left is dropped and execute
        // skips runPhase in this frame.
        timer = 0.0f;
    }
}

void GUniversalObjectNode::frameConveyorItem()
{
    if (timer == 0.0f && blocksPoint)
    {
        stepConveyorItem();
    }
}

void GUniversalObjectNode::frameConveyorObstacle()
{
    if (timer == 0.0f && isVisible())
    {
        stepConveyorObstacle();
    }
}

void GUniversalObjectNode::framePig()
{
    if (timer == 0.0f && isVisible())
    {
        stepPig();
    }
}

void GUniversalObjectNode::stepConveyorItem()
{
    const krv::s32 stage = conveyorStage();
    // Stages 0 and 1 share factor 1, so the item moves 3 units a call even at stage 0; stage 2
    // gives 6 units and stage 3 gives 12.
    const krv::s32 factor = stage == 0 || stage == 1 ? 1 : stage == 2 ? 2 : stage == 3 ? 4 : stage;
    krv::core::CVector3d at = CBaseNode::getPosition();
    at.x -= static_cast<krv::f32>(factor * 3);
    setPosition(at);
    if (at.x >= -50.0f)
    {
        return;
    }
    // Dropping blocksPoint and starting the timer both close the gate in frameConveyorItem, so a
    // missed item is handled once. A start value of 1 is needed because 0 means no phase; runPhase
    // then counts up to CD_timer.
    blocksPoint = false;
    timer = 1.0f;
    workTime = descriptor.CD_timer;
    play(this, "default");
    if (SAchivCounters* achievements = view != nullptr ? view->getAchievementCounters() : nullptr)
    {
        achievements->nothingMissed = false;
    }
}

void GUniversalObjectNode::stepConveyorObstacle()
{
    const krv::s32 stage = conveyorStage();
    krv::f32 speed = objectType == Kind::Bug ? 7.0f : 0.0f;
    // Stages 1 to 3 set the speed for every kind. At any other stage a Bug still moves 7 units a
    // call, while other obstacles stay where they are.
    speed = stage == 1 ? 2.2f : stage == 2 ? 4.4f : stage == 3 ? 8.8f : speed;
    krv::core::CVector3d at = CBaseNode::getPosition();
    at.x -= speed;
    setPosition(at);
    auto* controller = dynamic_cast<GUniversalObjectNode*>(objectOfKind(Kind::Controller));
    // A hit puts the controller's stage to 0, so while it stays there the next call fails this
    // test and does not start the controller's work again for the same contact.
    if (controller != nullptr && stage != 0 && blocksPoint)
    {
        const krv::scene::CBaseNode* self = this;
        const krv::core::CMatrix4& m = self->getAbsoluteTransformation();
        if (controller->isPointInside(krv::core::CVector3d(m[12], m[13], m[14])))
        {
            controller->descriptor.stage = 0;
            controller->onWorkStart(nullptr);
            krv::scene::CBaseNode* button =
                view != nullptr ? findDirectChild(view->getLevelSceneNode(), "11_inc_speed") : nullptr;
            setNodeText(findDirectChild(button, "text1"), krv::core::CStringW(u"x 1"));
        }
    }
    if (at.x < -300.0f)
    {
        if (objectType == Kind::Bug)
        {
            onWorkStart(nullptr);
        }
        else
        {
            hideSelf();
        }
    }
}

void GUniversalObjectNode::stepPig()
{
    static constexpr krv::f32 STEPS[] = {4.0f, 2.0f, 1.0f, -2.0f};
    const krv::s32 stage = conveyorStage();
    if (stage < 0 || stage > 3)
    {
        // The controller only takes stages 0 to 3; any other value moves nothing.
        return;
    }
    krv::core::CVector3d at = CBaseNode::getPosition();
    // At stage 0 a pig at 1417 stays put, since 1421 is over the limit. At stage 3 a pig at 1430
    // would only reach 1428, so it is placed at 1410 and the next call takes it to 1408.
    if (at.x + STEPS[stage] < 1420.0f)
    {
        at.x += STEPS[stage];
    }
    else if (stage == 3)
    {
        at.x = 1410.0f;
    }
    setPosition(at);
    if (at.x < 250.0f)
    {
        onWorkDone(nullptr);
    }
}

// The limit is tested before time is added, so a phase ends one call after the timer passes it.
// With workTime 1000 and 16 ms frames, a timer of 1 climbs to 1009, and the following call clears
// it and runs onTimer.
bool GUniversalObjectNode::runPhase(krv::u32 elapsedMs)
{
    const Kind kind = objectType;
    if ((kind == Kind::ConveyorHole || kind == Kind::ConveyorOgre || kind == Kind::ConveyorDam ||
         kind == Kind::ConveyorBridge || kind == Kind::Bug) &&
        conveyorStage() == 0)
    {
        return false;
    }
    // These kinds use the same timer for work and cooldown, so the longer of workTime and CD_timer
    // decides when it runs out.
    const bool cooldownKind = kind == Kind::Mana || kind == Kind::Level28Bridge || kind == Kind::BigBee ||
                              kind == Kind::Level18Altar;
    if (timer <= static_cast<krv::f32>(workTime) ||
        (cooldownKind && timer <= static_cast<krv::f32>(descriptor.CD_timer)))
    {
        timer += static_cast<krv::f32>(elapsedMs);
        showPhase();
        return true;
    }
    // Cleared before onTimer, so that a timer value set by the handler is not overwritten.
    timer = 0.0f;
    onTimer();
    return true;
}

void GUniversalObjectNode::showPhase()
{
    const SKindRow* row = rowOf(objectType);
    if (row != nullptr && row->phase != nullptr)
    {
        (this->*row->phase)();
    }
}

void GUniversalObjectNode::phaseLevel14Man()
{
    showBar(workTime > 0 ? timer / static_cast<krv::f32>(workTime) : 1.0f);
}

void GUniversalObjectNode::phaseBigPig()
{
    if (krv::scene::CBaseNode* price = child("price/price_text"))
    {
        const bool short_ = view != nullptr && view->getMana() < static_cast<krv::u32>(descriptor.need_mana);
        price->setTintColor(short_ ? krv::core::CColor(255, 170, 0, 0) : krv::core::CColor(255, 0, 0, 0));
    }
}

void GUniversalObjectNode::phaseLevel31Robot()
{
    if (workTime == 210000)
    {
        showBar((static_cast<krv::f32>(workTime) - timer) / static_cast<krv::f32>(workTime));
    }
}

void GUniversalObjectNode::phaseCooldownBar()
{
    if (descriptor.CD_timer != 0)
    {
        showBar((static_cast<krv::f32>(descriptor.CD_timer) - timer) /
                static_cast<krv::f32>(descriptor.CD_timer));
    }
}

// Six pictures of the work in progress, each replacing the one before at its sixth of the time.
void GUniversalObjectNode::showBuildImages()
{
    const bool inTemplate = objectType == Kind::Dam || objectType == Kind::TreeDam;
    krv::scene::CBaseNode* images = inTemplate ? templateChild("image") : child("image");
    const krv::f32 step = static_cast<krv::f32>(workTime / 6);
    // Counting down finds the latest picture due. With workTime 6000 a sixth is 1000, so a timer
    // of 2500 shows "3" and hides "2". Up to 1000 no picture is touched.
    for (krv::s32 shown = 6; shown >= 2; --shown)
    {
        if (timer > static_cast<krv::f32>(shown - 1) * step)
        {
            show(findDirectChild(images, krv::core::CString(shown).cStr()), true);
            show(findDirectChild(images, krv::core::CString(shown - 1).cStr()), false);
            return;
        }
    }
}

void GUniversalObjectNode::showBar(krv::f32 fraction)
{
    if (progressFullSprite == nullptr)
    {
        return;
    }
    // Each call scales a copy of the stored full bounds, so successive fractions do not multiply
    // up.
    krv::core::CVector3d shown = progressFullBounds;
    shown.x *= fraction;
    progressFullSprite->setBounds(shown);
    progressFullSprite->refreshTransform();
}

void GUniversalObjectNode::stepLinkedWalker(krv::u32 elapsedMs)
{
    // This bar follows level time, not the timer: at 95000 ms it is half full. The comparison also
    // keeps the unsigned subtraction from wrapping.
    if (objectType == Kind::AngryCow && view != nullptr && view->getLevelTime() < COW_PATIENCE_MS)
    {
        showBar(static_cast<krv::f32>(COW_PATIENCE_MS - view->getLevelTime()) /
                static_cast<krv::f32>(COW_PATIENCE_MS));
    }
    if (!linkedNode->isMoving())
    {
        return;
    }
    // The code below runs in the call where the walk ends. Once the walker no longer moves, the
    // test above returns first, so the arrival is not handled again.
    if (linkedNode->execute(elapsedMs) && linkedNode->isMoving())
    {
        return;
    }
    // The cow has reached the hay place its stage names.
    const bool first = objectType == Kind::AngryCow;
    if (first)
    {
        linkedNode->setAnimPrefix("eat_");
        linkedNode->playWalkAnimation();
    }
    auto* place = view != nullptr ? dynamic_cast<GUniversalObjectNode*>(view->findObjectAtPoint(
                                        first ? Kind::HayPlace : Kind::HayPlace2, descriptor.stage))
                                  : nullptr;
    show(place != nullptr ? place->child("hay") : nullptr, false);
    if (view != nullptr &&
        view->hasOwnedTypes(code(first ? Item::FirstCowQuestDone : Item::SecondCowQuestDone), 1))
    {
        view->addOwnedType(code(Kind::AngryCow));
    }
}

} // namespace game
