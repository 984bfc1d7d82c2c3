// Reads arbitrary bytes as the achievement thresholds file, then evaluates a won level with every
// counter raised, against thresholds that may be anything.
#include <cstddef>
#include <cstdint>

#include "engine/io/XmlReader.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/LevelFuzzSupport.h"
#include "game/level/AchivController.h"

using namespace krv;

namespace
{

volatile uint64_t sink;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::quietLogger();
    fuzz::CFuzzLevel level(4);
    game::GAchivController* controller = new game::GAchivController(&level);
    io::CXmlDocumentReader* reader = fuzz::xmlReader(data, size);
    controller->load(reader);
    reader->release();
    controller->treeCount = 7;
    controller->crystalCount = 2147483647;
    controller->formChanges = 1;
    controller->medal = 1;
    controller->artefactPart = "artef1_1";
    level.owned = {8, 51, 52};
    uint64_t sum = 0;
    for (s32 round = 0; round < 3; ++round)
    {
        sum += controller->evaluate().size();
    }
    for (s32 i = 0; i <= 30; ++i)
    {
        sum += static_cast<uint64_t>(controller->getThresholds(core::CString("achiv").append(i)).z != 0.0f);
    }
    sink = sum;
    controller->release();
    return 0;
}
