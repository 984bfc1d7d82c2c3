// Feeds arbitrary bytes to the XML reader as a whole file and walks every node with every getter;
// then runs the tokenizer alone over the same bytes taken as 16-bit units, in a buffer of exactly
// that size without a terminator, so that any read past the document's end shows.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/io/XmlReader.h"
#include "engine/io/XmlScanner.h"
#include "fuzz/FuzzSupport.h"

using namespace krv;

namespace
{

// Storing the sums in a volatile keeps the compiler from dropping the reads as unused.
volatile uint64_t sink;

void walkReader(const uint8_t* data, size_t size)
{
    io::CMemoryFile* file = fuzz::inputFile(data, size);
    io::CXmlDocumentReader* reader = new io::CXmlDocumentReader(file);
    // Our reference is given up at once; the reader has to keep the file alive by itself.
    file->release();
    const core::CStringW name(u"Name");
    uint64_t sum = 0;
    for (int nodes = 0; reader->read(); ++nodes)
    {
        sum += reader->getNodeType() + reader->getNodeName().length() + reader->isEmptyElement();
        const u32 count = reader->getAttributeCount();
        // Runs one index past the last attribute on purpose: the getters must also answer an index
        // that does not exist, even on a node without attributes.
        for (u32 i = 0; i <= count; ++i)
        {
            const core::CStringW& attribute = reader->getAttributeName(i);
            sum += attribute.length() + reader->getAttributeValue(i).length();
            sum += static_cast<uint64_t>(reader->getAttributeInt(i, 1));
            sum += static_cast<uint64_t>(reader->getAttributeInt64(i, -1));
            // Compared instead of added, since converting a NaN or a huge float to an integer is
            // undefined.
            sum += static_cast<uint64_t>(reader->getAttributeFloat(i, 0.5f) != 0.0f);
            sum += reader->getAttributeValue(attribute).length();
            sum += static_cast<uint64_t>(reader->getAttributeInt(attribute, 2));
            sum += static_cast<uint64_t>(reader->getAttributeInt64(attribute, 3));
            sum += static_cast<uint64_t>(reader->getAttributeFloat(attribute, 0.25f) != 0.0f);
        }
        sum += reader->getAttributeValue(name).length();
    }
    reader->release();
    sink = sum;
}

void walkScanner(const uint8_t* data, size_t size)
{
    // An odd last byte is dropped: 5 bytes give 2 units.
    std::vector<wchar> units(size / 2);
    // An empty vector may hand out a null pointer, which memcpy must not get even for zero bytes.
    if (!units.empty())
        std::memcpy(units.data(), data, units.size() * 2);
    const wchar* begin = units.data();
    io::CXmlScanner scanner(begin, begin + units.size());
    uint64_t sum = 0;
    std::vector<wchar> out;
    const wchar amp[] = {u'&', u'a', u'm', u'p', u';'};
    // One array serves as three entities, by length: the full five units, a lone ampersand, and an
    // empty entry that must not stall the replacement.
    const io::SXmlSpan entries[] = {{amp, 5}, {amp, 1}, {amp, 0}};
    for (io::EXmlNodeType type = scanner.next(); type != io::XNT_NONE; type = scanner.next())
    {
        const io::SXmlSpan& text = scanner.getName();
        // The room is the text's length plus one unit, so replacing must never make the text
        // longer.
        out.resize(text.length + 1);
        sum += io::replaceXmlEntities(text.data, text.length, out.data(), entries, 3);
        for (u32 i = 0; i < scanner.getAttributeCount(); ++i)
            sum += scanner.getAttribute(i).name.length + scanner.getAttribute(i).value.length;
    }
    sink = sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    walkReader(data, size);
    walkScanner(data, size);
    return 0;
}
