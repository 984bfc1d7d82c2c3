// The building's set-up, press and hover, and the tables through which each work-cycle hook picks
// the job it deals with.
#include "game/objects/BuildingNode.h"

#include <cstdlib>
#include <string>

#include "engine/audio/SoundCue.h"
#include "engine/audio/SoundManager.h"
#include "engine/core/Logger.h"
#include "engine/device/Device.h"
#include "engine/scene/SceneNode.h"
#include "engine/ui/SpriteNode.h"
#include "game/app/GameConfiguration.h"
#include "game/objects/AchivCounters.h"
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

// Takes a building from level start to the orders the player gives it by mouse, and sorts the
// castle's job callbacks by the site's state. The set-up derives kind, brokenness, timer and
// upgrade button from the template name and its child nodes. Hovering arms demolition and shows
// bubbles; a press then asks the castle for a worker or opens the build panel. The work and
// payment hooks receive no job id: each one works out the job from the built kind and the broken,
// upgrading and demolishing flags, so those flags must be set before payment and cleared only
// after the last read that depends on them.
struct SKindRow
{
    const char* templateName;
    const char* buttonName;
    Income product;
    const char* workCue;
};

// By built kind; row 0 is the build place.
constexpr SKindRow KIND_ROWS[] = {
    {"build_place", "", Income::None, "Hammer_Bridge"},
    {"mill", "mill_button", Income::Food, "Mill_Work"},
    {"lumbercamp", "lumber_button", Income::Wood, "Lumber_Work"},
    {"mine", "mine_button", Income::Stone, "Mine_Work"},
    {"factory", "factory_button", Income::Gold, "Factory_Work"},
    {"farm", "farm_button", Income::Food, "Farm_Work"},
};
// The rows are indexed by kind, so their order must match KIND_MILL = 1 through KIND_FARM = 5. Six
// rows give a count of 6.
constexpr krv::s32 KIND_COUNT = static_cast<krv::s32>(sizeof(KIND_ROWS) / sizeof(KIND_ROWS[0]));

// Where a walker stops in front of a build place.
const krv::core::CVector3d BUILD_PLACE_OFFSET(5.0f, 10.0f, 0.0f);
// A farm stands just in front of the road.
constexpr krv::f32 FARM_DEPTH = 1.5f;
constexpr krv::f32 UPGRADE_BUTTON_DEPTH = 500.0f;

} // namespace

GBuildingNode::GBuildingNode(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                             krv::scene::CSceneManager* sceneManager)
    : GObjectNode(key, parent, sceneManager)
{
    objectType = BUILDING_TYPE;
}

GBuildingNode::~GBuildingNode()
{
    // The upgrade button lives under the level's scene node; the level releases it with its tree.
    upgradeButton = nullptr;
}

krv::scene::CBaseNode* GBuildingNode::clone(krv::scene::CBaseNode* parent,
                                            krv::scene::CSceneManager* sceneManager)
{
    return cloneAs<GBuildingNode>(parent, sceneManager);
}

const krv::core::CStringW& GBuildingNode::getClassName() const
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const krv::core::CStringW className(u"GBuildingNode");
    return className;
}

const krv::core::CStringW& GBuildingNode::getTypeName() const
{
    return getClassName();
}

const char* GBuildingNode::kindTemplateName(krv::s32 kind)
{
    // A kind outside 1 to 5 falls back to row 0: both -1 and 6 give "build_place".
    return kind > 0 && kind < KIND_COUNT ? KIND_ROWS[kind].templateName : KIND_ROWS[0].templateName;
}

Income GBuildingNode::productOf(krv::s32 kind)
{
    return kind > 0 && kind < KIND_COUNT ? KIND_ROWS[kind].product : KIND_ROWS[0].product;
}

// ---- Helpers ----

krv::scene::CBaseNode* GBuildingNode::templateChild(const char* name) const
{
    return findDirectChild(getTemplateRoot(), name);
}

krv::scene::CBaseNode* GBuildingNode::imageChild(const char* name) const
{
    return findDirectChild(templateChild("img"), name);
}

