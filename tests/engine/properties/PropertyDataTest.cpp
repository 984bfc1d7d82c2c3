/*
 * Checks what property values share: their text forms, the fallbacks of the base class and the
 * trip through XML. A value is written as one empty element with Name and Value attributes, then
 * read back and compared with the one written. Files, readers and writers are reference counted,
 * so the tests release what they create with new, and a file outlives its writer because the test
 * holds its own reference.
 */
#include "engine/properties/PropertyData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/io/XmlReader.h"
#include "engine/io/XmlWriter.h"
#include "tests/engine/io/ByteFile.h"
#include "tests/engine/properties/PropertyTestSupport.h"

using namespace krv;
using krv::core::CString;
using krv::core::CStringW;
using krv::test::makeValue;
using krv::test::text;
using krv::test::ValuePtr;

namespace
{

// A value that implements only what the base leaves open, recording the calls it gets.
class CRecordingValue : public IPropertyData
{
public:
    IPropertyData* clone() const override { return new CRecordingValue(*this); }
    CString toString() const override { return stored; }
    void fromString(const CString& text) override { stored = text; }
    bool equals(const IPropertyData*) const override { return false; }
    bool interpolate(const IPropertyData*, IPropertyData*, f32 t) const override
    {
        lastT = t;
        return true;
    }

    // Set by fromString alone, so finding text here after fromStringW shows that the wide call
    // goes through the narrow one.
    CString stored;
    // Mutable because interpolate is const. The start value differs from the 0.75 the test passes,
    // so a call that never arrived can't look like one that did.
    mutable f32 lastT = -1.0f;
};

// Joins byte pairs, low byte first, into UTF-16 units: 0x3C 0x00 becomes '<'. The loop needs i + 1
// inside the vector, so a last byte without a partner is dropped.
std::u16string units(const std::vector<u8>& bytes)
{
    std::u16string out;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        out += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    return out;
}

} // namespace

TEST(PropertyDataTest, BaseBehaviour)
{
    CRecordingValue value;
    EXPECT_EQ(text(value.getTypeName()), u"none");
    EXPECT_EQ(text(value.getClassName()), u"IPropertyData");
    EXPECT_EQ(value.getTypeId(), 0);
    EXPECT_EQ(IPropertyData::staticTypeId(), 0);
    EXPECT_TRUE(value.isKindOf(0));
    EXPECT_FALSE(value.isKindOf(1));

    // Wide text is narrowed to the low bytes on the way in and widened by sign extension out.
    value.fromStringW(CStringW(u"a\u0142\u00e9"));
    // U+0142 keeps 0x42, which is 'B', and U+00E9 keeps 0xE9. As a signed byte that is negative,
    // so widening gives 0xFFE9 and the original text doesn't come back.
    EXPECT_EQ(text(value.stored), "aB\xE9");
    EXPECT_EQ(text(value.toStringW()), u"aB\xFFE9");

    // The eased form falls back to the linear one with the same t, whatever the curve.
    CRecordingValue out;
    EXPECT_TRUE(value.interpolateEased(&value, &out, 0.75f, 12, 1.0f, 2.0f));
    EXPECT_EQ(value.lastT, 0.75f);
    value.prepareInterpolation(&out);
}

TEST(PropertyDataTest, WritesOneEmptyElementWithNameAndValue)
{
    io::test::CByteFile* file = new io::test::CByteFile();
    io::CXmlDocumentWriter* writer = new io::CXmlDocumentWriter(file);
    ValuePtr value = makeValue(u"float");
    value->fromString(CString("0.5"));
    value->writeXml(writer, CString("Alpha"));
    writer->release();
    EXPECT_EQ(units(file->bytes), u"<float Name=\"Alpha\" Value=\"0.5\" />");
    file->release();
}

