/*
 * Turns elapsed time into new particles and gives each one its starting state from the emitter's
 * ranges. The task's run collects milliseconds in m_accumulator, converts them to a number of
 * births at a freshly drawn rate, and extends the used part of the pool by as many as fit.
 * setUpParticle then fills each new slot, asking the derived class for the birth offset and the
 * base size. Here particles are only created; the owner of the pool ages and removes them.
 */
#include "engine/particles/RangedEmitter.h"

#include <cfloat>
#include <cmath>

#include "engine/core/EngineServices.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Random.h"
#include "engine/particles/EmitterProperties.h"

namespace krv::scene
{

namespace
{

f32 draw(core::CRandomGenerator& random, const core::CVector2d& range)
{
    return random.randomFloat(range.x, range.y);
}

// Whole milliseconds, truncated; a negative or undefined lifetime is 0.
u32 toLifetime(f32 ms)
{
    // The negated test also catches NaN, which must not reach the cast. A fraction below one
    // millisecond passes but truncates to 0, so callers have to handle a lifetime of 0.
    if (!(ms > 0.0f))
    {
        return 0;
    }
    // 4294967040 is the largest float below 2^32 and equals 0xFFFFFF00; converting 2^32 or more to
    // u32 would be undefined.
    return ms < 4294967040.0f ? static_cast<u32>(ms) : 0xFFFFFF00u;
}

// The angle rounded to whole degrees; only its remainder modulo 360 matters to the turn.
s32 wholeDegrees(f32 angle)
{
    const f32 rounded = core::roundNearest(angle);
    // The bounds keep the cast inside s32. Beyond them the remainder gives the same turn:
    // 3000000000 becomes 120.
    if (rounded > -2147483520.0f && rounded < 2147483520.0f)
    {
        return static_cast<s32>(rounded);
    }
    const f32 remainder = std::fmod(rounded, 360.0f);
    // An infinite or undefined angle leaves NaN, the one value that differs from itself, and gives
    // no turn.
    return remainder == remainder ? static_cast<s32>(remainder) : 0;
}

} // namespace

const PropertyAccessorTable& CRangedEmitter::rangeAccessors()
{
    using C = CRangedEmitter;
    static const PropertyAccessorTable table = buildPropertyAccessors(
        PropertyAccessorTable(),
        {
            emitter::accessor<C, &C::velocityXRange>("VelocityXRange"),
            emitter::accessor<C, &C::velocityYRange>("VelocityYRange"),
            emitter::accessor<C, &C::velocityRotationAngleRange>("VelocityRotationAngleRange"),
            emitter::accessor<C, &C::accelXRange>("AccelXRange"),
            emitter::accessor<C, &C::accelYRange>("AccelYRange"),
            emitter::accessor<C, &C::angleRange>("AngleRange"),
            emitter::accessor<C, &C::angVelocityRange>("AngVelocityRange"),
            emitter::accessor<C, &C::colorStart>("ColorStart"),
            emitter::accessor<C, &C::colorEnd>("ColorEnd"),
            emitter::accessor<C, &C::colorVariation>("ColorVariation"),
            emitter::accessor<C, &C::scaleRange>("ScaleRange"),
            emitter::accessor<C, &C::scaleVariation>("ScaleVariation"),
            emitter::accessor<C, &C::startScaleTimeRange>("StartScaleTimeRange"),
        });
    return table;
}

void CRangedEmitter::copyFrom(const CBaseEmitter& source)
{
    // The common settings are taken from any kind of emitter; the ranges follow only when the
    // source has them.
    copyBaseFrom(source);
    const auto* ranged = dynamic_cast<const CRangedEmitter*>(&source);
    if (ranged == nullptr)
    {
        return;
    }
    velocityXRange = ranged->velocityXRange;
    velocityYRange = ranged->velocityYRange;
    velocityRotationAngleRange = ranged->velocityRotationAngleRange;
    accelXRange = ranged->accelXRange;
    accelYRange = ranged->accelYRange;
    angleRange = ranged->angleRange;
    angVelocityRange = ranged->angVelocityRange;
    colorStart = ranged->colorStart;
    colorEnd = ranged->colorEnd;
    colorVariation = ranged->colorVariation;
    scaleRange = ranged->scaleRange;
    scaleVariation = ranged->scaleVariation;
    startScaleTimeRange = ranged->startScaleTimeRange;
}

bool CRangedEmitter::execute(u32 elapsedMs)
{
    ParticlePool* pool = getParticlePool();
    if (pool == nullptr)
    {
        return false;
    }
    m_accumulator += static_cast<f32>(elapsedMs);
    core::CRandomGenerator& random = *CEngineServices::instance().getRandomGenerator();
    // A new rate at every step.
    const f32 rate = draw(random, getPPSRange());
    // Also true for NaN. The collected time stays in the accumulator.
    if (!(rate > 0.0f))
    {
        return true;
    }
    // An infinite rate would make the interval 0 and the count infinite.
    const f32 interval = 1000.0f / (rate < FLT_MAX ? rate : FLT_MAX);
    // Whole births only. At a steady 50 per second the interval is 20 ms, so 50 ms gives 2 births
    // and leaves 10 ms for the next run; without that remainder short frames would never emit.
    const f32 count = std::trunc(m_accumulator / interval);
    if (!(count >= 1.0f))
    {
        return true;
    }
    // The whole count is taken from the time, also what the pool has no room for.
    m_accumulator -= interval * count;
    const u32 live = pool->size();
    // The comparison comes first because the subtraction is unsigned and would wrap to a huge
    // room.
    const u32 room = pool->allocatedSize() > live ? pool->allocatedSize() - live : 0;
    // Compared as floats before the cast, since count can be far beyond u32. With 498 of 500 slots
    // live and a count of 5, 2 particles are added and the other 3 are dropped for good.
    const u32 added = count < static_cast<f32>(room) ? static_cast<u32>(count) : room;
    pool->setUsed(live + added);
    for (u32 i = live; i < live + added; ++i)
    {
        setUpParticle((*pool)[i], random);
    }
    return true;
}

void CRangedEmitter::setUpParticle(SParticle& particle, core::CRandomGenerator& random)
{
    // The order of the draws is part of the behaviour: a seeded generator gives the same effect.
    const core::CVector2d offset = drawBirthOffset(random);
    particle.age = 0;
    // Drawn early because the colour and growth rates below divide by it.
    particle.lifetime = toLifetime(draw(random, getLifeTimeRange()));
    particle.x = getPosition().x + offset.x;
    particle.y = getPosition().y + offset.y;
    particle.vx = draw(random, velocityXRange);
    particle.vy = draw(random, velocityYRange);
    // With both ends at 0 no angle is drawn, so switching this range on changes all later draws of
    // a seeded generator.
    if (velocityRotationAngleRange.x != 0.0f || velocityRotationAngleRange.y != 0.0f)
    {
        core::CVector2d velocity(particle.vx, particle.vy);
        velocity.rotateByDegrees(wholeDegrees(draw(random, velocityRotationAngleRange)));
        particle.vx = velocity.x;
        particle.vy = velocity.y;
    }
    particle.ax = draw(random, accelXRange);
    particle.ay = draw(random, accelYRange);
    particle.rotation = draw(random, angleRange);
    particle.angularVelocity = draw(random, angVelocityRange);
    particle.angularAcceleration = 0.0f;

    particle.color = core::CColorf(colorStart);
    const core::CColorf end(colorEnd);
    // A particle of no lifetime dies at its first update; dividing by its lifetime would only
    // fill it with infinities.
    const f32 seconds = static_cast<f32>(particle.lifetime) * 0.001f;
    if (particle.lifetime != 0)
    {
        // Change per second for each channel: red going from 1 to 0 in 2000 ms gets -0.5.
        particle.colorVelocity =
            core::CColorf((end.r - particle.color.r) / seconds, (end.g - particle.color.g) / seconds,
                          (end.b - particle.color.b) / seconds, (end.a - particle.color.a) / seconds);
    }
    else
    {
        particle.colorVelocity = core::CColorf();
    }

    particle.baseSize = drawBaseSize(random);
    particle.size = particle.baseSize;
    f32 grow = draw(random, startScaleTimeRange);
    // Keeps grow below the lifetime, so the divisor for growth stays above 0. A negative or
    // undefined value, or one as long as the lifetime, counts as 0.
    if (!(grow >= 0.0f) || grow >= static_cast<f32>(particle.lifetime))
    {
        grow = 0.0f;
    }
    particle.growLeft = grow;
    particle.growTotal = grow;
    // The way from the base size to ScaleRange's maximum, per second of the lifetime beyond grow.
    // With base size 1, maximum 4, lifetime 2000 and grow 500 it is 3 / 1.5 = 2.
    particle.growth = particle.lifetime != 0 ? (scaleRange.y - particle.baseSize) /
                                                   ((static_cast<f32>(particle.lifetime) - grow) * 0.001f)
                                             : 0.0f;
}

} // namespace krv::scene
