/*
 * Counts matching buildings on the scene at every query and stores no count, so a completed
 * objective can become incomplete again.
 */
#include "game/level/BuildingObjective.h"

#include "engine/io/XmlReader.h"
#include "game/level/LevelScene.h"

namespace game
{

void GBuildingObjective::read(krv::io::IXmlDocumentReader* reader)
{
    readCommon(reader);
    upgradeLevel = readNumber(reader, u"Upgrade");
}

krv::s32 GBuildingObjective::countBuildings(const ILevelScene* scene) const
{
    // Without a scene the count is 0, which meets only a target of 0 or less.
    return scene != nullptr ? scene->countBuildings(objectType, upgradeLevel) : 0;
}

bool GBuildingObjective::isComplete(const ILevelScene* scene) const
{
    return countBuildings(scene) >= targetValue;
}

krv::core::CStringW GBuildingObjective::getProgressText(const ILevelScene* scene) const
{
    return progressText(countBuildings(scene));
}

} // namespace game
