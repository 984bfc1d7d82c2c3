// The text node: layout (breaks, word and character wrap, trimming), placement (alignments,
// justification gaps, skipped pages), the caret helpers, editing, properties and drawing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/content/Dictionary.h"
#include "engine/core/EngineServices.h"
#include "engine/properties/PropertyCollection.h"
#include "engine/properties/PropertyFactory.h"
#include "engine/ui/PropertyDataFont.h"
#include "engine/ui/TextNode.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace krv::test
{
namespace
{

using scene::CTextNode;

std::vector<std::u16string> linesOf(const CTextNode& node)
{
    std::vector<std::u16string> lines;
    for (u32 i = 0; i < node.getLineCount(); ++i)
        lines.push_back(toU16(node.getLine(i)));
    return lines;
}

class TextNodeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fixture.addPage(u"fonts/page.png", SUiFixture::makeImage(256, 256, 0xFFFFFFFFu));
        font = fixture.loadFont(u"fonts/grid.kfnt", gridFontDescription());
        ASSERT_NE(font, nullptr);
        node = new CTextNode(content::SContentKey(fixture.manager, core::CStringW()), nullptr, nullptr);
        node->setFont(font);
    }
    void TearDown() override
    {
        node->release();
        safeDrop(font);
        CEngineServices::instance().getDictionary()->clear();
    }

    void layOut(const char16_t* text, f32 width, bool wrap, s32 align = 1)
    {
        node->setBounds(core::CVector3d(width, 100, 0));
        node->setHAlign(align);
        node->setWordWrap(wrap);
        node->setText(u"");
        node->setText(text);
    }

    // The left edge of the glyph quad (its first corner lies half a pixel outside the glyph).
    f32 glyphX(u32 quad) const { return node->getGlyphQuad(quad).vertices[0].x + 0.5f; }

    SUiFixture fixture;
    content::CFont* font = nullptr;
    CTextNode* node = nullptr;
};

TEST_F(TextNodeTest, LayoutBreaksAndWraps)
{
    struct SCase
    {
        const char16_t* text;
        f32 width;
        bool wrap;
        bool charWrap;
        s32 align;
        std::vector<std::u16string> lines;
    };
    // Every character is 10 wide: a node 35 wide takes three.
    const SCase cases[] = {
        {u"", 100, false, false, 1, {u""}},
        {u"A\r\nB", 100, false, false, 1, {u"A", u"B"}},
        {u"A\rB\nC", 100, false, false, 1, {u"A", u"B", u"C"}},
        // One space after a break is dropped, a second one stays.
        {u"A\n B", 100, false, false, 1, {u"A", u"B"}},
        {u"A\n  B", 100, false, false, 1, {u"A", u" B"}},
        {u"A\n", 100, false, false, 1, {u"A", u""}},
        // Without wrap the width does not matter.
        {u"abcdef", 35, false, false, 1, {u"abcdef"}},
        // A space break drops the space and goes on after it.
        {u"ab cd", 35, true, false, 1, {u"ab", u"cd"}},
        {u"ab cd ef", 65, true, false, 1, {u"ab cd", u"ef"}},
        // A word wider than the node stays whole.
        {u"abcdefgh", 35, true, false, 1, {u"abcdefgh"}},
        // A space at position 1 records no break.
        {u"a bcdef", 35, true, false, 1, {u"a bcdef"}},
        // Punctuation keeps its character at the end of the line.
        {u"ab-cd", 35, true, false, 1, {u"ab-", u"cd"}},
        {u"ab,cd", 35, true, false, 1, {u"ab,", u"cd"}},
        // Character wrap keeps the character at the break; the next line starts after it.
        {u"abcdef", 35, true, true, 1, {u"abc", u"def"}},
        // Hard breaks inside wrapped text.
        {u"ab\ncd ef", 55, true, false, 1, {u"ab", u"cd ef"}},
        // Centred and justified lines are trimmed.
        {u"  ab  \n cd", 100, false, false, 2, {u"ab", u"cd"}},
        {u" ab \t", 100, false, false, 4, {u"ab"}},
        {u" ab ", 100, false, false, 3, {u" ab "}},
    };
    CDictionary* dictionary = CEngineServices::instance().getDictionary();
    for (const SCase& c : cases)
    {
        dictionary->set("IsCharWrapOn", c.charWrap ? u"true" : u"false");
        layOut(c.text, c.width, c.wrap, c.align);
        EXPECT_EQ(linesOf(*node), c.lines)
            << toU16(SUiFixture::wide(c.text)).size() << " units, width " << c.width;
    }
}

