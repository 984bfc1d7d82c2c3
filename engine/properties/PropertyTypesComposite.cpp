/*
 * Gives two composite property values, a list of wide strings and a nested property collection,
 * their copying, comparison, blending and XML form. Their text conversions carry nothing, so
 * contents travel only through the XML methods, which pass the reader or writer along and use the
 * same element names in both directions. The string list owns its strings by value, while the
 * nested value shares a reference-counted collection that other holders may change. Reading a
 * nested collection can come back into the same method for inner ones, so a per-thread depth
 * counter bounds the recursion.
 */
#include "engine/properties/PropertyTypesComposite.h"

#include <cmath>

#include "engine/core/Logger.h"
#include "engine/io/XmlReader.h"
#include "engine/io/XmlWriter.h"
#include "engine/properties/PropertyCollection.h"

namespace krv
{

namespace
{

// Used for both writing and matching on read, so a changed spelling here stops existing files from
// being read. The type names returned below are separate literals.
const wchar* const stringwArrayElement = u"stringwArray";
const wchar* const stringwElement = u"stringw";
const wchar* const propertiesElement = u"properties";

// How deep nested "properties" values are being read on this thread.
thread_local s32 propertiesReadDepth = 0;

} // namespace

// ---------------------------------------------------------------------------------------------
// stringwArray

const core::CStringW& CPropertyDataStringWArray::getTypeName() const
{
    static const core::CStringW name(u"stringwArray");
    return name;
}

const core::CStringW& CPropertyDataStringWArray::getClassName() const
{
    static const core::CStringW name(u"CPropertyDataStringWArray");
    return name;
}

bool CPropertyDataStringWArray::isKindOf(s32 id) const
{
    return id == EPT_STRINGW_ARRAY || IPropertyData::isKindOf(id);
}

IPropertyData* CPropertyDataStringWArray::clone() const
{
    return new CPropertyDataStringWArray(value);
}

core::CStringW CPropertyDataStringWArray::toStringW() const
{
    return core::CStringW();
}

core::CString CPropertyDataStringWArray::toString() const
{
    return core::CString();
}

// Text leaves the array as it is: even the empty text that toString returns does not clear it.
void CPropertyDataStringWArray::fromString(const core::CString&) {}

void CPropertyDataStringWArray::fromStringW(const core::CStringW&) {}

bool CPropertyDataStringWArray::equals(const IPropertyData* other) const
{
    // Stands in when the cast gives null, so an empty array equals such an operand and a non-empty
    // one does not.
    static const core::CArray<core::CStringW> none;
    const CPropertyDataStringWArray* typed = propertyCast<CPropertyDataStringWArray>(other);
    const core::CArray<core::CStringW>& strings = typed != nullptr ? typed->value : none;
    if (strings.size() != value.size())
    {
        return false;
    }
    for (u32 i = 0; i < value.size(); ++i)
    {
        if (value[i] != strings[i])
        {
            return false;
        }
    }
    return true;
}

bool CPropertyDataStringWArray::interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const
{
    CPropertyDataStringWArray* result = propertyCast<CPropertyDataStringWArray>(out);
    // Written as a negated test so that a NaN t is refused too; t < 1.0f would let it through. At
    // t = 0.99 nothing is copied, at t = 1 the whole array is.
    if (result == nullptr || !(t >= 1.0f))
    {
        return false;
    }
    const CPropertyDataStringWArray* end = propertyCast<CPropertyDataStringWArray>(to);
    // With no usable end value the result is emptied, and the call still succeeds.
    result->value = end != nullptr ? end->value : core::CArray<core::CStringW>();
    return true;
}

bool CPropertyDataStringWArray::interpolateEased(const IPropertyData* to, IPropertyData* out, f32 t, s32, f32,
                                                 f32) const
{
    // Easing is ignored: the switch depends on the raw t.
    return interpolate(to, out, t);
}

void CPropertyDataStringWArray::readXml(io::IXmlDocumentReader* reader)
{
    // Cleared before the checks, so a null reader or an empty element leaves an empty array, not
    // the old strings.
    value.clear();
    // An empty element has no closing tag to stop at; without this return the loop would consume
    // the elements after it.
    if (reader == nullptr || reader->isEmptyElement())
    {
        return;
    }
    while (reader->read())
    {
        const io::EXmlNodeType type = reader->getNodeType();
        if (type == io::XNT_ELEMENT && reader->getNodeName() == stringwElement)
        {
            // The first attribute, whatever its name.
            value.pushBack(reader->getAttributeValue(0u));
        }
        else if (type == io::XNT_ELEMENT_END && reader->getNodeName() == stringwArrayElement)
        {
            break;
        }
    }
}

void CPropertyDataStringWArray::writeXml(io::IXmlDocumentWriter* writer, const core::CString& name) const
{
    if (writer == nullptr)
    {
        return;
    }
    const core::CStringW wideName(name);
    writer->writeElement(stringwArrayElement, false, u"Name", wideName.cStr());
    writer->writeLineBreak();
    for (u32 i = 0; i < value.size(); ++i)
    {
        // Empty strings get an element too, which keeps the count and the positions on reading
        // back.
        writer->writeElement(stringwElement, true, u"Value", value[i].cStr());
        writer->writeLineBreak();
    }
    writer->writeClosingTag(stringwArrayElement);
}

// ---------------------------------------------------------------------------------------------
// properties

CPropertyDataProperties::CPropertyDataProperties(CPropertyCollection* initial) : collection(initial)
{
    IReferenceCounted::addReferenceIfNotNull(collection);
}

CPropertyDataProperties::~CPropertyDataProperties()
{
    safeDrop(collection);
}

void CPropertyDataProperties::setValue(CPropertyCollection* newValue)
{
    // Referenced before the old one is dropped: if both are the same object and this is its last
    // holder, dropping first would destroy it.
    IReferenceCounted::addReferenceIfNotNull(newValue);
    CPropertyCollection* old = collection;
    collection = newValue;
    safeDrop(old);
}

const core::CStringW& CPropertyDataProperties::getTypeName() const
{
    static const core::CStringW name(u"properties");
    return name;
}

const core::CStringW& CPropertyDataProperties::getClassName() const
{
    static const core::CStringW name(u"CPropertyDataProperties");
    return name;
}

bool CPropertyDataProperties::isKindOf(s32 id) const
{
    return id == EPT_PROPERTIES || IPropertyData::isKindOf(id);
}

IPropertyData* CPropertyDataProperties::clone() const
{
    CPropertyDataProperties* copy = new CPropertyDataProperties();
    // Stored directly, not through the constructor, which would add a second reference while the
    // destructor drops just one.
    copy->collection = collection != nullptr ? collection->clone() : nullptr;
    return copy;
}

core::CStringW CPropertyDataProperties::toStringW() const
{
    return core::CStringW();
}

core::CString CPropertyDataProperties::toString() const
{
    return core::CString();
}

void CPropertyDataProperties::fromString(const core::CString&) {}

void CPropertyDataProperties::fromStringW(const core::CStringW&) {}

bool CPropertyDataProperties::equals(const IPropertyData* other) const
{
    const CPropertyDataProperties* typed = propertyCast<CPropertyDataProperties>(other);
    // Compares pointers, not contents: a clone of a held collection is unequal to its source,
    // while two values without a collection are equal.
    return collection == (typed != nullptr ? typed->collection : nullptr);
}

bool CPropertyDataProperties::interpolate(const IPropertyData*, IPropertyData*, f32) const
{
    return false;
}

bool CPropertyDataProperties::interpolateEased(const IPropertyData*, IPropertyData*, f32, s32, f32, f32) const
{
    return false;
}

void CPropertyDataProperties::readXml(io::IXmlDocumentReader* reader)
{
    if (reader == nullptr)
    {
        return;
    }
    // A collection already held is read into in place, so its other holders see the new contents.
    if (collection == nullptr)
    {
        collection = new CPropertyCollection(nullptr);
    }
    // The outermost read sees depth 0 and the 64th level sees 63, so both are read; the 65th sees
    // 64 and is skipped.
    if (propertiesReadDepth >= MAX_READ_DEPTH)
    {
        core::CLogger::instance()->log(core::CStringW(u"Property collection nested deeper than ") +
                                           core::CStringW(MAX_READ_DEPTH) +
                                           u" levels: its contents are skipped",
                                       core::LogWarning);
        // Emptied so that a reused collection does not keep contents from before the skipped
        // element.
        collection->clear();
        io::skipXmlElement(reader);
        return;
    }
    // The count must go up and down in pairs: a return between the two would leave later reads on
    // this thread with fewer levels.
    ++propertiesReadDepth;
    collection->readXml(reader, true, core::CStringW(propertiesElement));
    --propertiesReadDepth;
}

void CPropertyDataProperties::writeXml(io::IXmlDocumentWriter* writer, const core::CString& name) const
{
    if (writer == nullptr || collection == nullptr)
    {
        return;
    }
    const core::CStringW wideName(name);
    writer->writeElement(propertiesElement, false, u"Name", wideName.cStr());
    writer->writeLineBreak();
    collection->writeXml(writer, false, core::CStringW(propertiesElement), false);
    writer->writeClosingTag(propertiesElement);
}

} // namespace krv
