#pragma once

#include "engine/core/Array.h"
#include "engine/core/Vector3d.h"
#include "game/objects/ObjectNode.h"

namespace game
{

class GHeroNode;
class GWorkerNode;

// The level's castle: home of the workers and the hero, and the one place that hands out labour.
// Every other map object asks it for a walker; it sends the free worker (or the hero) with the
// shortest path, or queues the object until somebody is free. It grows in three levels, each built
// by the hero and bringing one more worker, and shows the stock's changes as short signs over
// itself. Its upgrade node is its template's "upgrade", moved under the level's "Scene" node.
//
// The castle is split over files by topic: set-up and update (CastleNode.cpp), job dispatch
// (CastleDispatch.cpp), upgrades, signs and effects (CastleUpgrade.cpp).
class GCastleNode : public GObjectNode
{
public:
    static krv::s32 staticTypeId() { return 1170; }

    // Dispatch picks among paths shorter than this.
    static constexpr krv::s32 NO_PATH_LENGTH = 1000;
    // The rest a walker takes when its job is cancelled on the way.
    static constexpr krv::s32 CANCEL_REST_MS = 4000;

    GCastleNode(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                krv::scene::CSceneManager* sceneManager);
    // Detaches and releases the workers and the hero.
    ~GCastleNode() override;
    GCastleNode(const GCastleNode&) = delete;
    GCastleNode& operator=(const GCastleNode&) = delete;

    krv::scene::CBaseNode* clone(krv::scene::CBaseNode* parent,
                                 krv::scene::CSceneManager* sceneManager) override;
    const krv::core::CStringW& getClassName() const override;
    const krv::core::CStringW& getTypeName() const override;
    krv::s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(krv::s32 classId) const override
    {
        return classId == staticTypeId() || CControlNode::isKindOf(classId);
    }

    // ---- Set-up and update ----

    // Reads the point from the node's name, takes the "castle" row, places the upgrade button and
    // creates the first worker and the hero.
    void init(IObjectLevel* playScene) override;
    // Updates the workers and the hero and hands out queued jobs to whoever became free.
    bool execute(krv::u32 elapsedMs) override;

    // ---- Dispatch ----

    // Sends the nearest free walker (the hero when it is nearer than every worker) or queues the
    // object; false, paying nothing, only when the object cannot be reached.
    bool assignJob(GObjectNode* object, bool pay);
    // The same among the workers only, with a fixed end offset.
    bool sendWorker(GObjectNode* object, bool pay);
    // Sends the hero or queues the object for it; false, paying nothing, when unreachable.
    bool sendHero(GObjectNode* object, bool pay);
    // The player's cancel: drops the object's queued jobs and recalls walkers still on their way,
    // giving the price back. Work that has started is not cancelled.
    void cancelJobsFor(GObjectNode* object);
    // Empties both queues, closing the objects' menus without refund.
    void clearJobQueues();
    // Drops the hero's queued jobs that the new form cannot serve, with refund.
    void dropHeroJobsForForm(krv::s32 form);
    // Whether no point on the way from `from` to `to` (not counting `to`) is blocked; the first
    // blocked one gets the HUD's "danger" marker. The flag is not used.
    bool checkPath(krv::s32 from, krv::s32 to, bool flag);
    // Queued hero jobs of that object type, plus the hero's current job when it needs that type.
    krv::s32 countHeroJobsOfType(krv::s32 type);

    GWorkerNode* getWorker(krv::u32 index) const { return index < workers.size() ? workers[index] : nullptr; }
    krv::s32 getWorkerCount() const { return workerCount; }
    GHeroNode* getHero() const { return hero; }
    void setWorkerSpeedFactor(krv::f32 factor) { workerSpeedFactor = factor; }
    krv::f32 getWorkerSpeedFactor() const { return workerSpeedFactor; }
    const krv::core::CArray<GObjectNode*>& getWorkerJobs() const { return workerJobs; }
    const krv::core::CArray<GObjectNode*>& getHeroJobs() const { return heroJobs; }

