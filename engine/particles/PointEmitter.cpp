/*
 * Adds a radius to the ranged emitter, so that particles are born on a ring around the emitter's
 * position. The timing and the other starting values come from CRangedEmitter, which calls
 * drawBirthOffset once for each new particle.
 */
#include "engine/particles/PointEmitter.h"

#include "engine/core/MathUtil.h"
#include "engine/core/Random.h"
#include "engine/particles/EmitterProperties.h"

namespace krv::scene
{

const PropertyAccessorTable& CPointEmitter::getPropertyAccessors() const
{
    static const PropertyAccessorTable table = [this]
    {
        PropertyAccessorTable built = buildPropertyAccessors(
            CBaseEmitter::getPropertyAccessors(),
            {emitter::accessor<CPointEmitter, &CPointEmitter::radiusRange>("RadiusRange")});
        appendPropertyAccessors(built, rangeAccessors());
        return built;
    }();
    return table;
}

const core::CStringW& CPointEmitter::getClassName() const
{
    static const core::CStringW name(u"PointEmitter");
    return name;
}

void CPointEmitter::copyFrom(const CBaseEmitter& source)
{
    CRangedEmitter::copyFrom(source);
    if (const auto* point = dynamic_cast<const CPointEmitter*>(&source))
    {
        radiusRange = point->radiusRange;
    }
}

core::CVector2d CPointEmitter::drawBirthOffset(core::CRandomGenerator& random)
{
    const f32 radius = random.randomFloat(radiusRange.x, radiusRange.y);
    // Written as a negation so that NaN also ends here. No angle is drawn then, which shifts the
    // later draws of a seeded generator.
    if (!(radius > 0.0f))
    {
        return core::CVector2d();
    }
    const u32 angle = random.nextMwc() % 360u;
    // The cosine is read as the sine 90 degrees on; angle 300 uses entry 390 % 360 = 30.
    return core::CVector2d(radius * core::sinTable[(angle + 90u) % 360u], radius * core::sinTable[angle]);
}

} // namespace krv::scene
