/*
 * Checks the level's graph of points: how it is read from the path file, the graph file or scene
 * nodes, and how routes are searched on it. Points come first and edges join them by index, so the
 * fixture reads the path file before the graph file, whose edges name points the first one made.
 * Searches give the route from b back to a and prefer one that avoids blocked points. The
 * remaining tests feed small texts to a fresh graph to pin down what is skipped, what counts as
 * missing and which level properties are kept. Graphs, points and readers are reference counted
 * and released by the test that made them.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/properties/PropertyCollection.h"
#include "game/level/GraphMov.h"
#include "game/level/LevelObjectives.h"
#include "game/objects/LevelPoint.h"
#include "tests/game/level/LevelTestSupport.h"
#include "tests/support/StdoutCapture.h"

using namespace krv;
using game::GGraphMov;
using game::test::xmlReader;

namespace
{

// Copied into a standard vector so that EXPECT_EQ can compare it with a literal list and print
// both sides on failure.
std::vector<s32> toVector(const core::CArray<s32>& ids)
{
    return std::vector<s32>(ids.getData(), ids.getData() + ids.size());
}

// The reading method is passed as a member pointer, so both file kinds share one path for making
// the reader, running it and releasing it. The reader is gone afterwards, while the graph goes on
// being used.
void readFile(GGraphMov& graph, void (GGraphMov::*read)(io::IXmlDocumentReader*), const std::string& text)
{
    io::CXmlDocumentReader* reader = xmlReader(text);
    (graph.*read)(reader);
    reader->release();
}

void readPath(GGraphMov& graph, const std::string& text)
{
    readFile(graph, &GGraphMov::readPathFile, text);
}

void readGraph(GGraphMov& graph, const std::string& text)
{
    readFile(graph, &GGraphMov::readGraphFile, text);
}

// Points 0 to 5; two shortest routes from 0 to 2, through 1 (its edges come first) and through 3;
// 4 hangs off 2 and 5 stands alone.
//
//     1
//   /   \
//  0     2 - 4        5
//   \   /
//     3
const char* const kPathFile = R"(<?xml version="1.0"?>
<LevelPaths>
    <pos point="0 0 1" ID="0"/>
    <pos point="10 -5 1" ID="1"/>
    <pos point="20 0 0" ID="2"/>
    <pos point="10 5 1" ID="3"/>
    <pos point="30 0 1" ID="4"/>
    <pos point="99 99 1" ID="5"/>
    <edge ID1="0" ID2="1"/>
    <edge ID1="1" ID2="2"/>
</LevelPaths>
)";

// The edges through 3 come in this second file, after those through 1, and that order decides the
// tie between the two routes. The group element wraps an edge on purpose, in a tag with no meaning
// to the reader.
const char* const kGraphFile = R"(<LevelPaths>
    <edge ID1="0" ID2="3"/>
    <edge ID1="3" ID2="2"/>
    <group>
        <edge ID1="2" ID2="4"/>
    </group>
</LevelPaths>
)";

class GraphMovTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        graph = new GGraphMov();
        // This order matters: the graph file brings no points of its own, so its edges would have
        // nothing to join if it were read first.
        readPath(*graph, kPathFile);
        readGraph(*graph, kGraphFile);
    }
    void TearDown() override { graph->release(); }

    // Sets the flag on all points, not just the listed ones, so that the blocks of the previous
    // case are lifted as well.
    void block(const std::set<s32>& blocked)
    {
        for (u32 i = 0; i < graph->getPointCount(); ++i)
        {
            graph->getPoint(static_cast<s32>(i))->setBlocked(blocked.count(static_cast<s32>(i)) != 0);
        }
    }

    GGraphMov* graph = nullptr;
};

TEST_F(GraphMovTest, ReadsPointsAndEdgesOfBothFiles)
{
    ASSERT_EQ(graph->getPointCount(), 6u);
    EXPECT_EQ(graph->getPoint(1)->getPosition(), core::CVector3d(10.0f, -5.0f, 1.0f));
    EXPECT_EQ(graph->getPoint(2)->position.z, 0.0f);
    // Neighbours in the order the edges were read, path file first; the edge inside an element the
    // reader does not know is still read.
    game::GLevelPoint* two = graph->getPoint(2);
    ASSERT_EQ(two->neighbours.size(), 3u);
    EXPECT_EQ(two->neighbours[0]->id, 1);
    EXPECT_EQ(two->neighbours[1]->id, 3);
    EXPECT_EQ(two->neighbours[2]->id, 4);
    EXPECT_EQ(graph->getPoint(5)->neighbours.size(), 0u);
    EXPECT_EQ(graph->getPoint(6), nullptr);
    EXPECT_EQ(graph->getPoint(-1), nullptr);
}

// One search from a to b with the points blocked for it. The expected path is listed from b back
// to a, and pathBlocked is also true when there is no path at all.
struct SPathCase
{
    const char* name;
    s32 a;
    s32 b;
    std::set<s32> blocked;
    std::vector<s32> path;
    bool pathBlocked;
};

// The two ends are treated differently: a blocked b is ignored, while a blocked a makes the path
// blocked. From 0 to 2 with 1 blocked, the search turns to 2, 3, 0; with 3 blocked too, it falls
// back to 2, 1, 0 and reports it as blocked. The cases share one graph, so each search also has to
// cope with what earlier ones left in the points.
TEST_F(GraphMovTest, PathsTieBreaksAndBlockedRetry)
{
    const SPathCase cases[] = {
        {"neighbours", 0, 1, {}, {1, 0}, false},
        {"the route of the earlier edges wins a tie", 0, 2, {}, {2, 1, 0}, false},
        {"the other way round", 2, 0, {}, {0, 1, 2}, false},
        {"a blocked middle point is avoided", 0, 2, {1}, {2, 3, 0}, false},
        {"every route blocked gives the first path", 0, 2, {1, 3}, {2, 1, 0}, true},
        {"a blocked b stops nothing", 0, 2, {2}, {2, 1, 0}, false},
        {"a blocked a makes the path blocked", 0, 2, {0}, {2, 1, 0}, true},
        {"longer path", 0, 4, {}, {4, 2, 1, 0}, false},
        {"a point to itself goes out and back", 0, 0, {}, {0, 1, 0}, false},
        {"a point to itself avoids a blocked neighbour", 0, 0, {1}, {0, 3, 0}, false},
        {"disconnected parts give no path", 0, 5, {}, {}, true},
        {"a lone point to itself gives no path", 5, 5, {}, {}, true},
        {"an index past the points gives no path", 0, 6, {}, {}, true},
        {"a negative index gives no path", -1, 0, {}, {}, true},
    };
    for (const SPathCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        block(c.blocked);
        EXPECT_EQ(toVector(graph->findPathIds(c.a, c.b)), c.path);
        EXPECT_EQ(graph->isPathBlocked(c.a, c.b), c.pathBlocked);
    }
}

// The route from 0 to 4 is 4, 2, 1, 0, so the first position is that of point 4 and the last that
// of point 0.
TEST_F(GraphMovTest, PositionsListBFirstAndAFailedSearchFollowsNoOldParents)
{
    const core::CArray<core::CVector3d> positions = graph->findPathPositions(0, 4);
    ASSERT_EQ(positions.size(), 4u);
    EXPECT_EQ(positions[0], core::CVector3d(30.0f, 0.0f, 1.0f));
    EXPECT_EQ(positions[3], core::CVector3d(0.0f, 0.0f, 1.0f));

    // After a search that reached 4, a search that cannot reach 5 must not follow what the first
    // one left behind.
    EXPECT_EQ(graph->findPathPositions(0, 5).size(), 0u);
    EXPECT_EQ(graph->findPathIds(4, 0).size(), 4u);
}

TEST_F(GraphMovTest, FindPointIndex)
{
    // The capture has to exist before the first lookup, because the text compared below must hold
    // the one warning and nothing from the two hits.
    krv::test::CStdoutCapture capture;
    EXPECT_EQ(graph->findPointIndex(core::CVector3d(20.0f, 0.0f, 0.0f)), 2);
    EXPECT_EQ(graph->findPointIndex(core::CVector3d(20.0000005f, 0.0f, 0.0f)), 2);
    // The third number counts too; no match gives 0, the same as point 0, with a warning.
    EXPECT_EQ(graph->findPointIndex(core::CVector3d(20.0f, 0.0f, 1.0f)), 0);
    // Only the miss is reported.
    EXPECT_EQ(capture.text(), "WRN: No level point at 20 0 1: point 0 is taken\r\n");
    EXPECT_EQ(graph->findPointIndex(core::CVector3d(0.0f, 0.0f, 1.0f)), 0);
}

// The two flags are kept apart, and isBlocked is true when either is set. With the fixed one on,
// clearing the other changes nothing; with the fixed one off, the other decides alone. setBlocked
// must leave fixedBlocked untouched, or a refresh would make a block permanent.
TEST(LevelPointTest, FixedBlockSurvivesTheRefresh)
{
    game::GLevelPoint* point = new game::GLevelPoint(core::CVector3d(), 0);
    point->setFixedBlocked(true);
    point->setBlocked(false);
    EXPECT_TRUE(point->isBlocked());
    point->setFixedBlocked(false);
    EXPECT_FALSE(point->isBlocked());
    point->setBlocked(true);
    EXPECT_TRUE(point->isBlocked());
    EXPECT_FALSE(point->fixedBlocked);
    point->release();
}

// A point is taken only if its "ID" equals the number of points read so far. After point 0 that
// number is 1, so 2 and the missing ID are passed over and the fourth entry fits. Edges naming 7
// or -1 are dropped without harming the others.
TEST(GraphMovFilesTest, PointsOutOfOrderAndEdgesToNoPointAreSkipped)
{
    GGraphMov* graph = new GGraphMov();
    readPath(*graph, R"(<LevelPaths>
        <pos point="1 1 1" ID="0"/>
        <pos point="2 2 1" ID="2"/>
        <pos point="3 3 1"/>
        <pos point="4 4 1" ID="1"/>
        <edge ID1="0" ID2="1"/>
        <edge ID1="1" ID2="7"/>
        <edge ID1="-1" ID2="0"/>
        <edge ID2="1"/>
    </LevelPaths>)");
    // "ID" 2 comes too early and a missing ID reads as 0, which is taken; the fourth is point 1.
    ASSERT_EQ(graph->getPointCount(), 2u);
    EXPECT_EQ(graph->getPoint(1)->getPosition(), core::CVector3d(4.0f, 4.0f, 1.0f));
    // The edge without ID1 joins 0 and 1 a second time: two entries.
    EXPECT_EQ(graph->getPoint(0)->neighbours.size(), 2u);
    EXPECT_EQ(graph->getPoint(1)->neighbours.size(), 2u);
    graph->release();
}

TEST(GraphMovFilesTest, ReadingStopsAtTheRootsClosingTag)
{
    GGraphMov* graph = new GGraphMov();
    // The second "pos" would have the right next index, 1, so only its place behind the closing
    // tag can keep it out.
    readPath(*graph, R"(<LevelPaths><pos point="0 0" ID="0"/></LevelPaths><pos point="1 1" ID="1"/>)");
    EXPECT_EQ(graph->getPointCount(), 1u);
    // A "pos" of the graph file is no point.
    readGraph(*graph, R"(<LevelPaths><pos point="1 1" ID="1"/></LevelPaths>)");
    EXPECT_EQ(graph->getPointCount(), 1u);
    graph->release();
}

// The nodes' names serve as indices and have to count up in child order, as the "ID" does in the
// file.
TEST(GraphMovFilesTest, PositionsFromSceneNodes)
{
    GGraphMov* graph = new GGraphMov();
    game::test::CProbeNode* positions = new game::test::CProbeNode("positions", nullptr);
    const char* names[] = {"0", "1", "3", "2"};
    for (s32 i = 0; i < 4; ++i)
    {
        game::test::CTestLevel::addNode(names[i], positions)
            ->setPosition(core::CVector3d(i * 10.0f, 5.0f, 1.0f));
    }
    // The result is the number of child nodes, 4, not the number of points kept, which is 3.
    // Without a node it is 0.
    EXPECT_EQ(graph->readPositions(positions), 4);
    // "3" is not the next index; "2" is.
    ASSERT_EQ(graph->getPointCount(), 3u);
    // The node named "2" was added last, with i at 3, hence x at 30.
    EXPECT_EQ(graph->getPoint(2)->getPosition(), core::CVector3d(30.0f, 5.0f, 1.0f));
    EXPECT_EQ(graph->readPositions(nullptr), 0);
    positions->release();
    graph->release();
}

// The defaults are checked first on an untouched graph, so that the values after reading can be
// told apart: keys in the file replace them, and a key left out, such as the bronze time, keeps
// its default.
TEST(GraphMovFilesTest, LevelPropertiesAndObjectives)
{
    GGraphMov* graph = new GGraphMov();
    EXPECT_EQ(graph->goldTiming, 60000);
    EXPECT_EQ(graph->silverTiming, 120000);
    EXPECT_EQ(graph->bronzeTiming, 180000);
    EXPECT_TRUE(graph->mineButton);
    EXPECT_EQ(graph->maxUpgradeLevel, 3);
    EXPECT_EQ(graph->skillCounters[3], 1);
    EXPECT_FLOAT_EQ(graph->experienceFactor, 1.0f);
    readGraph(*graph, R"(<LevelPaths>
    <Properties>
        <int Name="gold_timing" Value="45000"/>
        <int Name="startFood" Value="20"/>
        <bool Name="mine_button" Value="false"/>
        <bool Name="golem_button" Value="true"/>
        <bool Name="silver_timing" Value="true"/>
        <int Name="need_run_away" Value="1"/>
        <int Name="unknown_key" Value="7"/>
    </Properties>
    <Objectives>
        <Objective Type="Obj_universal" Object="38" Value="1" InfoStr="Task_Dam"/>
    </Objectives>
    <Properties/>
    <edge ID1="0" ID2="0"/>
</LevelPaths>)");
    // These values also outlast the empty Properties element further down the text, which resets
    // nothing. The edge from 0 to 0 has no point to join in this graph.
    EXPECT_EQ(graph->goldTiming, 45000);
    EXPECT_EQ(graph->startFood, 20);
    EXPECT_FALSE(graph->mineButton);
    EXPECT_TRUE(graph->golemButton);
    // The right key with another type gives 0 or false.
    EXPECT_EQ(graph->silverTiming, 0);
    EXPECT_FALSE(graph->needRunAway);
    EXPECT_EQ(graph->bronzeTiming, 180000);
    EXPECT_EQ(graph->getObjectives()->getTotalCount(), 1);
    graph->release();
}

} // namespace
