#pragma once

#include "engine/content/ContentObject.h"
#include "engine/core/Array.h"
#include "engine/core/Map.h"
#include "engine/core/Rect.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector2d.h"

namespace krv
{
class CPropertyCollection;
} // namespace krv

namespace krv::io
{
class IXmlDocumentReader;
class IXmlDocumentWriter;
} // namespace krv::io

namespace krv::scene
{
struct SAtlasTexture;
} // namespace krv::scene

namespace krv::content
{

// One character of a font: where it sits on its page and how it moves the pen.
struct SFontGlyph
{
    // Index into the font's pages.
    s32 textureIndex = 0;
    // On the page, in texels, origin top-left.
    core::CRect<f32> rect;
    // x moves the pen before drawing, y moves the glyph down.
    core::CVector2d before;
    // x is added to the advance; y only counts in the font's line height.
    core::CVector2d after;
    f32 width = 0.0f;
    f32 height = 0.0f;
};

// The font interface with the metrics: a content object of type 'font' (shared: every request for
// a path gets the same font with a new reference). It is obtained only through the content
// manager; the "font" property value holds a counted reference to it and reads its content key for
// the path.
class CFont : public IContentObject
{
public:
    static constexpr u32 CONTENT_TYPE = ECT_FONT;

    ~CFont() override;
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    u32 getContentType() const override { return CONTENT_TYPE; }

    // "GlobalKerning" when either component is not 0, "GlobalBaseline" when it is not 0.
    virtual void writeProperties(CPropertyCollection* properties) const;
    // Takes "GlobalKerning" and "GlobalBaseline" when present; a value of another type reads as 0.
    virtual void readProperties(CPropertyCollection* properties);
    // (width, height) of the character's glyph: the bare width when exact, else the width with
    // the glyph's margins and the global spacing (the width word wrap counts).
    virtual core::CVector2d getCharDimension(wchar character, bool exact) const;
    // (width, height) of a text of one or more lines (CR, LF or CR LF end a line), with the extra
    // spacing added to the global kerning.
    virtual core::CVector2d getTextDimension(const core::CStringW& text, const core::CVector2d& extra) const;

    // Reads the font description from the reader's current element.
    virtual void readDescription(io::IXmlDocumentReader* reader, void* reserved) = 0;
    virtual void writeDescription(io::IXmlDocumentWriter* writer) = 0;

    // The glyph index of the character, the default glyph when the font lacks it.
    s32 getGlyphIndex(wchar character) const;
    // The glyph of the character. A font without glyphs answers an empty glyph (page 0, no size),
    // so callers need no check of their own.
    const SFontGlyph& getGlyph(wchar character) const;
    // The glyph at the index, the empty glyph past the last one.
    const SFontGlyph& getGlyphAt(s32 index) const
    {
        return index >= 0 && static_cast<u32>(index) < m_glyphs.size() ? m_glyphs[static_cast<u32>(index)]
                                                                       : emptyGlyph();
    }
    u32 getGlyphCount() const { return m_glyphs.size(); }
    // The extra advance between the two characters, 0 when the pair has none.
    s32 getPairKerning(wchar first, wchar second) const
    {
        return (m_kerningFirsts >> (first & 63) & 1) != 0 ? findPairKerning(first, second) : 0;
    }

    void setGlobalKerning(const core::CVector2d& kerning) { m_globalKerning = kerning; }
    const core::CVector2d& getGlobalKerning() const { return m_globalKerning; }
    void setGlobalBaseline(f32 baseline) { m_globalBaseline = baseline; }
    f32 getGlobalBaseline() const { return m_globalBaseline; }
    // The largest height + before.y + after.y of the glyphs; 0 without glyphs.
    f32 getMaxHeight() const { return m_maxHeight; }
    void updateMaxHeight();

    // The pages in file order; an entry may be null (a page that did not load).
    u32 getTextureCount() const { return m_textures.size(); }
    scene::SAtlasTexture* getTexture(u32 index) const
    {
        return index < m_textures.size() ? m_textures[index] : nullptr;
    }

    // Releases the pages and forgets the glyphs; the kerning pairs stay.
    void clear();

protected:
    explicit CFont(const SContentKey& key);

    // Appends a page (which may be null) with a reference of the font's own.
    void addTexture(scene::SAtlasTexture* texture);
    // Appends the glyph; the character keeps its first glyph.
    void addGlyph(wchar character, const SFontGlyph& glyph);
    void setPairKerning(wchar first, wchar second, s32 kerning);
    // The space's glyph when the font has one, else glyph 0.
    void updateDefaultGlyph();

private:
    // The glyph of a font without glyphs and past the last one.
    static const SFontGlyph& emptyGlyph();
    s32 findPairKerning(wchar first, wchar second) const;

    core::CVector2d m_globalKerning;
    f32 m_globalBaseline = 0.0f;
    f32 m_maxHeight = 0.0f;
    core::CArray<scene::SAtlasTexture*> m_textures;
    core::CArray<SFontGlyph> m_glyphs;
    core::CMap<wchar, s32> m_charToGlyph;
    // By (first << 16) | second.
    core::CMap<u32, s32> m_kerningPairs;
    // Bit (first & 63) is set for the first character of every pair: most characters start none,
    // and text asks for every neighbouring pair.
    u64 m_kerningFirsts = 0;
    s32 m_defaultGlyph = 0;
};

// The bitmap font, the one concrete font: its readDescription loads the glyph pages that the
// description names as 'atex' content joined with the description's folder.
class CBitmapFont : public CFont
{
public:
    explicit CBitmapFont(const SContentKey& key);

    // Empties the font, then reads every "Properties", "Texture", "c" and "k" element to the end
    // of the document, at any depth and in any order.
    void readDescription(io::IXmlDocumentReader* reader, void* reserved) override;
    // Fonts are never written.
    void writeDescription(io::IXmlDocumentWriter* writer) override;
};

} // namespace krv::content
