// The rows and scripts of kinds 192 to 226.

#include "engine/core/EngineServices.h"
#include "engine/core/Logger.h"
#include "engine/core/Random.h"
#include "game/objects/AchivCounters.h"
#include "game/objects/LevelNodes.h"
#include "game/objects/ObjectLevel.h"
#include "game/objects/ObjectSkillNode.h"
#include "game/objects/UniversalObjectNode.h"

namespace game
{
namespace
{

// The dragon's flight skill, whose row gives the chest's piles.
constexpr krv::s32 SKILL_DRAGON_FLIGHT = 6;
// The levelNumber() value that makes donePirate ask for gold and metal; every other level gets the
// wood, stone and gun price.
constexpr krv::s32 LEVEL_14_ARCADE = 1014;

void showMarks(GObjectNode* object)
{
    setNodeVisible(findDirectChild(object, "points"), true);
    setNodeVisible(findDirectChild(object, "active"), true);
}

// The recruit's dialogue keys and right speaker, by the recruit's number.
struct SRecruit
{
    // firstTalk is opened when the price is set and boarding after it is paid. Both talks use the
    // same speaker.
    const char* firstTalk;
    const char* boarding;
    const char* speaker;
};
// The order matters: doneRecruit picks a row by the depth of the "image" node less 5, so moving a
// row gives its lines to another recruit.
constexpr SRecruit RECRUITS[] = {
    {"Level25_1_Recruit", "Level25_11_Recruit", "Pirat_2"},
    {"Level25_2_Recruit", "Level25_22_Recruit", "Pirat_2"},
    {"Level25_3_Recruit", "Level25_33_Recruit", "Pirat_6"},
    {"Level25_4_Recruit", "Level25_44_Recruit", "Pirat_3"},
};

} // namespace

// The robot of level 40's alternative level: charged first, then loaded with three dynamite. It
// stays in play after both.
bool GUniversalObjectNode::doneArcadeRobot(GPeopleNode*)
{
    // The stage tells which completion this is. At stage 0 the robot is charged and its needs are
    // rewritten for the dynamite; at stage 1 the dynamite is used up. The stage then stays at 1,
    // and makeUnclickable is what closes the robot to further clicks.
    if (descriptor.stage == 0)
    {
        playCue("3Set_Robot_ready");
        play(child("image"), "full");
        play(child("light"), "on");
        // Both calls use the robot's own code, so the finished task has to be marked before the
        // same code is revealed again for the dynamite.
        markObjectiveDone(objectType);
        revealObjective(objectType);
        descriptor.need_food = 0;
        descriptor.need_gold = 0;
        // Setting the wanted type also puts checkNeeds to work: while the robot blocks its point,
        // each frame looks for three owned Dynamite.
        descriptor.need_object_type = code(Item::Dynamite);
        descriptor.need_object_count = 3;
        closeMenu();
        descriptor.stage = 1;
        return true;
    }
    if (descriptor.stage == 1)
    {
        closeMenu();
        countAchievement(&SAchivCounters::roboCount);
        show(child("dinamit"), true);
        playCue("3Set_Robot_alarm_1");
        // Dynamite is held both as an owned type and as inventory, so three are taken from each.
        // removeSomeItems leaves any beyond the third in the inventory.
        removeOwned(Item::Dynamite, 3);
        removeSomeItems(Item::Dynamite, 3);
        markObjectiveDone(objectType);
        revealObjective(objectType);
        makeUnclickable();
        startTutorialScene();
        return true;
    }
    return false;
}

// Passes the quest on to the Snake: every Gift leaves the inventory, the Snake's objective is
// revealed and the Snake is called over before the dialogue opens.
bool GUniversalObjectNode::doneSnakeWoman(GPeopleNode*)
{
    show(child("mark"), false);
    makeUnclickable();
    removeItems(Item::Gift);
    revealObjective(Kind::Snake);
    callOver(objectOfKind(Kind::Snake));
    playCue("3Set_Snake1");
    openDialogue("Level36_Snake_1_arcade", "Dragon", "snake_woman");
    return false;
}

// The chest the dragon's flight brought opens beside itself into piles of one of the four first
// resources, as many and as big as the flight skill's row says.
bool GUniversalObjectNode::doneDragonChest(GPeopleNode*)
{
    playCue("2Set_Door");
    play(templateChild("img"), "open");
    makeUnclickable();
    krv::core::CVector3d position = getPosition();
    // The shifted position is used twice, for the chest itself and as the place where the piles
    // are dropped.
    position.x -= 1.0f;
    setPosition(position);
    // The remainder is 0 to 3, so 7 would give 3. The cast relies on the first four Resource
    // values being the ones a chest may hold.
    const Resource resource =
        static_cast<Resource>(krv::CEngineServices::instance().getRandomGenerator()->next() % 4);
    GObjectSkillNode* flight = view != nullptr ? view->findSkillNode(SKILL_DRAGON_FLIGHT) : nullptr;
    if (flight != nullptr)
    {
        // The skill's income becomes the amount and its income_resource_count the number of piles.
        // Both are read when the chest opens, so the row in force at that moment counts.
        const SObjectDescriptor row = flight->getDescriptor();
        dropPiles(resource, row.income, row.income_resource_count, position);
    }
    else
    {
        krv::core::logLine(krv::core::LogWarning, "Dragon chest: no flight skill to size its piles");
    }
    // Played even when no skill was found, so the chest still finishes, only without piles.
    play(getTemplateRoot(), "finish");
    return false;
}

// The pirate sets its price at the first talk; after it is paid it leaves, and on level 27 it
// frees the teleport.
bool GUniversalObjectNode::donePirate(GPeopleNode*)
{
    playCue("2Set_Vendor");
    const bool level14 = levelNumber() == LEVEL_14_ARCADE;
    // Zero gold and zero wood mean that no price has been set yet. Each branch below sets one of
    // the two, 20 gold or 50 wood, and this is how the next completion is known to be the paid
    // one. A new price without either would repeat the first talk.
    if (descriptor.need_gold == 0 && descriptor.need_wood == 0)
    {
        if (level14)
        {
            openDialogue("Level14_Pirate_arcade", "Hero", "Pirat_2");
            descriptor.need_gold = 20;
            descriptor.need_metal = 12;
        }
        else
        {
            openDialogue("Level27_Pirate_arcade", "Hero", "Pirat_2");
            descriptor.need_wood = 50;
            descriptor.need_stone = 50;
            // Besides the resources, two Guns must be owned. The Gun objective is revealed along
            // with this so the player can see what is missing.
            descriptor.need_object_type = code(Kind::Gun);
            descriptor.need_object_count = 2;
            revealObjective(Kind::Gun);
        }
        scriptFlag = true;
        closeMenu();
        show(child("mark"), false);
        show(child("bubble"), true);
        markObjectiveDone(objectType);
        revealObjective(objectType);
        return true;
    }
    if (level14)
    {
        openDialogue("Level14_Pirate_1_arcade", "Hero", "Pirat_2");
    }
    else
    {
        openDialogue("Level27_Pirate_1_arcade", "Hero", "Pirat_2");
        // Only this branch makes the teleport clickable, while the Teleport objective below is
        // revealed on both levels.
        if (GObjectNode* teleport = objectOfKind(Kind::Teleport))
        {
            teleport->setCanBeHit(true);
        }
    }
    makeUnclickable();
    hideSelf();
    markObjectiveDone(objectType);
    revealObjective(Kind::Teleport);
    return false;
}

bool GUniversalObjectNode::doneLevel7Woman(GPeopleNode*)
{
    show(child("mark"), false);
    makeUnclickable();
    playCue("1Set_Talk");
    openDialogue("Level7_Woman", "Hero", "woman");
    revealObjective(Kind::AngryCow);
    showMarks(objectOfKind(Kind::CowQuestHayPlace));
    // With false, hay places that no longer block their point are included, so all of them get
    // their marks along with the cow quest's own place.
    const krv::core::CArray<GObjectNode*> places = objectsOfKind(Kind::HayPlace, false);
    for (krv::u32 i = 0; i < places.size(); ++i)
    {
        showMarks(places[i]);
    }
    return false;
}

// The altar of level 18: the crabs go and it asks for stone cast by the human; then it fills.
bool GUniversalObjectNode::doneLevel18Altar(GPeopleNode* worker)
{
    // The first completion swaps the food price for 15 stone, changes who may do the work through
    // bonus_hero and prefix_text, and returns true to keep the altar in play. The second
    // completion fills it.
    if (descriptor.stage == 0)
    {
        show(child("crab1"), false);
        show(child("crab2"), false);
        show(child("crab3"), false);
        descriptor.need_food = 0;
        descriptor.need_stone = 15;
        descriptor.stage = 1;
        descriptor.bonus_hero = 0;
        descriptor.prefix_text = "cast1_";
        addOwned(Item::Level18AltarFirstStep);
        closeMenu();
        // The "health" child tells whether this altar runs against a timer. Where it exists, both
        // of its nodes are hidden and the timer is stopped, so the countdown does not go on into
        // the second step.
        if (krv::scene::CBaseNode* health = child("health"))
        {
            show(health, false);
            show(child("image_health"), false);
            stopTimer();
        }
        return true;
    }
    // The shared altar script does the common part first, and its result is not used: this step
    // returns false whatever doneAltar reports.
    doneAltar(worker);
    play(child("wind"), "start");
    play(child("end_anim1"), "work");
    return false;
}

bool GUniversalObjectNode::doneLair(GPeopleNode*)
{
    show(child("hg"), true);
    makeUnclickable();
    return false;
}

bool GUniversalObjectNode::doneRadio(GPeopleNode*)
{
    play(child("image"), "work");
    return false;
}

// itemOf turns the object's kind into the item handed over, so the script names no item itself.
bool GUniversalObjectNode::doneKid(GPeopleNode*)
{
    playCue("3Set_Little_turt");
    addItem(itemOf(objectType));
    hideSelf();
    return false;
}

bool GUniversalObjectNode::doneArcadePrisoner(GPeopleNode*)
{
    playCue("2Set_Talk");
    show(child("hg"), false);
    makeUnclickable();
    return false;
}

// Four recruits share the template; the depth of the "image" their scene gives tells which one
// talks. The first talk sets the price, the talk after the payment sends the recruit aboard.
bool GUniversalObjectNode::doneRecruit(GPeopleNode*)
{
    playCue("2Set_Talk");
    const SRecruit* recruit = nullptr;
    if (krv::scene::CBaseNode* image = child("image"))
    {
        // Depths 5, 6, 7 and 8 stand for rows 0 to 3: a depth of 7 gives the third row, with
        // "Level25_3_Recruit" and "Pirat_6". Whole numbers this small are exact as floats, so the
        // equality test works, but a depth of 5.5 matches no row.
        const krv::f32 depth = image->getPosition().z;
        for (krv::s32 i = 0; i < 4; ++i)
        {
            if (depth == static_cast<krv::f32>(5 + i))
            {
                recruit = &RECRUITS[i];
            }
        }
    }
    // Only a warning: without a row the talks are skipped, but the price, the hiding and the
    // change on the ship still happen, so the level can go on.
    if (recruit == nullptr)
    {
        krv::core::logLine(krv::core::LogWarning, "%s at %d: no recruit is told by its \"image\"",
                           getTemplateName().cStr(), static_cast<int>(pointIndex));
    }
    // start_dialog separates the two completions. It is cleared here, so the next one, after 10
    // food and 20 gold are paid, goes on to the boarding part.
    if (descriptor.start_dialog)
    {
        descriptor.need_food = 10;
        descriptor.need_gold = 20;
        // The recruit has to hold its point while the price is open, and blocksPoint is also what
        // lets execute reset questEnded.
        blocksPoint = true;
        show(child("mark"), false);
        descriptor.start_dialog = false;
        if (recruit != nullptr)
        {
            openDialogue(recruit->firstTalk, "Hero", recruit->speaker);
        }
        closeMenu();
        return true;
    }
    if (recruit != nullptr)
    {
        openDialogue(recruit->boarding, "Hero", recruit->speaker);
    }
    hideSelf();
    if (krv::scene::CBaseNode* ship = levelChild("ship"))
    {
        // The ship's children are named after point numbers: a recruit from point 12 makes the
        // child "12" visible. A new recruit point needs a child of that name.
        show(findDirectChild(ship, krv::core::CString(pointIndex).cStr()), true);
    }
    return false;
}

bool GUniversalObjectNode::doneFirePlace(GPeopleNode*)
{
    playCue("1Set_Fire");
    // Four flowers are taken from the owned types, but every RedFlower leaves the inventory, even
    // if there are more than four.
    removeOwned(Item::RedFlower, 4);
    removeItems(Item::RedFlower);
    show(child("fire"), true);
    makeUnclickable();
    return false;
}

// Two talks told apart by the stage. The first gives up the point, reveals the Level21Native
// objective and returns true so that she remains for the second, which takes every Level21Crystal
// and hides her.
bool GUniversalObjectNode::doneLevel21Woman(GPeopleNode*)
{
    playCue("1Set_Talk");
    if (descriptor.stage == 0)
    {
        deactivate();
        refreshBlocking();
        descriptor.stage = 1;
        openDialogue("Level21_Woman", "Hero", "woman");
        show(child("mark"), false);
        makeUnclickable();
        markObjectiveDone(objectType);
        revealObjective(Kind::Level21Native);
        closeMenu();
        return true;
    }
    openDialogue("Level21_1_Woman", "Hero", "woman");
    markObjectiveDone(objectType);
    removeItems(Item::Level21Crystal);
    hideSelf();
    return false;
}

bool GUniversalObjectNode::doneCat37(GPeopleNode*)
{
    playCue("1Set_Get_Kitty");
    addItem(Item::Cat);
    hideSelf();
    return false;
}

// Every Key is taken, not just one. The object itself stays visible; only its mark and the "hg"
// and "bg" children are hidden.
bool GUniversalObjectNode::doneLevel39Prison(GPeopleNode*)
{
    playCue("3Set_Talk");
    removeItems(Item::Key);
    openDialogue("Level39_caveman", "Hero", "caveman");
    show(child("mark"), false);
    show(child("hg"), false);
    show(child("bg"), false);
    return false;
}

// The passport, the visa and the document: each an item of its own and one document collected.
bool GUniversalObjectNode::doneDocument(GPeopleNode* worker)
{
    doneItem(worker);
    // All three kinds add the same DocumentTaken code, so progress is told by how many are owned
    // and not by which were found.
    addOwned(Item::DocumentTaken);
    return false;
}

// Each row ties a kind to its handlers, and a null entry means that the kind has nothing to do at
// that moment; stepByKind and showPhase test for this before calling. A new kind needs one row
// with its columns in the order shown, and a kind entered twice fails the static_assert at compile
// time.
std::span<const GUniversalObjectNode::SKindRow> GUniversalObjectNode::highKindRows()
{
    using G = GUniversalObjectNode;
    // clang-format off
    static constexpr SKindRow rows[] = {
        // kind                set-up                 work start          frame step phase display         timer step            completion              flags                      tooltip
        {Kind::ArcadeRobot,    nullptr,               nullptr,            nullptr,   nullptr,              nullptr,              &G::doneArcadeRobot,    PLAIN,                     Income::None}, // "40lvl_robo_arcade"
        {Kind::Ball,           nullptr,               nullptr,            nullptr,   nullptr,              nullptr,              &G::doneItem,           PLAIN,                     Income::None}, // "38lvl_ball"
        {Kind::SnakeWoman,     nullptr,               nullptr,            nullptr,   nullptr,              nullptr,              &G::doneSnakeWoman,     PLAIN,                     Income::None}, // "36lvl_snake_woman"
        {Kind::DragonChest,    &G::setUpDragonChest,  nullptr,            nullptr,   nullptr,              nullptr,              &G::doneDragonChest,    INACTIVE,                  Income::None}, // "dragon_sunduk"
        {Kind::Pirate,         nullptr,               nullptr,            nullptr,   nullptr,              nullptr,              &G::donePirate,         MARK_RESET | REQUEST_MARK, Income::None}, // "14lvl_pirate"
        {Kind::Level7Woman,    nullptr,               nullptr,            nullptr,   nullptr,              nullptr,              &G::doneLevel7Woman,    PLAIN,                     Income::None}, // "7lvl_woman"
        {Kind::Level18Altar,   &G::setUpLevel18Altar, nullptr,            nullptr,   &G::phaseCooldownBar, &G::timerQuestReplay, &G::doneLevel18Altar,   PLAIN,                     Income::None}, // "18lvl_altar"
        {Kind::Lair,           nullptr,               nullptr,            nullptr,   nullptr,              nullptr,              &G::doneLair,           PLAIN,                     Income::None}, // "18lvl_lair"
        {Kind::Radio,          nullptr,               nullptr,            nullptr,   nullptr,              nullptr,              &G::doneRadio,          PLAIN,                     Income::None}, // "1015_radio"
        {Kind::Kid,            nullptr,               nullptr,            nullptr,   nullptr,              nullptr,              &G::doneKid,            INACTIVE,                  Income::None}, // "17lvl_kid"
        {Kind::ArcadePrisoner, nullptr,               nullptr,            nullptr,   nullptr,              nullptr,              &G::doneArcadePrisoner, PLAIN,                     Income::None}, // "19lvl_prisoner_arcade"
        {Kind::Recruit,        nullptr,               nullptr,            nullptr,   nullptr,              nullptr,              &G::doneRecruit,        REQUEST_MARK,              Income::None}, // "26lvl_recruit"
        {Kind::FirePlace,      nullptr,               &G::startFirePlace, nullptr,   nullptr,              nullptr,              &G::doneFirePlace,      PLAIN,                     Income::None}, // "22lvl_fire_place"
        {Kind::Level21Woman,   nullptr,               nullptr,            nullptr,   nullptr,              nullptr,              &G::doneLevel21Woman,   PLAIN,                     Income::None}, // "21lvl_woman"
        {Kind::Egg,            nullptr,               nullptr,            nullptr,   nullptr,              nullptr,              &G::doneItem,           PLAIN,                     Income::None}, // "29lvl_egg"
        {Kind::Level37Cat,     nullptr,               nullptr,            nullptr,   nullptr,              nullptr,              &G::doneCat37,          INACTIVE,                  Income::None}, // "37lvl_cat"
        {Kind::Level39Prison,  nullptr,               nullptr,            nullptr,   nullptr,              nullptr,              &G::doneLevel39Prison,  MARK_RESET,                Income::None}, // "39lvl_prison"
        {Kind::Passport,       nullptr,               nullptr,            nullptr,   nullptr,              nullptr,              &G::doneDocument,       PLAIN,                     Income::None}, // "34lvl_pasport"
        {Kind::Visa,           nullptr,               nullptr,            nullptr,   nullptr,              nullptr,              &G::doneDocument,       PLAIN,                     Income::None}, // "34lvl_visa"
        {Kind::Document,       nullptr,               nullptr,            nullptr,   nullptr,              nullptr,              &G::doneDocument,       PLAIN,                     Income::None}, // "34lvl_document"
        {Kind::Level18Turtle,  &G::setUpStartTimer,   nullptr,            nullptr,   nullptr,              &G::timerTurtle,      nullptr,                PLAIN,                     Income::None}, // "18lvl_turtle"
    };
    // clang-format on
    static_assert(uniqueKinds(rows));
    // The table is static, so the span stays valid after the return.
    return rows;
}

} // namespace game
