// The ghosts and the sword quest of level 22: each ghost talks, asks for gold and the item it
// wants, and vanishes leaving the next item on its spot.

#include "game/level/AchivController.h"
#include "game/level/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/objects/UniversalObjectNode.h"

namespace game
{

void GUniversalObjectNode::setHeroicGhostPrice()
{
    if (levelNumber() == 10022)
    {
        descriptor.need_gold = 20;
    }
}

void GUniversalObjectNode::hideGhostSpot()
{
    show(levelChild(krv::core::CString("gh") + krv::core::CString(pointIndex)), false);
}

void GUniversalObjectNode::freeGhost(krv::s32 wantedItem, krv::s32 nextItem)
{
    clearMarks();
    play(child("image"), "work");
    makeUnclickable();
    hideGhostSpot();
    removeItems(wantedItem);
    if (nextItem != 100 && scene != nullptr)
    {
        show(scene->findObjectAtPoint(nextItem, pointIndex), true);
    }
}

// Uncovers whatever lies under it; with nothing there it pays a little gold instead.
bool GUniversalObjectNode::doneSwordPlace(GPeopleNode*)
{
    bool uncovered = false;
    for (krv::u32 i = 0; scene != nullptr && i < scene->getObjectCount(); ++i)
    {
        GObjectNode* object = scene->getObject(i);
        if (object != nullptr && object != this && object->getPointIndex() == pointIndex)
        {
            object->setVisible(true);
            uncovered = true;
        }
    }
    if (!uncovered)
    {
        dropPiles(2, 1, 5, dropPosition);
    }
    makeUnclickable();
    return false;
}

bool GUniversalObjectNode::doneGreenGhost(GPeopleNode*)
{
    playCue("2Set_Talk");
    if (!descriptor.start_dialog)
    {
        markObjectiveDone(126);
        freeGhost(127, 128);
        countAchievement(&GAchivController::ghostCount);
        return false;
    }
    setHeroicGhostPrice();
    openDialogue("Level22_2_Ghost", "Hero", "ghost2");
    markObjectiveDone(126);
    revealObjective(127);
    revealObjective(126);
    askForPrice();
    endFirstTalk();
    // The sword place opens for digging.
    runTimersOfKind(130);
    return true;
}

bool GUniversalObjectNode::doneBlueGhost(GPeopleNode*)
{
    playCue("2Set_Talk");
    if (!descriptor.start_dialog)
    {
        markObjectiveDone(125);
        freeGhost(128, 129);
        countAchievement(&GAchivController::ghostCount);
        return false;
    }
    setHeroicGhostPrice();
    openDialogue("Level22_1_Ghost", "Hero", "ghost3");
    markObjectiveDone(125);
    revealObjective(128);
    askForPrice();
    endFirstTalk();
    return true;
}

// The last ghost sets the flying cow going; on the alternative level it only points the way to
// the flowers and the fire place and vanishes at its first talk.
bool GUniversalObjectNode::doneRedGhost(GPeopleNode*)
{
    playCue("2Set_Talk");
    if (!descriptor.start_dialog)
    {
        openDialogue("Level22_3_Ghost", "Hero", "ghost1");
        markObjectiveDone(124);
        freeGhost(129, 100);
        if (GObjectNode* cow = objectOfKind(131))
        {
            cow->onWorkStart(nullptr);
        }
        revealObjective(131);
        countAchievement(&GAchivController::ghostCount);
        return false;
    }
    setHeroicGhostPrice();
    markObjectiveDone(124);
    revealObjective(129);
    if (levelNumber() == 1022)
    {
        closeMenu();
        setPositionZ(-500.0f);
        makeUnclickable();
        openDialogue("Level22_Ghost_arcade", "Hero", "ghost1");
        revealObjective(8);
        revealObjective(219);
        hideSelf();
        blocksPoint = false;
        if (scene != nullptr)
        {
            scene->updatePointBlocking();
        }
        hideGhostSpot();
        countAchievement(&GAchivController::ghostCount);
        return true;
    }
    openDialogue("Level22_Ghost", "Hero", "ghost1");
    askForPrice();
    endFirstTalk();
    return true;
}

bool GUniversalObjectNode::doneFlyingCow(GPeopleNode*)
{
    makeUnclickable();
    return false;
}

GUniversalObjectNode::ScriptTable GUniversalObjectNode::level22Scripts()
{
    static const SKindScript scripts[] = {
        {130, &GUniversalObjectNode::doneSwordPlace}, {126, &GUniversalObjectNode::doneGreenGhost},
        {125, &GUniversalObjectNode::doneBlueGhost},  {124, &GUniversalObjectNode::doneRedGhost},
        {131, &GUniversalObjectNode::doneFlyingCow},
    };
    return scripts;
}

} // namespace game
