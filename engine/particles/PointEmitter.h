#pragma once

#include "engine/particles/RangedEmitter.h"

namespace krv::scene
{

// Emits particles around its position, at a distance drawn from RadiusRange and a whole-degree
// angle.
class CPointEmitter : public CRangedEmitter
{
public:
    static s32 staticTypeId() { return 1; }

    explicit CPointEmitter(const content::SContentKey& key) : CRangedEmitter(key) {}

    // The common entries, "RadiusRange", then the shared ranges.
    const PropertyAccessorTable& getPropertyAccessors() const override;
    const core::CStringW& getClassName() const override;
    s32 getTypeId() const override { return staticTypeId(); }
    bool isKindOf(s32 typeId) const override
    {
        return typeId == staticTypeId() || CBaseEmitter::isKindOf(typeId);
    }

    void copyFrom(const CBaseEmitter& source) override;

    core::CVector2d radiusRange;

protected:
    CBaseEmitter* createEmpty(const content::SContentKey& key) const override
    {
        return new CPointEmitter(key);
    }
    // r from RadiusRange; with r > 0 an angle of whole degrees from the generator's next value.
    core::CVector2d drawBirthOffset(core::CRandomGenerator& random) override;
    // ScaleRange's minimum; ScaleVariation plays no part.
    f32 drawBaseSize(core::CRandomGenerator& random) override { return scaleRange.x; }
};

} // namespace krv::scene
