// The castle's set-up, its walkers and its per-frame update.
#include "game/objects/CastleNode.h"

#include <string>

#include "engine/core/Logger.h"
#include "game/app/GameConfiguration.h"
#include "game/objects/HeroNode.h"
#include "game/objects/LevelGraph.h"
#include "game/objects/LevelNodes.h"
#include "game/objects/ObjectLevel.h"
#include "game/objects/ObjectSkillNode.h"
#include "game/objects/WorkerNode.h"

namespace game
{

// Sets up the castle, owns its walkers and updates them each frame. After construction, init
// attaches the level, reads the descriptor, places the upgrade button and makes the first worker
// and the hero. In execute, a walker whose update returns false is free, which sets off the job
// queues. Skill workers join the same list as the first worker and leave it when they are free and
// the skill's time is over. The first worker also serves as the speed model for later ones.
GCastleNode::GCastleNode(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                         krv::scene::CSceneManager* sceneManager)
    : GObjectNode(key, parent, sceneManager)
{
    // A level starts with every skill marker panel out of sight.
    GObjectSkillNode::resetMarkerSlots();
}

GCastleNode::~GCastleNode()
{
    for (krv::u32 i = 0; i < workers.size(); ++i)
    {
        // Detached before the release, so the castle's child list does not keep a walker that is
        // about to go.
        removeChild(workers[i]);
        workers[i]->release();
    }
    workers.clear();
    if (hero != nullptr)
    {
        removeChild(hero);
        hero->release();
        hero = nullptr;
    }
}

krv::scene::CBaseNode* GCastleNode::clone(krv::scene::CBaseNode* parent,
                                          krv::scene::CSceneManager* sceneManager)
{
    return cloneAs<GCastleNode>(parent, sceneManager);
}

const krv::core::CStringW& GCastleNode::getClassName() const
{
    static const krv::core::CStringW className(u"GCastleNode");
    return className;
}

const krv::core::CStringW& GCastleNode::getTypeName() const
{
    return getClassName();
}

krv::scene::CBaseNode* GCastleNode::templateChild(const char* name) const
{
    return findDirectChild(getTemplateRoot(), name);
}

krv::scene::CBaseNode* GCastleNode::hudChild(const char* name) const
{
    return view != nullptr ? findDirectChild(view->getInterfaceNode(), name) : nullptr;
}

void GCastleNode::init(IObjectLevel* playScene)
{
    // Comes first because the steps below, and the walkers made at the end, read the level through
    // view.
    attachLevel(playScene);
    pointIndex = levelPointFromName(getName().str(), "Castle");
    const GGameConfiguration* configuration = view != nullptr ? view->getConfiguration() : nullptr;
    // Without a configuration a default descriptor is used, and the work time comes from that.
    descriptor = configuration != nullptr ? configuration->findDescriptor("castle") : SObjectDescriptor();
    workTime = descriptor.working_time;

    // A missing node, or one that is not a control, gives null, and the castle goes on without an
    // upgrade button.
    upgradeButton = dynamic_cast<krv::scene::CControlNode*>(templateChild("upgrade"));
    if (upgradeButton != nullptr)
    {
        // The point index is added to the name, so "upgrade" at point 12 becomes "upgrade12" under
        // the shared level node.
        const std::string name =
            std::string(upgradeButton->getName().str().cStr()) + std::to_string(pointIndex);
        upgradeButton->setName(krv::core::CNameId(name.c_str()));
        // Worked out before the button changes parent, while its position is still relative to the
        // castle: (20, -30) at a castle at (400, 300) becomes (420, 270). It is set only after the
        // move.
        krv::core::CVector3d position = upgradeButton->getPosition() + CBaseNode::getPosition();
        position.z = 500.0f;
        if (krv::scene::CBaseNode* levelNode = view != nullptr ? view->getLevelSceneNode() : nullptr)
        {
            levelNode->addChild(upgradeButton);
        }
        upgradeButton->setVisible(true);
        upgradeButton->setPosition(position);
        const GLevelGraph* graph = view != nullptr ? view->getGraph() : nullptr;
        // The button is hidden rather than removed, so it can still be shown later. Either a limit
        // above 1 or the castle's own permission is enough to show it.
        if (graph == nullptr || (graph->maxUpgradeLevel <= 1 && !graph->castleUpgradeAllowed))
        {
            upgradeButton->setVisible(false);
        }
    }

    GWorkerNode* first = createWorker("p1", "worker1");
    hero = createHero();

    if (!isVisible())
    {
        // A hidden castle shows only its walkers; its first worker stays home for good.
        setNodeVisible(templateChild("img"), false);
        setNodeVisible(templateChild("bg"), false);
        setNodeVisible(upgradeButton, false);
        // The walkers are children of the castle, so the castle itself has to be visible for them
        // to be seen. That is why its pictures are hidden one by one above.
        setVisible(true);
        if (first != nullptr)
        {
            // Replaces the idle state that createWorker has just set.
            first->setWorkState(GWorkerNode::STATE_HELD);
        }
    }
}

krv::core::CVector3d GCastleNode::spotPosition(const char* spotName) const
{
    if (const krv::scene::CBaseNode* spot = templateChild(spotName))
    {
        return spot->getPosition();
    }
    krv::core::logLine(krv::core::LogWarning,
                       "Castle: the template has no '%s'; the walker stands at the castle", spotName);
    // Spots are relative to the castle, so a zero vector means its origin.
    return krv::core::CVector3d();
}

void GCastleNode::placeWalker(GWorkerNode* walker, const char* name, const krv::core::CVector3d& spot) const
{
    walker->setName(krv::core::CNameId(name));
    // The castle's position goes in as the node offset, which lets the spot and the later home
    // offset stay relative to the castle.
    walker->setNodeOffset(CBaseNode::getPosition());
    walker->setPosition(spot);
    walker->stopAndIdle(krv::core::CString());
    walker->setHomePoint(pointIndex);
    walker->setPlayScene(view);
    walker->setCanBeHit(false);
}

GWorkerNode* GCastleNode::createWorker(const char* spotName, const char* name)
{
    const krv::core::CVector3d spot = spotPosition(spotName);
    auto* worker = new GWorkerNode(krv::content::SContentKey(), this, getSceneManager());
    worker->setTemplateName(nameId("worker"));
    placeWalker(worker, name, spot);
    worker->setHomeEndOffset(spot);
    worker->setWorkState(GWorkerNode::STATE_IDLE);
    worker->initNodes();
    // The list keeps the pointer until the worker is released. workerCount is not touched here: it
    // starts at 1 for the first worker, and addSkillWorker raises it for its own.
    workers.pushBack(worker);
    return worker;
}

GHeroNode* GCastleNode::createHero()
{
    const krv::core::CVector3d spot = spotPosition("p_hero");
    auto* walker = new GHeroNode(krv::content::SContentKey(), this, getSceneManager());
    walker->setTemplateName(nameId("human"));
    placeWalker(walker, "hero", spot);
    walker->setHomeEndOffset(spot);
    walker->initNodes();
    walker->setWorkState(GWorkerNode::STATE_IDLE);
    return walker;
}

void GCastleNode::copyFirstWorkerSpeed(GWorkerNode* worker) const
{
    // The first worker has nobody to copy from.
    if (workers.size() == 0 || workers[0] == worker)
    {
        return;
    }
    worker->setSpeed(workers[0]->getBaseStep());
    // Copying the bonus too means that a speed skill already running also covers the newcomer.
    worker->setSpeedBonus(workers[0]->getSpeedBonus());
}

bool GCastleNode::skillWorkerTimeOver() const
{
    // The worker skill's own node tells while its time runs; without one the time is over.
    const GObjectSkillNode* skill =
        view != nullptr ? view->findSkillNode(GObjectSkillNode::SKILL_WORKER) : nullptr;
    return skill == nullptr || !skill->isMarkerShown();
}

void GCastleNode::removeWorkerAt(krv::u32 index)
{
    GWorkerNode* worker = workers[index];
    if (view != nullptr)
    {
        view->playCue(nameId("Add_Worker"));
    }
    // The pointer was read first because erasing moves later workers down one place. A caller
    // walking forwards must therefore stay on the same index, and the release comes last because
    // the worker may not be used after it.
    workers.erase(index);
    removeChild(worker);
    worker->release();
    workerCount -= 1;
}

bool GCastleNode::execute(krv::u32 elapsedMs)
{
    // The index moves on only when the worker stays: if worker 1 of three is removed, the former
    // worker 2 is now at index 1 and is updated next.
    for (krv::u32 i = 0; i < workers.size();)
    {
        GWorkerNode* worker = workers[i];
        if (worker->execute(elapsedMs))
        {
            ++i;
            continue;
        }
        if (worker->isExtraWorker() && skillWorkerTimeOver())
        {
            // The rest of the workers and the hero still get their update this frame.
            removeWorkerAt(i);
            continue;
        }
        // Offers a job whenever a worker reports itself free. The one sent is the first free
        // worker in the list, which need not be this one.
        processWorkerQueue();
        ++i;
    }
    // Runs after the workers, so a free worker gets a waiting job before the hero is considered
    // for it.
    if (hero != nullptr && !hero->execute(elapsedMs))
    {
        processHeroQueue();
    }
    return true;
}

void GCastleNode::addSkillWorker()
{
    GWorkerNode* worker = createWorker("p4", "skill_worker");
    setNodeVisible(findDirectChild(worker->getTemplateRoot(), "aura_bot"), true);
    if (view != nullptr)
    {
        view->playCue(nameId("Add_Worker"));
    }
    // The speed is copied before processWorkerQueue below, which may send the new worker off at
    // once.
    copyFirstWorkerSpeed(worker);
    // The mark that lets execute and removeSkillWorkers take this worker away again.
    worker->setExtraWorker(true);
    workerCount += 1;
    processWorkerQueue();
    if (krv::scene::CBaseNode* blast = hudChild("correct_hero_blast"))
    {
        krv::core::CVector3d position = CBaseNode::getPosition();
        position.z = 1000.0f;
        blast->setPosition(position);
        playNodeState(blast, "work");
    }
}

void GCastleNode::removeSkillWorkers()
{
    // Backwards, because removeWorkerAt shortens the list.
    for (krv::u32 i = workers.size(); i-- > 0;)
    {
        const krv::s32 state = workers[i]->getWorkState();
        // These three states hold no job that would be lost. An extra worker in another state
        // stays until execute finds it free with the skill's time over.
        if (workers[i]->isExtraWorker() &&
            (state == GWorkerNode::STATE_IDLE || state == GWorkerNode::STATE_RESTING ||
             state == GWorkerNode::STATE_WALKING_HOME))
        {
            removeWorkerAt(i);
        }
    }
}

void GCastleNode::addSpeedBonusAll(krv::f32 fraction)
{
    if (hero != nullptr)
    {
        hero->addSpeedBonus(fraction);
    }
    for (krv::u32 i = 0; i < workers.size(); ++i)
    {
        workers[i]->addSpeedBonus(fraction);
    }
}

// The counterpart of addSpeedBonusAll, meant to be given the same fraction. It reaches the walkers
// present now, including one that joined later and copied its bonus from the first worker.
void GCastleNode::removeSpeedBonusAll(krv::f32 fraction)
{
    if (hero != nullptr)
    {
        hero->removeSpeedBonus(fraction);
    }
    for (krv::u32 i = 0; i < workers.size(); ++i)
    {
        workers[i]->removeSpeedBonus(fraction);
    }
}

} // namespace game
