#pragma once

#include "engine/core/Array.h"
#include "engine/core/Map.h"
#include "engine/core/Rect.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector2d.h"
#include "engine/scene/BaseNode.h"
#include "engine/video/Material.h"
#include "engine/video/QuadBatcher.h"

namespace krv::content
{
class CFont;
class CTextureContent;
struct SFontGlyph;
} // namespace krv::content

namespace krv::scene
{

// A wide text in a bitmap font inside the rectangle of the node's Bounds: key references are
// expanded through the dictionary, the text is broken into lines (hard breaks, optional word or
// character wrap), and one quad per character is placed by a horizontal and a vertical alignment.
// All of that happens when a value changes; a frame only hands the prepared quads to the quad
// batcher. It takes no focus or presses, but answers hit tests with its rectangle.
//
// The glyph quads are in node coordinates; render draws them under the node's absolute matrix,
// moved to whole pixels. Controls that show text (buttons, list items, edit nodes) build on the
// layout helpers: the line origins and widths, the glyph rectangles and findGlyphAt.
class CTextNode : public CBaseNode
{
public:
    static s32 staticTypeId() { return 2; }

    CTextNode(const content::SContentKey& key, CBaseNode* parent, CSceneManager* sceneManager);
    ~CTextNode() override;
    CTextNode(const CTextNode&) = delete;
    CTextNode& operator=(const CTextNode&) = delete;

    const PropertyAccessorTable& getPropertyAccessors() const override;
    CBaseNode* clone(CBaseNode* parent, CSceneManager* sceneManager) override;
    const core::CStringW& getClassName() const override;
    s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(s32 classId) const override
    {
        return classId == staticTypeId() || CBaseNode::isKindOf(classId);
    }

    void collectRenderables(RenderList& list) override;
    // The context, when not null, is a clip rectangle (core::CRect<f32>) in absolute coordinates.
    void render(video::IVideoDriver* driver, void* context) override;
    // Visible and the point inside the node's rectangle.
    bool isHit(const core::CVector3d& point) const override;
    void updateAbsoluteColor() override;
    void copyFrom(const CBaseNode* source, CSceneManager* sceneManager) override;
    // Expands the text again and reloads the font from its file (the language or the font may
    // have changed). Not consumed.
    bool OnEventSceneId44(CEvent* event) override;

    void serialize(CPropertyCollection* collection) override;
    void deserialize(CPropertyCollection* collection) override;

    // Nothing when the text is the same; otherwise stores, expands, lays out and places.
    void setText(const core::CStringW& text);
    // A literal node shows its text as it stands, key references and all: an input control shows
    // what was typed. Expands (or not) and lays out again.
    void setLiteral(bool literal);
    bool isLiteral() const { return m_literal; }
    const core::CStringW& getText() const { return m_text; }
    const core::CStringW& getDisplayText() const { return m_displayText; }
    // Nothing for the current font; otherwise holds the new one (null allowed), lays out and places.
    void setFont(content::CFont* font);
    content::CFont* getFont() const { return m_font; }
    // The 'font' content of the path joined with the current folder, or no font.
    void setFontByName(const core::CStringW& path);
    core::CStringW getFontName() const;
    void setFontScale(f32 scale);
    f32 getFontScale() const { return m_fontScale; }
    void setKerning(const core::CVector2d& kerning);
    const core::CVector2d& getKerning() const { return m_kerning; }
    void setWordWrap(bool wordWrap);
    bool getWordWrap() const { return m_wordWrap; }
    // Alignments re-place only: the trimming of lines that layout does for centred and justified
    // text waits for the next layout.
    void setHAlign(s32 align);
    s32 getHAlign() const { return m_hAlign; }
    void setVAlign(s32 align);
    s32 getVAlign() const { return m_vAlign; }

    // The placement origins of a line, in node units (whole numbers).
    f32 getLineY(u32 line) const;
    f32 getLineX(u32 line) const;
    // The placed width of the line, 0 past the last one.
    f32 getLineWidth(u32 line) const;
    // Line count times the line advance.
    f32 getTextHeight() const;
    f32 getTextWidth() const { return m_textWidth; }
    u32 getLineCount() const { return m_lines.size(); }
    const core::CStringW& getLine(u32 line) const { return m_lines[line]; }
    bool getLineBreak(u32 line) const { return m_lineBreaks[line]; }

