/*
 * Runs the completion scripts of objects from levels 28 to 33 and 41 and checks the scene, the
 * rows, the inventory and the objectives after each one. A test loads a level with enter(), calls
 * finish(point) to end the work at an object, and learns from its result whether the common ending
 * ran or the script stopped earlier. Small path helpers then read the state or visibility of named
 * children. Everything accumulates within a test, so steps build on earlier ones; where a test
 * needs another situation it sets the stage, needs or level number by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/scene/NodeState.h"
#include "game/level/AchivController.h"
#include "game/level/LevelObjective.h"
#include "game/level/LevelObjectives.h"
#include "game/objects/UniversalObjectNode.h"
#include "tests/game/objects/UniversalTestSupport.h"

namespace game::test
{
namespace
{

// Every state the scripts of these levels play, so that the one played shows as the current one.
std::string states()
{
    // A node built from this text starts with no current state, so an empty string from stateOf()
    // means that no script has played anything on it yet.
    return statesText(
        {"work", "finish", "move", "open", "openclose", "close", "broken", "full", "off", "stop", "wait"});
}

// A child that can play those states.
std::string part(const std::string& name, const std::string& children = "", bool visible = true)
{
    // The Visible property is written only for hidden parts; visible ones rely on the node's
    // default.
    return CGameHarness::nodeText("BaseNode", name, visible ? "" : boolText("Visible", false),
                                  states() + children);
}

std::string hiddenPart(const std::string& name, const std::string& children = "")
{
    return part(name, children, false);
}

using Said = std::vector<std::string>;

// Shared fixture for these levels. Its readers look at the live scene and objective list on every
// call and store nothing, so they can be used between any two steps.
class Levels28To41Test : public CUniversalLevelTest
{
protected:
    Levels28To41Test()
    {
        // The HUD holds the items panel, the salute the blasts move and the bottom panel a
        // scripted scene hides.
        extraFiles.insert(dialogueSceneFile());
        extraFiles["assets/scenes/Interface.kscn"] =
            itemsHudText(part("building_salut") + CGameHarness::nodeText("BaseNode", "panel_bottom"));
    }

    // The kinds of the shown objectives, in their order.
    std::vector<int> shown() const
    {
        // Duplicates are kept and the order is that of the list, because several tests reveal two
        // objectives of one kind and check where each one lands.
        std::vector<int> kinds;
        for (krv::u32 i = 0; i < objectives()->getShownCount(); ++i)
        {
            kinds.push_back(objectives()->getShownObjective(i)->getObjectType());
        }
        return kinds;
    }
    // The shown objectives of the kind that a script marked done.
    int done(int kind) const
    {
        // Only objectives still on show are counted. After retireDone() the count starts again
        // from 0, which lets a test prove that a later talk completed a second objective of the
        // same kind.
        int count = 0;
        for (krv::u32 i = 0; i < objectives()->getShownCount(); ++i)
        {
            ILevelObjective* objective = objectives()->getShownObjective(i);
            count += objective->getObjectType() == kind && objective->isComplete(level) ? 1 : 0;
        }
        return count;
    }

    // Takes the completed objectives off the shown list, as the level does when it shows them done.
    void retireDone()
    {
        // Walks from the end so that a removal does not shift the entries still to be visited. The
        // counter is unsigned and stops at 0, and the index used is i - 1, so it never drops below
        // zero.
        for (krv::u32 i = objectives()->getShownCount(); i > 0; --i)
        {
            if (objectives()->getShownObjective(i - 1)->isComplete(level))
            {
                objectives()->removeShownObjective(i - 1);
            }
        }
    }

    // Adds each piece both to the inventory and to the owned counts. The scripts change the two
    // separately, so items(kind) and owned(kind) can differ afterwards.
    void give(int kind, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            level->addInventoryItem(game::itemFromCode(kind));
            level->addOwnedType(kind);
        }
    }

    // The node reached from the play scene (which stays beneath the dialogues) through direct
    // children named by the '/'-separated path; null when a step is missing.
    krv::scene::CBaseNode* node(const std::string& path, krv::scene::CBaseNode* from = nullptr) const
    {
        // A missing slash gives npos, which min() turns into the end of the path. For
        // "Scene/electro" the steps are "Scene" with begin moving to 6, then "electro" with begin
        // at 14, past the length 13, which ends the loop.
        krv::scene::CBaseNode* at = from != nullptr ? from : level;
        std::size_t begin = 0;
        while (at != nullptr && begin <= path.size())
        {
            const std::size_t slash = std::min(path.find('/', begin), path.size());
            at = at->findChild(krv::core::CNameId(path.substr(begin, slash - begin).c_str()), 1);
            begin = slash + 1;
        }
        return at;
    }
    // Both a missing node and a node without a state give an empty string, so a check against a
    // real state name also proves that the node exists.
    static std::string stateOf(const krv::scene::CBaseNode* at)
    {
        const krv::scene::CNodeState* state = at != nullptr ? at->getCurrentState() : nullptr;
        return state != nullptr ? std::string(state->getName().cStr()) : std::string();
    }
    // path(2, "light") gives "Scene/objects/2/light" and an empty child gives "Scene/objects/2".
    // The slash must be left out in that case, or node() would look for a child with an empty
    // name.
    std::string path(int point, const std::string& child) const
    {
        return "Scene/objects/" + std::to_string(point) + (child.empty() ? "" : "/" + child);
    }
    std::string stateAt(int point, const std::string& child = "") const
    {
        return stateOf(node(path(point, child)));
    }
    // A missing child counts as not shown. Where presence itself matters, use has().
    bool shownAt(int point, const std::string& child) const
    {
        const krv::scene::CBaseNode* at = node(path(point, child));
        return at != nullptr && at->isVisible();
    }
    bool has(int point, const std::string& child) const { return node(path(point, child)) != nullptr; }
    // Uses the same walk as node() but starts at the interface node, since the HUD is not under
    // the play scene.
    krv::scene::CBaseNode* hud(const std::string& path) const
    {
        return node(path, level->getInterfaceNode());
    }

    // Finishes the work at the object; true when the common ending ran (the object's kind owned).
    bool finish(int point)
    {
        // The common ending is recognised by the rise of the object's own kind, so the count has
        // to be taken before onWorkDone(). A false result says nothing about whether the object is
        // still active; tests check that separately.
        const int before = owned(game::code(at(point)->getObjectType()));
        at(point)->onWorkDone(nullptr);
        return owned(game::code(at(point)->getObjectType())) > before;
    }

    GAchivController* achievements() const { return level->getAchievementController(); }
    // The level's scripted scene hides the HUD's bottom panel when it starts.
    bool scriptedScene() const { return !hud("panel_bottom")->isVisible(); }
};

// ---- Level 41 ----

std::string robotText(int point, const std::string& glass)
{
    // The glass child's name is a parameter because it decides whether a robot still has glass to
    // give: "glass" does, "glass1" does not.
    return objectText("41lvl_robo", point, states() + part("light") + part("image") + part(glass));
}

std::string oldManText(int point)
{
    // The parts the script is expected to bring up (the second head, the old man, the wave) start
    // hidden. The two children of the wave are visible themselves and only have to play their
    // state.
    return objectText("41lvl_ded", point,
                      states() + part("light") + part("head", part("eye")) + hiddenPart("head1") +
                          part("image") + hiddenPart("oldman") + hiddenPart("wave", part("w1") + part("w2")));
}

std::string apparatusText(int point)
{
    // Four slots named image1 to image4, each with its own crystal, aura and line. The slot lines
    // are separate from the line directly under the apparatus, which plays a state instead of
    // being hidden.
    std::string slots;
    for (int i = 1; i <= 4; ++i)
    {
        slots += part("image" + std::to_string(i), part("crystal") + part("aura") + part("line"));
    }
    return objectText("41lvl_apparat", point, hiddenPart("glass") + part("line") + slots);
}

TEST_F(Levels28To41Test, RobotIsSentBrokenAndTakenApart)
{
    // The arguments are the objects, the template rows, the objectives and extra parts for the
    // level scene. An objective built with true stays hidden until a script reveals it.
    enter(oldManText(1) + robotText(2, "glass") + robotText(3, "glass1"), "",
          objectiveText(146, true) + objectiveText(146, true) + objectiveText(144, true), part("electro"));
    GUniversalObjectNode* robot = at(2);
    // Hidden so that the first completion has to bring the robot into view.
    robot->setVisible(false);

    EXPECT_FALSE(finish(2));
    EXPECT_TRUE(robot->isVisible());
    EXPECT_EQ(stateAt(2), "move");
    EXPECT_TRUE(shownAt(2, "light"));
    EXPECT_TRUE(robot->isActive());

    // The attack: the old man stands at stage 2, so the first broken robot closes the current.
    EXPECT_FALSE(finish(2));
    EXPECT_EQ(dialogues(), Said{"Level41_Hero_start Golem "});
    EXPECT_EQ(owned(214), 1);
    EXPECT_EQ(owned(189), 1);
    EXPECT_EQ(stateAt(2, "image"), "broken");
    EXPECT_EQ(stateAt(2, "light"), "off");
    EXPECT_FALSE(shownAt(2, "light"));
    // Breaking the robot sets the price for taking it apart: ten gold, no food and a hero bonus of
    // 3, at stage 1.
    EXPECT_EQ(robot->row().bonus_hero, 3);
    EXPECT_EQ(robot->row().need_gold, 10);
    EXPECT_EQ(robot->row().need_food, 0);
    EXPECT_EQ(robot->row().stage, 1);
    EXPECT_EQ(stateOf(node("Scene/electro")), "close");

    // Taken apart: the crystal, and this robot's glass once.
    robot->row().need_food = 5;
    EXPECT_TRUE(finish(2));
    // The child built as "glass" is now found as "glass1". That name marks the glass as handed
    // over, and the second robot is built with it from the start.
    EXPECT_TRUE(has(2, "glass1"));
    EXPECT_FALSE(has(2, "glass"));
    EXPECT_EQ(owned(172), 1);
    EXPECT_EQ(owned(145), 1);
    EXPECT_EQ(items(172), 1);
    EXPECT_EQ(items(145), 1);
    EXPECT_EQ(shown(), (std::vector<int>{146, 146}));
    // The expected dialogues stand in order of name, not in the order they were spoken, and
    // include all those since the level was entered.
    EXPECT_EQ(dialogues(), (Said{"Level41_Hero Hero ", "Level41_Hero_start Golem "}));
    EXPECT_EQ(achievements()->crystalCount, 1);
    EXPECT_EQ(achievements()->roboCount, 1);
    EXPECT_EQ(stateAt(2, "image"), "full");
    EXPECT_FALSE(robot->isVisible());
    EXPECT_FALSE(robot->getCanBeHit());
    // Taken apart, the robot returns to stage 0 with ten gold and twenty food as its needs. The 5
    // food set by hand above must be overwritten.
    EXPECT_EQ(robot->row().bonus_hero, 1);
    EXPECT_EQ(robot->row().need_gold, 10);
    EXPECT_EQ(robot->row().need_food, 20);
    EXPECT_EQ(robot->row().stage, 0);
    EXPECT_FALSE(robot->isActive());
    EXPECT_FALSE(blocked(2));

    // A second robot: no opening dialogue again, the current stays as it is (two broken, old man
    // at 2), and no glass is left to give.
    node("Scene/electro")->setState(krv::core::CNameId("work"), nullptr, krv::core::CNameId());
    EXPECT_FALSE(finish(3));
    // Kind 214 was added together with the opening dialogue; staying at 1 shows that the second
    // robot skipped that branch.
    EXPECT_EQ(owned(214), 1);
    EXPECT_EQ(stateOf(node("Scene/electro")), "work");
    EXPECT_TRUE(finish(3));
    EXPECT_EQ(dialogues(), (Said{"Level41_Hero Hero ", "Level41_Hero_start Golem "}));
    // The second robot gives a crystal but no glass, so 172 stays at 1 while 145 rises to 2.
    EXPECT_EQ(owned(172), 1);
    EXPECT_EQ(items(172), 1);
    EXPECT_EQ(owned(145), 2);
    EXPECT_EQ(items(145), 2);
    EXPECT_EQ(achievements()->crystalCount, 2);
    EXPECT_EQ(shown(), (std::vector<int>{146, 146}));
}

TEST_F(Levels28To41Test, ApparatusTakesTheGlassThenLoadsCrystalsAgainstTheOldMan)
{
    enter(oldManText(1) + apparatusText(4), "",
          objectiveText(146) + objectiveText(144, true) + objectiveText(189, true));
    GUniversalObjectNode* apparatus = at(4);
    GUniversalObjectNode* oldMan = at(1);
    give(172, 2);

    EXPECT_FALSE(finish(4));
    EXPECT_EQ(done(146), 1);
    EXPECT_TRUE(shownAt(4, "glass"));
    // The first completion only fits the glass: the apparatus then asks for two crystals and stays
    // in play with a work time of 6000.
    EXPECT_EQ(apparatus->row().need_object_type, 145);
    EXPECT_EQ(apparatus->row().need_object_count, 2);
    // Two were given. The item is gone from the inventory, but the owned count falls by only one,
    // 2 - 1 = 1.
    EXPECT_EQ(items(172), 0);
    EXPECT_EQ(owned(172), 1);
    EXPECT_EQ(apparatus->getWorkTime(), 6000);
    EXPECT_TRUE(apparatus->isActive());

    // Stage 2 (from init): slots 1 and 2 are emptied, two robots and two markers are used up.
    for (int kind : {144, 189, 145})
    {
        // Three of each kind leave a remainder after two are used, so taking too few or too many
        // would show.
        for (int i = 0; i < 3; ++i)
        {
            level->addOwnedType(kind);
        }
    }
    // One more crystal, this time as an item too, brings the owned count of 145 to 4. The loading
    // takes two, leaving 2.
    give(145, 1);
    EXPECT_FALSE(finish(4));
    for (int slot = 1; slot <= 4; ++slot)
    {
        for (const char* piece : {"crystal", "aura", "line"})
        {
            // The stage was 2, so slots 1 and 2 lose all three pieces and slots 3 and 4 keep them.
            EXPECT_EQ(shownAt(4, "image" + std::to_string(slot) + "/" + piece), slot > 2) << slot << piece;
        }
    }
    EXPECT_EQ(owned(144), 1);
    EXPECT_EQ(owned(189), 1);
    EXPECT_EQ(owned(145), 2);
    EXPECT_EQ(items(145), 0);
    EXPECT_EQ(stateAt(4, "line"), "stop");
    // The stage moves from 2 to 3 and the next load asks for as many crystals as the new stage,
    // three.
    EXPECT_EQ(apparatus->row().stage, 3);
    EXPECT_EQ(apparatus->row().need_object_count, 3);
    // The old man is struck: his stage rises, the alarm phase starts, his waves play and the
    // objectives come to the front in turn.
    EXPECT_EQ(oldMan->row().stage, 3);
    EXPECT_TRUE(oldMan->isActive());
    EXPECT_EQ(oldMan->getPhaseTimer(), 1.0f);
    EXPECT_EQ(oldMan->getWorkTime(), 1500);
    EXPECT_EQ(stateAt(1, "light"), "off");
    EXPECT_EQ(stateAt(1, "head"), "stop");
    EXPECT_EQ(stateAt(1, "head/eye"), "stop");
    EXPECT_TRUE(shownAt(1, "wave"));
    EXPECT_EQ(stateAt(1, "wave/w1"), "work");
    EXPECT_EQ(stateAt(1, "wave/w2"), "work");
    // Each objective is moved to the front in turn, so the last one handled, 189, ends up first
    // and the 146 shown since the start is pushed to the end.
    EXPECT_EQ(shown(), (std::vector<int>{189, 144, 146}));
    EXPECT_EQ(owned(143), 0);

    // The loop empties at most the four slots, and none at stage 0.
    for (const auto& [stage, emptied] : {std::pair{7, 4}, std::pair{0, 0}})
    {
        // The crystals are made visible again before each round, because the earlier loading has
        // already hidden some of them.
        for (int slot = 1; slot <= 4; ++slot)
        {
            node(path(4, "image" + std::to_string(slot) + "/crystal"))->setVisible(true);
        }
        apparatus->row().stage = stage;
        EXPECT_FALSE(finish(4));
        for (int slot = 1; slot <= 4; ++slot)
        {
            // At stage 7 the expected number is capped at 4, so every crystal is hidden; at stage
            // 0 it is 0 and every crystal stays.
            EXPECT_EQ(shownAt(4, "image" + std::to_string(slot) + "/crystal"), slot > emptied) << stage;
        }
    }
}

// A scene file without the glass node: a warning, and the crystals are loaded so that the level
// can still be won.
TEST_F(Levels28To41Test, ApparatusWithoutItsGlassLoadsCrystals)
{
    enter(oldManText(1) + objectText("41lvl_apparat", 4));
    EXPECT_FALSE(finish(4));
    EXPECT_TRUE(game.logContains("no \"glass\" child"));
    // With the glass the first completion stops before loading. Without it the same completion
    // goes straight on to the loading, so the apparatus and the old man both reach stage 3 in one
    // step.
    EXPECT_EQ(at(4)->row().stage, 3);
    EXPECT_EQ(at(1)->row().stage, 3);
}

TEST_F(Levels28To41Test, OldManAtStageFourBreaksTheMachineAndStaysInPlay)
{
    enter(oldManText(1));
    GUniversalObjectNode* oldMan = at(1);
    // Stage 4 is set directly, without the loads that would lead to it, so only the final step is
    // tested.
    oldMan->row().stage = 4;
    EXPECT_FALSE(finish(1));
    EXPECT_EQ(oldMan->row().stage, 4);
    EXPECT_TRUE(oldMan->isActive());
    EXPECT_EQ(stateAt(1), "stop");
    EXPECT_FALSE(shownAt(1, "head"));
    EXPECT_FALSE(shownAt(1, "light"));
    EXPECT_TRUE(shownAt(1, "head1"));
    EXPECT_EQ(stateAt(1, "head1"), "broken");
    EXPECT_EQ(stateAt(1, "image"), "broken");
    EXPECT_TRUE(shownAt(1, "oldman"));
    EXPECT_EQ(stateAt(1, "oldman"), "wait");
    EXPECT_TRUE(scriptedScene());
}

TEST_F(Levels28To41Test, CrystalIsTakenAsAnItem)
{
    enter(objectText("41lvl_crystal", 1));
    EXPECT_TRUE(finish(1));
    EXPECT_FALSE(at(1)->isVisible());
    EXPECT_FALSE(at(1)->getCanBeHit());
    EXPECT_EQ(items(145), 1);
    EXPECT_EQ(achievements()->crystalCount, 1);
}

// ---- Levels 28 to 30 ----

TEST_F(Levels28To41Test, FruitAndHornAreTakenAsItems)
{
    // Both end in the common way but disappear differently: the fruit hides two of its children
    // and remains visible itself, while the horn hides as a whole.
    enter(objectText("28lvl_fruit", 1, part("aura") + part("image1")) + objectText("29lvl_horn", 2));
    EXPECT_TRUE(finish(1));
    EXPECT_TRUE(finish(2));
    EXPECT_EQ(items(159), 1);
    EXPECT_EQ(items(147), 1);
    EXPECT_FALSE(shownAt(1, "aura"));
    EXPECT_FALSE(shownAt(1, "image1"));
    EXPECT_TRUE(at(1)->isVisible());
    EXPECT_FALSE(at(2)->isVisible());
    EXPECT_FALSE(at(1)->getCanBeHit());
    EXPECT_FALSE(at(2)->getCanBeHit());
}

std::string dinoText(int point)
{
    // The image starts hidden, so seeing it shown means that the dinosaur has woken.
    return objectText("28lvl_dino", point, part("dino") + hiddenPart("image"));
}

TEST_F(Levels28To41Test, BridgeCollapsesStepByStepAndWakesTheFirstDinosaurInView)
{
    enter(objectText("28lvl_bridge", 1,
                     part("robo", part("rocket1")) + part("image") + part("dust") + part("image1")) +
              objectText("28lvl_cave_door", 2, part("image")) + dinoText(3) + dinoText(4) + dinoText(5),
          "", objectiveText(161, true) + objectiveText(96, true) + objectiveText(161, true));
    GUniversalObjectNode* bridge = at(1);
    // The nearest candidate by point number is hidden, so the script has to look past it.
    at(3)->setVisible(false);

    // What one stage of the collapse should leave: the row's CD_timer and the child that plays a
    // state. A null child means there is no single child to check in the loop.
    struct SStep
    {
        int cdTimer;
        const char* child;
        const char* state;
    };
    const SStep steps[] = {{1000, "robo", "finish"}, {1500, "dust", "work"}, {1500, nullptr, nullptr}};
    for (int stage = 0; stage < 3; ++stage)
    {
        // The timer is cleared before each step so that the 1.0 read afterwards can only come from
        // that step.
        bridge->setPhaseTimer(0.0f);
        EXPECT_FALSE(finish(1)) << stage;
        EXPECT_EQ(bridge->row().stage, stage + 1);
        EXPECT_EQ(bridge->getPhaseTimer(), 1.0f) << stage;
        EXPECT_EQ(bridge->row().CD_timer, steps[stage].cdTimer) << stage;
        EXPECT_TRUE(bridge->isActive());
        if (steps[stage].child != nullptr)
        {
            EXPECT_EQ(stateAt(1, steps[stage].child), steps[stage].state) << stage;
        }
    }
    EXPECT_FALSE(bridge->getCanBeHit());
    EXPECT_EQ(stateAt(1, "robo/rocket1"), "work");
    EXPECT_EQ(stateAt(1, "image"), "finish");
    EXPECT_EQ(dialogues(), Said{"Level28_Oldman Hero oldman"});

    // The fourth completion, at stage 3, is the first to reach the common ending; the three before
    // it returned false.
    EXPECT_TRUE(finish(1));
    EXPECT_EQ(stateAt(2, "image"), "openclose");
    EXPECT_EQ(stateAt(1, "image1"), "move");
    // Two hidden objectives of kind 161 were given but only one is revealed per run; the second
    // appears when the step is repeated below.
    EXPECT_EQ(shown(), (std::vector<int>{161, 96}));
    // The hidden dinosaur is passed over; the next one wakes (its first completion starts its
    // phase); the one after is left alone.
    EXPECT_EQ(at(3)->row().stage, 0);
    EXPECT_EQ(stateAt(4, "dino"), "open");
    EXPECT_TRUE(shownAt(4, "image"));
    EXPECT_EQ(at(4)->row().stage, 1);
    EXPECT_EQ(at(4)->getWorkTime(), 2000);
    EXPECT_EQ(at(5)->row().stage, 0);
    EXPECT_FALSE(shownAt(5, "image"));

    // Again at stage 3 with no dinosaur in view: the door and the objectives, no dinosaur.
    at(4)->setVisible(false);
    at(5)->setVisible(false);
    // Stage 3 is set by hand to repeat the last step, this time with all three dinosaurs hidden.
    bridge->row().stage = 3;
    EXPECT_TRUE(finish(1));
    EXPECT_EQ(at(5)->row().stage, 0);
    EXPECT_EQ(shown(), (std::vector<int>{161, 96, 161}));

    // Past its steps the bridge only ends.
    bridge->row().stage = 4;
    bridge->setPhaseTimer(0.0f);
    EXPECT_TRUE(finish(1));
    EXPECT_EQ(bridge->row().stage, 4);
    // No new phase may start after the last step, so the timer has to keep the 0 set just above.
    EXPECT_EQ(bridge->getPhaseTimer(), 0.0f);
}

TEST_F(Levels28To41Test, FedDinosaurEatsFruitOrTheFlowersOfTheAlternativeLevel)
{
    enter(dinoText(1) + objectText("28lvl_dino", 2,
                                   part("dino") + part("image") + hiddenPart("fr1") + hiddenPart("fr2") +
                                       hiddenPart("flower")));
    GUniversalObjectNode* dino = at(2);

    // The first completion starts its waking phase.
    EXPECT_FALSE(finish(1));
    EXPECT_EQ(at(1)->row().stage, 1);
    EXPECT_EQ(at(1)->getPhaseTimer(), 1.0f);
    EXPECT_EQ(at(1)->getWorkTime(), 2000);

    // Five fruits against a need for two: items and owned count must both end at 3.
    give(159, 5);
    dino->row().stage = 2;
    dino->row().need_object_type = 159;
    dino->row().need_object_count = 2;
    EXPECT_FALSE(finish(2));
    EXPECT_EQ(dino->getWorkTime(), 500);
    EXPECT_EQ(dino->getPhaseTimer(), 1.0f);
    EXPECT_FALSE(dino->getCanBeHit());
    EXPECT_FALSE(shownAt(2, "image"));
    EXPECT_EQ(stateAt(2, "dino"), "finish");
    EXPECT_TRUE(shownAt(2, "fr1"));
    EXPECT_TRUE(shownAt(2, "fr2"));
    EXPECT_EQ(items(159), 3);
    EXPECT_EQ(owned(159), 3);
    EXPECT_TRUE(dino->isActive());

    // The same dinosaur is fed again under number 1028, where the script takes flowers and ignores
    // the fruit.
    setLevel(1028);
    for (int flower : {8, 51, 52})
    {
        // Four of each flower kind are given and three of each are taken, leaving 1 in both the
        // inventory and the owned counts.
        give(flower, 4);
    }
    EXPECT_FALSE(finish(2));
    EXPECT_EQ(dino->getWorkTime(), 200);
    EXPECT_EQ(dialogues(), Said{"Level28_1_Dino_arcade Dragon Dino4"});
    EXPECT_TRUE(shownAt(2, "flower"));
    for (int flower : {8, 51, 52})
    {
        EXPECT_EQ(items(flower), 1) << flower;
        EXPECT_EQ(owned(flower), 1) << flower;
    }
    EXPECT_EQ(dino->row().need_object_type, 100);
    EXPECT_EQ(dino->row().need_object_count, 0);
    // The fruit count is still the 3 left from the first feeding, so the flower branch did not
    // touch it.
    EXPECT_EQ(items(159), 3);
}

std::string level29DinoText(int point)
{
    // The bubble holds two pairs, m1 with text1 and m2 with text2, of which the first starts
    // visible. The talk about the horn uses that pair and the request for food swaps in the
    // second; image and image2 are swapped at the same moment.
    return objectText(
        "29lvl_dino", point,
        part("mark") +
            hiddenPart("bubble", part("m1") + hiddenPart("m2") + part("text1") + hiddenPart("text2")) +
            part("image") + hiddenPart("image2"));
}

TEST_F(Levels28To41Test, Level29DinosaurIsTalkedToGivenItsHornAndFed)
{
    enter(level29DinoText(1) + level29DinoText(2),
          rowText("29lvl_dino", "<bool Name=\"start_dialog\" Value=\"true\"/>"),
          objectiveText(169) + objectiveText(147, true) + objectiveText(169, true) + objectiveText(221, true),
          part("bone") + part("bone1"));
    GUniversalObjectNode* dino = at(1);
    // The food price comes from the row's upgrade1_price: the 30 set here must return as need_food
    // once the horn has been handed over.
    dino->row().upgrade1_price.food = 30;
    give(147, 1);

    EXPECT_FALSE(finish(1));
    EXPECT_FALSE(dino->row().start_dialog);
    EXPECT_TRUE(dino->isActive());
    EXPECT_EQ(dialogues(), Said{"Level29_Dino Ghost dino2"});
    EXPECT_EQ(done(169), 1);
    // The hidden 221 is left out: on the normal level the first talk reveals only 147 and the
    // second 169.
    EXPECT_EQ(shown(), (std::vector<int>{169, 147, 169}));
    EXPECT_FALSE(shownAt(1, "mark"));
    EXPECT_TRUE(shownAt(1, "bubble"));
    EXPECT_EQ(stateAt(1, "bubble"), "close");
    // With the finished objective removed, the next done(169) of 1 can only be the one revealed by
    // this talk.
    retireDone();

    // The horn is brought: it now wants food from the dragon.
    EXPECT_FALSE(finish(1));
    EXPECT_EQ(dialogues(), (Said{"Level29_1_Dino Ghost dino1", "Level29_Dino Ghost dino2"}));
    EXPECT_EQ(done(169), 1);
    EXPECT_EQ(items(147), 0);
    EXPECT_EQ(dino->row().need_object_type, 100);
    EXPECT_EQ(dino->row().need_object_count, 0);
    EXPECT_EQ(dino->row().need_food, 30);
    EXPECT_FALSE(dino->row().ghost_object);
    EXPECT_EQ(dino->row().bonus_hero, 2);
    EXPECT_FALSE(node("Scene/bone")->isVisible());
    EXPECT_FALSE(node("Scene/bone1")->isVisible());
    EXPECT_FALSE(shownAt(1, "bubble/m1"));
    EXPECT_TRUE(shownAt(1, "bubble/m2"));
    EXPECT_FALSE(shownAt(1, "bubble/text1"));
    EXPECT_TRUE(shownAt(1, "bubble/text2"));
    EXPECT_TRUE(shownAt(1, "bubble"));
    EXPECT_FALSE(shownAt(1, "image"));
    EXPECT_TRUE(shownAt(1, "image2"));
    EXPECT_TRUE(dino->isActive());

    // Fed: out of play without the common ending, and one more ghost freed.
    EXPECT_FALSE(finish(1));
    EXPECT_FALSE(dino->isActive());
    EXPECT_FALSE(dino->getCanBeHit());
    EXPECT_FALSE(shownAt(1, "mark"));
    EXPECT_FALSE(shownAt(1, "bubble"));
    EXPECT_EQ(achievements()->ghostCount, 1);
    EXPECT_TRUE(scriptedScene());

    // The first talk waits for no food: with food asked for it is fed at once.
    at(2)->row().need_food = 5;
    EXPECT_FALSE(finish(2));
    EXPECT_FALSE(at(2)->isActive());
    // The flag stays set because the feeding branch is taken before the talk is considered.
    EXPECT_TRUE(at(2)->row().start_dialog);
    EXPECT_EQ(achievements()->ghostCount, 2);
}

TEST_F(Levels28To41Test, Level29DinosaurOnTheAlternativeLevelTalksTwice)
{
    enter(level29DinoText(1), rowText("29lvl_dino", "<bool Name=\"start_dialog\" Value=\"true\"/>"),
          objectiveText(169) + objectiveText(147, true) + objectiveText(169, true) +
              objectiveText(221, true));
    setLevel(1029);
    GUniversalObjectNode* dino = at(1);
    EXPECT_FALSE(finish(1));
    EXPECT_EQ(dialogues(), Said{"Level29_Dino_arcade Dragon dino1"});
    // On level 1029 objective 221 is revealed as well, and ahead of the other two, although it
    // stands last in the objectives text.
    EXPECT_EQ(shown(), (std::vector<int>{169, 221, 147, 169}));
    retireDone();

    // Remembered so that the end of the test can show that the second talk leaves the need alone;
    // on the normal level the same step changes it to 100.
    const int needType = dino->row().need_object_type;
    EXPECT_FALSE(finish(1));
    EXPECT_EQ(dialogues(), (Said{"Level29_1_Dino_arcade Dragon dino1", "Level29_Dino_arcade Dragon dino1"}));
    EXPECT_EQ(done(169), 1);
    EXPECT_FALSE(dino->getCanBeHit());
    EXPECT_FALSE(shownAt(1, "mark"));
    EXPECT_FALSE(shownAt(1, "bubble"));
    EXPECT_EQ(dino->row().need_object_type, needType);
    EXPECT_TRUE(dino->isActive());
    EXPECT_EQ(achievements()->ghostCount, 0);
}

TEST_F(Levels28To41Test, RobotOfLevel30AsksForCrystalsAndHandsOverTheKey)
{
    // Three variants of the robot: the first has its mark on level 30 and goes through the talk,
    // the second lacks the mark, and the third has it but is finished on level 1030.
    enter(objectText("30lvl_sam", 1, part("mark") + part("bubble")) +
              objectText("30lvl_sam_monolog", 2, part("bubble")) + objectText("30lvl_sam", 3, part("mark")) +
              objectText("3lvl_key", 5),
          "",
          objectiveText(151) + objectiveText(96, true) + objectiveText(151, true) + objectiveText(145, true));
    setLevel(30);
    GUniversalObjectNode* sam = at(1);
    at(5)->setVisible(false);
    // The crystals are in stock before the request exists. The first talk must not take them; the
    // second uses all three, 3 - 3 = 0.
    give(145, 3);

    EXPECT_FALSE(finish(1));
    EXPECT_FALSE(shownAt(1, "mark"));
    EXPECT_EQ(sam->row().need_object_type, 145);
    EXPECT_EQ(sam->row().need_object_count, 3);
    EXPECT_EQ(sam->row().stage, 1);
    EXPECT_EQ(dialogues(), Said{"Level30_sam Hero robot"});
    EXPECT_EQ(done(151), 1);
    // The new entries follow the order in which the script reveals them, 145, 151, 96, not their
    // order in the objectives text.
    EXPECT_EQ(shown(), (std::vector<int>{151, 145, 151, 96}));
    EXPECT_TRUE(sam->isActive());
    EXPECT_FALSE(at(5)->isVisible());

    EXPECT_TRUE(finish(1));
    EXPECT_FALSE(shownAt(1, "bubble"));
    EXPECT_FALSE(sam->getCanBeHit());
    EXPECT_TRUE(at(5)->isVisible());
    EXPECT_EQ(items(145), 0);

    // Without its mark, or on another level, the first talk is skipped.
    EXPECT_TRUE(finish(2));
    EXPECT_FALSE(shownAt(2, "bubble"));
    setLevel(1030);
    EXPECT_TRUE(finish(3));
    EXPECT_FALSE(shownAt(3, "mark"));
    EXPECT_EQ(at(3)->row().stage, 0);
    EXPECT_EQ(dialogues(), Said{"Level30_sam Hero robot"});
}

// ---- Levels 31 to 33 ----

TEST_F(Levels28To41Test, BigFlowerIsTakenAsAnItem)
{
    enter(objectText("31lvl_flower", 1, part("mid")));
    EXPECT_TRUE(finish(1));
    EXPECT_FALSE(at(1)->getCanBeHit());
    EXPECT_FALSE(shownAt(1, "mid"));
    EXPECT_EQ(items(149), 1);
    EXPECT_EQ(achievements()->bigFlowersCount, 1);
}

TEST_F(Levels28To41Test, LastBigBeeOrHiveWakesTheSuperBee)
{
    // Only the first bee gets child parts. The other four are bare and show that the script copes
    // with missing children and still counts them.
    std::string bees = objectText("31lvl_big_bee", 1,
                                  part("bee") + part("electro") + part("image") + hiddenPart("image1") +
                                      part("health") + part("image_health"));
    for (int point = 2; point <= 5; ++point)
    {
        bees += objectText("31lvl_big_bee", point);
    }
    enter(bees + objectText("32lvl_hive", 6, part("image")) + objectText("32lvl_hive", 7, part("image")) +
              objectText("32lvl_super_bee", 9, hiddenPart("mark")),
          "", objectiveText(178, true));
    GUniversalObjectNode* superBee = at(9);
    // The super bee begins unclickable with a hidden mark, so waking it is a visible change.
    superBee->setCanBeHit(false);

    at(1)->setPhaseTimer(5.0f);
    EXPECT_TRUE(finish(1));
    EXPECT_FALSE(at(1)->getCanBeHit());
    EXPECT_EQ(stateAt(1, "bee"), "move");
    EXPECT_FALSE(shownAt(1, "electro"));
    EXPECT_TRUE(shownAt(1, "image1"));
    EXPECT_FALSE(shownAt(1, "image"));
    EXPECT_FALSE(shownAt(1, "health"));
    EXPECT_FALSE(shownAt(1, "image_health"));
    EXPECT_EQ(at(1)->getPhaseTimer(), 0.0f);

    // A bare bee keeps its phase; the hives and the other bees finish without waking anything.
    at(2)->setPhaseTimer(5.0f);
    // With the first bee already done, this order gives four bees and two hives by the end. Both
    // hives are beaten but one bee is missing, so the super bee must sleep on after each of them.
    for (int point : {2, 6, 7, 3, 4})
    {
        EXPECT_TRUE(finish(point)) << point;
        EXPECT_FALSE(superBee->getCanBeHit()) << point;
    }
    EXPECT_EQ(at(2)->getPhaseTimer(), 5.0f);
    EXPECT_EQ(stateAt(6, "image"), "finish");
    EXPECT_TRUE(shown().empty());

    // The fifth bee after both hives.
    EXPECT_TRUE(finish(5));
    EXPECT_TRUE(superBee->getCanBeHit());
    EXPECT_TRUE(shownAt(9, "mark"));
    EXPECT_EQ(shown(), std::vector<int>{178});

    // A hive after five bees and one hive wakes it as well.
    superBee->setCanBeHit(false);
    // Drops the hive count from 2 to 1, so that finishing point 7 again makes that hive the last
    // one needed.
    level->removeOwnedTypes(153, 1);
    EXPECT_TRUE(finish(7));
    EXPECT_TRUE(superBee->getCanBeHit());
}

TEST_F(Levels28To41Test, WithoutASuperBeeOnlyTheHiveRevealsItsObjective)
{
    enter(objectText("31lvl_big_bee", 1) + objectText("32lvl_hive", 2), "", objectiveText(178, true));
    for (int i = 0; i < 4; ++i)
    {
        // Four bees are counted in advance, so the one finished below is the fifth. With both
        // hives counted too, the waking condition is met and only the super bee is absent.
        level->addOwnedType(150);
    }
    level->addOwnedType(153);
    level->addOwnedType(153);
    EXPECT_TRUE(finish(1));
    EXPECT_TRUE(shown().empty());
    // Back to one hive, so that finishing the hive at point 2 brings the count to two again.
    level->removeOwnedTypes(153, 1);
    EXPECT_TRUE(finish(2));
    EXPECT_EQ(shown(), std::vector<int>{178});
}

std::string superBee31Text(int point)
{
    return objectText("31lvl_super_bee", point,
                      states() + part("mark") + hiddenPart("bubble", part("1") + hiddenPart("2")) +
                          hiddenPart("nektar") + part("bee"));
}

TEST_F(Levels28To41Test, SuperBeeOfLevel31AsksForTheBeesThenForFlowers)
{
    enter(superBee31Text(1) + superBee31Text(2) + objectText("31lvl_robo", 8, hiddenPart("nektar")),
          rowText("31lvl_super_bee",
                  "<bool Name=\"start_dialog\" Value=\"true\"/>" + intText("need_object_type", 150)),
          objectiveText(181) + objectiveText(150, true) + objectiveText(149, true) +
              objectiveText(181, true) + objectiveText(152, true));
    GUniversalObjectNode* bee = at(1);

    EXPECT_FALSE(finish(1));
    EXPECT_TRUE(bee->isActive());
    EXPECT_FALSE(shownAt(1, "mark"));
    EXPECT_TRUE(shownAt(1, "bubble"));
    EXPECT_EQ(stateAt(1, "bubble"), "close");
    EXPECT_TRUE(bee->getScriptStage());
    EXPECT_FALSE(bee->row().start_dialog);
    // The wanted kind also tells the script which step comes next: 150 leads to the request for
    // flowers, 149 to their collection. The first talk therefore has to leave 150 in place.
    EXPECT_EQ(bee->row().need_object_type, 150);
    EXPECT_EQ(dialogues(), Said{"Level31_Bee Dragon Bee2"});
    EXPECT_EQ(done(181), 1);
    EXPECT_EQ(shown(), (std::vector<int>{181, 150, 181}));
    retireDone();

    // The big bees are beaten: three flowers now, and the robot's objective.
    EXPECT_FALSE(finish(1));
    EXPECT_EQ(done(181), 1);
    // The 181 completed first was retired, so the remaining 181 is the one revealed by the first
    // talk, now done, with 149 and 152 added after it.
    EXPECT_EQ(shown(), (std::vector<int>{150, 181, 149, 152}));
    EXPECT_EQ(bee->row().need_object_type, 149);
    EXPECT_EQ(bee->row().need_object_count, 3);
    EXPECT_FALSE(shownAt(1, "bubble/1"));
    EXPECT_TRUE(shownAt(1, "bubble/2"));
    EXPECT_EQ(dialogues(), (Said{"Level31_Bee Dragon Bee2", "Level31_Robo Dragon Bee2"}));

    // The flowers are brought: the robot starts and the scripted scene plays.
    give(149, 3);
    EXPECT_FALSE(finish(1));
    EXPECT_EQ(items(149), 0);
    EXPECT_FALSE(shownAt(1, "mark"));
    EXPECT_FALSE(shownAt(1, "bubble"));
    EXPECT_EQ(achievements()->roboCount, 1);
    EXPECT_TRUE(shownAt(8, "nektar"));
    EXPECT_TRUE(scriptedScene());
    EXPECT_TRUE(bee->isActive());

    // Asking for anything else it just ends.
    bee->row().need_object_type = 100;
    EXPECT_TRUE(finish(1));
    EXPECT_EQ(dialogues(), (Said{"Level31_Bee Dragon Bee2", "Level31_Robo Dragon Bee2"}));
}

TEST_F(Levels28To41Test, SuperBeeOfLevel1031WantsFiveFlowersAndCollectsNectar)
{
    enter(superBee31Text(1) + objectText("31lvl_robo", 8, hiddenPart("nektar")),
          rowText("31lvl_super_bee",
                  "<bool Name=\"start_dialog\" Value=\"true\"/>" + intText("need_object_type", 150)),
          objectiveText(149, true) + objectiveText(181, true) + objectiveText(150, true));
    // The row is loaded first and the number changed afterwards, so the bee still starts with a
    // need for 150. Level 1031 skips the bees: its first talk already asks for five of kind 149.
    setLevel(1031);
    GUniversalObjectNode* bee = at(1);
    EXPECT_FALSE(finish(1));
    EXPECT_EQ(bee->row().need_object_type, 149);
    EXPECT_EQ(bee->row().need_object_count, 5);
    EXPECT_EQ(dialogues(), Said{"Level31_Bee_arcade Dragon Bee2"});
    EXPECT_EQ(shown(), (std::vector<int>{149, 181}));

    give(149, 5);
    EXPECT_FALSE(finish(1));
    EXPECT_EQ(items(149), 0);
    EXPECT_TRUE(shownAt(1, "nektar"));
    EXPECT_EQ(stateAt(1, "bee"), "work");
    EXPECT_EQ(stateAt(1), "finish");
    // On this level the bee shows its own nectar and the robot at point 8 is left alone, so it
    // does not count for the achievement either.
    EXPECT_FALSE(shownAt(8, "nektar"));
    EXPECT_EQ(achievements()->roboCount, 0);
    EXPECT_TRUE(scriptedScene());
}

TEST_F(Levels28To41Test, SuperBeeOfLevel32TalksTwice)
{
    const std::string bee = states() + hiddenPart("mark") + hiddenPart("bubble");
    // Each level number gets its own bee, because the first talk moves a bee to stage 1 and cannot
    // be replayed with it.
    enter(objectText("32lvl_super_bee", 1, bee) + objectText("32lvl_super_bee", 2, bee), "",
          objectiveText(178) + objectiveText(153, true) + objectiveText(150, true) +
              objectiveText(149, true) + objectiveText(178, true) + objectiveText(153, true) +
              objectiveText(150, true));

    setLevel(32);
    EXPECT_FALSE(finish(1));
    EXPECT_EQ(dialogues(), Said{"Level32_Bee Dragon Bee2"});
    EXPECT_EQ(done(178), 1);
    EXPECT_EQ(shown(), (std::vector<int>{178, 153, 150}));
    // Asleep until the bees and hives are beaten.
    EXPECT_FALSE(at(1)->getCanBeHit());
    EXPECT_EQ(at(1)->row().stage, 1);
    EXPECT_EQ(at(1)->row().need_object_type, 100);
    retireDone();

    setLevel(1032);
    EXPECT_FALSE(finish(2));
    EXPECT_EQ(dialogues(), (Said{"Level32_Bee Dragon Bee2", "Level32_Bee_arcade Dragon Bee1"}));
    EXPECT_TRUE(at(2)->getCanBeHit());
    EXPECT_TRUE(shownAt(2, "bubble"));
    EXPECT_EQ(at(2)->row().need_object_type, 149);
    EXPECT_EQ(at(2)->row().need_object_count, 10);
    // The leading 153 and 150 remain from the talk on level 32, whose 178 was retired; the talk on
    // level 1032 adds the other four.
    EXPECT_EQ(shown(), (std::vector<int>{153, 150, 153, 150, 149, 178}));
    EXPECT_EQ(at(2)->row().stage, 1);

    give(149, 10);
    EXPECT_FALSE(finish(2));
    EXPECT_EQ(dialogues(), (Said{"Level32_1_Bee_arcade Dragon Bee1", "Level32_Bee Dragon Bee2",
                                 "Level32_Bee_arcade Dragon Bee1"}));
    EXPECT_EQ(items(149), 0);
    EXPECT_EQ(done(178), 1);
    EXPECT_FALSE(at(2)->getCanBeHit());
    // This has to be read before level 32 plays its second talk below, since that is what hides
    // the bottom panel.
    EXPECT_FALSE(scriptedScene());

    setLevel(32);
    // A single flower is given to show that level 32 takes none: the count is still 1 after the
    // talk.
    give(149, 1);
    EXPECT_FALSE(finish(1));
    EXPECT_EQ(dialogues(), (Said{"Level32_1_Bee Dragon Bee1", "Level32_1_Bee_arcade Dragon Bee1",
                                 "Level32_Bee Dragon Bee2", "Level32_Bee_arcade Dragon Bee1"}));
    EXPECT_EQ(items(149), 1);
    EXPECT_TRUE(scriptedScene());
    EXPECT_TRUE(at(1)->isActive());
}

// Doors, the radiator, the conveyor and a hole on a normal level: each switches off its parts and
// ends in the common way.
TEST_F(Levels28To41Test, SwitchedOffObjectsEndInTheCommonWay)
{
    enter(objectText("32lvl_door", 1, part("electro1") + part("electro2") + part("electro3")) +
          objectText("33lvl_door", 2, part("light") + part("light1") + part("electro1") + part("electro2")) +
          objectText("radiator_full", 3, part("image") + part("light")) +
          objectText("33lvl_conv", 4, part("image") + part("res1") + part("light") + part("light1")) +
          objectText("33lvl_hole", 5, part("image")));
    // The hole is finished while two of kind 109 are in stock, so the unchanged 2 at the end shows
    // that nothing was used.
    give(109, 2);
    // The conveyor gets a long running phase so that the 0 read later proves that the script
    // stopped it.
    at(4)->setPhaseTimer(300.0f);
    for (int point = 1; point <= 5; ++point)
    {
        EXPECT_TRUE(finish(point)) << point;
        EXPECT_FALSE(at(point)->isActive()) << point;
    }
    for (const char* child : {"electro1", "electro2", "electro3"})
    {
        EXPECT_FALSE(shownAt(1, child)) << child;
    }
    for (const char* child : {"light", "light1", "electro1", "electro2"})
    {
        EXPECT_FALSE(shownAt(2, child)) << child;
    }
    EXPECT_EQ(stateAt(3, "image"), "broken");
    EXPECT_FALSE(shownAt(3, "light"));
    EXPECT_EQ(stateAt(4, "light"), "off");
    EXPECT_EQ(stateAt(4, "light1"), "off");
    EXPECT_EQ(at(4)->getPhaseTimer(), 0.0f);
    EXPECT_EQ(stateAt(5, "image"), "finish");
    for (int point : {1, 2, 3, 5})
    {
        EXPECT_FALSE(at(point)->getCanBeHit()) << point;
    }
    // A hole of a normal level is not blown up.
    EXPECT_EQ(items(109), 2);
    EXPECT_EQ(owned(109), 2);
    EXPECT_EQ(achievements()->roboCount, 0);
}

TEST_F(Levels28To41Test, HoleIsBlownUpOnTheAlternativeAndHeroicLevels)
{
    // One hole per level number, as each is finished once.
    enter(objectText("33lvl_hole", 2, part("image")) + objectText("33lvl_hole", 3, part("image")));
    give(109, 3);
    struct SCase
    {
        int level;
        int point;
        int robots;
    };
    // Both numbers use up one of kind 109, so 3 - 2 = 1 remains after the loop. Only the hole on
    // 10030 adds to roboCount.
    for (const SCase& c : {SCase{1033, 2, 0}, SCase{10030, 3, 1}})
    {
        setLevel(c.level);
        EXPECT_TRUE(finish(c.point)) << c.level;
        EXPECT_EQ(stateAt(c.point, "image"), "finish");
        EXPECT_EQ(achievements()->roboCount, c.robots) << c.level;
        krv::scene::CBaseNode* salute = hud("building_salut");
        // Stops the test here when the HUD part is missing, as the next lines dereference it.
        ASSERT_NE(salute, nullptr);
        // The single HUD salute is moved to the hole being blown up: it takes over that hole's x
        // position and lies at depth 1000.
        EXPECT_EQ(salute->getPosition().x, at(c.point)->getPosition().x);
        EXPECT_EQ(salute->getPosition().z, 1000.0f);
        EXPECT_EQ(stateOf(salute), "work");
    }
    EXPECT_EQ(items(109), 1);
    EXPECT_EQ(owned(109), 1);
}

} // namespace
} // namespace game::test
