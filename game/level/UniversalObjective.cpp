/*
 * Judges an objective by what the level owns, unless it was forced done. The progress text still
 * shows the plain count then.
 */
#include "game/level/UniversalObjective.h"

#include "engine/core/Logger.h"
#include "game/level/LevelScene.h"

namespace game
{

GUniversalObjective::~GUniversalObjective()
{
    krv::core::CLogger::instance()->log("_____________universal obj destruct", krv::core::LogInfo);
}

bool GUniversalObjective::isComplete(const ILevelScene* scene) const
{
    // The flag is tested first, so a forced objective is complete even without a scene.
    return forcedDone || (scene != nullptr && scene->hasOwnedTypes(objectType, targetValue));
}

krv::core::CStringW GUniversalObjective::getProgressText(const ILevelScene* scene) const
{
    return progressText(scene != nullptr ? scene->countOwnedTypes(objectType) : 0);
}

} // namespace game
