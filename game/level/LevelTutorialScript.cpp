// The scripted scenes that scripted level objects start at a level's key event: the HUD hides, the
// hero and the workers go home or to a place, and then a timed sequence of states, sounds and
// announcements runs until it marks an objective done or adds an owned type.
//
// A step whose object or node is missing from the level passes over that object with a warning
// and goes on, so the script still ends. A level without a scripted scene of its own ends the
// script as soon as it starts: while a script runs the level takes no presses, so one that never
// ended would leave the level unplayable.
#include "engine/core/Logger.h"
#include "engine/scene/BaseNode.h"
#include "game/level/GraphMov.h"
#include "game/level/LevelObjective.h"
#include "game/level/LevelObjectives.h"
#include "game/level/LevelScene.h"
#include "game/level/LevelTutorial.h"
#include "game/objects/CastleNode.h"
#include "game/objects/HeroNode.h"
#include "game/objects/LevelNodes.h"
#include "game/objects/NewObjectRequest.h"
#include "game/objects/WorkerNode.h"

using namespace krv;

namespace game
{

namespace
{

// Work states as the hero and the workers report them. sendHome sets 4, and isEverybodyIdle and
// board wait for 0, so a person sent home counts as busy until the state is back at 0.
constexpr s32 WALKING_HOME = 4;
constexpr s32 IDLE = 0;

void warnMissing(s32 level, const char* what)
{
    core::logLine(core::LogWarning, "Level %d script: no %s, that part is passed over",
                  static_cast<int>(level), what);
}

// Lets one branch name several levels, usually a normal level together with its heroic twin, such
// as 32 and 10032.
bool isOneOf(s32 level, std::initializer_list<s32> levels)
{
    for (s32 entry : levels)
    {
        if (entry == level)
        {
            return true;
        }
    }
    return false;
}

} // namespace

// ---- What the scripts do to the level ----

GObjectNode* GLevelTutorial::objectOfKind(Kind kind) const
{
    // Goes through the list in the order the level made its objects, so of several objects of one
    // kind the earliest made is taken.
    for (u32 i = 0; i < scene->getObjectCount(); ++i)
    {
        GObjectNode* object = scene->getObject(i);
        if (object != nullptr && object->getObjectType() == kind)
        {
            return object;
        }
    }
    return nullptr;
}

// For objects the script expects to find; objectOfKind is the silent form. The result can still be
// null, and callers pass it on to helpers that accept null.
GObjectNode* GLevelTutorial::scriptObject(Kind kind) const
{
    GObjectNode* object = objectOfKind(kind);
    if (object == nullptr)
    {
        core::logLine(core::LogWarning, "Level %d script: no object of kind %d, that part is passed over",
                      static_cast<int>(levelNumber), static_cast<int>(code(kind)));
    }
    return object;
}

scene::CBaseNode* GLevelTutorial::scriptChild(scene::CBaseNode* node, const char* name) const
{
    scene::CBaseNode* child = findDirectChild(node, name);
    // A null node gives no second warning, because scriptObject has already reported the missing
    // object. This also lets calls be nested. A level without a scene node is passed over silently
    // in the same way.
    if (node != nullptr && child == nullptr)
    {
        core::logLine(core::LogWarning, "Level %d script: no node \"%s\", that part is passed over",
                      static_cast<int>(levelNumber), name);
    }
    return child;
}

scene::CBaseNode* GLevelTutorial::levelSceneChild(const char* name) const
{
    return scriptChild(scene->getLevelSceneNode(), name);
}

void GLevelTutorial::markObjectiveDone(SOwnedCode owned)
{
    GGraphMov* graph = scene->getGraph();
    GLevelObjectives* objectives = graph != nullptr ? graph->getObjectives() : nullptr;
    // The search covers shown objectives, so one that is still hidden is not marked. A missing
    // graph, list or objective is passed over without a warning.
    if (ILevelObjective* objective = objectives != nullptr ? objectives->findObjective(code(owned)) : nullptr)
    {
        objective->setDone(true);
    }
}

void GLevelTutorial::sendHome(GPeopleNode* person, s32 point)
{
    if (person == nullptr)
    {
        return;
    }
    person->setAnimPrefix(core::CString());
    // The work state is set through the concrete type, so a person who is neither hero nor worker
    // would just walk to the point.
    if (GHeroNode* hero = dynamic_cast<GHeroNode*>(person))
    {
        hero->setWorkState(WALKING_HOME);
    }
    else if (GWorkerNode* worker = dynamic_cast<GWorkerNode*>(person))
    {
        worker->setWorkState(WALKING_HOME);
    }
    person->moveTo(point, scene->getGraph(), core::CVector3d());
}

void GLevelTutorial::sendHeroToCastle()
{
    GCastleNode* castle = scene->getCastle();
    if (castle == nullptr)
    {
        warnMissing(levelNumber, "castle");
        return;
    }
    // The castle may have no hero; sendHome accepts null.
    sendHome(castle->getHero(), castle->getPointIndex());
}

void GLevelTutorial::sendEverybodyHome(s32 point)
{
    GCastleNode* castle = scene->getCastle();
    if (castle == nullptr)
    {
        warnMissing(levelNumber, "castle");
        return;
    }
    // Hero and workers all get the same target point, and sendHome passes over null entries.
    sendHome(castle->getHero(), point);
    for (s32 i = 0; i < castle->getWorkerCount(); ++i)
    {
        sendHome(castle->getWorker(static_cast<u32>(i)), point);
    }
}

void GLevelTutorial::sendEverybodyToCarrier(GObjectNode* carrier)
{
    if (carrier != nullptr)
    {
        sendEverybodyHome(carrier->getPointIndex());
        return;
    }
    // Point 0 is just some point of the level: without the carrier they go home to the castle.
    GCastleNode* castle = scene->getCastle();
    if (castle == nullptr)
    {
        warnMissing(levelNumber, "castle");
        return;
    }
    // Logged in addition to the missing-object warning, to say where the people go instead.
    core::logLine(core::LogWarning, "Level %d script: no carrier; the hero and the workers go to the castle",
                  static_cast<int>(levelNumber));
    sendEverybodyHome(castle->getPointIndex());
}

bool GLevelTutorial::isEverybodyIdle(bool hideIdle)
{
    GCastleNode* castle = scene->getCastle();
    if (castle == nullptr)
    {
        // Without a castle there is nobody to wait for. Answering false would hold up a script
        // step that waits for this result.
        return true;
    }
    bool idle = true;
    if (GHeroNode* hero = castle->getHero())
    {
        if (hero->getWorkState() == IDLE)
        {
            // A null node makes the call do nothing, which is how hideIdle false leaves people
            // visible. The check goes on after the first busy person so that all idle ones are
            // hidden: with the hero at 0 and two workers at 0 and 4, the hero and the first worker
            // are hidden and the result is false.
            setNodeVisible(hideIdle ? hero : nullptr, false);
        }
        else
        {
            idle = false;
        }
    }
    for (s32 i = 0; i < castle->getWorkerCount(); ++i)
    {
        GWorkerNode* worker = castle->getWorker(static_cast<u32>(i));
        if (worker == nullptr)
        {
            continue;
        }
        if (worker->getWorkState() == IDLE)
        {
            setNodeVisible(hideIdle ? worker : nullptr, false);
        }
        else
        {
            idle = false;
        }
    }
    return idle;
}

void GLevelTutorial::board(scene::CBaseNode* carrier)
{
    GCastleNode* castle = scene->getCastle();
    if (castle == nullptr || carrier == nullptr)
    {
        return;
    }
    GHeroNode* hero = castle->getHero();
    // The parent test makes repeated calls harmless: whoever has boarded already hangs under the
    // carrier and is not moved again, while those who arrive later are picked up by a later call.
    if (hero != nullptr && hero->getWorkState() == IDLE && hero->getParent() == castle)
    {
        if (scene::CBaseNode* spot = scriptChild(carrier, "hero_pos"))
        {
            // After this the person and the spot are both children of the carrier, so the spot's
            // position can be copied as it is.
            hero->setParent(carrier);
            hero->setPosition(spot->getPosition());
        }
    }
    for (s32 i = 0; i < castle->getWorkerCount(); ++i)
    {
        GWorkerNode* worker = castle->getWorker(static_cast<u32>(i));
        if (worker == nullptr || worker->getWorkState() != IDLE || worker->getParent() != castle)
        {
            continue;
        }
        // Spots go by worker index, not by order of arrival: worker 2 takes "pos2" even when
        // workers 0 and 1 are still walking.
        const core::CString spotName = core::CString("pos").append(i);
        if (scene::CBaseNode* spot = scriptChild(carrier, spotName.cStr()))
        {
            worker->setParent(carrier);
            worker->setPosition(spot->getPosition());
        }
    }
}

void GLevelTutorial::leaveCarrier()
{
    GCastleNode* castle = scene->getCastle();
    if (castle == nullptr)
    {
        return;
    }
    // Applied to those who never boarded as well. Only the parent changes here; position and
    // visibility stay as they are. Afterwards board() would take the idle ones again, since its
    // parent test holds once more.
    if (GHeroNode* hero = castle->getHero())
    {
        hero->setParent(castle);
    }
    for (s32 i = 0; i < castle->getWorkerCount(); ++i)
    {
        if (GWorkerNode* worker = castle->getWorker(static_cast<u32>(i)))
        {
            worker->setParent(castle);
        }
    }
}

void GLevelTutorial::showCountdown(GObjectNode* object)
{
    scene::CBaseNode* text = scriptChild(object, "text");
    // At step 3 the text reads ". . .3", so scriptStep must be set before this is called.
    setNodeText(text, core::CStringW(core::CString(". . .").append(scriptStep)));
    playNodeState(text, "work");
}

// ---- Start ----

void GLevelTutorial::startScript()
{
    // Reset here because the branches for levels 9, 15 and 35 do not set the step themselves.
    scriptStep = 0;
    scene::CBaseNode* hud = scene->getInterfaceNode();
    static const char* const hidden[] = {"panel_bottom",
                                         "hero_image",
                                         "hero_human_button",
                                         "hero_golem_button",
                                         "hero_dragon_button",
                                         "hero_ghost_button",
                                         "task_count",
                                         "task1",
                                         "task2",
                                         "task3",
                                         "objects",
                                         "red",
                                         "blue",
                                         "yellow"};
    for (const char* name : hidden)
    {
        // Looked up without a warning, unlike the script's own nodes, so a HUD that lacks some of
        // these names is accepted quietly.
        setNodeVisible(findDirectChild(hud, name), false);
    }
    scene->hidePotionButtons();
    if (GCastleNode* castle = scene->getCastle())
    {
        // Done before the branches below send people off, so that jobs queued earlier are gone by
        // then.
        castle->clearJobQueues();
    }
    // From here update() calls stepScript each frame and the player's presses are ignored. It is
    // set before the branches so that the last one can clear it again.
    scriptRunning = true;

    const s32 n = levelNumber;
    // These levels need little more than a fresh clock and step at the start. Each level number
    // may appear in one branch only, because the first match wins.
    if (isOneOf(n, {5, 17, 10017, 1031, 1035, 32, 10032, 41}))
    {
        if (isOneOf(n, {32, 10032}))
        {
            sendEverybodyHome(46);
        }
        // The clock is shared with the tutorial tasks and may hold a task's time. Without the
        // reset the first timed step would count from that value.
        elapsed = 0;
        scriptStep = 0;
    }
    else if (isOneOf(n, {9, 10009}))
    {
        elapsed = 0;
        if (GCastleNode* castle = scene->getCastle())
        {
            sendHome(castle->getHero(), 74);
        }
        // Walks the whole list because each object of either kind must be hidden, not just the
        // first one found.
        for (u32 i = 0; i < scene->getObjectCount(); ++i)
        {
            GObjectNode* object = scene->getObject(i);
            if (object != nullptr &&
                (object->getObjectType() == Kind::HayPlace || object->getObjectType() == Kind::HayPlace2))
            {
                object->setVisible(false);
            }
        }
    }
    else if (isOneOf(n, {15, 10015}))
    {
        sendEverybodyHome(68);
        elapsed = 0;
    }
    else if (isOneOf(n, {16, 10016}))
    {
        sendHeroToCastle();
        // The step starts at 3 and must be set before showCountdown, which prints it: the text
        // opens with ". . .3".
        scriptStep = 3;
        GObjectNode* object = scriptObject(Kind::Level16Dam);
        setNodeVisible(scriptChild(object, "text"), true);
        showCountdown(object);
        elapsed = 0;
    }
    else if (isOneOf(n, {29, 10029}))
    {
        sendHeroToCastle();
        // If the object is missing, scriptObject warns, scriptChild returns null for the null
        // node, and the state change is passed over. The script keeps running.
        playNodeState(scriptChild(scriptObject(Kind::Level29Dino), "image2"), "work");
        playCue("3Set_Tricer_alive");
        elapsed = 0;
        scriptStep = 0;
    }
    else if (isOneOf(n, {31, 10031}))
    {
        sendHeroToCastle();
        // scriptObject would return just the first one, so the list is walked to reach each
        // BigBee. A level with none gives no warning here.
        for (u32 i = 0; i < scene->getObjectCount(); ++i)
        {
            GObjectNode* object = scene->getObject(i);
            if (object != nullptr && object->getObjectType() == Kind::BigBee)
            {
                playNodeState(scriptChild(object, "bee"), "attack");
            }
        }
        elapsed = 0;
        scriptStep = 0;
    }
    else if (isOneOf(n, {34, 10034}))
    {
        // A missing Balloon is reported by scriptObject, and the people then go to the castle
        // instead.
        sendEverybodyToCarrier(scriptObject(Kind::Balloon));
        if (GObjectNode* lever = scriptObject(Kind::Level34OldMan))
        {
            // The object's work-done handler is called directly, with null as its argument, after
            // the people have been sent off.
            lever->onWorkDone(nullptr);
        }
        elapsed = 0;
        scriptStep = 0;
    }
    else if (isOneOf(n, {35, 10035}))
    {
        sendHeroToCastle();
        // The bees and their shadow are children of the one Frog object, so if it is missing this
        // whole group is passed over with a single warning.
        GObjectNode* bees = scriptObject(Kind::Frog);
        playNodeState(bees, "move");
        for (const char* bee : {"bee1", "bee2", "bee3"})
        {
            playNodeState(scriptChild(bees, bee), "move1");
        }
        playNodeState(scriptChild(bees, "shadow"), "work");
        elapsed = 0;
    }
    else if (isOneOf(n, {38, 10038}))
    {
        // Begins at step 1, and nobody is sent anywhere from here.
        scriptStep = 1;
        elapsed = 0;
    }
    else if (isOneOf(n, {39, 10039}))
    {
        GObjectNode* elevator = scriptObject(Kind::Lift);
        sendEverybodyToCarrier(elevator);
        // The lever sits two levels down, under the elevator's "image" node. Direct-child lookup
        // does not search deeper, hence the nested calls.
        playNodeState(scriptChild(scriptChild(elevator, "image"), "lever"), "work");
        elapsed = 0;
        scriptStep = 0;
    }
    else if (n == 1040)
    {
        sendHeroToCastle();
        scriptStep = 0;
        for (const char* robot : {"robo1", "robo2", "robo3"})
        {
            // The robots hang under the level's scene node, not under a level object, so they are
            // found by name. Each missing one gets its own warning and the others still move.
            playNodeState(levelSceneChild(robot), "move1");
        }
        elapsed = 0;
    }
    else
    {
        // No scripted scene here: end at once rather than hold the level's input forever.
        core::logLine(core::LogWarning, "Level %d has no scripted scene; the script ends at once",
                      static_cast<int>(n));
        // Gives input back to the player and stops update() from calling stepScript. The HUD nodes
        // hidden above and the emptied job queues are not restored here.
        scriptRunning = false;
    }
}

} // namespace game
