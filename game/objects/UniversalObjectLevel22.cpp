// The ghosts and the sword quest of level 22: each ghost talks, asks for gold and the item it
// wants, and vanishes leaving the next item on its spot.

#include "game/objects/AchivCounters.h"
#include "game/objects/LevelGraph.h"
#include "game/objects/ObjectLevel.h"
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

void GUniversalObjectNode::freeGhost(Item wantedItem, Kind nextItem)
{
    clearMarks();
    play(child("image"), "work");
    makeUnclickable();
    hideGhostSpot();
    removeItems(wantedItem);
    if (nextItem != Kind::None && view != nullptr)
    {
        show(view->findObjectAtPoint(nextItem, pointIndex), true);
    }
}

// Uncovers whatever lies under it; with nothing there it pays a little gold instead.
bool GUniversalObjectNode::doneSwordPlace(GPeopleNode*)
{
    bool uncovered = false;
    for (krv::u32 i = 0; view != nullptr && i < view->getObjectCount(); ++i)
    {
        GObjectNode* object = view->getObject(i);
        if (object != nullptr && object != this && object->getPointIndex() == pointIndex)
        {
            object->setVisible(true);
            uncovered = true;
        }
    }
    if (!uncovered)
    {
        dropPiles(Resource::Gold, 1, 5, dropPosition);
    }
    makeUnclickable();
    return false;
}

bool GUniversalObjectNode::doneGreenGhost(GPeopleNode*)
{
    playCue("2Set_Talk");
    if (!descriptor.start_dialog)
    {
        markObjectiveDone(Kind::GreenGhost);
        freeGhost(Item::Sword, Kind::Map);
        countAchievement(&SAchivCounters::ghostCount);
        return false;
    }
    setHeroicGhostPrice();
    openDialogue("Level22_2_Ghost", "Hero", "ghost2");
    markObjectiveDone(Kind::GreenGhost);
    revealObjective(Kind::Sword);
    revealObjective(Kind::GreenGhost);
    askForPrice();
    endFirstTalk();
    // The sword place opens for digging.
    runTimersOfKind(Kind::SwordPlace);
    return true;
}

bool GUniversalObjectNode::doneBlueGhost(GPeopleNode*)
{
    playCue("2Set_Talk");
    if (!descriptor.start_dialog)
    {
        markObjectiveDone(Kind::BlueGhost);
        freeGhost(Item::Map, Kind::Gun);
        countAchievement(&SAchivCounters::ghostCount);
        return false;
    }
    setHeroicGhostPrice();
    openDialogue("Level22_1_Ghost", "Hero", "ghost3");
    markObjectiveDone(Kind::BlueGhost);
    revealObjective(Kind::Map);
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
        markObjectiveDone(Kind::RedGhost);
        freeGhost(Item::Gun, Kind::None);
        if (GObjectNode* cow = objectOfKind(Kind::FlyingCow))
        {
            cow->onWorkStart(nullptr);
        }
        revealObjective(Kind::FlyingCow);
        countAchievement(&SAchivCounters::ghostCount);
        return false;
    }
    setHeroicGhostPrice();
    markObjectiveDone(Kind::RedGhost);
    revealObjective(Kind::Gun);
    if (levelNumber() == 1022)
    {
        closeMenu();
        setPositionZ(-500.0f);
        makeUnclickable();
        openDialogue("Level22_Ghost_arcade", "Hero", "ghost1");
        revealObjective(Item::RedFlower);
        revealObjective(Kind::FirePlace);
        hideSelf();
        blocksPoint = false;
        if (view != nullptr)
        {
            view->updatePointBlocking();
        }
        hideGhostSpot();
        countAchievement(&SAchivCounters::ghostCount);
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

std::span<const GUniversalObjectNode::SKindRow> GUniversalObjectNode::level22Rows()
{
    using G = GUniversalObjectNode;
    // clang-format off
    static constexpr SKindRow rows[] = {
        // kind            set-up   work start           frame step phase display timer step           completion          flags                      tooltip
        {Kind::SwordPlace, nullptr, &G::startStonePlace, nullptr,   nullptr,      &G::timerStonePlace, &G::doneSwordPlace, PLAIN,                     Income::None}, // "22lvl_sword_place"
        {Kind::GreenGhost, nullptr, nullptr,             nullptr,   nullptr,      nullptr,             &G::doneGreenGhost, MARK_RESET | REQUEST_MARK, Income::None}, // "22lvl_green_ghost"
        {Kind::BlueGhost,  nullptr, nullptr,             nullptr,   nullptr,      nullptr,             &G::doneBlueGhost,  MARK_RESET | REQUEST_MARK, Income::None}, // "22lvl_blue_ghost"
        {Kind::RedGhost,   nullptr, nullptr,             nullptr,   nullptr,      nullptr,             &G::doneRedGhost,   MARK_RESET | REQUEST_MARK, Income::None}, // "22lvl_red_ghost"
        {Kind::FlyingCow,  nullptr, &G::startFlyingCow,  nullptr,   nullptr,      &G::timerFlyingCow,  &G::doneFlyingCow,  PLAIN,                     Income::None}, // "22lvl_fly_cow"
    };
    // clang-format on
    static_assert(uniqueKinds(rows));
    return rows;
}

} // namespace game
