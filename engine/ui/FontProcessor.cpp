/*
 * Scans a font description for its first bitmap "Font" element and lets a new CBitmapFont read
 * itself from the reader at that point.
 */
#include "engine/ui/FontProcessor.h"

#include <new>

#include "engine/io/XmlReader.h"
#include "engine/ui/BitmapFont.h"

namespace krv::content
{

IContentObject* CFontProcessor::readContent(IContentManager&, io::IXmlDocumentReader& reader,
                                            const SContentKey& key)
{
    static const core::CStringW fontElement(u"Font");
    static const core::CStringW typeAttribute(u"Type");
    static const core::CStringW bitmapType(u"Bitmap");
    while (reader.read())
    {
        if (reader.getNodeType() == io::XNT_ELEMENT && reader.getNodeName() == fontElement &&
            reader.getAttributeValue(typeAttribute) == bitmapType)
        {
            // A failed allocation gives null instead of an exception, and the caller gets the same
            // null as for a document with no match.
            CBitmapFont* font = new (std::nothrow) CBitmapFont(key);
            if (font != nullptr)
            {
                font->readDescription(&reader, nullptr);
            }
            return font;
        }
    }
    return nullptr;
}

} // namespace krv::content
