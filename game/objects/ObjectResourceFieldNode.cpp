/*
 * Runs the fields that walkers harvest: trees, pumpkins, gold and metal share one class, and init
 * picks the kind from the template name. The timer carries the state: 0 is ripe or idle, above 0
 * up to period is growing, and anything beyond period falls to 0 at the next execute. A press
 * checks stock and timer before it asks the castle for a walker, whose arrival and finish come
 * back through onWorkStart and onWorkDone. The finish drops the piles, then regrows the pumpkin,
 * wears down the vein or fells the tree.
 */
#include "game/objects/ObjectResourceFieldNode.h"

#include "engine/audio/SoundManager.h"
#include "engine/core/EngineServices.h"
#include "engine/core/Logger.h"
#include "engine/core/Random.h"
#include "engine/device/Device.h"
#include "engine/scene/KeyFrameAnimator.h"
#include "engine/scene/NodeState.h"
#include "engine/ui/SpriteNode.h"
#include "game/app/GameConfiguration.h"
#include "game/objects/AchivCounters.h"
#include "game/objects/CastleNode.h"
#include "game/objects/HeroNode.h"
#include "game/objects/LevelGraph.h"
#include "game/objects/LevelNodes.h"
#include "game/objects/LevelPoint.h"
#include "game/objects/ObjectLevel.h"
#include "game/objects/PeopleNode.h"
#include "game/objects/ResourceDrop.h"

