#pragma once

#include "engine/core/Types.h"

namespace krv::core
{

// An easing curve: the position at normalised time t (0 at the start, 1 at the end, not clamped)
// between start value b and b + c, where c is the change.
using EasingFunction = f32 (*)(f32 t, f32 b, f32 c);

// Number of curves; indices run from 0 to EASING_FUNCTION_COUNT - 1.
const u32 EASING_FUNCTION_COUNT = 31;

// The curve of an index, null for an index past the table. The numbering is stored in key frames:
//  0 linear;  1-3 quadratic in, out, in-out;  4-6 cubic;  7-9 quartic;  10-12 quintic;
//  13-15 exponential;  16-18 sine;  19-21 circular;  22-24 elastic;  25-27 bounce;  28-30 back.
EasingFunction getEasingFunction(u32 index);

// f(t, b, c) of the curve of that index; b for an index past the table.
f32 ease(u32 index, f32 t, f32 b, f32 c);

} // namespace krv::core
