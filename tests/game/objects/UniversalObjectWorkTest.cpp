/*
 * Drives scripted level objects straight through their work-done and work-start calls, passing
 * null where a walker would be, and checks what each kind leaves behind: visibility, point
 * blocking, owned kinds, piles, items, objectives and node states. A test writes its objects as
 * text, builds the level with enter, then picks objects by point number through at. enter has to
 * come first, because at, blocked, owned and piles all read the level pointer it sets. Owned
 * counts, piles and achievement counters build up on that one level, so the order of calls within
 * a test matters and later expectations are running totals. The tile helpers near the end serve
 * the conveyor test, which inspects key frames instead of counts.
 */
#include <gtest/gtest.h>

#include "engine/properties/PropertyTypes.h"
#include "engine/scene/KeyFrameAnimator.h"
#include "engine/scene/NodeState.h"
#include "game/level/AchivController.h"
#include "game/level/LevelObjective.h"
#include "game/level/LevelObjectives.h"
#include "game/objects/CastleNode.h"
#include "game/objects/ObjectResourceNode.h"
#include "game/objects/UniversalObjectNode.h"
#include "tests/game/objects/UniversalTestSupport.h"

namespace game::test
{
namespace
{

// Adds a snapshot of the dropped piles to the common level fixture. Piles are compared as a whole
// list, so a missing, extra or reordered pile fails the test just as a wrong amount does.
class UniversalWorkTest : public CUniversalLevelTest
{
protected:
    // The piles of the level as (resource, amount) pairs, in order.
    std::vector<std::pair<krv::s32, krv::s32>> piles() const
    {
        std::vector<std::pair<krv::s32, krv::s32>> found;
        for (krv::u32 i = 0; i < level->getPiles().size(); ++i)
        {
            found.emplace_back(game::code(level->getPiles()[i]->getResourceKind()),
                               level->getPiles()[i]->getAmount());
        }
        return found;
    }
};

using Piles = std::vector<std::pair<krv::s32, krv::s32>>;

// A kind without a script still ends in play's common way: out of play, its point free again,
// its kind owned.
TEST_F(UniversalWorkTest, KindWithoutAScriptRunsTheCommonEnding)
{
    enter(objectText("no_such_thing", 2) + objectText("hay_place", 3, childText("turn", childText("1"))));
    // Checked before the finish so that the unblocked point afterwards is a real change and not
    // how the level started.
    ASSERT_TRUE(blocked(2));
    at(2)->onWorkDone(nullptr);
    EXPECT_FALSE(at(2)->isActive());
    EXPECT_FALSE(blocked(2));
    EXPECT_EQ(owned(100), 1);
    at(3)->onWorkDone(nullptr);
    EXPECT_EQ(owned(5), 1);
}

TEST_F(UniversalWorkTest, DamDropsStoneAndMarksItsObjective)
{
    // The row gives income 5 and income_resource_count 2, so one finished dam drops two piles of 5
    // rather than one of 10. The objective wants two of kind 38, which is why it is still open
    // after the first dam and complete after the second.
    enter(objectText("dam", 1) + objectText("dam", 2),
          rowText("dam", intText("income", 5) + intText("income_resource_count", 2)),
          "<Objective Type=\"Obj_universal\" Object=\"38\" Value=\"2\" InfoStr=\"Task_Dam\"/>");
    ILevelObjective* objective = level->getGraph()->getObjectives()->findObjective(38);
    ASSERT_NE(objective, nullptr);

    at(1)->onWorkDone(nullptr);
    EXPECT_EQ(piles(), (Piles{{3, 5}, {3, 5}}));
    EXPECT_FALSE(at(1)->isVisible());
    EXPECT_FALSE(at(1)->getCanBeHit());
    EXPECT_FALSE(blocked(1));
    EXPECT_TRUE(blocked(2));
    EXPECT_EQ(owned(38), 1);
    EXPECT_FALSE(objective->isComplete(level));

    // With the level's first bonus on, one more pile of a single gold lies beside the stone.
    level->getGraph()->bonusFlags[0] = true;
    // The bonus flag was off for the first dam, so only this finish adds the extra pile: two old
    // piles, two new ones of (3, 5), then (2, 1), five in all.
    at(2)->onWorkDone(nullptr);
    EXPECT_EQ(piles(), (Piles{{3, 5}, {3, 5}, {3, 5}, {3, 5}, {2, 1}}));
    EXPECT_EQ(owned(38), 2);
    EXPECT_TRUE(objective->isComplete(level));
}

TEST_F(UniversalWorkTest, ManaStaysInPlayAndIsNotOwned)
{
    enter(objectText("mana", 1) + objectText("dam", 2), rowText("mana", intText("income", 7)));
    // Starting from zero makes the final mana equal to the row's income of 7 alone.
    level->setMana(0);
    GUniversalObjectNode* mana = at(1);
    mana->setActive(true);
    // Blocking is brought up to date after the object is made active, so that the blocked point
    // checked below reflects a mana object in play.
    level->updatePointBlocking();
    mana->onWorkDone(nullptr);
    EXPECT_EQ(level->getMana(), 7u);
    EXPECT_EQ(mana->getPhaseTimer(), 1.0f);
    EXPECT_TRUE(mana->isActive());
    EXPECT_TRUE(blocked(1));
    EXPECT_FALSE(mana->getCanBeHit());
    EXPECT_EQ(owned(0), 0);
}

TEST_F(UniversalWorkTest, CavesBridgesFlowersAndStatues)
{
    // Points 1 to 7 each hold a different kind, and all are finished in one pass. The counters
    // read after the loop are therefore totals over the seven and do not tell which object raised
    // them.
    enter(objectText("3lvl_cave", 1, childText("image")) + objectText("19lvl_cave", 2) +
              objectText("bridge", 3) + objectText("simple_bridge", 4, childText("image")) +
              objectText("blue_flower", 5) + objectText("golem_statue", 6) +
              objectText("altar", 7, childText("image") + childText("image_full", "", false)),
          "", "", "");
    for (int point = 1; point <= 7; ++point)
    {
        at(point)->onWorkDone(nullptr);
        EXPECT_FALSE(at(point)->getCanBeHit()) << point;
    }
    // objectText places every object at depth 10, so 200 means the finish moved the first cave,
    // while 10 means the second stayed where it was.
    EXPECT_EQ(at(1)->getPosition().z, 200.0f);
    EXPECT_EQ(at(2)->getPosition().z, 10.0f);
    EXPECT_EQ(level->getAchievementController()->repairCount, 2);
    EXPECT_EQ(level->getAchievementController()->flowersCount, 1);
    EXPECT_EQ(owned(203), 1);
    EXPECT_EQ(owned(51), 1);
    // The altar's image is written visible and image_full hidden, so these two checks together
    // show that the finish swapped them.
    EXPECT_FALSE(game.findPath("Scene/objects/7/image")->isVisible());
    EXPECT_TRUE(game.findPath("Scene/objects/7/image_full")->isVisible());
    // With 203 and 51 above, eight kinds are owned once each although seven objects were finished,
    // so owned entries do not match finished objects one to one.
    for (krv::s32 kind : {44, 97, 40, 41, 35, 1})
    {
        EXPECT_EQ(owned(kind), 1) << kind;
    }
}

// The big tree dam settles the road once: neither outcome overwrites the other.
TEST_F(UniversalWorkTest, BigTreeDamSettlesTheRoadOnce)
{
    enter(objectText("big_dam_tree", 1) + objectText("big_dam_tree", 2, childText("true_road")) +
          objectText("big_dam_tree", 3, childText("arcade_road")));
    GAchivController* achievements = level->getAchievementController();
    // The dam without a road child goes first and sets the outcome to 2. The true_road dam then
    // has a settled outcome to leave alone, yet it still counts as owned: kind 43 goes 0, 1, 2
    // over the three finishes.
    at(1)->onWorkDone(nullptr);
    EXPECT_EQ(achievements->roadOutcome, 2);
    EXPECT_EQ(owned(43), 0);
    EXPECT_FALSE(blocked(1));
    at(2)->onWorkDone(nullptr);
    EXPECT_EQ(achievements->roadOutcome, 2);
    EXPECT_EQ(owned(43), 1);
    at(3)->onWorkDone(nullptr);
    EXPECT_EQ(owned(43), 2);
    EXPECT_FALSE(at(3)->isActive());
}

// The shade layer's state names the lit bonfires, walking the objects list from its end.
TEST_F(UniversalWorkTest, BonfireNamesTheLitBonfiresBackwards)
{
    // Each state name is the lit points, each followed by an underscore. Bonfire 5 precedes 9 in
    // the objects list, so with both lit a walk from the end gives "9_5_"; a forward walk would
    // ask for "5_9_", which this node does not have.
    const std::string shade =
        "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"shadow\"/>"
        "</Properties><States><State Name=\"5_\"/><State Name=\"9_5_\"/></States></SceneNode>";
    enter(objectText("bonfire", 5) + objectText("bonfire", 9), "", "", shade);
    at(5)->onWorkDone(nullptr);
    EXPECT_EQ(game.stateOf("shadow"), "5_");
    at(9)->onWorkDone(nullptr);
    EXPECT_EQ(game.stateOf("shadow"), "9_5_");
    EXPECT_FALSE(at(9)->isActive());
    EXPECT_EQ(owned(53), 2);
}

TEST_F(UniversalWorkTest, HeapWakesTheWaitingHayPlace)
{
    enter(objectText("heap", 1, childText("income")) +
          objectText("hay_place", 2,
                     childText("start_cow_quest") + childText("turn", childText("1")) + childText("active") +
                         childText("points")));
    at(1)->onWorkDone(nullptr);
    EXPECT_FALSE(game.findPath("Scene/objects/2/active")->isVisible());
    // Showing the points child is the only thing changed between the two finishes of the same
    // heap, so it is what lets the second one show the active child. The heap counts as owned both
    // times, hence 2 below.
    game.findPath("Scene/objects/2/points")->setVisible(true);
    at(1)->onWorkDone(nullptr);
    EXPECT_TRUE(game.findPath("Scene/objects/2/active")->isVisible());
    EXPECT_EQ(owned(6), 2);
}

TEST_F(UniversalWorkTest, ItemsAreCollectedAndOwned)
{
    enter(objectText("dinamit", 1) + objectText("dinamit", 2) + objectText("22lvl_map", 3) +
              objectText("24lvl_rum", 4),
          "",
          "<Objective Type=\"Obj_universal\" Object=\"109\" Value=\"2\" InfoStr=\"Task_Dam\"/>"
          "<Objective Type=\"Obj_universal\" Object=\"125\" Value=\"1\" InfoStr=\"Task_Dam\" "
          "Hidden=\"true\"/>");
    for (int point = 1; point <= 4; ++point)
    {
        at(point)->onWorkDone(nullptr);
        EXPECT_FALSE(at(point)->isVisible()) << point;
        EXPECT_FALSE(at(point)->getCanBeHit()) << point;
    }
    EXPECT_EQ(owned(109), 2);
    EXPECT_EQ(owned(128), 1);
    const krv::core::CArray<krv::s32>& items = level->getItemKinds();
    // Four objects were finished but only three entries result: the second dinamit adds to the
    // owned count of 109 without taking another place in the list. The entries follow the order in
    // which the kinds were first collected.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], 109);
    EXPECT_EQ(items[1], 128);
    EXPECT_EQ(items[2], 118);
    EXPECT_EQ(owned(118), 1);
    EXPECT_TRUE(level->getGraph()->getObjectives()->findObjective(109)->isComplete(level));
}

TEST_F(UniversalWorkTest, BoxesUncoverAndDrop)
{
    enter(objectText("simple_box", 1, childText("image")) + objectText("dinamit", 1) +
              objectText("wood_box", 2, childText("food") + childText("gold")) + objectText("wood_box", 3),
          rowText("wood_box", intText("income", 4) + intText("income_resource_count", 1)));
    ASSERT_NE(level->getObject(1), nullptr);
    // The box and the dinamit share point 1. Hiding this object first means that its being visible
    // after the box's finish can only come from that finish.
    level->getObject(1)->setVisible(false);
    at(1)->onWorkDone(nullptr);
    EXPECT_TRUE(level->getObject(1)->isVisible());
    EXPECT_FALSE(at(1)->getCanBeHit());
    at(2)->onWorkDone(nullptr);
    at(3)->onWorkDone(nullptr);
    // Two wood boxes are finished but only one pile of the row's income, 4, appears, while both
    // boxes are counted as owned.
    EXPECT_EQ(piles(), (Piles{{2, 4}}));
    EXPECT_EQ(owned(108), 2);
}

TEST_F(UniversalWorkTest, WorkStartStepsByKind)
{
    enter(
        objectText("dam", 1) + objectText("40lvl_cannon", 2, childText("bullet") + childText("elastic")) +
        objectText("blue_ogre", 3, childText("next_pos", childText("5"))) +
        objectText("11lvl_controller", 4) +
        objectText("11lvl_hole", 5, childText("timing", childText("3000")) + childText("marker", "", false)));
    at(1)->onWorkStart(nullptr);
    EXPECT_EQ(at(1)->getPhaseTimer(), 1.0f);
    // Each start moves the cannon on by exactly one stage, so three starts read 1, 2, 3.
    for (int i = 1; i <= 3; ++i)
    {
        at(2)->onWorkStart(nullptr);
        EXPECT_EQ(at(2)->row().stage, i);
    }
    // Only a walker's arrival reaches the ogre; a start without one is refused with a warning.
    at(3)->onWorkStart(nullptr);
    EXPECT_TRUE(game.logContains("Ogre at 3: work start without a walker"));
    // The controller started itself at init; the level has no background tiles to re-time.
    EXPECT_TRUE(game.logContains("the level has no \"bg\" and \"bg1\" tiles"));
    GUniversalObjectNode* hole = at(5);
    // The hole is taken out of play and hidden beforehand, so that the work start has to restore
    // both. Its marker is likewise written hidden, and the 3000 expected below is the name of the
    // child under "timing".
    hole->setActive(false);
    hole->setVisible(false);
    hole->onWorkStart(nullptr);
    EXPECT_TRUE(hole->isActive());
    EXPECT_TRUE(hole->isVisible());
    EXPECT_TRUE(game.findPath("Scene/objects/5/marker")->isVisible());
    EXPECT_EQ(hole->getWorkTime(), 3000);
}

// A background tile with its two scroll states and the state that places it after the other.
std::string tileText(const std::string& name, int x)
{
    // The same position serves the tile and both key frames, so a scroll as written does not move
    // at all. Any difference between the first and last frame seen later was put there by the
    // controller.
    const std::string at = std::to_string(x) + ";0;0";
    std::string scroll;
    for (const char* state : {"move", "move1"})
    {
        scroll += std::string("<State Name=\"") + state +
                  "\"><Animator Type=\"KeyFrame\"><Properties><vector3d Name=\"Position\" Value=\"" + at +
                  "\"/></Properties><KeyFrame t=\"0\" Value0=\"" + at +
                  "\"/><KeyFrame t=\"20000\" Value0=\"" + at + "\"/></Animator></State>";
    }
    return "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"" + name +
           "\"/><vector3d Name=\"Position\" Value=\"" + at + "\"/></Properties><States>" + scroll +
           "<State Name=\"next\"><Animator Type=\"SetProps\"><vector3d Name=\"Position\" Value=\"0;0;0\"/>"
           "</Animator></State></States></SceneNode>";
}

// Gives null when the state is missing or its first animator is not a key frame one, so callers
// assert on the result before reading frames.
krv::scene::CKeyFrameAnimator* scrollOf(krv::scene::CBaseNode* tile, const char* state)
{
    krv::scene::CNodeState* found = tile->findState(krv::core::CNameId(state));
    return found != nullptr ? dynamic_cast<krv::scene::CKeyFrameAnimator*>(found->getAnimator(0)) : nullptr;
}

krv::core::CVector3d frameValue(krv::scene::CKeyFrameAnimator* animator, krv::u32 frame)
{
    auto* value = dynamic_cast<krv::CPropertyDataVector3d*>(animator->getKeyFrames()[frame].values[0].get());
    // The fallback lies far outside the positions used here, so a value of the wrong type fails
    // the comparison instead of crashing. The animator itself must not be null.
    return value != nullptr ? value->getValue() : krv::core::CVector3d(-9999, -9999, -9999);
}

// The conveyor's speed re-times both background tiles from the one still on screen.
TEST_F(UniversalWorkTest, ConveyorSpeedRetimesTheBackground)
{
    // Has to be set before enter, which builds the play scene's text from it. The tiles stand
    // beside "Scene", not inside it, 1440 apart.
    playSceneChildren = tileText("bg", 800) + tileText("bg1", 2240);
    enter(objectText("11lvl_controller", 1, childText("cow") + childText("wheel")));
    GUniversalObjectNode* controller = at(1);
    controller->row().stage = 2;
    controller->onWorkStart(nullptr);
    krv::scene::CBaseNode* bg = game.findNode("bg");
    krv::scene::CBaseNode* bg1 = game.findNode("bg1");
    ASSERT_NE(bg, nullptr);
    ASSERT_NE(bg1, nullptr);
    // Every leg covers 1440 to the left: 800 to -640 is the way off, 2240 to 800 the way in. The
    // tiles play them in opposite order, so when bg has reached -640, bg1 stands at 800 where bg
    // began, and the two can trade places without a gap. The last frame comes at 10000 instead of
    // the written 20000.
    const struct
    {
        krv::scene::CBaseNode* tile;
        const char* state;
        krv::f32 from;
        krv::f32 to;
    } cases[] = {{bg, "move", 800, -640},
                 {bg, "move1", 2240, 800},
                 {bg1, "move", 2240, 800},
                 {bg1, "move1", 800, -640}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.state);
        krv::scene::CKeyFrameAnimator* animator = scrollOf(c.tile, c.state);
        ASSERT_NE(animator, nullptr);
        EXPECT_EQ(animator->getKeyFrames()[1].t, 10000u);
        EXPECT_EQ(frameValue(animator, 0).x, c.from);
        EXPECT_EQ(frameValue(animator, 1).x, c.to);
    }
    EXPECT_EQ(game.stateOf("bg"), "move");
    EXPECT_EQ(game.stateOf("bg1"), "move");

    // Stopping the belt leaves the tiles' scroll as it was.
    controller->row().stage = 0;
    controller->onWorkStart(nullptr);
    EXPECT_EQ(scrollOf(bg, "move")->getKeyFrames()[1].t, 10000u);
}

} // namespace
} // namespace game::test
