/*
 * Drives the timer step of scripted level objects and checks what each kind does in it. A test
 * builds a small level out of text fragments, enters it, sets an object's stage, work time, phase
 * or flags by hand, calls onTimer directly and reads the result back from the scene tree, the
 * objectives and the opened scenes. Kinds whose step can be judged from one call sit in a table
 * run by one parameterised test; kinds that need several steps or other objects have their own
 * tests. Extra files and the probe class have to be in place before the level is entered, while
 * the level number is changed after it.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <initializer_list>
#include <new>
#include <string>
#include <vector>

#include "engine/core/EngineServices.h"
#include "engine/properties/PropertyTypes.h"
#include "engine/scene/KeyFrameAnimator.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/SpriteNode.h"
#include "game/app/GameController.h"
#include "game/level/LevelObjective.h"
#include "game/level/LevelObjectives.h"
#include "game/scenes/DialogScene.h"
#include "tests/game/objects/UniversalTestSupport.h"

namespace game::test
{
namespace
{

// ---- Fixture text ----

// A child with states to play and children of its own.
std::string partText(const std::string& name, std::initializer_list<const char*> states,
                     const std::string& children = "", bool visible = true)
{
    // The states go ahead of the children inside the one body, so a part can hold both, as "wave"
    // does with its "a" and "b".
    return childText(name, statesText(states) + children, visible);
}

// A hidden objective is one a step may reveal; a shown one is there from the start and a step may
// complete it.
std::string objectiveText(int kind, bool hidden)
{
    return "<Objective Type=\"Obj_temp\" Object=\"" + std::to_string(kind) + "\" Value=\"1\" InfoStr=\"T\"" +
           (hidden ? " Invisible=\"1\"" : "") + "/>";
}

// A scripted object that only counts how often it is finished, so that the steps that finish
// other objects are seen apart from those objects' own scripts.
class CFinishProbe : public GUniversalObjectNode
{
public:
    using GUniversalObjectNode::GUniversalObjectNode;
    // The copy is made as a CFinishProbe again, because probe() finds these objects with a
    // dynamic_cast and gives null for any other class.
    krv::scene::CBaseNode* clone(krv::scene::CBaseNode* parent, krv::scene::CSceneManager* manager) override
    {
        return cloneAs<CFinishProbe>(parent, manager);
    }
    // The base version is not called, so finishing a probe changes nothing but the counter.
    // Whatever else a test sees change on a probe, such as its visibility, was done by the step
    // itself, and a state that finishing would normally set has to be set by the test.
    void onWorkDone(GPeopleNode*) override { ++finished; }

    // Never reset, so the expected numbers add up over all steps of a test.
    int finished = 0;
};

// The creator handed to the node factory. The node starts with neither parent nor manager, and a
// failed allocation gives null instead of an exception.
krv::scene::CBaseNode* createProbe(const krv::content::SContentKey& key)
{
    return new (std::nothrow) CFinishProbe(key, nullptr, nullptr);
}

// A probe of the template's kind on the point.
std::string probeText(const std::string& templateName, int point, const std::string& children = "")
{
    // Starts from the ordinary object text and changes only the class name, so the template, the
    // point and the children stay as they would be for the real object.
    std::string text = objectText(templateName, point, children);
    // Only the first occurrence is replaced, which is the object's own class; children keep
    // theirs. The new name must match the one registered in the fixture's constructor. If the text
    // held no such class name, find would give npos and replace would throw std::out_of_range.
    text.replace(text.find("GUniversalObjectNode"), std::string("GUniversalObjectNode").size(), "TimerProbe");
    return text;
}

// Shared ground for the timer tests: it supplies the scenes a step may open, makes the probe class
// known, and offers lookups that turn a point and a path into a node, a visibility or a state
// name.
class UniversalTimerTest : public CUniversalLevelTest
{
protected:
    UniversalTimerTest()
    {
        // Both scenes are put in here because a step can open a dialogue or the quest replay, and
        // the files have to exist by the time the level is running.
        extraFiles.insert(dialogueSceneFile());
        extraFiles["assets/scenes/QuestReplayScene.kscn"] = CGameHarness::sceneText("QuestReplay");
        // Runs before the level is read, since a text with the class "TimerProbe" can only be
        // turned into a node once the factory knows that name.
        beforeEntering = []
        {
            // Static, so the name is built once and outlives the registration, however many tests
            // run the hook.
            static const krv::core::CStringW probeClass(u"TimerProbe");
            krv::CEngineServices::instance().getNodeFactory()->registerNodeClass(probeClass, &createProbe);
        };
    }

    // Takes the level's number while the controller counts from 0: level 18 is stored as 17, level
    // 1018 as 1017. Tests call it after enter(), so the level's contents stay the same and only
    // the number the steps read is changed.
    void setLevel(int number) { game.controller()->setLevelIndex(number - 1); }

    // A node below the play scene by its path of direct children, also while a popup is on top.
    krv::scene::CBaseNode* levelNode(const std::string& path) const
    {
        // An empty path gives the play scene itself. A segment that is not found makes the node
        // null, which ends the loop and is returned.
        krv::scene::CBaseNode* node = level;
        std::string rest = path;
        while (node != nullptr && !rest.empty())
        {
            // Each round takes one segment and searches one level deep, so a node of the same name
            // further down is not picked by mistake. For "Scene/objects/1" the rounds look for
            // "Scene", "objects" and "1".
            const std::size_t slash = rest.find('/');
            node = node->findChild(krv::core::CNameId(rest.substr(0, slash).c_str()), 1);
            // Without a slash this was the last segment, and the emptied rest ends the loop. The
            // case needs its own branch, because npos + 1 wraps to 0 and would give the same
            // segment again.
            rest = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
        }
        return node;
    }
    // Objects are named after their point, so the point number is a path segment. An empty path
    // means the object itself; the slash is left out then.
    krv::scene::CBaseNode* part(int point, const std::string& path) const
    {
        return levelNode("Scene/objects/" + std::to_string(point) + (path.empty() ? "" : "/" + path));
    }
    // A missing node counts as not shown, so false covers both a hidden node and a name that is
    // not in the tree.
    bool shown(int point, const std::string& path) const
    {
        krv::scene::CBaseNode* node = part(point, path);
        return node != nullptr && node->isVisible();
    }
    // Gives an empty string for a missing node as well as for one that has played no state yet.
    // Tests use the empty result to show that a part was left alone.
    static std::string stateName(const krv::scene::CBaseNode* node)
    {
        return node != nullptr && node->getCurrentState() != nullptr
                   ? node->getCurrentState()->getName().cStr()
                   : "";
    }
    std::string stateOf(int point, const std::string& path) const { return stateName(part(point, path)); }
    std::string levelState(const std::string& path) const { return stateName(levelNode(path)); }
    // Null when the point is empty or holds an ordinary object, so it is only for points filled
    // through probeText().
    CFinishProbe* probe(int point) const
    {
        return dynamic_cast<CFinishProbe*>(level->getObjectAtPoint(point));
    }

    GLevelObjectives* objectives() const { return level->getGraph()->getObjectives(); }
    // A kind counts as revealed once findObjective returns it. The objectives a step should reveal
    // are therefore put into the level hidden.
    bool revealed(int kind) const { return objectives()->findObjective(kind) != nullptr; }
    // An objective that cannot be found counts as not done.
    bool done(int kind) const
    {
        ILevelObjective* objective = objectives()->findObjective(kind);
        return objective != nullptr && objective->isDone();
    }

    krv::scene::CSceneManager* manager() const { return game.controller()->getSceneManager(); }
    bool questReplayOpened() const
    {
        // Looks only at the direct children of the scene manager, where the opened scene is
        // expected to hang beside the level.
        return manager()->findChild(krv::core::CNameId("QuestReplay"), 1) != nullptr;
    }
};

// ---- The simple steps, one row a kind or branch ----

struct SStepRow
{
    // Serves twice: it is printed when a row fails, and it is turned into the test's name, so two
    // labels must still differ once their punctuation has become underscores.
    const char* label{};
    const char* templateName{};
    std::string children{};
    // Applied after the level is entered. The turtle rows differ mainly in this number: 18, 1018
    // and 1017 each expect their own dialogue and objectives, and 5 expects none.
    int level = 1;
    // More objects on points 2 and on, and more "Scene" children.
    std::string others{};
    // Nodes for the "Scene" branch itself, beside the objects. The pump rows put "eye" here and
    // reach it as "@Scene/eye".
    std::string scene{};
    // Set on the object (on point 1) before the step.
    std::function<void(GUniversalObjectNode&)> before{};
    // Expected after it. Paths are below the object; "@" starts one at the play scene.
    bool active = false;
    // Negative means the row does not check it. Otherwise 0 stands for a stopped phase and 1 for
    // one that runs on, as for the old man of level 34, who keeps mumbling.
    float phase = -1.0f;
    // INT_MIN means not checked. Zero could not serve for that, since rows such as the flying cow
    // at stage 1 expect a work time of exactly 0.
    int workTime = INT_MIN;
    // Not checked when INT_MIN. The ghost row shows why the stage after the step matters: it is
    // set to 1 and must come back as 0.
    int stage = INT_MIN;
    // An empty string in these lists names the object itself, as in the castle row, where the step
    // has to show an object hidden beforehand.
    std::vector<std::string> shown{};
    std::vector<std::string> hidden{};
    // Pairs of path and state name. An empty state name asserts that the part played nothing, as
    // for the cat whose place is empty.
    std::vector<std::pair<std::string, std::string>> states{};
    // Always below the object on point 1; the "@" prefix has no meaning here.
    std::vector<std::pair<std::string, std::string>> texts{};
    // Fills the level as well as the check: each kind listed here is entered as a hidden objective
    // and must be found after the step.
    std::vector<int> revealed{};
    // Entered as shown objectives and expected to be done afterwards. A kind may stand in both
    // lists, as 176 does for the dinosaurs of level 38; the level then gets two objectives of that
    // kind, one hidden and one shown.
    std::vector<int> done{};
    // Checked in every row, so leaving it empty claims that the step opens no dialogue.
    std::string dialogue{};
    // Also checked in every row; the rows that expect it are the robot's expired countdown, the
    // big bee and the altar.
    bool questReplay = false;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// SStepRow. Without it a failing row would be printed as raw bytes.
void PrintTo(const SStepRow& row, std::ostream* out)
{
    *out << row.label;
}

// Adds the table's path notation to the common lookups.
class UniversalTimerStepTest : public UniversalTimerTest, public ::testing::WithParamInterface<SStepRow>
{
protected:
    krv::scene::CBaseNode* nodeOf(const std::string& path) const
    {
        // "@" switches the starting point from the object on point 1 to the play scene, for parts
        // of the scene or of other objects, as in "@Scene/objects/2/zone".
        if (!path.empty() && path[0] == '@')
        {
            return levelNode(path.substr(1));
        }
        return part(1, path);
    }
};

// Runs one row: builds the level with the objectives the row talks about, brings the object to a
// known start, makes a single step and compares. The object under test is always on point 1, so
// the row's other objects begin at point 2.
TEST_P(UniversalTimerStepTest, StepByKind)
{
    const SStepRow& row = GetParam();
    std::string objectives;
    for (int kind : row.revealed)
    {
        objectives += objectiveText(kind, true);
    }
    for (int kind : row.done)
    {
        objectives += objectiveText(kind, false);
    }
    enter(objectText(row.templateName, 1, row.children) + row.others, "", objectives, row.scene);
    setLevel(row.level);
    GUniversalObjectNode* object = at(1);
    ASSERT_NE(object, nullptr);
    // Active with a stopped phase is the common start. With the default expectation of inactive, a
    // row therefore proves that the step ended the activity, and an expected phase of 1 proves
    // that the step started it again.
    object->setActive(true);
    object->setPhaseTimer(0.0f);
    if (row.before)
    {
        // Comes after the common start so that it can override it. The turtle sets a phase of 500
        // here to show that the step brings it back to 0, and the flower switches itself off to
        // show that it is switched on again.
        row.before(*object);
    }
    object->onTimer();

    EXPECT_EQ(object->isActive(), row.active);
    if (row.phase >= 0.0f)
    {
        EXPECT_EQ(object->getPhaseTimer(), row.phase);
    }
    if (row.workTime != INT_MIN)
    {
        EXPECT_EQ(object->getWorkTime(), row.workTime);
    }
    if (row.stage != INT_MIN)
    {
        EXPECT_EQ(object->getDescriptor().stage, row.stage);
    }
    for (const std::string& path : row.shown)
    {
        krv::scene::CBaseNode* node = nodeOf(path);
        // The null check keeps a mistyped path from being dereferenced, and the path is printed to
        // tell which entry of the list failed.
        EXPECT_TRUE(node != nullptr && node->isVisible()) << path;
    }
    for (const std::string& path : row.hidden)
    {
        krv::scene::CBaseNode* node = nodeOf(path);
        // The node has to exist here, unlike with shown(), so a wrong path cannot pass as hidden.
        EXPECT_TRUE(node != nullptr && !node->isVisible()) << path;
    }
    for (const auto& [path, state] : row.states)
    {
        krv::scene::CBaseNode* node = nodeOf(path);
        ASSERT_NE(node, nullptr) << path;
        EXPECT_EQ(stateName(node), state) << path;
    }
    for (const auto& [path, text] : row.texts)
    {
        EXPECT_EQ(game.textAt("Scene/objects/1/" + path), text) << path;
    }
    for (int kind : row.revealed)
    {
        EXPECT_TRUE(revealed(kind)) << kind;
    }
    for (int kind : row.done)
    {
        EXPECT_TRUE(done(kind)) << kind;
    }
    EXPECT_EQ(dialogue(), row.dialogue);
    EXPECT_EQ(questReplayOpened(), row.questReplay);
}

// The opposite of what the mark reset leaves behind: it shows "mark" and hides "bubble". Starting
// the other way round makes both changes visible, and also proves when the reset did not happen,
// as in the row without an entry.
const std::string mark = childText("mark", "", false) + childText("bubble");

// For the rows whose branch depends on both values, such as the robot whose countdown runs out at
// stage 1 with a work time of 210000.
void setStage(GUniversalObjectNode& object, int stage, int workTime)
{
    object.setStage(stage);
    object.setWorkTime(workTime);
}

// Designated initialisers must follow the order of the members in SStepRow, and members left out
// keep their defaults, which are expectations too for the active flag, the dialogue and the quest
// replay. Rows of the same kind cover its branches: the robot with 90000 goes to 3000, with 3000
// it starts a countdown of 210000 at stage 1 if it has a "health" child, and at stage 1 with
// 210000 it opens the quest replay.
INSTANTIATE_TEST_SUITE_P(
    Kinds, UniversalTimerStepTest,
    ::testing::Values(
        SStepRow{.label = "no entry: nothing, not even the mark reset",
                 .templateName = "no_such_thing",
                 .children = mark,
                 .active = true,
                 .phase = 0.0f,
                 .shown = {"bubble"},
                 .hidden = {"mark"}},
        SStepRow{.label = "mark reset of a level character",
                 .templateName = "1lvl_worker",
                 .children = mark,
                 .shown = {"mark"},
                 .hidden = {"bubble"}},
        SStepRow{.label = "mark reset without mark or bubble", .templateName = "39lvl_prison"},
        SStepRow{.label = "ghost at stage 1 ends the step before the mark reset",
                 .templateName = "21lvl_ghost",
                 .children = mark,
                 .before = [](GUniversalObjectNode& o) { o.setStage(1); },
                 .active = true,
                 .stage = 0,
                 .shown = {"mark", "bubble"},
                 .revealed = {88},
                 .done = {1000}},
        SStepRow{.label = "ghost at another stage takes the mark reset",
                 .templateName = "21lvl_ghost",
                 .children = mark,
                 .before = [](GUniversalObjectNode& o) { o.setStage(2); },
                 .stage = 2,
                 .shown = {"mark"},
                 .hidden = {"bubble"}},
        SStepRow{.label = "bee man",
                 .templateName = "bee_man",
                 .children = partText("man", {"end"}) + mark,
                 .shown = {"mark"},
                 .hidden = {"bubble"},
                 .states = {{"man", "end"}}},
        SStepRow{.label = "tumbler",
                 .templateName = "tumbler",
                 .children = partText("image", {"work"}) + partText("light", {"on"}) +
                             childText("count", childText("2")),
                 .states = {{"image", "work"}, {"light", "on"}},
                 .revealed = {68}},
        SStepRow{.label = "sword place",
                 .templateName = "22lvl_sword_place",
                 .children = childText("zone", "", false),
                 .shown = {"zone"}},
        SStepRow{.label = "castle of level 2",
                 .templateName = "2lvl_castle",
                 .before = [](GUniversalObjectNode& o) { o.setVisible(false); },
                 .shown = {""},
                 .revealed = {24}},
        SStepRow{.label = "cat with someone in its place",
                 .templateName = "2lvl_cat",
                 .children = childText("pos", childText("x")) + partText("anim", {"work"}),
                 .active = true,
                 .phase = 1.0f,
                 .states = {{"anim", "work"}}},
        SStepRow{.label = "cat with an empty place",
                 .templateName = "2lvl_cat",
                 .children = childText("pos") + partText("anim", {"work"}),
                 .active = true,
                 .phase = 1.0f,
                 .states = {{"anim", ""}}},
        SStepRow{.label = "flying cow at stage 1",
                 .templateName = "22lvl_fly_cow",
                 .children = statesText({"work"}) + partText("blast", {"work"}) + partText("image", {"work"}) +
                             childText("shadow"),
                 .before = [](GUniversalObjectNode& o) { o.setStage(1); },
                 .workTime = 0,
                 .hidden = {"shadow"},
                 .states = {{"blast", "work"}, {"image", "work"}, {"", "work"}}},
        SStepRow{.label = "flying cow at stage 0",
                 .templateName = "22lvl_fly_cow",
                 .children = childText("shadow"),
                 .active = true,
                 .shown = {"shadow"}},
        SStepRow{.label = "turtle on level 18",
                 .templateName = "18lvl_turtle",
                 .level = 18,
                 .before = [](GUniversalObjectNode& o) { o.setPhaseTimer(500.0f); },
                 .active = true,
                 .phase = 0.0f,
                 .revealed = {211, 210, 212},
                 .dialogue = "Level18_Turt"},
        SStepRow{.label = "turtle on level 1018",
                 .templateName = "18lvl_turtle",
                 .level = 1018,
                 .active = true,
                 .revealed = {210},
                 .dialogue = "Level18_Turt_arcade"},
        SStepRow{.label = "turtle on level 1017",
                 .templateName = "18lvl_turtle",
                 .level = 1017,
                 .active = true,
                 .revealed = {216},
                 .dialogue = "Level17_Turt"},
        SStepRow{.label = "turtle elsewhere only stops",
                 .templateName = "18lvl_turtle",
                 .level = 5,
                 .before = [](GUniversalObjectNode& o) { o.setPhaseTimer(500.0f); },
                 .active = true,
                 .phase = 0.0f},
        SStepRow{.label = "dinosaur of level 38 eats",
                 .templateName = "38lvl_dino",
                 .before = [](GUniversalObjectNode& o) { o.setPhaseTimer(500.0f); },
                 .active = true,
                 .phase = 0.0f,
                 .stage = 1,
                 .revealed = {177, 174, 176},
                 .done = {176},
                 .dialogue = "Level38_Dino"},
        SStepRow{.label = "arcade dinosaur of level 38 eats",
                 .templateName = "38lvl_dino_arcade",
                 .active = true,
                 .workTime = 0,
                 .stage = 1,
                 .revealed = {193, 176},
                 .done = {176},
                 .dialogue = "Level38_Dino_arcade"},
        SStepRow{.label = "arcade dinosaur of level 38 later does nothing",
                 .templateName = "38lvl_dino_arcade",
                 .before = [](GUniversalObjectNode& o) { o.setStage(1); },
                 .active = true,
                 .stage = 1},
        SStepRow{.label = "old man of level 34 first talks",
                 .templateName = "34lvl_ded",
                 .active = true,
                 .phase = 1.0f,
                 .workTime = 7000,
                 .stage = 1,
                 .dialogue = "Level34_Ded"},
        SStepRow{.label = "old man of level 34 later mumbles",
                 .templateName = "34lvl_ded",
                 .before = [](GUniversalObjectNode& o) { setStage(o, 1, 7000); },
                 .active = true,
                 .phase = 1.0f,
                 .workTime = 7000,
                 .stage = 1},
        SStepRow{.label = "lift of level 39",
                 .templateName = "39lvl_lift",
                 .children = partText("light_red", {"work"}) +
                             childText("bubble", childText("1") + childText("2", "", false)),
                 .others = objectText("22lvl_sword_place", 2, childText("zone", "", false)) +
                           objectText("12lvl_stone_place", 3, childText("zone", "", false)),
                 .shown = {"bubble/2", "@Scene/objects/2/zone"},
                 .hidden = {"bubble/1", "@Scene/objects/3/zone"},
                 .states = {{"light_red", "work"}},
                 .revealed = {184, 175},
                 .dialogue = "Level39_Hero"},
        SStepRow{.label = "lift of level 39 once only",
                 .templateName = "39lvl_lift",
                 .before = [](GUniversalObjectNode& o) { o.row().need_object_type = 184; },
                 .active = true},
        SStepRow{.label = "robot's first alarm",
                 .templateName = "31lvl_robo",
                 .children = statesText({"move"}),
                 .before = [](GUniversalObjectNode& o) { o.setWorkTime(90000); },
                 .active = true,
                 .phase = 1.0f,
                 .workTime = 3000,
                 .states = {{"", "move"}}},
        SStepRow{.label = "robot's second alarm starts the countdown",
                 .templateName = "31lvl_robo",
                 .children = childText("health", "", false),
                 .before = [](GUniversalObjectNode& o) { o.setWorkTime(3000); },
                 .phase = 1.0f,
                 .workTime = 210000,
                 .stage = 1,
                 .shown = {"health"}},
        SStepRow{.label = "robot's second alarm without a countdown bar",
                 .templateName = "31lvl_robo",
                 .before = [](GUniversalObjectNode& o) { o.setWorkTime(3000); },
                 .phase = 0.0f,
                 .workTime = 3000,
                 .stage = 1},
        SStepRow{.label = "robot's countdown runs out",
                 .templateName = "31lvl_robo",
                 .before = [](GUniversalObjectNode& o) { setStage(o, 1, 210000); },
                 .active = true,
                 .questReplay = true},
        SStepRow{.label = "big bee", .templateName = "31lvl_big_bee", .active = true, .questReplay = true},
        SStepRow{.label = "altar of level 18", .templateName = "18lvl_altar", .active = true, .questReplay = true},
        SStepRow{.label = "teleport",
                 .templateName = "14lvl_teleport",
                 .children = partText("image1", {"work"}),
                 .states = {{"image1", "work"}}},
        SStepRow{.label = "man of level 14",
                 .templateName = "14lvl_man",
                 .children = childText("res", "", false) + childText("timing"),
                 .active = true,
                 .workTime = 0,
                 .shown = {"res"},
                 .hidden = {"timing"}},
        SStepRow{.label = "prisoner",
                 .templateName = "19lvl_prisoner",
                 .children = childText("mark", "", false),
                 .before = [](GUniversalObjectNode& o) { o.setCanBeHit(false); },
                 .shown = {"mark"}},
        SStepRow{.label = "conveyor flower comes back",
                 .templateName = "11lvl_flower",
                 .children = statesText({"default"}) + childText("image", "", false) +
                             childText("timing", childText("100")),
                 .before =
                     [](GUniversalObjectNode& o)
                 {
                     // Undoes the common start, so that being active and visible after the step
                     // can only come from the step.
                     o.setActive(false);
                     o.setVisible(false);
                 },
                 .active = true,
                 .shown = {"", "image"},
                 .states = {{"", "default"}}},
        SStepRow{.label = "conveyor pig counts the pigs still to come",
                 .templateName = "11lvl_pig",
                 .children = statesText({"default"}) + CGameHarness::nodeText("TextNode", "number") +
                             childText("timing", childText("100")),
                 .before =
                     [](GUniversalObjectNode& o)
                 {
                     // Two owned things of type 78 are what the count is worked out from; with
                     // them the "number" child must read 3.
                     o.getPlayScene()->addOwnedType(78);
                     o.getPlayScene()->addOwnedType(78);
                     o.setVisible(false);
                 },
                 .active = true,
                 .shown = {""},
                 .states = {{"", "default"}},
                 .texts = {{"number", "3"}}},
        SStepRow{.label = "pump once it cannot be clicked",
                 .templateName = "17lvl_pump",
                 .scene = partText("eye", {"work"}),
                 .before = [](GUniversalObjectNode& o) { o.setCanBeHit(false); },
                 .states = {{"@Scene/eye", "work"}}},
        SStepRow{.label = "pump while clickable does nothing",
                 .templateName = "17lvl_pump",
                 .scene = partText("eye", {"work"}),
                 .active = true,
                 .states = {{"@Scene/eye", ""}}},
        SStepRow{.label = "ship without houses keeps its phase stopped",
                 .templateName = "20lvl_ship",
                 .active = true,
                 .phase = 0.0f}),
    [](const ::testing::TestParamInfo<SStepRow>& info)
    {
        // GoogleTest accepts only letters, digits and underscores in a test name and demands that
        // the names be unique. "robot's first alarm" becomes "robot_s_first_alarm".
        std::string name;
        for (const char* c = info.param.label; *c != '\0'; ++c)
        {
            // The cast is needed because std::isalnum has undefined behaviour for negative values,
            // which a plain char can hold.
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        }
        return name;
    });

// The step reads the kind at the moment of the call: a kind given at run time is reset too.
TEST_F(UniversalTimerTest, KindGivenAtRunTimeTakesTheMarkReset)
{
    enter(objectText("no_such_thing", 1, childText("mark", "", false)));
    at(1)->setActive(true);
    // The template has no entry of its own, and the table's first row shows that such an object
    // stays active with its mark hidden. The new kind alone makes the difference here.
    at(1)->setObjectType(game::Kind::GladGiant);
    at(1)->onTimer();
    EXPECT_FALSE(at(1)->isActive());
    EXPECT_TRUE(shown(1, "mark"));
}

// ---- Level 41's old man ----

TEST_F(UniversalTimerTest, OldManOfLevel41FirstTalksThenFinishesAsManyRobotsAsItsStage)
{
    // The wave's children "a" and "b" both have "work" and "stop", so the test can tell that the
    // finishing step picks "stop" for each child.
    const std::string ded =
        objectText("41lvl_ded", 1,
                   partText("wave", {}, partText("a", {"work", "stop"}) + partText("b", {"work", "stop"})) +
                       partText("light", {"on"}));
    // Three robots as probes, two hidden objectives for the first step to reveal, and one shown
    // from the start, so that the order in the shown list can be checked.
    enter(ded + probeText("41lvl_robo", 2) + probeText("41lvl_robo", 3) + probeText("41lvl_robo", 4), "",
          objectiveText(189, true) + objectiveText(144, true) + objectiveText(5, false),
          partText("electro", {"open"}));
    GUniversalObjectNode* ded41 = at(1);
    // The flag selects the talking branch of the first step. If the template did not set it, the
    // rest of the test would check the wrong branch.
    ASSERT_TRUE(ded41->getDescriptor().start_dialog);

    // The talk clears the flag and starts a phase of 3000, so the next call takes the finishing
    // branch.
    ded41->onTimer();
    EXPECT_FALSE(ded41->getDescriptor().start_dialog);
    EXPECT_EQ(ded41->getPhaseTimer(), 1.0f);
    EXPECT_EQ(ded41->getWorkTime(), 3000);
    EXPECT_EQ(dialogue(), "Level41_Ded");
    // Both at the front, 189 revealed last.
    ASSERT_EQ(objectives()->getShownCount(), 3u);
    EXPECT_EQ(objectives()->getShownObjective(0)->getObjectType(), 189);
    EXPECT_EQ(objectives()->getShownObjective(1)->getObjectType(), 144);
    // The talk alone must not open "electro"; that belongs to the later branch.
    EXPECT_EQ(levelState("Scene/electro"), "");

    // Stage counts the robots: 0 finishes none, more than there are finishes all.
    const std::vector<std::pair<int, std::vector<int>>> cases = {
        {0, {0, 0, 0}}, {2, {1, 1, 0}}, {7, {2, 2, 1}}};
    // The probes keep counting over the cases. Stage 0 adds nothing: 0, 0, 0. Stage 2 adds one to
    // the robots on points 2 and 3: 1, 1, 0. Stage 7 exceeds the three robots and adds one to
    // each: 2, 2, 1.
    for (const auto& [stage, finished] : cases)
    {
        // The finishing step leaves the old man inactive, so each case starts him again.
        ded41->setActive(true);
        ded41->setStage(stage);
        ded41->onTimer();
        EXPECT_EQ((std::vector<int>{probe(2)->finished, probe(3)->finished, probe(4)->finished}), finished)
            << stage;
    }
    EXPECT_EQ(levelState("Scene/electro"), "open");
    EXPECT_FALSE(shown(1, "wave"));
    EXPECT_EQ(stateOf(1, "wave/a"), "stop");
    EXPECT_EQ(stateOf(1, "wave/b"), "stop");
    EXPECT_EQ(stateOf(1, "light"), "on");
    EXPECT_FALSE(ded41->isActive());
    EXPECT_EQ(ded41->getPhaseTimer(), 0.0f);
}

// ---- Timed objects that finish themselves ----

TEST_F(UniversalTimerTest, ObjectsThatFinishThemselves)
{
    // Five kinds share one level, each on its own point. They do not disturb each other, because
    // the test steps each one by hand.
    enter(probeText("40lvl_dino", 1) + probeText("28lvl_bridge", 2) + probeText("15lvl_gates", 3) +
          probeText("28lvl_cannon", 4) + probeText("38lvl_dino", 5));
    // Any value other than 0 would do; it lets the later check show that the step stopped the
    // phase.
    probe(1)->setPhaseTimer(300.0f);
    probe(1)->onTimer();
    EXPECT_EQ(probe(1)->finished, 1);
    EXPECT_EQ(probe(1)->getPhaseTimer(), 0.0f);

    // The bridge's keeper mumbles until its stage is set.
    probe(2)->setPhaseTimer(0.0f);
    probe(2)->onTimer();
    EXPECT_EQ(probe(2)->finished, 0);
    EXPECT_EQ(probe(2)->getPhaseTimer(), 1.0f);
    // The stage is the only thing changed between the two calls, so it alone decides between
    // mumbling on and finishing.
    probe(2)->setStage(1);
    probe(2)->onTimer();
    EXPECT_EQ(probe(2)->finished, 1);
    EXPECT_EQ(probe(2)->getPhaseTimer(), 0.0f);

    // Probes ignore being finished, so the flag can only be cleared by the gates' own step.
    probe(3)->setActive(true);
    probe(3)->onTimer();
    EXPECT_EQ(probe(3)->finished, 1);
    EXPECT_FALSE(probe(3)->isActive());
    probe(4)->onTimer();
    EXPECT_EQ(probe(4)->finished, 1);

    // The dinosaur of level 38 finishes itself once it has eaten.
    probe(5)->setStage(1);
    // At stage 0 the same kind talks and moves to stage 1, as its table row shows; from stage 1 on
    // the step finishes the object.
    probe(5)->onTimer();
    EXPECT_EQ(probe(5)->finished, 1);
}

// ---- Level 33's conveyor ----

TEST_F(UniversalTimerTest, ConveyorOfLevel33ReadiesARandomActiveRobot)
{
    // The robot on point 2 has the same "image2" part but is of another kind, so it shows that
    // only holes are chosen.
    enter(objectText("33lvl_conv", 1) + objectText("41lvl_robo", 2, partText("image2", {"work"})) +
          objectText("33lvl_hole", 3, partText("image2", {"work"})) +
          objectText("33lvl_hole", 4, partText("image2", {"work"})));
    GUniversalObjectNode* conveyor = at(1);
    ASSERT_EQ(at(3)->getObjectType(), game::Kind::Level33Hole);
    // With both holes inactive there is nothing to choose, and the phase must stay stopped.
    at(3)->setActive(false);
    at(4)->setActive(false);
    conveyor->setPhaseTimer(0.0f);
    conveyor->onTimer();
    EXPECT_EQ(conveyor->getPhaseTimer(), 0.0f);

    // The only active one is chosen; the phase lasts 7 to 9 seconds.
    at(4)->setActive(true);
    // The hole and the time are drawn at random, so one call would prove little. Twenty rounds
    // must each stay within 7000 to 9000 ms and never touch the inactive hole.
    for (int i = 0; i < 20; ++i)
    {
        conveyor->onTimer();
        EXPECT_EQ(conveyor->getPhaseTimer(), 1.0f);
        EXPECT_GE(conveyor->getWorkTime(), 7000);
        EXPECT_LE(conveyor->getWorkTime(), 9000);
    }
    EXPECT_EQ(stateOf(4, "image2"), "work");
    EXPECT_EQ(stateOf(3, "image2"), "");
    EXPECT_EQ(stateOf(2, "image2"), "");

    // On this level the conveyor does nothing, although the hole on point 4 is still active and
    // would be chosen elsewhere.
    setLevel(10030);
    conveyor->setPhaseTimer(0.0f);
    conveyor->onTimer();
    EXPECT_EQ(conveyor->getPhaseTimer(), 0.0f);
}

// ---- Level 28's dinosaur ----

std::string dinoText(const std::string& extra = "")
{
    // "dino"/"image1" shows its first three children by index; "fr" comes after them.
    const std::string image1 = partText("image1", {"fast"},
                                        childText("0", "", false) + childText("1", "", false) +
                                            childText("2", "", false) + childText("fr", "", false));
    // The starting visibility is the reverse of what eating leaves: "fr1", "fr2" and "flower"
    // begin shown, "fr" and the numbered children hidden. The caller's extra children come last,
    // so the positions of the fixed ones do not move.
    return partText("dino", {"open", "finish"}, image1) + childText("fr1") + childText("fr2") +
           childText("flower") + childText("image", "", false) + extra;
}

// Follows the whole course on an ordinary level: stage 1 talks, stage 2 first plays the eating and
// then clears up and brings out the next dinosaur. The others are probes, so their own scripts do
// not mix into the result.
TEST_F(UniversalTimerTest, DinosaurOfLevel28TalksEatsAndBringsOutTheNext)
{
    // The "first_dino" child selects the dialogue "Level28_Dino"; the test after this one leaves
    // it out and gets "Level28_1_Dino".
    enter(objectText("28lvl_dino", 1, dinoText(childText("first_dino"))) + probeText("28lvl_dino", 2) +
          probeText("28lvl_dino", 3));
    GUniversalObjectNode* dino = at(1);
    // The shown one comes first, so the search for the next dinosaur has to pass over it and take
    // the hidden one on point 3.
    probe(2)->setVisible(true);
    probe(3)->setVisible(false);

    dino->setStage(1);
    dino->setWorkTime(2000);
    dino->onTimer();
    EXPECT_EQ(dialogue(), "Level28_Dino");
    EXPECT_EQ(dino->getDescriptor().stage, 2);
    EXPECT_EQ(dino->getWorkTime(), 0);
    EXPECT_EQ(dino->getPhaseTimer(), 0.0f);

    // Within stage 2 the work time tells which part is due: at 500 the animation "fast" is played
    // and the time becomes 1500, and the call after that finishes the meal.
    dino->setWorkTime(500);
    dino->onTimer();
    EXPECT_EQ(stateOf(1, "dino/image1"), "fast");
    EXPECT_EQ(dino->getWorkTime(), 1500);
    EXPECT_EQ(dino->getPhaseTimer(), 1.0f);

    dino->setActive(true);
    dino->onTimer();
    EXPECT_FALSE(shown(1, "fr1"));
    EXPECT_FALSE(shown(1, "fr2"));
    EXPECT_TRUE(shown(1, "dino/image1/fr"));
    EXPECT_EQ(dino->getPhaseTimer(), 0.0f);
    // On an ordinary level the result is an owned thing of type 161; the arcade level completes an
    // objective of that number.
    EXPECT_EQ(owned(161), 1);
    EXPECT_FALSE(dino->isActive());
    EXPECT_FALSE(dino->getCanBeHit());
    // The first hidden one comes out and is finished; the one already shown is left.
    EXPECT_EQ(probe(2)->finished, 0);
    EXPECT_EQ(probe(3)->finished, 1);
    // A probe does not show itself when finished, so the step must have made it visible.
    EXPECT_TRUE(probe(3)->isVisible());
}

// The bare object has none of the parts either, so this also shows that the talking step does
// without them.
TEST_F(UniversalTimerTest, DinosaurOfLevel28WithoutTheFirstDinoChild)
{
    enter(objectText("28lvl_dino", 1));
    at(1)->setStage(1);
    at(1)->onTimer();
    EXPECT_EQ(dialogue(), "Level28_1_Dino");
}

TEST_F(UniversalTimerTest, ArcadeDinosaurOfLevel28)
{
    // All four objectives start hidden, and the play scene has a "dino" with a second "dino"
    // inside, which the arcade course animates in place of the object's own at first.
    enter(objectText("28lvl_dino", 1, dinoText()), "",
          objectiveText(8, true) + objectiveText(51, true) + objectiveText(52, true) +
              objectiveText(161, true),
          partText("dino", {"open"}, partText("dino", {"finish"})));
    setLevel(1028);
    GUniversalObjectNode* dino = at(1);
    dino->setStage(1);
    dino->onTimer();
    EXPECT_EQ(dialogue(), "Level28_Dino_arcade");
    EXPECT_EQ(dino->getDescriptor().stage, 2);
    for (int kind : {8, 51, 52, 161})
    {
        EXPECT_TRUE(revealed(kind)) << kind;
    }

    // The arcade course has a stop the ordinary one lacks: at 200 the scene's dinosaur plays and
    // the time becomes 500, and only the call after that animates the object.
    dino->setWorkTime(200);
    dino->onTimer();
    EXPECT_EQ(levelState("Scene/dino"), "open");
    EXPECT_EQ(levelState("Scene/dino/dino"), "finish");
    EXPECT_EQ(dino->getWorkTime(), 500);
    EXPECT_EQ(dino->getPhaseTimer(), 1.0f);

    // Here the step at 500 is the last one: it plays "fast" and stops the phase, where the
    // ordinary course goes on to 1500.
    dino->onTimer();
    EXPECT_EQ(stateOf(1, "dino/image1"), "fast");
    for (const char* digit : {"0", "1", "2"})
    {
        EXPECT_TRUE(shown(1, std::string("dino/image1/") + digit)) << digit;
    }
    EXPECT_FALSE(shown(1, "dino/image1/fr"));
    EXPECT_FALSE(shown(1, "flower"));
    EXPECT_EQ(dino->getPhaseTimer(), 0.0f);
    // This objective began hidden: the talking step revealed it, and the last step completes it.
    EXPECT_TRUE(done(161));
}

// ---- Objects with a progress bar ----

// The level templates: the bar whose sprite "full" the objects shrink, and the mana's looks.
std::string levelTemplates()
{
    // The full bar is 200 wide, so one per cent is 2 units: 90 of 100 gives 180 and 75 gives 150.
    const std::string bar = CGameHarness::nodeText(
        "BaseNode", "bar", "",
        CGameHarness::nodeText("SpriteNode", "full", "<vector3d Name=\"Bounds\" Value=\"200;20;0\"/>"));
    // The three parts the returning mana has to restore: an image with a "default" state, a hidden
    // shadow, and an animation to play.
    const std::string mana = CGameHarness::nodeText(
        "BaseNode", "mana", "",
        partText("image", {"default"}) + childText("shadow", "", false) + partText("anim", {"work"}));
    return "<?xml version=\"1.0\"?>\n<SceneNode Type=\"TemplateCollectionNode\"><Properties><string "
           "Name=\"Name\" "
           "Value=\"Templates\"/></Properties>\n" +
           bar + mana + "</SceneNode>\n";
}

std::string barText(const std::string& name, bool visible = true)
{
    // The node gets its contents from the "bar" template by name. The Visible property is only
    // written for a hidden bar, so a shown one relies on the default.
    return CGameHarness::nodeText("ControlNode", name,
                                  "<string Name=\"TemplateName\" Value=\"bar\"/>" +
                                      std::string(visible ? "" : "<bool Name=\"Visible\" Value=\"false\"/>"));
}

// For objects whose step needs the level's templates. The constructor puts the template file in
// place, since it has to be there before a test enters the level.
class UniversalTimerBarTest : public UniversalTimerTest
{
protected:
    UniversalTimerBarTest() { extraFiles["assets/scenes/TemplateCollection1.kscn"] = levelTemplates(); }

    // Reads the width of the sprite the object keeps for its bar, so the object must still have
    // one; the angry cow drops hers.
    float barWidth(int point) const { return at(point)->getBarSprite()->getBounds().x; }
};

TEST_F(UniversalTimerBarTest, AngryCowLosesPatienceOnlyAfter189Seconds)
{
    // Two cows that differ only in whether the bar is shown. The hidden bar on point 2 stands for
    // a cow that has been fed.
    enter(objectText("angry_cow", 1, childText("cow", barText("health"))) +
          objectText("angry_cow", 2, childText("cow", barText("health", false))));
    ASSERT_NE(at(1)->getBarSprite(), nullptr);
    ASSERT_NE(at(2)->getBarSprite(), nullptr);
    // Exactly 189000 ms is not yet too late.
    level->updateTimers(189000);
    for (int point : {1, 2})
    {
        at(point)->setPhaseTimer(0.0f);
        at(point)->onTimer();
        EXPECT_EQ(at(point)->getPhaseTimer(), 1.0f);
        EXPECT_NE(at(point)->getBarSprite(), nullptr);
    }
    EXPECT_FALSE(questReplayOpened());

    // Later, a cow whose bar is no longer shown has been fed and is not tested again.
    level->updateTimers(1);
    // The fed cow goes first. Once the other one has opened the quest replay it stays open, and
    // this step could no longer be shown to be harmless.
    at(2)->onTimer();
    EXPECT_EQ(at(2)->getBarSprite(), nullptr);
    EXPECT_FALSE(questReplayOpened());
    at(1)->onTimer();
    EXPECT_TRUE(questReplayOpened());
}

// The work time holds the controller's hit points rather than a time: it starts at 100, and each
// step is one hit.
TEST_F(UniversalTimerBarTest, ControllerLosesTenAHitAndTheQuestAtZero)
{
    enter(objectText("11lvl_controller", 1, barText("HP")));
    GUniversalObjectNode* controller = at(1);
    ASSERT_EQ(controller->getWorkTime(), 100);
    controller->onTimer();
    EXPECT_EQ(controller->getWorkTime(), 90);
    EXPECT_FLOAT_EQ(barWidth(1), 180.0f);
    EXPECT_FALSE(questReplayOpened());

    // Set close to the end instead of stepping nine more times. The hit that brings it to exactly
    // 0 already hides the bar and loses the quest.
    controller->setWorkTime(10);
    controller->onTimer();
    EXPECT_EQ(controller->getWorkTime(), 0);
    EXPECT_FALSE(controller->getBarSprite()->isVisible());
    EXPECT_TRUE(questReplayOpened());
}

TEST_F(UniversalTimerBarTest, ControllerLosesTwentyFiveAHitOnLevel10011)
{
    enter(objectText("11lvl_controller", 1, barText("HP")));
    // The loss is read from the current level at the time of the step: 25 instead of 10, which
    // leaves 75 and a bar 150 wide.
    setLevel(10011);
    at(1)->onTimer();
    EXPECT_EQ(at(1)->getWorkTime(), 75);
    EXPECT_FLOAT_EQ(barWidth(1), 150.0f);
}

// ---- Level 11's big pig ----

class UniversalBigPigTest : public UniversalTimerBarTest
{
protected:
    void SetUp() override
    {
        // The hit effect "building_salut" is looked up in the interface and not in the play scene,
        // so an interface scene with that part is needed.
        extraFiles["assets/scenes/Interface.kscn"] =
            CGameHarness::sceneText("BaseNode", partText("building_salut", {"work"}));
        enter(objectText("11lvl_bigpig", 1, partText("pig", {"attack"}) + childText("mouse", "", false)) +
                  objectText("11lvl_controller", 2, barText("HP")),
              "", "",
              partText("11_evade", {"top", "bottom", "stop"}) +
                  partText("enemy_cast", {"work0", "work1", "work_top", "work_bottom"}));
        pig = at(1);
        controller = at(2);
        // The pig keeps its hit points in the stage. The attack tests depend on it being above 0,
        // since the step does nothing at 0.
        ASSERT_EQ(pig->getDescriptor().stage, 100);
    }

    // Reads which state follows "work0", which is how the pig steers its cast to one side. The
    // cast and its "work0" state must exist, as nothing is checked for null.
    std::string castNext() const
    {
        return levelNode("Scene/enemy_cast")
            ->findState(krv::core::CNameId("work0"))
            ->getNextState()
            .str()
            .cStr();
    }

    // Both point into the level entered in SetUp() and are valid only while it is open; the
    // fixture does not own them.
    GUniversalObjectNode* pig = nullptr;
    GUniversalObjectNode* controller = nullptr;
};

TEST_F(UniversalBigPigTest, AttackAimsAtTheControllersSideAndHitsWhenItStays)
{
    // Puts the controller on the top side. It is left there, so the second step finds it where the
    // pig aimed.
    controller->row().ratio = 1.0f;
    pig->onTimer();
    EXPECT_EQ(stateOf(1, "pig"), "attack");
    EXPECT_EQ(levelState("Scene/11_evade"), "top");
    EXPECT_EQ(pig->getDescriptor().ratio, 1.0f);
    EXPECT_EQ(castNext(), "work_top");
    // The cast has nothing to play and goes straight on to its next state.
    EXPECT_EQ(levelState("Scene/enemy_cast"), "work_top");
    // The time between aiming and hitting, during which the controller may still change sides.
    EXPECT_EQ(pig->getWorkTime(), 3600);
    EXPECT_EQ(pig->getPhaseTimer(), 1.0f);

    // The side remembered at the aim still matches, so the controller takes one hit of 10 and goes
    // from 100 to 90.
    pig->onTimer();
    EXPECT_EQ(levelState("Scene/11_evade"), "stop");
    EXPECT_EQ(controller->getWorkTime(), 90);
    EXPECT_EQ(levelState("Scene/enemy_cast"), "work1");
    krv::scene::CBaseNode* salute =
        level->getInterfaceNode()->findChild(krv::core::CNameId("building_salut"), 1);
    ASSERT_NE(salute, nullptr);
    // The effect is moved to the controller's place, but with a fixed depth of 1000.
    EXPECT_EQ(salute->getPosition().x, controller->getPosition().x);
    EXPECT_EQ(salute->getPosition().y, controller->getPosition().y);
    EXPECT_EQ(salute->getPosition().z, 1000.0f);
    EXPECT_EQ(salute->getCurrentState()->getName(), krv::core::CNameId("work"));
    EXPECT_EQ(pig->getWorkTime(), 5000);
    EXPECT_EQ(pig->getPhaseTimer(), 1.0f);
}

TEST_F(UniversalBigPigTest, ControllerThatMovedIsMissedButThePauseFollows)
{
    controller->row().ratio = 0.0f;
    pig->onTimer();
    EXPECT_EQ(levelState("Scene/11_evade"), "bottom");
    EXPECT_EQ(pig->getDescriptor().ratio, 0.0f);
    EXPECT_EQ(castNext(), "work_bottom");

    // The controller changes from 0 to 1 after the aim. The pig compares with the 0 it remembered,
    // so the hit points stay at 100 and the cast is left on "work_bottom", while the pause of 5000
    // is the same as after a hit.
    controller->row().ratio = 1.0f;
    pig->onTimer();
    EXPECT_EQ(controller->getWorkTime(), 100);
    EXPECT_EQ(levelState("Scene/enemy_cast"), "work_bottom");
    EXPECT_EQ(pig->getWorkTime(), 5000);
    EXPECT_EQ(pig->getPhaseTimer(), 1.0f);
}

TEST_F(UniversalBigPigTest, MousePausesAndNoHitPointsStopTheAttacks)
{
    // A visible mouse makes the pig wait 20000 without attacking, and the phase runs on so that it
    // tries again afterwards.
    levelNode("Scene/objects/1/mouse")->setVisible(true);
    pig->setPhaseTimer(0.0f);
    pig->onTimer();
    EXPECT_EQ(pig->getWorkTime(), 20000);
    EXPECT_EQ(pig->getPhaseTimer(), 1.0f);
    EXPECT_EQ(stateOf(1, "pig"), "");

    // Hidden again first, so that the missing hit points are the only reason left for not
    // attacking. This time the phase stays stopped and no further attack follows.
    levelNode("Scene/objects/1/mouse")->setVisible(false);
    pig->setStage(0);
    pig->setPhaseTimer(0.0f);
    pig->onTimer();
    EXPECT_EQ(pig->getPhaseTimer(), 0.0f);
    EXPECT_EQ(stateOf(1, "pig"), "");
}

// ---- The mana's return ----

TEST_F(UniversalTimerBarTest, ManaComesBackAtTheLevelPointAChildNames)
{
    // The mana on point 1 names no other point and stays. The one on point 2 may return at 7 or at
    // 4, taken from the names of its children.
    enter(objectText("mana", 1) + objectText("mana", 2, childText("7") + childText("4")));
    for (int point : {1, 2})
    {
        // Taken mana cannot be clicked, so a true value afterwards shows that it really came back.
        at(point)->setCanBeHit(false);
        at(point)->onTimer();
    }
    GUniversalObjectNode* still = at(1);
    ASSERT_NE(still, nullptr);
    EXPECT_TRUE(still->getCanBeHit());
    EXPECT_EQ(still->getName(), krv::core::CNameId("1"));
    EXPECT_EQ(still->getPosition().z, 10.0f);
    // The looks hang below the root made from the template and not directly below the object, so
    // they are searched from there.
    krv::scene::CControlNode* root = still->getTemplateRoot();
    EXPECT_EQ(root->findChild(krv::core::CNameId("image"), 1)->getCurrentState()->getName(),
              krv::core::CNameId("default"));
    EXPECT_TRUE(root->findChild(krv::core::CNameId("shadow"), 1)->isVisible());
    EXPECT_EQ(root->findChild(krv::core::CNameId("anim"), 1)->getCurrentState()->getName(),
              krv::core::CNameId("work"));

    // The moved one is found at its new point, under the name of that point.
    GUniversalObjectNode* moved = at(7) != nullptr ? at(7) : at(4);
    ASSERT_NE(moved, nullptr);
    const int point = moved->getPointIndex();
    EXPECT_EQ(moved->getName(), krv::core::CNameId(std::to_string(point).c_str()));
    // Points lie 60 apart starting at 100, so point 7 is at 520 and point 4 at 340.
    EXPECT_EQ(moved->getPosition().x, 100.0f + 60.0f * static_cast<float>(point));
    EXPECT_EQ(moved->getPosition().z, 200.0f);
    EXPECT_TRUE(moved->getCanBeHit());
}

// ---- Level 20's ship ----

std::string shotStates()
{
    // State "1" has a flight whose last key frame ends at 5;5;0, a value the ship must overwrite
    // with its target. State "2" has no animator, which gives the second shot nothing to aim.
    return "<States><State Name=\"1\"><Animator Type=\"KeyFrame\"><Properties><vector3d Name=\"Position\" "
           "Value=\"0;0;0\"/></Properties><KeyFrame t=\"0\" Value0=\"0;0;0\"/><KeyFrame t=\"400\" "
           "Value0=\"5;5;0\"/></Animator></State><State Name=\"2\"/></States>";
}

TEST_F(UniversalTimerTest, ShipFiresAtTheFirstHouseNotWaitingForRepair)
{
    const std::string ship =
        objectText("20lvl_ship", 1,
                   childText("bullet", shotStates()) + partText("pirate", {"work"}) +
                       partText("dust", {"work"}) + partText("dust1", {"work"}) +
                       childText("image", partText("cannon", {"1", "2"}) + partText("dust", {"1", "2"})));
    enter(ship + probeText("20lvl_house", 3) + probeText("20lvl_house", 4));
    GUniversalObjectNode* cannon = at(1);
    // For a house, active means waiting for repair, so both are made fit to be shot at.
    probe(3)->setActive(false);
    probe(4)->setActive(false);
    cannon->setPhaseTimer(0.0f);
    cannon->onTimer();
    EXPECT_EQ(cannon->getPhaseTimer(), 1.0f);
    EXPECT_EQ(probe(3)->finished, 1);
    // Only one house is hit per shot, and the one on the lower point comes first.
    EXPECT_EQ(probe(4)->finished, 0);
    EXPECT_EQ(stateOf(1, "pirate"), "work");
    EXPECT_EQ(stateOf(1, "image/cannon"), "1");
    EXPECT_EQ(stateOf(1, "image/dust"), "1");
    EXPECT_EQ(stateOf(1, "bullet"), "1");
    // The houses stand two points, 120 units, to the right.
    const krv::core::CVector3d dust = part(1, "dust")->getPosition();
    EXPECT_FLOAT_EQ(dust.x, 120.0f);
    EXPECT_FLOAT_EQ(dust.y, 0.0f);
    EXPECT_EQ(dust.z, 200.0f);
    EXPECT_EQ(part(1, "dust1")->getPosition().z, 190.0f);
    auto* shot = dynamic_cast<krv::scene::CKeyFrameAnimator*>(
        part(1, "bullet")->findState(krv::core::CNameId("1"))->getAnimator(0));
    ASSERT_NE(shot, nullptr);
    // Key frame 1 is the end of the flight, and its first value is the position. It must have
    // changed from 5;5 to 120;0.
    auto* aimed = dynamic_cast<krv::CPropertyDataVector3d*>(shot->getKeyFrames()[1].values[0].get());
    ASSERT_NE(aimed, nullptr);
    EXPECT_FLOAT_EQ(aimed->getValue().x, 120.0f);
    EXPECT_FLOAT_EQ(aimed->getValue().y, 0.0f);

    // The first house now waits for repair; the second shot has no key frames to aim and still fires.
    probe(3)->setActive(true);
    // The ship alternates between its two shots, so this one plays state "2". The missing animator
    // is only logged, and the house on point 4 is still finished.
    cannon->onTimer();
    EXPECT_EQ(probe(4)->finished, 1);
    EXPECT_EQ(stateOf(1, "bullet"), "2");
    EXPECT_TRUE(game.logContains("the shot is not aimed"));

    // All wait: the phase runs on and nothing else happens.
    probe(4)->setActive(true);
    cannon->setPhaseTimer(0.0f);
    cannon->onTimer();
    EXPECT_EQ(cannon->getPhaseTimer(), 1.0f);
    EXPECT_EQ(probe(3)->finished, 1);
    EXPECT_EQ(probe(4)->finished, 1);
}

} // namespace
} // namespace game::test
