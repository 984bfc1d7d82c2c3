#pragma once

#include "engine/particles/RangedEmitter.h"

namespace krv::scene
{

// Emits particles in the frame between an inner rectangle (±XRange min × ±YRange min) and an
// outer one (±XRange max × ±YRange max) centred on its position. ScaleVariation spreads the base
// size of its particles.
class CRectangleEmitter : public CRangedEmitter
{
public:
    static s32 staticTypeId() { return 2; }

    explicit CRectangleEmitter(const content::SContentKey& key) : CRangedEmitter(key) {}

    // The common entries, "XRange", "YRange", then the shared ranges.
    const PropertyAccessorTable& getPropertyAccessors() const override;
    const core::CStringW& getClassName() const override;
    s32 getTypeId() const override { return staticTypeId(); }
    bool isKindOf(s32 typeId) const override
    {
        return typeId == staticTypeId() || CBaseEmitter::isKindOf(typeId);
    }

    void copyFrom(const CBaseEmitter& source) override;

    core::CVector2d xRange;
    core::CVector2d yRange;

protected:
    CBaseEmitter* createEmpty(const content::SContentKey& key) const override
    {
        return new CRectangleEmitter(key);
    }
    // One of four bands of the frame, chosen by the generator's next value, then x and y in it.
    core::CVector2d drawBirthOffset(core::CRandomGenerator& random) override;
    // ScaleRange's minimum ± ScaleVariation.
    f32 drawBaseSize(core::CRandomGenerator& random) override;
};

} // namespace krv::scene
