/*
 * Builds the progress line from the number of owned objects, taken as 0 without a scene.
 */
#include "game/level/TempObjective.h"

#include "game/level/LevelScene.h"

namespace game
{

krv::core::CStringW GTempObjective::getProgressText(const ILevelScene* scene) const
{
    return progressText(scene != nullptr ? scene->countOwnedTypes(objectType) : 0);
}

} // namespace game
