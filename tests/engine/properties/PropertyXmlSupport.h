#pragma once

#include <string>
#include <vector>

#include "engine/io/XmlReader.h"
#include "engine/io/XmlWriter.h"
#include "tests/engine/io/ByteFile.h"

namespace krv::test
{

// A reader over the text, already standing on its first element (or at the end when it has none).
inline io::CXmlDocumentReader* readerOnFirstElement(const std::string& document)
{
    io::test::CByteFile* file = new io::test::CByteFile(std::vector<u8>(document.begin(), document.end()));
    io::CXmlDocumentReader* reader = new io::CXmlDocumentReader(file);
    file->release();
    while (reader->read() && reader->getNodeType() != io::XNT_ELEMENT)
    {
    }
    return reader;
}

// Collects what a writer writes and gives it back as UTF-16 units.
class CWrittenXml
{
public:
    CWrittenXml() : file(new io::test::CByteFile()), writer(new io::CXmlDocumentWriter(file)) {}
    ~CWrittenXml()
    {
        writer->release();
        file->release();
    }
    CWrittenXml(const CWrittenXml&) = delete;
    CWrittenXml& operator=(const CWrittenXml&) = delete;

    std::u16string units() const
    {
        std::u16string out;
        for (std::size_t i = 0; i + 1 < file->bytes.size(); i += 2)
            out += static_cast<char16_t>(file->bytes[i] | (file->bytes[i + 1] << 8));
        return out;
    }

    io::test::CByteFile* file;
    io::CXmlDocumentWriter* writer;
};

} // namespace krv::test
