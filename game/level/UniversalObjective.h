#pragma once

#include "game/level/LevelObjective.h"

namespace game
{

// "Obj_universal": complete when the level owns enough objects of a kind, or when a script
// forces it done.
class GUniversalObjective : public ILevelObjective
{
public:
    ~GUniversalObjective() override;

    void update() override {}
    bool isComplete(const ILevelScene* scene) const override;
    krv::core::CStringW getTitle(const ILevelScene* scene) const override { return title; }
    krv::core::CStringW getProgressText(const ILevelScene* scene) const override;
    krv::core::CStringW getInfoKey() const override { return infoKey; }
    void read(krv::io::IXmlDocumentReader* reader) override { readCommon(reader); }
    void setDone(bool done) override { forcedDone = done; }
    krv::s32 getObjectType() const override { return objectType; }
    bool isVisible() const override { return visible; }
    bool isRed() const override { return red; }

private:
    bool forcedDone = false;
};

} // namespace game
