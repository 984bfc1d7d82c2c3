#include "engine/io/XmlReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/engine/io/ByteFile.h"

using namespace krv;
using namespace krv::io;
using krv::core::CStringW;

namespace
{

using Bytes = std::vector<u8>;

std::string narrow(const CStringW& s)
{
    std::string out;
    for (u32 i = 0; i < s.length(); ++i)
    {
        const wchar c = s.cStr()[i];
        if (c >= 0x20 && c < 0x7F)
            out += static_cast<char>(c);
        else
        {
            char buf[16];
            std::snprintf(buf, sizeof buf, "\\x%X", unsigned(c));
            out += buf;
        }
    }
    return out;
}

// A reader over the bytes; the file is released at once, the reader keeps no reference.
CXmlDocumentReader* readerOver(const Bytes& bytes)
{
    test::CByteFile* file = new test::CByteFile(bytes);
    CXmlDocumentReader* reader = new CXmlDocumentReader(file);
    EXPECT_EQ(file->getReferenceCount(), 1);
    file->release();
    return reader;
}

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes ascii(const char* text)
{
    return Bytes(text, text + std::strlen(text));
}

Bytes utf16le(const std::u16string& text, bool mark = true)
{
    Bytes out;
    if (mark)
        out = {0xFF, 0xFE};
    for (char16_t c : text)
    {
        out.push_back(static_cast<u8>(c & 0xFF));
        out.push_back(static_cast<u8>(c >> 8));
    }
    return out;
}

// The nodes as one line, as the walk of a caller sees them: <a x=1/> element (slash when
// empty), </a> end, T[..] text, C[..] comment, D[..] CDATA, ?name other; separated by '|'.
std::string walk(CXmlDocumentReader* reader)
{
    std::string out;
    for (int guard = 0; guard < 1000 && reader->read(); ++guard)
    {
        if (!out.empty())
            out += '|';
        switch (reader->getNodeType())
        {
            case XNT_ELEMENT:
                out += "<" + narrow(reader->getNodeName());
                for (u32 i = 0; i < reader->getAttributeCount(); ++i)
                    out += " " + narrow(reader->getAttributeName(i)) + "=" +
                           narrow(reader->getAttributeValue(i));
                out += reader->isEmptyElement() ? "/>" : ">";
                break;
            case XNT_ELEMENT_END:
                out += "</" + narrow(reader->getNodeName()) + ">";
                break;
            case XNT_TEXT:
                out += "T[" + narrow(reader->getNodeText()) + "]";
                break;
            case XNT_COMMENT:
                out += "C[" + narrow(reader->getNodeText()) + "]";
                break;
            case XNT_CDATA:
                out += "D[" + narrow(reader->getNodeText()) + "]";
                break;
            default:
                out += "?" + narrow(reader->getNodeName());
                break;
        }
    }
    reader->release();
    return out;
}

std::string walk(const Bytes& bytes)
{
    return walk(readerOver(bytes));
}

} // namespace

TEST(XmlReaderTest, EveryEncodingReadsTheSameNodes)
{
    const std::u16string doc =
        u"<?xml version=\"1.0\"?>\r\n<r a='\u00E9'>\r\n\t<b x=\"\u20AC\"/>t\u00E9xt</r>\r\n";
    const std::string nodes = "?|<r a=\\xE9>|T[\\xD\\xA\\x9]|<b x=\\x20AC/>|T[t\\xE9xt]|</r>";

    Bytes utf8 = {0xEF, 0xBB, 0xBF};
    Bytes be16 = {0xFE, 0xFF}, le32 = {0xFF, 0xFE, 0, 0}, be32 = {0, 0, 0xFE, 0xFF};
    for (char16_t c : doc)
    {
        if (c < 0x80)
            utf8.push_back(static_cast<u8>(c));
        else if (c < 0x800)
            utf8.insert(utf8.end(), {u8(0xC0 | (c >> 6)), u8(0x80 | (c & 0x3F))});
        else
            utf8.insert(utf8.end(),
                        {u8(0xE0 | (c >> 12)), u8(0x80 | ((c >> 6) & 0x3F)), u8(0x80 | (c & 0x3F))});
        be16.insert(be16.end(), {u8(c >> 8), u8(c & 0xFF)});
        le32.insert(le32.end(), {u8(c & 0xFF), u8(c >> 8), 0, 0});
        be32.insert(be32.end(), {0, 0, u8(c >> 8), u8(c & 0xFF)});
    }
    EXPECT_EQ(walk(utf8), nodes) << "UTF-8";
    EXPECT_EQ(walk(utf16le(doc)), nodes) << "UTF-16LE";
    EXPECT_EQ(walk(be16), nodes) << "UTF-16BE";
    EXPECT_EQ(walk(le32), nodes) << "UTF-32LE";
    EXPECT_EQ(walk(be32), nodes) << "UTF-32BE";

    // Without a mark the same UTF-8 bytes are 8-bit text: C3 A9 stays two units.
    EXPECT_EQ(walk(Bytes{'<', 'a', ' ', 'v', '=', '"', 0xC3, 0xA9, '"', '/', '>'}), "<a v=\\xC3\\xA9/>");
    EXPECT_EQ(walk(Bytes{0xEF, 0xBB, 0xBF, '<', 'a', ' ', 'v', '=', '"', 0xC3, 0xA9, '"', '/', '>'}),
              "<a v=\\xE9/>");
    // 8-bit text: every byte is the code point of its value.
    EXPECT_EQ(walk(Bytes{'<', 'a', '>', 0xE9, 0xFF, '<', '/', 'a', '>'}), "<a>|T[\\xE9\\xFF]|</a>");
}

