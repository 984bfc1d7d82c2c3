/*
 * Runs one skill from the button press to the end of its effect on the castle, buildings, fields
 * or level time. setUp must come first: it picks the kind, scales the descriptor by level and
 * artefacts and finds the HUD nodes. A press goes through onPress and onWorkStart to applyEffect;
 * execute then advances two separate clocks, one for the effect and one for the cooldown, and a
 * finished effect passes through onWorkDone to undoEffect. In both clocks zero means idle. The
 * marker panels share one static slot table, so that panels open at the same time do not overlap.
 */
#include "game/objects/ObjectSkillNode.h"

#include <algorithm>

#include "engine/content/ProfileManager.h"
#include "engine/core/Logger.h"
#include "engine/properties/PropertyTypes.h"
#include "engine/scene/KeyFrameAnimator.h"
#include "engine/scene/NodeState.h"
#include "engine/ui/ButtonNode.h"
#include "game/app/GameConfiguration.h"
#include "game/app/IntRange.h"
#include "game/objects/AchivCounters.h"
#include "game/objects/BuildingNode.h"
#include "game/objects/CastleNode.h"
#include "game/objects/LevelGraph.h"
#include "game/objects/LevelNodes.h"
#include "game/objects/ObjectLevel.h"
#include "game/objects/ObjectResourceFieldNode.h"

