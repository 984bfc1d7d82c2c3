#pragma once

#include "engine/core/Types.h"

namespace krv
{
class CPropertyCollection;
} // namespace krv

namespace krv::scene
{

// A value kept inside a range that cannot turn over, as sliders and progress bars hold it, with its
// scene-file form ("MinValue", "MaxValue" and "Value", each written when not its default).
struct SValueRange
{
    static constexpr f32 DEFAULT_MIN = 0.0f;
    static constexpr f32 DEFAULT_MAX = 100.0f;
    static constexpr f32 DEFAULT_VALUE = 50.0f;

    // Refused (false) unless below the maximum; pulls the value up to it.
    bool setMin(f32 newMin);
    // Refused (false) unless above the minimum; pulls the value down to it.
    bool setMax(f32 newMax);
    // Clamped to the range; not-a-number is refused.
    void setValue(f32 newValue);
    // The value's place in the range, 0 for an empty range.
    f32 fraction() const;

    void serialize(CPropertyCollection& collection) const;
    // Reads what the collection holds of the three (a value of another type counts as 0); true when
    // it held any. A range that lies wholly above the current one takes its maximum first, so that
    // a stored range such as 200..300 reads back as written.
    bool deserialize(const CPropertyCollection& collection);

    f32 minValue = DEFAULT_MIN;
    f32 maxValue = DEFAULT_MAX;
    f32 value = DEFAULT_VALUE;
};

} // namespace krv::scene
