/*
 * Fills a list of object descriptors from an XML stream and finds them again by type. The outer
 * loop walks the Level and hands an Object or Skill with content to readObject, which adds one row
 * per Properties child. Both loops advance the same forward reader, so readObject stops on the
 * closing tag of its own element and the outer loop goes on with the next sibling.
 */
#include "game/app/GameConfiguration.h"

#include "engine/io/XmlReader.h"
#include "engine/properties/PropertyCollection.h"

namespace game
{

namespace
{

const krv::core::CStringW& propertiesName()
{
    static const krv::core::CStringW name(u"Properties");
    return name;
}

} // namespace

void GGameConfiguration::load(krv::io::IXmlDocumentReader* reader)
{
    if (reader == nullptr)
    {
        return;
    }
    static const krv::core::CStringW levelName(u"Level");
    static const krv::core::CStringW objectName(u"Object");
    static const krv::core::CStringW skillName(u"Skill");
    while (reader->read())
    {
        const krv::io::EXmlNodeType type = reader->getNodeType();
        const krv::core::CStringW& name = reader->getNodeName();
        if (type == krv::io::XNT_ELEMENT_END && name == levelName)
        {
            return;
        }
        if (type != krv::io::XNT_ELEMENT)
        {
            continue;
        }
        if (name == propertiesName())
        {
            // The level's own settings: nothing here uses them.
            krv::CPropertyCollection ignored;
            ignored.readXml(reader);
        }
        else if ((name == objectName || name == skillName) && !reader->isEmptyElement())
        {
            // The name is copied because readObject compares against it while moving the reader
            // on. An element without content is kept out, as it has no closing tag: readObject
            // would run on and skip the rows after it.
            readObject(reader, krv::core::CStringW(name));
        }
    }
}

void GGameConfiguration::readObject(krv::io::IXmlDocumentReader* reader,
                                    const krv::core::CStringW& elementName)
{
    while (reader->read())
    {
        const krv::io::EXmlNodeType type = reader->getNodeType();
        if (type == krv::io::XNT_ELEMENT_END && reader->getNodeName() == elementName)
        {
            return;
        }
        if (type != krv::io::XNT_ELEMENT)
        {
            continue;
        }
        if (reader->getNodeName() == propertiesName())
        {
            krv::CPropertyCollection properties;
            properties.readXml(reader);
            SObjectDescriptor descriptor;
            descriptor.readProperties(properties);
            descriptors.pushBack(descriptor);
        }
        else
        {
            // The whole child is skipped, so a Properties nested deeper inside it does not become
            // a row.
            krv::io::skipXmlElement(reader);
        }
    }
}

SObjectDescriptor GGameConfiguration::findDescriptor(const krv::core::CString& type) const
{
    for (krv::u32 i = 0; i < descriptors.size(); ++i)
    {
        // Rows are tried in load order, so a later row with the same type is not reached.
        if (descriptors[i].type == type)
        {
            return descriptors[i];
        }
    }
    return SObjectDescriptor();
}

} // namespace game
