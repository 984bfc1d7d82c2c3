/*
 * Makes property values from type names and moves plain C++ values in and out of them. The
 * constructor fills a table from type name to functions; create uses only the creator, while read
 * prefers the text reader and otherwise makes an empty value and lets it read its own element. The
 * free functions below need no factory: the typed getters test the type before reading, and the
 * makePropertyData overloads wrap a new value in a counted pointer.
 */
#include "engine/properties/PropertyFactory.h"

#include "engine/io/XmlReader.h"
#include "engine/properties/PropertyTypes.h"
#include "engine/properties/PropertyTypesComposite.h"

namespace krv
{

namespace
{

// Gives each type a plain function that fits PropertyDataCreator. The owner is dropped, and the
// caller takes over the one reference of the new value.
template <class T>
IPropertyData* createValue(content::CContentManager*)
{
    return new T();
}

// What readXml gives these types: the value read from the "Value" text, without the call through
// the value's table.
template <class T>
IPropertyData* readValue(const core::CStringW& text)
{
    T* value = new T();
    value->T::fromStringW(text);
    return value;
}

// A string takes the narrowed text as it is made, rather than an empty buffer replaced at once.
template <>
IPropertyData* readValue<CPropertyDataString>(const core::CStringW& text)
{
    return new CPropertyDataString(text);
}

// Both specializations have to stand before the constructor below, which takes their addresses: a
// use ahead of them would instantiate the general template instead.
template <>
IPropertyData* readValue<CPropertyDataStringW>(const core::CStringW& text)
{
    return new CPropertyDataStringW(text);
}

template <class T>
auto heldValue(const IPropertyData* value) -> decltype(propertyCast<T>(value)->getValue())
{
    // The return type follows getValue, so it may be a reference; a static zero, one for each T,
    // stays valid after the return where a local one would dangle.
    static const T zero;
    const T* typed = propertyCast<T>(value);
    return typed != nullptr ? typed->getValue() : zero.getValue();
}

} // namespace

CPropertyDataFactory::CPropertyDataFactory()
{
    // The keys are the type names the values give themselves. The content-backed types ("font",
    // "atlasTexture", "sound") are registered by the subsystems that hold their content.
    registerType(u"bool", {&createValue<CPropertyDataBool>, &readValue<CPropertyDataBool>});
    registerType(u"int", {&createValue<CPropertyDataInt>, &readValue<CPropertyDataInt>});
    registerType(u"float", {&createValue<CPropertyDataFloat>, &readValue<CPropertyDataFloat>});
    registerType(u"color", {&createValue<CPropertyDataColor>, &readValue<CPropertyDataColor>});
    registerType(u"colorf", {&createValue<CPropertyDataColorf>, &readValue<CPropertyDataColorf>});
    registerType(u"vector2d", {&createValue<CPropertyDataVector2d>, &readValue<CPropertyDataVector2d>});
    registerType(u"vector3d", {&createValue<CPropertyDataVector3d>, &readValue<CPropertyDataVector3d>});
    registerType(u"rect", {&createValue<CPropertyDataRect>, &readValue<CPropertyDataRect>});
    registerType(u"string", {&createValue<CPropertyDataString>, &readValue<CPropertyDataString>});
    registerType(u"stringw", {&createValue<CPropertyDataStringW>, &readValue<CPropertyDataStringW>});
    // Registered without a text reader, so read creates these two empty and calls their readXml on
    // the element.
    registerCreator(u"stringwArray", &createValue<CPropertyDataStringWArray>);
    // A nested collection has no owner, whatever the reading collection's is.
    registerCreator(u"properties", &createValue<CPropertyDataProperties>);
}

IPropertyData* CPropertyDataFactory::create(const core::CStringW& typeName,
                                            content::CContentManager* owner) const
{
    // The key is only viewed for the lookup, so no string is made of it.
    const SType* found = m_creators.find(std::u16string_view(typeName.cStr(), typeName.length()));
    return found != nullptr ? found->creator(owner) : nullptr;
}

IPropertyData* CPropertyDataFactory::read(const core::CStringW& typeName, content::CContentManager* owner,
                                          io::IXmlDocumentReader* reader) const
{
    const SType* found = m_creators.find(std::u16string_view(typeName.cStr(), typeName.length()));
    if (found == nullptr)
    {
        return nullptr;
    }
    // The short way makes no use of the owner. With a null reader even a type that has a text
    // reader goes through its creator below.
    if (found->fromText != nullptr && reader != nullptr)
    {
        return found->fromText(reader->getAttributeValue(m_valueAttribute));
    }
    IPropertyData* value = found->creator(owner);
    // A creator may itself give null; the caller then sees the same result as for an unknown type.
    if (value != nullptr)
    {
        value->readXml(reader);
    }
    return value;
}

void CPropertyDataFactory::registerCreator(const core::CStringW& typeName, PropertyDataCreator creator)
{
    // The null text reader marks the type as one that reads its own element, and it also keeps a
    // later unregistering of this name from clearing m_builtInTypesIntact.
    registerType(typeName, {creator, nullptr});
}

void CPropertyDataFactory::registerType(const core::CStringW& typeName, const SType& type)
{
    const std::u16string_view name(typeName.cStr(), typeName.length());
    // Refusing a null creator here is what lets create and read call the one they find without a
    // test. A name already present is left alone, so replacing a type means unregistering it
    // first.
    if (type.creator != nullptr && m_creators.find(name) == nullptr)
    {
        // The table's key is a view of this string, so the name is stored first and the view taken
        // from the stored copy. A deque leaves its elements in place when it grows at the end; a
        // vector would move them, and the views of short names, whose characters can lie inside
        // the string object, would dangle.
        m_names.emplace_back(name);
        m_creators.insert(m_names.back(), type);
    }
}

void CPropertyDataFactory::unregisterCreator(const core::CStringW& typeName)
{
    const std::u16string_view name(typeName.cStr(), typeName.length());
    const SType* found = m_creators.find(name);
    // Tested before the erase, since found points into the table. Only types with a text reader
    // count, so removing "int" clears the flag while removing "properties" does not. Nothing sets
    // it back: a creator registered again as "int" need not make the built-in type.
    if (found != nullptr && found->fromText != nullptr)
    {
        m_builtInTypesIntact = false;
    }
    // The text in m_names stays behind; registering the name again stores another copy.
    m_creators.erase(name);
}

bool getPropertyBool(const IPropertyData* value)
{
    return heldValue<CPropertyDataBool>(value);
}

s32 getPropertyInt(const IPropertyData* value)
{
    return heldValue<CPropertyDataInt>(value);
}

f32 getPropertyFloat(const IPropertyData* value)
{
    return heldValue<CPropertyDataFloat>(value);
}

core::CColor getPropertyColor(const IPropertyData* value)
{
    return heldValue<CPropertyDataColor>(value);
}

core::CVector2d getPropertyVector2d(const IPropertyData* value)
{
    return heldValue<CPropertyDataVector2d>(value);
}

core::CVector3d getPropertyVector3d(const IPropertyData* value)
{
    return heldValue<CPropertyDataVector3d>(value);
}

core::CString getPropertyText(const IPropertyData* value)
{
    return value != nullptr ? value->toString() : core::CString();
}

core::CStringW getPropertyTextW(const IPropertyData* value)
{
    return value != nullptr ? value->toStringW() : core::CStringW();
}

core::CNameId getPropertyNameId(const IPropertyData* value)
{
    // Names are mostly held as "string" or "stringw" values: their text is interned as it is,
    // without the copy that its text form would make.
    if (value != nullptr && value->getTypeId() == EPT_STRING)
    {
        // The exact type id was tested just above, which is what makes the static cast valid.
        return core::CNameId(static_cast<const CPropertyDataString*>(value)->getValue());
    }
    if (value != nullptr && value->getTypeId() == EPT_STRINGW)
    {
        return core::narrowedNameId(static_cast<const CPropertyDataStringW*>(value)->getValue());
    }
    // Any other type is named by its text form; null arrives here too and, having empty text,
    // gives no name.
    return core::CNameId(getPropertyText(value));
}

core::CArray<core::CStringW> getPropertyStringWArray(const IPropertyData* value)
{
    const CPropertyDataStringWArray* typed = propertyCast<CPropertyDataStringWArray>(value);
    return typed != nullptr ? typed->getValue() : core::CArray<core::CStringW>();
}

// In this and the overloads below, the holder adopts the reference the new value is born with, so
// the count stays at one and the last holder frees it.
CPropertyDataPtr makePropertyData(s32 value)
{
    return CPropertyDataPtr(new CPropertyDataInt(value));
}

CPropertyDataPtr makePropertyData(bool value)
{
    return CPropertyDataPtr(new CPropertyDataBool(value));
}

CPropertyDataPtr makePropertyData(f32 value)
{
    return CPropertyDataPtr(new CPropertyDataFloat(value));
}

CPropertyDataPtr makePropertyData(core::CColor value)
{
    return CPropertyDataPtr(new CPropertyDataColor(value));
}

CPropertyDataPtr makePropertyData(const core::CVector2d& value)
{
    return CPropertyDataPtr(new CPropertyDataVector2d(value));
}

CPropertyDataPtr makePropertyData(const core::CVector3d& value)
{
    return CPropertyDataPtr(new CPropertyDataVector3d(value));
}

CPropertyDataPtr makePropertyData(const core::CString& value)
{
    return CPropertyDataPtr(new CPropertyDataString(value));
}

CPropertyDataPtr makePropertyData(const char* value)
{
    // The explicit conversion selects the string overload; passing the bare pointer on would
    // select this same function again without end.
    return makePropertyData(core::CString(value));
}

CPropertyDataPtr makePropertyData(const core::CNameId& value)
{
    // The result is an ordinary "string" value, so getPropertyNameId gets the name back through
    // its first branch.
    return makePropertyData(value.str());
}

CPropertyDataPtr makePropertyData(const core::CStringW& value)
{
    return CPropertyDataPtr(new CPropertyDataStringW(value));
}

} // namespace krv
