#pragma once

#include "engine/core/Array.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "game/app/Resources.h"
#include "game/level/TutorialTask.h"
#include "game/objects/ObjectCodes.h"

namespace krv
{
namespace io
{
class IXmlDocumentReader;
}
namespace scene
{
class CBaseNode;
}
} // namespace krv

namespace game
{

class GGraphMov;
class GObjectNode;
class GPeopleNode;
class ILevelScene;

// A level's tutorial: a sequence of tasks, each shown as a hint in the HUD panel "tutorial_list"
// with the HUD arrow "tutorial", and the level-specific set-up and scripted scenes. The task
// sequence and the scripted scenes share one clock, which both reset.
class GLevelTutorial : public virtual krv::IReferenceCounted
{
public:
    // The HUD, the castle and the level's objects must exist: the level set-up runs here.
    explicit GLevelTutorial(ILevelScene* scene);
    ~GLevelTutorial() override = default;
    GLevelTutorial(const GLevelTutorial&) = delete;
    GLevelTutorial& operator=(const GLevelTutorial&) = delete;

    // Reads the "Tutorial" document; the first task read becomes current. An element that sets a
    // task before the first "Task" is skipped with a warning.
    void load(krv::io::IXmlDocumentReader* reader);
    // One frame: the scripted scene's step, then the current task's start or finish test.
    void update(krv::s32 elapsedMs);
    // The player pressed the hint panel.
    void onHintPressed();
    // An object of that type opened its menu: ends a started task that waits for that type.
    void onObjectOpened(krv::s32 objectType);
    // The level graph's switches of that level (upgrade limit, castle upgrade, skills): the play
    // scene applies them before its objects set up, so that they hold from the level's first
    // frame; the tutorial's set-up applies them again.
    static void applyLevelSwitches(krv::s32 levelNumber, GGraphMov* graph);
    // Starts the level's scripted scene (a scripted object's key event): hides most of the HUD,
    // empties the castle's job queues and runs the level's own start.
    void startScript();
    // One frame of the running scripted scene, after the clock has moved on.
    void stepScript(krv::s32 elapsedMs);
    krv::s32 getScriptStep() const { return scriptStep; }
    // While a scripted scene runs the level ignores the player's presses.
    bool isBlockingInput() const { return scriptRunning; }

    krv::s32 getCurrentTask() const { return currentTask; }
    krv::u32 getTaskCount() const { return tasks.size(); }
    const GTutorialTask* getTask(krv::u32 index) const
    {
        return index < tasks.size() ? &tasks[index] : nullptr;
    }
    bool isTaskStarted() const { return taskStarted; }
    bool isScriptRunning() const { return scriptRunning; }
    krv::s32 getElapsed() const { return elapsed; }

private:
    // Set-up applied once at creation, by level number.
    void applyLevelSetup();
    // The road on which level 4 is won: one of the first three crossings, drawn at random.
    void chooseTrueRoad();

    bool isStartMet(const GTutorialTask& task, const SResources& stock) const;
    bool isFinishMet(const GTutorialTask& task, const SResources& stock) const;
    void startTask(GTutorialTask& task);
    void showHint(const GTutorialTask& task, bool tutorialActive);
    void showArrow(const GTutorialTask& task, bool tutorialActive);
    // Ends the current task, whichever way it ended, and makes the next one current.
    void advance();
    void hideHint();
    // One element of the tutorial file: a new task, or a setting of the last one.
    void readTaskElement(krv::io::IXmlDocumentReader* reader, const krv::core::CStringW& name);
    void readPosition(krv::io::IXmlDocumentReader* reader, GTutorialTask& task) const;
    bool getProfileBool(const char* key) const;

    // ---- What the scripted scenes do to the level (null objects are passed over) ----
    // The first object of the kind; null, with a warning, when there is none.
    GObjectNode* scriptObject(Kind kind) const;
    // The same without the warning.
    GObjectNode* objectOfKind(Kind kind) const;
    // The direct child of node; a warning when node exists and has no such child.
    krv::scene::CBaseNode* scriptChild(krv::scene::CBaseNode* node, const char* name) const;
    krv::scene::CBaseNode* levelSceneChild(const char* name) const;
    void markObjectiveDone(SOwnedCode owned);
    // The person drops its animation prefix and walks home to the point.
    void sendHome(GPeopleNode* person, krv::s32 point);
    void sendHeroToCastle();
    void sendEverybodyHome(krv::s32 point);
    // Everybody to the carrier's level point, or to the castle when the level lacks the carrier.
    void sendEverybodyToCarrier(GObjectNode* carrier);
    // Whether the hero and every worker are idle; with hideIdle the idle ones are hidden.
    bool isEverybodyIdle(bool hideIdle);
    // Idle people still at the castle climb onto the carrier's spots ("hero_pos", "pos" + i).
    void board(krv::scene::CBaseNode* carrier);
    // Everybody back under the castle's node.
    void leaveCarrier();
    // ". . ." and the script step on the object's "text", which plays "work".
    void showCountdown(GObjectNode* object);
    void playCue(const char* cue);

    krv::core::CArray<GTutorialTask> tasks;
    ILevelScene* scene;
    // Index of the running task; -1 when there is none.
    krv::s32 currentTask = -1;
    // Milliseconds of the current phase.
    krv::s32 elapsed = 0;
    krv::s32 levelNumber = 0;
    krv::scene::CBaseNode* arrowNode = nullptr;
    krv::scene::CBaseNode* hintPanel = nullptr;
    krv::scene::CBaseNode* hintText = nullptr;
    bool taskStarted = false;
    // A scripted scene runs.
    bool scriptRunning = false;
    krv::s32 scriptStep = 0;
    SResources stockSnapshot;
};

} // namespace game