// UTF-16LE is read where it lies; the same bounds hold as for every other encoding.
TEST(XmlReaderTest, Utf16LittleEndianEdges)
{
    EXPECT_EQ(walk(utf16le(u"<a/>") + Bytes{'x'}), "<a/>");             // odd byte dropped
    EXPECT_EQ(walk(utf16le(std::u16string(u"<a/>\0<b/>", 9))), "<a/>"); // ends at a 0 unit
    EXPECT_EQ(walk(utf16le(u"<a v='1'/><b w='2'/>")), "<a v=1/>|<b w=2/>");
    EXPECT_EQ(walk(utf16le(u"<a v='\u20AC&amp;'>\u00E9</a>")), "<a v=\\x20AC&>|T[\\xE9]|</a>");
    EXPECT_EQ(walk(Bytes{0xFF, 0xFE, '<'}), ""); // half a unit
    // Without its mark UTF-16 is 8-bit text; its zero bytes end it.
    EXPECT_EQ(walk(utf16le(u"<a/>", false)), "<>");
}

TEST(XmlReaderTest, EmptyAndUnreadableInput)
{
    CXmlDocumentReader* none = new CXmlDocumentReader(nullptr);
    EXPECT_FALSE(none->read());
    EXPECT_EQ(none->getNodeType(), XNT_NONE);
    EXPECT_EQ(none->getAttributeCount(), 0u);
    EXPECT_TRUE(none->getAttributeValue(0u).empty());
    none->release();

    for (const Bytes& bytes : {Bytes{}, Bytes{0xFF, 0xFE}, Bytes{0xFE, 0xFF, 0}, Bytes{0xEF, 0xBB, 0xBF},
                               Bytes{0}, Bytes{'\r', '\n'}, Bytes{0xFF, 0xFE, 0, 0, '<', 0, 0, 0}})
        EXPECT_EQ(walk(bytes), bytes.size() == 8 ? "<>" : "");
}

// The reader reads from the file's current position what the file delivers, and nothing else.
TEST(XmlReaderTest, ReadsWhatTheFileDelivers)
{
    test::CByteFile* file = new test::CByteFile(ascii("xx<a v='1'/>"));
    ASSERT_TRUE(file->seek(2));
    CXmlDocumentReader* reader = new CXmlDocumentReader(file);
    EXPECT_EQ(walk(reader), "<a v=1/>");

    // A file that announces more than it holds.
    file->seek(0);
    file->claimedSize = 4096;
    EXPECT_EQ(walk(new CXmlDocumentReader(file)), "T[xx]|<a v=1/>");
    file->release();
}

TEST(XmlReaderTest, EntitiesInTextsAndValuesOnly)
{
    EXPECT_EQ(walk(ascii("<a v='x&amp;y&lt;z&#xA;' w='&amp' q='&quot;&apos;&gt;&#xD;'>"
                         "a&lt;b &#65; &nbsp;</a>")),
              "<a v=x&y<z\\xA w=&amp q=\"'>\\xD>|T[a<b &#65; &nbsp;]|</a>");
    // Comments and CDATA sections keep their text as written.
    EXPECT_EQ(walk(ascii("<!-- &amp; --><![CDATA[&lt;]]>")), "C[ &amp; ]|D[&lt;]");
}

