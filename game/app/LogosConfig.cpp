/*
 * Collects picture entries and linked pictures from an XML stream into two separate lists, each
 * kept in document order. Reading is a single forward pass that picks elements by name alone, at
 * whatever depth they stand. Since it appends, several documents can be read one after another
 * into the same object, while a consumer can take pictures off the front.
 */
#include "game/app/LogosConfig.h"

#include "engine/core/NumberText.h"
#include "engine/io/XmlReader.h"

namespace game
{

void GLogosConfig::read(krv::io::IXmlDocumentReader* reader)
{
    if (reader == nullptr)
    {
        return;
    }
    static const krv::core::CStringW logosName(u"Logos");
    static const krv::core::CStringW logoName(u"Logo");
    static const krv::core::CStringW linkName(u"MMLogo");
    static const krv::core::CStringW imageName(u"Image");
    static const krv::core::CStringW timeName(u"Time");
    static const krv::core::CStringW skippableName(u"Skippable");
    static const krv::core::CStringW posName(u"Pos");
    static const krv::core::CStringW urlName(u"URL");
    static const krv::core::CStringW trueText(u"true");

    while (reader->read())
    {
        // The closing tag has to be tested before the filter below, which would skip it. Returning
        // here leaves whatever follows it unread in the reader.
        const krv::io::EXmlNodeType type = reader->getNodeType();
        if (type == krv::io::XNT_ELEMENT_END && reader->getNodeName() == logosName)
        {
            return;
        }
        if (type != krv::io::XNT_ELEMENT)
        {
            continue;
        }
        const krv::core::CStringW& name = reader->getNodeName();
        if (name == logoName)
        {
            // The struct's defaults of 1000 and true do not survive a read: a Logo with only an
            // Image gets Time 0 and Skippable false.
            SLogoEntry entry;
            entry.Image = reader->getAttributeValue(imageName);
            entry.Time = reader->getAttributeInt(timeName, 0);
            entry.Skippable = reader->getAttributeValue(skippableName) == trueText;
            logos.pushBack(entry);
        }
        else if (name == linkName)
        {
            SLogoLink link;
            link.Image = reader->getAttributeValue(imageName);
            link.Pos = krv::core::parseVector2d(reader->getAttributeValue(posName).cStr());
            link.URL = krv::core::CString(reader->getAttributeValue(urlName));
            links.pushBack(link);
        }
    }
}

void GLogosConfig::removeFirstLogo()
{
    // After the erase the second entry has index 0, so an index or pointer taken earlier no longer
    // stands for the same entry. The links are not touched.
    if (logos.size() > 0)
    {
        logos.erase(0);
    }
}

} // namespace game
