/*
 * Keeps a value between two bounds and moves all three to and from a property collection. Loading
 * goes through the same setters as other changes, so a refused bound leaves the range as it was.
 */
#include "engine/ui/ValueRange.h"

#include <algorithm>

#include "engine/properties/PropertyCollection.h"
#include "engine/properties/PropertyFactory.h"

namespace krv::scene
{

bool SValueRange::setMin(f32 newMin)
{
    // Written as a negation so that NaN, which compares false with everything, is refused too.
    if (!(newMin < maxValue))
    {
        return false;
    }
    minValue = newMin;
    value = std::max(value, newMin);
    return true;
}

bool SValueRange::setMax(f32 newMax)
{
    if (!(newMax > minValue))
    {
        return false;
    }
    maxValue = newMax;
    value = std::min(value, newMax);
    return true;
}

void SValueRange::setValue(f32 newValue)
{
    if (newValue != newValue)
    {
        // Not a number: no place in any range.
        return;
    }
    value = std::min(std::max(newValue, minValue), maxValue);
}

f32 SValueRange::fraction() const
{
    return maxValue > minValue ? (value - minValue) / (maxValue - minValue) : 0.0f;
}

void SValueRange::serialize(CPropertyCollection& collection) const
{
    if (minValue != DEFAULT_MIN)
    {
        collection.setFloat("MinValue", minValue);
    }
    if (maxValue != DEFAULT_MAX)
    {
        collection.setFloat("MaxValue", maxValue);
    }
    if (value != DEFAULT_VALUE)
    {
        collection.setFloat("Value", value);
    }
}

bool SValueRange::deserialize(const CPropertyCollection& collection)
{
    const CPropertyDataPtr newMin = collection.get("MinValue");
    const CPropertyDataPtr newMax = collection.get("MaxValue");
    const CPropertyDataPtr newValue = collection.get("Value");
    // The order matters when the new range lies above the old one. Going from 0..1 to 5..10, a
    // minimum of 5 would be refused against the old maximum 1, so the maximum rises to 10 first.
    if (newMin && newMax && !(getPropertyFloat(newMin) < maxValue))
    {
        setMax(getPropertyFloat(newMax));
        setMin(getPropertyFloat(newMin));
    }
    else
    {
        if (newMin)
        {
            setMin(getPropertyFloat(newMin));
        }
        if (newMax)
        {
            setMax(getPropertyFloat(newMax));
        }
    }
    // Comes last so that it is clamped to the new bounds.
    if (newValue)
    {
        setValue(getPropertyFloat(newValue));
    }
    return newMin || newMax || newValue;
}

} // namespace krv::scene