TEST(XmlReaderTest, SelfClosingElementsAndWhitespaceTexts)
{
    EXPECT_EQ(walk(ascii("<a x='1' y='2'/>")), "<a x=1 y=2/>");
    EXPECT_EQ(walk(ascii("<a x=\"1\" y=\"2\"/>")), "<a x=1 y=2/>");
    EXPECT_EQ(walk(ascii("<a/ >")), "<a/>");
    EXPECT_EQ(walk(ascii("<a / ><b/>")), "<a/>|T[>]|<b/>");
    EXPECT_EQ(walk(ascii("<a>\r\n\t<b/>")), "<a>|T[\\xD\\xA\\x9]|<b/>");
    EXPECT_EQ(walk(ascii("<a>\r\n<b/>")), "<a>|<b/>");
    EXPECT_EQ(walk(ascii("<a>\r\n</a >")), "<a>|</a >");
}

// Three faults of a plain reading of the tags, each read soundly.
TEST(XmlReaderTest, MendedCases)
{
    // The end of the text after a final line break ends the walk: no node comes twice.
    EXPECT_EQ(walk(ascii("<r>\r\n\t<a/>\r\n</r>\r\n")), "<r>|T[\\xD\\xA\\x9]|<a/>|</r>");
    EXPECT_EQ(walk(ascii("<r><p n='1'/>\r\n")), "<r>|<p n=1/>");
    // A missing quote ends the element with the text; the element keeps the name of the node
    // before it (so a reader that looks for "b" finds no partial "b"), with the attributes before
    // the broken one.
    EXPECT_EQ(walk(ascii("<r><a/><b x='1' y='2></r>")), "<r>|<a/>|<a x=1>");
    EXPECT_EQ(walk(ascii("<r><a/>\r\n\t<b x='1' y=")), "<r>|<a/>|T[\\xD\\xA\\x9]|<\\xD\\xA\\x9 x=1>");
    // A comment ends at "-->" whatever '<' and '>' it holds.
    EXPECT_EQ(walk(ascii("<r><!-- a > b --><c/></r>")), "<r>|C[ a > b ]|<c/>|</r>");
    EXPECT_EQ(walk(ascii("<r><!-- a < b > c --><c/></r>")), "<r>|C[ a < b > c ]|<c/>|</r>");
    EXPECT_EQ(walk(ascii("<r><!-- <c/> --></r>")), "<r>|C[ <c/> ]|</r>");
}

TEST(XmlReaderTest, ProcessingInstructionKeepsThePreviousNode)
{
    CXmlDocumentReader* reader = readerOver(ascii("<a x='1'/><?pi y='2'?>"));
    ASSERT_TRUE(reader->read());
    ASSERT_TRUE(reader->read());
    EXPECT_EQ(reader->getNodeType(), XNT_OTHER);
    EXPECT_EQ(narrow(reader->getNodeName()), "a");
    EXPECT_EQ(narrow(reader->getAttributeValue(CStringW(u"x"))), "1");
    EXPECT_FALSE(reader->read());
    reader->release();
}