TEST_F(TextNodeTest, PunctuationMarksComeFromTheDictionary)
{
    CDictionary* dictionary = CEngineServices::instance().getDictionary();
    dictionary->set("PunctuationMarks", u"!");
    layOut(u"ab-cd", 35, true);
    EXPECT_EQ(linesOf(*node), (std::vector<std::u16string>{u"ab-cd"}));
    layOut(u"ab!cd", 35, true);
    EXPECT_EQ(linesOf(*node), (std::vector<std::u16string>{u"ab!", u"cd"}));
}

TEST_F(TextNodeTest, LineBreakFlagsMarkOnlyLinesEndedByABreak)
{
    layOut(u"ab\ncd", 100, false);
    EXPECT_TRUE(node->getLineBreak(0));
    EXPECT_FALSE(node->getLineBreak(1));
    // The line that wraps at its space just before a line break was not ended by the break.
    layOut(u"ab cd\nef", 45, true);
    ASSERT_EQ(linesOf(*node), (std::vector<std::u16string>{u"ab", u"cd", u"ef"}));
    EXPECT_FALSE(node->getLineBreak(0));
    EXPECT_TRUE(node->getLineBreak(1));
}

TEST_F(TextNodeTest, PlacesGlyphsByAlignment)
{
    struct SCase
    {
        s32 hAlign;
        s32 vAlign;
        f32 x;
        f32 y;
    };
    // "ab" is 20 wide and 20 high in a node of 101 x 51.
    const SCase cases[] = {
        {1, 1, 0, 0},
        {2, 2, 41, 16},
        {3, 3, 81, 31},
        {7, 9, 0, 0},
    };
    for (const SCase& c : cases)
    {
        node->setBounds(core::CVector3d(101, 51, 0));
        node->setText(u"");
        node->setText(u"ab");
        node->setHAlign(c.hAlign);
        node->setVAlign(c.vAlign);
        ASSERT_EQ(node->getGlyphQuadCount(), 2u);
        EXPECT_EQ(glyphX(0), c.x) << c.hAlign;
        EXPECT_EQ(glyphX(1), c.x + 10);
        EXPECT_EQ(node->getGlyphQuad(0).vertices[0].y + 0.5f, c.y) << c.vAlign;
        EXPECT_EQ(node->getGlyphQuad(0).vertices[2].y - 0.5f, c.y + 20);
    }
    EXPECT_EQ(node->getLineWidth(0), 20.0f);
    EXPECT_EQ(node->getLineWidth(1), 0.0f);
    EXPECT_EQ(node->getTextWidth(), 20.0f);
}

TEST_F(TextNodeTest, QuadsCarryTexelCentredCoordinatesAndTheColour)
{
    node->setTintColor(core::CColor(0x80102030u));
    node->updateAbsoluteColor();
    node->setText(u"b");
    ASSERT_EQ(node->getGlyphQuadCount(), 1u);
    const video::SBatchQuad& quad = node->getGlyphQuad(0);
    // "b" is the second glyph of the page: 10..20 across, 0..20 down, on a 256 x 256 page.
    EXPECT_FLOAT_EQ(quad.vertices[0].u, 9.5f / 256);
    EXPECT_FLOAT_EQ(quad.vertices[0].v, -0.5f / 256);
    EXPECT_FLOAT_EQ(quad.vertices[2].u, 20.5f / 256);
    EXPECT_FLOAT_EQ(quad.vertices[2].v, 20.5f / 256);
    EXPECT_EQ(quad.vertices[1].x, 10.5f);
    for (const video::SQuadVertex& vertex : quad.vertices)
        EXPECT_EQ(vertex.color, 0x80102030u);
    EXPECT_EQ(quad.material->type, video::EMT_SPRITE_COLOR_MODULATE);
    EXPECT_EQ(quad.material->layers[0].wrapMode, 3);
    EXPECT_EQ(quad.material->lighting, 0);
    EXPECT_EQ(quad.material->layers[0].texture, font->getTexture(0)->texture);
    // A new colour reaches the quads without a new layout.
    node->setTintColor(core::CColor(0xFF00FF00u));
    node->updateAbsoluteColor();
    EXPECT_EQ(node->getGlyphQuad(0).vertices[3].color, 0xFF00FF00u);
}

