// Reads arbitrary bytes as a dictionary document, then expands and formats every text it got,
// so that both the document walk and the reference and marker scans meet hostile input.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/content/Dictionary.h"
#include "engine/io/InputFile.h"
#include "engine/io/XmlReader.h"

using namespace krv;

namespace
{

class CFuzzInputFile : public io::IInputFile
{
public:
    CFuzzInputFile(const uint8_t* bytes, size_t count) : data(bytes), size(static_cast<s32>(count)) {}
    s32 read(void* buffer, s32 count) override
    {
        if (count > size - position)
            count = size - position;
        if (count <= 0)
            return 0;
        std::memcpy(buffer, data + position, static_cast<size_t>(count));
        position += count;
        return count;
    }
    bool seek(s32 target, bool relative) override
    {
        position = relative ? position + target : target;
        return true;
    }
    s32 getSize() const override { return size; }
    s32 getPos() const override { return position; }
    const core::CStringW& getFileName() const override { return core::CStringW::getEmpty(); }

private:
    const uint8_t* data;
    s32 size;
    s32 position = 0;
};

volatile uint64_t sink;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzInputFile* file = new CFuzzInputFile(data, size);
    io::CXmlDocumentReader* reader = new io::CXmlDocumentReader(file);
    file->release();
    CDictionary* dictionary = new CDictionary();
    dictionary->load(reader);
    reader->release();

    // Every text the document set, and the keys themselves, go through expand and format; the
    // texts can reference each other but are never expanded twice, so this always ends.
    const core::CStringW p(u"P");
    uint64_t sum = 0;
    CFuzzInputFile* again = new CFuzzInputFile(data, size);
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
