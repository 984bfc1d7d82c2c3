/*
 * Pins down the steps that turn the raw bytes of an XML document into nodes: decoding to 16-bit
 * units, finding the end of the text, splitting the units into nodes and replacing entities. Each
 * step is called directly, without a reader object around it. Node checks mostly go through
 * trace(), which walks a scanner until XNT_NONE and flattens the result to one string, while
 * decodeAll() decodes, checks the terminator and frees the array. Spans are a pointer and a length
 * into a caller's buffer, so that buffer must outlive them and the length must be respected.
 */
#include "engine/io/XmlScanner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace krv;
using namespace krv::io;

namespace
{

// Units from 0x20 to 0x7E are copied and the others are written as \x and upper-case hex, so
// 0x20AC becomes \x20AC and a line break is visible in a failure message. The length decides where
// to stop; a terminator is not needed.
std::string narrow(const wchar* p, u32 n)
{
    std::string s;
    for (u32 i = 0; i < n; ++i)
    {
        if (p[i] >= 0x20 && p[i] < 0x7F)
            s += static_cast<char>(p[i]);
        else
        {
            char buf[16];
            std::snprintf(buf, sizeof buf, "\\x%X", unsigned(p[i]));
            s += buf;
        }
    }
    return s;
}

std::string narrow(const SXmlSpan& span)
{
    return narrow(span.data, span.length);
}

// The nodes of a document as one line: <a x=1/> element (slash when empty), </a> end,
// T[..] text, C[..] comment, D[..] CDATA, ? other; separated by '|'.
std::string trace(const std::u16string& text)
{
    // A copy without a terminator, so a read past the end shows under the sanitizers.
    std::vector<wchar> units(text.begin(), text.end());
    const wchar* begin = units.data();
    // The scanner gets bare pointers, so units has to stay alive and unchanged until the walk is
    // over.
    CXmlScanner scanner(begin, begin + units.size());
    std::string out;
    // The cap turns a scanner that never reports the end into a failed comparison with "<no end>"
    // instead of a hanging test.
    for (int guard = 0; guard < 1000; ++guard)
    {
        const EXmlNodeType type = scanner.next();
        // The normal way out. A document without nodes therefore gives an empty string.
        if (type == XNT_NONE)
            return out;
        if (!out.empty())
            out += '|';
        switch (type)
        {
            case XNT_ELEMENT:
                out += "<" + narrow(scanner.getName());
                for (u32 i = 0; i < scanner.getAttributeCount(); ++i)
                    out += " " + narrow(scanner.getAttribute(i).name) + "=" +
                           narrow(scanner.getAttribute(i).value);
                out += scanner.isEmptyElement() ? "/>" : ">";
                break;
            case XNT_ELEMENT_END:
                out += "</" + narrow(scanner.getName()) + ">";
                break;
            case XNT_TEXT:
                // The scanner hands out the content of texts, comments and CDATA sections through
                // getName(), the same getter that gives element names.
                out += "T[" + narrow(scanner.getName()) + "]";
                break;
            case XNT_COMMENT:
                out += "C[" + narrow(scanner.getName()) + "]";
                break;
            case XNT_CDATA:
                out += "D[" + narrow(scanner.getName()) + "]";
                break;
            // The content is left out on purpose of the comparison: an XML declaration shows as a
            // bare "?".
            default:
                out += "?";
                break;
        }
    }
    return out + "|<no end>";
}

// The conversion to u8 is modulo 256, so "\xC3" gives 0xC3 even where char is signed.
std::vector<u8> bytesOf(const std::string& text)
{
    return std::vector<u8>(text.begin(), text.end());
}

// The decoded array belongs to the caller and comes from new[], so it is copied into a string and
// freed here. An empty input must still give an array, one that holds just the terminator.
std::u16string decodeAll(const std::vector<u8>& bytes)
{
    SXmlDecodedText text = decodeXmlDocument(bytes.data(), static_cast<u32>(bytes.size()));
    EXPECT_NE(text.units, nullptr);
    // The terminator lies behind the counted units; size does not include it.
    EXPECT_EQ(text.units[text.size], 0);
    std::u16string s(text.units, text.units + text.size);
    delete[] text.units;
    return s;
}

} // namespace

