#pragma once

#include "engine/particles/BaseEmitter.h"

namespace krv::core
{
class CRandomGenerator;
} // namespace krv::core

namespace krv::scene
{

// What the point and the rectangle emitter share: the ranges every particle's start values are
// drawn from, the time not yet turned into particles, and the emission step. The classes differ in
// where around the position a particle is born and how its base size is drawn.
class CRangedEmitter : public CBaseEmitter
{
public:
    explicit CRangedEmitter(const content::SContentKey& key) : CBaseEmitter(key) {}

    void copyFrom(const CBaseEmitter& source) override;

    // Draws a rate, turns the time gathered into whole particles at that rate, and appends them to
    // the pool as far as its reserved storage goes; false without a pool. A rate that is not a
    // positive number (0, negative, not a number) emits nothing and keeps the time.
    bool execute(u32 elapsedMs) override;

    f32 getAccumulator() const { return m_accumulator; }

    core::CVector2d velocityXRange;
    core::CVector2d velocityYRange;
    core::CVector2d velocityRotationAngleRange;
    core::CVector2d accelXRange;
    core::CVector2d accelYRange;
    core::CVector2d angleRange;
    core::CVector2d angVelocityRange;
    core::CColor colorStart{0xFFFFFFFFu};
    core::CColor colorEnd{0xFFFFFFFFu};
    // Stored, read and copied; emission does not use it.
    f32 colorVariation = 0.0f;
    core::CVector2d scaleRange{1.0f, 1.0f};
    f32 scaleVariation = 0.0f;
    core::CVector2d startScaleTimeRange;

protected:
    // The table entries of the shared ranges, from "VelocityXRange" to "StartScaleTimeRange".
    static const PropertyAccessorTable& rangeAccessors();

    // The particle's birth point relative to the position.
    virtual core::CVector2d drawBirthOffset(core::CRandomGenerator& random) = 0;
    // The size a particle reaches at the end of its start growth.
    virtual f32 drawBaseSize(core::CRandomGenerator& random) = 0;

private:
    void setUpParticle(SParticle& particle, core::CRandomGenerator& random);

    f32 m_accumulator = 0.0f;
};

} // namespace krv::scene
