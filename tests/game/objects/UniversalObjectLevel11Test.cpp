/*
 * Builds small scenes of the eleventh level's objects from text, completes their work or runs one
 * frame by hand, and checks what changed in the level, the profile and the scene nodes. Text
 * helpers compose an object's children, enter() loads them, and at(point) then returns the object
 * a test drives through execute() or onWorkDone(). Level11Test carries the path and state helpers,
 * and two derived fixtures add the conveyor and the big pig. The controller's stage is the state
 * the objects share: tests write it directly into its row before the step that depends on it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/ProfileManager.h"
#include "engine/core/NameRegistry.h"
#include "engine/ui/SpriteNode.h"
#include "game/objects/LevelNodes.h"
#include "game/objects/UniversalObjectNode.h"
#include "tests/game/objects/UniversalTestSupport.h"

namespace game::test
{
namespace
{

// The node is nested, a child called timing that itself holds one called 100. The movers and the
// obstacles are built with it, the controller and the big pig without it.
std::string timing()
{
    return childText("timing", childText("100"));
}

// The controller with its hero figure, the spell effect and the conveyor's cow and wheel.
std::string controllerText(int point)
{
    // The evade states belong to the controller itself because they are passed unwrapped, while
    // hero, cast and cow each carry their own states, so a test can set one without touching the
    // others.
    return objectText(
        "11lvl_controller", point,
        statesText({"evade_top", "evade_bottom"}) + childText("hero", statesText({"static", "cast"})) +
            childText("cast", statesText({"work_top", "work_bottom"})) +
            childText("cow", statesText({"stop", "speed1", "speed2", "speed3"})) + childText("wheel"));
}

// An obstacle of the conveyor with the children its completion changes.
std::string obstacleText(const std::string& templateName, int point, const std::string& more = "")
{
    // One set of children serves four templates: the numbered images are for the ogre and the dam,
    // the work image is for the bridge. Text in more is added as further children, which is how
    // one dam gets its last_object.
    return objectText(templateName, point,
                      timing() + childText("marker", statesText({"red", "green"})) +
                          childText("price", statesText({"work"})) +
                          childText("bg", statesText({"default", "work"})) + childText("hg") +
                          childText("image", statesText({"0", "1", "2", "3", "work"})) + more);
}

// Paths are built from the same point number that objectText was given, so a wrong point addresses
// another object's child.
class Level11Test : public CUniversalLevelTest
{
protected:
    std::string path(int point, const std::string& name) const
    {
        return "Scene/objects/" + std::to_string(point) + "/" + name;
    }
    void setState(const std::string& nodePath, const char* state)
    {
        playNodeState(game.findPath(nodePath), state);
    }
};

// How far each kind moves in one frame, by the controller's stage; a level without a controller
// moves as at stage 0, and a stage the controller never takes leaves the pig where it is.
struct SMoveRow
{
    // Written to the controller before the step. The other fields are signed changes of x for one
    // execute(30), negative to the left.
    int stage;
    float pig;
    float mana;
    float hole;
    float bug;
};
// Lies outside the stages in use, so checkMoves can tell that there is no object at point 1 to
// write a stage to.
constexpr int NO_CONTROLLER = -1;
// The row without a controller must stay first, since a test below takes it by index. From stage 1
// to 3 the hole and the bug move together and double their step, 2.2, 4.4, 8.8; at stages 0 and 5
// the hole rests while the bug still moves by 7.
const SMoveRow moveRows[] = {
    {NO_CONTROLLER, 4.0f, -3.0f, 0.0f, -7.0f},
    {0, 4.0f, -3.0f, 0.0f, -7.0f},
    {1, 2.0f, -3.0f, -2.2f, -2.2f},
    {2, 1.0f, -6.0f, -4.4f, -4.4f},
    {3, -2.0f, -12.0f, -8.8f, -8.8f},
    {5, 0.0f, -15.0f, 0.0f, -7.0f},
};

// Puts one object of each moving kind in a scene, with or without the controller, and compares a
// single frame's movement with a table row.
class Level11MovesTest : public Level11Test
{
protected:
    void enterConveyor(bool withController)
    {
        // Points 4 to 7 are repeated in the list inside checkMoves, and the controller has to be
        // at point 1; change them together.
        enter((withController ? controllerText(1) : "") + objectText("11lvl_pig", 4, timing()) +
              objectText("11lvl_mana", 5, timing()) + obstacleText("11lvl_hole", 6) +
              objectText("11lvl_bug", 7, timing()));
    }

    void checkMoves(const SMoveRow& row)
    {
        SCOPED_TRACE(row.stage);
        if (row.stage != NO_CONTROLLER)
        {
            at(1)->row().stage = row.stage;
        }
        const std::pair<int, float> moves[] = {{4, row.pig}, {5, row.mana}, {6, row.hole}, {7, row.bug}};
        for (const auto& [point, dx] : moves)
        {
            GUniversalObjectNode* object = at(point);
            // Spreads the objects out, x = 340 for point 4 and 520 for point 7, far from the right
            // edge near 1418 that would cut the pig's step short. Placing them anew for each row
            // keeps earlier movement from adding up.
            const krv::f32 x = 100.0f + 60.0f * static_cast<krv::f32>(point);
            object->setPosition(krv::core::CVector3d(x, 400.0f, 10.0f));
            // The timer and the active flag are set again for each row, so a phase left from an
            // earlier step cannot affect the measured one.
            object->setPhaseTimer(0.0f);
            object->setActive(true);
            object->execute(30);
            EXPECT_NEAR(object->getPosition().x, x + dx, 1e-3) << point;
        }
    }
};

TEST_F(Level11MovesTest, ConveyorMovesByTheControllersStage)
{
    enterConveyor(true);
    for (const SMoveRow& row : moveRows)
    {
        if (row.stage != NO_CONTROLLER)
        {
            checkMoves(row);
        }
    }
    // The pig stops short of the right edge, except at the fastest stage, which holds it there.
    GUniversalObjectNode* pig = at(4);
    // At stage 0 the usual step of 4 would lead from 1418 to 1422, but the pig stays. At stage 3 a
    // step of -2 from 1425 would give 1423, yet the pig is set to 1410.
    const struct
    {
        int stage;
        float from;
        float to;
    } edges[] = {{0, 1418.0f, 1418.0f}, {3, 1425.0f, 1410.0f}};
    for (const auto& edge : edges)
    {
        at(1)->row().stage = edge.stage;
        // Only the position is set here. The pig keeps the timer and active flag the table loop
        // left, so this part has to follow that loop.
        pig->setPosition(krv::core::CVector3d(edge.from, 400.0f, 10.0f));
        pig->execute(30);
        EXPECT_EQ(pig->getPosition().x, edge.to) << edge.stage;
    }
}

TEST_F(Level11MovesTest, WithoutAControllerTheConveyorStandsStill)
{
    enterConveyor(false);
    // Only the hole rests in this row; the pig, the mana and the bug are still expected to move by
    // 4, -3 and -7.
    checkMoves(moveRows[0]);
}

TEST_F(Level11Test, ManaFlowersAndPigsComeBackAfterTheirCooldown)
{
    // Has to be assigned before enter(), because the flower counts checked below are read from
    // this player's profile.
    beforeEntering = [this] { ASSERT_TRUE(game.usePlayer(u"Tester")); };
    const std::string image = childText("image");
    enter(objectText("11lvl_mana", 1, timing() + image) + objectText("11lvl_flower", 2, timing() + image) +
              objectText("11lvl_flower", 3, timing() + childText("blue")) +
              objectText("11lvl_flower", 4, timing() + childText("yellow")) +
              objectText("11lvl_flower", 5, timing() + childText("red") + childText("blue")) +
              objectText("11lvl_pig", 6, timing() + statesText({"default", "finish"})),
          rowText("11lvl_mana", intText("income", 7) + intText("CD_timer", 4000)) +
              rowText("11lvl_flower", intText("CD_timer", 3000)) +
              rowText("11lvl_pig", intText("CD_timer", 2000)));
    level->setMana(3);
    for (int point = 1; point <= 6; ++point)
    {
        // Switched on first, so that finding the object inactive afterwards proves the completion
        // did it.
        at(point)->setActive(true);
        at(point)->onWorkDone(nullptr);
        EXPECT_FALSE(at(point)->isActive()) << point;
        EXPECT_EQ(at(point)->getPhaseTimer(), 1.0f) << point;
    }
    // The 3 set above plus the row's income of 7; the flowers and the pig add none.
    EXPECT_EQ(level->getMana(), 10u);
    // The work time now equals each template's own CD_timer, so it serves as the wait before the
    // object comes back.
    EXPECT_EQ(at(1)->getWorkTime(), 4000);
    EXPECT_EQ(at(2)->getWorkTime(), 3000);
    EXPECT_EQ(at(6)->getWorkTime(), 2000);
    EXPECT_FALSE(game.findPath(path(1, "image"))->isVisible());
    EXPECT_FALSE(game.findPath(path(2, "image"))->isVisible());
    EXPECT_EQ(game.stateAt("Scene/objects/6"), "finish");

    // A flower without a colour child counts as red, and so does one with red among others; the
    // panel keeps one slot a kind.
    const std::vector<krv::s32> flowers = {8, 51, 52};
    const krv::core::CArray<krv::s32>& items = level->getItemKinds();
    // Four flowers were completed but three entries are expected, since the second red one adds no
    // slot.
    ASSERT_EQ(items.size(), flowers.size());
    for (krv::u32 i = 0; i < items.size(); ++i)
    {
        EXPECT_EQ(items[i], flowers[i]) << i;
    }
    krv::CProfile* profile = game.playerProfile();
    // Points 2 and 5 count as red, 3 as blue and 4 as yellow. Unlike the panel, the profile counts
    // repeats.
    EXPECT_EQ(profile->getInt("red_flower"), 2);
    EXPECT_EQ(profile->getInt("blue_flower"), 1);
    EXPECT_EQ(profile->getInt("yellow_flower"), 1);
    for (krv::s32 kind : {77, 78})
    {
        EXPECT_EQ(owned(kind), 1) << kind;
    }
    // One for each of the four flower completions, whatever the colour.
    EXPECT_EQ(owned(82), 4);
}

// A red marker closes an obstacle: a completion changes nothing and takes no mana.
TEST_F(Level11Test, RedMarkerClosesEveryObstacle)
{
    enter(obstacleText("11lvl_hole", 1) + obstacleText("11lvl_bridge", 2) + obstacleText("11lvl_ogre", 3) +
          obstacleText("11lvl_dam", 4));
    level->setMana(50);
    for (int point = 1; point <= 4; ++point)
    {
        SCOPED_TRACE(point);
        setState(path(point, "marker"), "red");
        GUniversalObjectNode* obstacle = at(point);
        obstacle->onWorkDone(nullptr);
        EXPECT_EQ(level->getMana(), 50u);
        EXPECT_EQ(obstacle->row().stage, 0);
        EXPECT_TRUE(obstacle->isActive());
        EXPECT_TRUE(obstacle->getCanBeHit());
        EXPECT_TRUE(game.findPath(path(point, "marker"))->isVisible());
        // Asking the object for its own kind lets one loop check four different templates.
        EXPECT_EQ(owned(game::code(obstacle->getObjectType())), 0);
        // Any other marker state lets the work through.
        setState(path(point, "marker"), "green");
        // The same call on the same object now takes mana, which shows that the marker alone held
        // it back before.
        obstacle->onWorkDone(nullptr);
        EXPECT_LT(level->getMana(), 50u);
        // Refilled because the next obstacle's check expects exactly 50 again.
        level->setMana(50);
    }
}

// The hole and the bridge always take 10 mana, never more than the stock holds.
TEST_F(Level11Test, HoleAndBridgeOpenForTenMana)
{
    enter(obstacleText("11lvl_hole", 1) + obstacleText("11lvl_bridge", 2));
    const struct
    {
        int point;
        krv::u32 before;
        krv::u32 after;
        const char* image;
        const char* bg;
    } cases[] = {{1, 25, 15, "", "work"}, {2, 4, 0, "work", ""}};
    // The hole goes from 25 to 15. The bridge finds only 4 and must end at 0; the stock is
    // unsigned, so a plain subtraction of 10 would wrap to a huge number.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.point);
        level->setMana(c.before);
        at(c.point)->onWorkDone(nullptr);
        EXPECT_EQ(level->getMana(), c.after);
        EXPECT_FALSE(game.findPath(path(c.point, "marker"))->isVisible());
        EXPECT_EQ(game.stateAt(path(c.point, "price")), "work");
        EXPECT_EQ(game.stateAt(path(c.point, "image")), c.image);
        EXPECT_EQ(game.stateAt(path(c.point, "bg")), c.bg);
        EXPECT_FALSE(at(c.point)->getCanBeHit());
        EXPECT_FALSE(at(c.point)->isActive());
        EXPECT_FALSE(blocked(c.point));
    }
    // Of the two, only the hole hides its hg child.
    EXPECT_FALSE(game.findPath(path(1, "hg"))->isVisible());
    EXPECT_TRUE(game.findPath(path(2, "hg"))->isVisible());
    EXPECT_EQ(owned(79), 1);
    EXPECT_EQ(owned(80), 1);
}

// The ogre and the dam give way at the third completion; the first two advance the picture and
// keep the obstacle in play. The ogre takes 10 each time, the dam 5 and only from a stock of 5.
TEST_F(Level11Test, OgreAndDamGiveWayAtTheThirdCompletion)
{
    enter(obstacleText("11lvl_ogre", 1) + obstacleText("11lvl_dam", 2));
    const struct
    {
        int point;
        krv::s32 kind;
        krv::u32 mana;
        krv::u32 after[3];
    } cases[] = {{1, 22, 25, {15, 5, 0}}, {2, 21, 12, {7, 2, 2}}};
    // The ogre takes 25 to 15, 5 and 0, its last hit getting just the 5 left. The dam takes 12 to
    // 7 and 2; its third hit finds less than 5 and takes nothing, but still counts and opens the
    // dam.
    for (const auto& c : cases)
    {
        level->setMana(c.mana);
        GUniversalObjectNode* obstacle = at(c.point);
        for (int hit = 1; hit <= 3; ++hit)
        {
            SCOPED_TRACE(std::to_string(c.point) + " hit " + std::to_string(hit));
            obstacle->onWorkDone(nullptr);
            EXPECT_EQ(level->getMana(), c.after[hit - 1]);
            EXPECT_EQ(obstacle->row().stage, hit);
            // The picture's state name is the stage number itself, so the image needs a state for
            // each stage up to 3.
            EXPECT_EQ(game.stateAt(path(c.point, "image")), std::to_string(hit));
            EXPECT_EQ(game.stateAt(path(c.point, "price")), "work");
            const bool last = hit == 3;
            EXPECT_EQ(obstacle->isActive(), !last);
            EXPECT_EQ(blocked(c.point), !last);
            EXPECT_EQ(obstacle->getCanBeHit(), !last);
            EXPECT_EQ(game.findPath(path(c.point, "marker"))->isVisible(), !last);
            EXPECT_EQ(owned(c.kind), last ? 1 : 0);
        }
    }
    EXPECT_EQ(game.stateAt(path(1, "bg")), "work");
    EXPECT_EQ(game.stateAt(path(2, "bg")), "");
}

// Only the round's last dam puts the obstacles back on the conveyor (itself too); the controller
// is left alone.
TEST_F(Level11Test, LastDamPutsEveryObstacleBack)
{
    enter(controllerText(1) + obstacleText("11lvl_hole", 2) + obstacleText("11lvl_dam", 3) +
          obstacleText("11lvl_dam", 4, childText("last_object")));
    GUniversalObjectNode* hole = at(2);
    // Opened and then hidden by hand, so that both the active flag and the visibility have
    // something to be restored from.
    hole->onWorkDone(nullptr);
    hole->setVisible(false);
    // Set after the hole was opened, because that completion may itself touch the controller. The
    // stopped cow at the end then shows that the reset passed the controller by.
    at(1)->row().stage = 2;
    setState(path(1, "cow"), "stop");
    for (int hit = 0; hit < 3; ++hit)
    {
        at(3)->onWorkDone(nullptr);
    }
    // The dam at point 3 has no last_object, so its third completion leaves the hole as it was.
    EXPECT_FALSE(hole->isVisible());
    EXPECT_FALSE(hole->isActive());
    for (int hit = 0; hit < 3; ++hit)
    {
        at(4)->onWorkDone(nullptr);
    }
    EXPECT_TRUE(hole->isVisible());
    EXPECT_TRUE(hole->isActive());
    EXPECT_TRUE(hole->getCanBeHit());
    EXPECT_TRUE(game.findPath(path(2, "marker"))->isVisible());
    EXPECT_EQ(game.stateAt(path(2, "image")), "0");
    EXPECT_EQ(at(3)->row().stage, 0);
    EXPECT_TRUE(at(3)->isActive());
    // The last dam restarted too, before its own completion took it out of play.
    EXPECT_EQ(at(4)->row().stage, 0);
    EXPECT_FALSE(at(4)->isActive());
    // Both dams are counted, as the reset does not take back what was already given.
    EXPECT_EQ(owned(21), 2);
    EXPECT_EQ(game.stateAt(path(1, "cow")), "stop");
}

// An obstacle opened over the stopped controller starts the conveyor again at the slow stage; a
// running controller, or one standing elsewhere, is left alone.
TEST_F(Level11Test, OpenedObstacleRestartsAStoppedConveyor)
{
    enter(controllerText(1) + obstacleText("11lvl_hole", 3) + obstacleText("11lvl_bridge", 5) +
          obstacleText("11lvl_ogre", 7));
    GUniversalObjectNode* controller = at(1);
    for (int point : {3, 5, 7})
    {
        // The obstacles need a real size for the controller to stand inside one, and the transform
        // is refreshed so the new bounds take effect.
        at(point)->setBounds(krv::core::CVector3d(100.0f, 100.0f, 0.0f));
        at(point)->refreshTransform();
    }
    const auto standIn = [&](int point)
    {
        // Half of the 100 by 100 bounds, which puts the controller well inside the chosen
        // obstacle.
        controller->setPosition(at(point)->getPosition() + krv::core::CVector3d(50.0f, 50.0f, 0.0f));
        controller->refreshTransform();
    };
    const struct
    {
        int point;
        int standsIn;
        krv::s32 stage;
        krv::s32 after;
        const char* cow;
    } cases[] = {{3, 3, 0, 1, "speed1"}, {5, 5, 2, 2, "stop"}, {7, 3, 0, 0, "stop"}};
    // Point 3 restarts the stopped controller under it, 0 to 1. Point 5 leaves a running stage 2
    // alone. Point 7 opens while the controller stands at point 3, so stage 0 stays.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.point);
        standIn(c.standsIn);
        controller->row().stage = c.stage;
        setState(path(1, "cow"), "stop");
        // The ogre opens only at its third completion; the hole and the bridge need one.
        for (int hit = 0; hit < (c.point == 7 ? 3 : 1); ++hit)
        {
            at(c.point)->onWorkDone(nullptr);
        }
        EXPECT_EQ(controller->row().stage, c.after);
        EXPECT_EQ(game.stateAt(path(1, "cow")), c.cow);
    }
}

// Adds what the pig's completion reaches outside the object: a health bar made from a template and
// the salute node of the interface scene.
class BigPigTest : public Level11Test
{
protected:
    void enterWithPig(const std::string& controller)
    {
        // The health bar is a control of the template "bar", whose sprite "full" is 200 wide.
        extraFiles["assets/scenes/TemplateCollection1.kscn"] =
            "<?xml version=\"1.0\"?>\n<SceneNode Type=\"TemplateCollectionNode\"><Properties><string "
            "Name=\"Name\" Value=\"T\"/></Properties>" +
            CGameHarness::nodeText("ControlNode", "bar", "",
                                   CGameHarness::nodeText("SpriteNode", "full",
                                                          "<vector3d Name=\"Bounds\" Value=\"200;20;0\"/>")) +
            "</SceneNode>\n";
        extraFiles["assets/scenes/Interface.kscn"] =
            CGameHarness::sceneText("BaseNode", childText("building_salut1", statesText({"work_delay"})));
        const std::string bar = "<SceneNode Type=\"ControlNode\"><Properties><string Name=\"Name\" "
                                "Value=\"HP\"/><string Name=\"TemplateName\" Value=\"bar\"/></Properties>"
                                "</SceneNode>";
        // The extra scene files have to be filled in before this call, which loads the level.
        enter(controller +
                  objectText("11lvl_bigpig", 3,
                             statesText({"finish"}) + childText("mouse", statesText({"stop"})) + bar),
              rowText("11lvl_bigpig", intText("need_mana", 4)));
        pig = at(3);
        // A failed assertion leaves only this helper, not the calling test, so the mana below
        // would then stay unset.
        ASSERT_NE(pig->getBarSprite(), nullptr);
        level->setMana(50);
    }

    // The full sprite is 200 wide for a health of 100, so one point of health is 2 units of width.
    float barWidth() const { return pig->getBarSprite()->getBounds().x; }

    // Null until enterWithPig has run.
    GUniversalObjectNode* pig = nullptr;
};

TEST_F(BigPigTest, LosesEightPerSpellUntilTheThirteenthFinishesIt)
{
    enterWithPig(controllerText(1));
    GUniversalObjectNode* controller = at(1);

    // While the hero figure is busy a spell changes nothing.
    setState(path(1, "hero"), "cast");
    pig->onWorkDone(nullptr);
    EXPECT_EQ(level->getMana(), 50u);
    // The pig's stage is its health, counting down from 100.
    EXPECT_EQ(pig->row().stage, 100);
    EXPECT_EQ(owned(208), 0);

    const struct
    {
        krv::f32 ratio;
        const char* cast;
    } sides[] = {{1.0f, "work_top"}, {0.0f, "work_bottom"}};
    // Twelve hits of 8 bring the health to 4 and use 48 of the 50 mana. Odd hits run with ratio 1
    // and expect the top effect, even hits with ratio 0 and the bottom one.
    for (int hit = 1; hit <= 12; ++hit)
    {
        SCOPED_TRACE(hit);
        const auto& side = sides[hit % 2 == 1 ? 0 : 1];
        controller->row().ratio = side.ratio;
        // Each hit leaves the hero in cast, which would block the next spell, so the test puts it
        // back by hand.
        setState(path(1, "hero"), "static");
        // Cleared so that a value of 1 after the call can only come from this hit.
        pig->setPhaseTimer(0.0f);
        pig->onWorkDone(nullptr);
        EXPECT_EQ(pig->row().stage, 100 - 8 * hit);
        EXPECT_EQ(level->getMana(), 50u - 4u * static_cast<krv::u32>(hit));
        EXPECT_EQ(game.stateAt(path(1, "cast")), side.cast);
        EXPECT_EQ(game.stateAt(path(1, "hero")), "cast");
        EXPECT_FLOAT_EQ(barWidth(), 2.0f * static_cast<krv::f32>(100 - 8 * hit));
        // Only the first hit sends the mouse away and starts the pig's phase.
        EXPECT_EQ(pig->getPhaseTimer(), hit == 1 ? 1.0f : 0.0f);
        // Stays at one however many hits land, while kind 81 is held back until the pig is
        // finished.
        EXPECT_EQ(owned(208), 1);
        EXPECT_EQ(owned(81), 0);
    }
    EXPECT_FALSE(game.findPath(path(3, "mouse"))->isVisible());
    EXPECT_EQ(game.stateAt(path(3, "mouse")), "stop");
    krv::scene::CBaseNode* salute = game.findNode("building_salut1");
    EXPECT_EQ(game.stateOf("building_salut1"), "work_delay");
    EXPECT_EQ(salute->getPosition(), krv::core::CVector3d(280.0f, 400.0f, 1000.0f));

    // The thirteenth spell takes the last of the mana and finishes the pig.
    setState(path(1, "hero"), "static");
    pig->onWorkDone(nullptr);
    // The last 4 points minus 8 gives -4: health is not held at zero, whereas the mana, 2 left
    // against a price of 4, is.
    EXPECT_EQ(pig->row().stage, -4);
    EXPECT_EQ(level->getMana(), 0u);
    EXPECT_FALSE(pig->getBarSprite()->isVisible());
    EXPECT_FALSE(pig->getCanBeHit());
    EXPECT_EQ(game.stateAt("Scene/objects/3"), "finish");
    EXPECT_EQ(owned(81), 1);
}

TEST_F(BigPigTest, WithoutAControllerTheSpellStillHits)
{
    // With no controller there is no hero to be busy, so the first spell lands at once: 100 to 92
    // health and 50 to 46 mana.
    enterWithPig("");
    pig->onWorkDone(nullptr);
    EXPECT_EQ(pig->row().stage, 92);
    EXPECT_EQ(level->getMana(), 46u);
    EXPECT_EQ(owned(208), 1);
}

} // namespace
} // namespace game::test
