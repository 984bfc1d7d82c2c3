/*
 * Loads a font from an XML description and answers what text layout asks of it: which glyph a
 * character has, how far it moves the pen and how large a text is. CBitmapFont::readDescription
 * feeds pages, glyphs and kerning pairs into CFont, then derives the default glyph and the line
 * height that lookups and measuring rely on. Glyphs live in an array and the character map holds
 * indices into it, so a missing character still resolves to some glyph. The font holds a counted
 * reference to each page and gives them back in clear.
 */
#include "engine/ui/BitmapFont.h"

#include "engine/content/ContentManager.h"
#include "engine/core/NumberText.h"
#include "engine/io/XmlReader.h"
#include "engine/properties/PropertyCollection.h"
#include "engine/properties/PropertyFactory.h"
#include "engine/video/AtlasTexture.h"
#include "engine/video/Texture.h"
#include "engine/video/TextureContent.h"

namespace krv::content
{

namespace
{

// Order matters: 'A' (65) then 'V' (86) gives 65 * 65536 + 86 = 4259926, while "VA" gives another
// key. The cast before the shift keeps the arithmetic unsigned.
u32 pairKey(wchar first, wchar second)
{
    return (static_cast<u32>(first) << 16) | static_cast<u32>(second);
}

} // namespace

// ---- The font interface ----

CFont::CFont(const SContentKey& key) : IContentObject(key)
{
    contentFlags = ECOF_SHARED;
}

CFont::~CFont()
{
    clear();
}

// The array holds plain pointers, so each reference must be dropped before the array is emptied.
// The default glyph index and the maximum height are not reset here; readDescription recomputes
// both after its loop.
void CFont::clear()
{
    for (u32 i = 0; i < m_textures.size(); ++i)
    {
        safeDrop(m_textures[i]);
    }
    m_textures.clear();
    m_glyphs.clear();
    m_charToGlyph.clear();
}

void CFont::addTexture(scene::SAtlasTexture* texture)
{
    IReferenceCounted::addReferenceIfNotNull(texture);
    // A null page takes a slot too. Glyphs name their page by position, so skipping a failed page
    // 1 would make glyphs of page 2 draw from the wrong one.
    m_textures.pushBack(texture);
}

void CFont::addGlyph(wchar character, const SFontGlyph& glyph)
{
    // The size before the append is the index the new glyph is about to get, so the insert has to
    // come first.
    m_charToGlyph.insert(character, static_cast<s32>(m_glyphs.size()));
    m_glyphs.pushBack(glyph);
}

void CFont::setPairKerning(wchar first, wchar second, s32 kerning)
{
    m_kerningPairs[pairKey(first, second)] = kerning;
    // 'A' (65) sets bit 1, which it shares with every character whose low six bits are 1. A set
    // bit therefore only means "maybe", and getPairKerning still searches the map; a clear bit
    // proves there is no pair. The 64-bit one is needed for shifts up to 63.
    m_kerningFirsts |= u64(1) << (first & 63);
}

void CFont::updateDefaultGlyph()
{
    const auto* node = m_charToGlyph.findNode(u' ');
    // Index 0 is harmless in a font without glyphs, because getGlyphAt checks the range and
    // answers the empty glyph.
    m_defaultGlyph = node != nullptr ? node->value : 0;
}

void CFont::updateMaxHeight()
{
    m_maxHeight = 0.0f;
    for (u32 i = 0; i < m_glyphs.size(); ++i)
    {
        const SFontGlyph& glyph = m_glyphs[i];
        const f32 height = glyph.height + glyph.before.y + glyph.after.y;
        // The first glyph is taken whatever its value, so the result is a real glyph's height even
        // if all are negative. A height of 20 with before.y 3 and after.y 2 counts as 25.
        if (i == 0 || height > m_maxHeight)
        {
            m_maxHeight = height;
        }
    }
}

void CFont::writeProperties(CPropertyCollection* properties) const
{
    if (properties == nullptr)
    {
        return;
    }
    if (m_globalKerning.x != 0.0f || m_globalKerning.y != 0.0f)
    {
        properties->setVector2d("GlobalKerning", m_globalKerning);
    }
    if (m_globalBaseline > 0.000001f || m_globalBaseline < -0.000001f)
    {
        properties->setFloat("GlobalBaseline", m_globalBaseline);
    }
}

// A property that is absent leaves the current value alone, which matches writeProperties leaving
// out values that are zero.
void CFont::readProperties(CPropertyCollection* properties)
{
    if (properties == nullptr)
    {
        return;
    }
    if (CPropertyDataPtr value = properties->get("GlobalKerning"))
    {
        m_globalKerning = getPropertyVector2d(value);
    }
    if (CPropertyDataPtr value = properties->get("GlobalBaseline"))
    {
        m_globalBaseline = getPropertyFloat(value);
    }
}

s32 CFont::getGlyphIndex(wchar character) const
{
    const auto* node = m_charToGlyph.findNode(character);
    return node != nullptr ? node->value : m_defaultGlyph;
}

// A function-local static outlives every call, so getGlyphAt can return a reference to it.
const SFontGlyph& CFont::emptyGlyph()
{
    static const SFontGlyph glyph;
    return glyph;
}

const SFontGlyph& CFont::getGlyph(wchar character) const
{
    return getGlyphAt(getGlyphIndex(character));
}

s32 CFont::findPairKerning(wchar first, wchar second) const
{
    const auto* node = m_kerningPairs.findNode(pairKey(first, second));
    return node != nullptr ? node->value : 0;
}

core::CVector2d CFont::getCharDimension(wchar character, bool exact) const
{
    const SFontGlyph& glyph = getGlyph(character);
    if (exact)
    {
        return core::CVector2d(glyph.width, glyph.height);
    }
    // A width of 10 with margins 1 and 2 and a global kerning of 1 gives 14. The height is the
    // glyph's own in both modes, not the line height.
    return core::CVector2d(glyph.width + glyph.after.x + glyph.before.x + m_globalKerning.x, glyph.height);
}

// Adds up advances line by line, keeping the widest line and the total height. Even an empty text
// is one line high, since the height starts at one line and only a break adds another. With a line
// height of 20 and a vertical spacing of 2, two lines give 20 + 22 = 42.
core::CVector2d CFont::getTextDimension(const core::CStringW& text, const core::CVector2d& extra) const
{
    const f32 spacingX = m_globalKerning.x + extra.x;
    const f32 spacingY = m_globalKerning.y + extra.y;
    const f32 lineHeight = m_maxHeight;
    f32 width = 0.0f;
    f32 height = lineHeight;
    f32 sum = 0.0f;
    u32 count = 0;
    const auto endLine = [&](bool addHeight)
    {
        if (addHeight)
        {
            height += lineHeight + spacingY;
        }
        // Each character added the spacing once, so one is taken back: three advances of 10 with
        // spacing 2 sum to 36 and end as 34. An empty line added none and must not go negative.
        if (count > 0)
        {
            // The last character of a line is followed by no spacing.
            sum -= spacingX;
        }
        if (sum > width)
        {
            width = sum;
        }
        sum = 0.0f;
        count = 0;
    };
    const wchar* units = text.cStr();
    const u32 length = text.length();
    for (u32 i = 0; i < length; ++i)
    {
        const wchar c = units[i];
        if (c == u'\r')
        {
            if (i + 1 < length && units[i + 1] == u'\n')
            {
                // Steps over the LF so that the pair counts as one break.
                ++i;
            }
            endLine(true);
            continue;
        }
        if (c == u'\n')
        {
            endLine(true);
            continue;
        }
        const SFontGlyph& glyph = getGlyph(c);
        sum += glyph.before.x + glyph.width + glyph.after.x + spacingX;
        if (i + 1 < length)
        {
            sum += static_cast<f32>(getPairKerning(c, units[i + 1]));
        }
        ++count;
    }
    // The last line has no break after it; its width still has to be compared, but its height is
    // already counted.
    endLine(false);
    return core::CVector2d(width, height);
}

// ---- The bitmap font ----

CBitmapFont::CBitmapFont(const SContentKey& key) : CFont(key) {}

void CBitmapFont::writeDescription(io::IXmlDocumentWriter*) {}

void CBitmapFont::readDescription(io::IXmlDocumentReader* reader, void*)
{
    clear();
    if (reader == nullptr)
    {
        return;
    }
    static const core::CStringW propertiesElement(u"Properties");
    static const core::CStringW textureElement(u"Texture");
    static const core::CStringW glyphElement(u"c");
    static const core::CStringW kerningElement(u"k");
    static const core::CStringW fileNameAttribute(u"Filename");
    static const core::CStringW indexAttribute(u"i");
    static const core::CStringW rectAttribute(u"r");
    static const core::CStringW beforeAttribute(u"b");
    static const core::CStringW afterAttribute(u"a");
    // The short names do double duty: "c" is the glyph element and the character attribute, "k"
    // the kerning element and its amount.
    static const core::CStringW charAttribute(u"c");
    static const core::CStringW kerningAttribute(u"k");

    CContentManager* manager = getContentKey().contentManager;
    while (reader->read())
    {
        if (reader->getNodeType() != io::XNT_ELEMENT)
        {
            continue;
        }
        const core::CStringW& name = reader->getNodeName();
        if (name == propertiesElement)
        {
            CPropertyCollection* properties = new CPropertyCollection(manager);
            properties->readXml(reader);
            readProperties(properties);
            properties->release();
        }
        else if (name == textureElement)
        {
            const core::CStringW& path = reader->getAttributeValue(fileNameAttribute);
            IContentObject* content =
                manager != nullptr ? manager->getContent(ECT_ATLAS_TEXTURE, path, true) : nullptr;
            scene::SAtlasTexture* page = nullptr;
            // The type is checked before the static cast; content of another type is dropped and
            // the page stays null.
            if (content != nullptr && content->getContentType() == ECT_ATLAS_TEXTURE)
            {
                page = static_cast<scene::SAtlasTexture*>(content);
            }
            else
            {
                safeDrop(content);
            }
            // Text is drawn, never hit-tested: the page needs no copy in memory.
            if (page != nullptr && page->texture != nullptr && page->texture->texture != nullptr)
            {
                page->texture->texture->releaseImage();
            }
            addTexture(page);
            // addTexture took a reference for the font, so the one that came from the content
            // manager is given back here.
            safeDrop(page);
        }
        else if (name == glyphElement)
        {
            SFontGlyph glyph;
            glyph.textureIndex = reader->getAttributeInt(indexAttribute, 0);
            glyph.rect = core::parseRect(reader->getAttributeValue(rectAttribute).cStr());
            glyph.before = core::parseVector2d(reader->getAttributeValue(beforeAttribute).cStr());
            glyph.after = core::parseVector2d(reader->getAttributeValue(afterAttribute).cStr());
            glyph.width = glyph.rect.x2 - glyph.rect.x1;
            glyph.height = glyph.rect.y2 - glyph.rect.y1;
            addGlyph(reader->getAttributeValue(charAttribute).cStr()[0], glyph);
        }
        else if (name == kerningElement)
        {
            const core::CStringW& pair = reader->getAttributeValue(charAttribute);
            // The exact length guards the two index reads below; an entry of any other length is
            // skipped.
            if (pair.length() == 2)
            {
                setPairKerning(pair.cStr()[0], pair.cStr()[1], reader->getAttributeInt(kerningAttribute, 0));
            }
        }
    }
    // Both results depend on the full glyph list, and the elements may come in any order, so they
    // wait until the loop has ended.
    updateDefaultGlyph();
    updateMaxHeight();
}

} // namespace krv::content
