// Reads arbitrary bytes as a level's graph file over a few points, with its properties and
// objectives, then searches paths and tests every objective it got.
#include <cstddef>
#include <cstdint>

#include "engine/io/XmlReader.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/LevelFuzzSupport.h"
#include "game/level/LevelObjective.h"
#include "game/level/LevelObjectives.h"

using namespace krv;

namespace
{

volatile uint64_t sink;

// Fixed points with ids 0 to 3, the corners of a square, so that the arbitrary graph file has
// known points to refer to.
const char kPoints[] = "<LevelPaths><pos point=\"0 0 1\" ID=\"0\"/><pos point=\"5 0 1\" ID=\"1\"/>"
                       "<pos point=\"5 5 1\" ID=\"2\"/><pos point=\"0 5 0\" ID=\"3\"/></LevelPaths>";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::quietLogger();
    fuzz::CFuzzLevel level(1);
    // The size leaves out the literal's terminating zero, which is not part of the document.
    io::CXmlDocumentReader* pathReader =
        fuzz::xmlReader(reinterpret_cast<const uint8_t*>(kPoints), sizeof kPoints - 1);
    // The points are read first because the graph file is laid over them.
    level.graph->readPathFile(pathReader);
    pathReader->release();

    io::CXmlDocumentReader* reader = fuzz::xmlReader(data, size);
    level.graph->readGraphFile(reader);
    reader->release();

    uint64_t sum = fuzz::walkGraph(level.graph);
    game::GLevelObjectives* objectives = level.graph->getObjectives();
    // Each of these kinds is owned once, so an ownership test for one of them passes at a count of
    // 1 and fails at 2.
    level.owned = {38, 101, 5};
    for (u32 i = 0; i < objectives->getShownCount(); ++i)
    {
        game::ILevelObjective* objective = objectives->getShownObjective(i);
        sum += objective->isComplete(&level) ? 1 : 0;
        sum += objective->getProgressText(&level).length();
        sum += objective->getTitle(&level).length();
        // Marked done last, so the queries above see the objective before this loop changes it.
        objective->setDone(true);
    }
    for (s32 type : {5, 38, 100, 101})
    {
        // The flag follows the lowest bit: 5 and 101 pass true, 38 and 100 pass false. The types
        // are fixed, so the file may hold no objective for them and both calls must cope with
        // that.
        objectives->revealObjective(type, (type & 1) != 0, &level);
        objectives->moveToEnd(type);
    }
    sink = sum + static_cast<uint64_t>(level.graph->goldTiming);
    return 0;
}
