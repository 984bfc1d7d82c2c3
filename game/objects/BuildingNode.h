#pragma once

#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector3d.h"
#include "game/objects/ObjectNode.h"

namespace krv::scene
{
class CButtonNode;
class CControlNode;
} // namespace krv::scene

namespace game
{

class GWorkerNode;

// A building site on the play field: an empty build place or a mill, lumber camp, mine, factory or
// farm, possibly broken. Every order the player gives it (build, produce, upgrade, repair,
// demolish) becomes a job the castle hands to a worker; the building reacts when the worker starts
// and finishes. The site's state is read from its fields: the built kind, the upgrading and
// demolishing flags, broken, and the production timer.
//
// Split over files by topic: set-up, press, hover and the job tables (BuildingNode.cpp),
// construction and demolition (BuildingNodeConstruction.cpp), the production cycle
// (BuildingNodeProduction.cpp), upgrades and repair (BuildingNodeUpgrade.cpp).
class GBuildingNode : public GObjectNode
{
public:
    static krv::s32 staticTypeId() { return 1162; }

    // Built kinds; 0 is an empty build place.
    static constexpr krv::s32 KIND_BUILD_PLACE = 0;
    static constexpr krv::s32 KIND_MILL = 1;
    static constexpr krv::s32 KIND_LUMBER_CAMP = 2;
    static constexpr krv::s32 KIND_MINE = 3;
    static constexpr krv::s32 KIND_FACTORY = 4;
    static constexpr krv::s32 KIND_FARM = 5;
    // The type code every building carries.
    static constexpr Kind BUILDING_TYPE = Kind::Building;
    // Owned types: a construction started, a farm harvest started.
    static constexpr krv::s32 CONSTRUCTION_STARTED_TYPE = 199;
    static constexpr krv::s32 HARVEST_STARTED_TYPE = 200;

    GBuildingNode(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                  krv::scene::CSceneManager* sceneManager);
    ~GBuildingNode() override;
    GBuildingNode(const GBuildingNode&) = delete;
    GBuildingNode& operator=(const GBuildingNode&) = delete;

    krv::scene::CBaseNode* clone(krv::scene::CBaseNode* parent,
                                 krv::scene::CSceneManager* sceneManager) override;
    const krv::core::CStringW& getClassName() const override;
    const krv::core::CStringW& getTypeName() const override;
    krv::s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(krv::s32 classId) const override
    {
        return classId == staticTypeId() || CControlNode::isKindOf(classId);
    }

    // ---- Map-object protocol ----

    // The production timer; false when broken or idle.
    bool execute(krv::u32 elapsedMs) override;
    void init(IObjectLevel* playScene) override;
    // Always false.
    bool onPress() override;
    void onHover(bool on) override;
    krv::core::CString getWorkAnimPrefix() override;
    void onWorkStart(GPeopleNode* worker) override;
    void onWorkDone(GPeopleNode* worker) override;
    // Spends exactly what the job ordered costs (build, repair or upgrade price, or the needs).
    void payCost() override;
    // Gives back what payCost took and drops the job's flag.
    void refundCost() override;
    krv::scene::CBaseNode* getUpgradeNode() override;
    krv::s32 getLevel() override { return level; }
    // Hides the upgrade button's "bg1" while the stock covers the next upgrade.
    void updateUpgradeHint() override;

    // ---- Orders ----

    // The upgrade button was pressed.
    void upgrade();
    void startDemolition();
    void finishDemolition();
    // The end of a construction (to that kind), an upgrade or a repair.
    void completeJob(krv::s32 kind);
    // The yellow item: four piles of the product at once (a build place drops nothing).
    void dropProductNow();
    // Shows the template's menu "g1".
    void showMenu();
    // The build panel's kind buttons; any other name leaves the pending kind unchanged.
    void setPendingKindByButton(const krv::core::CString& buttonName);

    // ---- Accessors ----

