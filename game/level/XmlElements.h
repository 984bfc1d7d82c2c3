#pragma once

#include "engine/io/XmlReader.h"

namespace game
{

// Calls onElement for every element the reader meets, at any depth, until the closing tag of the
// element named root or the end of the text. onElement gets the element's name.
template <typename F>
void forEachElement(krv::io::IXmlDocumentReader* reader, const char16_t* root, F onElement)
{
    while (reader->read())
    {
        const krv::io::EXmlNodeType type = reader->getNodeType();
        if (type == krv::io::XNT_ELEMENT_END && reader->getNodeName() == root)
        {
            return;
        }
        if (type == krv::io::XNT_ELEMENT)
        {
            onElement(reader->getNodeName());
        }
    }
}

} // namespace game