TEST_F(TextNodeTest, JustifiedLinesShareTheFreeWidthAmongTheirSpaces)
{
    struct SCase
    {
        f32 width;
        f32 positions[4];
    };
    // "a b c d" is 70 wide; a free width of 10 gives gaps of 3, 3, 3 (one unit left over), a free
    // width of 11 gives 4, 4, 3.
    const SCase cases[] = {
        {80, {0, 23, 46, 69}},
        {81, {0, 24, 48, 71}},
    };
    for (const SCase& c : cases)
    {
        layOut(u"a b c d efghijkl", c.width, true, 4);
        ASSERT_EQ(linesOf(*node), (std::vector<std::u16string>{u"a b c d", u"efghijkl"}));
        for (u32 k = 0; k < 4; ++k)
            EXPECT_EQ(glyphX(2 * k), c.positions[k]) << c.width << " letter " << k;
    }
    // Never the last line, nor a line ended by a break.
    layOut(u"a b\nc d", 80, false, 4);
    EXPECT_EQ(glyphX(2), 20.0f);
    EXPECT_EQ(glyphX(5), 20.0f);
}

// Centred and right-aligned lines stand where the font's own measure of each line puts them:
// kerning pairs, the node's extra spacing, a character above 127 and one the font lacks (drawn as
// its space) included, on lines wrapped and trimmed.
TEST_F(TextNodeTest, AlignedLinesStandWhereTheFontsMeasureOfThemPutsThem)
{
    safeDrop(font);
    font =
        fixture.loadFont(u"fonts/kerned.kfnt",
                         gridFontDescription("<c i=\"0\" c=\"\xC3\xA9\" r=\"0;40;7;60\" b=\"1;0\" a=\"2;0\"/>"
                                             "<k c=\"ab\" k=\"-3\"/><k c=\"\xC3\xA9"
                                             "b\" k=\"2\"/>"));
    ASSERT_NE(font, nullptr);
    node->setFont(font);
    node->setKerning(core::CVector2d(1, 0));
    for (s32 align : {2, 3})
    {
        SCOPED_TRACE(align);
        layOut(u"  abab \u00e9b z\u4e2dq, ab ab\nab \u00e9", 61, true, align);
        ASSERT_GE(node->getLineCount(), 3u);
        for (u32 j = 0; j < node->getLineCount(); ++j)
        {
            const f32 space = 61 - font->getTextDimension(node->getLine(j), node->getKerning()).x;
            EXPECT_EQ(node->getLineX(j), std::floor((align == 2 ? space * 0.5f : space) + 0.5f))
                << toU16(node->getLine(j)).size();
        }
    }
}

TEST_F(TextNodeTest, GlyphsOfAPageThatCannotBeDrawnAreSkipped)
{
    // "x" lies on a page that did not load: no quad and no advance.
    node->setBounds(core::CVector3d(100, 100, 0));
    node->setText(u"axb");
    ASSERT_EQ(node->getGlyphQuadCount(), 2u);
    EXPECT_EQ(glyphX(1), 10.0f);
    EXPECT_EQ(node->getLineWidth(0), 20.0f);

    // The caret helpers still address characters: "x" is an empty place at the pen between "a"
    // and "b", and "b" keeps its own rectangle.
    const core::CRect<f32> x = node->getGlyphRectAt(0, 1);
    EXPECT_EQ(x.x1, 9.5f);
    EXPECT_EQ(x.x2, 10.5f);
    EXPECT_EQ(node->getGlyphRectAt(0, 2).x1, 9.5f);
    EXPECT_EQ(node->getGlyphRectAt(0, 2).x2, 20.5f);
    s32 line = -9;
    s32 character = -9;
    EXPECT_EQ(node->findGlyphAt(core::CVector2d(16, 50), line, character), 3);
    EXPECT_EQ(character, 2);
    EXPECT_EQ(node->findGlyphAt(core::CVector2d(12, 50), line, character), 2);
    EXPECT_EQ(character, 1);
}

