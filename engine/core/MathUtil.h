#pragma once

#include "engine/core/Types.h"

#include <cmath>

namespace krv::core
{

// Angle constants. Namespace-scope constants have internal linkage, so every unit that includes
// this header has its own copies.
const f32 HALF_PI = 1.5707963267948966f;
const f64 RECIPROCAL_PI64 = 1.0 / 3.14159265358979323846;
const f32 DEGTORAD = 3.14159265358979323846f / 180.0f;
const f32 RADTODEG = 180.0f / 3.14159265358979323846f;
const f64 DEGTORAD64 = 3.14159265358979323846 / 180.0;
const f64 RADTODEG64 = 180.0 / 3.14159265358979323846;

// Tolerance used by the vector comparison and the matrix identity test.
const f32 ROUNDING_ERROR_F32 = 0.000001f;

// floor(x + 0.5): halves round towards positive infinity, so -2.5 gives -2.
inline f32 roundNearest(f32 x)
{
    return std::floor(x + 0.5f);
}

inline s32 roundToInt(f32 x)
{
    return static_cast<s32>(roundNearest(x));
}

template <class T>
inline T clamp(const T& value, const T& low, const T& high)
{
    const T& raised = value < low ? low : value;
    return high < raised ? high : raised;
}

template <class T>
inline T absolute(const T& value)
{
    return value < T(0) ? -value : value;
}

inline int min(const int& a, const int& b)
{
    return a < b ? a : b;
}

inline f32 squareRootF(f32 x)
{
    return std::sqrt(x);
}

inline f32 reciprocal(f32 x)
{
    return 1.0f / x;
}

// True when b lies within tolerance of a (both bounds inclusive).
inline bool equalsWithTolerance(f32 a, f32 b, f32 tolerance = ROUNDING_ERROR_F32)
{
    return b <= a + tolerance && b >= a - tolerance;
}

// sin(k degrees) for k = 0 to 359, rounded to float, with the four axis entries exact (0, 1, 0,
// -1); cos d is entry (d + 90) mod 360. Code that turns by whole degrees reads it instead of
// calling the trigonometric functions.
extern const f32* const sinTable;

// The table entry of a whole-degree angle of any sign: the remainder modulo 360, raised into 0..359.
inline u32 degreeIndex(s32 degrees)
{
    const s32 index = degrees % 360;
    return static_cast<u32>(index < 0 ? index + 360 : index);
}

} // namespace krv::core
