/*
 * Checks the exact UTF-16 text that the XML writer puts into a file, with its byte order mark,
 * CRLF breaks, tabs, escapes and treatment of nulls. Most tests build a fixture that owns a byte
 * file and a writer on it, make the calls in document order and compare the whole output as one
 * string, so a single stray tab fails them. The writer carries its depth and its indentation state
 * from call to call, which makes the order of calls part of each expectation. The last test
 * rewinds the file and hands it to the reader, to show that the escaped text comes back unchanged.
 */
#include "engine/io/XmlWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/io/XmlReader.h"
#include "tests/engine/io/ByteFile.h"

using namespace krv;
using namespace krv::io;
using krv::core::CArray;
using krv::core::CStringW;

namespace
{

// A writer over an in-memory file; `text` gives what was written as units, after checking that
// it is whole little-endian units.
struct SWriterFixture
{
    // Must stay declared before the writer: members are initialised in this order, and the
    // writer's initialiser uses this pointer.
    test::CByteFile* file = new test::CByteFile();
    CXmlDocumentWriter* writer = new CXmlDocumentWriter(file);

    ~SWriterFixture()
    {
        // The fixture holds its own reference on the file, apart from the writer's, so the bytes
        // stay readable until the release below.
        safeDrop(writer);
        file->release();
    }

    std::u16string text()
    {
        const std::vector<u8>& b = file->bytes;
        EXPECT_EQ(b.size() % 2, 0u);
        std::u16string out;
        // The low byte comes first: FF FE gives 0xFEFF. The bound i + 1 leaves out an odd last
        // byte, so a failed size check above does not lead to a read past the end.
        for (std::size_t i = 0; i + 1 < b.size(); i += 2)
            out += static_cast<char16_t>(b[i] | (b[i + 1] << 8));
        return out;
    }
};

} // namespace

