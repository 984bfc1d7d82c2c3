// The scripts of levels 31 to 33: flowers, big bees, hives and the super bees that ask for them,
// the doors under current, the holes, the conveyor and the full radiator.

#include "game/objects/AchivCounters.h"
#include "game/objects/LevelNodes.h"
#include "game/objects/ObjectLevel.h"
#include "game/objects/UniversalObjectNode.h"

namespace game
{
namespace
{

} // namespace

// The rows of levels 31 to 33. The level 31 robot has no completion handler: doneLevel31SuperBee
// sets it to work and its own start, phase and timer steps do the rest.
std::span<const GUniversalObjectNode::SKindRow> GUniversalObjectNode::levels31To33Rows()
{
    using G = GUniversalObjectNode;
    // clang-format off
    static constexpr SKindRow rows[] = {
        // kind                 set-up                work start             frame step phase display          timer step            completion               flags       tooltip
        {Kind::Level31Flower,   nullptr,              nullptr,               nullptr,   nullptr,               nullptr,              &G::doneBigFlower,       PLAIN,      Income::None}, // "31lvl_flower"
        {Kind::BigBee,          &G::setUpBigBee,      &G::startBigBee,       nullptr,   &G::phaseCooldownBar,  &G::timerQuestReplay, &G::doneBigBee,          PLAIN,      Income::None}, // "31lvl_big_bee"
        {Kind::Level32Hive,     nullptr,              nullptr,               nullptr,   nullptr,               nullptr,              &G::doneLevel32Hive,     PLAIN,      Income::None}, // "32lvl_hive"
        {Kind::Level33Conveyor, &G::setUpConveyor33,  nullptr,               nullptr,   nullptr,               &G::timerConveyor33,  &G::doneLevel33Conveyor, PLAIN,      Income::None}, // "33lvl_conv"
        {Kind::FullRadiator,    nullptr,              nullptr,               nullptr,   nullptr,               nullptr,              &G::doneFullRadiator,    PLAIN,      Income::None}, // "radiator_full"
        {Kind::Level33Door,     nullptr,              nullptr,               nullptr,   nullptr,               nullptr,              &G::doneLevel33Door,     PLAIN,      Income::None}, // "33lvl_door"
        {Kind::Level32Door,     nullptr,              nullptr,               nullptr,   nullptr,               nullptr,              &G::doneLevel32Door,     PLAIN,      Income::None}, // "32lvl_door"
        {Kind::Level33Hole,     &G::setUpLevel33Hole, nullptr,               nullptr,   nullptr,               nullptr,              &G::doneLevel33Hole,     PLAIN,      Income::None}, // "33lvl_hole"
        {Kind::Level32SuperBee, nullptr,              nullptr,               nullptr,   nullptr,               nullptr,              &G::doneLevel32SuperBee, MARK_RESET, Income::None}, // "32lvl_super_bee"
        {Kind::Level31SuperBee, nullptr,              nullptr,               nullptr,   nullptr,               nullptr,              &G::doneLevel31SuperBee, MARK_RESET, Income::None}, // "31lvl_super_bee"
        {Kind::Level31Robot,    &G::setUpLevel31Robo, &G::startLevel31Robot, nullptr,   &G::phaseLevel31Robot, &G::timerRobot,       nullptr,                 PLAIN,      Income::None}, // "31lvl_robo"
    };
    // clang-format on
    static_assert(uniqueKinds(rows));
    return rows;
}

// These flowers are the currency of several scripts: both super bees, the balloon and the frog ask
// for the item added here. The flower itself can be used once.
bool GUniversalObjectNode::doneBigFlower(GPeopleNode*)
{
    makeUnclickable();
    show(child("mid"), false);
    addItem(Item::Level31Flower);
    // The counter is chosen by a pointer to member, so countAchievement can serve any field of
    // SAchivCounters of that type.
    countAchievement(&SAchivCounters::bigFlowersCount);
    return false;
}

// The owned entries count the bees and hives finished before this one, so the last big bee sees
// two hives and four bees and the last hive one hive and five bees.
bool GUniversalObjectNode::doneBigBee(GPeopleNode*)
{
    playCue("3Set_Buzzing");
    playCue("3Set_Electric2");
    makeUnclickable();
    play(child("bee"), "move");
    show(child("electro"), false);
    // Only some bees have a separate beaten picture. The normal image is hidden only when there is
    // one to replace it.
    if (krv::scene::CBaseNode* beaten = child("image1"))
    {
        show(beaten, true);
        show(child("image"), false);
    }
    // The health bar and its timer are a pair: a bee without the bar leaves its timer alone.
    if (krv::scene::CBaseNode* health = child("health"))
    {
        show(health, false);
        show(child("image_health"), false);
        stopTimer();
    }
    // The super bee wakes after two hives and five bees. This bee is not counted yet, because the
    // common ending follows the return, so it looks for four others. The last test keeps levels
    // without that super bee out of the call.
    if (view != nullptr && view->countOwnedTypes(code(Kind::Level32Hive)) == 2 &&
        view->countOwnedTypes(code(Kind::BigBee)) == 4 && objectOfKind(Kind::Level32SuperBee) != nullptr)
    {
        wakeLevel32SuperBee();
    }
    return false;
}

bool GUniversalObjectNode::doneLevel32Hive(GPeopleNode*)
{
    makeUnclickable();
    play(child("image"), "finish");
    // The same goal seen from the hive's side: one earlier hive plus this one makes two, with five
    // bees already counted. Whichever falls last wakes the super bee, and a change to the totals
    // must be made in both handlers.
    if (view != nullptr && view->countOwnedTypes(code(Kind::Level32Hive)) == 1 &&
        view->countOwnedTypes(code(Kind::BigBee)) == 5)
    {
        wakeLevel32SuperBee();
    }
    return false;
}

// Second half of the pause begun in doneLevel32SuperBee, which makes the bee unclickable after its
// talk. It calls the bee over and lists it as an objective again.
void GUniversalObjectNode::wakeLevel32SuperBee()
{
    callOver(objectOfKind(Kind::Level32SuperBee));
    revealObjective(Kind::Level32SuperBee);
}

// The step is chosen by what the bee asks for, which each earlier step sets.
bool GUniversalObjectNode::doneLevel31SuperBee(GPeopleNode*)
{
    playCue("3Set_Buzzing");
    // The arcade variant skips the middle step: it goes from the talk straight to collecting five
    // flowers.
    const bool arcade = levelNumber() == 1031;
    // The demand for big bees is shared by the talk and the step after it, so start_dialog is
    // needed to tell them apart.
    if (descriptor.start_dialog && descriptor.need_object_type == code(Kind::BigBee))
    {
        closeMenu();
        blocksPoint = true;
        show(child("mark"), false);
        krv::scene::CBaseNode* bubble = child("bubble");
        show(bubble, true);
        play(bubble, "close");
        scriptFlag = true;
        descriptor.start_dialog = false;
        if (arcade)
        {
            descriptor.need_object_type = code(Item::Level31Flower);
            descriptor.need_object_count = 5;
            openDialogue("Level31_Bee_arcade", "Dragon", "Bee2");
        }
        else
        {
            openDialogue("Level31_Bee", "Dragon", "Bee2");
        }
        markObjectiveDone(Kind::Level31SuperBee);
        // Item and Kind are different types, so both sides are wrapped in SOwnedCode to give the
        // conditional one common type.
        revealObjective(arcade ? SOwnedCode(Item::Level31Flower) : SOwnedCode(Kind::BigBee));
        revealObjective(Kind::Level31SuperBee);
        return true;
    }
    // Reached only in the normal variant, once the big bees are beaten. The demand becomes three
    // flowers, which sends the next completion to the last step.
    if (descriptor.need_object_type == code(Kind::BigBee))
    {
        markObjectiveDone(Kind::Level31SuperBee);
        revealObjective(Item::Level31Flower);
        revealObjective(Kind::Level31SuperBee);
        revealObjective(Kind::Level31Robot);
        descriptor.need_object_type = code(Item::Level31Flower);
        descriptor.need_object_count = 3;
        show(child("mark"), false);
        show(child("bubble"), true);
        show(child("bubble/1"), false);
        show(child("bubble/2"), true);
        openDialogue("Level31_Robo", "Dragon", "Bee2");
        blocksPoint = true;
        closeMenu();
        return true;
    }
    // A demand that is neither bees nor flowers belongs to no step, so nothing is changed and the
    // common ending is left to run.
    if (descriptor.need_object_type != code(Item::Level31Flower))
    {
        return false;
    }
    removeItems(Item::Level31Flower);
    clearMarks();
    if (arcade)
    {
        playCue("3Set_Buzzing");
        show(child("nektar"), true);
        play(child("bee"), "work");
        play(this, "finish");
    }
    else
    {
        markObjectiveDone(Kind::Level31SuperBee);
        countAchievement(&SAchivCounters::roboCount);
        if (GObjectNode* robot = objectOfKind(Kind::Level31Robot))
        {
            // The robot is set to work directly by the script, with no person passed in, and only
            // if the level has one.
            robot->onWorkStart(nullptr);
        }
    }
    startTutorialScene();
    closeMenu();
    return true;
}

// Here the stage does track progress: 0 is the talk and 1 the ending. Both return true, so this
// bee never takes the common ending.
bool GUniversalObjectNode::doneLevel32SuperBee(GPeopleNode*)
{
    const bool arcade = levelNumber() == 1032;
    playCue("3Set_Buzzing");
    if (descriptor.stage == 0)
    {
        markObjectiveDone(Kind::Level32SuperBee);
        revealObjective(Kind::Level32Hive);
        revealObjective(Kind::BigBee);
        if (arcade)
        {
            openDialogue("Level32_Bee_arcade", "Dragon", "Bee1");
            // The arcade bee stays clickable and asks for ten flowers, so it can be completed
            // again without being woken.
            descriptor.need_object_type = code(Item::Level31Flower);
            descriptor.need_object_count = 10;
            show(child("bubble"), true);
            revealObjective(Item::Level31Flower);
            revealObjective(Kind::Level32SuperBee);
        }
        else
        {
            // Asleep until the bees and hives are beaten.
            openDialogue("Level32_Bee", "Dragon", "Bee2");
            // Only wakeLevel32SuperBee, called by the last big bee or hive, brings the bee back
            // for its second step.
            makeUnclickable();
        }
        show(child("mark"), false);
        descriptor.stage = 1;
        closeMenu();
        return true;
    }
    show(child("mark"), false);
    makeUnclickable();
    closeMenu();
    if (arcade)
    {
        removeItems(Item::Level31Flower);
        openDialogue("Level32_1_Bee_arcade", "Dragon", "Bee1");
        markObjectiveDone(Kind::Level32SuperBee);
    }
    else
    {
        openDialogue("Level32_1_Bee", "Dragon", "Bee1");
        // Only the normal variant closes with the scripted scene; the arcade one ends by taking
        // the flowers and closing its objective.
        startTutorialScene();
    }
    return true;
}

bool GUniversalObjectNode::doneLevel32Door(GPeopleNode*)
{
    playCue("2Set_Barrier");
    makeUnclickable();
    // Hiding the three current effects is what shows the door as switched off; its picture is not
    // changed.
    show(child("electro1"), false);
    show(child("electro2"), false);
    show(child("electro3"), false);
    return false;
}

// A hole of the alternative and heroic variants is blown up with a dynamite.
bool GUniversalObjectNode::doneLevel33Hole(GPeopleNode*)
{
    const krv::s32 level = levelNumber();
    makeUnclickable();
    play(child("image"), "finish");
    // Two separate tests: the robot counter goes up only on level number 10030, while the dynamite
    // is used on both 1033 and 10030. On other levels the hole just plays its finish.
    if (level == 10030)
    {
        countAchievement(&SAchivCounters::roboCount);
    }
    if (level == 1033 || level == 10030)
    {
        playCue("2Set_Boom");
        // One dynamite leaves both the carried items and the owned count, so the two stay in step.
        removeSomeItems(Item::Dynamite, 1);
        removeOwned(Item::Dynamite, 1);
        if (krv::scene::CBaseNode* salute = hudChild("building_salut"))
        {
            // The qualified call takes CBaseNode's own version, whatever a derived class
            // overrides. Only x and y are kept from it, since the depth is replaced by 1000 below.
            krv::core::CVector3d at = CBaseNode::getPosition();
            at.z = 1000.0f;
            salute->setPosition(at);
            play(salute, "work");
        }
    }
    return false;
}

bool GUniversalObjectNode::doneLevel33Conveyor(GPeopleNode*)
{
    stopNodeState(child("image"));
    stopNodeState(child("res1"));
    stopNodeState(child("res2"));
    play(child("light"), "off");
    play(child("light1"), "off");
    // The conveyor's row has a timer step, timerConveyor33. It is stopped together with the
    // animations so that it does not go on working for a halted belt.
    stopTimer();
    return false;
}

// Both the lamps and the current go out, where the level 32 door only loses its current.
bool GUniversalObjectNode::doneLevel33Door(GPeopleNode*)
{
    makeUnclickable();
    show(child("light"), false);
    show(child("light1"), false);
    show(child("electro1"), false);
    show(child("electro2"), false);
    return false;
}

bool GUniversalObjectNode::doneFullRadiator(GPeopleNode*)
{
    playCue("3Set_Electric2");
    makeUnclickable();
    // The opposite of the level 14 radiator: this one starts whole and is left broken, with its
    // light hidden.
    play(child("image"), "broken");
    show(child("light"), false);
    return false;
}

} // namespace game
