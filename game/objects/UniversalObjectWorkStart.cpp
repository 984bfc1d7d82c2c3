/*
 * Starts the work at an object: the old sound stops, a worker's own sound may begin, and the start
 * step of the object's kind is taken from its table row and run. A step that returns false ends
 * the start there; otherwise the shared work animations follow. Several steps branch on
 * descriptor.stage or set it, so the same kind can start differently from one job to the next. The
 * controller's step also rewrites the key frames of two background tiles, so that they scroll on
 * at the speed of its stage.
 */
#include "engine/audio/SoundCue.h"
#include "engine/core/Logger.h"
#include "engine/core/NameRegistry.h"
#include "engine/properties/PropertyCollection.h"
#include "engine/properties/PropertyTypes.h"
#include "engine/scene/KeyFrameAnimator.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/SetPropsAnimator.h"
#include "game/objects/HeroNode.h"
#include "game/objects/LevelNodes.h"
#include "game/objects/ObjectLevel.h"
#include "game/objects/PeopleNode.h"
#include "game/objects/UniversalObjectNode.h"

namespace game
{
namespace
{

// The two background tiles run this far apart in x, and one scroll leg moves a tile by exactly
// this much.
constexpr krv::f32 TILE_WIDTH = 1440.0f;

// Animator 0 of a state of the node as a key-frame animator with at least two frames; null (with
// a warning) when the scene file does not give one.
krv::scene::CKeyFrameAnimator* scrollAnimator(krv::scene::CBaseNode* node, const char* state)
{
    krv::scene::CNodeState* found = node != nullptr ? node->findState(krv::core::CNameId(state)) : nullptr;
    auto* animator =
        dynamic_cast<krv::scene::CKeyFrameAnimator*>(found != nullptr ? found->getAnimator(0) : nullptr);
    if (animator == nullptr || animator->getKeyFrames().size() < 2)
    {
        krv::core::logLine(krv::core::LogWarning,
                           "Conveyor background: state \"%s\" has no two-frame animator", state);
        return nullptr;
    }
    return animator;
}

// Puts a new data object into value slot 0 instead of changing the old one in place; a frame
// without values gets its first one here.
void setFrameValue(krv::scene::SKeyFrame& frame, const krv::core::CVector3d& value)
{
    krv::CPropertyDataPtr data(new krv::CPropertyDataVector3d(value));
    if (frame.values.size() == 0)
    {
        frame.values.pushBack(data);
    }
    else
    {
        frame.values[0] = data;
    }
}

// Frame 0 keeps its own time and only frame 1 is moved to the duration. If the state has no usable
// animator, it stays as it was and the other legs are still set.
void retimeScroll(krv::scene::CBaseNode* node, const char* state, krv::u32 duration,
                  const krv::core::CVector3d& from, const krv::core::CVector3d& to)
{
    if (krv::scene::CKeyFrameAnimator* animator = scrollAnimator(node, state))
    {
        animator->getKeyFrames()[1].t = duration;
        setFrameValue(animator->getKeyFrames()[0], from);
        setFrameValue(animator->getKeyFrames()[1], to);
    }
}

// Sets where a tile jumps to in its "next" state. Property 0 is overwritten without a check of its
// name, so the position must stay the first property of that animator.
void placeNext(krv::scene::CBaseNode* node, const krv::core::CVector3d& at)
{
    krv::scene::CNodeState* next = node != nullptr ? node->findState(krv::core::CNameId("next")) : nullptr;
    auto* animator =
        dynamic_cast<krv::scene::CSetPropsAnimator*>(next != nullptr ? next->getAnimator(0) : nullptr);
    krv::CPropertyCollection* properties = animator != nullptr ? animator->getProperties() : nullptr;
    if (properties == nullptr || properties->getCount() == 0)
    {
        krv::core::logLine(krv::core::LogWarning, "Conveyor background: state \"next\" sets no position");
        return;
    }
    properties->setAt(0, krv::CPropertyDataPtr(new krv::CPropertyDataVector3d(at)));
}

} // namespace

// The sound is started before the kind's step, so a step that returns false leaves it playing and
// skips only the two animations below. A hero, or a start without a worker, plays no descriptor
// sound.
void GUniversalObjectNode::onWorkStart(GPeopleNode* worker)
{
    stopOwnedSound();
    const bool byWorker = worker != nullptr && !worker->isKindOf(GHeroNode::staticTypeId());
    if (byWorker && !descriptor.sound.isEmpty())
    {
        ownedSound = playOwnedCue(descriptor.sound.cStr());
    }
    if (!runStartStep(worker))
    {
        return;
    }
    play(templateChild("anim"), "work");
    play(child("start_anim"), "work");
}

// A kind without a row or without a start step counts as started, so it still gets the shared
// animations.
bool GUniversalObjectNode::runStartStep(GPeopleNode* worker)
{
    const SKindRow* row = rowOf(objectType);
    return row == nullptr || row->start == nullptr || (this->*row->start)(worker);
}

bool GUniversalObjectNode::startApparatus(GPeopleNode*)
{
    startApparat();
    return true;
}

bool GUniversalObjectNode::startLevel40Cannon(GPeopleNode*)
{
    // The stage is raised before the name is built: a cannon at stage 0 moves to 1 and plays
    // "start1".
    descriptor.stage = descriptor.stage + 1;
    play(child("bullet"), (krv::core::CString("start") + krv::core::CString(descriptor.stage)).cStr());
    play(child("elastic"), "active");
    return true;
}

bool GUniversalObjectNode::startFirePlace(GPeopleNode*)
{
    show(child("wood"), true);
    return true;
}

// Drops are numbered from 1, so a count of 3 plays "nektar/1" to "nektar/3" and leaves any higher
// one alone.
void GUniversalObjectNode::showNectar(krv::s32 drops)
{
    show(child("nektar"), true);
    for (krv::s32 i = 1; i <= drops; ++i)
    {
        play(child((krv::core::CString("nektar/") + krv::core::CString(i)).cStr()), "work");
    }
}

bool GUniversalObjectNode::startLevel31Robot(GPeopleNode*)
{
    showNectar(3);
    return true;
}

bool GUniversalObjectNode::startBigBee(GPeopleNode*)
{
    playCue("3Set_Electric1");
    return true;
}

bool GUniversalObjectNode::startBalloon(GPeopleNode*)
{
    if (descriptor.stage == 2)
    {
        showNectar(4);
    }
    return true;
}

bool GUniversalObjectNode::startLevel26Pirate(GPeopleNode*)
{
    if (levelNumber() != 1025 && descriptor.stage == 1)
    {
        play(levelChild("ship"), "start");
    }
    return true;
}

bool GUniversalObjectNode::startHeap(GPeopleNode*)
{
    playCue("1Set_Straw");
    return true;
}

bool GUniversalObjectNode::startLevel2Castle(GPeopleNode*)
{
    play(child("anim_castle"), "work");
    play(child("image1"), "work");
    return true;
}

bool GUniversalObjectNode::startBuildPhase(GPeopleNode*)
{
    timer = 1.0f;
    return true;
}

bool GUniversalObjectNode::startOgre(GPeopleNode* worker)
{
    // A missing view takes the same warning branch as a missing worker, and the ogre's own
    // animation plays in either case.
    playCue("1Set_Ogre");
    // Only a walker's arrival reaches here; a script's start has nobody to send on.
    if (worker != nullptr && view != nullptr)
    {
        worker->moveTo(numberOf("next_pos"), view->getGraph(), krv::core::CVector3d());
    }
    else
    {
        krv::core::logLine(krv::core::LogWarning, "Ogre at %d: work start without a walker",
                           static_cast<int>(pointIndex));
    }
    play(this, "work");
    return true;
}

bool GUniversalObjectNode::startStonePlace(GPeopleNode*)
{
    if (descriptor.stage == 0)
    {
        show(child("zone"), false);
        play(child("image"), "work");
    }
    return true;
}

bool GUniversalObjectNode::startFlyingCow(GPeopleNode*)
{
    // Moving the stage to 1 keeps a second start from setting the 1000 again while the stage is
    // not back at 0.
    if (descriptor.stage == 0)
    {
        timer = 1.0f;
        descriptor.stage = 1;
        workTime = 1000;
    }
    return true;
}

bool GUniversalObjectNode::startConveyorObstacle(GPeopleNode*)
{
    startConveyorRestart();
    return true;
}

bool GUniversalObjectNode::startBug(GPeopleNode*)
{
    descriptor.stage = 0;
    blocksPoint = true;
    play(this, "default");
    timer = 1.0f;
    workTime = 5000;
    return true;
}

bool GUniversalObjectNode::startControllerStep(GPeopleNode*)
{
    return startController();
}

// Without a visible glass nothing happens here, yet startApparatus still returns true and the
// shared animations run.
void GUniversalObjectNode::startApparat()
{
    krv::scene::CBaseNode* glass = child("glass");
    if (glass == nullptr || !glass->isVisible())
    {
        return;
    }
    playCue("3Set_Laser1");
    // Images 1 to 4 are the ones addressed, so a stage of 6 lights four of them and a stage of 0
    // lights none. The crystals are removed in both cases.
    const krv::s32 last = descriptor.stage < 4 ? descriptor.stage : 4;
    for (krv::s32 i = 1; i <= last; ++i)
    {
        const krv::core::CString image = krv::core::CString("image") + krv::core::CString(i);
        show(child((image + "/crystal").cStr()), true);
        show(child((image + "/aura").cStr()), true);
        show(child((image + "/line").cStr()), true);
        play(child((image + "/line").cStr()), "work");
    }
    if (auto* ded = dynamic_cast<GUniversalObjectNode*>(objectOfKind(Kind::Level41OldMan)))
    {
        play(ded->child("head"), "work");
        play(ded->child("head/eye"), "work");
    }
    removeItems(Item::Crystal);
}

// Puts the obstacle back to its first state: stage 0, blocking, visible and clickable, with the
// work time read afresh from the object's "timing" value.
void GUniversalObjectNode::startConveyorRestart()
{
    descriptor.stage = 0;
    blocksPoint = true;
    play(this, "default");
    setCanBeHit(true);
    setVisible(true);
    show(child("marker"), true);
    play(child("bg"), "default");
    show(child("hg"), true);
    play(child("image"), "0");
    timer = 1.0f;
    workTime = numberOf("timing");
}

// Stage 0 halts the cow, the wheel and both tiles, and returns false so that onWorkStart plays no
// work animation after the halt. The range check below also guards retimeBackground, which uses
// stage - 1 as an index into three durations.
bool GUniversalObjectNode::startController()
{
    const krv::s32 stage = descriptor.stage;
    if (stage == 0)
    {
        play(child("cow"), "stop");
        play(child("wheel"), "stop");
        stopNodeState(playSceneChild("bg"));
        stopNodeState(playSceneChild("bg1"));
        return false;
    }
    if (stage < 1 || stage > 3)
    {
        return false;
    }
    const krv::core::CString speed = krv::core::CString("speed") + krv::core::CString(stage);
    play(child("cow"), speed.cStr());
    play(child("wheel"), speed.cStr());
    retimeBackground();
    return true;
}

// Rebuilds the endless scroll from where the tiles stand now, so a change of speed does not send
// them back to fixed start points.
void GUniversalObjectNode::retimeBackground()
{
    krv::scene::CBaseNode* bg = playSceneChild("bg");
    krv::scene::CBaseNode* bg1 = playSceneChild("bg1");
    if (bg == nullptr || bg1 == nullptr)
    {
        krv::core::logLine(krv::core::LogWarning, "Conveyor: the level has no \"bg\" and \"bg1\" tiles");
        return;
    }
    krv::core::CVector3d p = bg->getPosition();
    const krv::core::CVector3d q = bg1->getPosition();
    // Picks the start point p, the larger x of the two that is not beyond one tile width. With bg
    // at -400 and bg1 at 1040, p.x becomes 1040; with bg at 100 and bg1 at 1540 it stays 100.
    if (p.x < q.x && q.x <= TILE_WIDTH)
    {
        p = q;
    }
    // Covers bg being the tile ahead: 2000 becomes 560. The extra 1.0 lets a position just past
    // the width, such as 1440.5, stay as it is.
    if (p.x > TILE_WIDTH + 1.0f)
    {
        p.x -= TILE_WIDTH;
    }
    stopNodeState(bg);
    stopNodeState(bg1);
    // Each leg has the same length, so stage 3 covers it in a quarter of the time of stage 1.
    static constexpr krv::u32 DURATIONS[] = {20000, 10000, 5000};
    const krv::u32 duration = DURATIONS[descriptor.stage - 1];
    const krv::core::CVector3d shift(TILE_WIDTH, 0.0f, 0.0f);
    placeNext(bg, p + shift);
    placeNext(bg1, p + shift);
    // The two states are mirrored between the tiles. In "move" bg runs from p to p - 1440 while
    // bg1 runs from p + 1440 to p; in "move1" they swap these legs. Both tiles need the same
    // duration and must be started together, or a gap or overlap opens between them.
    retimeScroll(bg, "move", duration, p, p - shift);
    retimeScroll(bg, "move1", duration, p + shift, p);
    retimeScroll(bg1, "move1", duration, p, p - shift);
    retimeScroll(bg1, "move", duration, p + shift, p);
    play(bg, "move");
    play(bg1, "move");
}

} // namespace game
