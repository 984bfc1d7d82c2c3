#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "engine/content/Dictionary.h"
#include "engine/core/EngineServices.h"
#include "engine/io/InputFile.h"
#include "engine/io/XmlReader.h"

using krv::CDictionary;
using krv::core::CString;
using krv::core::CStringW;

namespace krv::core
{
// Failures show the text rather than the bytes of the string object.
[[maybe_unused]] static void PrintTo(const CStringW& text, std::ostream* out)
{
    *out << '"' << CString(text).cStr() << '"';
}
} // namespace krv::core

namespace
{

// A readable file over a copy of some bytes.
class CTextFile : public krv::io::IInputFile
{
public:
    explicit CTextFile(std::string text) : bytes(std::move(text)) {}
    krv::s32 read(void* buffer, krv::s32 count) override
    {
        const krv::s32 left = static_cast<krv::s32>(bytes.size()) - position;
        if (count > left)
            count = left;
        if (count <= 0)
            return 0;
        std::memcpy(buffer, bytes.data() + position, static_cast<std::size_t>(count));
        position += count;
        return count;
    }
    bool seek(krv::s32 target, bool relative) override
    {
        position = relative ? position + target : target;
        return true;
    }
    krv::s32 getSize() const override { return static_cast<krv::s32>(bytes.size()); }
    krv::s32 getPos() const override { return position; }
    const CStringW& getFileName() const override { return CStringW::getEmpty(); }

private:
    std::string bytes;
    krv::s32 position = 0;
};

// Loads an 8-bit document into the dictionary; gives load's result.
bool loadText(CDictionary* dictionary, const std::string& text)
{
    CTextFile* file = new CTextFile(text);
    krv::io::CXmlDocumentReader* reader = new krv::io::CXmlDocumentReader(file);
    file->release();
    const bool result = dictionary->load(reader);
    reader->release();
    return result;
}

class DictionaryTest : public ::testing::Test
{
protected:
    DictionaryTest()
    {
        dictionary = new CDictionary();
        dictionary->set("Title", u"Castle");
        dictionary->set("Gold", u"gold");
        dictionary->set("Nested", u"%Title% %%");
    }
    ~DictionaryTest() override { dictionary->release(); }

    CDictionary* dictionary = nullptr;
};

} // namespace

TEST_F(DictionaryTest, LookupGivesTheTextOrTheKeysOwnReference)
{
    EXPECT_EQ(dictionary->lookup("Title"), u"Castle");
    EXPECT_EQ(dictionary->lookup("Missing"), u"%Missing%");
    EXPECT_EQ(dictionary->lookup(""), u"%%");
    dictionary->set("Title", u"Keep");
    EXPECT_EQ(dictionary->lookup("Title"), u"Keep");
    // Keys compare exactly.
    EXPECT_EQ(dictionary->lookup("title"), u"%title%");
    dictionary->clear();
    EXPECT_EQ(dictionary->lookup("Title"), u"%Title%");
}

TEST_F(DictionaryTest, ExpandReplacesReferences)
{
    struct SCase
    {
        const char16_t* text;
        const char16_t* expected;
    };
    const SCase cases[] = {
        {u"", u""},
        {u"%", u"%"},
        {u"plain text", u"plain text"},
        {u"%Title%", u"Castle"},
        {u"The %Title% has %Gold%.", u"The Castle has gold."},
        {u"%Title%%Gold%", u"Castlegold"},
        // A missing key gives its own reference back, unchanged.
        {u"%Missing%", u"%Missing%"},
        {u"a %Missing% b", u"a %Missing% b"},
        {u"100%% sure", u"100% sure"},
        {u"%%%%", u"%%"},
        {u"%%Title%%", u"%Title%"},
        // A '%' as the very last unit stays.
        {u"all 100%", u"all 100%"},
        {u"%Title% 100%", u"Castle 100%"},
        // Dictionary texts are not expanded again.
        {u"[%Nested%]", u"[%Title% %%]"},
        // References made of wide units use the low byte of each unit.
        {u"%\u0154itle%", u"Castle"},
    };
    for (const SCase& c : cases)
    {
        EXPECT_EQ(dictionary->expand(c.text), CStringW(c.expected)) << CString(CStringW(c.text)).cStr();
    }
}

