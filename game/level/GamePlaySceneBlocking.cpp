// Point blocking: the level graph's blocked marks follow the objects that stand in the way, so
// that walkers plan around them.
#include "engine/core/Logger.h"
#include "game/level/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/objects/LevelPoint.h"
#include "game/objects/ObjectNode.h"

namespace game
{

void GGamePlayScene::updatePointBlocking()
{
    if (graph == nullptr)
    {
        return;
    }
    for (krv::u32 i = 0; i < graph->getPointCount(); ++i)
    {
        graph->getPoint(static_cast<krv::s32>(i))->setBlocked(false);
    }
    for (krv::u32 i = 0; i < objects.size(); ++i)
    {
        GObjectNode* object = objects[i];
        if (!object->isPointBlocker())
        {
            continue;
        }
        if (GLevelPoint* point = graph->getPoint(object->getPointIndex()))
        {
            point->setBlocked(true);
        }
        else
        {
            krv::core::logLine(krv::core::LogWarning, "A blocking object stands on no level point (%d)",
                               static_cast<int>(object->getPointIndex()));
        }
    }
    refreshBuildPanel();
}

} // namespace game