TEST_F(TextNodeTest, SettersLayOutWhenTheyShouldAndOnlyThen)
{
    layOut(u"ab cd", 35, true);
    ASSERT_EQ(node->getLineCount(), 2u);
    // The same text again is no change, though the width changed meanwhile.
    node->setBounds(core::CVector3d(1000, 100, 0));
    node->setText(u"ab cd");
    EXPECT_EQ(node->getLineCount(), 2u);
    node->setText(u"ab cd ");
    EXPECT_EQ(node->getLineCount(), 1u);

    // An alignment set after the text places again without trimming.
    node->setText(u"  ab");
    node->setHAlign(2);
    EXPECT_EQ(toU16(node->getLine(0)), u"  ab");
    node->setText(u" ab");
    EXPECT_EQ(toU16(node->getLine(0)), u"ab");

    // The font scale scales every advance.
    node->setHAlign(1);
    node->setFontScale(2.0f);
    EXPECT_EQ(glyphX(1), 20.0f);
    node->setKerning(core::CVector2d(1, 0));
    EXPECT_EQ(glyphX(1), 22.0f);
}

TEST_F(TextNodeTest, ExpandsKeysThroughTheDictionary)
{
    CEngineServices::instance().getDictionary()->set("Hello", u"Hi there");
    node->setText(u"%Hello%!");
    EXPECT_EQ(toU16(node->getText()), u"%Hello%!");
    EXPECT_EQ(toU16(node->getDisplayText()), u"Hi there!");
    EXPECT_EQ(node->getGlyphQuadCount(), 9u);
}

TEST_F(TextNodeTest, LineOriginsAndHeight)
{
    node->setBounds(core::CVector3d(100, 100, 0));
    node->setKerning(core::CVector2d(0, 5));
    node->setText(u"a\nb\nc");
    node->setVAlign(2);
    // Block: 20 + 2 * 25 = 70, centred in 100.
    EXPECT_EQ(node->getLineY(0), 15.0f);
    EXPECT_EQ(node->getLineY(2), 65.0f);
    EXPECT_EQ(node->getLineY(7), 15.0f);
    EXPECT_EQ(node->getTextHeight(), 75.0f);
    node->setFont(nullptr);
    EXPECT_EQ(node->getGlyphQuadCount(), 0u);
    EXPECT_EQ(node->getLineCount(), 3u);
    EXPECT_EQ(node->getTextHeight(), 15.0f);
}

TEST_F(TextNodeTest, CaretHelpersFindGlyphsAndPlaces)
{
    // Two lines of 20 in a node 100 high: the block counts as centred, from 30 to 70.
    node->setBounds(core::CVector3d(200, 100, 0));
    node->setText(u"abc\nde");
    struct SCase
    {
        f32 x;
        f32 y;
        s32 quad;
        s32 line;
        s32 character;
    };
    const SCase cases[] = {
        {0, 10, -1, 0, -1}, // above the text
        {3, 35, 0, 0, -1},  // before the centre of "a"
        {6, 35, 1, 0, 0},   // past the centre of "a"
        {100, 35, 3, 0, 2}, // past the end of the first line
        {3, 55, 3, 1, -1},  // second line: its quads follow the first line's three
        {12, 55, 4, 1, 0},  {16, 55, 5, 1, 1}, {5, 95, 5, 1, 1}, // below the text
    };
    for (const SCase& c : cases)
    {
        s32 line = -9;
        s32 character = -9;
        EXPECT_EQ(node->findGlyphAt(core::CVector2d(c.x, c.y), line, character), c.quad) << c.x << "," << c.y;
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(character, c.character);
    }
    EXPECT_EQ(node->getGlyphRectAt(0, 1).x1, 9.5f);
    // The first character of the second line is "d", at the line's start.
    EXPECT_EQ(node->getGlyphRectAt(1, 0).x1, -0.5f);
    EXPECT_EQ(node->getGlyphRectAt(1, 1).x1, 9.5f);
    // Past the quads: an empty rectangle at the first line's origin.
    const core::CRect<f32> none = node->getGlyphRect(99);
    EXPECT_EQ(none.x1, none.x2);
    EXPECT_EQ(none.y1, node->getLineY(0));
}