void GBuildingNode::playImages(const char* state)
{
    krv::scene::CBaseNode* images = templateChild("img");
    if (images == nullptr)
    {
        return;
    }
    for (krv::u32 i = 0; i < images->getChildCount(); ++i)
    {
        playNodeState(images->getChild(i), state);
    }
}

void GBuildingNode::setTimingVisible(bool visible)
{
    setNodeVisible(templateChild("timing"), visible);
}

void GBuildingNode::setUpgradeButtonVisible(bool visible)
{
    setNodeVisible(upgradeButton, visible);
}

bool GBuildingNode::castlePathFree() const
{
    GLevelGraph* graph = view != nullptr ? view->getGraph() : nullptr;
    const GCastleNode* castle = view != nullptr ? view->getCastle() : nullptr;
    // Without a level, graph or castle the path counts as blocked, so callers need no null checks
    // of their own.
    return graph != nullptr && castle != nullptr &&
           !graph->isPathBlocked(castle->getPointIndex(), pointIndex);
}

void GBuildingNode::playOwnedSound(const char* cue)
{
    // Stopping the previous cue first means the building holds at most one sound and no reference
    // is lost when the pointer is overwritten.
    stopOwnedSound();
    krv::CDevice* device = krv::CDevice::getExistingInstance();
    krv::sound::CSoundManager* sounds = device != nullptr ? device->getSoundManager() : nullptr;
    if (sounds == nullptr)
    {
        return;
    }
    ownedSound = sounds->playCue(nameId(cue), false, 0);
    if (ownedSound != nullptr)
    {
        // This reference keeps the pointer usable until stopOwnedSound, which gives it back. A cue
        // that did not start leaves null, and stopOwnedSound then does nothing.
        ownedSound->addReference();
    }
}

void GBuildingNode::stopOwnedSound()
{
    if (ownedSound != nullptr)
    {
        ownedSound->stop(0);
        ownedSound->release();
        ownedSound = nullptr;
    }
}

SObjectDescriptor GBuildingNode::rowOf(const char* templateName) const
{
    const GGameConfiguration* configuration = view != nullptr ? view->getConfiguration() : nullptr;
    return configuration != nullptr ? configuration->findDescriptor(krv::core::CString(templateName))
                                    : SObjectDescriptor();
}

void GBuildingNode::findProgressBar()
{
    // Cleared first because the old sprite belongs to the previous template. A null result means
    // the building has no progress bar, and the press and hover code tests for that.
    progressFullSprite = nullptr;
    progressFullBounds = krv::core::CVector3d();
    krv::scene::CBaseNode* timing = templateChild("timing");
    auto* bar = krv::scene::nodeCast<krv::scene::CControlNode>(timing);
    // When "timing" is a control with a template of its own, "full" is looked up inside that
    // template; otherwise it is a direct child of "timing".
    krv::scene::CBaseNode* full = findDirectChild(
        bar != nullptr && bar->getTemplateRoot() != nullptr ? bar->getTemplateRoot() : timing, "full");
    progressFullSprite = krv::scene::nodeCast<krv::scene::CSpriteNode>(full);
    if (progressFullSprite != nullptr)
    {
        // The bounds are stored once here as the size of the bar in its untouched state.
        progressFullBounds = progressFullSprite->getBounds();
    }
}

void GBuildingNode::setUpUpgradeButton()
{
    upgradeButton = krv::scene::nodeCast<krv::scene::CControlNode>(templateChild("upgrade"));
    if (upgradeButton == nullptr)
    {
        return;
    }
    // Drawn and pressed on its own, under the level's scene node, with a name unique on the level.
    upgradeButton->addReference();
    if (krv::scene::CBaseNode* levelNode = view != nullptr ? view->getLevelSceneNode() : nullptr)
    {
        levelNode->addChild(upgradeButton);
    }
    // The point index makes the name unique: "upgrade" on point 7 becomes "upgrade7". From here on
    // the button is reached through the upgradeButton field, not through templateChild.
    const std::string name = std::string(upgradeButton->getName().str().cStr()) + std::to_string(pointIndex);
    upgradeButton->setName(krv::core::CNameId(name.c_str()));
    // The button's position was relative to the template, so it is converted to the building's
    // place on the level. With the building at (100, 200), pivot (20, 30) and button offset (5,
    // -10), it lands at (85, 160).
    krv::core::CVector3d position = CBaseNode::getPosition() + upgradeButton->getPosition();
    position.x -= getPivotPoint().x;
    position.y -= getPivotPoint().y;
    position.z = UPGRADE_BUTTON_DEPTH;
    upgradeButton->setPosition(position);
    // Balances the addReference above, which kept the button alive while it changed parents. The
    // field itself holds no reference.
    upgradeButton->release();
}

