#pragma once

#include "game/level/LevelObjective.h"

namespace game
{

// "Obj_building": complete when enough buildings of a kind stand at an upgrade level or higher.
// Scripts find it by the building class code 101, whatever kind it counts.
class GBuildingObjective : public ILevelObjective
{
public:
    void update() override {}
    bool isComplete(const ILevelScene* scene) const override;
    krv::core::CStringW getTitle(const ILevelScene* scene) const override { return title; }
    krv::core::CStringW getProgressText(const ILevelScene* scene) const override;
    krv::core::CStringW getInfoKey() const override { return infoKey; }
    void read(krv::io::IXmlDocumentReader* reader) override;
    krv::s32 getObjectType() const override { return 101; }
    bool isVisible() const override { return visible; }
    bool isRed() const override { return red; }

private:
    krv::s32 countBuildings(const ILevelScene* scene) const;

    krv::s32 upgradeLevel = 0;
};

} // namespace game
