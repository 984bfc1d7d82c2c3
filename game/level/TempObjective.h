/*
 * An objective whose completion rests on one flag: setDone writes it, isComplete and isDone read
 * it, and update leaves it alone. The progress text counts owned objects instead, so that count
 * has no say in completion. Passing false to setDone opens the objective again.
 */
#pragma once

#include "game/level/LevelObjective.h"

namespace game
{

// "Obj_temp": complete once a script marks it done.
class GTempObjective : public ILevelObjective
{
public:
    void update() override {}
    bool isComplete(const ILevelScene* scene) const override { return done; }
    krv::core::CStringW getTitle(const ILevelScene* scene) const override { return title; }
    krv::core::CStringW getProgressText(const ILevelScene* scene) const override;
    krv::core::CStringW getInfoKey() const override { return infoKey; }
    void read(krv::io::IXmlDocumentReader* reader) override { readCommon(reader); }
    bool isDone() const override { return done; }
    void setDone(bool value) override { done = value; }
    krv::s32 getObjectType() const override { return objectType; }
    bool isVisible() const override { return visible; }
    bool isRed() const override { return red; }

private:
    bool done = false;
};

} // namespace game