void GBuildingNode::dropUpgradeButton()
{
    if (upgradeButton == nullptr)
    {
        return;
    }
    // The button hangs under the level's node, so replacing the building's template does not take
    // it away; finishDemolition has to call this explicitly.
    if (krv::scene::CBaseNode* parent = upgradeButton->getParent())
    {
        parent->removeChild(upgradeButton);
    }
    upgradeButton = nullptr;
}

// ---- Set-up ----

void GBuildingNode::init(IObjectLevel* playScene)
{
    // Must come first: rowOf, the graph look-ups and the upgrade button below all go through view.
    attachLevel(playScene);
    growing = false;
    pointIndex = levelPointFromName(getName().str(), "Building");
    descriptor = rowOf(getTemplateName().cStr());
    workTime = descriptor.working_time;
    period = descriptor.CD_timer;

    const krv::core::CString& templateName = getTemplateName();
    if (templateName == "build_place")
    {
        builtKind = KIND_BUILD_PLACE;
        approachOffset = BUILD_PLACE_OFFSET;
    }
    else
    {
        // A farm never starts broken, so its "broken" picture stays hidden too.
        if (templateName != "farm" && templateChild("broken") != nullptr)
        {
            // The mere presence of a "broken" child is what makes a building start broken; its
            // picture then replaces the normal one.
            setNodeVisible(templateChild("broken"), true);
            setNodeVisible(templateChild("img"), false);
            broken = true;
        }
        // Starts at 1 because the build place was handled above. A template that matches no row
        // leaves builtKind as it was, which the warning below reports.
        for (krv::s32 kind = 1; kind < KIND_COUNT; ++kind)
        {
            if (templateName == KIND_ROWS[kind].templateName)
            {
                builtKind = kind;
            }
        }
        if (builtKind == KIND_BUILD_PLACE)
        {
            krv::core::logLine(krv::core::LogWarning, "Building %d: template '%s' is no building kind",
                               static_cast<int>(pointIndex), templateName.cStr());
        }
        if (builtKind == KIND_MILL)
        {
            // Its first grinding runs as one after construction does: no harvest before it ends.
            growing = true;
            timer = 1.0f;
        }
        else if (builtKind == KIND_FARM)
        {
            growing = true;
            timer = 1.0f;
            broken = false;
            GLevelGraph* graph = view != nullptr ? view->getGraph() : nullptr;
            const GLevelPoint* point = graph != nullptr ? graph->getPoint(pointIndex) : nullptr;
            // The offset leads from the level point to the farm: a farm at (300, 200) on a point
            // at (280, 240) gives (20, -40). It is taken before the depth changes below, so its z
            // still reflects the original depth.
            approachOffset =
                point != nullptr ? CBaseNode::getPosition() - point->getPosition() : krv::core::CVector3d();
            krv::core::CVector3d position = CBaseNode::getPosition();
            position.z = FARM_DEPTH;
            setPosition(position);
        }
        findProgressBar();
    }

    if (templateChild("upgrade") != nullptr)
    {
        const GLevelGraph* graph = view != nullptr ? view->getGraph() : nullptr;
        // A maximum level of 1 leaves nothing to upgrade to, so the template's button is just
        // hidden and upgradeButton stays null.
        if (graph != nullptr && graph->maxUpgradeLevel > 1)
        {
            setUpUpgradeButton();
            // A broken building must be repaired before it can be upgraded, so its button starts
            // hidden.
            setUpgradeButtonVisible(!broken);
        }
        else
        {
            setNodeVisible(templateChild("upgrade"), false);
        }
    }
}

void GBuildingNode::showMenu()
{
    // A visible "g1" also makes onPress and onHover return early, which keeps a second order from
    // being placed while the menu is up.
    krv::scene::CBaseNode* menu = templateChild("g1");
    setNodeVisible(menu, true);
    playNodeState(menu, "open");
}