namespace game
{

namespace
{

// Ties a skill's name to the kind that the switches below branch on and to the hero form kept with
// it.
struct SSkillRow
{
    const char* name;
    krv::s32 kind;
    krv::s32 form;
};

// The names are also prefixes of HUD nodes: "human_skill_grow" makes setUp look for
// "human_skill_grow_button". A renamed row needs its HUD nodes renamed too.
const SSkillRow SKILL_ROWS[] = {
    {"human_skill_speedUp", GObjectSkillNode::SKILL_SPEED_UP, 0},
    {"human_skill_farmUp", GObjectSkillNode::SKILL_FARM_UP, 0},
    {"human_skill_grow", GObjectSkillNode::SKILL_GROW, 0},
    {"golem_skill_powerUp", GObjectSkillNode::SKILL_POWER_UP, 1},
    {"dragon_skill_fly", GObjectSkillNode::SKILL_FLY, 2},
    {"ghost_skill_timeStop", GObjectSkillNode::SKILL_TIME_STOP, 3},
    {"human_skill_worker", GObjectSkillNode::SKILL_WORKER, 0},
    {"bottle_fast", GObjectSkillNode::SKILL_SPEED_POTION, 4},
};

// Exact match by linear search; null for an unknown name, which setUp turns into SKILL_NONE.
const SSkillRow* findSkillRow(const krv::core::CString& name)
{
    for (const SSkillRow& row : SKILL_ROWS)
    {
        if (name == row.name)
        {
            return &row;
        }
    }
    return nullptr;
}

// Shared by every skill node: the y of the marker panel in each slot, -1 when free.
krv::s32 markerSlots[GObjectSkillNode::MARKER_SLOT_COUNT] = {-1, -1, -1, -1, -1, -1, -1, -1};

constexpr krv::f32 MARKER_HIDDEN_X = -100.0f;
constexpr krv::f32 MARKER_SHOWN_X = 204.0f;
constexpr krv::f32 MARKER_Z = 1000.0f;
// Slot 0 puts its panel at y 82, slot 1 at 132 and slot 7 at 432.
constexpr krv::s32 MARKER_TOP = 82;
constexpr krv::s32 MARKER_STEP = 50;
// Height of the cover when a cooldown starts; execute shrinks it in proportion to the time passed.
constexpr krv::f32 COVER_HEIGHT = 33.0f;

// Points the first two key frames of the state's first animator from one place to another; a
// state without two such frames is left as it is.
void setSlide(krv::scene::CBaseNode* marker, const char* stateName, const krv::core::CVector3d& from,
              const krv::core::CVector3d& to)
{
    krv::scene::CNodeState* state = marker->findState(krv::core::CNameId(stateName));
    // An animator of another type gives null here and ends in the same warning as a missing state
    // or missing frames.
    auto* animator =
        state != nullptr ? dynamic_cast<krv::scene::CKeyFrameAnimator*>(state->getAnimator(0)) : nullptr;
    krv::scene::KeyFrameList* frames = animator != nullptr ? &animator->getKeyFrames() : nullptr;
    if (frames == nullptr || frames->size() < 2 || (*frames)[0].values.size() < 1 ||
        (*frames)[1].values.size() < 1)
    {
        krv::core::CLogger::instance()->log(krv::core::CString("Skill marker state \"") + stateName +
                                                "\" has no two key frames to slide along",
                                            krv::core::LogWarning);
        return;
    }
    (*frames)[0].values[0] = krv::CPropertyDataPtr(new krv::CPropertyDataVector3d(from));
    (*frames)[1].values[0] = krv::CPropertyDataPtr(new krv::CPropertyDataVector3d(to));
}

// Searches the direct children of the level's interface node; without a level the result is null.
krv::scene::CBaseNode* hudChild(IObjectLevel* view, const krv::core::CString& name)
{
    return view != nullptr ? findDirectChild(view->getInterfaceNode(), name.cStr()) : nullptr;
}

} // namespace

GObjectSkillNode::GObjectSkillNode(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                                   krv::scene::CSceneManager* sceneManager)
    : GObjectNode(key, parent, sceneManager)
{
    krv::core::logLine(krv::core::LogInfo, "skill node constructor");
}

GObjectSkillNode::~GObjectSkillNode()
{
    krv::core::logLine(krv::core::LogInfo, "skill destr");
}

krv::scene::CBaseNode* GObjectSkillNode::clone(krv::scene::CBaseNode* parent,
                                               krv::scene::CSceneManager* sceneManager)
{
    return cloneAs<GObjectSkillNode>(parent, sceneManager);
}

const krv::core::CStringW& GObjectSkillNode::getClassName() const
{
    static const krv::core::CStringW className(u"GObjectSkillNode");
    return className;
}

const krv::core::CStringW& GObjectSkillNode::getTypeName() const
{
    return getClassName();
}

bool GObjectSkillNode::isSkillName(const krv::core::CString& name)
{
    return findSkillRow(name) != nullptr;
}

// The table outlives the nodes and the destructor frees no slot, so a slot held by a node
// destroyed during its effect stays taken until this runs.
void GObjectSkillNode::resetMarkerSlots()
{
    std::fill(std::begin(markerSlots), std::end(markerSlots), -1);
}

// Gives the panel's y, not a node or an index; a slot number out of range reads as free.
krv::s32 GObjectSkillNode::getMarkerSlot(krv::u32 slot)
{
    return slot < MARKER_SLOT_COUNT ? markerSlots[slot] : -1;
}

void GObjectSkillNode::setUp(IObjectLevel* playScene, const krv::core::CString& name, krv::s32 level)
{
    attachLevel(playScene);
    skillName = name;
    const GGameConfiguration* configuration = view != nullptr ? view->getConfiguration() : nullptr;
    // Loaded afresh on every call, so the level bonuses below start from the configured values and
    // do not pile up.
    descriptor = configuration != nullptr ? configuration->findDescriptor(name) : SObjectDescriptor();
    const SSkillRow* row = findSkillRow(name);
    skillKind = row != nullptr ? row->kind : SKILL_NONE;
    // 100 lies outside the forms 0 to 4 of the table and so marks an unknown skill.
    heroForm = row != nullptr ? row->form : 100;

    // Level 1 is the configured strength and lower levels count as 1. Level 3 gives an extra of 2:
    // 0.2 more ratio, 20 less mana for SKILL_GROW, 10000 ms more for SKILL_TIME_STOP or 20000 ms
    // more for SKILL_WORKER.
    const krv::s32 extra = std::max(level, 1) - 1;
    const GLevelGraph* graph = view != nullptr ? view->getGraph() : nullptr;
    switch (skillKind)
    {
        case SKILL_SPEED_UP:
        case SKILL_FARM_UP:
        case SKILL_POWER_UP:
            descriptor.ratio += 0.1f * static_cast<krv::f32>(extra);
            break;
        case SKILL_GROW:
            // A cheaper skill never costs less than nothing.
            descriptor.need_mana = std::max(addClamped(descriptor.need_mana, -10 * krv::s64(extra)), 0);
            break;
        case SKILL_FLY:
            descriptor.income = addClamped(descriptor.income, extra);
            break;
        case SKILL_TIME_STOP:
            // The product is formed in 64 bits, so that a high level cannot overflow it before the
            // sum is limited.
            descriptor.working_time = addClamped(descriptor.working_time, 5000 * krv::s64(extra));
            if (graph != nullptr && graph->artefact12Active)
            {
                descriptor.working_time = addClamped(descriptor.working_time, 5000);
            }
            break;
        case SKILL_WORKER:
            descriptor.working_time = addClamped(descriptor.working_time, 10000 * krv::s64(extra));
            break;
        default:
            break;
    }
    // Comes after the level change, so the discount is taken from the already lowered price:
    // SKILL_GROW at 100 mana and level 3 falls to 80, then by 16 to 64.
    if (graph != nullptr && graph->artefact5Active)
    {
        reduceManaCost(0.2f);
    }

    // The potion has no button and no cooldown; startCooldown and endCooldown leave it out in the
    // same way.
    if (skillKind != SKILL_SPEED_POTION)
    {
        button = dynamic_cast<krv::scene::CButtonNode*>(hudChild(view, name + "_button"));
        buttonTimerText = findDirectChild(button, "timer");
        cooldownCover = findDirectChild(button, "cd");
        setNodeVisible(cooldownCover, false);
    }
    // A working time of zero marks a skill that acts at once: it gets no marker, takes no slot and
    // starts no effect clock, so execute has nothing to end.
    if (descriptor.working_time != 0)
    {
        marker = hudChild(view, name + "_marker");
        markerTimerText = findDirectChild(marker, "timer");
    }
}

void GObjectSkillNode::reduceManaCost(krv::f32 fraction)
{
    // The cut is truncated, so the remaining price rounds up: 33 mana less 0.2 loses 6, not 6.6,
    // and leaves 27. Repeated calls compound, since each works on the price left by the one
    // before.
    descriptor.need_mana -= static_cast<krv::s32>(static_cast<krv::f32>(descriptor.need_mana) * fraction);
}

bool GObjectSkillNode::onPress()
{
    if (view == nullptr)
    {
        return false;
    }
    const krv::u32 price = static_cast<krv::u32>(std::max(descriptor.need_mana, 0));
    // A second start during the effect would add the bonus twice while the single undo removes it
    // once. The cooldown is not tested here; startCooldown blocks the button instead.
    if (view->getMana() < price || activeTime != 0)
    {
        return false;
    }
    // Skills that act at once pay in applyEffect, where SKILL_GROW and SKILL_FLY spend the mana
    // themselves; paying here as well would charge them twice.
    if (descriptor.working_time != 0)
    {
        view->spendMana(price);
    }
    onWorkStart(nullptr);
    return true;
}

void GObjectSkillNode::onWorkStart(GPeopleNode*)
{
    if (view == nullptr)
    {
        return;
    }
    view->playCue(nameId("Human_Cast2"));
    if (SAchivCounters* achievements = view->getAchievementCounters())
    {
        ++achievements->castCount;
    }
    if (descriptor.working_time != 0)
    {
        openMarker();
        // Starts at 1, as zero would read as idle in execute and onPress.
        activeTime = 1;
        startCooldown();
    }
    // The profile's "spells_made" leaves potions out, whereas castCount above includes them.
    if (skillKind != SKILL_SPEED_POTION)
    {
        if (krv::CProfile* profile = view->getCurrentProfile())
        {
            profile->setInt("spells_made", addClamped(profile->getInt("spells_made"), 1));
            profile->saveInBackground();
        }
    }
    applyEffect();
}

void GObjectSkillNode::openMarker()
{
    // The first free slot; with every slot taken the panel goes below the last one instead of
    // covering the panel in slot 0.
    krv::u32 slot = MARKER_SLOT_COUNT;
    for (krv::u32 i = 0; i < MARKER_SLOT_COUNT; ++i)
    {
        if (markerSlots[i] == -1)
        {
            slot = i;
            break;
        }
    }
    // With all eight slots taken, slot stays 8 and y becomes 50 * 8 + 82 = 482, one step below
    // slot 7.
    const krv::s32 y = MARKER_STEP * static_cast<krv::s32>(slot) + MARKER_TOP;
    // -1 records that this node owns no slot, so onWorkDone later frees none.
    markerSlot = slot < MARKER_SLOT_COUNT ? static_cast<krv::s32>(slot) : -1;
    if (markerSlot >= 0)
    {
        markerSlots[markerSlot] = y;
    }
    if (marker != nullptr)
    {
        const krv::core::CVector3d hidden(MARKER_HIDDEN_X, static_cast<krv::f32>(y), MARKER_Z);
        const krv::core::CVector3d shown(MARKER_SHOWN_X, static_cast<krv::f32>(y), MARKER_Z);
        // Both slides are rewritten on each opening, because y depends on the slot found this
        // time; "close" has to leave along the same row.
        setSlide(marker, "open", hidden, shown);
        setSlide(marker, "close", shown, hidden);
        // The panel is placed at once as well, so that its slot is known before the slide runs.
        marker->setPosition(hidden);
        marker->setVisible(true);
        playNodeState(marker, "open");
    }
    showMarkerTime(krv::core::CStringW(descriptor.working_time / 1000));
}

void GObjectSkillNode::applyEffect()
{
    GCastleNode* castle = view->getCastle();
    // Bonuses are added to the current factors, not assigned, so that several effects can overlap.
    // undoEffect subtracts the same ratio, so the descriptor must not change while the effect
    // runs.
    const krv::f32 ratio = descriptor.ratio;
    switch (skillKind)
    {
        case SKILL_SPEED_UP:
            if (castle != nullptr)
            {
                castle->addSpeedBonusAll(ratio);
            }
            break;
        case SKILL_FARM_UP:
            speedUpBuildings(ratio);
            break;
        case SKILL_GROW:
            for (krv::u32 i = 0; i < view->getObjectCount(); ++i)
            {
                GObjectNode* object = view->getObject(i);
                // This check is what makes the static_cast valid; restore decides for itself which
                // fields change.
                if (object != nullptr && object->isKindOf(GObjectResourceFieldNode::staticTypeId()))
                {
                    static_cast<GObjectResourceFieldNode*>(object)->restore();
                }
            }
            // onWorkStart starts the cooldown for timed skills only, so this skill starts its own,
            // as SKILL_FLY does below.
            startCooldown();
            view->spendMana(static_cast<krv::u32>(std::max(descriptor.need_mana, 0)));
            break;
        case SKILL_POWER_UP:
            if (castle != nullptr)
            {
                castle->setWorkerSpeedFactor(castle->getWorkerSpeedFactor() + ratio);
            }
            break;
        case SKILL_FLY:
            view->spawnDragonChest();
            view->spendMana(static_cast<krv::u32>(std::max(descriptor.need_mana, 0)));
            startCooldown();
            break;
        case SKILL_TIME_STOP:
            setNodeVisible(hudChild(view, "timing_frozen"), true);
            playNodeState(hudChild(view, "timing_m1"), "frozen");
            playNodeState(hudChild(view, "timing_m2"), "frozen");
            view->setTimeStopped(true);
            break;
        case SKILL_WORKER:
            if (castle != nullptr)
            {
                castle->addSkillWorker();
            }
            break;
        // Combines the bonuses of SKILL_SPEED_UP and SKILL_POWER_UP under one ratio.
        case SKILL_SPEED_POTION:
            if (castle != nullptr)
            {
                castle->addSpeedBonusAll(ratio);
                castle->setWorkerSpeedFactor(castle->getWorkerSpeedFactor() + ratio);
            }
            break;
        default:
            break;
    }
}

bool GObjectSkillNode::execute(krv::u32 elapsedMs)
{
    const krv::s32 ms = static_cast<krv::s32>(elapsedMs);
    if (activeTime > 0)
    {
        activeTime += ms;
        if (activeTime >= descriptor.working_time)
        {
            // Cleared before onWorkDone, so the skill already counts as idle while its effect is
            // undone.
            activeTime = 0;
            onWorkDone(nullptr);
        }
        if (activeTime == 0)
        {
            showMarkerTime(krv::core::CStringW(u"0"));
        }
        else
        {
            // The added second keeps the display from reaching 0 while the effect still runs: of
            // 10000 ms, 17 ms in shows 9983 / 1000 + 1 = 10, and the last millisecond shows 1.
            const krv::u32 left =
                (static_cast<krv::u32>(descriptor.working_time) - static_cast<krv::u32>(activeTime)) / 1000 +
                1;
            showMarkerTime(krv::core::CStringW(u" ") + krv::core::CStringW(left));
        }
    }
    // For a timed skill this clock starts together with the effect, not after it. If the cooldown
    // ends first, the button comes back, but onPress still refuses until the effect is over.
    if (cooldownTime > 0)
    {
        cooldownTime += ms;
        // At least 1, so that a cooldown length of zero does not divide by zero. After 5000 of
        // 20000 ms the cover stands at 0.75 * 33 = 24.75.
        const krv::f32 length = static_cast<krv::f32>(std::max(descriptor.CD_timer, 1));
        setCoverHeight((1.0f - static_cast<krv::f32>(cooldownTime) / length) * COVER_HEIGHT);
        if (cooldownTime >= descriptor.CD_timer)
        {
            cooldownTime = 0;
            endCooldown();
        }
    }
    return true;
}

void GObjectSkillNode::onWorkDone(GPeopleNode*)
{
    if (descriptor.working_time != 0)
    {
        // The node frees the slot it took, not whichever slot matches the panel's y at the time.
        if (markerSlot >= 0)
        {
            markerSlots[markerSlot] = -1;
            markerSlot = -1;
        }
        playNodeState(marker, "close");
    }
    undoEffect();
}

// Counterpart of applyEffect: a lasting change made there needs its reversal here. SKILL_GROW and
// SKILL_FLY have no case because they leave nothing running.
void GObjectSkillNode::undoEffect()
{
    if (view == nullptr)
    {
        return;
    }
    GCastleNode* castle = view->getCastle();
    const krv::f32 ratio = descriptor.ratio;
    switch (skillKind)
    {
        case SKILL_SPEED_UP:
            if (castle != nullptr)
            {
                castle->removeSpeedBonusAll(ratio);
            }
            break;
        case SKILL_FARM_UP:
            slowDownBuildings(ratio);
            break;
        case SKILL_POWER_UP:
            if (castle != nullptr)
            {
                castle->setWorkerSpeedFactor(castle->getWorkerSpeedFactor() - ratio);
            }
            break;
        case SKILL_TIME_STOP:
            view->setTimeStopped(false);
            setNodeVisible(hudChild(view, "timing_frozen"), false);
            playNodeState(hudChild(view, "timing_m1"), "normal");
            playNodeState(hudChild(view, "timing_m2"), "normal");
            break;
        case SKILL_WORKER:
            if (castle != nullptr)
            {
                castle->removeSkillWorkers();
            }
            break;
        case SKILL_SPEED_POTION:
            if (castle != nullptr)
            {
                castle->removeSpeedBonusAll(ratio);
                castle->setWorkerSpeedFactor(castle->getWorkerSpeedFactor() - ratio);
                castle->setWorkersSuperAura(false);
            }
            break;
        default:
            break;
    }
}

void GObjectSkillNode::speedUpBuildings(krv::f32 ratio)
{
    spedUpBuildings.clear();
    for (krv::u32 i = 0; i < view->getObjectCount(); ++i)
    {
        GObjectNode* object = view->getObject(i);
        // Both tests have to pass: the object type selects buildings, and the class check makes
        // the cast below valid.
        if (object == nullptr || object->getObjectType() != GBuildingNode::BUILDING_TYPE ||
            !object->isKindOf(GBuildingNode::staticTypeId()))
        {
            continue;
        }
        auto* building = static_cast<GBuildingNode*>(object);
        building->setWorkSpeedFactor(building->getWorkSpeedFactor() + ratio);
        // Keeps the index, not the pointer, so the level's object order has to hold until
        // slowDownBuildings reads it.
        spedUpBuildings.pushBack(i);
    }
}

void GObjectSkillNode::slowDownBuildings(krv::f32 ratio)
{
    // Exactly the buildings that were sped up: one finished during the effect would otherwise
    // end it slower than it began.
    for (krv::u32 n = 0; n < spedUpBuildings.size(); ++n)
    {
        GObjectNode* object = view->getObject(spedUpBuildings[n]);
        // Checked again, because the object at this index may have gone or been replaced since the
        // effect began.
        if (object != nullptr && object->isKindOf(GBuildingNode::staticTypeId()))
        {
            auto* building = static_cast<GBuildingNode*>(object);
            building->setWorkSpeedFactor(building->getWorkSpeedFactor() - ratio);
        }
    }
    spedUpBuildings.clear();
}

void GObjectSkillNode::startCooldown()
{
    if (skillKind == SKILL_SPEED_POTION)
    {
        return;
    }
    // Starts at 1 for the same reason as activeTime: execute skips a clock at zero.
    cooldownTime = 1;
    setCoverHeight(COVER_HEIGHT);
    setNodeVisible(cooldownCover, true);
    if (button != nullptr)
    {
        // This is what keeps the player from pressing during the cooldown; endCooldown has to undo
        // it.
        button->setCanBeHit(false);
    }
}

void GObjectSkillNode::endCooldown()
{
    if (skillKind == SKILL_SPEED_POTION)
    {
        return;
    }
    cooldownTime = 0;
    setNodeVisible(cooldownCover, false);
    if (button != nullptr)
    {
        button->setCanBeHit(true);
    }
}

void GObjectSkillNode::setCoverHeight(krv::f32 height)
{
    if (cooldownCover != nullptr)
    {
        // Only the height changes; x and z are written back as they were read.
        const krv::core::CVector3d bounds = cooldownCover->getBounds();
        cooldownCover->setBounds(krv::core::CVector3d(bounds.x, height, bounds.z));
    }
}

void GObjectSkillNode::showMarkerTime(const krv::core::CStringW& text)
{
    setNodeText(markerTimerText, text);
}

void GObjectSkillNode::setButtonVisible(bool visible)
{
    setNodeVisible(button, visible);
}

// The number for the skill's description, with the level bonuses of setUp already in it: a ratio
// of 0.5 gives 50, an income of 2 gives 10 and a working time of 15000 ms gives 15. Kinds without
// such a number give an empty text.
krv::core::CStringW GObjectSkillNode::getValueText() const
{
    switch (skillKind)
    {
        case SKILL_SPEED_UP:
        case SKILL_FARM_UP:
        case SKILL_POWER_UP:
            return krv::core::CStringW(static_cast<int>(descriptor.ratio * 100.0f));
        case SKILL_FLY:
            return krv::core::CStringW(clampToInt(5 * krv::s64(descriptor.income)));
        case SKILL_TIME_STOP:
        case SKILL_WORKER:
            return krv::core::CStringW(descriptor.working_time / 1000);
        default:
            return krv::core::CStringW();
    }
}

bool GObjectSkillNode::isMarkerShown() const
{
    // The working time is tested first, since setUp looks for a marker only for timed skills.
    return descriptor.working_time != 0 && marker != nullptr && marker->isVisible();
}

} // namespace game
