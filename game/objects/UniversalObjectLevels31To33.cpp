// The scripts of levels 31 to 33: flowers, big bees, hives and the super bees that ask for them,
// the doors under current, the holes, the conveyor and the full radiator.

#include "game/level/AchivController.h"
#include "game/level/GamePlayScene.h"
#include "game/level/LevelNodes.h"
#include "game/objects/UniversalObjectNode.h"

namespace game
{
namespace
{

constexpr krv::s32 KIND_FULL_RADIATOR = 66;
constexpr krv::s32 KIND_DYNAMITE = 109;
constexpr krv::s32 KIND_FLOWER = 149;
constexpr krv::s32 KIND_BIG_BEE = 150;
constexpr krv::s32 KIND_ROBOT = 152;
constexpr krv::s32 KIND_HIVE = 153;
constexpr krv::s32 KIND_HOLE = 154;
constexpr krv::s32 KIND_CONVEYOR = 155;
constexpr krv::s32 KIND_LEVEL33_DOOR = 156;
constexpr krv::s32 KIND_LEVEL32_SUPER_BEE = 178;
constexpr krv::s32 KIND_LEVEL32_DOOR = 180;
constexpr krv::s32 KIND_LEVEL31_SUPER_BEE = 181;

} // namespace

GUniversalObjectNode::ScriptTable GUniversalObjectNode::levels31To33Scripts()
{
    static const SKindScript scripts[] = {
        {KIND_FLOWER, &GUniversalObjectNode::doneBigFlower},
        {KIND_BIG_BEE, &GUniversalObjectNode::doneBigBee},
        {KIND_HIVE, &GUniversalObjectNode::doneLevel32Hive},
        {KIND_CONVEYOR, &GUniversalObjectNode::doneLevel33Conveyor},
        {KIND_FULL_RADIATOR, &GUniversalObjectNode::doneFullRadiator},
        {KIND_LEVEL33_DOOR, &GUniversalObjectNode::doneLevel33Door},
        {KIND_LEVEL32_DOOR, &GUniversalObjectNode::doneLevel32Door},
        {KIND_HOLE, &GUniversalObjectNode::doneLevel33Hole},
        {KIND_LEVEL32_SUPER_BEE, &GUniversalObjectNode::doneLevel32SuperBee},
        {KIND_LEVEL31_SUPER_BEE, &GUniversalObjectNode::doneLevel31SuperBee},
    };
    return scripts;
}

bool GUniversalObjectNode::doneBigFlower(GPeopleNode*)
{
    makeUnclickable();
    show(child("mid"), false);
    addItem(KIND_FLOWER);
    countAchievement(&GAchivController::bigFlowersCount);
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
    if (krv::scene::CBaseNode* beaten = child("image1"))
    {
        show(beaten, true);
        show(child("image"), false);
    }
    if (krv::scene::CBaseNode* health = child("health"))
    {
        show(health, false);
        show(child("image_health"), false);
        stopTimer();
    }
    if (scene != nullptr && scene->countOwnedTypes(KIND_HIVE) == 2 &&
        scene->countOwnedTypes(KIND_BIG_BEE) == 4 && objectOfKind(KIND_LEVEL32_SUPER_BEE) != nullptr)
    {
        wakeLevel32SuperBee();
    }
    return false;
}

bool GUniversalObjectNode::doneLevel32Hive(GPeopleNode*)
{
    makeUnclickable();
    play(child("image"), "finish");
    if (scene != nullptr && scene->countOwnedTypes(KIND_HIVE) == 1 &&
        scene->countOwnedTypes(KIND_BIG_BEE) == 5)
    {
        wakeLevel32SuperBee();
    }
    return false;
}

void GUniversalObjectNode::wakeLevel32SuperBee()
{
    callOver(objectOfKind(KIND_LEVEL32_SUPER_BEE));
    revealObjective(KIND_LEVEL32_SUPER_BEE);
}

// The step is chosen by what the bee asks for, which each earlier step sets.
bool GUniversalObjectNode::doneLevel31SuperBee(GPeopleNode*)
{
    playCue("3Set_Buzzing");
    const bool arcade = levelNumber() == 1031;
    if (descriptor.start_dialog && descriptor.need_object_type == KIND_BIG_BEE)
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
            descriptor.need_object_type = KIND_FLOWER;
            descriptor.need_object_count = 5;
            openDialogue("Level31_Bee_arcade", "Dragon", "Bee2");
        }
        else
        {
            openDialogue("Level31_Bee", "Dragon", "Bee2");
        }
        markObjectiveDone(KIND_LEVEL31_SUPER_BEE);
        revealObjective(arcade ? KIND_FLOWER : KIND_BIG_BEE);
        revealObjective(KIND_LEVEL31_SUPER_BEE);
        return true;
    }
    if (descriptor.need_object_type == KIND_BIG_BEE)
    {
        markObjectiveDone(KIND_LEVEL31_SUPER_BEE);
        revealObjective(KIND_FLOWER);
        revealObjective(KIND_LEVEL31_SUPER_BEE);
        revealObjective(KIND_ROBOT);
        descriptor.need_object_type = KIND_FLOWER;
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
    if (descriptor.need_object_type != KIND_FLOWER)
    {
        return false;
    }
    removeItems(KIND_FLOWER);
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
        markObjectiveDone(KIND_LEVEL31_SUPER_BEE);
        countAchievement(&GAchivController::roboCount);
        if (GObjectNode* robot = objectOfKind(KIND_ROBOT))
        {
            robot->onWorkStart(nullptr);
        }
    }
    startTutorialScene();
    closeMenu();
    return true;
}

bool GUniversalObjectNode::doneLevel32SuperBee(GPeopleNode*)
{
    const bool arcade = levelNumber() == 1032;
    playCue("3Set_Buzzing");
    if (descriptor.stage == 0)
    {
        markObjectiveDone(KIND_LEVEL32_SUPER_BEE);
        revealObjective(KIND_HIVE);
        revealObjective(KIND_BIG_BEE);
        if (arcade)
        {
            openDialogue("Level32_Bee_arcade", "Dragon", "Bee1");
            descriptor.need_object_type = KIND_FLOWER;
            descriptor.need_object_count = 10;
            show(child("bubble"), true);
            revealObjective(KIND_FLOWER);
            revealObjective(KIND_LEVEL32_SUPER_BEE);
        }
        else
        {
            // Asleep until the bees and hives are beaten.
            openDialogue("Level32_Bee", "Dragon", "Bee2");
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
        removeItems(KIND_FLOWER);
        openDialogue("Level32_1_Bee_arcade", "Dragon", "Bee1");
        markObjectiveDone(KIND_LEVEL32_SUPER_BEE);
    }
    else
    {
        openDialogue("Level32_1_Bee", "Dragon", "Bee1");
        startTutorialScene();
    }
    return true;
}

bool GUniversalObjectNode::doneLevel32Door(GPeopleNode*)
{
    playCue("2Set_Barrier");
    makeUnclickable();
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
    if (level == 10030)
    {
        countAchievement(&GAchivController::roboCount);
    }
    if (level == 1033 || level == 10030)
    {
        playCue("2Set_Boom");
        removeSomeItems(KIND_DYNAMITE, 1);
        removeOwned(KIND_DYNAMITE, 1);
        if (krv::scene::CBaseNode* salute = hudChild("building_salut"))
        {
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
    stopTimer();
    return false;
}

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
    play(child("image"), "broken");
    show(child("light"), false);
    return false;
}

} // namespace game
