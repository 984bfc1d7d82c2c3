#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/content/ContentKey.h"
#include "game/level/GraphMov.h"
#include "game/objects/PeopleNode.h"
#include "tests/game/level/LevelTestSupport.h"

using namespace krv;
using core::CVector3d;
using game::GGraphMov;
using game::GPeopleNode;
using game::test::CProbeNode;

namespace
{

// A walk with every kind of segment, its walking flag in z:
//
//   0 ---- 1          flags 1 1: fixed depth
//          |          flags 1 0: depth from y
//          2          flags 0 0: crossed in one update
//          |
//          3 ---- 4=5 ---- 6     4 and 5 stand on one spot: a segment of no length
//
// 7 stands alone.
const char* const kPathFile = R"(<LevelPaths>
    <pos point="0 0 1" ID="0"/>
    <pos point="100 0 1" ID="1"/>
    <pos point="100 50 0" ID="2"/>
    <pos point="100 80 0" ID="3"/>
    <pos point="160 80 1" ID="4"/>
    <pos point="160 80 1" ID="5"/>
    <pos point="220 80 1" ID="6"/>
    <pos point="500 500 1" ID="7"/>
    <edge ID1="0" ID2="1"/>
    <edge ID1="1" ID2="2"/>
    <edge ID1="2" ID2="3"/>
    <edge ID1="3" ID2="4"/>
    <edge ID1="4" ID2="5"/>
    <edge ID1="5" ID2="6"/>
</LevelPaths>
)";

// A walker whose look is a probe: its template root holds a "worker" child that records the
// animation states played on it.
class CTestWalker : public GPeopleNode
{
public:
    CTestWalker() : GPeopleNode(content::SContentKey(), nullptr, nullptr)
    {
        createTemplateRoot();
        look = new CProbeNode("worker", getTemplateRoot());
        look->release();
        setSpeed(10.0f);
    }

    // Steps until the walk ends (at most limit steps); the number of steps taken.
    int walk(int limit = 1000)
    {
        for (int i = 1; i <= limit; ++i)
        {
            if (!execute(30))
            {
                return i;
            }
        }
        return limit + 1;
    }

    CProbeNode* look = nullptr;
};

class PeopleNodeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        graph = new GGraphMov();
        io::CXmlDocumentReader* reader = game::test::xmlReader(kPathFile);
        graph->readPathFile(reader);
        reader->release();
        walker = new CTestWalker();
    }
    void TearDown() override
    {
        walker->release();
        graph->release();
    }

    CVector3d nodePosition() const { return walker->getPosition(); }

    GGraphMov* graph = nullptr;
    CTestWalker* walker = nullptr;
};

void expectNear(const CVector3d& actual, const CVector3d& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.z, expected.z, 1e-3f);
}

TEST(PeopleNodeFacingTest, EightFacingsByDirection)
{
    struct Case
    {
        f32 dx, dy;
        const char* facing;
    };
    const Case cases[] = {
        {10, -5, "right"},        // 5 is not more than half of 10
        {10, -6, "right_top"},    //
        {0, 0, "bottom"},         // "top" first, then "bottom"
        {10, 0, "right"},         //
        {-10, 0, "left"},         //
        {0, -10, "top"},          //
        {0, 10, "bottom"},        //
        {-10, -10, "left_top"},   //
        {-10, 10, "left_bottom"}, //
        {10, 10, "right_bottom"}, //
        {5, 10, "bottom"},        // exactly half is not diagonal
        {6, 10, "right_bottom"},  //
        {-6, -10, "left_top"},    //
        {-10, 4, "left"},         //
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(std::string(GPeopleNode::facingFor(c.dx, c.dy).cStr()), c.facing) << c.dx << ", " << c.dy;
    }

    // Every name the rule picks on the way is played.
    core::CArray<core::CString> names;
    GPeopleNode::facingFor(0, 0, &names);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(std::string(names[0].cStr()), "top");
    EXPECT_EQ(std::string(names[1].cStr()), "bottom");
}