TEST_F(TextNodeTest, EditsInLaidOutPlaces)
{
    node->setText(u"ab\r\ncd");
    node->insertChar(u'x', 1, 1);
    EXPECT_EQ(toU16(node->getText()), u"ab\r\ncxd");
    node->insertChar(u'y', 0, 0);
    EXPECT_EQ(toU16(node->getText()), u"yab\r\ncxd");
    node->insertChar(u'z', 1, 3);
    EXPECT_EQ(toU16(node->getText()), u"yab\r\ncxdz");
    node->insertChar(u'q', 1, 9);
    EXPECT_EQ(toU16(node->getText()), u"yab\r\ncxdz");
    // A CR LF pair goes at once; past the end nothing happens.
    node->deleteChar(0, 3);
    EXPECT_EQ(toU16(node->getText()), u"yabcxdz");
    node->deleteChar(0, 7);
    EXPECT_EQ(toU16(node->getText()), u"yabcxdz");
    EXPECT_EQ(node->getLineCount(), 1u);
}

// The characters the layout drops (the space at a wrap, one space after a break, blanks trimmed
// off centred lines) keep their places in the text: an edit at a shown place lands there.
TEST_F(TextNodeTest, EditsLandOnTheShownCharacterAcrossDroppedOnes)
{
    struct SCase
    {
        const char16_t* text;
        f32 width;
        bool wrap;
        s32 align;
        bool insert;
        u32 line;
        u32 position;
        const char16_t* expected;
    };
    const SCase cases[] = {
        // "ab" / "cd": the space at the wrap is hidden.
        {u"ab cd", 35, true, 1, false, 1, 0, u"ab d"},
        {u"ab cd", 35, true, 1, true, 1, 0, u"ab Xcd"},
        {u"ab cd", 35, true, 1, true, 0, 2, u"abX cd"},
        // Two wraps: both hidden spaces count.
        {u"ab cd ef", 35, true, 1, false, 2, 1, u"ab cd e"},
        // "A" / "B": the space after the break is hidden.
        {u"A\n B", 100, false, 1, false, 1, 0, u"A\n "},
        {u"A\r\n BC", 100, false, 1, true, 1, 1, u"A\r\n BXC"},
        // Centred and justified lines lose their blanks at both ends.
        {u" ab", 100, false, 2, false, 0, 0, u" b"},
        {u"  ab \n cd", 100, false, 2, false, 1, 1, u"  ab \n c"},
        {u"ab \n  cd", 100, false, 4, true, 1, 0, u"ab \n  Xcd"},
    };
    for (const SCase& c : cases)
    {
        layOut(c.text, c.width, c.wrap, c.align);
        if (c.insert)
            node->insertChar(u'X', c.line, c.position);
        else
            node->deleteChar(c.line, c.position);
        EXPECT_EQ(toU16(node->getText()), std::u16string(c.expected))
            << toU16(SUiFixture::wide(c.text)).size() << " units, line " << c.line << " place " << c.position;
    }

    // And back: the caret before a character of the text stands at its shown place; one among
    // the dropped characters goes to the next line's start.
    layOut(u"ab cd", 35, true);
    const struct
    {
        u32 index;
        s32 line;
        s32 character;
    } places[] = {{0, 0, -1}, {2, 0, 1}, {3, 1, -1}, {4, 1, 0}, {5, 1, 1}, {9, 1, 1}};
    for (const auto& place : places)
    {
        s32 line = -9;
        s32 character = -9;
        node->placeOfTextIndex(place.index, line, character);
        EXPECT_EQ(line, place.line) << place.index;
        EXPECT_EQ(character, place.character) << place.index;
        if (place.index <= 5)
            EXPECT_EQ(node->textIndexOf(static_cast<u32>(line), static_cast<u32>(character + 1)),
                      place.index);
    }
}

// Expanded key references change only the middle of the shown text: edits in its unchanged ends
// land in the raw text, and an edit inside an expansion changes nothing.
TEST_F(TextNodeTest, EditsAroundAnExpandedKeyLandInTheRawText)
{
    CEngineServices::instance().getDictionary()->set("k", u"LONG");
    node->setText(u"a%k%b");
    ASSERT_EQ(toU16(node->getLine(0)), u"aLONGb");
    node->insertChar(u'X', 0, 5);
    EXPECT_EQ(toU16(node->getText()), u"a%k%Xb");
    node->deleteChar(0, 2);
    EXPECT_EQ(toU16(node->getText()), u"a%k%Xb");
    node->deleteChar(0, 0);
    EXPECT_EQ(toU16(node->getText()), u"%k%Xb");

    // A literal node shows its text as it stands.
    node->setLiteral(true);
    EXPECT_EQ(toU16(node->getLine(0)), u"%k%Xb");
    node->deleteChar(0, 1);
    EXPECT_EQ(toU16(node->getText()), u"%%Xb");
}