    krv::s32 getPendingKind() const { return pendingKind; }
    void setPendingKind(krv::s32 kind) { pendingKind = kind; }
    krv::s32 getBuildingKind() const { return builtKind; }
    void setWorkSpeedFactor(krv::f32 factor) { workSpeedFactor = factor; }
    krv::f32 getWorkSpeedFactor() const { return workSpeedFactor; }
    bool isBroken() const { return broken; }
    bool isGrowing() const { return growing; }
    bool isUpgrading() const { return upgrading; }
    bool isDemolishing() const { return demolishing; }
    bool isSkippingNextDrop() const { return skipNextDrop; }
    krv::s32 getBuildersArrived() const { return buildersArrived; }
    GWorkerNode* getWaitingBuilder() const { return waitingBuilder; }
    krv::f32 getTimer() const { return timer; }
    krv::s32 getPeriod() const { return period; }

    // The template name of a built kind ("mill", ...); "build_place" for 0 and unknown kinds.
    static const char* kindTemplateName(krv::s32 kind);
    // The income kind of a built kind's product; none for a build place.
    static Income productOf(krv::s32 kind);

private:
    // ---- Set-up (BuildingNode.cpp) ----
    void findProgressBar();
    // Moves the template's "upgrade" under the level's scene node, renamed and placed.
    void setUpUpgradeButton();
    // Removes the upgrade button from the level.
    void dropUpgradeButton();
    void setUpgradeButtonVisible(bool visible);
    void setTimingVisible(bool visible);
    krv::scene::CBaseNode* templateChild(const char* name) const;
    krv::scene::CBaseNode* imageChild(const char* name) const;
    // Plays the state on every direct child of "img".
    void playImages(const char* state);
    bool castlePathFree() const;
    // Plays the cue and keeps it as the building's own sound (one reference).
    void playOwnedSound(const char* cue);
    void stopOwnedSound();
    // The price the job ordered now costs, and whether it is paid at all.
    SResources jobPrice() const;
    // Whether the stock holds the food, wood, gold and stone of the price.
    bool stockCovers(const SResources& price) const;
    // Adds the food, wood, gold and stone of the price back to the stock.
    void refundPrice(const SResources& price);
    // The row of the configuration with that template name.
    SObjectDescriptor rowOf(const char* templateName) const;
    // A mill or farm cancelled mid-job: its cycle restarts (a farm from its first stage).
    void restartOwnCycle();

    // ---- Construction (BuildingNodeConstruction.cpp) ----
    // Sends a worker to upgrade or demolish, the job's flag set; on acceptance production stops,
    // the menu opens and the upgrade button hides. False, the flag cleared, when refused.
    bool orderRebuild(bool& jobFlag);
    void startConstructionWork(GWorkerNode* worker);
    void completeConstruction(krv::s32 kind);
    // Sends a waiting builder off to rest.
    void releaseWaitingBuilder();

    // ---- Production (BuildingNodeProduction.cpp) ----
    void startProductionWork(GPeopleNode* worker);
    void finishProductionWork();
    // The mine's extra piles of the level's bonuses, from the position.
    void dropMineBonus(const krv::core::CVector3d& position);
    void spawnPiles(const krv::core::CVector3d& position, Resource kind, krv::s32 amount, krv::s32 count);

    // ---- Upgrades and repair (BuildingNodeUpgrade.cpp) ----
    // The price of the next upgrade; false at level 3.
    bool nextUpgradePrice(SResources& price) const;
    void completeUpgrade();
    void completeRepair();

    bool growing = false;
    krv::s32 builtKind = KIND_BUILD_PLACE;
    krv::s32 pendingKind = KIND_BUILD_PLACE;
    krv::scene::CControlNode* upgradeButton = nullptr;
    krv::s32 level = 1;
    bool breakHintShown = false;
    bool broken = false;
    krv::s32 buildersArrived = 0;
    GWorkerNode* waitingBuilder = nullptr;
    bool upgrading = false;
    bool demolishing = false;
    // Set by a paid order until its work is done or it is refunded: a site queued for two
    // builders (one paid, one not) gives its price back once.
    bool pricePaid = false;
    krv::f32 workSpeedFactor = 1.0f;
    bool skipNextDrop = false;
};

} // namespace game