void GBuildingNode::setPendingKindByButton(const krv::core::CString& buttonName)
{
    for (krv::s32 kind = 0; kind < KIND_COUNT; ++kind)
    {
        if (buttonName == KIND_ROWS[kind].buttonName)
        {
            // "mine_button" gives 3. The value is only a choice at this point; jobPrice reads it
            // for the price and onWorkDone passes it on as the kind to build.
            pendingKind = kind;
            return;
        }
    }
}

krv::scene::CBaseNode* GBuildingNode::getUpgradeNode()
{
    return upgradeButton;
}

// ---- Press and hover ----

bool GBuildingNode::onPress()
{
    krv::scene::CBaseNode* menu = templateChild("g1");
    if (view == nullptr || (menu != nullptr && menu->isVisible()))
    {
        return false;
    }
    view->cancelSkills();
    GCastleNode* castle = view->getCastle();
    // Demolition is tested first, so it wins over a running growth cycle. It depends on
    // breakHintShown, which only a hover in break mode sets, and so a press without that hover is
    // an ordinary press.
    if (breakHintShown && builtKind != KIND_BUILD_PLACE && !broken)
    {
        startDemolition();
    }
    else if (growing)
    {
        openMenu(false);
    }
    else if (broken)
    {
        if (stockCovers(descriptor.repair_price) && castle != nullptr)
        {
            // The castle's answer goes straight into the menu, which therefore shows whether the
            // repair was accepted.
            openMenu(castle->assignJob(this, true));
            GObjectNode::onHover(false);
        }
        else
        {
            openMenu(false);
        }
    }
    else if (builtKind == KIND_BUILD_PLACE)
    {
        // No worker is sent yet: the place is handed to the build panel, where the kind is still
        // to be chosen. With the path from the castle blocked, the press does nothing.
        if (castlePathFree())
        {
            view->updateBuildPanel(false);
            setNodeVisible(findDirectChild(view->getInterfaceNode(), "build_panel"), true);
            view->playCue(nameId("Building_Panel"));
            view->setObjectMenuOpen(true);
            view->setBuildPanelBuilding(this);
            view->hideBubble();
            // The panel opens over the field: the place's hover circle must not stay drawn on it.
            GObjectNode::onHover(false);
        }
    }
    else if (!view->canAfford(descriptor.getNeeds()) || castle == nullptr)
    {
        // One test for every kind over exactly the six needs the production job spends.
        openMenu(false);
    }
    else
    {
        const bool accepted = castle->assignJob(this, true);
        openMenu(accepted);
        if (accepted)
        {
            // Hidden only on acceptance, so that an upgrade is not ordered on top of this job. If
            // the job is cancelled, refundCost shows the button again.
            setUpgradeButtonVisible(false);
        }
        if (progressFullSprite != nullptr)
        {
            setTimingVisible(false);
        }
        GObjectNode::onHover(false);
    }
    return false;
}

