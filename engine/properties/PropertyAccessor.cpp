/*
 * Builds the property tables of classes and calls setters through them. A table starts with the
 * parent's entries, so an index valid for the parent names the same property in the child, and
 * setPropertyByIndex finds the object's table by a virtual call.
 */
#include "engine/properties/PropertyAccessor.h"

#include "engine/core/NameRegistry.h"

namespace krv
{

void appendPropertyAccessors(PropertyAccessorTable& table, const PropertyAccessorTable& parent)
{
    for (u32 i = 0; i < parent.size(); ++i)
    {
        table.pushBack(parent[i]);
    }
}

PropertyAccessorTable buildPropertyAccessors(const PropertyAccessorTable& parent,
                                             std::initializer_list<SPropertyAccessor> own)
{
    PropertyAccessorTable table;
    appendPropertyAccessors(table, parent);
    for (const SPropertyAccessor& accessor : own)
    {
        table.pushBack(accessor);
        // Set on the table's copy, as the elements of an initializer list are const. Parent
        // entries bring their ids with them.
        table.getLast().nameId = core::CNameId(accessor.name).getId();
    }
    return table;
}

const PropertyAccessorTable& IObjectWithProperties::getPropertyAccessors() const
{
    static const PropertyAccessorTable table;
    return table;
}

void IObjectWithProperties::setPropertyByIndex(s32 index, const CPropertyDataPtr& value)
{
    const PropertyAccessorTable& table = getPropertyAccessors();
    // An entry without a setter is passed over silently, like an index out of range.
    if (index >= 0 && static_cast<u32>(index) < table.size() &&
        table[static_cast<u32>(index)].setter != nullptr)
    {
        table[static_cast<u32>(index)].setter(this, value);
    }
}

} // namespace krv
