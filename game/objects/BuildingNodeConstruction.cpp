// Building on a build place with one or two builders, and pulling a building down to its build
// place with half its price back as piles.
#include "engine/core/Logger.h"
#include "game/objects/AchivCounters.h"
#include "game/objects/BuildingNode.h"
#include "game/objects/CastleNode.h"
#include "game/objects/LevelGraph.h"
#include "game/objects/LevelNodes.h"
#include "game/objects/LevelPoint.h"
#include "game/objects/ObjectLevel.h"
#include "game/objects/WorkerNode.h"

namespace game
{

namespace
{

constexpr krv::f32 FARM_DEPTH = 1.5f;
// A farm built on a place deeper than this comes to the front of the road.
constexpr krv::f32 FARM_DEEP_PLACE = 150.0f;
// A demolished farm goes back behind the road.
constexpr krv::f32 DEMOLISHED_FARM_DEPTH = 200.0f;
constexpr krv::f32 SALUTE_DEPTH = 1000.0f;
constexpr krv::f32 PILE_DEPTH = 300.0f;
constexpr krv::s32 BUILD_EXPERIENCE = 10;
constexpr krv::s32 BUILDER_REST_MS = 500;

} // namespace

void GBuildingNode::startConstructionWork(GWorkerNode* worker)
{
    if (view != nullptr && !view->hasOwnedTypes(CONSTRUCTION_STARTED_TYPE, 1))
    {
        // Owned once per level: tested on the owned types themselves, not on the map objects.
        view->addOwnedType(CONSTRUCTION_STARTED_TYPE);
    }
    if (pendingKind == KIND_FARM || builtKind == KIND_FARM)
    {
        playOwnedSound("Hammer_Bridge");
        return;
    }
    if (buildersArrived == 0)
    {
        // The first of two builders waits, held, for the second.
        waitingBuilder = worker;
        if (worker != nullptr)
        {
            worker->setWorkState(GWorkerNode::STATE_HELD);
            worker->stopAndIdle(krv::core::CString());
            setNodeVisible(findDirectChild(worker->getTemplateRoot(), "timing"), false);
            playNodeState(findDirectChild(worker->getTemplateRoot(), "work_dust"), "stop");
        }
        buildersArrived = 1;
        workInProgress = false;
        return;
    }
    if (waitingBuilder != nullptr)
    {
        setNodeVisible(findDirectChild(waitingBuilder->getTemplateRoot(), "timing"), true);
        waitingBuilder->setAnimPrefix("work_");
        waitingBuilder->setWorkState(GWorkerNode::STATE_WORKING);
        waitingBuilder->playWalkAnimation();
    }
    playOwnedSound("Hammer_Bridge");
}

void GBuildingNode::releaseWaitingBuilder()
{
    if (waitingBuilder == nullptr)
    {
        return;
    }
    waitingBuilder->setTarget(nullptr);
    waitingBuilder->setDuration(BUILDER_REST_MS);
    waitingBuilder->stopAndIdle(krv::core::CString());
    waitingBuilder->setWorkState(GWorkerNode::STATE_RESTING);
    waitingBuilder = nullptr;
    buildersArrived = 0;
    workInProgress = false;
}

void GBuildingNode::completeJob(krv::s32 kind)
{
    if (view != nullptr)
    {
        if (krv::scene::CBaseNode* salute = findDirectChild(view->getInterfaceNode(), "building_salut"))
        {
            krv::core::CVector3d position = CBaseNode::getPosition();
            position.z = SALUTE_DEPTH;
            salute->setPosition(position);
            playNodeState(salute, "work");
        }
        view->playCue(nameId("Building_Ready"));
    }
    if (upgrading)
    {
        completeUpgrade();
        return;
    }
    if (broken)
    {
        completeRepair();
        return;
    }
    completeConstruction(kind);
}

void GBuildingNode::completeConstruction(krv::s32 kind)
{
    const bool ownCycle = kind == KIND_MILL || kind == KIND_FARM;
    timer = ownCycle ? 1.0f : 0.0f;
    growing = ownCycle;
    workInProgress = false;
    if (builtKind != KIND_BUILD_PLACE)
    {
        // The second builder finishing a building the first one already completed.
        return;
    }
    if (kind <= KIND_BUILD_PLACE || kind > KIND_FARM)
    {
        krv::core::logLine(krv::core::LogWarning,
                           "Building %d: no kind chosen to build; it stays a build place",
                           static_cast<int>(pointIndex));
        return;
    }
    if (SAchivCounters* achievements = view != nullptr ? view->getAchievementCounters() : nullptr)
    {
        achievements->buildingsCount += 1;
    }
    setCanBeHit(true);
    approachOffset = krv::core::CVector3d();
    builtKind = kind;
    progressFullSprite = nullptr;
    setTemplateName(nameId(kindTemplateName(kind)));
    if (kind == KIND_FARM)
    {
        GLevelGraph* graph = view != nullptr ? view->getGraph() : nullptr;
        const GLevelPoint* point = graph != nullptr ? graph->getPoint(pointIndex) : nullptr;
        approachOffset =
            point != nullptr ? CBaseNode::getPosition() - point->getPosition() : krv::core::CVector3d();
        krv::core::CVector3d position = CBaseNode::getPosition();
        if (position.z > FARM_DEEP_PLACE)
        {
            position.z = FARM_DEPTH;
            setPosition(position);
        }
    }
    else
    {
        // Both builders end their work; only the first completion counts as production.
        skipNextDrop = true;
        if (kind == KIND_MILL)
        {
            playNodeState(imageChild("vint"), "work");
        }
    }
    if (view != nullptr)
    {
        view->addExperience(BUILD_EXPERIENCE);
    }
    descriptor = rowOf(kindTemplateName(kind));
    workTime = descriptor.working_time;
    period = descriptor.CD_timer;
    findProgressBar();
    setTimingVisible(false);
    if (templateChild("upgrade") != nullptr)
    {
        const GLevelGraph* graph = view != nullptr ? view->getGraph() : nullptr;
        if (graph != nullptr && graph->maxUpgradeLevel > 1)
        {
            setUpUpgradeButton();
            if (view != nullptr)
            {
                view->updateBuildPanel(false);
            }
        }
        else
        {
            setNodeVisible(templateChild("upgrade"), false);
        }
    }
}

bool GBuildingNode::orderRebuild(bool& jobFlag)
{
    if (view == nullptr)
    {
        return false;
    }
    view->hideBubble();
    GCastleNode* castle = view->getCastle();
    // Set while the castle decides, since the payment reads it.
    jobFlag = true;
    if (castle == nullptr || !castle->sendWorker(this, true))
    {
        // Refused: the flag must not turn the next job ordered here into this one.
        jobFlag = false;
        return false;
    }
    timer = 0.0f;
    showMenu();
    setUpgradeButtonVisible(false);
    return true;
}

void GBuildingNode::startDemolition()
{
    if (orderRebuild(demolishing))
    {
        setTimingVisible(false);
    }
}

void GBuildingNode::finishDemolition()
{
    demolishing = false;
    progressFullSprite = nullptr;
    setTemplateName(nameId("build_place"));
    growing = false;
    timer = 0.0f;
    level = 1;
    breakHintShown = false;
    builtKind = KIND_BUILD_PLACE;
    approachOffset = krv::core::CVector3d(5.0f, 10.0f, 0.0f);
    dropUpgradeButton();
    krv::core::CVector3d position = CBaseNode::getPosition();
    if (position.z == FARM_DEPTH)
    {
        position.z = DEMOLISHED_FARM_DEPTH;
        setPosition(position);
    }
    // Half of the build price back, the larger half of an odd price.
    const SResources price = descriptor.build_price;
    krv::core::CVector3d at = CBaseNode::getPosition();
    at.z = PILE_DEPTH;
    const krv::s32 amounts[] = {price.food, price.wood, price.gold, price.stone};
    for (krv::s32 kind = 0; kind < 4; ++kind)
    {
        const krv::s32 piles = (amounts[kind] + 1) / 2;
        if (piles > 0)
        {
            spawnPiles(at, static_cast<Resource>(kind), 1, piles);
        }
        if (kind == 0)
        {
            at = at + krv::core::CVector3d(10.0f, 30.0f, 100.0f);
        }
    }
    descriptor = rowOf("build_place");
    if (SAchivCounters* achievements = view != nullptr ? view->getAchievementCounters() : nullptr)
    {
        achievements->buildingsKept = false;
    }
}

} // namespace game