    // The worker skill: one extra worker for its duration.
    void addSkillWorker();
    // Removes the extra workers that are not busy; busy ones leave when they become free.
    void removeSkillWorkers();
    // The speed skill, on the hero and every worker.
    void addSpeedBonusAll(krv::f32 fraction);
    void removeSpeedBonusAll(krv::f32 fraction);

    // ---- Upgrades, signs and effects ----

    // The upgrade button was pressed.
    void upgrade();
    void onWorkStart(GPeopleNode* worker) override;
    void onWorkDone(GPeopleNode* worker) override;
    // Gives the pending upgrade's price back and shows the button again.
    void refundCost() override;
    void updateUpgradeHint() override;
    void onHover(bool on) override;
    bool onPress() override;
    krv::scene::CBaseNode* getUpgradeNode() override;
    krv::s32 getLevel() override { return level; }

    // A floating sign over the castle for a change of the stock: 0 food, 1 wood, 2 gold,
    // 3 stone, 6 mana.
    void showIncomeText(krv::s32 amount, krv::s32 kind);
    void playFormChangeEffect(krv::s32 form, bool waiting);
    void setWorkersAura(bool on);
    void setWorkersSuperAura(bool on);
    void playVictory();
    void onLevelTimer(krv::u32 elapsedMs) {}

private:
    // A new worker at the template's spot, set up like the first one, appended to the workers.
    GWorkerNode* createWorker(const char* spotName, const char* name);
    GHeroNode* createHero();
    // The position of the template's spot; the castle's own origin (with a warning) without it.
    krv::core::CVector3d spotPosition(const char* spotName) const;
    // Name, offsets, home and scene of a new walker standing at the spot.
    void placeWalker(GWorkerNode* walker, const char* name, const krv::core::CVector3d& spot) const;
    // The free worker with the shortest path to the object (ties: the first made), or null when
    // none is nearer than NO_PATH_LENGTH; bestLength gets its length.
    GWorkerNode* nearestFreeWorker(const GObjectNode* object, krv::s32& bestLength) const;
    // Whether the worker skill's time is over, so that its extra workers leave when free.
    bool skillWorkerTimeOver() const;
    // Whether the object can be reached from the castle; only then it pays, when asked to.
    bool takeOrder(GObjectNode* object, bool pay);
    // The path length from the walker's stand point to the object's point.
    krv::s32 pathLength(krv::s32 standPoint, const GObjectNode* object) const;
    // Sends a worker or the hero to the object with the end offset.
    void sendWalker(GWorkerNode* walker, GObjectNode* object, const krv::core::CVector3d& endOffset);
    void sendHeroTo(GObjectNode* object, const krv::core::CVector3d& endOffset, bool onWorkerJob);
    // Whether the hero may take a new job now.
    bool heroAvailable() const;
    // The first worker that may be sent, or null.
    GWorkerNode* firstFreeWorker() const;
    void processWorkerQueue();
    void processHeroQueue();
    // Detaches and releases an extra worker.
    void removeWorkerAt(krv::u32 index);
    // The price of the next upgrade; false at level 3.
    bool upgradePrice(SResources& price) const;
    // Copies the first worker's step and bonus to a worker made after it.
    void copyFirstWorkerSpeed(GWorkerNode* worker) const;
    krv::scene::CBaseNode* templateChild(const char* name) const;
    krv::scene::CBaseNode* hudChild(const char* name) const;
    // The upgrade button's "bg1": in its template, else among its own children.
    krv::scene::CBaseNode* upgradeHintNode() const;

    krv::core::CArray<GWorkerNode*> workers;
    krv::core::CArray<GObjectNode*> workerJobs;
    krv::core::CArray<GObjectNode*> heroJobs;
    GHeroNode* hero = nullptr;
    krv::s32 workerCount = 1;
    // The template's "upgrade" control, moved under the level's "Scene" node; not owned.
    krv::scene::CControlNode* upgradeButton = nullptr;
    krv::s32 level = 1;
    krv::f32 workerSpeedFactor = 1.0f;
};

} // namespace game
