// Reads arbitrary bytes as a dictionary document, then expands and formats every text it got,
// so that both the document walk and the reference and marker scans meet hostile input.
#include <cstddef>
#include <cstdint>

#include "engine/content/Dictionary.h"
#include "engine/io/XmlReader.h"
#include "fuzz/FuzzSupport.h"

using namespace krv;

namespace
{

volatile uint64_t sink;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    io::CMemoryFile* file = fuzz::inputFile(data, size);
    io::CXmlDocumentReader* reader = new io::CXmlDocumentReader(file);
    file->release();
    CDictionary* dictionary = new CDictionary();
    // A document that fails part way still leaves the texts read before the failure to walk.
    static_cast<void>(dictionary->load(reader));
    reader->release();

    // Every text the document set, and the keys themselves, go through expand and format; the
    // texts can reference each other but are never expanded twice, so this always ends.
    const core::CStringW p(u"P");
    uint64_t sum = 0;
    io::CMemoryFile* again = fuzz::inputFile(data, size);
    io::CXmlDocumentReader* walk = new io::CXmlDocumentReader(again);
    again->release();
    while (walk->read())
    {
        const core::CStringW& text = walk->getNodeText();
        sum += dictionary->expand(text).length();
        sum += dictionary->format(core::CString(text), p, p, p, p).length();
        for (u32 i = 0; i < walk->getAttributeCount(); ++i)
        {
            const core::CStringW& value = walk->getAttributeValue(i);
            sum += dictionary->expand(value).length();
            sum += dictionary->lookup(core::CString(value)).length();
        }
    }
    walk->release();
    dictionary->release();
    sink = sum;
    return 0;
}
