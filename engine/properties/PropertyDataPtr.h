#pragma once

#include "engine/core/ReferenceHolder.h"
#include "engine/properties/PropertyData.h"

namespace krv
{

// The counted pointer through which property values are held and passed: a reference holder
// (adopts a raw pointer, adds a reference on copy, drops it on destruction) that also clones.
class CPropertyDataPtr : public CReferenceHolder<IPropertyData>
{
public:
    using CReferenceHolder::CReferenceHolder;

    // A pointer to a new deep copy of the value; null for null.
    CPropertyDataPtr clone() const { return CPropertyDataPtr(get() ? get()->clone() : nullptr); }
};

} // namespace krv
