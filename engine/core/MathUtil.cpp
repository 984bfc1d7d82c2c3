#include "engine/core/MathUtil.h"

namespace krv::core
{

namespace
{

const f32* buildSinTable()
{
    static f32 table[360];
    for (int k = 0; k < 360; ++k)
    {
        table[k] = static_cast<f32>(std::sin(static_cast<f64>(k) * DEGTORAD64));
    }
    // sin(pi) and sin(2 pi) in floating point are not 0, nor are the others exactly +-1.
    table[0] = 0.0f;
    table[90] = 1.0f;
    table[180] = 0.0f;
    table[270] = -1.0f;
    return table;
}

} // namespace

const f32* const sinTable = buildSinTable();

} // namespace krv::core
