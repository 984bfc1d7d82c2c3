// The castle's job dispatch: who goes where, the queues of waiting objects and cancelling.
#include "game/objects/CastleNode.h"
#include "game/objects/HeroNode.h"
#include "game/objects/LevelGraph.h"
#include "game/objects/LevelNodes.h"
#include "game/objects/LevelPoint.h"
#include "game/objects/ObjectLevel.h"
#include "game/objects/WorkerNode.h"

namespace game
{

namespace
{

// Buildings carry this type code.
constexpr Kind BUILDING_TYPE = Kind::Building;

// Matches map objects that need labour with free walkers. An order first has its route from the
// castle checked and, if asked, its price paid; then a walker is sent, or the object waits in the
// workers' or the hero's queue. When a walker becomes free, one waiting job is handed out, and the
// hero helps with the workers' queue once its own is empty. Cancelling empties the queues of the
// object first and only then turns walkers back, because a freed walker is offered the next
// waiting job at once.
bool isBuilding(const GObjectNode* object)
{
    return object->getObjectType() == BUILDING_TYPE;
}

// A build place nothing has been built on yet: construction is left to the workers.
bool isEmptyBuildPlace(const GObjectNode* object)
{
    return isBuilding(object) && object->getTemplateName() == "build_place";
}

} // namespace

bool GCastleNode::checkPath(krv::s32 from, krv::s32 to, bool)
{
    GLevelGraph* graph = view != nullptr ? view->getGraph() : nullptr;
    if (graph == nullptr)
    {
        return false;
    }
    const krv::core::CArray<krv::s32> ids = graph->findPathIds(from, to);
    if (ids.size() == 0)
    {
        // Not joined at all: nobody can walk there.
        return false;
    }
    // The list starts at `to`; walk it from `from`, leaving `to` itself out.
    for (krv::u32 i = ids.size(); i-- > 1;)
    {
        // With ids 7, 4, 2 for a way from 2 to 7, points 2 and 4 are tested and 7 is not. A
        // blocked target can therefore still be reached, which lets a walker go to the very object
        // that blocks its point.
        const GLevelPoint* point = graph->getPoint(ids[i]);
        if (point != nullptr && point->isBlocked())
        {
            if (krv::scene::CBaseNode* danger = hudChild("danger"))
            {
                krv::core::CVector3d position = point->getPosition();
                position.z = 1000.0f;
                danger->setPosition(position);
                playNodeState(danger, "work");
            }
            return false;
        }
    }
    return true;
}

krv::s32 GCastleNode::pathLength(krv::s32 standPoint, const GObjectNode* object) const
{
    GLevelGraph* graph = view != nullptr ? view->getGraph() : nullptr;
    if (graph == nullptr)
    {
        return NO_PATH_LENGTH;
    }
    // The length is the number of points on the way, not a distance on the map, and blocked points
    // are not looked at here.
    const krv::u32 length = graph->findPathIds(object->getPointIndex(), standPoint).size();
    // No path is no shorter than the longest one dispatch considers.
    return length == 0 ? NO_PATH_LENGTH : static_cast<krv::s32>(length);
}

bool GCastleNode::heroAvailable() const
{
    // The worker-job flag counts separately from being free: it stays set until processHeroQueue
    // clears it.
    return hero != nullptr && hero->isFree() && !hero->isOnWorkerJob();
}

GWorkerNode* GCastleNode::firstFreeWorker() const
{
    for (krv::u32 i = 0; i < workers.size(); ++i)
    {
        if (workers[i]->isFree())
        {
            return workers[i];
        }
    }
    return nullptr;
}

void GCastleNode::sendWalker(GWorkerNode* walker, GObjectNode* object, const krv::core::CVector3d& endOffset)
{
    // The target and this state together are how cancelJobsFor recognises a walker that can still
    // be called back.
    walker->setWorkState(GWorkerNode::STATE_WALKING_TO_JOB);
    walker->setTarget(object);
    walker->setAnimPrefix(krv::core::CString());
    walker->moveTo(object->getPointIndex(), view != nullptr ? view->getGraph() : nullptr, endOffset);
}

void GCastleNode::sendHeroTo(GObjectNode* object, const krv::core::CVector3d& endOffset, bool onWorkerJob)
{
    hero->setWorkState(GWorkerNode::STATE_WALKING_TO_JOB);
    hero->setTarget(object);
    hero->setAnimPrefix(krv::core::CString());
    hero->moveTo(object->getPointIndex(), view != nullptr ? view->getGraph() : nullptr, endOffset);
    if (onWorkerJob)
    {
        hero->setOnWorkerJob(true);
    }
}

GWorkerNode* GCastleNode::nearestFreeWorker(const GObjectNode* object, krv::s32& bestLength) const
{
    GWorkerNode* best = nullptr;
    // Starting at the limit means that a worker without a path, or with one of 1000 points or
    // more, is never chosen.
    bestLength = NO_PATH_LENGTH;
    for (krv::u32 i = 0; i < workers.size(); ++i)
    {
        if (!workers[i]->isFree())
        {
            continue;
        }
        const krv::s32 length = pathLength(workers[i]->getStandPoint(), object);
        // Ties keep the worker made first.
        if (length < bestLength)
        {
            best = workers[i];
            bestLength = length;
        }
    }
    return best;
}

bool GCastleNode::takeOrder(GObjectNode* object, bool pay)
{
    // The route is checked from the castle's own point, not from the walker that will go.
    if (object == nullptr || !checkPath(pointIndex, object->getPointIndex(), false))
    {
        return false;
    }
    if (pay)
    {
        // Paid when the order is accepted, even if the object then has to wait in a queue. That is
        // why cancelling a waiting job gives the price back.
        object->payCost();
    }
    return true;
}

bool GCastleNode::assignJob(GObjectNode* object, bool pay)
{
    if (!takeOrder(object, pay))
    {
        return false;
    }
    krv::s32 bestLength = NO_PATH_LENGTH;
    GWorkerNode* best = nearestFreeWorker(object, bestLength);
    // The hero must be strictly nearer: at 4 points each the worker goes. With no worker to send,
    // bestLength is still 1000, so an available hero with a path takes the job.
    if (heroAvailable() && pathLength(hero->getStandPoint(), object) < bestLength)
    {
        sendHeroTo(object, object->getApproachOffset(), true);
        return true;
    }
    if (best != nullptr)
    {
        sendWalker(best, object, object->getApproachOffset());
    }
    else
    {
        workerJobs.pushBack(object);
    }
    return true;
}

bool GCastleNode::sendWorker(GObjectNode* object, bool pay)
{
    if (!takeOrder(object, pay))
    {
        return false;
    }
    krv::s32 bestLength = NO_PATH_LENGTH;
    if (GWorkerNode* best = nearestFreeWorker(object, bestLength))
    {
        // The end offset depends on whether the order was paid. If the object has to wait instead,
        // processWorkerQueue later uses its approach offset.
        sendWalker(best, object, pay ? krv::core::CVector3d() : krv::core::CVector3d(5.0f, -10.0f, 0.0f));
    }
    else
    {
        workerJobs.pushBack(object);
    }
    return true;
}

bool GCastleNode::sendHero(GObjectNode* object, bool pay)
{
    if (!takeOrder(object, pay))
    {
        return false;
    }
    if (heroAvailable())
    {
        // Sent on its own job, so the worker-job flag is not set.
        sendHeroTo(object, krv::core::CVector3d(), false);
    }
    else
    {
        heroJobs.pushBack(object);
    }
    return true;
}

void GCastleNode::processWorkerQueue()
{
    if (workerJobs.size() == 0)
    {
        return;
    }
    // A free worker takes the oldest job. Unlike a fresh order, no path lengths are compared, and
    // one call hands out one job at most.
    if (GWorkerNode* worker = firstFreeWorker())
    {
        GObjectNode* object = workerJobs[0];
        workerJobs.erase(0);
        sendWalker(worker, object, object->getApproachOffset());
        return;
    }
    if (!heroAvailable())
    {
        return;
    }
    krv::s32 taken = -1;
    if (workerJobs.size() == 1)
    {
        // A single waiting job goes to the hero unless it is an empty build place. With more
        // waiting, the hero takes the first object that is not a building: a building followed by
        // another object gives index 1, and two buildings are both left for the workers.
        taken = isEmptyBuildPlace(workerJobs[0]) ? -1 : 0;
    }
    else
    {
        for (krv::u32 i = 0; i < workerJobs.size(); ++i)
        {
            if (!isBuilding(workerJobs[i]))
            {
                taken = static_cast<krv::s32>(i);
                break;
            }
        }
    }
    if (taken < 0)
    {
        return;
    }
    GObjectNode* object = workerJobs[static_cast<krv::u32>(taken)];
    workerJobs.erase(static_cast<krv::u32>(taken));
    sendHeroTo(object, object->getApproachOffset(), true);
}

void GCastleNode::processHeroQueue()
{
    if (hero == nullptr)
    {
        return;
    }
    // Must be cleared before processWorkerQueue runs, since heroAvailable refuses a hero that
    // still has the flag.
    hero->setOnWorkerJob(false);
    if (heroJobs.size() != 0)
    {
        GObjectNode* object = heroJobs[0];
        heroJobs.erase(0);
        sendHeroTo(object, object->getApproachOffset(), false);
        return;
    }
    processWorkerQueue();
}

void GCastleNode::cancelJobsFor(GObjectNode* object)
{
    if (object == nullptr)
    {
        return;
    }
    // Runs backwards so that erasing an entry does not shift those still to be visited.
    for (krv::u32 i = workerJobs.size(); i-- > 0;)
    {
        if (workerJobs[i] == object)
        {
            object->refundCost();
            object->closeMenu();
            workerJobs.erase(i);
        }
    }
    for (krv::u32 i = heroJobs.size(); i-- > 0;)
    {
        if (heroJobs[i] == object)
        {
            object->refundCost();
            object->closeMenu();
            heroJobs.erase(i);
            break;
        }
    }
    // Walkers still on their way turn back; work that has started goes on.
    for (krv::u32 i = 0; i < workers.size(); ++i)
    {
        GWorkerNode* worker = workers[i];
        if (worker->getTarget() != object || object->workInProgress ||
            worker->getWorkState() != GWorkerNode::STATE_WALKING_TO_JOB)
        {
            continue;
        }
        // An open menu is taken to mean that the price is still held. If the queue pass above or
        // an earlier worker has already refunded and closed it, nothing is paid back twice.
        if (object->isMenuOpen())
        {
            object->refundCost();
            object->closeMenu();
        }
        // Dropping the target first means this worker no longer counts as on its way to the
        // object.
        worker->setTarget(nullptr);
        worker->setDuration(CANCEL_REST_MS);
        worker->stopAndIdle(krv::core::CString());
        worker->setWorkState(GWorkerNode::STATE_RESTING);
        // The object has left both queues by now, so this cannot send a worker straight back to
        // it.
        processWorkerQueue();
    }
    if (hero != nullptr && hero->getTarget() == object && !object->workInProgress &&
        hero->getWorkState() == GWorkerNode::STATE_WALKING_TO_JOB)
    {
        object->refundCost();
        object->closeMenu();
        hero->setTarget(nullptr);
        hero->setDuration(CANCEL_REST_MS);
        hero->stopAndIdle(krv::core::CString());
        hero->setWorkState(GWorkerNode::STATE_RESTING);
        // Also clears the worker-job flag, in case the hero was called back from a worker's job.
        processHeroQueue();
    }
}

void GCastleNode::clearJobQueues()
{
    // Only waiting jobs are dropped; walkers already sent keep their targets.
    for (krv::u32 i = 0; i < workerJobs.size(); ++i)
    {
        workerJobs[i]->closeMenu();
    }
    for (krv::u32 i = 0; i < heroJobs.size(); ++i)
    {
        heroJobs[i]->closeMenu();
    }
    workerJobs.clear();
    heroJobs.clear();
}

void GCastleNode::dropHeroJobsForForm(krv::s32 form)
{
    for (krv::u32 i = heroJobs.size(); i-- > 0;)
    {
        GObjectNode* object = heroJobs[i];
        const krv::s32 bonus = object->getDescriptor().bonus_hero;
        // A job tied to another form is dropped, while jobs for no form or for any form stay in
        // the queue.
        if (bonus != form && bonus != GHeroNode::BONUS_NONE && bonus != GHeroNode::BONUS_ANY_FORM)
        {
            object->refundCost();
            object->closeMenu();
            heroJobs.erase(i);
        }
    }
}

krv::s32 GCastleNode::countHeroJobsOfType(krv::s32 type)
{
    krv::s32 count = 0;
    for (krv::u32 i = 0; i < heroJobs.size(); ++i)
    {
        if (code(heroJobs[i]->getObjectType()) == type)
        {
            ++count;
        }
    }
    // Queued objects are matched by their own type, but the hero's current target by the type its
    // descriptor needs.
    if (hero != nullptr && hero->getTarget() != nullptr &&
        hero->getTarget()->getDescriptor().need_object_type == type)
    {
        ++count;
    }
    return count;
}

} // namespace game
