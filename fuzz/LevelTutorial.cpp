// Reads arbitrary bytes as a level's tutorial file and runs its tasks for a while, changing the
// stock and the owned types between frames and pressing the hint.
#include <cstddef>
#include <cstdint>

#include "engine/io/XmlReader.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/LevelFuzzSupport.h"
#include "game/level/LevelTutorial.h"

using namespace krv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::quietLogger();
    fuzz::CFuzzLevel level(4);
    game::GLevelTutorial* tutorial = new game::GLevelTutorial(&level);
    io::CXmlDocumentReader* reader = fuzz::xmlReader(data, size);
    tutorial->load(reader);
    reader->release();
    for (s32 frame = 0; frame < 200 && tutorial->getCurrentTask() != -1; ++frame)
    {
        tutorial->update(frame % 7 == 0 ? 0 : 400);
        level.stock.food += 3;
        level.stock.gold += frame % 2;
        level.owned.push_back(frame % 60);
        if (frame % 11 == 0)
        {
            tutorial->onHintPressed();
        }
        tutorial->onObjectOpened(frame % 60);
    }
    tutorial->release();
    return 0;
}
