// The production timer, a mill's and farm's own cycle with the farm's growth stages, the start and
// end of production work, and the piles a building drops.
#include "engine/ui/SpriteNode.h"
#include "game/objects/BuildingNode.h"
#include "game/objects/CastleNode.h"
#include "game/objects/LevelGraph.h"
#include "game/objects/LevelNodes.h"
#include "game/objects/ObjectLevel.h"
#include "game/objects/PeopleNode.h"
#include "game/objects/ResourceDrop.h"

namespace game
{

namespace
{

// Runs a building's production on one shared pair of fields, the timer and the period. Starting
// work sets the period to the work time, and execute moves the timer on, stretches the progress
// bar and changes the farm's pictures. Finishing work lays the piles and gives a mill or farm a
// second, growing run, whose end puts the produce on show. A timer of zero means that nothing
// runs, so each start here sets it to 1. Both ways of dropping goods end in spawnPiles, which
// splits them into batches.
constexpr krv::s32 MAX_PILES_PER_DROP = 6;
constexpr krv::s32 YELLOW_ITEM_PILES = 4;
constexpr krv::f32 PILE_DEPTH = 300.0f;

} // namespace

bool GBuildingNode::execute(krv::u32 elapsedMs)
{
    // The stopped timer is stored as the literal zero, so the exact comparison holds. A broken
    // building keeps its timer value but does not advance.
    if (broken || timer == 0.0f)
    {
        return false;
    }
    // The test comes before the advance, so a period ends one update after it is passed: with a
    // period of 1000, a timer of 990 and 20 ms at rate 1, this update stores 1010 and the next one
    // ends the period.
    if (timer > static_cast<krv::f32>(period))
    {
        // The period has ended.
        setTimingVisible(false);
        timer = 0.0f;
        if (builtKind == KIND_MILL || builtKind == KIND_FARM)
        {
            playNodeState(imageChild("vint"), "stop");
            krv::scene::CBaseNode* produce = templateChild("res");
            setNodeVisible(produce, true);
            playNodeState(produce, "static");
            growing = false;
        }
        return true;
    }
    // Growth runs at the building's own speed factor; a worker's job runs at the castle's, or at 1
    // without a castle.
    const bool ownCycle = growing && (builtKind == KIND_MILL || builtKind == KIND_FARM);
    const GCastleNode* castle = view != nullptr ? view->getCastle() : nullptr;
    const krv::f32 rate =
        ownCycle ? workSpeedFactor : (castle != nullptr ? castle->getWorkerSpeedFactor() : 1.0f);
    timer += static_cast<krv::f32>(elapsedMs) * rate;

    if (progressFullSprite != nullptr && period > 0)
    {
        krv::core::CVector3d shown = progressFullBounds;
        // At a timer of 1000 in a period of 4000 the bar has a quarter of its full width. The
        // period check above keeps zero out of the divisor.
        shown.x = progressFullBounds.x * timer / static_cast<krv::f32>(period);
        progressFullSprite->setBounds(shown);
        progressFullSprite->refreshTransform();
    }

    if (builtKind == KIND_FARM && !workInProgress)
    {
        // One stage further per update at most: the next picture shown, the one before hidden.
        const krv::f32 sixth = static_cast<krv::f32>(period) / 6.0f;
        static const char* const STAGES[] = {"1", "2", "3", "4", "5", "6"};
        // Counting down finds the highest threshold passed. With a period of 6000 and a timer of
        // 2500, stage 2 matches (2500 > 2000), so picture "3" is shown and "2" hidden.
        for (krv::s32 stage = 5; stage >= 1; --stage)
        {
            if (timer > sixth * static_cast<krv::f32>(stage))
            {
                setNodeVisible(imageChild(STAGES[stage]), true);
                setNodeVisible(imageChild(STAGES[stage - 1]), false);
                break;
            }
        }
    }
    return true;
}

void GBuildingNode::startProductionWork(GPeopleNode* worker)
{
    if (progressFullSprite != nullptr)
    {
        setTimingVisible(true);
    }
    playImages("work");
    stopOwnedSound();
    if (worker != nullptr && builtKind != KIND_FARM)
    {
        // The worker goes inside.
        worker->setVisible(false);
    }
    period = workTime;
    // Starts at 1 because execute would take zero as stopped.
    timer = 1.0f;
    if (builtKind == KIND_MILL || builtKind == KIND_FARM)
    {
        setNodeVisible(templateChild("res"), false);
    }
    if (builtKind == KIND_FARM && view != nullptr && !view->hasOwnedTypes(HARVEST_STARTED_TYPE, 1))
    {
        // Owned once per level, tested on the owned types themselves.
        view->addOwnedType(HARVEST_STARTED_TYPE);
    }
    // The kind indexes the cue table, so a value outside 1 to KIND_FARM falls back to the mill's
    // cue. Entry 0 just keeps kinds and indexes aligned.
    const krv::s32 kind = builtKind > 0 && builtKind <= KIND_FARM ? builtKind : KIND_MILL;
    static const char* const WORK_CUES[] = {"",          "Mill_Work",    "Lumber_Work",
                                            "Mine_Work", "Factory_Work", "Farm_Work"};
    playOwnedSound(WORK_CUES[kind]);
    if (worker != nullptr)
    {
        worker->stopWorkSound();
    }
}

void GBuildingNode::finishProductionWork()
{
    playImages("stop");
    krv::core::CVector3d at = CBaseNode::getPosition();
    at.y -= 10.0f;
    at.z = PILE_DEPTH;
    if (builtKind == KIND_FARM)
    {
        setNodeVisible(imageChild("6"), false);
        setNodeVisible(imageChild("1"), true);
    }
    if (builtKind == KIND_MILL || builtKind == KIND_FARM)
    {
        playNodeState(imageChild("vint"), "work");
        setNodeVisible(templateChild("res"), false);
        growing = true;
        // Replaces the work time left by startProductionWork, so the timer now measures growth.
        period = descriptor.CD_timer;
        timer = 1.0f;
    }
    else if (builtKind == KIND_MINE && !skipNextDrop)
    {
        dropMineBonus(at);
    }
    const GLevelGraph* graph = view != nullptr ? view->getGraph() : nullptr;
    if (upgradeButton != nullptr && level < 3 && graph != nullptr && graph->maxUpgradeLevel > 1)
    {
        setUpgradeButtonVisible(true);
    }
    // The flag skips one drop and is cleared only here, after the mine bonus above has tested it.
    // Growth and the upgrade button are handled before this return, so they do not depend on the
    // drop.
    if (skipNextDrop)
    {
        skipNextDrop = false;
        return;
    }
    spawnPiles(at, resourceOf(productOf(builtKind)), descriptor.income, descriptor.income_resource_count);
}

void GBuildingNode::dropMineBonus(const krv::core::CVector3d& position)
{
    const GLevelGraph* graph = view != nullptr ? view->getGraph() : nullptr;
    if (graph == nullptr)
    {
        return;
    }
    if (graph->mineGoldBonus)
    {
        // Shifted so that the bonus does not lie on the main drop: a mine at (100, 200) drops at
        // (100, 190, 300), its gold at (110, 200, 320) and its stone at (120, 210, 340).
        spawnPiles(position + krv::core::CVector3d(10.0f, 10.0f, 20.0f), Resource::Gold, 1, 1);
    }
    if (graph->mineStoneBonus)
    {
        spawnPiles(position + krv::core::CVector3d(20.0f, 20.0f, 40.0f), Resource::Stone, 1, 1);
    }
}

void GBuildingNode::spawnPiles(const krv::core::CVector3d& position, Resource kind, krv::s32 amount,
                               krv::s32 count)
{
    if (view == nullptr)
    {
        return;
    }
    // A drop lays at most six piles; more come as further drops at the same place.
    for (krv::s32 left = count; left > 0; left -= MAX_PILES_PER_DROP)
    {
        GResourceDrop drop;
        drop.position = position;
        drop.kind = kind;
        drop.stateName = "mid";
        drop.amount = amount;
        // A count of 8 gives a drop of 6 and then one of 2, both with the same amount. A count of
        // zero or less lays nothing.
        drop.count = left < MAX_PILES_PER_DROP ? left : MAX_PILES_PER_DROP;
        view->spawnResourcePiles(drop);
    }
}

void GBuildingNode::dropProductNow()
{
    if (builtKind == KIND_BUILD_PLACE)
    {
        return;
    }
    const krv::core::CVector3d at = CBaseNode::getPosition();
    // Uses a fixed amount and pile count instead of the descriptor's income, and leaves the timer
    // and skipNextDrop alone.
    spawnPiles(at, resourceOf(productOf(builtKind)), 1, YELLOW_ITEM_PILES);
    if (builtKind == KIND_MINE)
    {
        dropMineBonus(at);
    }
}

} // namespace game
