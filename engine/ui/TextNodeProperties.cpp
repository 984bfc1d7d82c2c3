/*
 * Connects a text node's kerning, scale, alignments, wrapping, text and font to named properties
 * in two ways. The accessor table goes through the public setters, so a change made by name takes
 * effect at once. A load writes most fields directly and lays out at the end, after the last of
 * them is in. Saving skips values equal to the class defaults and loading leaves a field alone
 * when its key is absent, so the comparisons here must match the initializers in the class.
 */
#include "engine/properties/PropertyCollection.h"
#include "engine/properties/PropertyFactory.h"
#include "engine/ui/BitmapFont.h"
#include "engine/ui/PropertyDataFont.h"
#include "engine/ui/TextNode.h"

// The text node's property table and its scene-file form. A value of the wrong type gives the
// property's zero (no font for "Font"); "Text" takes the text of a value of any type.

namespace krv::scene
{

namespace
{

// The cast is unchecked, so the accessors below must only be given a CTextNode or an object of a
// class derived from it.
CTextNode* text(IObjectWithProperties* object)
{
    return static_cast<CTextNode*>(object);
}

const CTextNode* text(const IObjectWithProperties* object)
{
    return static_cast<const CTextNode*>(object);
}

// Adds no reference for the caller: setFont takes the node's own hold on the font.
content::CFont* fontOf(const CPropertyDataPtr& value)
{
    const CPropertyDataFont* font = propertyCast<CPropertyDataFont>(value);
    return font != nullptr ? font->getValue() : nullptr;
}

} // namespace

const PropertyAccessorTable& CTextNode::getPropertyAccessors() const
{
    // Built once, on the first call, and shared by all text nodes; the lambdas therefore capture
    // nothing and get their node as an argument. The base class's table goes in first, so its
    // properties stay reachable by name.
    static const PropertyAccessorTable table = buildPropertyAccessors(
        CBaseNode::getPropertyAccessors(),
        {
            {"Kerning",
             [](IObjectWithProperties* o, const CPropertyDataPtr& v)
             { text(o)->setKerning(getPropertyVector2d(v)); },
             [](const IObjectWithProperties* o) { return makePropertyData(text(o)->getKerning()); }},
            {"FontScale",
             [](IObjectWithProperties* o, const CPropertyDataPtr& v)
             { text(o)->setFontScale(getPropertyFloat(v)); },
             [](const IObjectWithProperties* o) { return makePropertyData(text(o)->getFontScale()); }},
            {"TextHAlign",
             [](IObjectWithProperties* o, const CPropertyDataPtr& v)
             { text(o)->setHAlign(getPropertyInt(v)); },
             [](const IObjectWithProperties* o) { return makePropertyData(text(o)->getHAlign()); }},
            {"TextVAlign",
             [](IObjectWithProperties* o, const CPropertyDataPtr& v)
             { text(o)->setVAlign(getPropertyInt(v)); },
             [](const IObjectWithProperties* o) { return makePropertyData(text(o)->getVAlign()); }},
            {"WordWrap",
             [](IObjectWithProperties* o, const CPropertyDataPtr& v)
             { text(o)->setWordWrap(getPropertyBool(v)); },
             [](const IObjectWithProperties* o) { return makePropertyData(text(o)->getWordWrap()); }},
            {"Text",
             [](IObjectWithProperties* o, const CPropertyDataPtr& v)
             { text(o)->setText(getPropertyTextW(v)); },
             [](const IObjectWithProperties* o) { return makePropertyData(text(o)->getText()); }},
            {"Font", [](IObjectWithProperties* o, const CPropertyDataPtr& v) { text(o)->setFont(fontOf(v)); },
             [](const IObjectWithProperties* o)
             { return CPropertyDataPtr(new CPropertyDataFont(text(o)->getFont())); }},
        });
    return table;
}

void CTextNode::serialize(CPropertyCollection* collection)
{
    CBaseNode::serialize(collection);
    if (collection == nullptr)
    {
        return;
    }
    if (m_kerning.x != 0.0f || m_kerning.y != 0.0f)
    {
        collection->setVector2d("Kerning", m_kerning);
    }
    if (m_fontScale != 1.0f)
    {
        collection->setFloat("FontScale", m_fontScale);
    }
    // An omitted default is not restored by a load: a node saved with alignment 1 and read into
    // one that has 2 leaves it at 2.
    if (m_hAlign != 1)
    {
        collection->setInt("TextHAlign", m_hAlign);
    }
    if (m_vAlign != 1)
    {
        collection->setInt("TextVAlign", m_vAlign);
    }
    if (m_wordWrap)
    {
        collection->setBool("WordWrap", true);
    }
    if (m_font != nullptr)
    {
        collection->set("Font", CPropertyDataPtr(new CPropertyDataFont(m_font)));
    }
    // The raw text is saved, not the expanded one, so key references survive and are expanded anew
    // on loading.
    if (!m_text.empty())
    {
        collection->setStringW("Text", m_text);
    }
}

void CTextNode::deserialize(CPropertyCollection* collection)
{
    CBaseNode::deserialize(collection);
    if (collection == nullptr)
    {
        return;
    }
    bool changed = false;
    if (CPropertyDataPtr value = collection->get("Kerning"))
    {
        m_kerning = getPropertyVector2d(value);
        changed = true;
    }
    if (CPropertyDataPtr value = collection->get("FontScale"))
    {
        m_fontScale = getPropertyFloat(value);
        changed = true;
    }
    if (CPropertyDataPtr value = collection->get("TextHAlign"))
    {
        m_hAlign = getPropertyInt(value);
        changed = true;
    }
    if (CPropertyDataPtr value = collection->get("TextVAlign"))
    {
        m_vAlign = getPropertyInt(value);
        changed = true;
    }
    if (CPropertyDataPtr value = collection->get("WordWrap"))
    {
        m_wordWrap = getPropertyBool(value);
        changed = true;
    }
    if (CPropertyDataPtr value = collection->get("Font"))
    {
        // Lays out and places when the font changes.
        setFont(fontOf(value));
        changed = true;
    }
    if (CPropertyDataPtr value = collection->get("Text"))
    {
        // Set directly because setText would lay out by itself. The expansion must come before the
        // layout below, which breaks the expanded text into lines.
        m_text = getPropertyTextW(value);
        expandText();
        changed = true;
    }
    // Even a lone alignment change gets a full layout here, because the trimming of centred and
    // justified lines happens in layoutText, not in placeLines. Placing comes second since it
    // works on the lines just laid out.
    if (changed)
    {
        layoutText();
        placeLines();
    }
}

} // namespace krv::scene