namespace game
{

namespace
{

// Veins and the five-harvest tree give out after this many harvests.
constexpr krv::s32 HARVEST_LIMIT = 5;
// Metal veins give out sooner. The switch in onWorkDone holds the same figure as its case 3, so
// the two must change together.
constexpr krv::s32 METAL_HARVEST_LIMIT = 3;
// The range of a tree's sway period, in ms.
constexpr krv::f32 SWAY_MIN_MS = 2000.0f;
constexpr krv::f32 SWAY_MAX_MS = 3000.0f;
constexpr krv::f32 PILE_DEPTH = 500.0f;

} // namespace

GObjectResourceFieldNode::GObjectResourceFieldNode(const krv::content::SContentKey& key,
                                                   krv::scene::CBaseNode* parent,
                                                   krv::scene::CSceneManager* sceneManager)
    : GObjectNode(key, parent, sceneManager)
{
}

krv::scene::CBaseNode* GObjectResourceFieldNode::clone(krv::scene::CBaseNode* parent,
                                                       krv::scene::CSceneManager* sceneManager)
{
    return cloneAs<GObjectResourceFieldNode>(parent, sceneManager);
}

const krv::core::CStringW& GObjectResourceFieldNode::getClassName() const
{
    static const krv::core::CStringW className(u"GObjectResourceFieldNode");
    return className;
}

krv::scene::CBaseNode* GObjectResourceFieldNode::part(const char* name) const
{
    return findDirectChild(getTemplateRoot(), name);
}

// The numbered pictures sit inside "image". A pumpkin grows from "1" to the ripe "5"; a vein
// starts at "1" and is spent at "4".
krv::scene::CBaseNode* GObjectResourceFieldNode::stage(const char* name) const
{
    return findDirectChild(part("image"), name);
}

void GObjectResourceFieldNode::showStage(const char* name, bool visible) const
{
    setNodeVisible(stage(name), visible);
}

// fieldKind is the same for all trees, so only the template name tells this one apart.
bool GObjectResourceFieldNode::isFiveHarvestTree() const
{
    return getTemplateName() == krv::core::CString("tree_field8");
}

// Replaces the base init without calling it, so it attaches the level and copies the descriptor
// itself. A template name other than the three tested below becomes a tree.
void GObjectResourceFieldNode::init(IObjectLevel* playScene)
{
    attachLevel(playScene);
    pointIndex = pointFromName(getName().str());
    timer = 1.0f;
    period = 6000;
    harvestCount = 0;

    if (auto* timing = dynamic_cast<krv::scene::CControlNode*>(part("timing")))
    {
        progressFullSprite =
            krv::scene::nodeCast<krv::scene::CSpriteNode>(findDirectChild(timing->getTemplateRoot(), "full"));
        if (progressFullSprite != nullptr)
        {
            // Taken once at full size, because updateGrowthBar scales from this value each time;
            // scaling the current bounds instead would compound from frame to frame.
            progressFullBounds = progressFullSprite->getBounds();
        }
    }

    const GGameConfiguration* configuration = view != nullptr ? view->getConfiguration() : nullptr;
    const krv::core::CString templateName = getTemplateName();
    descriptor = configuration != nullptr ? configuration->findDescriptor(templateName) : SObjectDescriptor();
    // Both times are copied out before the tree branch replaces the descriptor with the plain
    // tree's row, so a tree keeps its own.
    workTime = descriptor.working_time;
    period = descriptor.CD_timer;

    if (templateName == krv::core::CString("pumpkin_field"))
    {
        fieldKind = KIND_PUMPKIN;
        showStage("5", true);
        showStage("1", false);
        timer = 0.0f;
        objectType = Kind::PumpkinField;
    }
    else if (templateName == krv::core::CString("gold_field"))
    {
        fieldKind = KIND_GOLD;
        // One past the growing range: with a period of 6000 the timer is 6001, so a press is not
        // refused as growing and the first execute sets it to 0.
        timer = static_cast<krv::f32>(period + 1);
        objectType = Kind::GoldField;
    }
    else if (templateName == krv::core::CString("metal_field"))
    {
        // Metal veins keep the neutral type.
        fieldKind = KIND_METAL;
        timer = static_cast<krv::f32>(period + 1);
    }
    else
    {
        objectType = Kind::TreeField;
        blocksPoint = true;
        GLevelGraph* graph = view != nullptr ? view->getGraph() : nullptr;
        if (GLevelPoint* point = graph != nullptr ? graph->getPoint(pointIndex) : nullptr)
        {
            point->setBlocked(true);
        }
        // Every tree kind needs, yields and drops what the plain tree does; only its own times differ.
        if (configuration != nullptr)
        {
            descriptor = configuration->findDescriptor("tree_field");
        }
        fieldKind = KIND_TREE;
        timer = static_cast<krv::f32>(period + 1);
        randomiseSway();
    }
}

// Draws a sway time for this tree, so that trees need not move in step. The second and third key
// frames get the same whole number, 2431.7 becoming 2431 for both; without an animator or
// generator the sway stays as loaded.
void GObjectResourceFieldNode::randomiseSway()
{
    krv::core::CRandomGenerator* random = krv::CEngineServices::instance().getRandomGenerator();
    krv::scene::CBaseNode* image = part("image");
    krv::scene::CNodeState* state = image != nullptr ? image->findState(nameId("default")) : nullptr;
    auto* animator =
        state != nullptr ? dynamic_cast<krv::scene::CKeyFrameAnimator*>(state->getAnimator(0)) : nullptr;
    if (random == nullptr || animator == nullptr)
    {
        return;
    }
    krv::scene::KeyFrameList& frames = animator->getKeyFrames();
    if (frames.size() < 3)
    {
        krv::core::logLine(krv::core::LogWarning, "Tree %d: its sway has %u key frames, 3 needed",
                           static_cast<int>(pointIndex), static_cast<unsigned>(frames.size()));
        return;
    }
    const krv::u32 t = static_cast<krv::u32>(random->randomFloat(SWAY_MIN_MS, SWAY_MAX_MS));
    frames[1].t = t;
    frames[2].t = t;
}

bool GObjectResourceFieldNode::execute(krv::u32 elapsedMs)
{
    if (timer == 0.0f)
    {
        return true;
    }
    const krv::f32 length = static_cast<krv::f32>(period);
    if (timer <= length)
    {
        timer += static_cast<krv::f32>(elapsedMs);
        updateGrowthBar();
        if (fieldKind == KIND_PUMPKIN)
        {
            // The latest stage is tested first, so the highest threshold passed wins. With a
            // period of 8000, stage "2" shows past 2000, "3" past 4000 and "4" past 6000.
            const krv::f32 quarter = length / 4.0f;
            if (timer > 3.0f * quarter)
            {
                showStage("4", true);
                showStage("3", false);
            }
            else if (timer > 2.0f * quarter)
            {
                showStage("3", true);
                showStage("2", false);
            }
            else if (timer > quarter)
            {
                showStage("2", true);
                showStage("1", false);
            }
        }
        return true;
    }
    // Growth ends one call after the timer passes the period: 7990 plus 16 gives 8006, still
    // handled as growth above, and the next call arrives here.
    timer = 0.0f;
    if (fieldKind == KIND_PUMPKIN)
    {
        showStage("4", false);
        showStage("5", true);
        setNodeVisible(part("timing"), false);
    }
    return true;
}

void GObjectResourceFieldNode::updateGrowthBar()
{
    if (progressFullSprite == nullptr || period <= 0)
    {
        return;
    }
    krv::core::CVector3d bounds = progressFullBounds;
    // The width follows the share of the period that has passed: a full width of 200 at 3000 of
    // 6000 ms gives 100. The guard above keeps a zero period out of the division.
    bounds.x *= timer / static_cast<krv::f32>(period);
    progressFullSprite->setBounds(bounds);
    progressFullSprite->refreshTransform();
}

// The limit shown in the needs bubble. After two harvests the five-harvest tree gives 5 - 2 = 3,
// gold 2 * (5 - 2) = 6 and metal 2 * (3 - 2) = 2; plain trees and pumpkins give 0, which shows no
// limit.
krv::s32 GObjectResourceFieldNode::remainingCount() const
{
    if (isFiveHarvestTree())
    {
        return HARVEST_LIMIT - harvestCount;
    }
    if (fieldKind == KIND_GOLD)
    {
        return 2 * (HARVEST_LIMIT - harvestCount);
    }
    if (fieldKind == KIND_METAL)
    {
        return 2 * (METAL_HARVEST_LIMIT - harvestCount);
    }
    return 0;
}

void GObjectResourceFieldNode::onHover(bool on)
{
    GObjectNode::onHover(on);
    krv::scene::CBaseNode* timing = part("timing");
    krv::scene::CBaseNode* ripe = stage("5");
    if (timing != nullptr && (ripe == nullptr || !ripe->isVisible()))
    {
        timing->setVisible(on);
    }
    krv::core::CVector3d position = getPosition();
    if (isTree())
    {
        position.x -= getPivotPoint().x;
        position.y -= getPivotPoint().y + 80.0f;
    }
    GLevelGraph* graph = view != nullptr ? view->getGraph() : nullptr;
    const GCastleNode* castle = view != nullptr ? view->getCastle() : nullptr;
    // Leaving the field asks for no tooltip.
    if (!on || graph == nullptr || castle == nullptr ||
        graph->isPathBlocked(castle->getPointIndex(), pointIndex))
    {
        return;
    }
    view->showNeedsBubble(descriptor, position, incomeOf(fieldKind), remainingCount());
}

// A harvest takes food, wood, gold and stone only. refundCost passes the same flag, so metal and
// mana that were never paid are not given back.
void GObjectResourceFieldNode::payCost()
{
    spendNeeds(false);
}

void GObjectResourceFieldNode::refundCost()
{
    refundNeeds(false);
}

bool GObjectResourceFieldNode::onPress()
{
    if (view != nullptr)
    {
        view->cancelSkills();
    }
    playNodeState(part("image"), "press");
    if (view == nullptr)
    {
        return false;
    }
    krv::scene::CBaseNode* menu = part("g1");
    // An open menu means a job is already accepted, so a second press must not ask for another;
    // onWorkDone hides the menu again.
    if (menu != nullptr && menu->isVisible())
    {
        return false;
    }
    // The press checks exactly what the harvest pays.
    if (!view->canAfford(descriptor.getNeeds()))
    {
        openMenu(false);
        return false;
    }
    if (timer > 0.0f && timer <= static_cast<krv::f32>(period))
    {
        playNodeState(part("n1"), "open");
        return false;
    }
    // Only veins and the five-harvest tree raise this count, so plain trees and pumpkins pass.
    // Metal ends at 3 instead, where onWorkDone turns hits off.
    if (harvestCount < HARVEST_LIMIT)
    {
        GCastleNode* castle = view->getCastle();
        const bool accepted = castle != nullptr && castle->assignJob(this, true);
        openMenu(accepted);
    }
    return false;
}

krv::core::CString GObjectResourceFieldNode::getWorkAnimPrefix()
{
    switch (fieldKind)
    {
        case KIND_TREE:
            return "chop_";
        case KIND_GOLD:
        case Resource::Stone:
        case KIND_METAL:
            return "work_";
        default:
            return "farm_";
    }
}

void GObjectResourceFieldNode::onWorkStart(GPeopleNode* worker)
{
    playNodeState(part("anim"), "work");
    if (isTree())
    {
        playNodeState(part("image"), "work");
    }
    if (worker == nullptr || worker->isKindOf(GHeroNode::staticTypeId()))
    {
        return;
    }
    // Ends the walker's earlier cue before a new one takes its place; the hero has already left
    // above and gets no sound here.
    worker->stopWorkSound();
    const char* cue = isTree() ? "Hammer_Wood" : fieldKind == KIND_PUMPKIN ? "Harv" : "Hammer_Gold";
    krv::CDevice* device = krv::CDevice::getExistingInstance();
    krv::sound::CSoundManager* sounds = device != nullptr ? device->getSoundManager() : nullptr;
    if (sounds != nullptr)
    {
        worker->setWorkSound(sounds->playCue(nameId(cue), false, 0));
    }
}

void GObjectResourceFieldNode::onWorkDone(GPeopleNode*)
{
    setNodeVisible(part("g1"), false);
    playNodeState(part("image"), "press");

    GResourceDrop drop;
    drop.position = getPosition();
    if (isTree())
    {
        drop.position.x -= getPivotPoint().x + 10.0f;
        drop.position.y -= getPivotPoint().y + 10.0f;
    }
    drop.position.z = PILE_DEPTH;
    drop.kind = fieldKind;
    drop.stateName = "mid";
    drop.amount = descriptor.income;
    drop.count = descriptor.income_resource_count;
    if (view != nullptr)
    {
        view->spawnResourcePiles(drop);
    }
    playNodeState(part("anim"), "stop");

    if (fieldKind == KIND_PUMPKIN)
    {
        // Starts at 1 because 0 would mean ripe and execute would leave it alone.
        timer = 1.0f;
        showStage("5", false);
        showStage("1", true);
    }
    else if (isTree())
    {
        if (isFiveHarvestTree())
        {
            ++harvestCount;
            playNodeState(part("image"), "default");
            if (harvestCount != HARVEST_LIMIT)
            {
                return;
            }
        }
        // A plain tree gets here at its first harvest, the five-harvest tree only at its fifth.
        fell();
    }
    else
    {
        ++harvestCount;
        // Gold shows "2" after harvests 1 and 2, "3" after 3 and 4, and "4" after the fifth. Metal
        // goes from "2" straight to "4" at the third.
        switch (harvestCount)
        {
            case 1:
            case 2:
                showStage("1", false);
                showStage("2", true);
                break;
            case 3:
                showStage("2", false);
                if (fieldKind == KIND_METAL)
                {
                    showStage("4", true);
                    setCanBeHit(false);
                }
                else
                {
                    showStage("3", true);
                }
                break;
            case 4:
                showStage("2", false);
                showStage("3", true);
                break;
            case 5:
                showStage("3", false);
                showStage("4", true);
                setCanBeHit(false);
                break;
            default:
                break;
        }
    }
}

void GObjectResourceFieldNode::fell()
{
    if (view != nullptr)
    {
        if (SAchivCounters* achievements = view->getAchievementCounters())
        {
            ++achievements->treeCount;
        }
    }
    // Cleared first, because updatePointBlocking marks the points of objects that still block; in
    // the other order the felled tree would keep its point closed.
    blocksPoint = false;
    if (view != nullptr)
    {
        view->updatePointBlocking();
    }
    setNodeVisible(part("image"), false);
    setNodeVisible(part("stump"), true);
    krv::core::CVector3d position = getPosition();
    // restore multiplies by the same 10, so z 300 becomes 30 and later 300 again; the two factors
    // must change together.
    position.z /= 10.0f;
    setPosition(position);
    setCanBeHit(false);
}

void GObjectResourceFieldNode::restore()
{
    // A tree that still blocks its point is standing and keeps its harvest count; going on would
    // multiply its z by 10 without a felling before it. An open menu means a job is under way.
    if (blocksPoint || isMenuOpen())
    {
        return;
    }
    setCanBeHit(true);
    harvestCount = 0;
    playNodeState(part("anim"), "stop");
    if (isTree())
    {
        blocksPoint = true;
        krv::scene::CBaseNode* image = part("image");
        playNodeState(image, "open");
        setNodeVisible(image, true);
        setNodeVisible(part("stump"), false);
        krv::core::CVector3d position = getPosition();
        position.z *= 10.0f;
        setPosition(position);
    }
    else if (fieldKind == KIND_PUMPKIN)
    {
        timer = 0.0f;
        // Growth may have been interrupted at any of these four pictures, so all are hidden before
        // the ripe one shows.
        for (const char* name : {"1", "2", "3", "4"})
        {
            showStage(name, false);
        }
        showStage("5", true);
        setNodeVisible(part("timing"), false);
        playNodeState(part("restore"), "work");
    }
}

} // namespace game
