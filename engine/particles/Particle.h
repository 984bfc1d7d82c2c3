#pragma once

#include "engine/core/Array.h"
#include "engine/core/Color.h"
#include "engine/core/Types.h"

namespace krv::scene
{

// One live particle of a particle system's pool. Positions are in the particle space of the
// system; times are milliseconds, rates are per second.
struct SParticle
{
    f32 x;
    f32 y;
    f32 vx;
    f32 vy;
    f32 ax;
    f32 ay;
    // Degrees, degrees per second, degrees per second squared.
    f32 rotation;
    f32 angularVelocity;
    f32 angularAcceleration;
    // The scale applied to the frame's pixel size; the base size is reached at the end of the
    // start growth, after which the size changes by growth per second.
    f32 size;
    f32 baseSize;
    f32 growLeft;
    f32 growTotal;
    f32 growth;
    core::CColorf color;
    // Change of each channel per second.
    core::CColorf colorVelocity;
    u32 age;
    u32 lifetime;
};

// The pool of a particle system: unordered, its reserved storage being its capacity.
using ParticlePool = core::CArray<SParticle>;

} // namespace krv::scene
