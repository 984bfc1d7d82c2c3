#include "engine/device/Gamma.h"

#include <cmath>

namespace krv
{

void computeGammaRamp(u16* ramp, f32 gamma, f32 brightness, f32 contrast)
{
    // The scale divides by 255 - contrast * 127.5, which reaches 0 at contrast 2 and goes negative
    // beyond (an infinite or negative scale, and NaN intensities). Its least value is kept at 1:
    // the limit of the curve as contrast nears 2, black at 0 and full intensity from 1 on.
    double span = 255.0 - static_cast<double>(contrast) * 127.5;
    if (!(span >= 1.0))
    {
        span = 1.0;
    }
    const double k = 1.0 / span;
    const double e = gamma > 0.0f ? 1.0 / static_cast<double>(gamma) : 0.0;
    const double offset = std::trunc(static_cast<double>(brightness) * 16383.75);
    for (int i = 0; i < 256; ++i)
    {
        double value = std::trunc(std::pow(i * k, e) * 65535.0 + 0.5) + offset;
        if (!(value >= 0.0))
        {
            value = 0.0; // negative, or NaN from a NaN argument
        }
        else if (value > 65535.0)
        {
            value = 65535.0;
        }
        ramp[i] = static_cast<u16>(value);
    }
}

f32 computeGammaFromRamp(const u16* ramp)
{
    double sum = 0.0;
    int count = 0;
    for (int i = 1; i < 256; ++i)
    {
        const u16 v = ramp[i];
        if (v != 0 && v != 65535)
        {
            sum += std::log(v / 65535.0) / std::log(i / 256.0);
            ++count;
        }
    }
    if (count == 0 || sum == 0.0)
    {
        return 1.0f;
    }
    return static_cast<f32>(count / sum);
}

} // namespace krv