TEST(XmlScannerTest, NodesOfSmallDocuments)
{
    struct Case
    {
        std::u16string text;
        std::string nodes;
    };
    // Blanks between tags make a text node only from three units on: "\r\n\t" is kept, "\r\n" and
    // two spaces are dropped, while a single "x" is kept. An end tag keeps the blank in its name.
    // The DOCTYPE row shows a declaration cut like a comment: the two units after "<!" and the two
    // before the balancing '>' fall away, which removes "DO" and ">]". Input that stops inside a
    // tag still yields a node, and text that no '<' follows yields none.
    const Case cases[] = {
        {u"<a x='1' y='2'/>", "<a x=1 y=2/>"},
        {u"<a x=\"1\" y=\"2\"/>", "<a x=1 y=2/>"},
        {u"<a x=\"it's\" y='say \"hi\"'>", "<a x=it's y=say \"hi\">"},
        {u"<a>b</a>", "<a>|T[b]|</a>"},
        {u"<a/ >", "<a/>"},
        // A blank before the slash: only the blank after it is skipped, the '>' becomes text.
        {u"<a / ><b/>", "<a/>|T[>]|<b/>"},
        {u"<a>\r\n\t<b/>", "<a>|T[\\xD\\xA\\x9]|<b/>"},
        {u"<a>\r\n<b/>", "<a>|<b/>"},
        {u"<a>  <b/>", "<a>|<b/>"},
        {u"<a>x<b/>", "<a>|T[x]|<b/>"},
        {u"</a >", "</a >"},
        {u"<a\tb = \"1\"\n/>", "<a b=1/>"},
        {u"<?xml version=\"1.0\"?><r/>", "?|<r/>"},
        {u"<!-- a < b > c --><r/>", "C[ a < b > c ]|<r/>"},
        {u"<![CDATA[x<y]>z]]><r/>", "D[x<y]>z]|<r/>"},
        {u"<![CDATA[never closed", "D[]"},
        {u"<!DOCTYPE r [<!ENTITY e \"x\">]><r/>", "C[CTYPE r [<!ENTITY e \"x\"]|<r/>"},
        {u"<>", "<>"},
        {u"x<", "T[x]|<>"},
        {u"<a", "<a>"},
        {u"<a b='1'", "<a b=1>"},
        {u"<", "<>"},
        {u"", ""},
        {u"no tags at all", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(trace(c.text), c.nodes)
            << narrow(reinterpret_cast<const wchar*>(c.text.data()), static_cast<u32>(c.text.size()));
}

// Cases where a plain reading of the tags gives a wrong result; each is read soundly here.
TEST(XmlScannerTest, MendedCases)
{
    // The final line break ends the document: no node is handed out twice.
    EXPECT_EQ(trace(u"<a>\r\n</a>\r\n"), "<a>|</a>");
    EXPECT_EQ(trace(u"<a/>\r\n"), "<a/>");
    // Text is handed out only when a '<' follows it, so what trails the last tag is dropped.
    EXPECT_EQ(trace(u"<a/>trailing text"), "<a/>");
    // A missing quote ends the element at the end of the text, keeping the name of the node
    // before it, with the attributes read before the broken one.
    EXPECT_EQ(trace(u"<a/><b x='1' y='2>"), "<a/>|<a x=1>");
    // An unquoted value counts as a missing quote: the search for one runs to the end of the text,
    // and the element comes out as "a" with no attributes.
    EXPECT_EQ(trace(u"<a/><b x=1>"), "<a/>|<a>");
    // A comment ends at its "-->", not at the first '>' that balances the '<'s.
    EXPECT_EQ(trace(u"<!-- a > b --><r/>"), "C[ a > b ]|<r/>");
    // Counting brackets would fail here: the '<' inside raises the depth to 2, "-->" lowers it to
    // 1, and <r/> goes up and down again, so the comment would swallow the rest.
    EXPECT_EQ(trace(u"<!-- a < b --><r/>"), "C[ a < b ]|<r/>");
    EXPECT_EQ(trace(u"<!----><r/>"), "C[]|<r/>");
    // Without a "-->" the comment takes everything up to the end of the text.
    EXPECT_EQ(trace(u"<!-- open"), "C[ open]");
    // The dashes that open the comment cannot also close it, so this one is unclosed and the '>'
    // is its content.
    EXPECT_EQ(trace(u"<!-->"), "C[>]");
}

// These inputs end inside or just after an opening mark, where looking ahead for "--", "[CDATA["
// or a closing mark could leave the buffer. Lengths must not go below zero either: "<!a>" has less
// content than the units a declaration drops, and gives an empty comment.
TEST(XmlScannerTest, ShortDeclarationsAndCdataAtTheEnd)
{
    EXPECT_EQ(trace(u"<!"), "C[]");
    EXPECT_EQ(trace(u"<!>"), "C[]");
    EXPECT_EQ(trace(u"<!a>"), "C[]");
    EXPECT_EQ(trace(u"<!-"), "C[]");
    // "<![" is enough to be taken as CDATA; the rest of the opening mark need not be there.
    EXPECT_EQ(trace(u"<!["), "D[]");
    EXPECT_EQ(trace(u"<![CDATA["), "D[]");
    EXPECT_EQ(trace(u"<![CDATA[]]>"), "D[]");
    EXPECT_EQ(trace(u"<?"), "?");
    EXPECT_EQ(trace(u"</"), "</>");
}

// Equal names are not merged, so 40 attributes called n count as 40. Reading the last one checks
// that entries written after the list has grown are intact.
TEST(XmlScannerTest, ManyAttributesGrowTheList)
{
    std::u16string text = u"<a";
    for (int i = 0; i < 40; ++i)
        text += u" n='v'";
    text += u"/>";
    std::vector<wchar> units(text.begin(), text.end());
    CXmlScanner scanner(units.data(), units.data() + units.size());
    ASSERT_EQ(scanner.next(), XNT_ELEMENT);
    EXPECT_EQ(scanner.getAttributeCount(), 40u);
    EXPECT_EQ(narrow(scanner.getAttribute(39).value), "v");
    EXPECT_EQ(scanner.next(), XNT_NONE);
}

// The searches go eight units at a time: a quote, an ampersand or a '<' at every place inside and
// across those blocks, and an ampersand just after the closing quote, which is not the value's.
TEST(XmlScannerTest, SearchesAtEveryPlaceOfABlock)
{
    // The ampersand index has three meanings. Below length it lies in the first value, at length
    // there is none, and at length + 1 it goes into the second attribute. For length 3, index 1
    // gives "v&v", 3 gives "vvv", and 4 gives "vvv" followed by m='&'. Lengths up to 19 reach past
    // two blocks of eight.
    for (u32 length = 0; length < 20; ++length)
        for (u32 ampersand = 0; ampersand <= length + 1; ++ampersand)
        {
            std::u16string value(length, u'v');
            if (ampersand < length)
                value[ampersand] = u'&';
            std::u16string text = u"<a n='" + value + u"'";
            // Past the end of the value: the next attribute's '&', in the same block.
            text += ampersand > length ? u" m='&'/>" : u" m='w'/>";
            std::vector<wchar> units(text.begin(), text.end());
            CXmlScanner scanner(units.data(), units.data() + units.size());
            ASSERT_EQ(scanner.next(), XNT_ELEMENT);
            ASSERT_EQ(scanner.getAttributeCount(), 2u);
            const SXmlAttributeSpan& first = scanner.getAttribute(0);
            EXPECT_EQ(std::u16string(first.value.data, first.value.length), value) << length;
            // The flag must cover the value alone: a search that tests a whole block could also
            // see the '&' of the next attribute and report it here.
            EXPECT_EQ(first.holdsAmpersand, ampersand < length) << length << " " << ampersand;
            EXPECT_EQ(scanner.getAttribute(1).holdsAmpersand, ampersand > length);
            EXPECT_TRUE(scanner.isEmptyElement());
            EXPECT_EQ(scanner.next(), XNT_NONE);
        }
    // The same sweep for the search for '<'. With 0 units between the tags there is no text node
    // at all.
    for (u32 before = 0; before < 20; ++before)
    {
        const std::u16string text = u"<a>" + std::u16string(before, u'x') + u"</a>";
        EXPECT_EQ(trace(text), before == 0 ? "<a>|</a>" : "<a>|T[" + std::string(before, 'x') + "]|</a>");
    }
    // A value that never closes, longer than a block: the element ends with the text and keeps
    // the name of the node before it.
    EXPECT_EQ(trace(u"<a/><b m='1' n='0123456789abcdef&"), "<a/>|<a m=1>");
}

TEST(XmlScannerTest, EntityReplacement)
{
    // An entry is the replacement unit followed by the name with its semicolon, without the '&' of
    // the reference: "<lt;" turns "&lt;" into '<'. The first entry begins with '&' because that is
    // its replacement.
    const std::u16string table[] = {u"&amp;", u"<lt;", u">gt;", u"\"quot;", u"'apos;", u"\r#xD;", u"\n#xA;"};
    SXmlSpan entries[7];
    for (int i = 0; i < 7; ++i)
        entries[i] = {reinterpret_cast<const wchar*>(table[i].data()), static_cast<u32>(table[i].size())};
    auto replace = [&](const std::u16string& in, u32 count = 7)
    {
        // The output never needs more room than the input, since a reference of several units
        // shrinks to one. The extra unit only keeps the buffer from being empty for an empty
        // input.
        std::vector<wchar> out(in.size() + 1);
        const u32 n = replaceXmlEntities(reinterpret_cast<const wchar*>(in.data()),
                                         static_cast<u32>(in.size()), out.data(), entries, count);
        EXPECT_LE(n, in.size());
        return std::u16string(out.begin(), out.begin() + n);
    };
    EXPECT_EQ(replace(u"x&amp;y&lt;z&#xA;"), u"x&y<z\n");
    EXPECT_EQ(replace(u"&#xD;&#xA;"), u"\r\n");
    EXPECT_EQ(replace(u"&quot;&apos;&gt;"), u"\"'>");
    EXPECT_EQ(replace(u"&amp"), u"&amp");
    // Only the table's entries are replaced: other named and numeric references stay as written.
    EXPECT_EQ(replace(u"&#65; &nbsp; &AMP;"), u"&#65; &nbsp; &AMP;");
    // The text is gone through once: "&#38;lt;" is not in the table and stays, and its tail "lt;"
    // is not joined with an earlier '&'.
    EXPECT_EQ(replace(u"a&#10;b &#xE9; &#x1F600; &#38;lt;"), u"a&#10;b &#xE9; &#x1F600; &#38;lt;");
    // The first '&' matches no name and is copied alone, so that the one after it can still start
    // a reference.
    EXPECT_EQ(replace(u"a&&amp;"), u"a&&");
    EXPECT_EQ(replace(u"&"), u"&");
    EXPECT_EQ(replace(u"&l"), u"&l");
    EXPECT_EQ(replace(u"&lt"), u"&lt");
    EXPECT_EQ(replace(u""), u"");
    // Entries without a name are passed over.
    const std::u16string odd[] = {u"", u"x", u"&amp;"};
    // If the entry "x" were used, its empty name would match after the first '&' and give
    // "axamp;b". It has to be skipped for the third entry to be reached.
    SXmlSpan oddEntries[3];
    for (int i = 0; i < 3; ++i)
        oddEntries[i] = {reinterpret_cast<const wchar*>(odd[i].data()), static_cast<u32>(odd[i].size())};
    std::u16string in = u"a&amp;b";
    // Exactly the 7 units of the input, so a write beyond the input's length would leave the
    // buffer.
    std::vector<wchar> out(in.size());
    const u32 n = replaceXmlEntities(reinterpret_cast<const wchar*>(in.data()), static_cast<u32>(in.size()),
                                     out.data(), oddEntries, 3);
    EXPECT_EQ(std::u16string(out.begin(), out.begin() + n), u"a&b");
}

TEST(XmlScannerTest, DecodingByByteOrderMark)
{
    struct Case
    {
        const char* what;
        std::vector<u8> bytes;
        std::u16string units;
    };
    // The mark alone picks the encoding. FF FE 00 00 has to be recognised as UTF-32LE before FF FE
    // is taken for UTF-16LE, and with just three bytes the shorter mark applies. E2 82 AC gives
    // 0x2000 + 0x80 + 0x2C = 0x20AC. A valid four-byte sequence becomes one '?', whereas UTF-32
    // keeps the low 16 bits, so 0x1F600 gives 0xF600. Malformed UTF-8 is not dropped: each of its
    // bytes becomes a unit. A zero unit ends the text, and an incomplete last unit is ignored.
    const Case cases[] = {
        {"UTF-8 with mark", {0xEF, 0xBB, 0xBF, '<', 'a', 0xC3, 0xA9, '/', '>'}, u"<a\u00E9/>"},
        {"8-bit (no mark)", {'<', 'a', 0xC3, 0xA9, '/', '>'}, u"<a\u00C3\u00A9/>"},
        // Without a mark the text is 8-bit whatever the declaration says.
        {"UTF-8 declared, no mark", bytesOf("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xC3\xA9</a>"),
         u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\u00C3\u00A9</a>"},
        {"Latin-1 declared UTF-8", bytesOf("<?xml version='1.0' encoding='utf-8'?>Caf\xE9\x98\x26"),
         u"<?xml version='1.0' encoding='utf-8'?>Caf\u00E9\u0098&"},
        {"UTF-8 three bytes", {0xEF, 0xBB, 0xBF, 0xE2, 0x82, 0xAC}, u"\u20AC"},
        {"UTF-8 four bytes", {0xEF, 0xBB, 0xBF, 0xF0, 0x9F, 0x98, 0x80, 'x'}, u"?x"},
        // Bytes outside a well-formed sequence are widened as they stand.
        {"UTF-8 F5..FF", {0xEF, 0xBB, 0xBF, 0xF8, 0xFF, 'x'}, u"\u00F8\u00FFx"},
        {"UTF-8 stray continuation", {0xEF, 0xBB, 0xBF, 'a', 0x80, 0xBF, 'b'}, u"a\u0080\u00BFb"},
        {"UTF-8 lead before ASCII", {0xEF, 0xBB, 0xBF, 0xC3, 'A'}, u"\u00C3A"},
        {"UTF-8 lead at the end", {0xEF, 0xBB, 0xBF, 'a', 0xC3}, u"a\u00C3"},
        {"UTF-8 three-byte lead at the end", {0xEF, 0xBB, 0xBF, 0xE2, 0x82}, u"\u00E2\u0082"},
        {"Latin-1 after a UTF-8 mark",
         {0xEF, 0xBB, 0xBF, 'C', 'a', 'f', 0xE9, 0x98, 0x26},
         u"Caf\u00E9\u0098&"},
        {"UTF-8 overlong",
         {0xEF, 0xBB, 0xBF, 0xC0, 0xAF, 0xE0, 0x80, 0xAF},
         u"\u00C0\u00AF\u00E0\u0080\u00AF"},
        {"UTF-8 surrogate", {0xEF, 0xBB, 0xBF, 0xED, 0xA0, 0x80}, u"\u00ED\u00A0\u0080"},
        {"UTF-8 four-byte lead cut short", {0xEF, 0xBB, 0xBF, 0xF0, 0x9F, 'x'}, u"\u00F0\u009Fx"},
        {"UTF-8 stops at a zero byte", {0xEF, 0xBB, 0xBF, 'a', 0, 'b'}, u"a"},
        {"UTF-8 long ASCII run",
         {0xEF, 0xBB, 0xBF, '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 0xC3, 0xA9},
         u"0123456789\u00E9"},
        {"UTF-16LE", {0xFF, 0xFE, '<', 0, 'a', 0, 0xAC, 0x20, '>', 0}, u"<a\u20AC>"},
        {"UTF-16BE", {0xFE, 0xFF, 0, '<', 0, 'a', 0x20, 0xAC, 0, '>'}, u"<a\u20AC>"},
        {"UTF-16LE odd byte", {0xFF, 0xFE, 'a', 0, 'b'}, u"a"},
        {"UTF-16BE stops at zero", {0xFE, 0xFF, 0, 'a', 0, 0, 0, 'b'}, u"a"},
        {"UTF-16 mark only", {0xFE, 0xFF}, u""},
        {"UTF-32LE", {0xFF, 0xFE, 0, 0, 'a', 0, 0, 0, 0xAC, 0x20, 0, 0}, u"a\u20AC"},
        {"UTF-32BE", {0, 0, 0xFE, 0xFF, 0, 0, 0, 'a', 0, 0, 0x20, 0xAC}, u"a\u20AC"},
        {"UTF-32 above FFFF keeps 16 bits", {0xFF, 0xFE, 0, 0, 0x00, 0xF6, 0x01, 0x00}, u"\uF600"},
        {"UTF-32 short tail", {0xFF, 0xFE, 0, 0, 'a', 0, 0, 0, 'b', 0}, u"a"},
        {"UTF-32BE stops at zero", {0, 0, 0xFE, 0xFF, 0, 0, 0, 'a', 0, 0, 0, 0, 0, 0, 0, 'b'}, u"a"},
        {"8-bit stops at zero", {'a', 0, 'b'}, u"a"},
        {"three bytes FF FE 00 read as UTF-16LE", {0xFF, 0xFE, 0}, u""},
        {"one byte", {0xEF}, u"\u00EF"},
        {"empty", {}, u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeAll(c.bytes), c.units) << c.what;
}

// Long runs are widened sixteen bytes at a time: a byte of another kind at every place of a run
// decodes as it does alone, in UTF-8 after its mark and in 8-bit text.
TEST(XmlScannerTest, DecodingLongRunsWithAByteAtEveryPlace)
{
    struct Insert
    {
        std::vector<u8> utf8;
        std::u16string utf8Units;
        u8 byte;
    };
    // Each row has a UTF-8 form with its expected units, and a separate byte for the 8-bit text;
    // the two need not be the same character. 0x80 is the lowest byte outside ASCII and 0xFF the
    // highest. 0xFF is not valid UTF-8, so it is widened there too.
    const Insert inserts[] = {
        {{0xC3, 0xA9}, u"\u00E9", 0xE9},
        {{0xE2, 0x82, 0xAC}, u"\u20AC", 0x80},
        {{0xFF}, u"\u00FF", 0xFF},
    };
    // 40 letters are two runs of sixteen and a tail of eight, so the insert falls inside a run,
    // across the edge of two and in the tail.
    for (const Insert& insert : inserts)
        for (u32 at = 0; at < 40; ++at)
        {
            std::vector<u8> utf8 = {0xEF, 0xBB, 0xBF};
            std::vector<u8> bytes;
            std::u16string utf8Expected, bytesExpected;
            for (u32 i = 0; i < 40; ++i)
            {
                if (i == at)
                {
                    utf8.insert(utf8.end(), insert.utf8.begin(), insert.utf8.end());
                    utf8Expected += insert.utf8Units;
                    bytes.push_back(insert.byte);
                    bytesExpected += static_cast<char16_t>(insert.byte);
                }
                // The letters change from place to place, so a unit lost or doubled after the
                // insert shifts the rest and is noticed.
                const u8 letter = static_cast<u8>('a' + i % 26);
                utf8.push_back(letter);
                bytes.push_back(letter);
                utf8Expected += static_cast<char16_t>(letter);
                bytesExpected += static_cast<char16_t>(letter);
            }
            EXPECT_EQ(decodeAll(utf8), utf8Expected) << at;
            EXPECT_EQ(decodeAll(bytes), bytesExpected) << at;
        }
}

TEST(XmlScannerTest, TextEndIsTheFirstZeroUnit)
{
    // The buffer has count + 1 units. With zero equal to count the loop below leaves no zero among
    // the first count units, and the result is count itself.
    for (u32 count = 0; count < 12; ++count)
        for (u32 zero = 0; zero <= count; ++zero)
        {
            std::vector<wchar> units(count + 1, u'x');
            units[zero] = 0;
            EXPECT_EQ(findXmlTextEnd(units.data(), count), zero) << count << " " << zero;
        }
    // Each of the first four units has one zero byte. A search that looks for zero bytes instead
    // of zero units would stop at index 0, not at 4.
    const wchar high[] = {0x0100, 0xFF00, 0x8000, 0x0001, 0};
    EXPECT_EQ(findXmlTextEnd(high, 5), 4u);
}

TEST(XmlScannerTest, LittleAndBigEndianTwinsGiveTheSameNodes)
{
    // U+4E2D has two different bytes that are both non-zero; read in the wrong order it would
    // become 0x2D4E, so a mixed-up byte order cannot pass.
    const std::u16string doc = u"<r a='\u00E9\u4E2D'><b/>text</r>";
    std::vector<u8> le = {0xFF, 0xFE}, be = {0xFE, 0xFF}, le32 = {0xFF, 0xFE, 0, 0},
                    be32 = {0, 0, 0xFE, 0xFF};
    for (char16_t c : doc)
    {
        le.push_back(c & 0xFF);
        le.push_back(c >> 8);
        be.push_back(c >> 8);
        be.push_back(c & 0xFF);
        // The characters all fit in 16 bits, so the upper two bytes of each UTF-32 unit are zero.
        le32.insert(le32.end(), {u8(c & 0xFF), u8(c >> 8), 0, 0});
        be32.insert(be32.end(), {0, 0, u8(c >> 8), u8(c & 0xFF)});
    }
    // The comparison is made on the decoded units; equal units are what gives the scanner equal
    // nodes.
    EXPECT_EQ(decodeAll(le), doc);
    EXPECT_EQ(decodeAll(be), doc);
    EXPECT_EQ(decodeAll(le32), doc);
    EXPECT_EQ(decodeAll(be32), doc);
}
