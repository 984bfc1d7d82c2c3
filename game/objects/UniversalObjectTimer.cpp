// The activation steps by kind: the level characters first, then the mark reset and the props
// (UniversalObjectTimerProps.cpp).

#include "engine/core/EngineServices.h"
#include "engine/core/Logger.h"
#include "engine/core/Random.h"
#include "game/objects/LevelGraph.h"
#include "game/objects/LevelNodes.h"
#include "game/objects/LevelPoint.h"
#include "game/objects/ObjectLevel.h"
#include "game/objects/UniversalObjectNode.h"

namespace game
{
namespace
{

// The dinosaur of level 28 frees this point once it has eaten.
constexpr krv::s32 DINO_POINT = 21;
// The cow's patience runs out once the level has run this long.
constexpr krv::u32 COW_PATIENCE_TEST_MS = 189000;
// The robot's countdown before the quest is lost.
constexpr krv::s32 ROBOT_COUNTDOWN_MS = 210000;
// Compared with workTime, which holds the length of a phase and not the time elapsed, so a phase
// must be started with exactly this value to be recognised.
constexpr krv::s32 ROBOT_FIRST_ALARM_MS = 90000;

} // namespace

// Finds the step for the kind through its table row and calls it as a member pointer. A kind
// without a row or a step goes straight to the mark reset test.
void GUniversalObjectNode::onTimer()
{
    // A step that returns true ends the activation step, so that the mark reset does not follow.
    const SKindRow* row = rowOf(objectType);
    if (row != nullptr && row->timer != nullptr && (this->*row->timer)())
    {
        return;
    }
    // The kind is read again: a step may have changed it.
    if (kindHas(objectType, MARK_RESET))
    {
        resetMark();
    }
}

// ---- Small steps every table uses ----

void GUniversalObjectNode::startPhase(krv::s32 lengthMs)
{
    // workTime keeps the length after the phase ends, and several steps below read it to tell
    // which phase has just finished. Changing a length therefore means changing the comparison
    // that goes with it.
    timer = 1.0f;
    workTime = lengthMs;
}

void GUniversalObjectNode::restartPhase()
{
    // workTime is left alone, so the phase repeats with the length it had before.
    timer = 1.0f;
}

void GUniversalObjectNode::stopTimer()
{
    // Only the timer is cleared. A step that must also forget which phase it was in sets workTime
    // to 0 itself.
    timer = 0.0f;
}

void GUniversalObjectNode::deactivate()
{
    blocksPoint = false;
}

void GUniversalObjectNode::refreshBlocking()
{
    if (view != nullptr)
    {
        view->updatePointBlocking();
    }
}

void GUniversalObjectNode::openQuestReplay()
{
    if (view != nullptr)
    {
        view->openQuestReplay();
    }
}

krv::u32 GUniversalObjectNode::randomBelow(krv::u32 count)
{
    krv::core::CRandomGenerator* random = krv::CEngineServices::instance().getRandomGenerator();
    // Gives 0 to count - 1. A missing generator or a count of 0 gives 0, and the count test comes
    // before the modulo, which would otherwise divide by zero.
    return random != nullptr && count != 0 ? random->next() % count : 0;
}

void GUniversalObjectNode::playOldManMumble()
{
    static const char* const mumbles[] = {"3Set_Oldman1", "3Set_Oldman2", "3Set_Oldman3"};
    playCue(mumbles[randomBelow(3)]);
}

// Finishes at most count objects in list order: with five objects and a count of 2, the first two
// are finished. A count of zero or less finishes none.
void GUniversalObjectNode::finishObjectsOfKind(Kind kind, krv::s32 count)
{
    krv::core::CArray<GObjectNode*> objects = objectsOfKind(kind, false);
    for (krv::u32 i = 0; i < objects.size() && static_cast<krv::s32>(i) < count; ++i)
    {
        objects[i]->onWorkDone(nullptr);
    }
}

// ---- The level characters ----

bool GUniversalObjectNode::timerLevel41Ded()
{
    // The step runs twice. The first time it talks, clears start_dialog and starts a 3000 ms
    // phase; when that ends, the code below does the actual work. Returning true keeps the mark
    // reset from following the dialogue.
    if (descriptor.start_dialog)
    {
        startPhase(3000);
        descriptor.start_dialog = false;
        playCue("3Set_Mvahaha");
        openDialogue("Level41_Ded", "Hero", "oldman");
        revealObjectiveAtFront(Kind::Level41Robot);
        revealObjectiveAtFront(Item::RobotBroken);
        return true;
    }
    play(levelChild("electro"), "open");
    // The stage serves as a number here: it is how many robots get finished.
    finishObjectsOfKind(Kind::Level41Robot, descriptor.stage);
    playCue("3Set_Robot_alarm_2");
    if (krv::scene::CBaseNode* wave = child("wave"))
    {
        wave->setVisible(false);
        for (krv::u32 i = 0; i < wave->getChildCount(); ++i)
        {
            play(wave->getChild(i), "stop");
        }
    }
    play(child("light"), "on");
    deactivate();
    stopTimer();
    return false;
}

bool GUniversalObjectNode::timerLevel34Ded()
{
    if (descriptor.stage == 0)
    {
        playCue("3Set_Oldman1");
        openDialogue("Level34_Ded", "Hero", "oldman");
        startPhase(7000);
        descriptor.stage = 1;
    }
    else
    {
        // The 7000 ms length set with the first dialogue is kept, so the mumbling repeats at that
        // interval.
        restartPhase();
        playOldManMumble();
    }
    return false;
}

bool GUniversalObjectNode::timerLevel38Dino()
{
    const bool story = getTemplateName() == "38lvl_dino";
    // The first run opens the dialogue, stops the timer and moves to stage 1. If the timer is
    // started again, the story object finishes its work, while the other variant does nothing
    // more.
    if (descriptor.stage != 0)
    {
        if (story)
        {
            onWorkDone(nullptr);
        }
        return false;
    }
    stopTimer();
    playCue("3Set_dino_eat");
    descriptor.stage = 1;
    if (story)
    {
        openDialogue("Level38_Dino", "Dragon", "dino4");
        markObjectiveDone(Kind::Level38Dino);
        revealObjective(Item::Dam38FirstStep);
        revealObjective(Kind::BurningDam);
        revealObjective(Kind::Level38Dino);
    }
    else
    {
        workTime = 0;
        openDialogue("Level38_Dino_arcade", "Dragon", "dino4");
        markObjectiveDone(Kind::Level38Dino);
        revealObjective(Item::Ball);
        revealObjective(Kind::Level38Dino);
    }
    return false;
}

bool GUniversalObjectNode::timerTurtle()
{
    stopTimer();
    // Levels 18 and 10018 share one dialogue and set of objectives. On a level not listed here the
    // step just stops the timer.
    const krv::s32 level = levelNumber();
    if (level == 18 || level == 10018)
    {
        openDialogue("Level18_Turt", "Hero", "turt_old");
        revealObjective(Item::Level18AltarFirstStep);
        revealObjective(Kind::Level18Altar);
        revealObjective(Kind::Lair);
    }
    else if (level == 1018)
    {
        openDialogue("Level18_Turt_arcade", "Hero", "turt_old");
        revealObjective(Kind::Level18Altar);
    }
    else if (level == 1017)
    {
        openDialogue("Level17_Turt", "Hero", "turt_old");
        revealObjective(Kind::Kid);
    }
    return false;
}

bool GUniversalObjectNode::timerLevel40Dino()
{
    stopTimer();
    onWorkDone(nullptr);
    return false;
}

bool GUniversalObjectNode::timerLevel28Bridge()
{
    // The step does not change the stage itself: it keeps mumbling until the stage is set
    // elsewhere, and then finishes the work.
    if (descriptor.stage == 0)
    {
        playOldManMumble();
        restartPhase();
    }
    else
    {
        stopTimer();
        onWorkDone(nullptr);
    }
    return false;
}

bool GUniversalObjectNode::timerLift()
{
    // The needed type doubles as the sign that this step has already run, since it is set to
    // LiftPart below. A second run would repeat the dialogue and the objectives.
    if (descriptor.need_object_type == code(Item::LiftPart))
    {
        return false;
    }
    deactivate();
    play(child("light_red"), "work");
    descriptor.need_object_type = code(Item::LiftPart);
    descriptor.need_object_count = 4;
    krv::core::CArray<GObjectNode*> places = objectsOfKind(Kind::SwordPlace, false);
    for (krv::u32 i = 0; i < places.size(); ++i)
    {
        show(findDirectChild(places[i], "zone"), true);
    }
    revealObjective(Item::LiftPart);
    revealObjective(Kind::Lift);
    show(child("bubble/1"), false);
    show(child("bubble/2"), true);
    openDialogue("Level39_Hero", "Hero", "");
    return false;
}

bool GUniversalObjectNode::timerRobot()
{
    // The phases follow one another through workTime and stage. A run with length 90000 clears the
    // need and starts a 3000 ms alarm; the next run finds stage 0, shows the health bar and starts
    // 210000 ms; the run after that opens the quest replay.
    if (descriptor.need_object_type == code(Kind::BigBee) || workTime == ROBOT_FIRST_ALARM_MS)
    {
        playCue("3Set_Robot_alarm_1");
        play(this, "move");
        descriptor.need_object_type = code(Item::None);
        descriptor.need_object_count = 0;
        startPhase(3000);
    }
    else if (descriptor.stage == 0)
    {
        playCue("3Set_Robot_alarm_2");
        descriptor.stage = 1;
        // The timer is stopped before the health bar is looked up, so without that child no
        // countdown starts. Stopping it after startPhase would cancel the countdown.
        stopTimer();
        deactivate();
        if (krv::scene::CBaseNode* health = child("health"))
        {
            health->setVisible(true);
            startPhase(ROBOT_COUNTDOWN_MS);
        }
    }
    else if (descriptor.stage == 1 && workTime == ROBOT_COUNTDOWN_MS)
    {
        openQuestReplay();
    }
    return false;
}

bool GUniversalObjectNode::timerQuestReplay()
{
    openQuestReplay();
    return false;
}

bool GUniversalObjectNode::timerConveyor33()
{
    // Returning true here also skips the mark reset, unlike the other exits of this step.
    if (levelNumber() == 10030)
    {
        return true;
    }
    krv::core::CArray<GObjectNode*> ready = objectsOfKind(Kind::Level33Hole, true);
    if (ready.size() == 0)
    {
        return false;
    }
    GObjectNode* chosen = ready[randomBelow(ready.size())];
    playCue("3Set_Robot_ready");
    play(findDirectChild(chosen, "image2"), "work");
    // randomBelow(2001) gives 0 to 2000, so the next phase lasts 7000 to 9000 ms with both ends
    // included.
    startPhase(7000 + static_cast<krv::s32>(randomBelow(9000 - 7000 + 1)));
    return false;
}

bool GUniversalObjectNode::timerLevel28Dino()
{
    // The arcade step returns true on every path, so the mark reset never follows it on this
    // level.
    if (levelNumber() == 1028)
    {
        return timerArcadeLevel28Dino();
    }
    if (descriptor.stage == 1)
    {
        stopTimer();
        // Clearing workTime keeps the tests below from matching in this same run, so the dialogue
        // comes without the eating.
        workTime = 0;
        descriptor.stage = 2;
        openDialogue(child("first_dino") != nullptr ? "Level28_Dino" : "Level28_1_Dino", "Dragon", "Dino4");
    }
    // The eating takes two phases: one of 500 ms leads into one of 1500 ms, whose end feeds the
    // dinosaur. The else keeps the second test from matching as soon as startPhase has written
    // 1500.
    if (workTime == 500)
    {
        play(child("dino/image1"), "fast");
        playCue("3Set_dino_eat");
        startPhase(1500);
    }
    else if (workTime == 1500)
    {
        feedLevel28Dino();
    }
    return false;
}

// The dinosaur has eaten: its point is free, it is owned and the next hidden one comes out.
void GUniversalObjectNode::feedLevel28Dino()
{
    GLevelGraph* graph = view != nullptr ? view->getGraph() : nullptr;
    if (GLevelPoint* point = graph != nullptr ? graph->getPoint(DINO_POINT) : nullptr)
    {
        point->setFixedBlocked(false);
    }
    show(child("fr1"), false);
    show(child("fr2"), false);
    show(child("dino/image1/fr"), true);
    stopTimer();
    if (view != nullptr)
    {
        view->addOwnedType(code(Kind::Level28Dino));
    }
    // Blocking is recomputed only after the point is freed, the type is owned and this object is
    // inactive, so that the update works on the finished state.
    deactivate();
    refreshBlocking();
    makeUnclickable();
    krv::core::CArray<GObjectNode*> dinos = objectsOfKind(Kind::Level28Dino, false);
    for (krv::u32 i = 0; i < dinos.size(); ++i)
    {
        // Only the first hidden dinosaur is brought out, and its work is finished straight away;
        // the break leaves the others hidden for later feedings.
        if (!dinos[i]->isVisible())
        {
            dinos[i]->setVisible(true);
            play(findDirectChild(dinos[i], "dino"), "open");
            show(findDirectChild(dinos[i], "image"), true);
            dinos[i]->onWorkDone(nullptr);
            break;
        }
    }
    playCue("3Set_dino_eat");
}

bool GUniversalObjectNode::timerArcadeLevel28Dino()
{
    if (descriptor.stage == 1)
    {
        playCue("3Set_dino_eat");
        stopTimer();
        workTime = 0;
        descriptor.stage = 2;
        openDialogue("Level28_Dino_arcade", "Dragon", "Dino4");
        revealObjective(Item::RedFlower);
        revealObjective(Item::BlueFlower);
        revealObjective(Item::YellowFlower);
        revealObjective(Kind::Level28Dino);
    }
    else if (workTime == 200)
    {
        krv::scene::CBaseNode* dino = levelChild("dino");
        play(dino, "open");
        startPhase(500);
        play(findDirectChild(dino, "dino"), "finish");
    }
    else if (workTime == 500)
    {
        playCue("3Set_dino_eat");
        krv::scene::CBaseNode* image = child("dino/image1");
        play(image, "fast");
        for (krv::u32 i = 0; i < 3; ++i)
        {
            // The children are picked by index, so the first three children of the image must be
            // the ones to show.
            show(image != nullptr ? image->getChild(i) : nullptr, true);
        }
        show(child("flower"), false);
        stopTimer();
        markObjectiveDone(Kind::Level28Dino);
    }
    return true;
}

bool GUniversalObjectNode::timerFlyingCow()
{
    if (descriptor.stage != 1)
    {
        return false;
    }
    playCue("1Set_Cow2");
    play(child("blast"), "work");
    play(child("image"), "work");
    show(child("shadow"), false);
    play(this, "work");
    workTime = 0;
    deactivate();
    return false;
}

bool GUniversalObjectNode::timerBeeMan()
{
    // Clearing the flag lets onPress send the hero to this object again.
    scriptFlag = false;
    play(child("man"), "end");
    show(child("mark"), true);
    show(child("bubble"), false);
    deactivate();
    refreshBlocking();
    return false;
}

bool GUniversalObjectNode::timerAngryCow()
{
    playCue("1Set_Cow1");
    restartPhase();
    // progressFullSprite also acts as a switch for this test: once it is null, the cow only moos
    // and restarts its phase. The test is made at the end of a phase, so the replay opens at the
    // first one past 189000 ms, not at that exact moment.
    if (progressFullSprite != nullptr && view != nullptr && view->getLevelTime() > COW_PATIENCE_TEST_MS)
    {
        krv::scene::CBaseNode* health = child("cow/health");
        if (health != nullptr && health->isVisible())
        {
            openQuestReplay();
        }
        else
        {
            // Without its bar shown the cow is fed: the test is not made again.
            progressFullSprite = nullptr;
        }
    }
    return false;
}

bool GUniversalObjectNode::timerTumbler()
{
    deactivate();
    play(child("image"), "work");
    revealObjective(Kind::Tumbler);
    play(child("light"), "on");
    return false;
}

bool GUniversalObjectNode::timerStonePlace()
{
    deactivate();
    show(child("zone"), true);
    return false;
}

// Makes the mana hittable again and moves it to a random place. Each child is named after a level
// point, so picking a child picks the destination.
bool GUniversalObjectNode::timerMana()
{
    play(templateChild("image"), "default");
    show(templateChild("shadow"), true);
    play(templateChild("anim"), "work");
    setCanBeHit(true);
    // Without children there is nowhere to move to, and the mana reappears where it was.
    if (getChildCount() == 0)
    {
        return false;
    }
    krv::scene::CBaseNode* place = getChild(randomBelow(getChildCount()));
    const krv::core::CNameId name = place->getName();
    const krv::s32 point = pointFromName(name.str());
    GLevelGraph* graph = view != nullptr ? view->getGraph() : nullptr;
    GLevelPoint* target = graph != nullptr && point >= 0 ? graph->getPoint(point) : nullptr;
    if (target == nullptr)
    {
        // A child that names no level point of the level would take the mana off the map.
        krv::core::logLine(krv::core::LogWarning, "%s: the child '%s' names no level point; the mana stays",
                           getTemplateName().cStr(), name.str().cStr());
        return false;
    }
    // The index, the name and the position must change together: path checks use pointIndex, while
    // the player sees the position.
    pointIndex = point;
    setName(name);
    setPosition(target->getPosition());
    // The height is set last, so that setPosition cannot replace it.
    setPositionZ(200.0f);
    return false;
}

bool GUniversalObjectNode::timerCat()
{
    restartPhase();
    krv::scene::CBaseNode* pos = child("pos");
    // The phase repeats either way, but the animation and the sound play only while "pos" has at
    // least one child.
    if (pos != nullptr && pos->getChildCount() >= 1)
    {
        play(child("anim"), "work");
        playCue("1Set_Get_Kitty");
    }
    return false;
}

bool GUniversalObjectNode::timerLevel2Castle()
{
    deactivate();
    setVisible(true);
    // The object requirement is dropped and replaced by a cost of 10 mana before the objective is
    // revealed.
    descriptor.need_object_type = code(Item::None);
    descriptor.need_object_count = 0;
    descriptor.need_mana = 10;
    revealObjective(Kind::Level2Castle);
    return false;
}

bool GUniversalObjectNode::timerGhost()
{
    if (descriptor.stage != 1)
    {
        return false;
    }
    descriptor.need_object_count = 0;
    descriptor.need_object_type = code(Item::None);
    // Going back to stage 0 makes later runs return at the top until something sets stage 1 again.
    descriptor.stage = 0;
    show(child("mark"), true);
    markObjectiveDone(Item::FirstTalk);
    revealObjective(Kind::Level21Ghost);
    // Returning true stops onTimer before resetMark, which would otherwise act on the mark just
    // shown.
    return true;
}

} // namespace game