TEST_F(DictionaryTest, ExpandKeepsTheRestOfATextWithALonePercentSign)
{
    // A '%' without a closing partner must not lose the text after it.
    EXPECT_EQ(dictionary->expand(u"50% off"), u"50% off");
    EXPECT_EQ(dictionary->expand(u"%Title% costs 50% less"), u"Castle costs 50% less");
    EXPECT_EQ(dictionary->expand(u"100%% and 5% more"), u"100% and 5% more");
    EXPECT_EQ(dictionary->expand(u"%x"), u"%x");
}

TEST_F(DictionaryTest, FormatFillsUpToFourMarkersInOrder)
{
    dictionary->set("Five", u"#p-#P-#p-#p-#p");
    dictionary->set("Two", u"#p of #p#");
    dictionary->set("None", u"no markers %Title%");
    dictionary->set("Edge", u"#");
    const CStringW a(u"A"), b(u"B"), c(u"C"), d(u"D");

    EXPECT_EQ(dictionary->format("Five", a, b, c, d), u"A-B-C-D-#p");
    EXPECT_EQ(dictionary->format("Two", a, b, c, d), u"A of B#");
    // Texts are not expanded by format.
    EXPECT_EQ(dictionary->format("None", a, b, c, d), u"no markers %Title%");
    EXPECT_EQ(dictionary->format("Edge", a, b, c, d), u"#");
    EXPECT_EQ(dictionary->format("Missing", a, b, c, d), u"%Missing%");
    dictionary->set("Empty", u"#p#p");
    EXPECT_EQ(dictionary->format("Empty", CStringW(), b, c, d), u"B");
}

TEST_F(DictionaryTest, LoadReadsBothLayouts)
{
    const std::string document = "<?xml version=\"1.0\"?>\r\n"
                                 "<!-- strings -->\r\n"
                                 "<Dictionary>\r\n"
                                 "\t<s n=\"Title\">Vuru &amp; Co</s>\r\n"
                                 "\t<s n=\"Blank\"></s>\r\n"
                                 "\t<s n=\"\">no key</s>\r\n"
                                 "\t<s n=\"Line\">a&#xA;b</s>\r\n"
                                 "</Dictionary>\r\n"
                                 "<texts>\r\n"
                                 "\t<phrase tag=\"Hello\" text=\"Hi &quot;you&quot;\"/>\r\n"
                                 "\t<phrase tag=\"\" text=\"empty tag\"/>\r\n"
                                 "\t<phrase tag=\"Bare\"/>\r\n"
                                 "</texts>\r\n";
    EXPECT_TRUE(loadText(dictionary, document));
    EXPECT_EQ(dictionary->lookup("Title"), u"Vuru & Co");
    EXPECT_EQ(dictionary->lookup("Blank"), u"");
    EXPECT_EQ(dictionary->lookup("Line"), u"a\nb");
    EXPECT_EQ(dictionary->lookup("Hello"), u"Hi \"you\"");
    EXPECT_EQ(dictionary->lookup("Bare"), u"");
    // A phrase is entered even with an empty tag; an s element with an empty key is not.
    EXPECT_EQ(dictionary->lookup(""), u"empty tag");
    // Loading adds to what is there.
    EXPECT_EQ(dictionary->lookup("Gold"), u"gold");
}

TEST_F(DictionaryTest, SelfClosingEntrySetsNothingUntilATextArrivesBeforeTheNextEntry)
{
    // A self-closing entry delivers no element end: the first text node before the next entry
    // (three units or more of white space count as a text) becomes its text; without one its key
    // stays absent.
    EXPECT_TRUE(loadText(dictionary, "<Dictionary><s n=\"Loose\"/>stray<s n=\"Next\">next text</s>"
                                     "<s n=\"Tight\"/><s n=\"After\">after</s><s n=\"Last\"/></Dictionary>"));
    EXPECT_EQ(dictionary->lookup("Loose"), u"stray");
    EXPECT_EQ(dictionary->lookup("Next"), u"next text");
    EXPECT_EQ(dictionary->lookup("Tight"), u"%Tight%");
    EXPECT_EQ(dictionary->lookup("After"), u"after");
    EXPECT_EQ(dictionary->lookup("Last"), u"%Last%");
    EXPECT_TRUE(
        loadText(dictionary, "<Dictionary>\r\n\t<s n=\"Spaced\"/>\r\n\t<s n=\"Other\">x</s></Dictionary>"));
    EXPECT_EQ(dictionary->lookup("Spaced"), u"\r\n\t");
    // An entry written with an end tag and no content has the empty text.
    EXPECT_TRUE(loadText(dictionary, "<Dictionary><s n=\"Next\"></s></Dictionary>"));
    EXPECT_EQ(dictionary->lookup("Next"), u"");
}

