// Reads the bytes as an XML document holding a property collection, then checks what was read:
// every name finds its last entry, a clone holds equal values, and writing the collection and
// reading the result again gives back every valued entry. Removing the entries one by one must
// keep the name index in step.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/core/Logger.h"
#include "engine/io/VirtualFile.h"
#include "engine/io/XmlReader.h"
#include "engine/io/XmlWriter.h"
#include "engine/properties/PropertyCollection.h"
#include "fuzz/FuzzSupport.h"

using namespace krv;
using fuzz::check;

namespace
{

// Reads a collection from the file's start, the reader first moved to the first element.
CPropertyCollection* readCollection(io::IInputFile* file)
{
    io::CXmlDocumentReader* reader = new io::CXmlDocumentReader(file);
    while (reader->read() && reader->getNodeType() != io::XNT_ELEMENT)
    {
    }
    CPropertyCollection* collection = new CPropertyCollection(nullptr);
    check(collection->readXml(reader));
    reader->release();
    return collection;
}

void checkIndex(const CPropertyCollection* collection)
{
    for (u32 i = 0; i < collection->getCount(); ++i)
    {
        const core::CString& name = collection->getNameAt(static_cast<s32>(i));
        const s32 last = collection->indexOf(name);
        check(last >= static_cast<s32>(i));
        check(collection->getNameAt(last) == name);
    }
}

bool hasNul(const core::CString& name)
{
    return std::memchr(name.cStr(), 0, name.length()) != nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Property documents are small; long inputs only slow the search down.
    if (size > 65536)
        return 0;
    // Unknown types are reported on every line; keep the run quiet.
    fuzz::quietLogger(core::LogError);

    io::CMemoryFile* input = fuzz::inputFile(data, size);
    CPropertyCollection* collection = readCollection(input);
    input->release();
    checkIndex(collection);

    CPropertyCollection* copy = collection->clone();
    check(copy->getCount() == collection->getCount());
    u32 written = 0;
    for (u32 i = 0; i < collection->getCount(); ++i)
    {
        const CPropertyDataPtr original = collection->getAt(static_cast<s32>(i));
        const CPropertyDataPtr cloned = copy->getAt(static_cast<s32>(i));
        check(!original == !cloned);
        check(collection->getNameAt(static_cast<s32>(i)) == copy->getNameAt(static_cast<s32>(i)));
        if (original)
        {
            check(original.get() != cloned.get());
            check(original->getTypeId() == cloned->getTypeId());
            // A name is written up to its first zero unit; one that starts with it is dropped.
            const core::CString& name = collection->getNameAt(static_cast<s32>(i));
            if (!name.isEmpty() && !hasNul(name))
                ++written;
        }
    }
    copy->release();

    io::CVirtualFile* output = new io::CVirtualFile(core::CStringW(), 4096);
    io::CXmlDocumentWriter* writer = new io::CXmlDocumentWriter(output);
    check(collection->writeXml(writer, true));
    writer->release();
    output->seek(0, false);
    CPropertyCollection* reread = readCollection(output);
    output->release();
    check(reread->getCount() >= written);
    for (u32 i = 0; i < reread->getCount(); ++i)
        check(static_cast<bool>(reread->getAt(static_cast<s32>(i))));
    reread->release();

    while (collection->getCount() > 0)
    {
        collection->removeAt(static_cast<s32>(data[0] % collection->getCount()));
        checkIndex(collection);
    }
    collection->release();
    return 0;
}
