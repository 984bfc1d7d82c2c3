// The scripts of levels 38 to 40: the bucket, the burning dam and the dinosaur, the lift with
// its lever and wheel, and the robots, the character, the caveman, the cannon and the dinosaur.

#include <cmath>
#include <limits>

#include "game/objects/AchivCounters.h"
#include "game/objects/LevelNodes.h"
#include "game/objects/ObjectLevel.h"
#include "game/objects/UniversalObjectNode.h"

namespace game
{
namespace
{

// The cannon's shots when its scene gives no "count".
constexpr krv::s32 DEFAULT_SHOTS = 3;

// The whole number of a depth read from a scene file, toward zero; a depth beyond the integers
// (or not a number) keeps to the nearest end instead of overflowing.
krv::s32 truncatedDepth(krv::f32 depth)
{
    if (std::isnan(depth))
    {
        return 0;
    }
    const double whole = std::trunc(static_cast<double>(depth));
    if (whole <= static_cast<double>(std::numeric_limits<krv::s32>::min()))
    {
        return std::numeric_limits<krv::s32>::min();
    }
    if (whole >= static_cast<double>(std::numeric_limits<krv::s32>::max()))
    {
        return std::numeric_limits<krv::s32>::max();
    }
    return static_cast<krv::s32>(whole);
}

} // namespace

bool GUniversalObjectNode::doneBucket(GPeopleNode* worker)
{
    doneItem(worker);
    show(objectOfKind(Kind::RiverPlace), true);
    return false;
}

// The full bucket puts the fire out; the empty one comes back while the river place still has
// water to give. The dam then asks for food, and that payment ends it.
bool GUniversalObjectNode::doneBurningDam(GPeopleNode*)
{
    if (descriptor.stage != 0)
    {
        hideSelf();
        return false;
    }
    addOwned(Item::Dam38FirstStep);
    descriptor.need_food = descriptor.upgrade1_price.food;
    descriptor.stage = 1;
    descriptor.need_object_type = code(Item::None);
    descriptor.need_object_count = 0;
    playCue("1Set_Fire");
    show(child("fire"), false);
    closeMenu();
    removeSomeItems(Item::FullBucket, 1);
    removeOwned(Item::FullBucket, 1);
    GObjectNode* river = objectOfKind(Kind::RiverPlace);
    if (river != nullptr && river->getDescriptor().stage < 3)
    {
        river->setVisible(true);
        addOwned(Item::EmptyBucket);
        addItem(Item::EmptyBucket);
    }
    return true;
}

bool GUniversalObjectNode::doneLevel38Dino(GPeopleNode*)
{
    playCue("3Set_dino_eat");
    if (getTemplateName() == "38lvl_dino")
    {
        play(child("image"), "stop");
        play(this, "move");
        startTutorialScene();
        deactivate();
        return true;
    }
    show(child("mark"), false);
    play(this, "stop");
    play(child("image"), "fast");
    show(child("ball"), true);
    markObjectiveDone(objectType);
    removeOwned(Item::Ball, 3);
    removeSomeItems(Item::Ball, 3);
    return false;
}

bool GUniversalObjectNode::doneLiftPart(GPeopleNode* worker)
{
    doneItem(worker);
    addOwned(Item::LiftPart);
    return false;
}

bool GUniversalObjectNode::doneLift(GPeopleNode*)
{
    if (descriptor.stage != 0)
    {
        startTutorialScene();
        closeMenu();
        return true;
    }
    // The four parts are fitted: the lift runs.
    descriptor.stage = 1;
    descriptor.need_object_type = code(Item::None);
    descriptor.need_object_count = 0;
    show(child("bubble"), false);
    markObjectiveDone(objectType);
    revealObjective(objectType);
    show(child("light_red"), false);
    show(child("light_green"), true);
    play(child("light_green"), "work");
    if (krv::scene::CBaseNode* image = child("image"))
    {
        for (krv::u32 i = 0; i < image->getChildCount(); ++i)
        {
            show(image->getChild(i), true);
        }
    }
    openDialogue("Level39_1_Hero", "Hero", "");
    closeMenu();
    return true;
}

bool GUniversalObjectNode::doneLevel40Robot(GPeopleNode*)
{
    if (getTemplateName() == "40lvl_robo")
    {
        addOwned(Item::Elastic);
        addItem(Item::Elastic);
    }
    else
    {
        addItem(Item::Wheel);
        addOwned(Item::LiftPart);
    }
    hideSelf();
    makeUnclickable();
    return false;
}

bool GUniversalObjectNode::doneLevel40Sam(GPeopleNode*)
{
    playCue("3Set_SAM");
    if (getTemplateName() == "40lvl_sam_arcade")
    {
        addOwned(Item::Dynamite);
        addOwned(Item::Level40CharacterArcade);
        addItem(Item::Dynamite);
    }
    else
    {
        addOwned(Item::Level40Character);
        addOwned(Item::Crystal);
        countAchievement(&SAchivCounters::crystalCount);
        addItem(Item::Crystal);
    }
    closeMenu();
    return true;
}

// The caveman asks for the elastic, then for wood, gold and stone, and at last arms the cannon.
bool GUniversalObjectNode::doneLevel40Caveman(GPeopleNode*)
{
    playCue("3Set_Talk");
    if (descriptor.stage == 0)
    {
        openDialogue("Level40_1_Caveman", "Hero", "caveman");
        markObjectiveDone(objectType);
        revealObjective(objectType);
        revealObjectiveAtFront(Item::Elastic);
        descriptor.need_object_type = code(Item::Elastic);
        descriptor.need_object_count = 1;
        descriptor.stage = 1;
        show(child("bubble"), true);
        show(child("mark"), false);
        closeMenu();
        return true;
    }
    if (descriptor.stage == 1)
    {
        markObjectiveDone(objectType);
        revealObjective(objectType);
        openDialogue("Level40_Caveman", "Hero", "caveman");
        blocksPoint = true;
        descriptor.need_wood = descriptor.upgrade1_price.wood;
        descriptor.need_gold = descriptor.upgrade1_price.gold;
        descriptor.need_stone = descriptor.upgrade1_price.stone;
        descriptor.need_object_type = code(Item::None);
        descriptor.need_object_count = 0;
        removeItems(Item::Elastic);
        removeOwned(Item::Elastic, 1);
        descriptor.stage = 2;
        show(child("bubble/1"), false);
        show(child("bubble/2"), true);
        show(child("mark"), false);
        show(child("bubble"), true);
        closeMenu();
        return true;
    }
    markObjectiveDone(objectType);
    hideSelf();
    makeUnclickable();
    if (GObjectNode* cannon = objectOfKind(Kind::Level40Cannon))
    {
        cannon->setCanBeHit(true);
        show(findDirectChild(cannon, "elastic"), true);
    }
    revealObjective(Item::Level40Character);
    revealObjective(Kind::Level40Cannon);
    return false;
}

// Each shot costs a crystal and counts one owned cannon entry; the shot that brings the count to
// the cannon's number of shots finishes the dinosaur. Its work start has counted the shot in
// stage, which names the robot it moves.
bool GUniversalObjectNode::doneLevel40Cannon(GPeopleNode*)
{
    removeSomeItems(Item::Crystal, 1);
    removeOwned(Item::Crystal, 1);
    addOwned(objectType);
    krv::s32 shots = DEFAULT_SHOTS;
    if (krv::scene::CBaseNode* count = child("count"))
    {
        shots = truncatedDepth(count->getPosition().z);
    }
    if (view != nullptr && view->countOwnedTypes(code(objectType)) == shots)
    {
        if (GObjectNode* dino = objectOfKind(Kind::Level40Dino))
        {
            dino->onWorkDone(nullptr);
        }
    }
    if (static_cast<krv::u32>(descriptor.stage) <= static_cast<krv::u32>(shots))
    {
        playCue("2Set_Boom");
        playCue("3Set_Robot_alarm_1");
        play(levelChild(krv::core::CString("robo") + krv::core::CString(descriptor.stage)), "move");
        countAchievement(&SAchivCounters::roboCount);
    }
    closeMenu();
    return true;
}

// The dinosaur of level 40 is finished three times: by the last shot (it talks and waits 150 ms),
// by the end of that phase (it flies off) and by the end of a 500 ms phase that its completion at
// stage 1 starts (the last words, then the common ending).
bool GUniversalObjectNode::doneLevel40Dino(GPeopleNode*)
{
    switch (descriptor.stage)
    {
        case 0:
            if (workTime == 0)
            {
                startPhase(150);
                playCue("1Set_Talk");
                deactivate();
                refreshBlocking();
                if (getTemplateName() == "40lvl_dino_arcade")
                {
                    openDialogue("Level40_Dino_arcade", "Dragon", "dino3");
                    markObjectiveDone(objectType);
                    revealObjective(Item::Dynamite);
                    revealObjective(Kind::ArcadeRobot);
                }
                else
                {
                    openDialogue("Level40_Dino", "Dragon", "dino3");
                    markObjectiveDone(objectType);
                    revealObjective(Kind::Level40Caveman);
                }
                return true;
            }
            playCue("3Set_Pterodactile");
            play(this, "work");
            show(child("mark"), false);
            makeUnclickable();
            descriptor.stage = 1;
            closeMenu();
            return true;
        case 1:
            revealObjective(objectType);
            startPhase(500);
            descriptor.stage = 2;
            return true;
        case 2:
            markObjectiveDone(objectType);
            openDialogue("Level40_1_Dino", "Dragon", "dino3");
            return false;
        default:
            return false;
    }
}

std::span<const GUniversalObjectNode::SKindRow> GUniversalObjectNode::levels38To40Rows()
{
    using G = GUniversalObjectNode;
    // clang-format off
    static constexpr SKindRow rows[] = {
        // kind                set-up               work start              frame step phase display timer step            completion              flags                      tooltip
        {Kind::Bucket,         nullptr,             nullptr,                nullptr,   nullptr,      nullptr,              &G::doneBucket,         PLAIN,                     Income::None}, // "38lvl_bucket"
        {Kind::BurningDam,     nullptr,             nullptr,                nullptr,   nullptr,      nullptr,              &G::doneBurningDam,     PLAIN,                     Income::None}, // "38lvl_dam"
        {Kind::Level38Dino,    &G::setUpStartTimer, nullptr,                nullptr,   nullptr,      &G::timerLevel38Dino, &G::doneLevel38Dino,    PLAIN,                     Income::None}, // "38lvl_dino", "38lvl_dino_arcade"
        {Kind::Lever,          nullptr,             nullptr,                nullptr,   nullptr,      nullptr,              &G::doneLiftPart,       PLAIN,                     Income::None}, // "39lvl_lever"
        {Kind::Wheel,          nullptr,             nullptr,                nullptr,   nullptr,      nullptr,              &G::doneLiftPart,       PLAIN,                     Income::None}, // "39lvl_wheel"
        {Kind::Lift,           nullptr,             nullptr,                nullptr,   nullptr,      &G::timerLift,        &G::doneLift,           PLAIN,                     Income::None}, // "39lvl_lift"
        {Kind::Level40Robot,   nullptr,             nullptr,                nullptr,   nullptr,      nullptr,              &G::doneLevel40Robot,   PLAIN,                     Income::None}, // "40lvl_robo", "39lvl_robo_arcade"
        {Kind::Level40Sam,     nullptr,             nullptr,                nullptr,   nullptr,      nullptr,              &G::doneLevel40Sam,     MARK_RESET | REQUEST_MARK, Income::None}, // "40lvl_sam", "40lvl_sam_arcade"
        {Kind::Level40Caveman, nullptr,             nullptr,                nullptr,   nullptr,      nullptr,              &G::doneLevel40Caveman, MARK_RESET | REQUEST_MARK, Income::None}, // "40lvl_caveman"
        {Kind::Level40Cannon,  nullptr,             &G::startLevel40Cannon, nullptr,   nullptr,      nullptr,              &G::doneLevel40Cannon,  PLAIN,                     Income::None}, // "40lvl_cannon"
        {Kind::Level40Dino,    nullptr,             nullptr,                nullptr,   nullptr,      &G::timerLevel40Dino, &G::doneLevel40Dino,    PLAIN,                     Income::None}, // "40lvl_dino", "40lvl_dino_arcade"
    };
    // clang-format on
    static_assert(uniqueKinds(rows));
    return rows;
}

} // namespace game