TEST(PropertyDataTest, EveryTypeRoundTripsThroughXml)
{
    struct SCase
    {
        const char16_t* type;
        const char* name;
        const char16_t* value;
    };
    // The last two rows hold characters that need escaping in an attribute, and Caption adds some
    // beyond ASCII. Values are in the exact form toStringW returns, as the read loop compares that
    // text. A new row also needs both counts of 10 raised.
    const SCase cases[] = {
        {u"int", "Count", u"-12"},
        {u"bool", "Visible", u"true"},
        {u"float", "Alpha", u"0.25"},
        {u"color", "Tint", u"80ff0010"},
        {u"colorf", "Ambient", u"0.1;0.2;0.3;1"},
        {u"vector2d", "Position", u"-3.5;4"},
        {u"vector3d", "Scale", u"1;2;3"},
        {u"rect", "Bounds", u"0;0;64;32"},
        {u"string", "Script", u"a < b && \"c\" > 'd'"},
        {u"stringw", "Caption", u"Caf\u00e9 \u20ac <1>"},
    };

    io::test::CByteFile* file = new io::test::CByteFile();
    io::CXmlDocumentWriter* writer = new io::CXmlDocumentWriter(file);
    writer->writeXmlHeader();
    writer->writeElement(u"Properties", false);
    writer->writeLineBreak();
    std::vector<ValuePtr> written;
    for (const SCase& c : cases)
    {
        written.push_back(makeValue(c.type));
        written.back()->fromStringW(CStringW(c.value));
        written.back()->writeXml(writer, CString(c.name));
        writer->writeLineBreak();
    }
    writer->writeClosingTag(u"Properties");
    writer->release();

    file->seek(0);
    io::CXmlDocumentReader* reader = new io::CXmlDocumentReader(file);
    file->release();
    u32 found = 0;
    while (reader->read())
    {
        // Line breaks and closing tags drop out by node type and the root by name, so found
        // follows the order of cases.
        if (reader->getNodeType() != io::XNT_ELEMENT || reader->getNodeName() == u"Properties")
            continue;
        ASSERT_LT(found, 10u);
        const SCase& c = cases[found];
        EXPECT_EQ(text(reader->getNodeName()), c.type);
        EXPECT_TRUE(reader->isEmptyElement());
        ASSERT_EQ(reader->getAttributeCount(), 2u);
        EXPECT_EQ(text(reader->getAttributeName(0)), u"Name");
        EXPECT_EQ(text(reader->getAttributeName(1)), u"Value");
        EXPECT_EQ(text(reader->getAttributeValue(0u)), text(CStringW(c.name)));
        ValuePtr value = makeValue(text(reader->getNodeName()));
        value->readXml(reader);
        // Compares with the value that was written; the check after it compares with the source
        // text, so a loss that struck both values alike would still show.
        EXPECT_TRUE(value->equals(written[found].get())) << text(CString(c.type));
        EXPECT_EQ(text(value->toStringW()), c.value);
        ++found;
    }
    EXPECT_EQ(found, 10u);
    reader->release();
}

TEST(PropertyDataTest, MissingValueAttributeReadsAsZero)
{
    io::test::CByteFile* file = new io::test::CByteFile();
    // The attribute is missing in the first element, spelled in another case in the second and
    // empty in the third. No text stands between the elements, so each read() lands on the next
    // one.
    const char* document =
        "<int Name=\"a\"/><string Name=\"b\" value=\"lower case\"/><vector2d Name=\"c\" Value=\"\"/>";
    file->bytes.assign(document, document + std::char_traits<char>::length(document));
    io::CXmlDocumentReader* reader = new io::CXmlDocumentReader(file);
    file->release();

    // Starting from non-zero contents means the expected zeros can only come from readXml
    // overwriting them.
    ValuePtr values[] = {ValuePtr(new CPropertyDataInt(5)), ValuePtr(new CPropertyDataString(CString("x"))),
                         ValuePtr(new CPropertyDataVector2d(core::CVector2d(1, 2)))};
    const char* expected[] = {"0", "", "0;0"};
    for (u32 i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(reader->read());
        values[i]->readXml(reader);
        EXPECT_EQ(text(values[i]->toString()), expected[i]);
    }
    reader->release();

    // Without a reader or a writer nothing happens.
    values[0]->fromString(CString("3"));
    values[0]->readXml(nullptr);
    values[0]->writeXml(nullptr, CString("a"));
    EXPECT_EQ(text(values[0]->toString()), "3");
}