TEST(XmlWriterTest, NullFileWritesNothing)
{
    // Nothing reaches any output, not even a log line, and the writer stays usable.
    testing::internal::CaptureStdout();
    // Both streams are captured, since a complaint about the missing file could go to either one.
    testing::internal::CaptureStderr();
    CXmlDocumentWriter* writer = new CXmlDocumentWriter(nullptr);
    writer->writeXmlHeader();
    writer->writeElement(u"a", false, u"x", u"1");
    writer->writeText(u"t");
    writer->writeComment(u"c");
    writer->writeClosingTag(u"a");
    writer->writeLineBreak();
    writer->release();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(XmlWriterTest, HeaderBytes)
{
    SWriterFixture f;
    f.writer->writeXmlHeader();
    const std::vector<u8>& b = f.file->bytes;
    ASSERT_GE(b.size(), 2u);
    // FF FE is U+FEFF in little-endian order. The raw bytes are checked as well because text()
    // assumes that order.
    EXPECT_EQ(b[0], 0xFF);
    EXPECT_EQ(b[1], 0xFE);
    EXPECT_EQ(f.text(), u"\uFEFF<?xml version=\"1.0\"?>\r\n");
}

TEST(XmlWriterTest, PropertyFileLayout)
{
    SWriterFixture f;
    f.writer->writeXmlHeader();
    f.writer->writeElement(u"Properties", false);
    f.writer->writeLineBreak();
    f.writer->writeElement(u"float", true, u"Name", u"Alpha", u"Value", u"0.5");
    f.writer->writeLineBreak();
    // Three names meet two values. Pairs are formed by index and stop at the shorter array, so the
    // third name must not show up in the output.
    CArray<CStringW> names, values;
    names.pushBack(CStringW(u"Name"));
    names.pushBack(CStringW(u"Value"));
    names.pushBack(CStringW(u"Ignored"));
    values.pushBack(CStringW(u"Visible"));
    values.pushBack(CStringW(u"true"));
    f.writer->writeElement(u"bool", true, names, values);
    f.writer->writeLineBreak();
    f.writer->writeClosingTag(u"Properties");
    f.writer->writeLineBreak();
    EXPECT_EQ(f.text(), u"\uFEFF<?xml version=\"1.0\"?>\r\n"
                        u"<Properties>\r\n"
                        u"\t<float Name=\"Alpha\" Value=\"0.5\" />\r\n"
                        u"\t<bool Name=\"Visible\" Value=\"true\" />\r\n"
                        u"</Properties>\r\n");
}

TEST(XmlWriterTest, IndentationAndText)
{
    {
        // An empty element at depth 2 leaves the depth at 2.
        SWriterFixture f;
        // The opening tags are written at depths 0, 1 and 2 and get as many tabs. An opened
        // element raises the depth for what follows, an empty one does not, so both c and d get
        // two tabs.
        f.writer->writeElement(u"a", false);
        f.writer->writeElement(u"b", false);
        f.writer->writeElement(u"c", true, u"k", u"v");
        f.writer->writeElement(u"d", true);
        EXPECT_EQ(f.text(), u"<a>\t<b>\t\t<c k=\"v\" />\t\t<d />");
    }
    {
        // Text keeps the closing tag on its line, without tabs.
        SWriterFixture f;
        // At this depth the closing tag would get one tab, which would become part of the content
        // of a. The text before it holds that tab back.
        f.writer->writeElement(u"r", false);
        f.writer->writeElement(u"a", false);
        f.writer->writeText(u"x<y");
        f.writer->writeClosingTag(u"a");
        EXPECT_EQ(f.text(), u"<r>\t<a>x&lt;y</a>");
    }
    {
        SWriterFixture f;
        // The line break brings indentation back for closing tags: b closes at depth 1 with one
        // tab, a at depth 0 with none.
        f.writer->writeElement(u"a", false);
        f.writer->writeLineBreak();
        f.writer->writeElement(u"b", false);
        f.writer->writeLineBreak();
        f.writer->writeClosingTag(u"b");
        f.writer->writeLineBreak();
        f.writer->writeClosingTag(u"a");
        EXPECT_EQ(f.text(), u"<a>\r\n\t<b>\r\n\t</b>\r\n</a>");
    }
    {
        // A comment is not indented, and leaves the closing tag after it unindented too.
        SWriterFixture f;
        f.writer->writeElement(u"a", false);
        f.writer->writeElement(u"b", false);
        f.writer->writeComment(u"1 > 0 & \"ok\"");
        f.writer->writeClosingTag(u"b");
        EXPECT_EQ(f.text(), u"<a>\t<b><!--1 &gt; 0 &amp; &quot;ok&quot;--></b>");
    }
    {
        // Closing more than was opened only stops indentation.
        SWriterFixture f;
        // With nothing open the depth must stay at 0 and not wrap or go negative, so z is written
        // without a tab.
        f.writer->writeClosingTag(u"x");
        f.writer->writeClosingTag(u"y");
        f.writer->writeElement(u"z", true);
        EXPECT_EQ(f.text(), u"</x></y><z />");
    }
}

TEST(XmlWriterTest, AttributesAndNulls)
{
    SWriterFixture f;
    // Five name and value pairs. The first has a null value and the third a null name, and both
    // are dropped, while the empty string of the second is a real value and is written. Line
    // breaks become character references, and U+00E9 is written as it is.
    f.writer->writeElement(u"a", true, u"n", nullptr, u"e", u"", nullptr, u"v", u"lf", u"1\n2", u"all",
                           u"&<>\"'\r\n\u00E9");
    // A null element name suppresses the whole element, attributes included. The three calls after
    // it write nothing either.
    f.writer->writeElement(nullptr, true, u"x", u"y");
    f.writer->writeText(nullptr);
    f.writer->writeComment(nullptr);
    f.writer->writeClosingTag(nullptr);
    EXPECT_EQ(f.text(), u"<a e=\"\" lf=\"1&#xA;2\" all=\"&amp;&lt;&gt;&quot;&apos;&#xD;&#xA;\u00E9\" />");
}

TEST(XmlWriterTest, HoldsAReferenceOnTheFile)
{
    test::CByteFile* file = new test::CByteFile();
    CXmlDocumentWriter* writer = new CXmlDocumentWriter(file);
    // One reference belongs to the test and one to the writer. Releasing the writer gives back
    // only its own.
    EXPECT_EQ(file->getReferenceCount(), 2);
    writer->writeElement(u"a", true);
    writer->release();
    EXPECT_EQ(file->getReferenceCount(), 1);
    file->release();
}

TEST(XmlWriterTest, RoundTripThroughTheReader)
{
    // The line breaks, tab, quotes and markup characters here must survive both as an attribute
    // value and as element text.
    const wchar* const tricky = u"line1\nline2\r\n\ttab & <tag> \"q\" 'a' \u00E9\u4E2D";
    SWriterFixture f;
    f.writer->writeXmlHeader();
    f.writer->writeElement(u"Scene", false, u"Name", u"Root");
    f.writer->writeLineBreak();
    f.writer->writeElement(u"Node", true, u"Text", tricky, u"Empty", u"", u"Color", u"ff00ff00");
    f.writer->writeLineBreak();
    f.writer->writeElement(u"Label", false);
    f.writer->writeText(tricky);
    f.writer->writeClosingTag(u"Label");
    f.writer->writeLineBreak();
    f.writer->writeComment(u"a comment");
    f.writer->writeLineBreak();
    f.writer->writeClosingTag(u"Scene");
    f.writer->writeLineBreak();

    // Writing left the position at the end of the file, and the reader has to start at the byte
    // order mark.
    f.file->seek(0);
    CXmlDocumentReader* reader = new CXmlDocumentReader(f.file);
    std::vector<std::pair<EXmlNodeType, std::u16string>> nodes;
    while (reader->read())
    {
        // For text and comment nodes the name holds the content. It is copied because the next
        // read() moves the reader on.
        nodes.emplace_back(reader->getNodeType(), std::u16string(reader->getNodeName().cStr()));
        if (reader->getNodeType() == XNT_ELEMENT && reader->getNodeName() == u"Scene")
        {
            EXPECT_TRUE(reader->getAttributeValue(CStringW(u"Name")) == u"Root");
        }
        if (reader->getNodeType() == XNT_ELEMENT && reader->getNodeName() == u"Node")
        {
            EXPECT_TRUE(reader->isEmptyElement());
            EXPECT_EQ(reader->getAttributeCount(), 3u);
            EXPECT_TRUE(reader->getAttributeValue(CStringW(u"Text")) == tricky);
            EXPECT_TRUE(reader->getAttributeValue(CStringW(u"Empty")).empty());
            // Attribute indexes start at 0 and follow the written order: Text, Empty, Color.
            EXPECT_TRUE(reader->getAttributeValue(2u) == u"ff00ff00");
        }
    }
    reader->release();

    // The XML header arrives as XNT_OTHER with an empty name, and the empty element Node has no
    // end node. Whitespace is reported where a break is followed by a tab, three units, but not
    // where it is a bare CRLF, as around the comment.
    const std::vector<std::pair<EXmlNodeType, std::u16string>> expected = {
        {XNT_OTHER, u""},           {XNT_ELEMENT, u"Scene"},     {XNT_TEXT, u"\r\n\t"},
        {XNT_ELEMENT, u"Node"},     {XNT_TEXT, u"\r\n\t"},       {XNT_ELEMENT, u"Label"},
        {XNT_TEXT, tricky},         {XNT_ELEMENT_END, u"Label"}, {XNT_COMMENT, u"a comment"},
        {XNT_ELEMENT_END, u"Scene"}};
    EXPECT_EQ(nodes, expected);
}
