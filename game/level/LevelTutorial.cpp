/*
 * Runs a level's tutorial tasks one after another. Each frame update() adds to the clock, lets a
 * running script take its step, and then tests the current task's start condition or, once it has
 * started, its finish condition. A start resets the clock, takes a stock snapshot and shows the
 * hint and the arrow; advance() clears both and moves the index on. A press on the hint panel or
 * an opened object can also end a task through advance(). The profile's TutorialActive flag
 * governs what the player sees and hears, while the start and finish tests do not look at it.
 */
#include "game/level/LevelTutorial.h"

#include "engine/content/Dictionary.h"
#include "engine/content/ProfileManager.h"
#include "engine/core/EngineServices.h"
#include "engine/core/NameRegistry.h"
#include "engine/scene/BaseNode.h"
#include "game/level/LevelScene.h"
#include "game/objects/LevelNodes.h"

using namespace krv;

namespace game
{

namespace
{

// The arrow's state for the fixed HUD targets, by the third number of the arrow position; null
// when the arrow points at the position itself.
const char* arrowTargetState(f32 target)
{
    struct STarget
    {
        f32 code;
        const char* state;
    };
    // The codes are whole numbers that a float holds exactly, so == finds them. A code added here
    // must also go into isTargetCode in the tutorial reader, or the reader turns it into 1000 and
    // the arrow is placed on the map instead.
    static const STarget targets[] = {{-50.0f, "rot_up1"},      {-55.0f, "bottom"}, {-40.0f, "golem"},
                                      {-45.0f, "dragon"},       {-46.0f, "ghost"},  {-60.0f, "wood"},
                                      {-70.0f, "break_button"}, {-90.0f, "timing"}};
    for (const STarget& entry : targets)
    {
        if (entry.code == target)
        {
            return entry.state;
        }
    }
    return nullptr;
}

} // namespace

GLevelTutorial::GLevelTutorial(ILevelScene* scene) : scene(scene)
{
    scene::CBaseNode* hud = scene->getInterfaceNode();
    arrowNode = findDirectChild(hud, "tutorial");
    hintPanel = findDirectChild(hud, "tutorial_list");
    hintText = findDirectChild(hintPanel, "text");
    // Must be set before applyLevelSetup, which chooses by level number. The snapshot comes last,
    // so it includes whatever the set-up did to the stock.
    levelNumber = scene->getLevelNumber();
    applyLevelSetup();
    stockSnapshot = scene->getResources();
}

bool GLevelTutorial::getProfileBool(const char* key) const
{
    const CProfile* profile = scene->getCurrentProfile();
    // With no player selected each flag reads as false, so hints and arrows stay hidden while the
    // tasks still run.
    return profile != nullptr && profile->getBool(key);
}

void GLevelTutorial::playCue(const char* cue)
{
    scene->playCue(core::CNameId(cue));
}

bool GLevelTutorial::isStartMet(const GTutorialTask& task, const SResources& stock) const
{
    switch (task.startType)
    {
        case 0:
            // Compared unsigned: a start time of -1 becomes 4294967295, which the clock cannot
            // exceed, so such a task does not start by time.
            return static_cast<u32>(elapsed) > static_cast<u32>(task.startTime);
        case 1:
            return stock.covers(task.startResources);
        case 2:
            return scene->hasOwnedTypes(task.startObject, task.startCount);
        case 3:
            return scene->hasOwnedTypes(task.startObject, task.startCount) &&
                   scene->hasOwnedTypes(task.startObject2, task.startCount2);
        default:
            return false;
    }
}

bool GLevelTutorial::isFinishMet(const GTutorialTask& task, const SResources& stock) const
{
    // A duration other than -1 decides alone; the change, resource and object conditions are then
    // not looked at.
    if (task.duration != -1)
    {
        return elapsed > task.duration;
    }
    if (task.finishOnChange)
    {
        return !stock.equals(stockSnapshot);
    }
    // 100 means no object condition. It needs its own test because kind 100 is never owned, so
    // asking the scene would keep the task from finishing.
    return stock.covers(task.finishResources) &&
           (task.finishObject == 100 || scene->hasOwnedTypes(task.finishObject, 1));
}

void GLevelTutorial::update(s32 elapsedMs)
{
    elapsed += elapsedMs;
    if (scriptRunning)
    {
        stepScript(elapsedMs);
    }
    if (currentTask == -1)
    {
        return;
    }
    GTutorialTask& task = tasks[currentTask];
    const SResources stock = scene->getResources();
    // One transition a frame: a task started here has its finish tested from the next frame on.
    if (!taskStarted)
    {
        if (isStartMet(task, stock))
        {
            startTask(task);
        }
    }
    else if (isFinishMet(task, stock))
    {
        advance();
    }
}

void GLevelTutorial::startTask(GTutorialTask& task)
{
    taskStarted = true;
    elapsed = 0;
    stockSnapshot = scene->getResources();
    // A task whose object is already owned and whose resources are already in stock is passed over
    // before its hint shows. Resources alone do not skip it.
    if (stockSnapshot.covers(task.finishResources) && task.finishObject != 100 &&
        scene->hasOwnedTypes(task.finishObject, 1) && !task.finishOnChange)
    {
        advance();
        return;
    }
    const bool tutorialActive = getProfileBool("TutorialActive");
    showHint(task, tutorialActive);
    showArrow(task, tutorialActive);
}

void GLevelTutorial::showHint(const GTutorialTask& task, bool tutorialActive)
{
    if (task.hintKey.empty())
    {
        return;
    }
    const core::CString key(task.hintKey);
    const core::CStringW text = CEngineServices::instance().getDictionary()->lookup(key);
    // A text equal to the key between percent signs, such as %Hint1% for the key Hint1, counts as
    // no text: the panel stays as it is and no cue plays.
    if (text == core::CStringW("%") + task.hintKey + u"%")
    {
        return;
    }
    setNodeVisible(hintPanel, tutorialActive);
    setNodeText(hintText, text);
    if (tutorialActive)
    {
        playCue("Hint");
    }
}

void GLevelTutorial::showArrow(const GTutorialTask& task, bool tutorialActive)
{
    const f32 target = task.arrowPosition.z;
    if (target == -100.0f || arrowNode == nullptr)
    {
        return;
    }
    if (const char* state = arrowTargetState(target))
    {
        playNodeState(arrowNode, state);
    }
    else
    {
        arrowNode->setPosition(task.arrowPosition);
        playNodeState(arrowNode, "default");
    }
    arrowNode->setVisible(tutorialActive);
}

void GLevelTutorial::hideHint()
{
    setNodeVisible(hintPanel, false);
    setNodeText(hintText, core::CStringW());
}

void GLevelTutorial::advance()
{
    taskStarted = false;
    elapsed = 0;
    hideHint();
    setNodeVisible(arrowNode, false);
    if (getProfileBool("TutorialActive"))
    {
        playCue("Hint");
    }
    // Callers check for -1 first, because incrementing it would give 0 and restart the sequence.
    // With three tasks the index goes 0, 1, 2 and then back to -1.
    ++currentTask;
    if (currentTask >= static_cast<s32>(tasks.size()))
    {
        currentTask = -1;
    }
}

void GLevelTutorial::onHintPressed()
{
    // While this flag is set the press belongs to the potion hint and does not advance the current
    // task.
    if (getProfileBool("potion_hint"))
    {
        if (!getProfileBool("TutorialActive"))
        {
            hideHint();
        }
        else
        {
            setNodeText(hintText, CEngineServices::instance().getDictionary()->lookup("TutorialPotion2"));
            setNodeVisible(hintPanel, true);
        }
        setNodeVisible(arrowNode, false);
        return;
    }
    if (currentTask != -1)
    {
        if (tasks[currentTask].waitForClick)
        {
            advance();
        }
        return;
    }
    hideHint();
    setNodeVisible(arrowNode, false);
}

void GLevelTutorial::onObjectOpened(s32 objectType)
{
    if (currentTask == -1 || !taskStarted)
    {
        return;
    }
    const s32 finishObject = tasks[currentTask].finishObject;
    // Opening the object is enough here, whatever the task's resources or duration ask for.
    if (finishObject != 100 && finishObject == objectType)
    {
        advance();
    }
}

} // namespace game