    // The first and third corners of the glyph quad; an empty rectangle at the first line's
    // origin when there is no such quad.
    core::CRect<f32> getGlyphRect(u32 quad) const;
    // The rectangle of the character of the line, counting the characters of the lines before it
    // (line breaks count none). A character whose glyph cannot be drawn keeps its place as an
    // empty rectangle at the pen; past the last character, getGlyphRect's empty rectangle.
    core::CRect<f32> getGlyphRectAt(u32 line, u32 character) const;
    // The character index (counted as getGlyphRectAt counts) of the caret place nearest the point
    // (node coordinates), with its line and the character before it; -1 without a font or above
    // the text.
    s32 findGlyphAt(const core::CVector2d& point, s32& line, s32& character) const;

    // The index of the raw text at which a laid-out place lies: the characters the layout drops
    // (the space at a wrap, one space after a break, blanks trimmed for centred and justified
    // lines) keep their places in the text. A place inside an expanded key reference lies
    // nowhere: the length of the text plus one or more.
    u32 textIndexOf(u32 line, u32 position) const;
    // The laid-out place of the caret before the character at the index of the raw text: its
    // line and the character before it (-1 at the line's start).
    void placeOfTextIndex(u32 index, s32& line, s32& character) const;
    // Edit the raw text at a place given in laid-out lines or at an index of the raw text, then
    // expand, lay out and place. An insertion goes before the character at the place (appended
    // at the end, nothing past it); a deletion removes that character, or both of a CR LF pair
    // that starts there, and nothing at or past the end.
    void insertChar(wchar character, u32 line, u32 position);
    void deleteChar(u32 line, u32 position);
    void insertCharAt(wchar character, u32 index);
    void deleteCharAt(u32 index);

    void layoutText();
    void placeLines();

    u32 getGlyphQuadCount() const { return m_glyphQuads.size(); }
    const video::SBatchQuad& getGlyphQuad(u32 index) const { return m_glyphQuads[index]; }
    // The quads in drawing order: grouped by material.
    u32 getDrawListSize() const { return m_drawList.size(); }
    const video::SBatchQuad* getDrawListEntry(u32 index) const { return m_drawList[index]; }
    const video::SRenderMaterial& getMaterial() const { return m_material; }

private:
    void expandText();
    void edited();
    // Between indices of the shown text and the raw text, which differ only where key
    // references were expanded.
    u32 shownToRaw(u32 shown) const;
    u32 rawToShown(u32 raw) const;
    void unchangedEnds(u32& prefix, u32& suffix) const;
    f32 lineHeight() const;
    f32 lineGap() const;
    // The glyph of the character at the index of the shown text, from the layout's lookups.
    const content::SFontGlyph& glyphOfShown(u32 shown, wchar character) const;
    // The font's width of the laid-out line with the extra spacing, as getTextDimension counts it.
    f32 lineTextWidth(u32 line, f32 extraX) const;

    content::CFont* m_font = nullptr;
    core::CVector2d m_kerning;
    f32 m_fontScale = 1.0f;
    core::CStringW m_text;
    f32 m_textWidth = 0.0f;
    s32 m_hAlign = 1;
    s32 m_vAlign = 1;
    bool m_wordWrap = false;
    bool m_literal = false;
    core::CStringW m_displayText;
    core::CArray<core::CStringW> m_lines;
    // The index in `m_displayText` of each line's first character.
    core::CArray<u32> m_lineStarts;
    core::CArray<f32> m_lineWidths;
    core::CArray<bool> m_lineBreaks;
    // The glyph index of every character of the shown text in m_glyphFont, looked up once a layout:
    // wrapping, widths and placing all read it.
    core::CArray<s32> m_glyphIndices;
    const content::CFont* m_glyphFont = nullptr;
    video::SRenderMaterial m_material;
    core::CArray<video::SBatchQuad> m_glyphQuads;
    core::CArray<const video::SBatchQuad*> m_drawList;
    // One rectangle per character of the lines, in line order: its quad's first and third
    // corners, or an empty one at the pen for a character that has no quad.
    core::CArray<core::CRect<f32>> m_charRects;
    // One material per glyph page in use; quads point at these, which stay where they are until
    // the font changes.
    core::CMap<content::CTextureContent*, video::SRenderMaterial> m_pageMaterials;
};

} // namespace krv::scene
