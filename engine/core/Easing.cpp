/*
 * Computes easing curves: how far a value has moved from a start b by a change c at normalised
 * time t. The curves are stateless functions with one signature, gathered in a table;
 * getEasingFunction picks one by index, and ease picks and calls it in one step. Apart from
 * rounding, each gives b at t = 0 and b + c at t = 1. Except for the sine one, the in-out curves
 * double t into d and switch formula at d = 1, where both halves meet at b + c / 2.
 */
#include "engine/core/Easing.h"

#include <cmath>

namespace krv::core
{
namespace
{

// Single-precision constants, so every curve computes exactly as stored key frames expect.
const f32 kHalfPi = 1.5707964f;
const f32 kPi = 3.1415927f;
const f32 kTwoPi = 6.2831855f;

const f32 kElasticPeriod = 0.3f;
// A quarter of the period, for both pairs. It puts the sine at -1 where the decay factor is 1, so
// the swing joins the end value exactly; change a period and its shift together.
const f32 kElasticShift = 0.075f;
const f32 kElasticInOutPeriod = 0.45f;
const f32 kElasticInOutShift = 0.1125f;

const f32 kBack = 1.70158f;
const f32 kBackPlusOne = 2.70158f;
// kBack times 1.525. Each PlusOne constant must stay its partner plus 1, so that the bracket in
// the back curves comes to 1 at the end of the motion.
const f32 kBackInOut = 2.5949094f;
const f32 kBackInOutPlusOne = 3.5949094f;

f32 linear(f32 t, f32 b, f32 c)
{
    return c * t + b;
}

f32 quadIn(f32 t, f32 b, f32 c)
{
    return c * t * t + b;
}

f32 quadOut(f32 t, f32 b, f32 c)
{
    return b - c * t * (t - 2.0f);
}

f32 quadInOut(f32 t, f32 b, f32 c)
{
    const f32 d = t * 2.0f;
    if (d < 1.0f)
        return b + c / 2.0f * d * d;
    // At t = 0.75, d is 1.5 and the bracket is 0.5 * -1.5 - 1 = -1.75, giving b + 0.875 * c.
    return b - c / 2.0f * ((d - 1.0f) * (d - 3.0f) - 1.0f);
}

f32 cubicIn(f32 t, f32 b, f32 c)
{
    return c * t * t * t + b;
}

f32 cubicOut(f32 t, f32 b, f32 c)
{
    const f32 u = t - 1.0f;
    return c * (u * u * u + 1.0f) + b;
}

f32 cubicInOut(f32 t, f32 b, f32 c)
{
    const f32 d = t * 2.0f;
    if (d < 1.0f)
        return b + c / 2.0f * d * d * d;
    const f32 u = d - 2.0f;
    return b + c / 2.0f * (u * u * u + 2.0f);
}

f32 quartIn(f32 t, f32 b, f32 c)
{
    return c * t * t * t * t + b;
}

f32 quartOut(f32 t, f32 b, f32 c)
{
    const f32 u = t - 1.0f;
    // An even power loses the sign of u, so this subtracts where the cubic and quintic versions
    // add.
    return b - c * (u * u * u * u - 1.0f);
}

f32 quartInOut(f32 t, f32 b, f32 c)
{
    const f32 d = t * 2.0f;
    if (d < 1.0f)
        return b + c / 2.0f * d * d * d * d;
    const f32 u = d - 2.0f;
    return b - c / 2.0f * (u * u * u * u - 2.0f);
}

f32 quintIn(f32 t, f32 b, f32 c)
{
    return c * t * t * t * t * t + b;
}

f32 quintOut(f32 t, f32 b, f32 c)
{
    const f32 u = t - 1.0f;
    return c * (u * u * u * u * u + 1.0f) + b;
}

f32 quintInOut(f32 t, f32 b, f32 c)
{
    const f32 d = t * 2.0f;
    if (d < 1.0f)
        return b + c / 2.0f * d * d * d * d * d;
    const f32 u = d - 2.0f;
    return b + c / 2.0f * (u * u * u * u * u + 2.0f);
}

f32 expoIn(f32 t, f32 b, f32 c)
{
    // Exactly b at the start, not b + c / 1024.
    if (t == 0.0f)
        return b;
    return c * std::pow(2.0f, 10.0f * (t - 1.0f)) + b;
}

f32 expoOut(f32 t, f32 b, f32 c)
{
    // Without this the curve would stop at b + c * 1023 / 1024.
    if (t == 1.0f)
        return b + c;
    return c * (1.0f - std::pow(2.0f, -10.0f * t)) + b;
}

f32 expoInOut(f32 t, f32 b, f32 c)
{
    if (t == 0.0f)
        return b;
    if (t == 1.0f)
        return b + c;
    const f32 d = t * 2.0f;
    if (d < 1.0f)
        return b + c / 2.0f * std::pow(2.0f, 10.0f * (d - 1.0f));
    return b + c / 2.0f * (2.0f - std::pow(2.0f, -10.0f * (d - 1.0f)));
}

f32 sineIn(f32 t, f32 b, f32 c)
{
    return c - c * std::cos(t * kHalfPi) + b;
}

f32 sineOut(f32 t, f32 b, f32 c)
{
    return c * std::sin(t * kHalfPi) + b;
}

f32 sineInOut(f32 t, f32 b, f32 c)
{
    return b - c / 2.0f * (std::cos(kPi * t) - 1.0f);
}

f32 circIn(f32 t, f32 b, f32 c)
{
    // Needs t no greater than 1: beyond that the root's argument is negative and the result is
    // NaN.
    return b - c * (std::sqrt(1.0f - t * t) - 1.0f);
}

f32 circOut(f32 t, f32 b, f32 c)
{
    const f32 u = t - 1.0f;
    return c * std::sqrt(1.0f - u * u) + b;
}

f32 circInOut(f32 t, f32 b, f32 c)
{
    const f32 d = t * 2.0f;
    if (d < 1.0f)
        return b - c / 2.0f * (std::sqrt(1.0f - d * d) - 1.0f);
    const f32 u = d - 2.0f;
    return b + c / 2.0f * (std::sqrt(1.0f - u * u) + 1.0f);
}

f32 elasticIn(f32 t, f32 b, f32 c)
{
    if (t == 0.0f)
        return b;
    // The sine is about 0.5 at the far end of the swing, so the formula alone would miss the exact
    // end value by about c / 2048.
    if (t == 1.0f)
        return b + c;
    const f32 u = t - 1.0f;
    return b - c * std::pow(2.0f, 10.0f * u) * std::sin((u - kElasticShift) * kTwoPi / kElasticPeriod);
}

f32 elasticOut(f32 t, f32 b, f32 c)
{
    if (t == 0.0f)
        return b;
    if (t == 1.0f)
        return b + c;
    return c * std::pow(2.0f, -10.0f * t) * std::sin((t - kElasticShift) * kTwoPi / kElasticPeriod) + c + b;
}

f32 elasticInOut(f32 t, f32 b, f32 c)
{
    if (t == 0.0f)
        return b;
    if (t == 1.0f)
        return b + c;
    const f32 d = t * 2.0f;
    const f32 u = d - 1.0f;
    const f32 wave = std::sin((u - kElasticInOutShift) * kTwoPi / kElasticInOutPeriod);
    if (d < 1.0f)
        return b - 0.5f * c * std::pow(2.0f, 10.0f * u) * wave;
    return c + 0.5f * c * std::pow(2.0f, -10.0f * u) * wave + b;
}

// Four parabolas that each reach b + c at their joins. The factor 7.5625 is 2.75 squared, so the
// first arc arrives at t = 1 / 2.75; the later ones dip to 0.75, 0.9375 and 0.984375 of the
// change.
f32 bounceOut(f32 t, f32 b, f32 c)
{
    if (t < 0.36363637f) // 1 / 2.75
        return c * 7.5625f * t * t + b;
    if (t < 0.72727275f) // 2 / 2.75
    {
        const f32 u = t - 0.54545456f; // 1.5 / 2.75
        return c * (7.5625f * u * u + 0.75f) + b;
    }
    if (static_cast<f64>(t) < 2.5 / 2.75)
    {
        const f32 u = t - 0.8181818f; // 2.25 / 2.75
        return c * (7.5625f * u * u + 0.9375f) + b;
    }
    const f32 u = t - 0.95454544f; // 2.625 / 2.75
    return c * (7.5625f * u * u + 0.984375f) + b;
}

f32 bounceIn(f32 t, f32 b, f32 c)
{
    // bounceOut run backwards in time and upside down. It gets a start of 0 because b is added
    // once, here.
    return c - bounceOut(1.0f - t, 0.0f, c) + b;
}

f32 bounceInOut(f32 t, f32 b, f32 c)
{
    const f32 d = t * 2.0f;
    if (d < 1.0f)
        return 0.5f * (c - bounceOut(1.0f - d, 0.0f, c)) + b;
    return 0.5f * bounceOut(d - 1.0f, 0.0f, c) + 0.5f * c + b;
}

f32 backIn(f32 t, f32 b, f32 c)
{
    // Negative until t is about 0.63, so the value first backs away from b, by about a tenth of c
    // at most.
    return c * t * t * (kBackPlusOne * t - kBack) + b;
}

f32 backOut(f32 t, f32 b, f32 c)
{
    const f32 u = t - 1.0f;
    return c * (u * u * (kBackPlusOne * u + kBack) + 1.0f) + b;
}

f32 backInOut(f32 t, f32 b, f32 c)
{
    const f32 d = t * 2.0f;
    if (d < 1.0f)
        return b + c / 2.0f * d * d * (kBackInOutPlusOne * d - kBackInOut);
    const f32 u = d - 2.0f;
    return b + c / 2.0f * (u * u * (kBackInOutPlusOne * u + kBackInOut) + 2.0f);
}

// Position is the stored curve number, so reordering or inserting entries changes what existing
// key frames play.
const EasingFunction kCurves[EASING_FUNCTION_COUNT] = {
    linear,       quadIn,     quadOut,   quadInOut,   cubicIn,    cubicOut,  cubicInOut, quartIn,
    quartOut,     quartInOut, quintIn,   quintOut,    quintInOut, expoIn,    expoOut,    expoInOut,
    sineIn,       sineOut,    sineInOut, circIn,      circOut,    circInOut, elasticIn,  elasticOut,
    elasticInOut, bounceIn,   bounceOut, bounceInOut, backIn,     backOut,   backInOut,
};

} // namespace

EasingFunction getEasingFunction(u32 index)
{
    // The index is unsigned, so this one test also turns away a negative number converted to u32.
    return index < EASING_FUNCTION_COUNT ? kCurves[index] : nullptr;
}

f32 ease(u32 index, f32 t, f32 b, f32 c)
{
    const EasingFunction f = getEasingFunction(index);
    return f ? f(t, b, c) : b;
}

} // namespace krv::core
