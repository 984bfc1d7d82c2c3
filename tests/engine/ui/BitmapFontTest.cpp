// Bitmap fonts: the ".kfnt" reader, the glyph and kerning rules, and the text metrics.

#include <gtest/gtest.h>

#include "engine/content/ContentProcessor.h"
#include "engine/properties/PropertyCollection.h"
#include "engine/ui/BitmapFont.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace krv::test
{
namespace
{

using content::CFont;

// The type can be changed so that a test can offer a font element that the reader must turn down.
std::string fontDocument(const std::string& body, const std::string& type = "Bitmap")
{
    return "<?xml version=\"1.0\"?>\n<Font Type=\"" + type + "\">" + body + "</Font>";
}

class BitmapFontTest : public ::testing::Test
{
protected:
    // Page names are relative to the folder of this path, so "page.png" means f/page.png.
    SHeld<CFont> load(const std::string& body)
    {
        return SHeld<CFont>(fixture.loadFont(u"f/a.kfnt", fontDocument(body)));
    }

    SUiFixture fixture;
};

TEST_F(BitmapFontTest, ReadsGlyphsPagesPropertiesAndPairs)
{
    scene::SAtlasTexture* page = fixture.addPage(u"f/page.png", SUiFixture::makeImage(64, 32, 0xFFFFFFFFu));
    // Covers the reader's lenient side in one document: a glyph inside an unknown group element
    // still counts, a page that is not found is listed, B names no page, one pair has three
    // characters and another has no value.
    SHeld<CFont> font = load("<Properties><vector2d Name=\"GlobalKerning\" Value=\"1;2\"/>"
                             "<float Name=\"GlobalBaseline\" Value=\"3\"/></Properties>"
                             "<Texture Filename=\"page.png\"/><Texture Filename=\"none.png\"/>"
                             "<group>" +
                             glyphElement('A', 0, 2, 4, 12, 24, "1;-2", "3;5") +
                             "</group>"
                             "<c c=\"B\" r=\"a10.5,b0 20 x30\"/>"
                             "<k c=\"AB\" k=\"-4\"/><k c=\"ABC\" k=\"9\"/><k c=\"BA\"/>");
    ASSERT_NE(font.get(), nullptr);
    EXPECT_EQ(font->getContentType(), content::ECT_FONT);
    ASSERT_EQ(font->getTextureCount(), 2u);
    EXPECT_EQ(font->getTexture(0), page);
    // The page that was not found keeps its place as null, so the page indexes of the glyphs stay
    // right.
    EXPECT_EQ(font->getTexture(1), nullptr);
    EXPECT_EQ(font->getGlobalKerning().x, 1.0f);
    EXPECT_EQ(font->getGlobalKerning().y, 2.0f);
    EXPECT_EQ(font->getGlobalBaseline(), 3.0f);

    const content::SFontGlyph& a = font->getGlyph(u'A');
    EXPECT_EQ(a.textureIndex, 0);
    // Size is the difference of the corners: 12 - 2 = 10 wide and 24 - 4 = 20 high.
    EXPECT_EQ(a.width, 10.0f);
    EXPECT_EQ(a.height, 20.0f);
    EXPECT_EQ(a.before.y, -2.0f);
    EXPECT_EQ(a.after.x, 3.0f);
    // Lenient numbers: separators of any kind, missing values 0.
    const content::SFontGlyph& b = font->getGlyph(u'B');
    // "a10.5,b0 20 x30" is read as 10.5, 0, 20 and 30; the letters only separate.
    EXPECT_EQ(b.rect.x1, 10.5f);
    EXPECT_EQ(b.rect.x2, 20.0f);
    EXPECT_EQ(b.rect.y2, 30.0f);
    EXPECT_EQ(b.textureIndex, 0);
    // The tallest glyph with its margins: B's 30 beats A's 20 - 2 + 5.
    EXPECT_EQ(font->getMaxHeight(), 30.0f);

    EXPECT_EQ(font->getPairKerning(u'A', u'B'), -4);
    EXPECT_EQ(font->getPairKerning(u'B', u'A'), 0);
    // The three-character pair "ABC" is dropped: it makes no pair of A and C, and it leaves the -4
    // of "AB" alone.
    EXPECT_EQ(font->getPairKerning(u'A', u'C'), 0);
    // The font hands out its glyph pages without keeping a copy of their pixels.
    EXPECT_EQ(page->texture->texture->getImage(), nullptr);
}

TEST_F(BitmapFontTest, FirstGlyphOfACharacterWinsLastPairWins)
{
    SHeld<CFont> font = load(glyphElement('A', 0, 0, 0, 5, 5) + glyphElement('A', 0, 0, 0, 9, 9) +
                             "<k c=\"AA\" k=\"1\"/><k c=\"AA\" k=\"7\"/>");
    ASSERT_NE(font.get(), nullptr);
    // Both glyphs are stored and can be reached by index; only the mapping from the character
    // keeps to the first.
    EXPECT_EQ(font->getGlyphCount(), 2u);
    EXPECT_EQ(font->getGlyph(u'A').width, 5.0f);
    EXPECT_EQ(font->getPairKerning(u'A', u'A'), 7);
}

TEST_F(BitmapFontTest, UnmappedCharactersTakeTheSpaceElseGlyphZero)
{
    SHeld<CFont> withSpace = load(glyphElement('A', 0, 0, 0, 5, 5) + glyphElement(' ', 0, 0, 0, 3, 5));
    EXPECT_EQ(withSpace->getGlyph(u'Z').width, 3.0f);
    fixture.manager->clearCache();
    SHeld<CFont> without =
        SHeld<CFont>(fixture.loadFont(u"f/b.kfnt", fontDocument(glyphElement('A', 0, 0, 0, 5, 5))));
    // Without a space glyph the fallback is index 0, the first glyph of the file, which here is A.
    EXPECT_EQ(without->getGlyphIndex(u'Z'), 0);
    EXPECT_EQ(without->getGlyph(u'Z').width, 5.0f);
}

// A font file without a byte-order mark is 8-bit text whatever its declaration says: a Latin-1
// file maps the byte E9 to the glyph of U+00E9, as a dictionary read the same way expects.
TEST_F(BitmapFontTest, An8BitFileMapsEachByteToTheCharacterOfItsValue)
{
    // The declaration claims UTF-8 on purpose. In UTF-8 neither E9 nor C3 could stand alone before
    // a quote, so the two glyphs are found only if each byte is taken as one character.
    const std::string latin1 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Font Type=\"Bitmap\">" +
                               glyphElement('A', 0, 0, 0, 5, 5) + glyphElement('\xE9', 0, 0, 0, 7, 5) +
                               glyphElement('\xC3', 0, 0, 0, 9, 5) + "</Font>";
    SHeld<CFont> font = SHeld<CFont>(fixture.loadFont(u"f/latin1.kfnt", latin1));
    ASSERT_TRUE(font.get());
    EXPECT_EQ(font->getGlyph(u'\u00E9').width, 7.0f);
    EXPECT_EQ(font->getGlyph(u'\u00C3').width, 9.0f);
}

TEST_F(BitmapFontTest, AFontWithoutGlyphsAnswersAnEmptyGlyph)
{
    SHeld<CFont> font = load("");
    // An empty body is still a valid font; it is the root element and its type that decide whether
    // a font is made.
    ASSERT_NE(font.get(), nullptr);
    EXPECT_EQ(font->getMaxHeight(), 0.0f);
    EXPECT_EQ(font->getGlyph(u'A').width, 0.0f);
    // An index past the end is answered with the empty glyph too.
    EXPECT_EQ(font->getGlyphAt(5).height, 0.0f);
    EXPECT_EQ(font->getCharDimension(u'A', false).x, 0.0f);
    EXPECT_EQ(font->getTextDimension(u"AB", core::CVector2d()).x, 0.0f);
}

TEST_F(BitmapFontTest, OnlyABitmapFontElementMakesAFont)
{
    // A wrong type, a wrong root element and an empty document, in that order.
    const std::string cases[] = {
        fontDocument(glyphElement('A', 0, 0, 0, 5, 5), "Vector"),
        "<?xml version=\"1.0\"?>\n<Fonts Type=\"Bitmap\"/>",
        "",
    };
    int index = 0;
    for (const std::string& document : cases)
    {
        // Gives each case its own path (bad0, bad1, bad2), so that no result can come from an
        // earlier request.
        const std::u16string path = u"f/bad" + std::u16string(1, char16_t(u'0' + index++)) + u".kfnt";
        SHeld<CFont> font(fixture.loadFont(path, document));
        EXPECT_EQ(font.get(), nullptr) << document;
    }
    // Fonts are never written.
    SHeld<CFont> font = load("");
    EXPECT_FALSE(fixture.manager->saveContent(content::ECT_FONT, font.get(), u"f/out.kfnt", nullptr));
}

TEST_F(BitmapFontTest, TextDimensionCountsSpacingPairsAndLines)
{
    // Advances: A is 1 + 10 + 2, B is 0 + 6 + 0; global kerning (1, 4); line height 20.
    SHeld<CFont> font = load("<Properties><vector2d Name=\"GlobalKerning\" Value=\"1;4\"/></Properties>" +
                             glyphElement('A', 0, 0, 0, 10, 20, "1;0", "2;0") +
                             glyphElement('B', 0, 0, 0, 6, 12) + "<k c=\"AB\" k=\"-3\"/>");
    struct SCase
    {
        const char16_t* text;
        f32 extraX;
        f32 width;
        f32 height;
    };
    // Height is lines x 20 plus 4 for each gap, so two lines give 44 and three give 68. "\r\n" is
    // one break while "\r\r" is two, and even an empty text has one line. The extra spacing joins
    // the global one between characters: 13 + (1 + 2) - 3 + 6 = 19.
    const SCase cases[] = {
        {u"", 0, 0, 20},
        {u"A", 0, 13, 20},
        // 13 + 1 (spacing) - 3 (pair) + 6; no spacing after the last character.
        {u"AB", 0, 17, 20},
        {u"AB", 2, 19, 20},
        // A line break ends the line: two lines of 20 with a gap of 4.
        {u"A\n", 0, 13, 44},
        {u"AB\r\nA", 0, 17, 44},
        {u"A\r\rB", 0, 13, 68},
        // The widest line counts.
        {u"B\nA", 0, 13, 44},
    };
    for (const SCase& c : cases)
    {
        const core::CVector2d size = font->getTextDimension(c.text, core::CVector2d(c.extraX, 0));
        EXPECT_EQ(size.x, c.width) << SUiFixture::wide(c.text).length();
        EXPECT_EQ(size.y, c.height);
    }
    // With true the bare glyph width comes back. With false the margins and the global kerning are
    // added: 1 + 10 + 2 + 1 = 14.
    EXPECT_EQ(font->getCharDimension(u'A', true).x, 10.0f);
    EXPECT_EQ(font->getCharDimension(u'A', false).x, 14.0f);
    EXPECT_EQ(font->getCharDimension(u'B', false).y, 12.0f);
}

TEST_F(BitmapFontTest, ASecondDescriptionKeepsTheFirstOnesPairs)
{
    SHeld<CFont> font = load(glyphElement('A', 0, 0, 0, 5, 5) + "<k c=\"AA\" k=\"3\"/>");
    const std::string second = fontDocument(glyphElement('B', 0, 0, 0, 7, 7));
    io::CMemoryFile file(const_cast<char*>(second.data()), static_cast<s32>(second.size()), u"f/c.kfnt",
                         false);
    io::CXmlDocumentReader reader(&file);
    font->readDescription(&reader, nullptr);
    EXPECT_EQ(font->getGlyphCount(), 1u);
    // The glyphs were replaced as a whole: A is no longer mapped and there is no space, so it
    // falls back to glyph 0, the new B with its width of 7.
    EXPECT_EQ(font->getGlyph(u'A').width, 7.0f);
    EXPECT_EQ(font->getPairKerning(u'A', u'A'), 3);
}

TEST_F(BitmapFontTest, WritesOnlyPropertiesThatDiffer)
{
    SHeld<CFont> font = load("");
    SHeld<CPropertyCollection> properties(new CPropertyCollection());
    font->writeProperties(properties.get());
    // A fresh font holds the default kerning and baseline, and values equal to the defaults are
    // left out.
    EXPECT_EQ(properties->getCount(), 0u);
    font->setGlobalKerning(core::CVector2d(0, 1));
    font->setGlobalBaseline(-0.5f);
    font->writeProperties(properties.get());
    EXPECT_TRUE(properties->has("GlobalKerning"));
    EXPECT_EQ(properties->getFloat("GlobalBaseline"), -0.5f);
}

} // namespace
} // namespace krv::test
