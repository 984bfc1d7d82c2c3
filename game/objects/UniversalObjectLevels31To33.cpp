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

} // namespace

GUniversalObjectNode::ScriptTable GUniversalObjectNode::levels31To33Scripts()
{
    static const SKindScript scripts[] = {
        {Kind::Level31Flower, &GUniversalObjectNode::doneBigFlower},
        {Kind::BigBee, &GUniversalObjectNode::doneBigBee},
        {Kind::Level32Hive, &GUniversalObjectNode::doneLevel32Hive},
        {Kind::Level33Conveyor, &GUniversalObjectNode::doneLevel33Conveyor},
        {Kind::FullRadiator, &GUniversalObjectNode::doneFullRadiator},
        {Kind::Level33Door, &GUniversalObjectNode::doneLevel33Door},
        {Kind::Level32Door, &GUniversalObjectNode::doneLevel32Door},
        {Kind::Level33Hole, &GUniversalObjectNode::doneLevel33Hole},
        {Kind::Level32SuperBee, &GUniversalObjectNode::doneLevel32SuperBee},
        {Kind::Level31SuperBee, &GUniversalObjectNode::doneLevel31SuperBee},
    };
    return scripts;
}

bool GUniversalObjectNode::doneBigFlower(GPeopleNode*)
{
    makeUnclickable();
    show(child("mid"), false);
    addItem(Item::Level31Flower);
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
    if (scene != nullptr && scene->countOwnedTypes(code(Kind::Level32Hive)) == 2 &&
        scene->countOwnedTypes(code(Kind::BigBee)) == 4 && objectOfKind(Kind::Level32SuperBee) != nullptr)
    {
        wakeLevel32SuperBee();
    }
    return false;
}

bool GUniversalObjectNode::doneLevel32Hive(GPeopleNode*)
{
    makeUnclickable();
    play(child("image"), "finish");
    if (scene != nullptr && scene->countOwnedTypes(code(Kind::Level32Hive)) == 1 &&
        scene->countOwnedTypes(code(Kind::BigBee)) == 5)
    {
        wakeLevel32SuperBee();
    }
    return false;
}

void GUniversalObjectNode::wakeLevel32SuperBee()
{
    callOver(objectOfKind(Kind::Level32SuperBee));
    revealObjective(Kind::Level32SuperBee);
}

// The step is chosen by what the bee asks for, which each earlier step sets.
bool GUniversalObjectNode::doneLevel31SuperBee(GPeopleNode*)
{
    playCue("3Set_Buzzing");
    const bool arcade = levelNumber() == 1031;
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
        revealObjective(arcade ? SOwnedCode(Item::Level31Flower) : SOwnedCode(Kind::BigBee));
        revealObjective(Kind::Level31SuperBee);
        return true;
    }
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
        countAchievement(&GAchivController::roboCount);
        if (GObjectNode* robot = objectOfKind(Kind::Level31Robot))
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
        markObjectiveDone(Kind::Level32SuperBee);
        revealObjective(Kind::Level32Hive);
        revealObjective(Kind::BigBee);
        if (arcade)
        {
            openDialogue("Level32_Bee_arcade", "Dragon", "Bee1");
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
        removeSomeItems(Item::Dynamite, 1);
        removeOwned(Item::Dynamite, 1);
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
