/*
 * Breaks a text into lines, places each character as a textured quad, draws the quads and maps
 * caret places back to the text for editing. The raw text goes through expandText to the displayed
 * text, layoutText cuts that into lines, and placeLines makes the quads, character rectangles and
 * line widths that drawing and the caret helpers read; each step needs the result of the one
 * before. Quads point into the page materials and the draw list points at the quads, so both go
 * before the materials do. Edits change the raw text, while lines hold displayed characters, so
 * shownToRaw and rawToShown convert the indexes.
 */
#include "engine/ui/TextNode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/content/ContentManager.h"
#include "engine/content/Dictionary.h"
#include "engine/core/EngineServices.h"
#include "engine/ui/BitmapFont.h"
#include "engine/ui/UiNodeSupport.h"
#include "engine/video/AtlasTexture.h"
#include "engine/video/Texture.h"
#include "engine/video/TextureContent.h"
#include "engine/video/VideoDriver.h"

namespace krv::scene
{

namespace
{

constexpr wchar CR = 13;
constexpr wchar LF = 10;
constexpr wchar SPACE = 32;
constexpr wchar TAB = 9;

// Halves round up on both sides of zero: 2.5 gives 3 and -2.5 gives -2. Positions that move in
// equal steps therefore stay evenly spaced across zero, which std::round, taking halves away from
// zero, would not keep.
f32 roundToPixel(f32 value)
{
    return std::floor(value + 0.5f);
}

// The page texture of a glyph when it can be drawn: the page exists, has an image texture and that
// one a driver texture.
content::CTextureContent* drawablePage(const content::CFont* font, const content::SFontGlyph& glyph)
{
    // A negative index names no page, and the unsigned cast below would turn it into a huge one.
    if (glyph.textureIndex < 0)
    {
        return nullptr;
    }
    const SAtlasTexture* page = font->getTexture(static_cast<u32>(glyph.textureIndex));
    if (page == nullptr || page->texture == nullptr || page->texture->texture == nullptr)
    {
        return nullptr;
    }
    return page->texture;
}

// May be null: expandText then shows the raw text, and layoutText has no punctuation marks or
// character wrap to break at.
CDictionary* dictionary()
{
    return CEngineServices::instance().getDictionary();
}

} // namespace

CTextNode::CTextNode(const content::SContentKey& key, CBaseNode* parent, CSceneManager* sceneManager)
    : CBaseNode(key, parent, sceneManager)
{
    // A template: placeLines copies it for each glyph page and sets that page's texture in the
    // copy.
    m_material = makeSpriteMaterial();
    // Glyph quads reach half a texel past their glyph: the page's border colour lies beyond it.
    m_material.layers[0].wrapMode = 3;
    m_lines.pushBack(core::CStringW());
    m_lineStarts.pushBack(0);
    m_lineBreaks.pushBack(false);
}

CTextNode::~CTextNode()
{
    safeDrop(m_font);
    m_pageMaterials.clear();
}

const core::CStringW& CTextNode::getClassName() const
{
    static const core::CStringW name(u"TextNode");
    return name;
}

CBaseNode* CTextNode::clone(CBaseNode* parent, CSceneManager* sceneManager)
{
    return cloneAs<CTextNode>(parent, sceneManager);
}

// ---- Setters ----

void CTextNode::expandText()
{
    // Literal text skips the dictionary, so it is shown exactly as it was set.
    CDictionary* words = m_literal ? nullptr : dictionary();
    m_displayText = words != nullptr ? words->expand(m_text) : m_text;
}

void CTextNode::setLiteral(bool literal)
{
    if (literal == m_literal)
    {
        return;
    }
    m_literal = literal;
    edited();
}

// Runs all three steps after a change to the raw text or to the way it is expanded. Unlike setText
// it does not compare texts first.
void CTextNode::edited()
{
    expandText();
    layoutText();
    placeLines();
}

void CTextNode::setText(const core::CStringW& text)
{
    // An equal text is skipped even if the dictionary has changed meanwhile; OnEventSceneId44 is
    // what expands the same text again.
    if (text == m_text)
    {
        return;
    }
    m_text = text;
    expandText();
    layoutText();
    placeLines();
}

void CTextNode::setFont(content::CFont* font)
{
    if (font == m_font)
    {
        return;
    }
    // The node holds one reference to its font, taken here and given back by the next setFont, by
    // copyFrom or by the destructor. Null is allowed: the text still has lines then, but no quads.
    IReferenceCounted::addReferenceIfNotNull(font);
    safeDrop(m_font);
    m_font = font;
    // The quads point into the page materials: they go first.
    m_glyphQuads.clear();
    m_drawList.clear();
    m_pageMaterials.clear();
    layoutText();
    placeLines();
}

void CTextNode::setFontByName(const core::CStringW& path)
{
    content::CContentManager* manager = getContentKey().contentManager;
    content::IContentObject* loaded =
        manager != nullptr ? manager->getContent(content::ECT_FONT, path, true) : nullptr;
    // An object of another type must not reach the cast below. Its reference is given back and the
    // name counts as not found, which leaves the node without a font.
    if (loaded != nullptr && loaded->getContentType() != content::ECT_FONT)
    {
        loaded->release();
        loaded = nullptr;
    }
    setFont(static_cast<content::CFont*>(loaded));
    // setFont took a reference of its own, so the one that came with getContent is given back.
    safeDrop(loaded);
}

core::CStringW CTextNode::getFontName() const
{
    return m_font != nullptr ? m_font->getContentKey().getName() : core::CStringW();
}

void CTextNode::setFontScale(f32 scale)
{
    m_fontScale = scale;
    layoutText();
    placeLines();
}

void CTextNode::setKerning(const core::CVector2d& kerning)
{
    m_kerning = kerning;
    layoutText();
    placeLines();
}

void CTextNode::setWordWrap(bool wordWrap)
{
    m_wordWrap = wordWrap;
    layoutText();
    placeLines();
}

void CTextNode::setHAlign(s32 align)
{
    m_hAlign = align;
    placeLines();
}

void CTextNode::setVAlign(s32 align)
{
    m_vAlign = align;
    placeLines();
}

// ---- Layout ----

void CTextNode::layoutText()
{
    // The three arrays grow together, and their last entries belong to the line being built. With
    // the first line made before the loop, an empty text still has one empty line, and a text that
    // ends in a line feed gets an empty last line.
    m_lines.clear();
    m_lineStarts.clear();
    m_lineBreaks.clear();
    m_lines.pushBack(core::CStringW());
    m_lineStarts.pushBack(0);
    m_lineBreaks.pushBack(false);

    bool charWrap = false;
    core::CStringW punctuation;
    if (CDictionary* words = dictionary())
    {
        charWrap = words->lookup("IsCharWrapOn") == u"true";
        punctuation = words->lookup("PunctuationMarks");
        // A lookup that returns the key itself between percent signs counts as no entry, and the
        // default marks stand in.
        if (punctuation == u"%PunctuationMarks%")
        {
            punctuation = u"-.,;:!?";
        }
    }

    const wchar* text = m_displayText.cStr();
    const u32 length = m_displayText.length();
    // One glyph lookup a character: everything after reads the index.
    m_glyphFont = m_font;
    // The indexes match m_displayText character by character and are valid for this font alone.
    // m_glyphFont records the font, so glyphOfShown can tell when they no longer fit.
    m_glyphIndices.setUsed(m_font != nullptr ? length : 0);
    if (m_font != nullptr)
    {
        // Text repeats a few characters many times: each one below 128 is looked up in the font
        // once a layout.
        constexpr s32 UNKNOWN = -2;
        s32 known[128];
        std::fill(known, known + 128, UNKNOWN);
        for (u32 k = 0; k < length; ++k)
        {
            const wchar c = text[k];
            if (c >= 128)
            {
                m_glyphIndices[k] = m_font->getGlyphIndex(c);
                continue;
            }
            if (known[c] == UNKNOWN)
            {
                known[c] = m_font->getGlyphIndex(c);
            }
            m_glyphIndices[k] = known[c];
        }
    }
    const f32 globalKerningX = m_font != nullptr ? m_font->getGlobalKerning().x : 0.0f;
    // The punctuation marks below 128 as bits, the others found in the string.
    u64 marks[2] = {0, 0};
    bool marksAbove = false;
    for (u32 k = 0; k < punctuation.length(); ++k)
    {
        const wchar mark = punctuation.cStr()[k];
        if (mark < 128)
        {
            // The upper part of the code picks the word and the low six bits pick the bit: a comma
            // (44) is bit 44 of word 0, and a vertical bar (124) is bit 60 of word 1.
            marks[mark >> 6] |= u64(1) << (mark & 63);
        }
        else
        {
            marksAbove = true;
        }
    }
    const auto isPunctuation = [&](wchar c)
    {
        if (c < 128)
        {
            return (marks[c >> 6] >> (c & 63) & 1) != 0;
        }
        return marksAbove && punctuation.find(c) >= 0;
    };
    const f32 width = getBounds().x;
    // Wrapping needs glyph widths, so without a font a line ends at CR or LF alone.
    const bool wrap = m_wordWrap && m_font != nullptr;
    f32 pen = 0.0f;
    // The length to cut the line back to, less one; 0 records no break.
    s32 cut = 0;
    // The text index of the recorded break character, where reading resumes after a wrap.
    u32 breakAt = 0;
    // The current line is always the run of lineLength characters of the text from lineStart: it
    // is copied out when it ends.
    u32 lineStart = 0;
    u32 lineLength = 0;
    u32 i = 0;
    while (i < length)
    {
        const wchar c = text[i];
        bool isBreak = false;
        if (c == CR)
        {
            isBreak = true;
            // A CR LF pair is one break.
            if (i + 1 < length && text[i + 1] == LF)
            {
                ++i;
            }
        }
        else if (c == LF)
        {
            isBreak = true;
        }

        bool newLine = isBreak;
        if (wrap)
        {
            // The character's width with its margins and the global spacing, as the font's
            // getCharDimension counts it.
            const content::SFontGlyph& glyph = m_font->getGlyphAt(m_glyphIndices[i]);
            pen +=
                (m_kerning.x + (glyph.width + glyph.after.x + glyph.before.x + globalKerningX)) * m_fontScale;
            // Without a recorded break a long word runs on past the width. The first space or mark
            // after it records a break, and the next character then wraps there.
            if (pen > width && cut != 0)
            {
                // Back to the recorded break; the line ends there, not at a break character.
                isBreak = false;
                newLine = true;
                if (static_cast<s32>(lineLength) > cut + 1)
                {
                    // In "ab cd" the space at index 2 records cut 1 and breakAt 2. If "d" is the
                    // first to run over, lineLength is 4 and goes back to 2, so the line is "ab";
                    // i returns to 2, and the next line starts at 3.
                    lineLength = static_cast<u32>(cut + 1);
                }
                // What follows the break is read a second time for the next line. That includes a
                // CR or LF which itself ran over the width: it gets its turn again there.
                i = breakAt;
            }
            else if (!isBreak)
            {
                if (c == SPACE)
                {
                    // The space is left out of the line it ends, so the value is one less than for
                    // a mark.
                    cut = static_cast<s32>(lineLength) - 1;
                    breakAt = i;
                }
                else if (charWrap || (c != 0 && isPunctuation(c)))
                {
                    // The mark stays on its line: in "a,bc" the comma at index 1 stores 1, and a
                    // cut there keeps two characters. With charWrap other characters do the same.
                    // The first character of a line stores 0, which is no break.
                    cut = static_cast<s32>(lineLength);
                    breakAt = i;
                }
            }
        }

        if (!newLine)
        {
            ++lineLength;
            ++i;
            continue;
        }
        m_lines.getLast() = m_displayText.subString(lineStart, static_cast<s32>(lineLength));
        // The flag marks a line that really ended at a CR or LF; a line wrapped at a recorded break
        // just before one does not count as ended by it.
        m_lineBreaks.getLast() = isBreak;
        m_lines.pushBack(core::CStringW());
        m_lineBreaks.pushBack(false);
        pen = 0.0f;
        cut = 0;
        // One space after a break is dropped.
        if (i + 1 < length && text[i + 1] == SPACE)
        {
            ++i;
        }
        ++i;
        lineStart = i;
        lineLength = 0;
        // Starts are indexes into m_displayText past the dropped characters: "ab cd" wrapped at
        // its space has the starts 0 and 3, though its lines hold only four characters. Line
        // lengths alone therefore cannot give a text index.
        m_lineStarts.pushBack(lineStart);
    }
    if (lineLength > 0)
    {
        m_lines.getLast() = m_displayText.subString(lineStart, static_cast<s32>(lineLength));
    }

    // Blanks at the ends of a line would shift its centre or take a share of the justified gaps.
    if (m_hAlign == 2 || m_hAlign == 4)
    {
        for (u32 j = 0; j < m_lines.size(); ++j)
        {
            // The line now starts past the blanks trimmed off its front.
            const wchar* units = m_lines[j].cStr();
            const u32 count = m_lines[j].length();
            u32 lead = 0;
            while (lead < count &&
                   (units[lead] == SPACE || units[lead] == TAB || units[lead] == CR || units[lead] == LF))
            {
                ++lead;
            }
            // Two spaces before "ab" move the start by 2, so start plus position still meets the
            // right character in glyphOfShown and textIndexOf. A line of nothing but blanks moves
            // to its own end.
            m_lineStarts[j] += lead;
            m_lines[j].trim();
        }
    }
}

// ---- Line origins ----

f32 CTextNode::lineHeight() const
{
    return m_font != nullptr ? m_font->getMaxHeight() * m_fontScale : 0.0f;
}

f32 CTextNode::lineGap() const
{
    if (m_font == nullptr)
    {
        return m_kerning.y;
    }
    return m_fontScale * (m_kerning.y + m_font->getGlobalKerning().y);
}

inline const content::SFontGlyph& CTextNode::glyphOfShown(u32 shown, wchar character) const
{
    // The stored index holds if it came from the current font and the same character still stands
    // at that place; otherwise the font is asked again. m_font must not be null.
    if (m_glyphFont == m_font && shown < m_glyphIndices.size() && m_displayText.cStr()[shown] == character)
    {
        return m_font->getGlyphAt(m_glyphIndices[shown]);
    }
    return m_font->getGlyph(character);
}

// The result is unscaled, so callers multiply it by m_fontScale; a font and a valid line are
// required. Two glyphs 10 wide without margins, with a spacing of 1 and a pair kerning of -2, add
// up to 11 - 2 + 11 = 20, and taking off the last spacing leaves 19.
f32 CTextNode::lineTextWidth(u32 line, f32 extraX) const
{
    const core::CStringW& text = m_lines[line];
    const wchar* units = text.cStr();
    const u32 length = text.length();
    const u32 start = m_lineStarts[line];
    const f32 spacingX = m_font->getGlobalKerning().x + extraX;
    f32 sum = 0.0f;
    for (u32 p = 0; p < length; ++p)
    {
        const wchar c = units[p];
        if (c == CR || c == LF)
        {
            // Lines hold no breaks; the font measures one that did line by line.
            return m_font->getTextDimension(text, core::CVector2d(extraX, 0.0f)).x;
        }
        const content::SFontGlyph& glyph = glyphOfShown(start + p, c);
        sum += glyph.before.x + glyph.width + glyph.after.x + spacingX;
        if (p + 1 < length)
        {
            sum += static_cast<f32>(m_font->getPairKerning(c, units[p + 1]));
        }
    }
    if (length > 0)
    {
        // The last character is followed by no spacing.
        sum -= spacingX;
    }
    return sum > 0.0f ? sum : 0.0f;
}

f32 CTextNode::getLineY(u32 line) const
{
    const u32 count = m_lines.size();
    const f32 height = lineHeight();
    const f32 advance = height + lineGap();
    const f32 block = count > 1 ? height + static_cast<f32>(count - 1) * advance : height;
    const f32 space = getBounds().y - block;
    f32 top = 0.0f;
    if (m_vAlign == 2)
    {
        top = space * 0.5f;
    }
    else if (m_vAlign == 3)
    {
        top = space;
    }
    if (line < count)
    {
        return roundToPixel(top + static_cast<f32>(line) * advance);
    }
    // A line past the last one gets the top of the block.
    return roundToPixel(top);
}

f32 CTextNode::getLineX(u32 line) const
{
    // Only centred and right-aligned lines move by their width.
    f32 width = 0.0f;
    if ((m_hAlign == 2 || m_hAlign == 3) && m_font != nullptr && line < m_lines.size())
    {
        width = m_fontScale * lineTextWidth(line, m_kerning.x);
    }
    const f32 space = getBounds().x - width;
    // Other alignments, the justified one (4) included, start at the left edge.
    f32 x = 0.0f;
    if (m_hAlign == 2)
    {
        x = space * 0.5f;
    }
    else if (m_hAlign == 3)
    {
        x = space;
    }
    return roundToPixel(x);
}

f32 CTextNode::getLineWidth(u32 line) const
{
    return line < m_lineWidths.size() ? m_lineWidths[line] : 0.0f;
}

f32 CTextNode::getTextHeight() const
{
    // Counts a gap below the last line too, unlike the block in getLineY.
    return static_cast<f32>(m_lines.size()) * (lineHeight() + lineGap());
}

// ---- Placement ----

void CTextNode::placeLines()
{
    // What was made from the old lines goes, but the page materials stay, so a page met again
    // keeps its material.
    m_glyphQuads.clear();
    m_drawList.clear();
    m_lineWidths.clear();
    m_charRects.clear();
    if (m_font == nullptr)
    {
        return;
    }
    m_textWidth = 0.0f;
    const f32 scale = m_fontScale;
    const f32 advance = lineHeight() + lineGap();
    const f32 baseline = m_font->getGlobalBaseline();
    const f32 globalKerningX = m_font->getGlobalKerning().x;
    const u32 colour = getAbsoluteColor().color;
    const f32 nodeWidth = getBounds().x;
    f32 y = getLineY(0);
    core::CArray<f32> gaps;
    // A quad and a rectangle at most for each character of the lines.
    u32 characters = 0;
    for (u32 j = 0; j < m_lines.size(); ++j)
    {
        characters += m_lines[j].length();
    }
    if (m_glyphQuads.allocatedSize() < characters)
    {
        // Room is made before the data pointers are taken below, since a reallocation would leave
        // them dangling. Reserving for the whole displayed text spares another one when trimmed
        // lines grow back.
        m_glyphQuads.reallocate(std::max(characters, m_displayText.length()));
    }
    if (m_charRects.allocatedSize() < characters)
    {
        m_charRects.reallocate(std::max(characters, m_displayText.length()));
    }
    // Consecutive glyphs mostly share a page.
    const content::CTextureContent* lastPage = nullptr;
    video::SRenderMaterial* lastMaterial = nullptr;
    s32 lastTextureIndex = -1;
    content::CTextureContent* lastDrawable = nullptr;
    const content::CTextureContent* sizedPage = nullptr;
    f32 tw = 0.0f;
    f32 th = 0.0f;
    const f32 kerningX = m_kerning.x;
    // Both arrays hold room for every character of the lines: they are written through plain
    // pointers and sized once at the end.
    video::SBatchQuad* quads = m_glyphQuads.getData();
    core::CRect<f32>* rects = m_charRects.getData();
    u32 quadCount = 0;
    u32 rectCount = 0;
    for (u32 j = 0; j < m_lines.size(); ++j)
    {
        const core::CStringW& line = m_lines[j];
        const wchar* units = line.cStr();
        const u32 length = line.length();
        const u32 start = m_lineStarts[j];
        f32 x = getLineX(j);

        // Justified lines share out the free width among their spaces.
        gaps.clear();
        // The last line and lines that ended at a CR or LF keep their natural spacing, like the
        // end of a paragraph.
        if (m_hAlign == 4 && j + 1 < m_lines.size() && !m_lineBreaks[j])
        {
            u32 spaces = 0;
            for (u32 p = 0; p < length; ++p)
            {
                spaces += units[p] == SPACE ? 1 : 0;
            }
            if (spaces > 0)
            {
                f32 rest = nodeWidth - scale * lineTextWidth(j, 0.0f);
                // Whole-pixel gaps keep the glyphs on pixels. A free width of 10 over 4 spaces
                // gives 2.5, rounded to 3; the gaps become 3, 3, 3 and 3 with the rest at -2, so
                // the last one shrinks to 1 and the sum is 10 again. The loop may stop before the
                // last space, which is why the gap index is checked when used.
                const f32 gap = roundToPixel(rest / static_cast<f32>(spaces));
                for (u32 k = 0; k < spaces; ++k)
                {
                    gaps.pushBack(gap);
                    rest -= gap;
                    if (rest <= 0.0f)
                    {
                        gaps.getLast() += rest;
                        break;
                    }
                }
            }
        }

        u32 nextGap = 0;
        f32 width = 0.0f;
        for (u32 p = 0; p < length; ++p)
        {
            const wchar c = units[p];
            const content::SFontGlyph& glyph = glyphOfShown(start + p, c);
            // A negative index is never taken as already known, so the starting value of -1 cannot
            // pass for a page that was looked up.
            if (glyph.textureIndex != lastTextureIndex || lastTextureIndex < 0)
            {
                lastDrawable = drawablePage(m_font, glyph);
                lastTextureIndex = glyph.textureIndex;
            }
            content::CTextureContent* page = lastDrawable;
            if (page == nullptr)
            {
                // No quad and no advance; the caret still finds the character, as an empty glyph
                // at the pen.
                rects[rectCount++] = core::CRect<f32>(x - 0.5f, y, x + 0.5f, y + lineHeight());
                continue;
            }
            if (page != lastPage)
            {
                // An existing entry is left as it is, so texture and change mark are set once for
                // each page and not at each placement.
                auto inserted = m_pageMaterials.insert(page, m_material);
                lastMaterial = &inserted.iterator.getNode()->value;
                if (inserted.inserted)
                {
                    lastMaterial->layers[0].texture = page;
                    // Only this node changes its page materials, and only here.
                    lastMaterial->markChanged();
                }
                lastPage = page;
            }
            video::SRenderMaterial& material = *lastMaterial;
            if (page != sizedPage)
            {
                const core::CDimension2d& size = page->texture->getSize();
                tw = static_cast<f32>(size.width);
                th = static_cast<f32>(size.height);
                sizedPage = page;
            }
            const f32 penStart = x;

            x += scale * glyph.before.x;
            // At scale 1 a glyph 10 wide gets a quad 11 wide, and its texture rectangle below
            // grows by half a texel on each side to match, so the glyph is not stretched.
            const f32 x1 = x - 0.5f;
            const f32 x2 = x + scale * glyph.width + 0.5f;
            const f32 y1 = y + scale * glyph.before.y + baseline - 0.5f;
            const f32 y2 = y + scale * glyph.before.y + scale * glyph.height + baseline + 0.5f;
            const f32 uL = (glyph.rect.x1 - 0.5f) / tw;
            const f32 vT = (glyph.rect.y1 - 0.5f) / th;
            const f32 uR = (glyph.rect.x2 + 0.5f) / tw;
            const f32 vB = (glyph.rect.y2 + 0.5f) / th;

            // Written in its slot: the storage holds a quad for every character.
            video::SBatchQuad& quad = quads[quadCount++];
            quad.material = &material;
            // The corners run clockwise from the top left. getGlyphRect relies on this when it
            // takes the first and third as opposite corners.
            const f32 corners[4][4] = {
                {x1, y1, uL, vT}, {x2, y1, uR, vT}, {x2, y2, uR, vB}, {x1, y2, uL, vB}};
            for (u32 k = 0; k < 4; ++k)
            {
                quad.vertices[k].x = corners[k][0];
                quad.vertices[k].y = corners[k][1];
                quad.vertices[k].z = 0.0f;
                quad.vertices[k].color = colour;
                quad.vertices[k].u = corners[k][2];
                quad.vertices[k].v = corners[k][3];
            }

            const f32 pair =
                p + 1 < length ? static_cast<f32>(m_font->getPairKerning(c, units[p + 1])) : 0.0f;
            x += scale * (glyph.after.x + glyph.width + globalKerningX + kerningX + pair);
            if (c == SPACE && nextGap < gaps.size())
            {
                x += gaps[nextGap++];
            }
            // The advance includes the spacing after the last character and any justified gap, so
            // this width can differ from the one lineTextWidth measures.
            width += x - penStart;
            // Each character adds exactly one rectangle, here or in the branch without a page.
            // That keeps m_charRects in step with the line lengths which getGlyphRectAt and
            // findGlyphAt add up.
            rects[rectCount++] = core::CRect<f32>(x1, y1, x2, y2);
        }
        m_lineWidths.pushBack(width);
        m_textWidth = std::max(m_textWidth, width);
        y += advance;
    }

    // The counts stay within the room reserved above, so the storage need not move and the draw
    // list can take the quads' addresses.
    m_glyphQuads.setUsed(quadCount);
    m_charRects.setUsed(rectCount);

    if (m_drawList.allocatedSize() < m_glyphQuads.size())
    {
        m_drawList.reallocate(m_glyphQuads.size());
    }
    m_drawList.setUsed(m_glyphQuads.size());
    const video::SBatchQuad** entries = m_drawList.getData();
    for (u32 i = 0; i < m_glyphQuads.size(); ++i)
    {
        entries[i] = &quads[i];
    }
    // Quads of one page need no order among themselves.
    if (m_pageMaterials.size() < 2)
    {
        return;
    }
    // Sorting by material address brings the quads of one page together, and the stable sort keeps
    // their text order within it. The pointers are compared as integers because < on unrelated
    // pointers has no specified result. Materials of pages no longer used still count above, which
    // at worst costs a sort that changes nothing.
    std::stable_sort(m_drawList.getData(), m_drawList.getData() + m_drawList.size(),
                     [](const video::SBatchQuad* a, const video::SBatchQuad* b) {
                         return reinterpret_cast<std::uintptr_t>(a->material) <
                                reinterpret_cast<std::uintptr_t>(b->material);
                     });
}

// ---- Colour, drawing and hits ----

void CTextNode::updateAbsoluteColor()
{
    // The base class works out the new colour first. The vertices then take it in place, without a
    // new layout, and the draw list shows it at once because it points at the same quads.
    CBaseNode::updateAbsoluteColor();
    const u32 colour = getAbsoluteColor().color;
    for (u32 i = 0; i < m_glyphQuads.size(); ++i)
    {
        for (video::SQuadVertex& vertex : m_glyphQuads[i].vertices)
        {
            vertex.color = colour;
        }
    }
}

void CTextNode::collectRenderables(RenderList& list)
{
    collectDrawnNode(*this, list, m_font != nullptr && !m_text.empty(), nullptr);
}

void CTextNode::render(video::IVideoDriver* driver, void* context)
{
    if (driver == nullptr)
    {
        return;
    }
    video::CQuadBatcher* batcher = driver->getQuadBatcher();
    if (batcher != nullptr)
    {
        // Quads queued by earlier nodes must be drawn before the world transform changes.
        batcher->flush();
    }
    // Text is drawn on whole pixels.
    core::CMatrix4 world = getAbsoluteTransformation();
    // Rounding the translation alone is enough here: with the line origins already on whole
    // pixels, a node at 10.6 draws its text from 11.
    world[12] = roundToPixel(world[12]);
    world[13] = roundToPixel(world[13]);
    world[14] = 0.0f;
    driver->setTransform(video::ETS_WORLD, world);

    // The clip rectangle, or null for none, in the space that the world matrix leads to. The
    // inverse below brings it into the node's own space.
    const core::CRect<f32>* clip = static_cast<const core::CRect<f32>*>(context);
    if (clip != nullptr)
    {
        core::CMatrix4 inverse;
        // A matrix without an inverse, such as one with a zero scale, is replaced by zeros: both
        // corners then land on the origin, and the planes leave no area to draw in.
        if (!world.getInverse(inverse))
        {
            for (int k = 0; k < 16; ++k)
            {
                inverse[k] = 0.0f;
            }
        }
        core::CVector3d topLeft(clip->x1, clip->y1, 0.0f);
        core::CVector3d bottomRight(clip->x2, clip->y2, 0.0f);
        inverse.transformVect(topLeft);
        inverse.transformVect(bottomRight);
        // Each plane keeps the side its normal points to: below the top edge, above the bottom
        // edge, right of the left edge, left of the right edge.
        video::SPlane planes[4];
        // A point is kept where a * x + b * y + d is not negative. With the top edge at 5, d is
        // -5: y = 7 gives 2 and stays, y = 3 gives -2 and is cut.
        planes[0].a = 0.0f;
        planes[0].b = 1.0f;
        planes[0].d = -topLeft.y;
        planes[1].a = 0.0f;
        planes[1].b = -1.0f;
        planes[1].d = bottomRight.y;
        planes[2].a = 1.0f;
        planes[2].b = 0.0f;
        planes[2].d = -topLeft.x;
        planes[3].a = -1.0f;
        planes[3].b = 0.0f;
        planes[3].d = bottomRight.x;
        for (u32 k = 0; k < 4; ++k)
        {
            driver->setClipPlane(k, planes[k], true);
        }
    }

    if (batcher != nullptr)
    {
        for (u32 i = 0; i < m_drawList.size(); ++i)
        {
            batcher->addQuad(m_drawList[i]);
        }
        // The quads have to be drawn while this node's transform and clip planes are still set.
        batcher->flush();
    }

    driver->setTransform(video::ETS_WORLD, core::identityMatrix());
    if (clip != nullptr)
    {
        // Planes left on would also cut what is drawn after this node.
        for (u32 k = 0; k < 4; ++k)
        {
            driver->setClipPlaneEnabled(k, false);
        }
    }
}

bool CTextNode::isHit(const core::CVector3d& point) const
{
    return isVisible() && isPointInside(point);
}

// ---- Caret helpers ----

core::CRect<f32> CTextNode::getGlyphRect(u32 quad) const
{
    if (quad >= m_glyphQuads.size())
    {
        // An index past the quads gives an empty rectangle at the origin of the first line, so a
        // caret has a place even in an empty text.
        const f32 x = getLineX(0);
        const f32 y = getLineY(0);
        return core::CRect<f32>(x, y, x, y);
    }
    const video::SQuadVertex* corners = m_glyphQuads[quad].vertices;
    return core::CRect<f32>(corners[0].x, corners[0].y, corners[2].x, corners[2].y);
}

core::CRect<f32> CTextNode::getGlyphRectAt(u32 line, u32 character) const
{
    // Characters, not quads: one whose glyph cannot be drawn has a rectangle but no quad.
    u32 index = 0;
    for (u32 j = 0; j < line && j < m_lines.size(); ++j)
    {
        index += m_lines[j].length();
    }
    index += character;
    if (index >= m_charRects.size())
    {
        return getGlyphRect(m_glyphQuads.size());
    }
    return m_charRects[index];
}

s32 CTextNode::findGlyphAt(const core::CVector2d& point, s32& line, s32& character) const
{
    // line and character keep their old values here, so a caller has to set them beforehand.
    if (m_font == nullptr)
    {
        return -1;
    }
    const s32 count = static_cast<s32>(m_lines.size());
    // Each row is one line height. In a node 100 high two lines of 20 start at 30, so y = 55 gives
    // (55 - 30) / 20 = 1.25 and row 1.
    const f32 pitch = m_font->getMaxHeight() * m_fontScale;
    // The block counts as centred whatever the vertical alignment.
    const f32 offset = point.y - (getBounds().y - static_cast<f32>(count) * pitch) * 0.5f;
    // The row truncated toward zero; a point far off either end counts as above or below.
    const f32 rowNumber = pitch != 0.0f ? offset / pitch : 0.0f;
    // The range is tested before the cast, because casting a float that does not fit an s32 is
    // undefined. Values between -1 and 0 truncate to row 0, so a point just above the block still
    // meets the first line. A NaN fails the comparison and counts as above.
    const s32 row = !(rowNumber > -1.0f)
                        ? -1
                        : (rowNumber >= static_cast<f32>(count) ? count : static_cast<s32>(rowNumber));
    if (row < 0 || count == 0)
    {
        line = 0;
        character = -1;
        return -1;
    }
    if (row >= count)
    {
        s32 total = 0;
        for (s32 j = 0; j < count; ++j)
        {
            total += static_cast<s32>(m_lines[static_cast<u32>(j)].length());
        }
        // Below the text the place is after the last character; an empty last line gives -1 for
        // it.
        line = count - 1;
        character = static_cast<s32>(m_lines[static_cast<u32>(count - 1)].length()) - 1;
        return total;
    }
    s32 index = 0;
    for (s32 j = 0; j < row; ++j)
    {
        index += static_cast<s32>(m_lines[static_cast<u32>(j)].length());
    }
    const s32 length = static_cast<s32>(m_lines[static_cast<u32>(row)].length());
    s32 passed = 0;
    while (passed < length && static_cast<u32>(index) < m_charRects.size())
    {
        const core::CRect<f32>& rect = m_charRects[static_cast<u32>(index)];
        // The nearer side of a character wins. With rectangles from 10 to 20 and from 20 to 30, x
        // = 16 passes the first middle (15) and stops at the second (25): one character is passed,
        // so character is 0.
        if ((rect.x1 + rect.x2) * 0.5f >= point.x)
        {
            break;
        }
        ++passed;
        ++index;
    }
    line = row;
    character = passed - 1;
    return index;
}

// ---- Editing ----

void CTextNode::unchangedEnds(u32& prefix, u32& suffix) const
{
    const wchar* raw = m_text.cStr();
    const wchar* shown = m_displayText.cStr();
    const u32 rawLength = m_text.length();
    const u32 shownLength = m_displayText.length();
    const u32 shorter = std::min(rawLength, shownLength);
    prefix = 0;
    while (prefix < shorter && raw[prefix] == shown[prefix])
    {
        ++prefix;
    }
    suffix = 0;
    // The suffix may use only what the prefix left of the shorter text, so the two cannot overlap:
    // raw "aa" against shown "a" gives prefix 1 and suffix 0.
    while (suffix < shorter - prefix && raw[rawLength - 1 - suffix] == shown[shownLength - 1 - suffix])
    {
        ++suffix;
    }
}

u32 CTextNode::shownToRaw(u32 shown) const
{
    if (m_displayText == m_text)
    {
        return shown;
    }
    // Expansion changed the middle of the text: the ends map one to one, the middle (the
    // expanded references) has no place in the raw text.
    u32 prefix = 0;
    u32 suffix = 0;
    unchangedEnds(prefix, suffix);
    const u32 shownLength = m_displayText.length();
    if (shown <= prefix)
    {
        return shown;
    }
    if (shown >= shownLength - suffix)
    {
        // Counted from the end. If "Hi %name%!" is shown as "Hi Bob!", the prefix is 3 and the
        // suffix 1; shown index 6, the exclamation mark, becomes 10 - (7 - 6) = 9.
        return m_text.length() - (shownLength - shown);
    }
    // An index past the end of the raw text: insertCharAt and deleteCharAt both ignore it, so an
    // edit inside an expansion changes nothing.
    return m_text.length() + 1;
}

u32 CTextNode::rawToShown(u32 raw) const
{
    if (m_displayText == m_text)
    {
        return raw;
    }
    u32 prefix = 0;
    u32 suffix = 0;
    unchangedEnds(prefix, suffix);
    const u32 rawLength = m_text.length();
    if (raw <= prefix)
    {
        return raw;
    }
    // In "Hi %name%!" shown as "Hi Bob!", raw index 9 is in the suffix and gives 7 - (10 - 9) = 6.
    // Raw index 5, inside the reference, also ends up at 6.
    if (raw >= rawLength - suffix)
    {
        return m_displayText.length() - (rawLength - raw);
    }
    // Inside a key reference: where its expansion ends.
    return m_displayText.length() - suffix;
}

u32 CTextNode::textIndexOf(u32 line, u32 position) const
{
    // A line past the last one counts as the end of the displayed text. The position is the number
    // of the line's characters before the place, so 0 is its start.
    const u32 start = line < m_lineStarts.size() ? m_lineStarts[line] : m_displayText.length();
    return shownToRaw(start + position);
}

void CTextNode::placeOfTextIndex(u32 index, s32& line, s32& character) const
{
    const u32 shown = rawToShown(index);
    u32 j = m_lineStarts.size() > 0 ? m_lineStarts.size() - 1 : 0;
    while (j > 0 && m_lineStarts[j] > shown)
    {
        --j;
    }
    const u32 start = j < m_lineStarts.size() ? m_lineStarts[j] : 0;
    const u32 length = j < m_lines.size() ? m_lines[j].length() : 0;
    if (shown > start + length && j + 1 < m_lines.size())
    {
        // Among the characters dropped after the line: the caret goes to the next line's start.
        line = static_cast<s32>(j + 1);
        character = -1;
        return;
    }
    line = static_cast<s32>(j);
    const u32 column = std::min(shown > start ? shown - start : 0, length);
    // A place is named by the character before it, as in findGlyphAt, so column 0 gives -1.
    character = static_cast<s32>(column) - 1;
}

void CTextNode::insertChar(wchar character, u32 line, u32 position)
{
    insertCharAt(character, textIndexOf(line, position));
}

void CTextNode::deleteChar(u32 line, u32 position)
{
    deleteCharAt(textIndexOf(line, position));
}

void CTextNode::insertCharAt(wchar character, u32 index)
{
    // An index equal to the length is allowed and appends.
    if (index > m_text.length())
    {
        return;
    }
    core::CStringW edited = m_text.subString(0, static_cast<s32>(index));
    edited.append(character);
    edited.append(m_text.subStringFrom(index));
    m_text = edited;
    // The local string hides the method of the same name, hence the explicit this.
    this->edited();
}

void CTextNode::deleteCharAt(u32 index)
{
    const u32 length = m_text.length();
    if (index >= length)
    {
        return;
    }
    const wchar* text = m_text.cStr();
    // A CR LF pair goes as a whole because layoutText counts it as one break: taking the CR alone
    // would leave an LF that still breaks the line.
    const u32 count = text[index] == CR && index + 1 < length && text[index + 1] == LF ? 2 : 1;
    m_text.erase(index, count);
    edited();
}

// ---- Events and copies ----

bool CTextNode::OnEventSceneId44(CEvent*)
{
    content::CContentManager* manager = getContentKey().contentManager;
    if (manager == nullptr || m_font == nullptr)
    {
        return false;
    }
    // Expanded before the font is settled, since both branches below lay out the displayed text.
    expandText();
    const content::SContentKey& key = m_font->getContentKey();
    const core::CStringW name = key.getName();
    // Every text node hears the event: the first of those sharing this font reads it again and
    // caches the new one, which the others then find under the name. Only a cache entry that is
    // this very font goes; another one is that reloaded font.
    if (manager->findCached(content::ECT_FONT, content::SContentKey(manager, name)) == m_font)
    {
        manager->removeFromCache(m_font);
    }
    content::IContentObject* loaded = manager->getContent(content::ECT_FONT, name, true);
    if (loaded != nullptr && loaded->getContentType() != content::ECT_FONT)
    {
        // With no usable font of that name, setFont below gets null and the node loses its old
        // font.
        loaded->release();
        loaded = nullptr;
    }
    content::CFont* font = static_cast<content::CFont*>(loaded);
    if (font == m_font)
    {
        // The same font again: only the text changed.
        layoutText();
        placeLines();
    }
    else
    {
        setFont(font);
    }
    // Gives back the reference from getContent; setFont holds its own if the font changed.
    safeDrop(font);
    return false;
}

void CTextNode::copyFrom(const CBaseNode* source, CSceneManager* sceneManager)
{
    CBaseNode::copyFrom(source, sceneManager);
    const CTextNode* text = nodeCast<CTextNode>(source);
    // For a source of another type, or this node itself, the base class part is all there is to
    // copy.
    if (text == nullptr || text == this)
    {
        return;
    }
    m_kerning = text->m_kerning;
    m_fontScale = text->m_fontScale;
    m_hAlign = text->m_hAlign;
    m_vAlign = text->m_vAlign;
    m_wordWrap = text->m_wordWrap;
    m_literal = text->m_literal;
    m_material = text->m_material;
    m_text = text->m_text;
    // The source's expansion is taken over as it stands, without asking the dictionary again.
    m_displayText = text->m_displayText;
    IReferenceCounted::addReferenceIfNotNull(text->m_font);
    safeDrop(m_font);
    m_font = text->m_font;
    m_glyphQuads.clear();
    m_drawList.clear();
    // Page materials are copies of m_material, which has just been replaced, so they must be made
    // anew even if the font is the same.
    m_pageMaterials.clear();
    layoutText();
    placeLines();
}

} // namespace krv::scene
