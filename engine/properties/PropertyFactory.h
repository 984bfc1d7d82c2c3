#pragma once

#include "engine/core/Array.h"
#include "engine/core/Color.h"
#include "engine/core/Map.h"
#include "engine/core/NameRegistry.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"
#include "engine/core/TextHashTable.h"
#include "engine/core/Types.h"
#include "engine/core/Vector2d.h"
#include "engine/core/Vector3d.h"
#include "engine/properties/PropertyDataPtr.h"

#include <deque>
#include <string>
#include <string_view>

namespace krv
{

namespace content
{
class CContentManager;
}

namespace io
{
class IXmlDocumentReader;
}

// Makes a new value of one type with zero contents and one reference. The owner is the content
// manager of the collection that reads the value; only content-backed types keep it.
using PropertyDataCreator = IPropertyData* (*)(content::CContentManager* owner);
// A new value read from the text of its element's "Value" attribute, for the types whose element
// holds nothing else.
using PropertyDataTextReader = IPropertyData* (*)(const core::CStringW& text);

// Creates empty property values from their type names; the property collection reads XML through
// it. The engine services object owns the one factory.
class CPropertyDataFactory : public IReferenceCounted
{
public:
    // Registers the built-in types under their type names.
    CPropertyDataFactory();
    ~CPropertyDataFactory() override = default;
    CPropertyDataFactory(const CPropertyDataFactory&) = delete;
    CPropertyDataFactory& operator=(const CPropertyDataFactory&) = delete;

    // A new value from the creator of exactly that name (case matters), null when none.
    IPropertyData* create(const core::CStringW& typeName, content::CContentManager* owner) const;
    // A new value of that type read from the reader's current element, as create and the value's
    // readXml give it; null for an unknown type. The built-in types of a single "Value" are made
    // from its text at once.
    IPropertyData* read(const core::CStringW& typeName, content::CContentManager* owner,
                        io::IXmlDocumentReader* reader) const;
    // A name registered before keeps its first creator.
    void registerCreator(const core::CStringW& typeName, PropertyDataCreator creator);
    void unregisterCreator(const core::CStringW& typeName);
    // True while no built-in type's name has been unregistered, so that each still reads as the
    // built-in type: readers that parse those types' text into fields of their own do it only then.
    bool builtInTypesIntact() const { return m_builtInTypesIntact; }

private:
    // Every property a scene file reads looks its type up here, so the lookup hashes, straight
    // from the reader's text. The table's keys view the names kept beside it.
    struct SType
    {
        PropertyDataCreator creator;
        // Only for the built-in types, whose readXml reads "Value" and nothing else.
        PropertyDataTextReader fromText;
    };

    void registerType(const core::CStringW& typeName, const SType& type);

    std::deque<std::u16string> m_names;
    // The attribute every built-in type's element holds its text in, kept here since every
    // property read asks for it.
    const core::CStringW m_valueAttribute{u"Value"};
    core::CTextHashTable<char16_t, SType> m_creators;
    bool m_builtInTypesIntact = true;
};

// The value held by the pointer when it is kind of T's type, else null.
template <class T>
T* propertyCast(const CPropertyDataPtr& value)
{
    return propertyCast<T>(value.get());
}

// Readers of a value of any type: the value held, or the type's zero for null or another type.
bool getPropertyBool(const IPropertyData* value);
s32 getPropertyInt(const IPropertyData* value);
f32 getPropertyFloat(const IPropertyData* value);
core::CColor getPropertyColor(const IPropertyData* value);
core::CVector2d getPropertyVector2d(const IPropertyData* value);
core::CVector3d getPropertyVector3d(const IPropertyData* value);
// The text forms of any value; the empty text for null.
core::CString getPropertyText(const IPropertyData* value);
core::CStringW getPropertyTextW(const IPropertyData* value);
// The 8-bit text of any value as a name; the empty text (and null) give no name.
core::CNameId getPropertyNameId(const IPropertyData* value);
// A copy of the strings of a "stringwArray" value; an empty array for null or another type.
core::CArray<core::CStringW> getPropertyStringWArray(const IPropertyData* value);

inline bool getPropertyBool(const CPropertyDataPtr& value)
{
    return getPropertyBool(value.get());
}
inline s32 getPropertyInt(const CPropertyDataPtr& value)
{
    return getPropertyInt(value.get());
}
inline f32 getPropertyFloat(const CPropertyDataPtr& value)
{
    return getPropertyFloat(value.get());
}
inline core::CColor getPropertyColor(const CPropertyDataPtr& value)
{
    return getPropertyColor(value.get());
}
inline core::CVector2d getPropertyVector2d(const CPropertyDataPtr& value)
{
    return getPropertyVector2d(value.get());
}
inline core::CVector3d getPropertyVector3d(const CPropertyDataPtr& value)
{
    return getPropertyVector3d(value.get());
}
inline core::CString getPropertyText(const CPropertyDataPtr& value)
{
    return getPropertyText(value.get());
}
inline core::CStringW getPropertyTextW(const CPropertyDataPtr& value)
{
    return getPropertyTextW(value.get());
}
inline core::CNameId getPropertyNameId(const CPropertyDataPtr& value)
{
    return getPropertyNameId(value.get());
}
inline core::CArray<core::CStringW> getPropertyStringWArray(const CPropertyDataPtr& value)
{
    return getPropertyStringWArray(value.get());
}

// A new value holding a copy: "int", "bool", "float", "color", "vector2d", "vector3d", "string"
// for 8-bit text and for a name (its text), "stringw" for wide text, and "atlasTexture" holding a
// reference to the texture (which may be null) with the texture's content manager.
CPropertyDataPtr makePropertyData(s32 value);
CPropertyDataPtr makePropertyData(bool value);
CPropertyDataPtr makePropertyData(f32 value);
CPropertyDataPtr makePropertyData(core::CColor value);
CPropertyDataPtr makePropertyData(const core::CVector2d& value);
CPropertyDataPtr makePropertyData(const core::CVector3d& value);
CPropertyDataPtr makePropertyData(const core::CString& value);
// Without it a literal would turn into a bool.
CPropertyDataPtr makePropertyData(const char* value);
CPropertyDataPtr makePropertyData(const core::CNameId& value);
CPropertyDataPtr makePropertyData(const core::CStringW& value);
// Any other pointer: without it a pointer whose own overload is not in sight (the atlas texture's
// is in engine/video/PropertyDataAtlasTexture.h) would silently make a bool.
CPropertyDataPtr makePropertyData(const volatile void* value) = delete;

} // namespace krv
