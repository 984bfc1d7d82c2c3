// Reads arbitrary bytes as a level's path file, blocks every third point, and searches paths
// between the points it got.
#include <cstddef>
#include <cstdint>

#include "engine/io/XmlReader.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/LevelFuzzSupport.h"
#include "game/objects/LevelPoint.h"

using namespace krv;

namespace
{

volatile uint64_t sink;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::quietLogger();
    io::CXmlDocumentReader* reader = fuzz::xmlReader(data, size);
    game::GGraphMov* graph = new game::GGraphMov();
    graph->readPathFile(reader);
    reader->release();
    for (u32 i = 0; i < graph->getPointCount(); i += 3)
    {
        graph->getPoint(static_cast<s32>(i))->setBlocked(true);
    }
    sink = fuzz::walkGraph(graph);
    graph->release();
    return 0;
}