void GBuildingNode::onHover(bool on)
{
    GObjectNode::onHover(on);
    krv::scene::CBaseNode* menu = templateChild("g1");
    if (view == nullptr || (menu != nullptr && menu->isVisible()) || workInProgress)
    {
        return;
    }
    // The bubble is anchored at the upper part of the picture, half its height above the
    // pivot-corrected position. With y = 400, a pivot of 50 and a height of 120, the anchor is 400
    // - 50 - 60 = 290.
    krv::core::CVector3d anchor = CBaseNode::getPosition();
    anchor.x -= getPivotPoint().x;
    anchor.y -= getPivotPoint().y;
    if (const krv::scene::CBaseNode* images = templateChild("img"))
    {
        anchor.y -= images->getBounds().y / 2.0f;
    }
    // Cleared on both entering and leaving, then set again only in break mode below, so the
    // permission to demolish ends when the pointer leaves.
    breakHintShown = false;
    if (!on)
    {
        // Leaving a building asks for no tooltip; only a growing farm's or mill's timer goes.
        if (progressFullSprite != nullptr && growing && (builtKind == KIND_MILL || builtKind == KIND_FARM))
        {
            setTimingVisible(false);
        }
        return;
    }
    if (view->isBreakMode() && builtKind != KIND_BUILD_PLACE)
    {
        breakHintShown = true;
        view->showTitleBubble("Break", anchor);
        return;
    }
    const Income product = productOf(builtKind);
    if (broken)
    {
        if (castlePathFree() && !isMenuOpen())
        {
            // The bubble reads its amounts from the need fields, so the repair price is copied
            // into those of a temporary descriptor. Passing the building's own descriptor would
            // show the production needs instead.
            SObjectDescriptor repair;
            repair.name = descriptor.name;
            repair.need_food = descriptor.repair_price.food;
            repair.need_wood = descriptor.repair_price.wood;
            repair.need_gold = descriptor.repair_price.gold;
            repair.need_stone = descriptor.repair_price.stone;
            repair.income = descriptor.income;
            repair.income_resource_count = descriptor.income_resource_count;
            view->showNeedsBubble(repair, anchor, product, 0);
        }
        return;
    }
    if (progressFullSprite != nullptr && growing && (builtKind == KIND_MILL || builtKind == KIND_FARM))
    {
        setTimingVisible(true);
    }
    // The needs are shown only where a worker could get through from the castle, the same test
    // that guards the build panel.
    if (castlePathFree() && !isMenuOpen())
    {
        krv::core::logLine(krv::core::LogInfo, ">>>>");
        view->showNeedsBubble(descriptor, anchor, product, 0);
    }
}

// ---- The job tables ----

krv::core::CString GBuildingNode::getWorkAnimPrefix()
{
    // Upgrades and demolitions are not told apart here: a mill being upgraded still yields
    // "disapp_". For those two jobs onWorkStart puts "work_" on the worker directly.
    if (builtKind == KIND_BUILD_PLACE || broken)
    {
        return "work_";
    }
    return builtKind == KIND_FARM ? "farm_" : "disapp_";
}

void GBuildingNode::onWorkStart(GPeopleNode* worker)
{
    if (broken)
    {
        playOwnedSound("Hammer_Bridge");
    }
    else if (builtKind == KIND_BUILD_PLACE)
    {
        // Runs once per arriving builder. Except for a farm, the first call only parks the builder
        // and the second one starts the work.
        startConstructionWork(krv::scene::nodeCast<GWorkerNode>(worker));
    }
    else if (upgrading || demolishing)
    {
        if (worker != nullptr)
        {
            worker->setAnimPrefix("work_");
            worker->playWalkAnimation();
        }
        playOwnedSound("Hammer_Bridge");
    }
    else
    {
        startProductionWork(worker);
    }
}

void GBuildingNode::onWorkDone(GPeopleNode* worker)
{
    // From here on the price counts as used up, so a later refundCost cannot give back the cost of
    // a finished job.
    pricePaid = false;
    closeMenu();
    stopOwnedSound();
    setTimingVisible(false);
    if (demolishing)
    {
        finishDemolition();
        // The return is essential: finishDemolition has just made this a build place, and the next
        // test would otherwise build pendingKind on it at once.
        return;
    }
    if (builtKind == KIND_BUILD_PLACE || upgrading)
    {
        // During an upgrade completeJob ignores the kind passed. After a construction builtKind is
        // no longer the build place, so a second builder finishing later falls through to
        // finishProductionWork.
        completeJob(pendingKind);
        buildersArrived = 0;
        waitingBuilder = nullptr;
        return;
    }
    if (worker != nullptr)
    {
        worker->setVisible(true);
    }
    if (broken)
    {
        // completeJob reaches completeRepair through the broken flag, so the kind passed here
        // plays no part.
        completeJob(builtKind);
        if (SAchivCounters* achievements = view != nullptr ? view->getAchievementCounters() : nullptr)
        {
            achievements->repairCount += 1;
        }
        return;
    }
    finishProductionWork();
}

SResources GBuildingNode::jobPrice() const
{
    if (builtKind == KIND_BUILD_PLACE)
    {
        // The place's own descriptor is still the "build_place" row, so the price comes from the
        // row of the chosen kind. A refund works the price out again, which means pendingKind must
        // not change between payment and refund.
        return rowOf(kindTemplateName(pendingKind)).build_price;
    }
    if (broken)
    {
        return descriptor.repair_price;
    }
    if (upgrading)
    {
        SResources price;
        nextUpgradePrice(price);
        return price;
    }
    if (demolishing)
    {
        // Demolition costs nothing, and refundCost accordingly pays nothing back for it.
        return SResources();
    }
    return descriptor.getNeeds();
}

