/*
 * Gathers atlas textures from two sources: the raw text of a scene file, before any node exists,
 * and the properties of a node already built. The text search returns names, which the scene
 * loader decodes ahead of reading the nodes. It skims for opening brackets and runs the XML
 * scanner on likely tags alone, so no document is built.
 */
#include "engine/scene/ScenePictures.h"

#include <cstring>

#include "engine/scene/BaseNode.h"
#include "engine/video/AtlasTexture.h"
#include "engine/video/PropertyDataAtlasTexture.h"

namespace krv::scene
{

namespace
{

constexpr wchar PICTURE_ELEMENT[] = u"atlasTexture";
// The array size counts the closing zero, hence the minus one: 13 units give a length of 12.
constexpr u32 PICTURE_ELEMENT_LENGTH = sizeof(PICTURE_ELEMENT) / sizeof(wchar) - 1;
constexpr wchar VALUE_ATTRIBUTE[] = u"Value";
constexpr u32 VALUE_ATTRIBUTE_LENGTH = sizeof(VALUE_ATTRIBUTE) / sizeof(wchar) - 1;

// Comparing lengths first keeps memcmp inside the span and stops a mere prefix from matching.
bool spells(const io::SXmlSpan& span, const wchar* text, u32 length)
{
    return span.length == length && std::memcmp(span.data, text, length * sizeof(wchar)) == 0;
}

bool holds(const core::CArray<core::CStringW>& names, const io::SXmlSpan& name)
{
    for (u32 i = 0; i < names.size(); ++i)
    {
        if (spells(io::SXmlSpan{names[i].cStr(), names[i].length()}, name.data, name.length))
        {
            return true;
        }
    }
    return false;
}

} // namespace

core::CArray<core::CStringW> findScenePictures(const io::SXmlSpan& text)
{
    core::CArray<core::CStringW> pictures;
    if (text.data == nullptr)
    {
        return pictures;
    }
    const wchar* end = text.data + text.length;
    // Only the tags that start with the element's name are parsed.
    for (const wchar* open = io::findXmlUnit(text.data, end, u'<'); open != end;
         open = io::findXmlUnit(open + 1, end, u'<'))
    {
        // At least 14 units must remain: the bracket, the 12 of the name and one after it. This
        // keeps memcmp within the text.
        if (static_cast<u32>(end - open) <= PICTURE_ELEMENT_LENGTH + 1 ||
            std::memcmp(open + 1, PICTURE_ELEMENT, PICTURE_ELEMENT_LENGTH * sizeof(wchar)) != 0)
        {
            continue;
        }
        io::CXmlScanner scanner(open, end);
        // A longer name with the same beginning, such as atlasTextureSet, passes the quick test
        // and is dropped here.
        if (scanner.next() != io::XNT_ELEMENT || scanner.keepsPreviousName() ||
            !spells(scanner.getName(), PICTURE_ELEMENT, PICTURE_ELEMENT_LENGTH))
        {
            continue;
        }
        for (u32 i = 0; i < scanner.getAttributeCount(); ++i)
        {
            const io::SXmlAttributeSpan& attribute = scanner.getAttribute(i);
            if (!spells(attribute.name, VALUE_ATTRIBUTE, VALUE_ATTRIBUTE_LENGTH))
            {
                continue;
            }
            // The value is raw text, so one with an ampersand may hold an unresolved entity and is
            // not a usable name.
            if (!attribute.holdsAmpersand && attribute.value.length > 0 && !holds(pictures, attribute.value))
            {
                pictures.pushBack(
                    core::CStringW().assignOutside(attribute.value.data, attribute.value.length));
            }
            // The first Value attribute settles the tag, even when its content was skipped.
            break;
        }
    }
    return pictures;
}

// Appends to the list without clearing it or removing duplicates, and looks at this node alone,
// not its children. No reference is taken on the pictures.
void collectPicturesOnDemand(const CBaseNode* node, core::CArray<SAtlasTexture*>& pictures)
{
    if (node == nullptr)
    {
        return;
    }
    const PropertyAccessorTable& accessors = node->getPropertyAccessors();
    for (u32 i = 0; i < accessors.size(); ++i)
    {
        if (accessors[i].getter == nullptr)
        {
            continue;
        }
        // Held in a local for the whole round, because picture points into it.
        const CPropertyDataPtr value = accessors[i].getter(node);
        const CPropertyDataAtlasTexture* picture = propertyCast<CPropertyDataAtlasTexture>(value.get());
        if (picture != nullptr && picture->getValue() != nullptr && picture->getValue()->onDemand)
        {
            pictures.pushBack(picture->getValue());
        }
    }
}

} // namespace krv::scene
