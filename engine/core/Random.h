#pragma once

#include "engine/core/ReferenceCounted.h"

namespace krv::core
{

// The engine's random numbers: an MT19937 stream of 32-bit integers, and a cheaper stream from
// two 16-bit multiply-with-carry sequences for the floats and ranges. The streams advance
// independently, but seeding writes the seed into the second carry word too.
class CRandomGenerator : public IReferenceCounted
{
public:
    static constexpr u32 StateSize = 624;
    static constexpr u32 DefaultSeed = 5489;

    CRandomGenerator();

    void seed(u32 value);
    // length must be at least 1.
    void seedByArray(const u32* key, u32 length);

    // Next MT19937 output.
    u32 next();
    // Next multiply-with-carry output.
    u32 nextMwc();

    // A float in [0, 1) from nextMwc.
    f32 randomUnit();
    // A float from min towards max; min itself when both are equal (nothing is drawn then).
    f32 randomFloat(f32 min, f32 max);
    // An integer from min to max inclusive; min for the full range (nothing is drawn then).
    s32 randomInt(s32 min, s32 max);

private:
    void twist();

    u32 m_state[StateSize];
    u32 m_index;
    u32 m_mwcW;
    u32 m_mwcZ;
};

} // namespace krv::core