bool GBuildingNode::stockCovers(const SResources& price) const
{
    if (view == nullptr)
    {
        return false;
    }
    // Only these four are taken from a price.
    SResources fourOnly = price;
    // Clearing these two keeps the test in step with payCost: a price that also names 10 mana is
    // not refused for lack of mana.
    fourOnly.metal = 0;
    fourOnly.mana = 0;
    return view->canAfford(fourOnly);
}

void GBuildingNode::payCost()
{
    if (view == nullptr)
    {
        return;
    }
    // Set for production as well, before the branch, because refundCost checks it for each job
    // that can return a price.
    pricePaid = true;
    if (builtKind != KIND_BUILD_PLACE && !broken && !upgrading && !demolishing)
    {
        GObjectNode::payCost();
        return;
    }
    // The job's flag must already be set by now, or jobPrice would charge for another job;
    // orderRebuild sets it before asking the castle. Amounts must not be negative, since the cast
    // to u32 would turn -1 into 4294967295.
    const SResources price = jobPrice();
    view->spendFood(static_cast<krv::u32>(price.food));
    view->spendWood(static_cast<krv::u32>(price.wood));
    view->spendGold(static_cast<krv::u32>(price.gold));
    view->spendStone(static_cast<krv::u32>(price.stone));
}

void GBuildingNode::refundPrice(const SResources& price)
{
    if (view == nullptr)
    {
        return;
    }
    // Mirrors payCost resource by resource, so a refund leaves the stock where it was before the
    // payment.
    view->addFood(static_cast<krv::u32>(price.food));
    view->addWood(static_cast<krv::u32>(price.wood));
    view->addGold(static_cast<krv::u32>(price.gold));
    view->addStone(static_cast<krv::u32>(price.stone));
}

void GBuildingNode::restartOwnCycle()
{
    if (builtKind != KIND_MILL && builtKind != KIND_FARM)
    {
        return;
    }
    // orderRebuild set the timer to 0 when the job was accepted. Without this restart a cancelled
    // upgrade or demolition would leave the mill or farm with its cycle stopped.
    timer = 1.0f;
    if (builtKind == KIND_FARM)
    {
        if (krv::scene::CBaseNode* images = templateChild("img"))
        {
            for (krv::u32 i = 0; i < images->getChildCount(); ++i)
            {
                images->getChild(i)->setVisible(false);
            }
        }
        // The pictures of a farm are its growth stages, so all of them are hidden before the first
        // is shown; otherwise a later stage would stay drawn over it.
        setNodeVisible(imageChild("1"), true);
    }
}

void GBuildingNode::refundCost()
{
    // Undoes the hiding done when the job was accepted. Level 3 is the last one, so the button
    // stays hidden there.
    if (upgradeButton != nullptr && level < 3 && !broken)
    {
        setUpgradeButtonVisible(true);
    }
    // A first builder still held for the second would otherwise remain parked at the cancelled
    // site.
    releaseWaitingBuilder();
    // The flag is copied and cleared before anything is given back. If two builders of one site
    // are both cancelled, the first call refunds and the second finds false.
    const bool paid = pricePaid;
    pricePaid = false;
    if (builtKind == KIND_BUILD_PLACE)
    {
        if (paid)
        {
            refundPrice(jobPrice());
        }
    }
    else if (broken)
    {
        if (paid)
        {
            refundPrice(descriptor.repair_price);
        }
    }
    else if (demolishing)
    {
        demolishing = false;
        restartOwnCycle();
    }
    else if (upgrading)
    {
        // Read while upgrading is still true. Once the flag drops, jobPrice would return the
        // production needs and the wrong amount would be refunded.
        const SResources price = jobPrice();
        restartOwnCycle();
        upgrading = false;
        if (paid)
        {
            refundPrice(price);
        }
    }
    else if (paid)
    {
        // Production was paid through the base class, so the base class also gives it back.
        GObjectNode::refundCost();
    }
}

} // namespace game
