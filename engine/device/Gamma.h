#pragma once

#include "engine/core/Types.h"

namespace krv
{

// One channel of a gamma ramp: 256 16-bit intensities. Gamma above 0 bends the curve (1 keeps it
// straight, 0 or less flattens it to full intensity), brightness moves it up or down by a quarter
// of the range per unit, contrast steepens it (0 none, 1 twice as steep, 2 and above a step from
// black to full intensity). Every value is clamped to 0..65535.
void computeGammaRamp(u16* ramp, f32 gamma, f32 brightness, f32 contrast);

// The gamma a ramp was built with: the mean over the entries strictly between black and full
// intensity of ln(v / 65535) / ln(i / 256), inverted; 1 when no entry tells.
f32 computeGammaFromRamp(const u16* ramp);

} // namespace krv
