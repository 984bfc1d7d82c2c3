/*
 * Checks resource fields (pumpkin patches, veins and trees) on a running sample level supplied by
 * the CLevelObjectsTest fixture. Most tests build a field of their own with makeField(), which
 * gives it a point through its name and a kind through its template, then drive it by hand:
 * execute() passes time, onWorkDone() stands for a finished harvest, onPress() for the player's
 * order and restore() for a renewal. The press tests also follow the stock and the castle's jobs,
 * so some of them use the fields already listed in the level. Results are read from timers, point
 * blocking and the visibility of template parts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/ContentKey.h"
#include "engine/core/NameRegistry.h"
#include "game/level/AchivController.h"
#include "game/level/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/objects/LevelPoint.h"
#include "game/objects/ObjectResourceFieldNode.h"
#include "tests/game/objects/ObjectTestSupport.h"

namespace game::test
{

namespace
{

krv::core::CNameId id(const char* text)
{
    return krv::core::CNameId(krv::core::CString(text));
}

// A field whose configuration row the test can change.
class CTestField : public GObjectResourceFieldNode
{
public:
    using GObjectResourceFieldNode::GObjectResourceFieldNode;
    // Hands out the descriptor itself, not a copy, so a test can raise a need after init() and the
    // next press already sees it.
    SObjectDescriptor& row() { return descriptor; }
};

bool visibleIn(krv::scene::CBaseNode* node, const char* name)
{
    // A null node or a missing child reads as not visible. An expectation of false therefore also
    // holds when there is no such child, which is why the tests pair it with an expectation of
    // true on a sibling.
    krv::scene::CBaseNode* child = node != nullptr ? node->findChild(id(name), 1) : nullptr;
    return child != nullptr && child->isVisible();
}

} // namespace

class ObjectResourceFieldNodeTest : public CLevelObjectsTest
{
protected:
    CTestField* makeField(const char* name, const char* templateName)
    {
        auto* field =
            new CTestField(krv::content::SContentKey(), level->getSceneNode(), level->getSceneManager());
        // Gives up the reference held since new. The scene node passed as parent keeps the field
        // alive, so the returned pointer is borrowed and must not be released again.
        field->release();
        field->setName(id(name));
        field->setTemplateName(id(templateName));
        // The name and the template must be in place before this call: the point index and the
        // kind that the tests read afterwards come from them.
        field->init(level);
        return field;
    }

    // The sample's own fields, which the level lists and the castle can reach.
    GObjectResourceFieldNode* sampleField(krv::s32 point)
    {
        // Null when the object on that point is not a resource field, so callers check the result
        // before they use it.
        return dynamic_cast<GObjectResourceFieldNode*>(level->getObjectAtPoint(point));
    }

    krv::scene::CBaseNode* image(GObjectResourceFieldNode* field)
    {
        // The growth stages of a pumpkin, named "1" to "5", are children of this node.
        return field->getTemplateRoot()->findChild(id("image"), 1);
    }
};

TEST_F(ObjectResourceFieldNodeTest, TemplateNameChoosesTheKind)
{
    const struct
    {
        const char* templateName;
        Resource kind;
        Kind objectType;
        bool growingTimer;
        bool blocks;
        const char* prefix;
    } cases[] = {
        {"pumpkin_field", GObjectResourceFieldNode::KIND_PUMPKIN, game::Kind::PumpkinField, false, false,
         "farm_"},
        {"gold_field", GObjectResourceFieldNode::KIND_GOLD, game::Kind::GoldField, true, false, "work_"},
        {"metal_field", GObjectResourceFieldNode::KIND_METAL, game::Kind::None, true, false, "work_"},
        {"tree_field", GObjectResourceFieldNode::KIND_TREE, game::Kind::TreeField, true, true, "chop_"},
        {"tree_field8", GObjectResourceFieldNode::KIND_TREE, game::Kind::TreeField, true, true, "chop_"},
    };
    krv::s32 point = 4;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.templateName);
        // Frees the point first, so that a block seen below can only come from the new field. The
        // five cases take points 4 to 8, one each, and leave 9 for the extra tree after the loop.
        setBlocked(point, false);
        CTestField* field = makeField(std::to_string(point).c_str(), c.templateName);
        EXPECT_EQ(field->getPointIndex(), point);
        EXPECT_EQ(field->getFieldKind(), c.kind);
        EXPECT_EQ(field->getObjectType(), c.objectType);
        EXPECT_EQ(field->getWorkAnimPrefix(), krv::core::CString(c.prefix));
        // Veins and trees start past their period, so their first frame leaves them idle.
        EXPECT_EQ(field->getTimer(), c.growingTimer ? static_cast<krv::f32>(field->getPeriod() + 1) : 0.0f);
        // One frame is enough to settle any of the kinds: a timer at period + 1 is already over
        // and returns to 0, while a pumpkin's 0 stays 0 because nothing is growing.
        field->execute(30);
        EXPECT_EQ(field->getTimer(), 0.0f);
        EXPECT_EQ(field->isPointBlocker(), c.blocks);
        EXPECT_EQ(level->getGraph()->getPoint(point)->isBlocked(), c.blocks);
        ++point;
    }
    // Every tree kind yields what the plain tree yields.
    EXPECT_EQ(makeField("9", "tree_field8")->getDescriptor().income, 5);
}

TEST_F(ObjectResourceFieldNodeTest, ANameThatIsNoNumberStandsOnNoPoint)
{
    CTestField* field = makeField("north", "pumpkin_field");
    EXPECT_EQ(field->getPointIndex(), -1);
    EXPECT_TRUE(game.logContains("the node name 'north' names no level point"));
    // A tree without a point blocks nothing, not point 0.
    CTestField* tree = makeField("oak", "tree_field");
    // The index -1 must be caught before the graph is asked to block anything; the check on point
    // 0 shows that it is not turned into the first point.
    EXPECT_EQ(tree->getPointIndex(), -1);
    EXPECT_FALSE(level->getGraph()->getPoint(0)->isBlocked());
}

TEST_F(ObjectResourceFieldNodeTest, PumpkinGrowsThroughItsStagesAndRipens)
{
    CTestField* pumpkin = makeField("4", "pumpkin_field");
    ASSERT_EQ(pumpkin->getPeriod(), 6000);
    krv::scene::CBaseNode* stages = image(pumpkin);
    EXPECT_TRUE(visibleIn(stages, "5"));
    // A harvest restarts the growth: the timer goes to 1, not 0, because 0 means ripe and idle.
    pumpkin->onWorkDone(nullptr);
    EXPECT_FALSE(visibleIn(stages, "5"));
    EXPECT_TRUE(visibleIn(stages, "1"));
    // timer 1 + 1499 = 1500: a quarter, not past it.
    const struct
    {
        krv::u32 ms;
        const char* shown;
        const char* hidden;
    } steps[] = {{1499, "1", "2"}, {1, "2", "1"}, {1500, "3", "2"}, {1500, "4", "3"}, {1499, "4", "5"}};
    // With a period of 6000 the stages change just past 1500, 3000 and 4500. The steps bring the
    // timer to 1500, 1501, 3001, 4501 and 6000, so the first and the last stand exactly on a limit
    // and must still show the earlier stage.
    for (const auto& step : steps)
    {
        pumpkin->execute(step.ms);
        SCOPED_TRACE(pumpkin->getTimer());
        EXPECT_TRUE(visibleIn(stages, step.shown));
        EXPECT_FALSE(visibleIn(stages, step.hidden));
    }
    // Past the period; the next frame ripens it.
    pumpkin->execute(2);
    EXPECT_GT(pumpkin->getTimer(), 6000.0f);
    EXPECT_FALSE(visibleIn(stages, "5"));
    // Ripening takes a frame of its own: the timer stands at 6002 after the step before, and this
    // call resets it to 0 and shows stage 5.
    pumpkin->execute(30);
    EXPECT_EQ(pumpkin->getTimer(), 0.0f);
    EXPECT_TRUE(visibleIn(stages, "5"));
    EXPECT_FALSE(visibleIn(stages, "4"));
}

TEST_F(ObjectResourceFieldNodeTest, HarvestsLeftAndExhaustion)
{
    const struct
    {
        const char* templateName;
        std::vector<krv::s32> remaining;
    } cases[] = {
        {"gold_field", {10, 8, 6, 4, 2}},
        {"metal_field", {6, 4, 2}},
        {"tree_field8", {5, 4, 3, 2, 1}},
    };
    krv::s32 point = 4;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.templateName);
        CTestField* field = makeField(std::to_string(point++).c_str(), c.templateName);
        // Counted anew for each field, since the piles of the earlier cases are still in the
        // level's list.
        const krv::u32 pilesBefore = level->getPiles().size();
        for (krv::s32 left : c.remaining)
        {
            // Read before each harvest, so the list ends with the last amount that can still be
            // taken. Gold goes from 10 in steps of 2, which makes five harvests; metal makes three
            // from 6, and this tree gives five in steps of 1.
            EXPECT_EQ(field->remainingCount(), left);
            EXPECT_TRUE(field->getCanBeHit());
            field->onWorkDone(nullptr);
        }
        // Every harvest dropped its pile; then the field is done.
        EXPECT_EQ(level->getPiles().size(), pilesBefore + c.remaining.size());
        EXPECT_FALSE(field->getCanBeHit());
    }
}

TEST_F(ObjectResourceFieldNodeTest, FelledTreeFreesItsPointAndRestoreStandsItAgain)
{
    CTestField* tree = makeField("5", "tree_field");
    tree->setPosition(krv::core::CVector3d(600.0f, 470.0f, 20.0f));
    krv::scene::CBaseNode* root = tree->getTemplateRoot();
    // Read back from the node after the move, so the later comparisons rest on the depth the tree
    // really has.
    const krv::f32 depth = tree->getPosition().z;
    ASSERT_TRUE(level->getGraph()->getPoint(5)->isBlocked());
    // A standing tree cannot be restored.
    tree->restore();
    EXPECT_TRUE(tree->isPointBlocker());

    const krv::s32 felledBefore = level->getAchievementController()->treeCount;
    // A plain tree falls at its first harvest, unlike the "tree_field8" above, which takes five.
    tree->onWorkDone(nullptr);
    EXPECT_EQ(level->getAchievementController()->treeCount, felledBefore + 1);
    EXPECT_FALSE(tree->isPointBlocker());
    EXPECT_FALSE(level->getGraph()->getPoint(5)->isBlocked());
    EXPECT_FALSE(visibleIn(root, "image"));
    EXPECT_TRUE(visibleIn(root, "stump"));
    EXPECT_FALSE(tree->getCanBeHit());
    // The stump lies at a tenth of the standing depth. restore() has to undo exactly this, or the
    // depth would shrink with each felling.
    EXPECT_FLOAT_EQ(tree->getPosition().z, depth / 10.0f);

    tree->restore();
    EXPECT_TRUE(tree->isPointBlocker());
    EXPECT_TRUE(tree->getCanBeHit());
    EXPECT_TRUE(visibleIn(root, "image"));
    EXPECT_FALSE(visibleIn(root, "stump"));
    EXPECT_FLOAT_EQ(tree->getPosition().z, depth);
}

TEST_F(ObjectResourceFieldNodeTest, PressOrdersAHarvestOnlyWhenReadyAndPaid)
{
    GObjectResourceFieldNode* vein = sampleField(1);
    ASSERT_NE(vein, nullptr);
    krv::scene::CBaseNode* menu = vein->getTemplateRoot()->findChild(id("g1"), 1);
    ASSERT_NE(menu, nullptr);

    // The vein needs 5 food; with 4 the press is refused and nothing is spent.
    level->setFood(4);
    vein->onPress();
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(level->getFood(), 4u);

    // 12 less the price of 5 leaves 7, which would still pay for a second order; only the job
    // already assigned stops the next press.
    level->setFood(12);
    vein->onPress();
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(level->getFood(), 7u);
    // A second press while the job is assigned does nothing, though the stock would pay.
    vein->onPress();
    EXPECT_EQ(level->getFood(), 7u);
}

// No sample field needs metal or mana: a field of the test's own does.
TEST_F(ObjectResourceFieldNodeTest, ThePressChecksSixNeedsAndTheHarvestPaysFour)
{
    CTestField* field = makeField("2", "pumpkin_field");
    field->row().need_food = 4;
    field->row().need_metal = 3;
    field->row().need_mana = 2;
    // Food is plentiful, but metal is 2 where 3 are needed, so the first press must fail and leave
    // the food at 10.
    game.setStock(10, 10, 0, 0, 2);
    level->setMana(5);
    field->onPress();
    EXPECT_EQ(level->getFood(), 10u);
    level->setMetal(3);
    field->onPress();
    EXPECT_EQ(level->getFood(), 6u);
    // Metal and mana are conditions, not prices: the press takes 4 food and leaves 3 metal and 5
    // mana. A cancel that returned them as well would create stock out of nothing.
    EXPECT_EQ(level->getMetal(), 3u);
    EXPECT_EQ(level->getMana(), 5u);
    // The cancel gives back the same four.
    castle->cancelJobsFor(field);
    EXPECT_EQ(level->getFood(), 10u);
    EXPECT_EQ(level->getMetal(), 3u);
    EXPECT_EQ(level->getMana(), 5u);
}

TEST_F(ObjectResourceFieldNodeTest, GrowingPumpkinRefusesPressesAndRestoreRipensIt)
{
    GObjectResourceFieldNode* pumpkin = sampleField(2);
    ASSERT_NE(pumpkin, nullptr);
    // Starts the growth by hand; the 100 ms that follow leave the timer far short of ripe, so the
    // press meets a growing field.
    pumpkin->onWorkDone(nullptr);
    pumpkin->execute(100);
    const krv::u32 food = level->getFood();
    pumpkin->onPress();
    EXPECT_FALSE(pumpkin->isMenuOpen());
    EXPECT_EQ(castle->getWorkerJobs().size(), 0u);
    EXPECT_EQ(level->getFood(), food);

    pumpkin->restore();
    EXPECT_EQ(pumpkin->getTimer(), 0.0f);
    EXPECT_TRUE(visibleIn(image(pumpkin), "5"));
    EXPECT_FALSE(visibleIn(image(pumpkin), "1"));
}

} // namespace game::test
