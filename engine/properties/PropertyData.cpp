/*
 * Supplies the defaults a property value type inherits: its memory blocks, a typeless identity,
 * and the route between XML and text. Reading hands the "Value" text to fromStringW and so to
 * fromString; writing takes toString through toStringW. A type that defines only the 8-bit
 * conversions can therefore already be read and written.
 */
#include "engine/properties/PropertyData.h"

#include "engine/core/SmallBlocks.h"

#include "engine/io/XmlReader.h"
#include "engine/io/XmlWriter.h"

namespace krv
{

void* IPropertyData::operator new(std::size_t size)
{
    return core::takeSmallBlock(size);
}

void IPropertyData::operator delete(void* block, std::size_t size)
{
    // The virtual destructor makes a delete through the base pass the size of the actual object,
    // so the block goes back with the size it was taken with.
    core::giveSmallBlock(block, size);
}

const core::CStringW& IPropertyData::getTypeName() const
{
    static const core::CStringW name(u"none");
    return name;
}

const core::CStringW& IPropertyData::getClassName() const
{
    static const core::CStringW name(u"IPropertyData");
    return name;
}

s32 IPropertyData::getTypeId() const
{
    return EPT_NONE;
}

bool IPropertyData::isKindOf(s32 id) const
{
    return id == EPT_NONE;
}

core::CStringW IPropertyData::toStringW() const
{
    return core::CStringW(toString());
}

void IPropertyData::fromStringW(const core::CStringW& text)
{
    // Narrowing loses the high byte: a unit of 0x0141 reaches fromString as 0x41, the letter A.
    fromString(core::CString(text));
}

bool IPropertyData::interpolateEased(const IPropertyData* to, IPropertyData* out, f32 t, s32, f32, f32) const
{
    return interpolate(to, out, t);
}

void IPropertyData::prepareInterpolation(const IPropertyData*) {}

void IPropertyData::readXml(io::IXmlDocumentReader* reader)
{
    if (reader == nullptr)
    {
        return;
    }
    static const core::CStringW valueName(u"Value");
    fromStringW(reader->getAttributeValue(valueName));
}

void IPropertyData::writeXml(io::IXmlDocumentWriter* writer, const core::CString& name) const
{
    if (writer == nullptr)
    {
        return;
    }
    const core::CStringW wideName(name);
    const core::CStringW text = toStringW();
    writer->writeElement(getTypeName().cStr(), true, u"Name", wideName.cStr(), u"Value", text.cStr());
}

} // namespace krv
