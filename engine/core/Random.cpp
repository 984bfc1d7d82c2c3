/*
 * Runs two generators side by side. next() tempers words from a table that twist() renews in bulk,
 * while the float and range calls draw from nextMwc(). Both seeding calls refill the table and
 * overwrite m_mwcW but leave m_mwcZ as it stands, so reseeding alone replays next() only.
 */
#include "engine/core/Random.h"

namespace krv::core
{

namespace
{
constexpr u32 Middle = 397;
constexpr u32 MatrixA = 0x9908B0DFu;
constexpr u32 UpperMask = 0x80000000u;
constexpr u32 LowerMask = 0x7FFFFFFFu;
// The largest float below 1.0.
constexpr f32 BelowOne = 0x1.fffffep-1f;
} // namespace

CRandomGenerator::CRandomGenerator()
{
    seed(DefaultSeed);
    // Must follow seed(), which has just put DefaultSeed into this word.
    m_mwcW = 0x29169588u;
    m_mwcZ = 0x38D4B27Cu;
}

void CRandomGenerator::seed(u32 value)
{
    m_state[0] = value;
    for (u32 i = 1; i < StateSize; ++i)
    {
        m_state[i] = 1812433253u * (m_state[i - 1] ^ (m_state[i - 1] >> 30)) + i;
    }
    // Marks the table as used up, so the next call of next() twists first.
    m_index = StateSize;
    m_mwcW = value;
}

void CRandomGenerator::seedByArray(const u32* key, u32 length)
{
    seed(19650218u);
    u32 i = 1;
    u32 j = 0;
    // The longer of the two lengths, so that every key word is mixed in and every slot reached.
    for (u32 k = (StateSize > length ? StateSize : length); k > 0; --k)
    {
        m_state[i] = (m_state[i] ^ ((m_state[i - 1] ^ (m_state[i - 1] >> 30)) * 1664525u)) + key[j] + j;
        ++i;
        if (i >= StateSize)
        {
            // Slot 0 takes the last word because slot 1 mixes with its predecessor.
            m_state[0] = m_state[StateSize - 1];
            i = 1;
        }
        j = (j + 1) % length;
    }
    for (u32 k = StateSize - 1; k > 0; --k)
    {
        m_state[i] = (m_state[i] ^ ((m_state[i - 1] ^ (m_state[i - 1] >> 30)) * 1566083941u)) - i;
        ++i;
        if (i >= StateSize)
        {
            m_state[0] = m_state[StateSize - 1];
            i = 1;
        }
    }
    // A set top bit keeps the state from being all zero, which twist() could never leave.
    m_state[0] = 0x80000000u;
    m_index = StateSize;
    m_mwcW = key[0];
}

void CRandomGenerator::twist()
{
    for (u32 k = 0; k < StateSize; ++k)
    {
        const u32 y = (m_state[k] & UpperMask) | (m_state[(k + 1) % StateSize] & LowerMask);
        // Works in place: from k = 227 on, the index wraps to words already renewed in this pass
        // (227 + 397 = 624, slot 0).
        m_state[k] = m_state[(k + Middle) % StateSize] ^ (y >> 1) ^ ((y & 1u) ? MatrixA : 0u);
    }
    m_index = 0;
}

u32 CRandomGenerator::next()
{
    if (m_index >= StateSize)
    {
        twist();
    }
    u32 y = m_state[m_index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

u32 CRandomGenerator::nextMwc()
{
    // The low half is the current value, the high half the carry into the next step.
    m_mwcZ = 36969u * (m_mwcZ & 0xFFFFu) + (m_mwcZ >> 16);
    m_mwcW = 18000u * (m_mwcW & 0xFFFFu) + (m_mwcW >> 16);
    return (m_mwcZ << 16) + m_mwcW;
}

f32 CRandomGenerator::randomUnit()
{
    const f32 unit = static_cast<f32>(static_cast<f64>(nextMwc()) * (1.0 / 4294967296.0));
    // Outputs within 128 of 2^32 round to exactly 1.0 as a float; callers scale the value into an
    // index, so the result is kept strictly below 1.
    return unit < 1.0f ? unit : BelowOne;
}

f32 CRandomGenerator::randomFloat(f32 min, f32 max)
{
    const f32 range = max - min;
    if (range == 0.0f)
    {
        return min;
    }
    return min + randomUnit() * range;
}

s32 CRandomGenerator::randomInt(s32 min, s32 max)
{
    // Unsigned, so wide ranges wrap without signed overflow: -2 to 3 gives 6, the full range 0,
    // which cannot be a divisor.
    const u32 count = static_cast<u32>(max) - static_cast<u32>(min) + 1u;
    if (count == 0)
    {
        return min;
    }
    return static_cast<s32>(static_cast<u32>(min) + nextMwc() % count);
}

} // namespace krv::core
