// The scripts of levels 28 to 30: the fruit, the bridge and the dinosaurs of level 28, the horn
// and the dinosaur of level 29, the robot of level 30.

#include "game/objects/AchivCounters.h"
#include "game/objects/LevelNodes.h"
#include "game/objects/ObjectLevel.h"
#include "game/objects/UniversalObjectNode.h"

namespace game
{
namespace
{

// The red, blue and yellow flowers the dinosaur of level 1028 eats.
constexpr Item FLOWER_KINDS[] = {
    Item::RedFlower,
    Item::BlueFlower,
    Item::YellowFlower,
};

} // namespace

// Most of these kinds need little beyond a completion handler. The bridge and the dinosaurs of
// level 28 also have timer steps, because their scenes go on after the worker's visit. Columns are
// positional, and a duplicate kind is caught when compiling.
std::span<const GUniversalObjectNode::SKindRow> GUniversalObjectNode::levels28To30Rows()
{
    using G = GUniversalObjectNode;
    // clang-format off
    static constexpr SKindRow rows[] = {
        // kind               set-up                work start frame step phase display timer step              completion             flags                      tooltip
        {Kind::Horn,          nullptr,              nullptr,   nullptr,   nullptr,      nullptr,                &G::doneHorn,          PLAIN,                     Income::None}, // "29lvl_horn"
        {Kind::Sam,           &G::setUpSam,         nullptr,   nullptr,   nullptr,      nullptr,                &G::doneSam,           MARK_RESET,                Income::None}, // "30lvl_sam", "30lvl_sam_monolog"
        {Kind::Fruit,         nullptr,              nullptr,   nullptr,   nullptr,      nullptr,                &G::doneFruit,         PLAIN,                     Income::None}, // "28lvl_fruit"
        {Kind::Level28Bridge, &G::setUpStartTimer,  nullptr,   nullptr,   nullptr,      &G::timerLevel28Bridge, &G::doneLevel28Bridge, PLAIN,                     Income::None}, // "28lvl_bridge"
        {Kind::Level28Dino,   &G::setUpLevel28Dino, nullptr,   nullptr,   nullptr,      &G::timerLevel28Dino,   &G::doneLevel28Dino,   PLAIN,                     Income::None}, // "28lvl_dino"
        {Kind::Level29Dino,   &G::setUpLevel29Dino, nullptr,   nullptr,   nullptr,      nullptr,                &G::doneLevel29Dino,   MARK_RESET | REQUEST_MARK, Income::None}, // "29lvl_dino"
    };
    // clang-format on
    static_assert(uniqueKinds(rows));
    // Returning a view of the rows is sound because the array has static storage.
    return rows;
}

// Picking the fruit puts it in the inventory, from which doneLevel28Dino takes it at feeding. The
// aura and picture are hidden, and false ends the object, so it can be picked once.
bool GUniversalObjectNode::doneFruit(GPeopleNode*)
{
    makeUnclickable();
    addItem(Item::Fruit);
    show(child("aura"), false);
    show(child("image1"), false);
    return false;
}

// One worker visit runs the whole collapse: each step restarts the phase with CD_timer as its
// length, and the end of the phase finishes the bridge again for the next step.
bool GUniversalObjectNode::doneLevel28Bridge(GPeopleNode*)
{
    // Each case moves the stage on before returning true, so the next completion runs the
    // following step: rockets, collapse, talk, then the cave. Without that change a step would
    // repeat at the end of its own phase.
    switch (descriptor.stage)
    {
        case 0:
            descriptor.stage = 1;
            // Clicks are turned off at the first step, since the remaining steps are driven by
            // phases and need no visit.
            makeUnclickable();
            play(child("robo/rocket1"), "work");
            play(child("robo"), "finish");
            closeMenu();
            restartPhase();
            // The phase length is written after restartPhase in each of the three steps: 1000
            // here, then 1500 for the collapse and 1500 for the talk.
            descriptor.CD_timer = 1000;
            return true;
        case 1:
            descriptor.stage = 2;
            play(child("image"), "finish");
            play(child("dust"), "work");
            playCue("3Set_bridge_broken");
            restartPhase();
            descriptor.CD_timer = 1500;
            return true;
        case 2:
            playCue("3Set_Oldman3");
            openDialogue("Level28_Oldman", "Hero", "oldman");
            descriptor.stage = 3;
            restartPhase();
            descriptor.CD_timer = 1500;
            return true;
        case 3:
            openLevel28Cave();
            return false;
        default:
            return false;
    }
}

// The last step of the bridge's collapse. It plays the door's animation, reveals the next
// objectives and wakes one dinosaur. A missing door skips just its animation.
void GUniversalObjectNode::openLevel28Cave()
{
    if (GObjectNode* door = objectOfKind(Kind::Level19Door))
    {
        play(findDirectChild(door, "image"), "openclose");
    }
    play(child("image1"), "move");
    revealObjective(Kind::Level28Dino);
    revealObjective(Kind::Level19Door);
    // The view is tested in the loop condition, so without one the body does not run and the rest
    // of the scene still plays.
    for (krv::u32 i = 0; view != nullptr && i < view->getObjectCount(); ++i)
    {
        GObjectNode* dino = view->getObject(i);
        // Hidden dinosaurs are passed over and the loop stops at the first visible one. With the
        // first hidden and two more in sight, the second is woken and the third is left for later.
        if (dino != nullptr && dino->getObjectType() == Kind::Level28Dino && dino->isVisible())
        {
            play(findDirectChild(dino, "dino"), "open");
            show(findDirectChild(dino, "image"), true);
            // Reported as finished work with no worker. A dinosaur at stage 0 answers this in
            // doneLevel28Dino by starting its waking phase.
            dino->onWorkDone(nullptr);
            break;
        }
    }
    playCue("3Set_dino_idle");
}

// A dinosaur wakes in a phase of its own; fed, it eats in a short phase whose end the timer step
// continues.
bool GUniversalObjectNode::doneLevel28Dino(GPeopleNode*)
{
    // The first completion starts a waking phase of 2000 and moves the stage to 1, so the next one
    // is the feeding. Both feeding branches return true, leaving the dinosaur in play for its
    // timer step.
    if (descriptor.stage == 0)
    {
        descriptor.stage = 1;
        startPhase(2000);
        return true;
    }
    makeUnclickable();
    show(child("image"), false);
    closeMenu();
    startPhase(500);
    if (levelNumber() == 1028)
    {
        workTime = 200;
        openDialogue("Level28_1_Dino_arcade", "Dragon", "Dino4");
        show(child("flower"), true);
        // Three of each of the three colours are taken, nine flowers in all, from the inventory
        // and from the owned types alike.
        for (Item flower : FLOWER_KINDS)
        {
            removeSomeItems(flower, 3);
            removeOwned(flower, 3);
        }
        descriptor.need_object_type = code(Item::None);
        descriptor.need_object_count = 0;
        return true;
    }
    play(child("dino"), "finish");
    show(child("fr1"), true);
    show(child("fr2"), true);
    // The amount follows the request: if it asked for 3 fruit, 3 go from each record. The count is
    // read twice, so it must not be cleared before both calls.
    removeSomeItems(Item::Fruit, descriptor.need_object_count);
    removeOwned(Item::Fruit, descriptor.need_object_count);
    return true;
}

// The horn is hidden and put in the inventory; turnLevel29DinoHungry removes it when the dinosaur
// gets it back.
bool GUniversalObjectNode::doneHorn(GPeopleNode*)
{
    hideSelf();
    makeUnclickable();
    addItem(Item::Horn);
    return false;
}

// The dinosaur of level 29 is talked to, gets its horn back and is fed; the alternative level
// has the first two talks only.
bool GUniversalObjectNode::doneLevel29Dino(GPeopleNode*)
{
    const bool arcade = levelNumber() == 1029;
    // start_dialog and need_food together give the state. Set and zero is the first talk, cleared
    // and zero is the return of the horn, and nonzero food means the dinosaur has been fed. The
    // first talk clears the flag so the next completion moves on.
    if (descriptor.start_dialog && descriptor.need_food == 0)
    {
        descriptor.start_dialog = false;
        blocksPoint = true;
        playCue("3Set_Tricer_ghost");
        if (arcade)
        {
            openDialogue("Level29_Dino_arcade", "Dragon", "dino1");
            revealObjective(Kind::Egg);
        }
        else
        {
            openDialogue("Level29_Dino", "Ghost", "dino2");
        }
        markObjectiveDone(Kind::Level29Dino);
        revealObjective(Item::Horn);
        revealObjective(Kind::Level29Dino);
        show(child("mark"), false);
        krv::scene::CBaseNode* bubble = child("bubble");
        show(bubble, true);
        play(bubble, "close");
        closeMenu();
        return true;
    }
    if (descriptor.need_food == 0)
    {
        markObjectiveDone(Kind::Level29Dino);
        if (arcade)
        {
            // On level 1029 the story stops here. need_food is left at zero, and turning off
            // clicks and marks is what retires the dinosaur, as the result is still true.
            openDialogue("Level29_1_Dino_arcade", "Dragon", "dino1");
            closeMenu();
            makeUnclickable();
            clearMarks();
            return true;
        }
        turnLevel29DinoHungry();
        return true;
    }
    clearMarks();
    deactivate();
    makeUnclickable();
    startTutorialScene();
    // This raises the same ghostCount that countFreed does, by naming the field through a member
    // pointer.
    countAchievement(&SAchivCounters::ghostCount);
    closeMenu();
    return true;
}

// Switches the dinosaur from wanting its horn to wanting food: the item request is emptied, the
// food price set, and the bubble and picture changed to match.
void GUniversalObjectNode::turnLevel29DinoHungry()
{
    revealObjective(Kind::Level29Dino);
    playCue("3Set_Tricer_alive");
    openDialogue("Level29_1_Dino", "Ghost", "dino1");
    removeItems(Item::Horn);
    descriptor.need_object_type = code(Item::None);
    descriptor.need_object_count = 0;
    // The food price is borrowed from the first upgrade's price. It has to be nonzero, because
    // doneLevel29Dino recognises the feeding visit by it; with zero this talk would repeat.
    descriptor.need_food = descriptor.upgrade1_price.food;
    descriptor.ghost_object = false;
    descriptor.bonus_hero = 2;
    blocksPoint = true;
    // The two bones are children of the level, not of the dinosaur, so they are looked up there.
    show(levelChild("bone"), false);
    show(levelChild("bone1"), false);
    show(child("mark"), false);
    show(child("bubble/m1"), false);
    show(child("bubble/m2"), true);
    show(child("bubble/text1"), false);
    show(child("bubble/text2"), true);
    krv::scene::CBaseNode* bubble = child("bubble");
    show(bubble, true);
    play(bubble, "close");
    show(child("image"), false);
    show(child("image2"), true);
    closeMenu();
}

// The robot of level 30 asks for three crystals; brought, it hands over the key and leaves.
bool GUniversalObjectNode::doneSam(GPeopleNode*)
{
    krv::scene::CBaseNode* mark = child("mark");
    // The request needs three things: a "mark" child, stage 0 and level 30. If one is missing, the
    // robot goes straight to clearing its marks and showing the key, without asking for crystals.
    if (mark != nullptr && descriptor.stage == 0 && levelNumber() == 30)
    {
        show(mark, false);
        descriptor.need_object_type = code(Item::Crystal);
        descriptor.need_object_count = 3;
        descriptor.stage = 1;
        closeMenu();
        playCue("3Set_SAM");
        openDialogue("Level30_sam", "Hero", "robot");
        markObjectiveDone(Kind::Sam);
        revealObjective(Item::Crystal);
        revealObjective(Kind::Sam);
        revealObjective(Kind::Level19Door);
        return true;
    }
    clearMarks();
    makeUnclickable();
    // The key is already an object of the level and is just made visible; if there is none, the
    // robot still takes the crystals and finishes.
    if (GObjectNode* key = objectOfKind(Kind::Key))
    {
        key->setVisible(true);
    }
    removeItems(Item::Crystal);
    return false;
}

} // namespace game