// Without a byte-order mark the document is 8-bit text, each byte the character of its value,
// whatever its declaration says; with the UTF-8 mark, bytes that are not UTF-8 stay as they are.
TEST_F(DictionaryTest, DocumentsReadByTheirByteOrderMarkOnly)
{
    EXPECT_TRUE(loadText(dictionary, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                     "<Dictionary><s n=\"Latin1\">Caf\xE9</s><s n=\"Utf8\">Caf\xC3\xA9</s>"
                                     "<s n=\"Ref\">&#65;&amp;</s></Dictionary>"));
    EXPECT_EQ(dictionary->lookup("Latin1"), u"Caf\u00E9");
    EXPECT_EQ(dictionary->lookup("Utf8"), u"Caf\u00C3\u00A9");
    // Only the seven named entities are replaced.
    EXPECT_EQ(dictionary->lookup("Ref"), u"&#65;&");
    EXPECT_TRUE(loadText(dictionary, "\xEF\xBB\xBF<Dictionary><s n=\"Utf8\">Caf\xC3\xA9</s>"
                                     "<s n=\"Latin1\">Caf\xE9\x98\x26</s></Dictionary>"));
    EXPECT_EQ(dictionary->lookup("Utf8"), u"Caf\u00E9");
    EXPECT_EQ(dictionary->lookup("Latin1"), u"Caf\u00E9\u0098&");
}

TEST_F(DictionaryTest, LoadKeepsTheLaterTextOfAKeyAndReadsOnlyInsideTheLayouts)
{
    EXPECT_TRUE(
        loadText(dictionary, "<Dictionary><s n=\"Title\">First</s><s n=\"Key\">one</s></Dictionary>"));
    EXPECT_TRUE(loadText(dictionary, "<Dictionary><s n=\"Title\">Second</s></Dictionary>"
                                     "<s n=\"Outside\">ignored</s>"
                                     "<texts><s n=\"Inside\">ignored too</s></texts>"));
    EXPECT_EQ(dictionary->lookup("Title"), u"Second");
    EXPECT_EQ(dictionary->lookup("Key"), u"one");
    EXPECT_EQ(dictionary->lookup("Outside"), u"%Outside%");
    EXPECT_EQ(dictionary->lookup("Inside"), u"%Inside%");
    // Only the first text node of an entry counts; keys from wide text keep the low byte.
    EXPECT_TRUE(
        loadText(dictionary, "\xEF\xBB\xBF<Dictionary><s n=\"\xC5\x94ide\">a<!--c-->b</s></Dictionary>"));
    EXPECT_EQ(dictionary->lookup("Tide"), u"a");
}

TEST_F(DictionaryTest, LoadOfNothing)
{
    EXPECT_FALSE(dictionary->load(nullptr));
    EXPECT_TRUE(loadText(dictionary, ""));
    // Broken documents read what they can and never fail.
    EXPECT_TRUE(loadText(dictionary, "<Dictionary><s n=\"Cut\">unfinished"));
    EXPECT_TRUE(loadText(dictionary, "<Dictionary><s n=\"Open"));
    EXPECT_TRUE(loadText(dictionary, "<texts><phrase tag=\"T\" text=\"never closed"));
    EXPECT_EQ(dictionary->lookup("Title"), u"Castle");
}

TEST(Dictionary, EngineServicesHoldAnEmptyOne)
{
    CDictionary* dictionary = krv::CEngineServices::instance().getDictionary();
    ASSERT_NE(dictionary, nullptr);
    EXPECT_EQ(krv::CEngineServices::instance().getDictionary(), dictionary);
    EXPECT_EQ(dictionary->getReferenceCount(), 1);
    EXPECT_EQ(dictionary->lookup("TitleName"), u"%TitleName%");
}
