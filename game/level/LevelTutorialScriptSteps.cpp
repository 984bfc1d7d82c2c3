// The per-frame steps of the scripted scenes, by level. Times compare the tutorial clock with the
// constant, strictly greater; each frame runs at most one step.
#include "engine/scene/BaseNode.h"
#include "game/level/LevelScene.h"
#include "game/level/LevelTutorial.h"
#include "game/objects/CastleNode.h"
#include "game/objects/HeroNode.h"
#include "game/objects/LevelNodes.h"
#include "game/objects/NewObjectRequest.h"

using namespace krv;

namespace game
{

// Picks the scene from levelNumber; many scenes are shared with the level numbered 10000 higher. A
// scene keeps its place in scriptStep and its timing in elapsed, and clears elapsed itself
// wherever the next wait must count from that moment. Clearing scriptRunning marks the end of a
// scene, so each path to an end must do it. The parameter stays unnamed because the waits are read
// from elapsed alone.
void GLevelTutorial::stepScript(s32)
{
    const s32 n = levelNumber;
    switch (n)
    {
        case 5:
            if (elapsed > 800)
            {
                scene->addOwnedType(code(Kind::Witch));
                GNewObjectRequest request;
                request.name = "bottle";
                request.kind = 3;
                scene->showNewObject(request);
                // elapsed is not cleared here, so the test above stays true on later frames; this
                // flag is what marks the scene as over.
                scriptRunning = false;
            }
            break;
        case 9:
        case 10009:
            if (elapsed > 1500)
            {
                GObjectNode* farm = scriptObject(Kind::GladGiant);
                playNodeState(farm, "work");
                // Hides the cows standing on the map so that the farm's own "cow1" and "cow2" can
                // take their place below. The list is walked once for each kind and the walk does
                // not stop at a match, so several cows of one kind are all hidden.
                for (Kind kind : {Kind::AngryCow, Kind::AngryCow2})
                {
                    for (u32 i = 0; i < scene->getObjectCount(); ++i)
                    {
                        GObjectNode* object = scene->getObject(i);
                        if (object != nullptr && object->getObjectType() == kind)
                        {
                            object->setVisible(false);
                        }
                    }
                }
                for (const char* cow : {"cow1", "cow2"})
                {
                    scene::CBaseNode* node = scriptChild(farm, cow);
                    playNodeState(node, "work");
                    setNodeVisible(node, true);
                }
                scene->addOwnedType(code(Kind::GladGiant));
                scriptRunning = false;
            }
            break;
        case 15:
        case 10015:
            // This scene has no time of its own: it ends on the first frame that finds everybody
            // idle, however long that takes.
            if (isEverybodyIdle(true))
            {
                scene->addOwnedType(code(Kind::Level15Gates));
                scriptRunning = false;
            }
            break;
        case 16:
        case 10016:
            if (elapsed > 800)
            {
                // Each count starts again from 0, so the part of a frame beyond 800 is dropped,
                // not carried into the next count.
                elapsed = 0;
                // Lowered before it is tested: from 3, the first two expiries leave 2 and 1 and
                // show the countdown, and the third leaves 0 and sets off the blast. That makes
                // three waits of just over 800 ms.
                --scriptStep;
                GObjectNode* object = scriptObject(Kind::Level16Dam);
                if (scriptStep > 0)
                {
                    showCountdown(object);
                }
                else
                {
                    setNodeVisible(scriptChild(object, "text"), false);
                    for (const char* part : {"image", "image1", "image2", "image3", "image4", "dust"})
                    {
                        playNodeState(scriptChild(object, part), "work");
                    }
                    playCue("2Set_Boom");
                    scene->addOwnedType(code(Kind::Level16Dam));
                    scriptRunning = false;
                }
            }
            break;
        case 17:
        case 10017:
            if (elapsed > 2500)
            {
                scene->addOwnedType(code(Kind::Pump));
                scriptRunning = false;
            }
            break;
        case 1031:
            if (elapsed > 5000)
            {
                elapsed = 0;
                // Not interchangeable with addOwnedType: the isComplete of GTempObjective looks at
                // its done flag alone and ignores what the level owns.
                markObjectiveDone(Kind::Level31SuperBee);
                scriptRunning = false;
            }
            break;
        case 1035:
            if (elapsed > 2500)
            {
                markObjectiveDone(Kind::Frog);
                scriptRunning = false;
            }
            break;
        case 29:
        case 10029:
            // The clock runs on from the start through the three steps.
            if (scriptStep == 0 && elapsed > 3500)
            {
                playCue("3Set_Tricer_hit");
                playNodeState(levelSceneChild("dam"), "hit1");
                playNodeState(levelSceneChild("dust"), "work");
                // Moving the step on keeps this branch from running again while elapsed stays
                // above 3500. Should one long frame carry the clock past 12000, the three steps
                // still run in order, one on each of three frames.
                scriptStep = 1;
            }
            else if (scriptStep == 1 && elapsed > 8500)
            {
                // Comes 5000 ms after the first hit, not 8500, because the clock was left running.
                // Clearing it at each step would stretch the scene from 12 to 24 seconds.
                playCue("3Set_Tricer_alive");
                playNodeState(scriptChild(scriptObject(Kind::Level29Dino), "image2"), "work");
                scriptStep = 2;
            }
            else if (scriptStep == 2 && elapsed > 12000)
            {
                markObjectiveDone(Kind::Level29Dino);
                playCue("3Set_Tricer_hit");
                playNodeState(levelSceneChild("dam"), "hit2");
                playNodeState(levelSceneChild("dust"), "work");
                scriptRunning = false;
            }
            break;
        case 31:
        case 10031:
            if (scriptStep == 0 && elapsed > 1500)
            {
                // Unlike the scene above, the next limit counts from here: the robot breaks 1000
                // ms after the explosion, about 2.5 seconds into the scene.
                elapsed = 0;
                scriptStep = 1;
                playNodeState(scriptChild(scriptObject(Kind::Level31Robot), "smoke"), "default");
                playCue("3Set_Robot_explosion");
                playCue("3Set_Buzzing");
            }
            else if (scriptStep == 1 && elapsed > 1000)
            {
                for (u32 i = 0; i < scene->getObjectCount(); ++i)
                {
                    GObjectNode* object = scene->getObject(i);
                    if (object != nullptr && object->getObjectType() == Kind::BigBee)
                    {
                        // The "detail" node is looked up under "bee", not under the object itself,
                        // so the two lookups must stay in this order.
                        scene::CBaseNode* bee = scriptChild(object, "bee");
                        playNodeState(bee, "move_back");
                        setNodeVisible(scriptChild(bee, "detail"), true);
                    }
                }
                GObjectNode* robot = scriptObject(Kind::Level31Robot);
                // The working parts are hidden before "image" goes to "broken"; the wreck is that
                // one picture.
                for (const char* part : {"smoke", "engine1", "engine2", "light", "nektar"})
                {
                    setNodeVisible(scriptChild(robot, part), false);
                }
                playNodeState(scriptChild(robot, "image"), "broken");
                scene->addOwnedType(code(Kind::Level31Robot));
                elapsed = 0;
                scriptRunning = false;
            }
            break;
        case 32:
        case 10032:
            if (elapsed > 5000)
            {
                elapsed = 0;
                markObjectiveDone(Kind::Level32SuperBee);
                scriptRunning = false;
            }
            break;
        case 34:
        case 10034:
        {
            // Looked for every frame: the start already said when it is missing.
            GObjectNode* carrier = objectOfKind(Kind::Balloon);
            // Called on every frame and ahead of the idle test, whose break would otherwise skip
            // it for as long as somebody is still busy.
            board(carrier);
            // Holds back both the departure and the ending, so after the flight time is up the
            // scene still waits for everybody to be idle.
            if (!isEverybodyIdle(false))
            {
                break;
            }
            if (scriptStep == 0)
            {
                scriptStep = 1;
                playNodeState(carrier, "move");
                playCue("3Set_Buzzing");
                for (const char* bee : {"bee1", "bee2", "bee3", "bee4"})
                {
                    playNodeState(scriptChild(carrier, bee), "move1");
                }
                playNodeState(scriptChild(carrier, "shadow"), "work");
                // Drops the time spent waiting for everybody to be idle, so that the 7500 ms of
                // the flight count from the departure.
                elapsed = 0;
            }
            else if (elapsed > 7500)
            {
                scriptRunning = false;
                markObjectiveDone(Kind::Balloon);
                leaveCarrier();
            }
            break;
        }
        case 35:
        case 10035:
            if (elapsed > 7500)
            {
                elapsed = 0;
                markObjectiveDone(Kind::Frog);
                scriptRunning = false;
            }
            break;
        case 38:
        case 10038:
            // The step runs downwards here: 1 is the wait of 2000 ms before the hero is sent home,
            // 0 the wait of 4000 ms after it, about six seconds together. A scene entered at 0
            // would go straight to the second wait.
            if (scriptStep == 1 && elapsed > 2000)
            {
                scriptStep = 0;
                elapsed = 0;
                // The step and the clock have already moved on, so without a castle nobody is sent
                // home but the scene still reaches its end.
                if (GCastleNode* castle = scene->getCastle())
                {
                    sendHome(castle->getHero(), 53);
                }
            }
            else if (scriptStep == 0 && elapsed > 4000)
            {
                markObjectiveDone(Kind::Level38Dino);
                scriptRunning = false;
            }
            break;
        case 39:
        case 10039:
        {
            GObjectNode* elevator = objectOfKind(Kind::Lift);
            scene::CBaseNode* cabin = scriptChild(elevator, "image");
            // What gets boarded is the "image" child, the part that plays "work" below, and not
            // the elevator object. As with the balloon, this comes before the idle test so that it
            // runs on each frame.
            board(cabin);
            if (!isEverybodyIdle(false))
            {
                break;
            }
            if (scriptStep == 0)
            {
                playCue("3Set_Elevator");
                scriptStep = 1;
                playNodeState(cabin, "work");
                playNodeState(scriptChild(elevator, "shadow"), "work");
                // The wheels belong to the cabin, while the shadow hangs on the elevator itself.
                playNodeState(scriptChild(cabin, "wheel1"), "work");
                playNodeState(scriptChild(cabin, "wheel2"), "work");
                // The smaller elevators have two wheels.
                playNodeState(findDirectChild(cabin, "wheel3"), "work");
                playNodeState(findDirectChild(cabin, "wheel4"), "work");
                // The ride of 3000 ms counts from here, whatever time the boarding took.
                elapsed = 0;
            }
            else if (elapsed > 3000)
            {
                scriptRunning = false;
                scene->addOwnedType(code(Kind::Lift));
                leaveCarrier();
            }
            break;
        }
        case 41:
            if (scriptStep == 0 && elapsed > 3000)
            {
                playCue("3Set_Catapult");
                elapsed = 0;
                // The second branch then ends the scene 500 ms after the catapult's sound, about
                // 3.5 seconds after the start.
                scriptStep = 1;
            }
            else if (scriptStep != 0 && elapsed > 500)
            {
                elapsed = 0;
                scene->addOwnedType(code(Kind::Level41OldMan));
                scriptRunning = false;
                // A finished scene leaves 2 behind, which sets it apart from the 1 held between
                // the sound and the end.
                scriptStep = 2;
            }
            break;
        case 1040:
            // Three signals sound, each after a wait of just over 1000 ms, as the step goes from 0
            // to 3. The explosion follows 3000 ms after the third, about six seconds in all.
            if (scriptStep < 3)
            {
                if (elapsed > 1000)
                {
                    playCue("3Set_Robot_ready");
                    ++scriptStep;
                    elapsed = 0;
                }
            }
            else if (elapsed > 3000)
            {
                GObjectNode* robot = scriptObject(Kind::ArcadeRobot);
                playNodeState(scriptChild(robot, "image"), "broken");
                playNodeState(scriptChild(robot, "light"), "off");
                setNodeVisible(scriptChild(robot, "dinamit"), false);
                // The fireworks are a child of the interface node, not of the robot, so they have
                // to be moved to where the robot stands.
                scene::CBaseNode* salute = scriptChild(scene->getInterfaceNode(), "building_salut");
                // Only the placing needs both nodes. With one of them missing, the sound, the
                // objective and the end of the scene still follow.
                if (robot != nullptr && salute != nullptr)
                {
                    const core::CVector3d& at = robot->getPosition();
                    salute->setPosition(core::CVector3d(at.x, at.y, 1000.0f));
                }
                playNodeState(salute, "work");
                playCue("3Set_Robot_explosion");
                markObjectiveDone(Kind::ArcadeRobot);
                for (const char* name : {"robo1", "robo2", "robo3"})
                {
                    playNodeState(levelSceneChild(name), "move");
                }
                scriptRunning = false;
            }
            break;
        default:
            // A level without a scene here ends its script on the first step instead of leaving it
            // running.
            scriptRunning = false;
            break;
    }
}

} // namespace game
