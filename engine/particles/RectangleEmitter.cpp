/*
 * Gives the ranged emitter its rectangular form. The inherited emission step asks here for a birth
 * offset and a base size, both drawn from the generator passed in. The frame's two ranges join the
 * property table and are copied between emitters of this class.
 */
#include "engine/particles/RectangleEmitter.h"

#include "engine/core/Random.h"
#include "engine/particles/EmitterProperties.h"

namespace krv::scene
{

const PropertyAccessorTable& CRectangleEmitter::getPropertyAccessors() const
{
    // Built on the first call and shared by all emitters of this class. The base call is qualified
    // because a virtual one would re-enter this function during the initialisation.
    static const PropertyAccessorTable table = [this]
    {
        PropertyAccessorTable built = buildPropertyAccessors(
            CBaseEmitter::getPropertyAccessors(),
            {emitter::accessor<CRectangleEmitter, &CRectangleEmitter::xRange>("XRange"),
             emitter::accessor<CRectangleEmitter, &CRectangleEmitter::yRange>("YRange")});
        appendPropertyAccessors(built, rangeAccessors());
        return built;
    }();
    return table;
}

const core::CStringW& CRectangleEmitter::getClassName() const
{
    static const core::CStringW name(u"RectangleEmitter");
    return name;
}

void CRectangleEmitter::copyFrom(const CBaseEmitter& source)
{
    CRangedEmitter::copyFrom(source);
    // A source of another class leaves both frame ranges as they were.
    if (const auto* rectangle = dynamic_cast<const CRectangleEmitter*>(&source))
    {
        xRange = rectangle->xRange;
        yRange = rectangle->yRange;
    }
}

core::CVector2d CRectangleEmitter::drawBirthOffset(core::CRandomGenerator& random)
{
    const f32 xi = xRange.x;
    const f32 xo = xRange.y;
    const f32 yi = yRange.x;
    const f32 yo = yRange.y;
    // x is drawn before y in every band.
    core::CVector2d offset;
    // Bands overlap in the corners. With x 2 to 5 and y 1 to 3, case 0 draws x in -5..5 and y in
    // 1..3; case 3 draws x in -5..-2 and y in -3..3.
    switch (random.nextMwc() % 4u)
    {
        case 0:
            offset.x = random.randomFloat(-xo, xo);
            offset.y = random.randomFloat(yi, yo);
            break;
        case 1:
            offset.x = random.randomFloat(xi, xo);
            offset.y = random.randomFloat(-yo, yo);
            break;
        case 2:
            offset.x = random.randomFloat(-xo, xo);
            offset.y = -random.randomFloat(yi, yo);
            break;
        default:
            offset.x = -random.randomFloat(xi, xo);
            offset.y = random.randomFloat(-yo, yo);
            break;
    }
    return offset;
}

f32 CRectangleEmitter::drawBaseSize(core::CRandomGenerator& random)
{
    return random.randomFloat(scaleRange.x - scaleVariation, scaleRange.x + scaleVariation);
}

} // namespace krv::scene