TEST_F(PeopleNodeTest, WalksOneStepPerUpdateAtFixedDepthAndStopsAtTheEnd)
{
    walker->setAnimPrefix("carry_");
    walker->startMove(0, 1, graph, CVector3d());
    ASSERT_TRUE(walker->isMoving());
    EXPECT_EQ(std::string(walker->getFacing().cStr()), "right");
    EXPECT_EQ(walker->look->states, (std::vector<std::string>{"carry_right", "carry_right"}));

    EXPECT_TRUE(walker->execute(30));
    // One step of 10 beyond the first: the walk starts with one step already counted.
    expectNear(nodePosition(), CVector3d(20, 0, 10));
    // 100 units at 10 a step end on the ninth update, on the end point.
    EXPECT_EQ(walker->walk(), 8);
    EXPECT_FALSE(walker->isMoving());
    expectNear(nodePosition(), CVector3d(100, 0, 10));
    EXPECT_EQ(walker->getStandPoint(), 1);

    walker->stopAndIdle("farm_");
    EXPECT_EQ(walker->look->lastState(), "farm_static");
}

TEST_F(PeopleNodeTest, DepthFollowsTheWalkingFlagsAndTheNodeOffset)
{
    // The walker's parent stands at (10, 20): every path point is shifted by it; its z is dropped.
    walker->setNodeOffset(CVector3d(10, 20, 5));
    EXPECT_EQ(walker->getNodeOffset().z, 0.0f);
    walker->startMove(1, 3, graph, CVector3d());
    ASSERT_EQ(walker->getPath().size(), 3u);
    expectNear(walker->getPath()[0], CVector3d(90, -20, 1));

    // Flags 1 and 0: the depth grows with the level y.
    walker->execute(30);
    expectNear(nodePosition(), CVector3d(90, 0, (0 + 20) / 10.0f + 80));
    EXPECT_EQ(std::string(walker->getFacing().cStr()), "bottom");

    // The segment ends on the fourth step: the walker goes one unit into the next one.
    walker->execute(30);
    walker->execute(30);
    walker->execute(30);
    expectNear(nodePosition(), CVector3d(90, 31, (31 + 20) / 100.0f + 100));

    // Flags 0 and 0: the segment is crossed at once, without a position of its own; this was the
    // last segment, so the walker stops short of its end.
    const CVector3d before = nodePosition();
    EXPECT_FALSE(walker->execute(30));
    expectNear(nodePosition(), before);
}

TEST_F(PeopleNodeTest, CrossedSegmentPlacesTheWalkerOneUnitIntoTheNext)
{
    walker->startMove(1, 4, graph, CVector3d());
    for (int i = 0; i < 4; ++i)
    {
        walker->execute(30);
    }
    // On 2 -> 3 (flags 0 0): the next update lands one unit into 3 -> 4.
    EXPECT_TRUE(walker->execute(30));
    expectNear(nodePosition(), CVector3d(101, 80, 80 / 100.0f + 100));
    EXPECT_EQ(std::string(walker->getFacing().cStr()), "right");
}

TEST_F(PeopleNodeTest, PathsWithoutASegmentAreRefusedAndEmptySegmentsPassedOver)
{
    // No path, or one without a segment (from a lone point to itself, end offset or not), is no
    // walk: the walker stays where it is.
    walker->setPosition(CVector3d(7, 7, 7));
    struct Case
    {
        s32 from, to;
        CVector3d endOffset;
    };
    for (const Case& c : {Case{2, 7, {}}, Case{7, 7, {}}, Case{7, 7, {0, 20, 0}}})
    {
        walker->startMove(c.from, c.to, graph, c.endOffset);
        EXPECT_FALSE(walker->isMoving()) << c.from << " -> " << c.to;
        EXPECT_EQ(walker->walk(), 1);
        expectNear(nodePosition(), CVector3d(7, 7, 7));
    }

    // 4 and 5 stand on one spot: the walk passes it without turning or losing its position.
    walker->look->states.clear();
    walker->startMove(3, 6, graph, CVector3d());
    int steps = 0;
    while (walker->execute(30) && steps < 100)
    {
        ++steps;
        ASSERT_TRUE(std::isfinite(nodePosition().x) && std::isfinite(nodePosition().y) &&
                    std::isfinite(nodePosition().z));
    }
    EXPECT_LT(steps, 100);
    EXPECT_NEAR(nodePosition().x, 220, 10.0f);
    EXPECT_NEAR(nodePosition().y, 80, 1e-3f);
    for (const std::string& state : walker->look->states)
    {
        EXPECT_EQ(state, "right");
    }
}

