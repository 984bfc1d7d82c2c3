#pragma once

#include "engine/core/Color.h"
#include "engine/core/String.h"
#include "engine/core/Vector2d.h"
#include "engine/properties/PropertyAccessor.h"
#include "engine/properties/PropertyFactory.h"

// Accessors of the emitters' property tables, one template for each value type: a setter writes
// the value (another type gives the type's zero), a getter returns a copy.

namespace krv::scene::emitter
{

template <class C, auto Field>
void setField(IObjectWithProperties* object, const CPropertyDataPtr& value)
{
    auto& field = static_cast<C*>(object)->*Field;
    using T = std::remove_reference_t<decltype(field)>;
    if constexpr (std::is_same_v<T, core::CVector2d>)
    {
        field = getPropertyVector2d(value);
    }
    else if constexpr (std::is_same_v<T, core::CColor>)
    {
        field = getPropertyColor(value);
    }
    else
    {
        static_assert(std::is_same_v<T, f32>);
        field = getPropertyFloat(value);
    }
}

template <class C, auto Field>
CPropertyDataPtr getField(const IObjectWithProperties* object)
{
    return makePropertyData(static_cast<const C*>(object)->*Field);
}

// The table entry of a field of class C.
template <class C, auto Field>
SPropertyAccessor accessor(const char* name)
{
    return SPropertyAccessor{core::CString(name), &setField<C, Field>, &getField<C, Field>};
}

// The key a property has in emitter files: the acceleration ranges are written out in full there.
inline core::CString fileKey(const core::CString& accessorName)
{
    if (accessorName == "AccelXRange")
    {
        return core::CString("AccelerationXRange");
    }
    if (accessorName == "AccelYRange")
    {
        return core::CString("AccelerationYRange");
    }
    return accessorName;
}

} // namespace krv::scene::emitter