TEST(XmlReaderTest, AttributeGetters)
{
    CXmlDocumentReader* reader =
        readerOver(ascii("<a i='-42x' big='99999999999' f='2.5E-1' s='abc' d='1' d='2' L='3' "
                         "w='18446744073709551617' n='-9000000000' e='' p='+7'/><b/>"));
    ASSERT_TRUE(reader->read());
    EXPECT_EQ(reader->getAttributeCount(), 11u);

    EXPECT_EQ(reader->getAttributeInt(CStringW(u"i"), 7), -42);
    EXPECT_EQ(reader->getAttributeInt(CStringW(u"missing"), 7), 7);
    EXPECT_EQ(reader->getAttributeInt(CStringW(u"s"), 7), 0);
    EXPECT_EQ(reader->getAttributeInt(CStringW(u"big"), 7), 2147483647);
    EXPECT_EQ(reader->getAttributeInt(CStringW(u"p"), 7), 7);
    EXPECT_EQ(reader->getAttributeInt(0u, 5), -42);
    EXPECT_EQ(reader->getAttributeInt(11u, 5), 5);

    EXPECT_EQ(reader->getAttributeInt64(CStringW(u"big"), 0), 99999999999ll);
    EXPECT_EQ(reader->getAttributeInt64(CStringW(u"n"), 0), -9000000000ll);
    EXPECT_EQ(reader->getAttributeInt64(CStringW(u"w"), 0), 1); // wraps around
    EXPECT_EQ(reader->getAttributeInt64(CStringW(u"p"), 0), 7);
    EXPECT_EQ(reader->getAttributeInt64(CStringW(u"s"), 9), 0);
    EXPECT_EQ(reader->getAttributeInt64(CStringW(u"missing"), -1), -1);
    EXPECT_EQ(reader->getAttributeInt64(99u, -2), -2);
    EXPECT_EQ(reader->getAttributeInt64(1u, 0), 99999999999ll);

    EXPECT_FLOAT_EQ(reader->getAttributeFloat(CStringW(u"f"), 9.0f), 0.25f);
    EXPECT_FLOAT_EQ(reader->getAttributeFloat(CStringW(u"s"), 9.0f), 0.0f);
    EXPECT_FLOAT_EQ(reader->getAttributeFloat(CStringW(u"e"), 9.0f), 0.0f);
    EXPECT_FLOAT_EQ(reader->getAttributeFloat(CStringW(u"missing"), 9.0f), 9.0f);
    EXPECT_FLOAT_EQ(reader->getAttributeFloat(2u, 9.0f), 0.25f);
    EXPECT_FLOAT_EQ(reader->getAttributeFloat(20u, 9.0f), 9.0f);

    // The first attribute of a name wins; names compare exactly; an empty name finds nothing.
    EXPECT_EQ(narrow(reader->getAttributeValue(CStringW(u"d"))), "1");
    EXPECT_TRUE(reader->getAttributeValue(CStringW(u"l")).empty());
    EXPECT_TRUE(reader->getAttributeValue(CStringW()).empty());
    EXPECT_TRUE(reader->getAttributeName(11u).empty());
    EXPECT_TRUE(reader->getAttributeValue(11u).empty());

    // The next element has none of them.
    ASSERT_TRUE(reader->read());
    EXPECT_EQ(reader->getAttributeCount(), 0u);
    EXPECT_EQ(reader->getAttributeInt(CStringW(u"i"), 7), 7);
    EXPECT_TRUE(reader->getAttributeValue(0u).empty());
    reader->release();
}

TEST(XmlReaderTest, EntityTable)
{
    CXmlDocumentReader* reader = readerOver(ascii("<a v='&smile;'/>"));
    const core::CArray<CStringW>& table = reader->getEntities();
    ASSERT_GE(table.size(), 7u);
    const wchar* const expected[] = {u"&amp;", u"<lt;", u">gt;", u"\"quot;", u"'apos;", u"\r#xD;", u"\n#xA;"};
    for (u32 i = 0; i < 7; ++i)
        EXPECT_TRUE(table[i] == expected[i]) << i;

    // An added entry serves every reader from then on.
    reader->addEntity(CStringW(u"\u263Asmile;"));
    ASSERT_TRUE(reader->read());
    EXPECT_TRUE(reader->getAttributeValue(0u) == u"\u263A");
    reader->release();
    EXPECT_EQ(walk(ascii("<b v='&smile;&amp;'/>")), "<b v=\\x263A&/>");
}

TEST(XmlReaderTest, LongDocumentKeepsAttributeSlots)
{
    std::string text = "<r>";
    for (int i = 0; i < 2000; ++i)
        text += "<n Name='node" + std::to_string(i) + "' Position='" + std::to_string(i) + ";2;0'" +
                (i % 3 ? " Color='ff00ff00'" : "") + "/>";
    text += "</r>";
    CXmlDocumentReader* reader = readerOver(ascii(text.c_str()));
    int elements = 0;
    while (reader->read())
    {
        if (reader->getNodeType() != XNT_ELEMENT || reader->getNodeName() == u"r")
            continue;
        EXPECT_EQ(reader->getAttributeCount(), elements % 3 ? 3u : 2u);
        EXPECT_EQ(narrow(reader->getAttributeValue(CStringW(u"Name"))), "node" + std::to_string(elements));
        EXPECT_EQ(reader->getAttributeInt(CStringW(u"Position"), -1), elements);
        ++elements;
    }
    EXPECT_EQ(elements, 2000);
    reader->release();
}