TEST_F(PeopleNodeTest, MoveToPlansFromWhereTheWalkerIs)
{
    // Never walked: from the home point, where the walker was placed; the home point itself is
    // left out.
    walker->setHomePoint(0);
    walker->setPosition(CVector3d(20, 30, 0));
    walker->moveTo(1, graph, CVector3d());
    EXPECT_EQ(walker->getFromPoint(), 0);
    ASSERT_EQ(walker->getPath().size(), 2u);
    expectNear(walker->getPath()[0], CVector3d(20, 30, 0));
    expectNear(walker->getPath()[1], CVector3d(100, 0, 1));
    walker->walk();

    // Standing at the end of the last path: a target of point 0 with an end offset replaces the
    // last point, any other target gets one more point.
    walker->moveTo(0, graph, CVector3d(5, 5, 9));
    EXPECT_EQ(walker->getFromPoint(), 1);
    EXPECT_EQ(walker->getEndOffset().z, 0.0f);
    ASSERT_EQ(walker->getPath().size(), 3u);
    expectNear(walker->getPath()[2], CVector3d(5, 5, 1));
    walker->walk();
    walker->moveTo(1, graph, CVector3d(5, 5, 0));
    EXPECT_EQ(walker->getFromPoint(), 0);
    EXPECT_EQ(walker->getPath().size(), 3u);
    expectNear(walker->getPath()[walker->getPath().size() - 1], CVector3d(105, 5, 1));
    walker->walk();

    // To the point it stands on: from where it is to that point plus the end offset.
    walker->moveTo(1, graph, CVector3d(-5, 10, 0));
    EXPECT_EQ(walker->getFromPoint(), 1);
    ASSERT_EQ(walker->getPath().size(), 2u);
    expectNear(walker->getPath()[1], CVector3d(95, 10, 1));
}

TEST_F(PeopleNodeTest, MoveToWhileWalkingStartsWhereTheWalkerIs)
{
    walker->startMove(0, 4, graph, CVector3d());
    // Onto the segment 1 -> 2.
    for (int i = 0; i < 11; ++i)
    {
        walker->execute(30);
    }
    const CVector3d here = nodePosition();
    ASSERT_GT(here.y, 0.0f);

    // Going on ahead: the point just passed is not walked back to.
    walker->moveTo(3, graph, CVector3d());
    EXPECT_EQ(walker->getFromPoint(), 1);
    ASSERT_EQ(walker->getPath().size(), 3u);
    expectNear(walker->getPath()[0], here);
    expectNear(walker->getPath()[1], CVector3d(100, 50, 0));
    // No jump: on from where it was (two steps, as every walk starts with one counted).
    walker->execute(30);
    EXPECT_NEAR(nodePosition().x, here.x, 1e-3f);
    EXPECT_GT(nodePosition().y, here.y);
    EXPECT_LE(nodePosition().y, here.y + 22);

    // Turning back, now past point 2: through the point just passed.
    walker->moveTo(0, graph, CVector3d());
    EXPECT_EQ(walker->getFromPoint(), 2);
    ASSERT_EQ(walker->getPath().size(), 4u);
    expectNear(walker->getPath()[1], CVector3d(100, 50, 0));
    expectNear(walker->getPath()[3], CVector3d(0, 0, 1));
    EXPECT_EQ(std::string(walker->getFacing().cStr()), "top");
}

} // namespace
