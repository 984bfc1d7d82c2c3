// Feeds arbitrary text to the text readers of every scalar property type, as 8-bit text and as
// 16-bit units, then exercises writing, comparing, copying and interpolating what was read; and
// reads the bytes as an XML document of property elements, each value reading its element and
// writing itself again. The exact types must read back their own text unchanged.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/io/OutputFile.h"
#include "engine/io/XmlReader.h"
#include "engine/io/XmlWriter.h"
#include "engine/properties/PropertyTypes.h"
#include "fuzz/FuzzSupport.h"

using namespace krv;
using fuzz::check;

namespace
{

// Counts what is written and forgets it.
class CCountingOutputFile : public io::IOutputFile
{
public:
    s32 write(const void*, s32 count) override
    {
        position += count;
        return count;
    }
    bool seek(s32 target, bool relative) override
    {
        position = relative ? position + target : target;
        return true;
    }
    s32 getPos() const override { return position; }
    const core::CStringW& getFileName() const override { return core::CStringW::getEmpty(); }

private:
    s32 position = 0;
};

const u32 typeCount = 10;
const char16_t* const typeNames[typeCount] = {u"int",      u"bool",     u"float", u"color",  u"colorf",
                                              u"vector2d", u"vector3d", u"rect",  u"string", u"stringw"};

IPropertyData* makeValue(u32 index)
{
    switch (index)
    {
        case 0:
            return new CPropertyDataInt();
        case 1:
            return new CPropertyDataBool();
        case 2:
            return new CPropertyDataFloat();
        case 3:
            return new CPropertyDataColor();
        case 4:
            return new CPropertyDataColorf();
        case 5:
            return new CPropertyDataVector2d();
        case 6:
            return new CPropertyDataVector3d();
        case 7:
            return new CPropertyDataRect();
        case 8:
            return new CPropertyDataString();
        default:
            return new CPropertyDataStringW();
    }
}

IPropertyData* makeValue(const core::CStringW& typeName)
{
    for (u32 i = 0; i < typeCount; ++i)
        if (typeName == typeNames[i])
            return makeValue(i);
    return nullptr;
}

// Types whose text names the value exactly: reading their own text gives the same value back.
bool isExact(u32 index)
{
    return index == 0 || index == 1 || index == 3 || index == 8 || index == 9;
}

volatile uint64_t sink;

// Everything a value offers, after it has read some text.
void exercise(u32 index, IPropertyData* value, f32 t, s32 easing)
{
    const core::CString narrow = value->toString();
    const core::CStringW wide = value->toStringW();
    IPropertyData* copy = value->clone();
    IPropertyData* out = makeValue(index);
    IPropertyData* other = makeValue((index + 1) % typeCount);
    uint64_t sum = narrow.length() + wide.length();
    sum += value->interpolate(copy, out, t);
    sum += value->interpolateEased(copy, out, t, easing, 0.0f, 0.0f);
    sum += out->interpolate(value, out, 1.0f - t);
    sum += value->interpolate(other, out, t) + value->interpolate(nullptr, out, t);
    sum += value->interpolate(copy, other, t);
    sum += value->equals(other) + value->equals(nullptr) + out->equals(value);
    value->prepareInterpolation(copy);
    if (isExact(index))
    {
        check(copy->equals(value));
        copy->fromStringW(wide);
        check(copy->toStringW() == wide);
        if (index != 9)
        {
            copy->fromString(narrow);
            check(copy->equals(value));
        }
    }
    other->release();
    out->release();
    copy->release();
    sink = sum;
}

void readTexts(const uint8_t* data, size_t size)
{
    std::vector<char> narrow(data, data + size);
    narrow.push_back(0);
    std::vector<wchar> wide(size / 2 + 1, 0);
    if (size >= 2)
        std::memcpy(wide.data(), data, (size / 2) * 2);
    const core::CString narrowText(narrow.data());
    const core::CStringW wideText(wide.data());
    const f32 t = size > 0 ? static_cast<f32>(data[0]) / 128.0f - 0.5f : 0.5f;
    const s32 easing = size > 1 ? static_cast<s32>(data[1]) - 8 : 0;
    for (u32 i = 0; i < typeCount; ++i)
    {
        IPropertyData* value = makeValue(i);
        value->fromString(narrowText);
        exercise(i, value, t, easing);
        value->fromStringW(wideText);
        exercise(i, value, t, easing);
        value->release();
    }
}

void readDocument(const uint8_t* data, size_t size)
{
    io::CMemoryFile* file = fuzz::inputFile(data, size);
    io::CXmlDocumentReader* reader = new io::CXmlDocumentReader(file);
    file->release();
    CCountingOutputFile* output = new CCountingOutputFile();
    io::CXmlDocumentWriter* writer = new io::CXmlDocumentWriter(output);
    output->release();
    const core::CStringW nameAttribute(u"Name");
    while (reader->read())
    {
        if (reader->getNodeType() != io::XNT_ELEMENT)
            continue;
        IPropertyData* value = makeValue(reader->getNodeName());
        if (value == nullptr)
            continue;
        value->readXml(reader);
        value->writeXml(writer, core::CString(reader->getAttributeValue(nameAttribute)));
        writer->writeLineBreak();
        value->release();
    }
    writer->release();
    reader->release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Property texts are short; long inputs only slow the search down.
    if (size > 65536)
        return 0;
    readTexts(data, size);
    readDocument(data, size);
    return 0;
}
