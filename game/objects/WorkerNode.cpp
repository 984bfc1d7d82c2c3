/*
 * Takes a worker through a job: the walk there, the work, a rest, the walk home and idling.
 * execute advances whichever state is current, arriveAtJob and finishWork make the changes around
 * the work itself, and both call back into the job object. Work and rest share the elapsed and
 * duration fields, so each phase must set both when it begins. The target is held until the work
 * is finished and cleared then.
 */
#include "game/objects/WorkerNode.h"

#include "engine/core/EngineServices.h"
#include "engine/core/Logger.h"
#include "engine/core/Random.h"
#include "engine/ui/SpriteNode.h"
#include "game/objects/CastleNode.h"
#include "game/objects/LevelGraph.h"
#include "game/objects/LevelNodes.h"
#include "game/objects/ObjectLevel.h"
#include "game/objects/ObjectNode.h"

namespace game
{

using krv::f32;
using krv::s32;
using krv::u32;
using krv::core::CVector3d;

namespace
{

// The rest after a job, drawn anew for every job.
constexpr f32 REST_MIN_MS = 3000.0f;
constexpr f32 REST_MAX_MS = 4000.0f;

} // namespace

GWorkerNode::GWorkerNode(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                         krv::scene::CSceneManager* sceneManager)
    : GPeopleNode(key, parent, sceneManager)
{
    // Clicks pass through walkers to the objects below them.
    setCanBeHit(false);
}

// Gives back the reference that findProgressBar took on the sprite.
GWorkerNode::~GWorkerNode()
{
    if (fullSprite != nullptr)
    {
        fullSprite->release();
    }
}

krv::scene::CBaseNode* GWorkerNode::clone(krv::scene::CBaseNode* parent,
                                          krv::scene::CSceneManager* sceneManager)
{
    return cloneAs<GWorkerNode>(parent, sceneManager);
}

const krv::core::CStringW& GWorkerNode::getClassName() const
{
    static const krv::core::CStringW name(u"GWorkerNode");
    return name;
}

const krv::core::CStringW& GWorkerNode::getTypeName() const
{
    return getClassName();
}

// ---- Set-up and plain access ----

void GWorkerNode::initNodes()
{
    krv::scene::CSpriteNode* sprite = nullptr;
    CVector3d bounds;
    // The new sprite is fetched, with its own reference, before the old one is released. If both
    // are the same node, it therefore cannot be destroyed in between.
    findProgressBar(sprite, bounds);
    if (fullSprite != nullptr)
    {
        fullSprite->release();
    }
    fullSprite = sprite;
    fullBounds = bounds;
    baseSpeed = BASE_SPEED;
    speedBonus = 0.0f;
    setSpeed(BASE_SPEED);
}

// Resting and walking home count as free, so a worker need not reach home before it can be given
// another job.
bool GWorkerNode::isFree() const
{
    return workState == STATE_IDLE || workState == STATE_RESTING || workState == STATE_WALKING_HOME;
}

// Also restarts the count, so a new phase never inherits the time of the last one.
void GWorkerNode::setDuration(s32 ms)
{
    duration = ms;
    elapsed = 0;
}

void GWorkerNode::setHomeEndOffset(const CVector3d& offset)
{
    homeEndOffset = offset;
    setEndOffset(offset);
}

// Bonuses add up on the base speed and do not compound: 0.2 and 0.3 give 1.5 times the base, not
// 1.56.
void GWorkerNode::addSpeedBonus(f32 fraction)
{
    speedBonus += fraction;
    setSpeed(baseSpeed + baseSpeed * speedBonus);
}

// Must be given the same fraction that was added, since only the sum is stored.
void GWorkerNode::removeSpeedBonus(f32 fraction)
{
    speedBonus -= fraction;
    setSpeed(baseSpeed + baseSpeed * speedBonus);
}

// ---- The job ----

bool GWorkerNode::execute(u32 elapsedMs)
{
    // The result is false in just two steps, when the work ends and when the worker gets home; all
    // others return true.
    switch (workState)
    {
        case STATE_WALKING_TO_JOB:
            if (!GPeopleNode::execute(elapsedMs))
            {
                arriveAtJob();
            }
            return true;
        case STATE_WORKING:
            elapsed = advanceWorkTime(elapsed, elapsedMs, workerSpeedFactor());
            showProgress(fullSprite, fullBounds, elapsed, duration);
            if (elapsed >= duration)
            {
                finishWork();
                return false;
            }
            return true;
        case STATE_RESTING:
            // The rest time counts only while the graph asks walkers to leave. Otherwise the
            // worker stays at the job's place in the resting state, however long that lasts. A
            // true answer also means that the graph passed to moveTo is not null.
            if (needRunAway())
            {
                elapsed += static_cast<s32>(elapsedMs);
                if (elapsed >= duration)
                {
                    setAnimPrefix(krv::core::CString());
                    moveTo(homePoint, levelGraph(), homeEndOffset);
                    workState = STATE_WALKING_HOME;
                }
            }
            return true;
        case STATE_WALKING_HOME:
            if (!GPeopleNode::execute(elapsedMs))
            {
                workState = STATE_IDLE;
                stopAndIdle(krv::core::CString());
                return false;
            }
            return true;
        default:
            return true;
    }
}

void GWorkerNode::arriveAtJob()
{
    workState = STATE_WORKING;
    elapsed = 0;
    if (target == nullptr)
    {
        // Nothing to work at: the job was taken away on the way.
        krv::core::logLine(krv::core::LogWarning, "Worker: arrived without a job object");
        // With a duration of 0 the next step finds the work complete, and finishWork copes with
        // the null target, so the worker goes on to its rest.
        duration = 0;
        return;
    }
    duration = target->getWorkTime();
    setAnimPrefix(target->getWorkAnimPrefix());
    const CVector3d& at = target->getPosition();
    faceToward(at.x, at.y, at.z);
    playWalkAnimation();
    playNodeState(findTemplateChild("work_dust"), "work");
    setTimingVisible(true);
    // Set before the callback, so the object's start step already sees itself as being worked on.
    target->workInProgress = true;
    target->onWorkStart(this);
}

void GWorkerNode::finishWork()
{
    // The state changes before the object's callback, so code run from onWorkDone already sees
    // this worker as free.
    workState = STATE_RESTING;
    stopAndIdle(krv::core::CString());
    GObjectNode* object = target;
    if (object != nullptr)
    {
        object->onWorkDone(this);
    }
    stopWorkSound();
    if (object != nullptr)
    {
        // Cleared only after onWorkDone, so the flag still holds during the object's completion
        // step.
        object->workInProgress = false;
    }
    // Without a random generator the rest is exactly the minimum.
    f32 rest = REST_MIN_MS;
    krv::core::CRandomGenerator* random = krv::CEngineServices::instance().getRandomGenerator();
    if (random != nullptr)
    {
        rest = random->randomFloat(REST_MIN_MS, REST_MAX_MS);
    }
    // Below the upper bound even where float rounding reaches it.
    setDuration(rest >= REST_MAX_MS ? static_cast<s32>(REST_MAX_MS) - 1 : static_cast<s32>(rest));
    setTimingVisible(false);
    playNodeState(findTemplateChild("work_dust"), "stop");
    target = nullptr;
}

// ---- Helpers ----

f32 GWorkerNode::workerSpeedFactor() const
{
    // Without a scene or a castle the work runs at normal speed.
    const GCastleNode* castle = playScene != nullptr ? playScene->getCastle() : nullptr;
    return castle != nullptr ? castle->getWorkerSpeedFactor() : 1.0f;
}

GLevelGraph* GWorkerNode::levelGraph() const
{
    return playScene != nullptr ? playScene->getGraph() : nullptr;
}

bool GWorkerNode::needRunAway() const
{
    const GLevelGraph* graph = levelGraph();
    return graph != nullptr && graph->needRunAway;
}

// On success the caller owns one reference to the sprite and must release it; on failure the
// sprite is null and the bounds are zero.
bool GWorkerNode::findProgressBar(krv::scene::CSpriteNode*& sprite, CVector3d& bounds) const
{
    sprite = nullptr;
    bounds = CVector3d();
    krv::scene::CBaseNode* timing = findTemplateChild("timing");
    // The bar is a control whose own template holds the sprite; a plain group holds it directly.
    krv::scene::CControlNode* bar = krv::scene::nodeCast<krv::scene::CControlNode>(timing);
    krv::scene::CBaseNode* holder =
        bar != nullptr && bar->getTemplateRoot() != nullptr ? bar->getTemplateRoot() : timing;
    krv::scene::CBaseNode* full = findDirectChild(holder, "full");
    if (full == nullptr && holder != timing)
    {
        full = findDirectChild(timing, "full");
    }
    sprite = krv::scene::nodeCast<krv::scene::CSpriteNode>(full);
    if (sprite == nullptr)
    {
        krv::core::logLine(krv::core::LogWarning,
                           "Walker template \"%s\" has no \"timing\" bar with a \"full\" sprite",
                           getTemplateName().cStr());
        return false;
    }
    // The walker keeps the sprite even when its template is built again.
    sprite->addReference();
    // Copied while the bar still has its full size, because showProgress shrinks the sprite and
    // needs the original width to scale from.
    bounds = sprite->getBounds();
    return true;
}

void GWorkerNode::showProgress(krv::scene::CSpriteNode* sprite, const CVector3d& bounds, s32 elapsed,
                               s32 duration)
{
    if (sprite == nullptr)
    {
        return;
    }
    CVector3d shown = bounds;
    // A bar 200 wide at 1500 of 6000 ms is shown 50 wide. A duration of 0 shows the full bar and
    // avoids a division by zero.
    shown.x = duration > 0 ? bounds.x * static_cast<f32>(elapsed) / static_cast<f32>(duration) : bounds.x;
    sprite->setBounds(shown);
    sprite->refreshTransform();
}

// At factor 1.25 a step of 16 ms takes 100 to 120. The sum is made in double, which holds every
// 32-bit integer exactly where float does not, and the cast drops any fraction of a millisecond.
s32 GWorkerNode::advanceWorkTime(s32 elapsed, u32 elapsedMs, f32 factor)
{
    return static_cast<s32>(static_cast<double>(elapsedMs) * static_cast<double>(factor) +
                            static_cast<double>(elapsed));
}

void GWorkerNode::setTimingVisible(bool visible)
{
    setNodeVisible(findTemplateChild("timing"), visible);
}

} // namespace game