TEST_F(TextNodeTest, PropertiesRoundTripThroughACollection)
{
    node->setKerning(core::CVector2d(1, 2));
    node->setFontScale(1.5f);
    node->setHAlign(4);
    node->setWordWrap(true);
    node->setText(u"hello");
    SHeld<CPropertyCollection> written(new CPropertyCollection(fixture.manager));
    node->serialize(written.get());
    EXPECT_EQ(toU16(written->getStringW("Text")), u"hello");
    EXPECT_EQ(written->getInt("TextHAlign"), 4);
    EXPECT_FALSE(written->has("TextVAlign"));
    EXPECT_EQ(toU16(written->getStringW("Font")), u"fonts/grid.kfnt");

    SHeld<CTextNode> copy(
        new CTextNode(content::SContentKey(fixture.manager, core::CStringW()), nullptr, nullptr));
    copy->deserialize(written.get());
    EXPECT_EQ(copy->getFont(), font);
    EXPECT_EQ(copy->getFontScale(), 1.5f);
    EXPECT_TRUE(copy->getWordWrap());
    EXPECT_EQ(copy->getGlyphQuadCount(), 5u);

    // Defaults are not written.
    SHeld<CTextNode> plain(new CTextNode(content::SContentKey(), nullptr, nullptr));
    SHeld<CPropertyCollection> none(new CPropertyCollection());
    plain->serialize(none.get());
    EXPECT_EQ(none->getCount(), 0u);

    // The accessors: "Text" takes the text of any value, "Font" of the wrong type sets none.
    const PropertyAccessorTable& table = copy->getPropertyAccessors();
    for (u32 i = 0; i < table.size(); ++i)
    {
        if (table[i].name == "Text")
            table[i].setter(copy.get(), makePropertyData(42));
        if (table[i].name == "Font")
            table[i].setter(copy.get(), makePropertyData(1.0f));
    }
    EXPECT_EQ(toU16(copy->getText()), u"42");
    EXPECT_EQ(copy->getFont(), nullptr);
}

TEST_F(TextNodeTest, RendersItsQuadsOnWholePixelsAndClips)
{
    node->setPosition(core::CVector3d(10.4f, 20.6f, 3.0f));
    node->setText(u"ab");
    scene::RenderList list;
    node->collectRenderables(list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].depth, 3.0f);

    const core::CRect<f32> clip(12, 22, 40, 60);
    node->render(fixture.driver, const_cast<core::CRect<f32>*>(&clip));
    ASSERT_EQ(fixture.driver->draws.size(), 1u);
    const CRecordingDriver::SDraw& draw = fixture.driver->draws[0];
    EXPECT_EQ(draw.primitiveCount, 4u);
    // Drawn on whole pixels, at no depth: (10.4, 20.6, 3) becomes (10, 21, 0).
    EXPECT_EQ(draw.world[12], 10.0f);
    EXPECT_EQ(draw.world[13], 21.0f);
    EXPECT_EQ(draw.world[14], 0.0f);
    // The clip rectangle in node space, (2, 1) to (30, 39), bounds four planes, each keeping the
    // side its normal points to: below the top, above the bottom, right of the left edge, left
    // of the right edge.
    struct SPlaneCase
    {
        u32 index;
        f32 a, b, d;
    };
    const SPlaneCase planes[] = {{0, 0, 1, -1}, {1, 0, -1, 39}, {2, 1, 0, -2}, {3, -1, 0, 30}};
    ASSERT_EQ(draw.clipPlanes.size(), 4u);
    for (const SPlaneCase& plane : planes)
    {
        const video::SPlane& drawn = draw.clipPlanes[plane.index].second;
        EXPECT_EQ(draw.clipPlanes[plane.index].first, plane.index);
        EXPECT_FLOAT_EQ(drawn.a, plane.a) << plane.index;
        EXPECT_FLOAT_EQ(drawn.b, plane.b) << plane.index;
        EXPECT_FLOAT_EQ(drawn.c, 0.0f) << plane.index;
        EXPECT_FLOAT_EQ(drawn.d, plane.d) << plane.index;
    }
    // Afterwards the world transformation is the identity again and no plane clips.
    EXPECT_TRUE(fixture.driver->getTransform(video::ETS_WORLD).checkIdentity());
    for (const CRecordingDriver::SClipPlane& plane : fixture.driver->clipPlanes)
        EXPECT_FALSE(plane.enabled);

    // Without a clip rectangle nothing is clipped.
    node->render(fixture.driver, nullptr);
    ASSERT_EQ(fixture.driver->draws.size(), 2u);
    EXPECT_TRUE(fixture.driver->draws[1].clipPlanes.empty());

    // No render entry for an empty text, a transparent node or no font.
    const struct
    {
        const char16_t* text;
        u32 colour;
        bool font;
    } hidden[] = {{u"", 0xFFFFFFFFu, true}, {u"ab", 0x00FFFFFFu, true}, {u"ab", 0xFFFFFFFFu, false}};
    for (const auto& c : hidden)
    {
        node->setText(c.text);
        node->setTintColor(core::CColor(c.colour));
        node->updateAbsoluteColor();
        node->setFont(c.font ? font : nullptr);
        list.clear();
        node->collectRenderables(list);
        EXPECT_EQ(list.size(), 0u) << c.colour << " " << c.font;
    }
}

