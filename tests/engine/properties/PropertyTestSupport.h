/*
 * Builds property values straight from their constructors, without the factory, and turns engine
 * strings into standard ones that tests can compare. makeValue hands the new object's first
 * reference to a ValuePtr, which gives it back at the end of its scope.
 */
#pragma once

#include <memory>
#include <string>

#include "engine/properties/PropertyTypes.h"

namespace krv::test
{

// Values are reference counted, so unique_ptr has to call release here instead of its default
// delete, which would ignore other holders.
struct SReleaseValue
{
    void operator()(IPropertyData* value) const
    {
        if (value)
            value->release();
    }
};

// Holds the one reference the test owns.
using ValuePtr = std::unique_ptr<IPropertyData, SReleaseValue>;

// A zero value of the scalar type of that name, null for any other name.
inline ValuePtr makeValue(const std::u16string& typeName)
{
    IPropertyData* value = nullptr;
    if (typeName == u"int")
        value = new CPropertyDataInt();
    else if (typeName == u"bool")
        value = new CPropertyDataBool();
    else if (typeName == u"float")
        value = new CPropertyDataFloat();
    else if (typeName == u"color")
        value = new CPropertyDataColor();
    else if (typeName == u"colorf")
        value = new CPropertyDataColorf();
    else if (typeName == u"vector2d")
        value = new CPropertyDataVector2d();
    else if (typeName == u"vector3d")
        value = new CPropertyDataVector3d();
    else if (typeName == u"rect")
        value = new CPropertyDataRect();
    else if (typeName == u"string")
        value = new CPropertyDataString();
    else if (typeName == u"stringw")
        value = new CPropertyDataStringW();
    return ValuePtr(value);
}

inline std::u16string text(const core::CStringW& s)
{
    // Copies by length, so a zero inside the text is kept, and the result outlives a temporary
    // passed in.
    return std::u16string(s.cStr(), s.length());
}

inline std::string text(const core::CString& s)
{
    return std::string(s.cStr(), s.length());
}

} // namespace krv::test
