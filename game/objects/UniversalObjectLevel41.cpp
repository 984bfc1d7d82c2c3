// The scripts of level 41: the old man's machine, its robots, their crystals and the apparatus
// that turns the crystals against the machine.

#include <string>

#include "engine/core/Logger.h"
#include "engine/core/NameRegistry.h"
#include "game/objects/AchivCounters.h"
#include "game/objects/ObjectLevel.h"
#include "game/objects/UniversalObjectNode.h"

namespace game
{
namespace
{

// The apparatus has four crystal slots, "image1" to "image4".
constexpr krv::u32 CRYSTAL_SLOTS = 4;

} // namespace

std::span<const GUniversalObjectNode::SKindRow> GUniversalObjectNode::level41Rows()
{
    using G = GUniversalObjectNode;
    // clang-format off
    static constexpr SKindRow rows[] = {
        // kind               set-up               work start          frame step phase display timer step           completion              flags  tooltip
        {Kind::Level41Robot,  nullptr,             nullptr,            nullptr,   nullptr,      nullptr,             &G::doneLevel41Robot,   PLAIN, Income::None}, // "41lvl_robo"
        {Kind::Apparatus,     &G::setUpApparat,    &G::startApparatus, nullptr,   nullptr,      nullptr,             &G::doneApparatus,      PLAIN, Income::None}, // "41lvl_apparat"
        {Kind::Level41OldMan, &G::setUpLevel41Ded, nullptr,            nullptr,   nullptr,      &G::timerLevel41Ded, &G::doneLevel41OldMan,  PLAIN, Income::None}, // "41lvl_ded"
        {Kind::Crystal,       nullptr,             nullptr,            nullptr,   nullptr,      nullptr,             &G::doneLevel41Crystal, PLAIN, Income::None}, // "41lvl_crystal"
    };
    // clang-format on
    static_assert(uniqueKinds(rows));
    return rows;
}

// A robot cycles: hidden, sent into play, broken in its attack, then taken apart for its crystal
// (and, the first time, its glass), ready to be sent again.
bool GUniversalObjectNode::doneLevel41Robot(GPeopleNode*)
{
    if (!isVisible())
    {
        play(this, "move");
        setVisible(true);
        show(child("light"), true);
        return true;
    }
    if (descriptor.stage == 0)
    {
        if (view != nullptr && view->countOwnedTypes(code(Item::Level41OpeningShown)) == 0)
        {
            openDialogue("Level41_Hero_start", "Golem", "");
            view->addOwnedType(code(Item::Level41OpeningShown));
        }
        playCue("3Set_Robot_explosion");
        play(child("image"), "broken");
        krv::scene::CBaseNode* light = child("light");
        play(light, "off");
        show(light, false);
        descriptor.bonus_hero = 3;
        descriptor.need_gold = 10;
        descriptor.need_food = 0;
        descriptor.stage = 1;
        closeMenu();
        if (view != nullptr)
        {
            view->addOwnedType(code(Item::RobotBroken));
            GObjectNode* oldMan = objectOfKind(Kind::Level41OldMan);
            if (oldMan != nullptr &&
                view->countOwnedTypes(code(Item::RobotBroken)) == oldMan->getDescriptor().stage - 1)
            {
                play(levelChild("electro"), "close");
            }
        }
        return true;
    }
    playCue("3Set_Crystal");
    if (krv::scene::CBaseNode* glass = child("glass"))
    {
        // Renamed so that each robot gives its glass once.
        addOwned(Item::Glass);
        addItem(Item::Glass);
        glass->setName(krv::core::CNameId("glass1"));
        revealObjectiveAtFront(Kind::Apparatus);
        revealObjectiveAtFront(Kind::Apparatus);
        openDialogue("Level41_Hero", "Hero", "");
    }
    addOwned(Item::Crystal);
    countAchievement(&SAchivCounters::crystalCount);
    addItem(Item::Crystal);
    play(child("image"), "full");
    hideSelf();
    makeUnclickable();
    descriptor.bonus_hero = 1;
    descriptor.need_gold = 10;
    descriptor.need_food = 20;
    descriptor.stage = 0;
    countAchievement(&SAchivCounters::roboCount);
    return false;
}

// The apparatus first takes the glass, then each load of crystals empties its slots, raises its
// stage and what it asks for, and strikes the old man's machine.
bool GUniversalObjectNode::doneApparatus(GPeopleNode*)
{
    krv::scene::CBaseNode* glass = child("glass");
    if (glass == nullptr)
    {
        // Without the glass node the load of crystals still goes on, so that the level can end.
        krv::core::logLine(krv::core::LogWarning, "%s at %d: no \"glass\" child", getTemplateName().cStr(),
                           static_cast<int>(pointIndex));
    }
    if (glass != nullptr && !glass->isVisible())
    {
        markObjectiveDone(Kind::Apparatus);
        glass->setVisible(true);
        descriptor.need_object_type = code(Item::Crystal);
        descriptor.need_object_count = 2;
        removeItems(Item::Glass);
        removeOwned(Item::Glass, 1);
        workTime = 6000;
        closeMenu();
        return true;
    }
    playCue("3Set_Laser2");
    const krv::u32 stage = static_cast<krv::u32>(descriptor.stage);
    for (krv::u32 i = 1; i <= stage && i <= CRYSTAL_SLOTS; ++i)
    {
        const std::string slot = "image" + std::to_string(i);
        show(child((slot + "/crystal").c_str()), false);
        show(child((slot + "/aura").c_str()), false);
        show(child((slot + "/line").c_str()), false);
    }
    markObjectiveDone(Kind::Apparatus);
    removeOwned(Kind::Level41Robot, descriptor.need_object_count);
    removeOwned(Item::RobotBroken, descriptor.need_object_count);
    removeItems(Item::Crystal);
    removeOwned(Item::Crystal, descriptor.stage);
    play(child("line"), "stop");
    ++descriptor.stage;
    ++descriptor.need_object_count;
    if (GObjectNode* oldMan = objectOfKind(Kind::Level41OldMan))
    {
        oldMan->onWorkDone(nullptr);
    }
    closeMenu();
    return true;
}

// Each strike at the machine raises the old man's stage and sounds the alarm; the strike at stage
// 4 breaks the machine and ends the level with its scripted scene.
bool GUniversalObjectNode::doneLevel41OldMan(GPeopleNode*)
{
    if (descriptor.stage != 4)
    {
        blocksPoint = true;
        startPhase(1500);
        play(child("light"), "off");
        play(child("head"), "stop");
        play(child("head/eye"), "stop");
        ++descriptor.stage;
        if (krv::scene::CBaseNode* wave = child("wave"))
        {
            wave->setVisible(true);
            for (krv::u32 i = 0; i < wave->getChildCount(); ++i)
            {
                play(wave->getChild(i), "work");
            }
        }
        revealObjectiveAtFront(Kind::Apparatus);
        revealObjectiveAtFront(Kind::Level41Robot);
        revealObjectiveAtFront(Item::RobotBroken);
        playCue("3Set_Robot_alarm_1");
        playCue("3Set_Mvahaha");
        return true;
    }
    play(this, "stop");
    krv::scene::CBaseNode* head = child("head");
    play(head, "stop");
    show(head, false);
    show(child("light"), false);
    krv::scene::CBaseNode* brokenHead = child("head1");
    show(brokenHead, true);
    play(brokenHead, "broken");
    play(child("image"), "broken");
    krv::scene::CBaseNode* oldMan = child("oldman");
    show(oldMan, true);
    play(oldMan, "wait");
    playCue("3Set_Robot_explosion");
    startTutorialScene();
    return true;
}

bool GUniversalObjectNode::doneLevel41Crystal(GPeopleNode*)
{
    hideSelf();
    makeUnclickable();
    addItem(Item::Crystal);
    countAchievement(&SAchivCounters::crystalCount);
    return false;
}

} // namespace game
