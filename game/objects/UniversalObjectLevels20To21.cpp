// The pirate ship, the houses and the natives of levels 20 and 21.

#include "engine/core/Logger.h"
#include "game/level/AchivController.h"
#include "game/level/GamePlayScene.h"
#include "game/objects/UniversalObjectNode.h"

namespace game
{

// The first completion loads the cannon and sets its price; the second is its one shot.
bool GUniversalObjectNode::doneCannon(GPeopleNode*)
{
    const bool alternative = levelNumber() == 1020;
    if (descriptor.stage == 0)
    {
        descriptor.stage = 1;
        play(child("image"), "full");
        if (alternative)
        {
            descriptor.need_gold = 5;
            show(child("tab"), true);
        }
        else
        {
            descriptor.need_object_type = 135;
            descriptor.need_object_count = 1;
        }
        descriptor.people_count = 0;
        descriptor.need_metal = 0;
        descriptor.bonus_hero = 0;
        descriptor.prefix_text = "cast1_";
        closeMenu();
        if (scene != nullptr)
        {
            scene->addOwnedType(142);
        }
        return true;
    }
    if (scene != nullptr)
    {
        scene->removeInventoryItems(135, 1);
        scene->removeOwnedTypes(135, 1);
    }
    playCue("2Set_Cannon");
    play(child("bullet"), "work");
    play(child("dust"), "work");
    makeUnclickable();
    if (alternative)
    {
        play(child("tab"), "finish");
        playCue("Level_End");
        // Each cannon of the level has its own blast, named after the cannon's point.
        play(levelChild("blast"), krv::core::CString(pointIndex).cStr());
    }
    else
    {
        playCue("2Set_Bombardier2");
        if (GObjectNode* ship = objectOfKind(85))
        {
            ship->onWorkDone(nullptr);
        }
        show(child("fire"), false);
    }
    return false;
}

// Each hit shows the ship's next picture; the third sinks it and only then is it finished.
bool GUniversalObjectNode::doneShip(GPeopleNode*)
{
    ++descriptor.stage;
    play(child("image"), krv::core::CString(descriptor.stage).cStr());
    if (descriptor.stage != 4)
    {
        return true;
    }
    show(child("image/cannon"), false);
    timer = 0.0f;
    revealObjective(141);
    play(child("pirate"), "end");
    return false;
}

// The ship's hits break a house and set it burning; a worker's repair finishes it.
bool GUniversalObjectNode::doneLevel20House(GPeopleNode*)
{
    if (!blocksPoint)
    {
        ++descriptor.stage;
        if (descriptor.stage == 2)
        {
            play(child("image"), "break");
        }
        else if (descriptor.stage == 3)
        {
            for (const char* name : {"smoke", "smoke1", "fire"})
            {
                show(child(name), true);
            }
            blocksPoint = true;
        }
        return true;
    }
    if (GAchivController* achievements = scene != nullptr ? scene->getAchievementController() : nullptr)
    {
        ++achievements->repairCount;
    }
    playCue("1Set_Restore_Building");
    play(child("image"), "full");
    for (const char* name : {"smoke", "smoke1", "fire"})
    {
        show(child(name), false);
    }
    makeUnclickable();
    return false;
}

// The pirate of level 20 sells three cannonballs and then leaves play, still ending at once.
bool GUniversalObjectNode::doneLevel20Pirate(GPeopleNode*)
{
    playCue("2Set_Vendor");
    if (descriptor.need_gold == 0)
    {
        scriptFlag = true;
        takePrice(PRICE_GOLD);
        if (levelNumber() == 10020)
        {
            descriptor.need_gold = 20;
        }
        askForPrice();
        return true;
    }
    if (scene != nullptr)
    {
        scene->addOwnedType(136);
        scene->addOwnedType(135);
    }
    addItem(135);
    ++descriptor.stage;
    if (descriptor.stage == 3)
    {
        krv::core::logLine(krv::core::LogInfo, "DADADADAD");
        makeUnclickable();
        clearMarks();
        blocksPoint = false;
    }
    closeMenu();
    return true;
}

void GUniversalObjectNode::openHousesForRepair()
{
    const krv::core::CArray<GObjectNode*> houses = objectsOfKind(86, false);
    for (krv::u32 i = 0; i < houses.size(); ++i)
    {
        houses[i]->setCanBeHit(true);
        if (auto* house = dynamic_cast<GUniversalObjectNode*>(houses[i]))
        {
            house->setActive(true);
        }
    }
}

bool GUniversalObjectNode::doneLevel20Native(GPeopleNode*)
{
    playCue("1Set_Talk");
    if (descriptor.start_dialog && blocksPoint)
    {
        if (levelNumber() == 1020)
        {
            // Leaves play here, but its kind is not owned.
            openDialogue("Level20_Aborigen_arcade", "Hero", "aborigen");
            descriptor.need_object_count = 0;
            descriptor.need_object_type = 100;
            blocksPoint = false;
            if (scene != nullptr)
            {
                scene->updatePointBlocking();
            }
            hideSelf();
            markObjectiveDone(141);
            revealObjective(142);
            revealObjective(87);
            return true;
        }
        openDialogue("Level20_Aborigen", "Hero", "aborigen");
        closeMenu();
        show(child("mark"), false);
        scriptFlag = true;
        descriptor.start_dialog = false;
        markObjectiveDone(141);
        revealObjective(142);
        revealObjective(136);
        revealObjective(87);
        callOver(objectOfKind(136));
        return true;
    }
    if (descriptor.stage == 0)
    {
        openDialogue("Level20_0_Aborigen", "Hero", "aborigen");
        show(child("mark"), false);
        markObjectiveDone(141);
        revealObjective(86);
        revealObjective(141);
        openHousesForRepair();
        descriptor.need_object_type = 86;
        descriptor.need_object_count = 3;
        descriptor.stage = 1;
        closeMenu();
        blocksPoint = true;
        return true;
    }
    openDialogue("Level20_1_Aborigen", "Hero", "aborigen");
    show(child("mark"), false);
    hideSelf();
    makeUnclickable();
    markObjectiveDone(141);
    return false;
}

bool GUniversalObjectNode::doneLevel21Ghost(GPeopleNode*)
{
    playCue("2Set_Talk");
    if (descriptor.need_gold == 0)
    {
        openDialogue("Level21_Ghost", "Hero", "ghost3");
        scriptFlag = true;
        takePrice(PRICE_GOLD);
        markObjectiveDone(88);
        revealObjective(88);
        askForPrice();
        return true;
    }
    makeUnclickable();
    clearMarks();
    countFreed();
    return false;
}

// The totem first asks for three crystals and mana, then gives the hero the ghost form.
bool GUniversalObjectNode::doneTotem(GPeopleNode*)
{
    playCue("2Set_Totem");
    if (descriptor.stage == 0)
    {
        closeMenu();
        descriptor.stage = 1;
        play(child("image"), "full");
        descriptor.need_stone = 0;
        descriptor.need_gold = 0;
        descriptor.people_count = 0;
        descriptor.bonus_hero = 0;
        descriptor.need_object_type = 89;
        descriptor.need_object_count = 3;
        descriptor.need_mana = 30;
        show(child("bubble"), true);
        show(child("mark"), false);
        show(child("bubble/1"), false);
        show(child("bubble/2"), true);
        if (scene != nullptr)
        {
            scene->addOwnedType(228);
        }
        revealObjective(90);
        return true;
    }
    makeUnclickable();
    play(child("image"), "active");
    for (const char* name : {"1", "2", "3"})
    {
        show(child(name), true);
    }
    removeItems(89);
    if (scene != nullptr)
    {
        scene->removeOwnedTypes(89, 3);
        if (scene->countOwnedTypes(117) == 0)
        {
            revealObjective(117);
            revealObjective(1000);
        }
    }
    show(hudChild("hero_ghost_button"), true);
    clearMarks();
    announce("ghost");
    return false;
}

bool GUniversalObjectNode::doneLevel21Native(GPeopleNode*)
{
    playCue("1Set_Talk");
    if (levelNumber() != 1021)
    {
        openDialogue("Level21_Aborigen", "Hero", "aborigen");
        hideSelf();
        makeUnclickable();
        markObjectiveDone(114);
        revealObjective(89);
        revealObjective(228);
        return false;
    }
    if (descriptor.stage == 0)
    {
        openDialogue("Level21_Aborigen_arcade", "Hero", "aborigen");
        markObjectiveDone(114);
        revealObjective(86);
        revealObjective(114);
        descriptor.need_object_type = 86;
        descriptor.need_object_count = 4;
        descriptor.stage = 1;
        show(child("mark"), false);
        closeMenu();
        return true;
    }
    openDialogue("Level21_1_Aborigen_arcade", "Hero", "aborigen");
    markObjectiveDone(114);
    revealObjective(220);
    callOver(objectOfKind(220));
    if (scene != nullptr)
    {
        scene->addOwnedType(89);
    }
    addItem(89);
    hideSelf();
    return false;
}

GUniversalObjectNode::ScriptTable GUniversalObjectNode::levels20To21Scripts()
{
    static const SKindScript scripts[] = {
        {87, &GUniversalObjectNode::doneCannon},         {85, &GUniversalObjectNode::doneShip},
        {86, &GUniversalObjectNode::doneLevel20House},   {90, &GUniversalObjectNode::doneTotem},
        {136, &GUniversalObjectNode::doneLevel20Pirate}, {141, &GUniversalObjectNode::doneLevel20Native},
        {114, &GUniversalObjectNode::doneLevel21Native}, {88, &GUniversalObjectNode::doneLevel21Ghost},
    };
    return scripts;
}

} // namespace game