// Event 44 reloads fonts: text nodes that shared one font share the one reloaded font, read once.
TEST_F(TextNodeTest, AFontReloadReadsASharedFontOnceForAllItsNodes)
{
    class CReloadEvent : public CEvent
    {
    public:
        CReloadEvent() : CEvent(32) {}
        s32 getTypeId() const override { return 44; }
    };
    SHeld<scene::CBaseNode> root(
        new scene::CBaseNode(content::SContentKey(fixture.manager, core::CStringW()), nullptr, nullptr));
    std::vector<CTextNode*> texts;
    for (int i = 0; i < 3; ++i)
    {
        auto* text =
            new CTextNode(content::SContentKey(fixture.manager, core::CStringW()), root.get(), nullptr);
        text->setFont(font);
        text->setText(u"ab");
        texts.push_back(text);
        text->release();
    }
    fixture.files->opened.clear();

    SHeld<CEvent> reload(new CReloadEvent());
    root->dispatch(EVENT_PHASE_SELF_THEN_CHILDREN, reload.get());
    node->onEvent(reload.get());

    content::CFont* reloaded = texts[0]->getFont();
    ASSERT_NE(reloaded, nullptr);
    EXPECT_NE(reloaded, font);
    for (CTextNode* text : texts)
    {
        EXPECT_EQ(text->getFont(), reloaded);
        EXPECT_EQ(text->getGlyphQuadCount(), 2u);
    }
    EXPECT_EQ(node->getFont(), reloaded);
    EXPECT_EQ(fixture.manager->findCached(content::ECT_FONT, reloaded->getContentKey()), reloaded);
    EXPECT_EQ(std::count(fixture.files->opened.begin(), fixture.files->opened.end(), u"fonts/grid.kfnt"), 1);

    // The next reload reads it once more.
    fixture.files->opened.clear();
    root->dispatch(EVENT_PHASE_SELF_THEN_CHILDREN, reload.get());
    EXPECT_NE(texts[0]->getFont(), reloaded);
    EXPECT_EQ(texts[2]->getFont(), texts[0]->getFont());
    EXPECT_EQ(std::count(fixture.files->opened.begin(), fixture.files->opened.end(), u"fonts/grid.kfnt"), 1);
}

TEST_F(TextNodeTest, CopiesAndClones)
{
    node->setHAlign(3);
    node->setText(u"abc");
    SHeld<scene::CBaseNode> copy(node->clone(nullptr, nullptr));
    CTextNode* text = scene::nodeCast<CTextNode>(copy.get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getFont(), font);
    EXPECT_EQ(text->getHAlign(), 3);
    EXPECT_EQ(text->getGlyphQuadCount(), 3u);
    EXPECT_EQ(toU16(text->getClassName()), u"TextNode");
    EXPECT_TRUE(text->isKindOf(2));
    EXPECT_TRUE(text->isKindOf(0));
    EXPECT_FALSE(text->isKindOf(3));
}

} // namespace
} // namespace krv::test
