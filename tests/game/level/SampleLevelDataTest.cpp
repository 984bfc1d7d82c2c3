/*
 * Reads files of the sample data with the real loaders, so that an error in the data fails a test.
 * The first test loads the path, graph and tutorial of level 1 into one test level and checks the
 * values that depend on each other. The second checks the thresholds of the achievements that
 * count something.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "game/level/AchivController.h"
#include "game/level/GraphMov.h"
#include "game/level/LevelObjectives.h"
#include "game/level/LevelTutorial.h"
#include "tests/game/level/LevelTestSupport.h"

using namespace krv;
using game::test::xmlReader;

namespace
{

// The reader over a file of the sample data; the caller holds its one reference.
io::CXmlDocumentReader* sampleFile(const char* path)
{
    std::ifstream file(std::string(KRV_SOURCE_DIR) + "/data/assets/" + path, std::ios::binary);
    // A missing file is reported but does not stop the test, which goes on with an empty text.
    EXPECT_TRUE(file.good()) << path;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return xmlReader(bytes.str());
}

TEST(SampleLevelDataTest, FirstLevelReadsWhole)
{
    game::test::CTestLevel level(1);
    io::CXmlDocumentReader* path = sampleFile("scenes/path/1_level_path.xml");
    level.graph->readPathFile(path);
    path->release();
    io::CXmlDocumentReader* graph = sampleFile("scenes/graph/Level1Graph.xml");
    level.graph->readGraphFile(graph);
    graph->release();
    ASSERT_EQ(level.graph->getPointCount(), 3u);
    // The way from point 1 to point 0 leads through point 2, so both ends and the middle make
    // three ids.
    const core::CArray<s32> ids = level.graph->findPathIds(1, 0);
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids[1], 2);
    EXPECT_FALSE(level.graph->mineButton);
    EXPECT_TRUE(level.graph->humanButton);
    EXPECT_EQ(level.graph->startFood, 10);
    ASSERT_EQ(level.graph->getObjectives()->getTotalCount(), 1);
    ASSERT_NE(level.graph->getObjectives()->findObjective(83), nullptr);

    // Objects are placed before the tutorial loads, because load adds their positions to the
    // arrow's.
    level.castle = level.addObject(1, 0);
    level.addObject(38, 1, core::CVector3d(420.0f, 470.0f, 0.0f));
    game::GLevelTutorial* tutorial = new game::GLevelTutorial(&level);
    io::CXmlDocumentReader* tasks = sampleFile("scenes/tutorial/1_level_tutorial.xml");
    tutorial->load(tasks);
    tasks->release();
    ASSERT_EQ(tutorial->getTaskCount(), 1u);
    // The arrow has the object's x of 420 and stands 60 above it on the screen, at 470 - 60 = 410.
    EXPECT_EQ(tutorial->getTask(0)->arrowPosition, core::CVector3d(420.0f, 410.0f, 1000.0f));
    tutorial->release();
}

TEST(SampleLevelDataTest, EveryCountingAchievementHasThresholds)
{
    game::GAchivController* controller = new game::GAchivController();
    io::CXmlDocumentReader* reader = sampleFile("scenes/tutorial/achiv_param.xml");
    controller->load(reader);
    reader->release();
    for (s32 number : {5, 8, 12, 15, 16, 17, 18, 19, 20, 21, 22, 23, 27, 28, 29})
    {
        // The name is built from the number, as in "achiv5"; x, y and z are three steps that must
        // rise strictly.
        const core::CVector3d thresholds = controller->getThresholds(core::CString("achiv").append(number));
        EXPECT_GT(thresholds.x, 0.0f) << number;
        EXPECT_LT(thresholds.x, thresholds.y) << number;
        EXPECT_LT(thresholds.y, thresholds.z) << number;
    }
    controller->release();
}

} // namespace
