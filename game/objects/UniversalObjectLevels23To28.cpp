// Pirates, prisons and gates of levels 23 to 28.

#include "engine/core/Logger.h"
#include "game/objects/AchivCounters.h"
#include "game/objects/LevelGraph.h"
#include "game/objects/LevelNodes.h"
#include "game/objects/LevelPoint.h"
#include "game/objects/ObjectLevel.h"
#include "game/objects/UniversalObjectNode.h"

namespace game
{
namespace
{

// The point the pirate of level 27 keeps closed until its first talk.
constexpr krv::s32 LEVEL27_GATE_POINT = 18;

} // namespace

// Puts a mark over the first object to visit next, for the gate and pirate talks below. An object
// that is missing or cannot be hit is left alone, so a player is not sent to something that does
// not respond.
void GUniversalObjectNode::pointTo(Kind kind) const
{
    GObjectNode* object = objectOfKind(kind);
    if (object == nullptr || !object->getCanBeHit())
    {
        return;
    }
    // A character that already shows its request bubble needs no mark to be found.
    krv::scene::CBaseNode* bubble = findDirectChild(object, "bubble");
    // An object with no bubble at all is treated like one whose bubble is hidden, and gets the
    // mark.
    if (bubble == nullptr || !bubble->isVisible())
    {
        setNodeVisible(findDirectChild(object, "mark"), true);
    }
}

// Adds one to ghostCount for the ghost of level 21 and for the opened prisons of level 27, so both
// feed the same total. Without a view or counters nothing is counted and the caller carries on.
void GUniversalObjectNode::countFreed()
{
    if (SAchivCounters* achievements = view != nullptr ? view->getAchievementCounters() : nullptr)
    {
        ++achievements->ghostCount;
    }
}

bool GUniversalObjectNode::doneLevel25Pirate(GPeopleNode*)
{
    playCue("2Set_Talk");
    // Zero gold means the price has not been asked yet. Gold, food and stone are requested
    // together, but this test reads gold alone, so the gold part has to come out nonzero for the
    // next visit to get past this block.
    if (descriptor.need_gold == 0)
    {
        scriptFlag = true;
        takePrice(PRICE_GOLD | PRICE_FOOD | PRICE_STONE);
        // The pirate's objective is completed for the talk and at once revealed again for the
        // payment. The cannon's objective appears along with it.
        markObjectiveDone(Kind::Level25Pirate);
        revealObjective(Kind::Level25Pirate);
        revealObjective(Kind::Level25Cannon);
        askForPrice();
        return true;
    }
    makeUnclickable();
    clearMarks();
    return false;
}

// The cannon works once: it stops taking clicks, plays its animation and finishes with false, with
// no stage or price to keep.
bool GUniversalObjectNode::doneLevel25Cannon(GPeopleNode*)
{
    makeUnclickable();
    play(child("image"), "work");
    return false;
}

// The pirate of level 26 asks for the ship's parts and a price; on the alternative level 1025 it
// sends for the recruits at every talk and never leaves play by itself.
bool GUniversalObjectNode::doneLevel26Pirate(GPeopleNode*)
{
    playCue("2Set_Talk");
    const krv::s32 level = levelNumber();
    // This level is handled before the price test and returns from its own block, so neither the
    // wood and gold price nor the ship's parts are set up here.
    if (level == 1025)
    {
        openDialogue("Level25_Pirate_arcade", "Hero", "Pirat");
        scriptFlag = true;
        descriptor.need_object_type = code(Kind::Recruit);
        descriptor.need_object_count = 4;
        markObjectiveDone(Kind::Level26Pirate);
        revealObjective(Kind::Recruit);
        const krv::core::CArray<GObjectNode*> recruits = objectsOfKind(Kind::Recruit, false);
        // The recruits found are made visible however many there are, while the request above is
        // for four. With fewer than four in the level the request could not be met from them
        // alone.
        for (krv::u32 i = 0; i < recruits.size(); ++i)
        {
            recruits[i]->setVisible(true);
        }
        hideSelf();
        // The pirate's node disappears and the "cap" child of the level's ship is shown. The child
        // belongs to the ship, so it is looked up from the level and not from this node.
        show(findDirectChild(levelChild("ship"), "cap"), true);
        closeMenu();
        return true;
    }
    // Wood, not gold, marks the first visit for this pirate. The price therefore needs a nonzero
    // wood part, or the next completion would repeat the talk.
    if (descriptor.need_wood == 0)
    {
        openDialogue("Level25_Pirate", "Hero", "Pirat");
        scriptFlag = true;
        takePrice(PRICE_WOOD | PRICE_GOLD);
        // Level 10025 replaces the wood part after takePrice has run, so the request shows 100
        // wood and the gold amount stays as it was set.
        if (level == 10025)
        {
            descriptor.need_wood = 100;
        }
        // The four parts are asked for on top of the wood and gold. Both conditions belong to the
        // same second visit, which then finishes the pirate.
        descriptor.need_object_type = code(Kind::Level26Part);
        descriptor.need_object_count = 4;
        workTime = 3000;
        descriptor.stage = 1;
        markObjectiveDone(Kind::Level26Pirate);
        revealObjective(Kind::Level26Pirate);
        revealObjective(Kind::Box);
        revealObjective(Kind::Level26Part);
        askForPrice();
        return true;
    }
    makeUnclickable();
    clearMarks();
    return false;
}

bool GUniversalObjectNode::doneLevel27Prison(GPeopleNode*)
{
    // On level 1024 the cell stays shown and nothing is added to the freed count. Elsewhere the
    // opening animation plays, the cell is hidden and countFreed runs. Both ways end with false,
    // so the prison is finished either way.
    if (levelNumber() != 1024)
    {
        playCue("2Set_Prisoner_Free");
        play(child("image"), "work");
        show(child("cell_hg"), false);
        countFreed();
    }
    else
    {
        show(child("cell_hg"), true);
    }
    makeUnclickable();
    return false;
}

bool GUniversalObjectNode::doneMainPrison(GPeopleNode*)
{
    playCue("2Set_Prisoner");
    // The first completion finds no gold price, sets one of gold and food, and stays in play. The
    // second opens the cell and finishes. A price without gold would send it back into this block.
    if (descriptor.need_gold == 0)
    {
        takePrice(PRICE_GOLD | PRICE_FOOD);
        descriptor.bonus_hero = 1;
        // The opening takes this long, whatever the configuration says.
        descriptor.working_time = 3000;
        // The length is kept in the descriptor and in the node's own workTime. Changing one
        // without the other would leave two different times for the same opening.
        workTime = 3000;
        closeMenu();
        markObjectiveDone(Kind::MainPrison);
        revealObjective(Kind::MainPrison);
        show(child("mark"), false);
        return true;
    }
    playCue("2Set_Prisoner_Free");
    makeUnclickable();
    play(child("image"), "work");
    show(child("cell_hg"), false);
    return false;
}

// The pirate of level 27 asks for five freed prisons and opens the way through its point. On level
// 1024 it hides at once but stays in play, blocking its point until the second talk.
bool GUniversalObjectNode::doneLevel27Pirate(GPeopleNode*)
{
    // The requested kind doubles as the memory of the first talk, which sets it to Level27Prison
    // below. The next completion lands here, says the closing words and finishes. A descriptor
    // that already asked for that kind at the start would skip the first talk and leave the gate
    // point closed.
    if (descriptor.need_object_type == code(Kind::Level27Prison))
    {
        openDialogue("Level24_1_Pirate", "Hero", "Pirat_8");
        hideSelf();
        makeUnclickable();
        markObjectiveDone(Kind::Level27Pirate);
        return false;
    }
    if (levelNumber() == 1024)
    {
        openDialogue("Level24_Pirate_arcade", "Hero", "Pirat_8");
        hideSelf();
    }
    else
    {
        openDialogue("Level24_Pirate", "Hero", "Pirat_8");
    }
    // From here on the check at the top of the method succeeds, so this assignment is what moves
    // the pirate on to his last talk.
    descriptor.need_object_type = code(Kind::Level27Prison);
    descriptor.need_object_count = 5;
    closeMenu();
    show(child("mark"), false);
    markObjectiveDone(Kind::Level27Pirate);
    revealObjective(Kind::Level27Prison);
    revealObjective(Kind::Level27Pirate);
    GLevelGraph* graph = view != nullptr ? view->getGraph() : nullptr;
    // The point is null when there is no view, no graph or no such point, and all three cases end
    // in the same warning. The talk still counts as done, but the way stays closed.
    if (GLevelPoint* point = graph != nullptr ? graph->getPoint(LEVEL27_GATE_POINT) : nullptr)
    {
        point->setFixedBlocked(false);
    }
    else
    {
        krv::core::logLine(krv::core::LogWarning, "%s: the level has no point %d to open",
                           getTemplateName().cStr(), static_cast<int>(LEVEL27_GATE_POINT));
    }
    return true;
}

bool GUniversalObjectNode::doneBigGates(GPeopleNode*)
{
    // start_dialog, not a price, tells the two visits apart here: this method never calls
    // takePrice. The flag is cleared in this block so that the next completion opens the gates.
    if (descriptor.start_dialog)
    {
        playCue("2Set_Talk");
        openDialogue("Level26_Pirate", "Hero", "Pirat");
        markObjectiveDone(Kind::BigGates);
        revealObjective(Kind::Rum);
        revealObjective(Kind::BigGates);
        askForPrice();
        scriptFlag = true;
        descriptor.start_dialog = false;
        // The point is blocked from the first talk on, and the small gates get a mark to show
        // where to go next.
        blocksPoint = true;
        pointTo(Kind::SmallGates);
        return true;
    }
    playCue("2Set_Door");
    openDialogue("Level26_2_Pirate", "Hero", "Pirat");
    markObjectiveDone(Kind::BigGates);
    hideSelf();
    makeUnclickable();
    // The rum is taken at the second visit, after the first one revealed it as an objective.
    removeItems(Item::Rum);
    return false;
}

bool GUniversalObjectNode::doneSmallGates(GPeopleNode*)
{
    playCue("2Set_Talk");
    if (descriptor.need_gold == 0)
    {
        openDialogue("Level26_1_Pirate", "Hero", "Pirat_6");
        scriptFlag = true;
        takePrice(PRICE_GOLD);
        // Level 10026 sets its own price after takePrice: 60 gold, plus 30 stone, which the call
        // above did not ask for. Both are in place before askForPrice.
        if (levelNumber() == 10026)
        {
            descriptor.need_gold = 60;
            descriptor.need_stone = 30;
        }
        askForPrice();
        play(child("bubble"), "close");
        return true;
    }
    makeUnclickable();
    play(child("image"), "work");
    // With the price paid, the second picture, the mark and the bubble are hidden, while "image"
    // plays its animation. Returning false then finishes the gates.
    for (const char* name : {"image2", "mark", "bubble"})
    {
        show(child(name), false);
    }
    return false;
}

bool GUniversalObjectNode::doneLevel23Pirate(GPeopleNode*)
{
    playCue("2Set_Talk");
    const bool alternative = levelNumber() == 1023;
    // The first talk clears start_dialog and blocks the point; the next completion goes past this
    // block, takes the items and finishes the pirate.
    if (descriptor.start_dialog)
    {
        if (alternative)
        {
            openDialogue("Level23_Pirate_arcade", "Hero", "Pirat_8");
            revealObjective(Kind::Box);
            revealObjective(Kind::Sword);
            // On level 1023 the request is written here: a sword and 15 wood. On the other levels
            // the descriptor's request is left as it is, and the vendor is marked instead.
            descriptor.need_object_type = code(Item::Sword);
            descriptor.need_wood = 15;
        }
        else
        {
            openDialogue("Level23_Pirate", "Hero", "Pirat_8");
            pointTo(Kind::Level23Vendor);
        }
        markObjectiveDone(Kind::Level23Pirate);
        revealObjective(Kind::Flag);
        revealObjective(Kind::Level23Pirate);
        askForPrice();
        scriptFlag = true;
        descriptor.start_dialog = false;
        blocksPoint = true;
        return true;
    }
    openDialogue(alternative ? "Level23_1_Pirate_arcade" : "Level23_2_Pirate", "Hero", "Pirat_8");
    markObjectiveDone(Kind::Level23Pirate);
    clearMarks();
    makeUnclickable();
    // These calls are not split by variant: flag and sword are both removed, though the sword is
    // set as the request on level 1023 only.
    removeItems(Item::Flag);
    removeItems(Item::Sword);
    return false;
}

// The vendor of level 23 also stands as the caveman of level 10029, whose words follow the depth
// of its picture, and as the native of the alternative level 38.
bool GUniversalObjectNode::doneLevel23Vendor(GPeopleNode*)
{
    // The row for this kind serves two templates. The flag is true for "23lvl_vendor", which
    // includes the caveman of level 10029, so the level number has to be checked as well before
    // choosing his words.
    const bool pirate = getTemplateName() == "23lvl_vendor";
    // The paid visit is tested first here: a nonzero gold price means it was asked before, so the
    // vendor hides and finishes. The rest of the method is the first visit.
    if (descriptor.need_gold != 0)
    {
        playCue(pirate ? "1Set_Talk" : "3Set_Talk");
        makeUnclickable();
        hideSelf();
        return false;
    }
    if (pirate && levelNumber() == 10029)
    {
        playCue("3Set_Talk");
        krv::scene::CBaseNode* image = child("image");
        if (image == nullptr)
        {
            krv::core::logLine(krv::core::LogWarning, "%s at %d: no \"image\" child to choose the words by",
                               getTemplateName().cStr(), static_cast<int>(pointIndex));
        }
        const krv::f32 depth = image != nullptr ? image->getPosition().z : 0.0f;
        // The depth is compared exactly: 8 picks the first text, 9 the second, and anything else,
        // such as 8.5 or the 0 used when the picture is missing, the third. Moving the picture in
        // depth therefore changes what he says.
        const char* key = depth == 8.0f   ? "Level29_1_Caveman"
                          : depth == 9.0f ? "Level29_2_Caveman"
                                          : "Level29_3_Caveman";
        openDialogue(key, "Hero", "caveman");
    }
    else if (pirate)
    {
        playCue("2Set_Vendor");
        openDialogue("Level23_1_Pirate", "Hero", "Pirat_4");
    }
    else
    {
        playCue("3Set_Talk");
        openDialogue("Level38_Aborigen_arcade", "Hero", "caveman");
    }
    scriptFlag = true;
    takePrice(PRICE_GOLD | PRICE_STONE);
    askForPrice();
    return true;
}

// The door opens once; clicks are turned off first and the false result finishes it.
bool GUniversalObjectNode::doneLevel28Door(GPeopleNode*)
{
    makeUnclickable();
    play(child("image"), "work_start");
    return false;
}

// The cannon of level 28: a talk and a price, then the lit fuse, whose phase ends in the shot.
bool GUniversalObjectNode::doneLevel28Cannon(GPeopleNode*)
{
    playCue("2Set_Talk");
    // Three completions run in order: zero gold starts the talk and sets the price, stage 0 lights
    // the fuse, and stage 1 fires. The first two return true so that the cannon is still in play
    // for the shot.
    if (descriptor.need_gold == 0)
    {
        openDialogue("Level27_Pirate", "Hero", "Pirat_3");
        markObjectiveDone(Kind::Level28Cannon);
        revealObjective(Kind::Level28Cannon);
        scriptFlag = true;
        takePrice(PRICE_GOLD);
        askForPrice();
        return true;
    }
    if (descriptor.stage == 0)
    {
        markObjectiveDone(Kind::Level28Cannon);
        revealObjective(Kind::Radiator);
        revealObjective(Kind::Teleport);
        show(child("fire"), true);
        // Clicks are off while the fuse burns, so the last completion comes from the end of the
        // phase and not from a new order. timerFinishSelf is the timer step in this kind's row.
        makeUnclickable();
        descriptor.stage = 1;
        clearMarks();
        blocksPoint = false;
        // The timer and the work time are set together for the fuse phase, after the stage has
        // moved to 1. With the stage still at 0, the end of the phase would light the fuse again.
        timer = 1.0f;
        workTime = 1000;
        closeMenu();
        return true;
    }
    playCue("2Set_Cannon");
    play(child("bullet"), "work");
    play(child("dust"), "work");
    show(child("fire"), false);
    return false;
}

// Connects the kinds to their handlers by column position; a repeated kind fails the
// static_assert. The number in a kind or template is no guide to the dialogue used:
// doneLevel27Pirate opens "Level24" texts and doneBigGates "Level26" ones.
std::span<const GUniversalObjectNode::SKindRow> GUniversalObjectNode::levels23To28Rows()
{
    using G = GUniversalObjectNode;
    // clang-format off
    static constexpr SKindRow rows[] = {
        // kind               set-up                  work start              frame step phase display timer step           completion             flags                      tooltip
        {Kind::Level25Pirate, nullptr,                nullptr,                nullptr,   nullptr,      nullptr,             &G::doneLevel25Pirate, REQUEST_MARK,              Income::None}, // "25lvl_pirate"
        {Kind::Level25Cannon, nullptr,                nullptr,                nullptr,   nullptr,      nullptr,             &G::doneLevel25Cannon, PLAIN,                     Income::None}, // "25lvl_cannon"
        {Kind::Level26Pirate, nullptr,                &G::startLevel26Pirate, nullptr,   nullptr,      nullptr,             &G::doneLevel26Pirate, REQUEST_MARK,              Income::None}, // "26lvl_pirate"
        {Kind::Level27Prison, &G::setUpLevel27Prison, nullptr,                nullptr,   nullptr,      nullptr,             &G::doneLevel27Prison, PLAIN,                     Income::None}, // "27lvl_prison"
        {Kind::MainPrison,    nullptr,                nullptr,                nullptr,   nullptr,      nullptr,             &G::doneMainPrison,    PLAIN,                     Income::None}, // "27lvl_main_prison"
        {Kind::Level27Pirate, &G::setUpLevel27Pirate, nullptr,                nullptr,   nullptr,      nullptr,             &G::doneLevel27Pirate, MARK_RESET,                Income::None}, // "27lvl_pirate"
        {Kind::BigGates,      nullptr,                nullptr,                nullptr,   nullptr,      nullptr,             &G::doneBigGates,      MARK_RESET,                Income::None}, // "24lvl_big_gates"
        {Kind::SmallGates,    nullptr,                nullptr,                nullptr,   nullptr,      nullptr,             &G::doneSmallGates,    MARK_RESET | REQUEST_MARK, Income::None}, // "24lvl_small_gates"
        {Kind::Level23Pirate, nullptr,                nullptr,                nullptr,   nullptr,      nullptr,             &G::doneLevel23Pirate, MARK_RESET,                Income::None}, // "23lvl_pirate"
        {Kind::Level23Vendor, &G::setUpVendor,        nullptr,                nullptr,   nullptr,      nullptr,             &G::doneLevel23Vendor, MARK_RESET | REQUEST_MARK, Income::None}, // "23lvl_vendor", "38lvl_vendor_arcade"
        {Kind::Level28Door,   nullptr,                nullptr,                nullptr,   nullptr,      nullptr,             &G::doneLevel28Door,   PLAIN,                     Income::None}, // "28lvl_door"
        {Kind::Level28Cannon, &G::setUpLevel28Cannon, nullptr,                nullptr,   nullptr,      &G::timerFinishSelf, &G::doneLevel28Cannon, REQUEST_MARK,              Income::None}, // "28lvl_cannon"
    };
    // clang-format on
    static_assert(uniqueKinds(rows));
    // The span points into a static array and so outlives the call.
    return rows;
}

} // namespace game
