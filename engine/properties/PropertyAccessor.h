#pragma once

#include <initializer_list>

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/properties/PropertyDataPtr.h"

namespace krv
{

class IObjectWithProperties;

// The setter takes a value of any type: one it cannot use gives the property's zero. The getter
// returns a new value holding a copy of the property.
using PropertySetter = void (*)(IObjectWithProperties* object, const CPropertyDataPtr& value);
using PropertyGetter = CPropertyDataPtr (*)(const IObjectWithProperties* object);

// One entry of a class's property table; animators read and write properties through it by name
// or by index.
struct SPropertyAccessor
{
    core::CString name;
    PropertySetter setter = nullptr;
    PropertyGetter getter = nullptr;
    // The name's interned id, set by buildPropertyAccessors (0 until then): animators match the
    // names of their properties to the table by id.
    s32 nameId = 0;
};

using PropertyAccessorTable = core::CArray<SPropertyAccessor>;

// Appends every accessor of the parent's table, in its order.
void appendPropertyAccessors(PropertyAccessorTable& table, const PropertyAccessorTable& parent);

// The parent's table followed by the class's own accessors in their order. A class keeps the
// result in a function-local static of its getPropertyAccessors, so the table is built once, on
// first use, and an accessor's index is the same in the class and in all its subclasses:
//
//     const PropertyAccessorTable& CChild::getPropertyAccessors() const
//     {
//         static const PropertyAccessorTable table =
//             buildPropertyAccessors(CParent::getPropertyAccessors(), {{"Alpha", &setAlpha, &getAlpha}});
//         return table;
//     }
PropertyAccessorTable buildPropertyAccessors(const PropertyAccessorTable& parent,
                                             std::initializer_list<SPropertyAccessor> own = {});

// The primary base of every class with a property table.
class IObjectWithProperties
{
public:
    virtual ~IObjectWithProperties() = default;

    // The class's table; the root's is empty. Tables never change once built.
    virtual const PropertyAccessorTable& getPropertyAccessors() const;

    // Calls the setter of that entry of the table with this object; nothing when the index is
    // negative or not below the table's length.
    void setPropertyByIndex(s32 index, const CPropertyDataPtr& value);
};

} // namespace krv
