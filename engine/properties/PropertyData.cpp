#include "engine/properties/PropertyData.h"

#include "engine/io/XmlReader.h"
#include "engine/io/XmlWriter.h"

namespace krv
{

namespace
{

#if defined(__SANITIZE_ADDRESS__)
#define KRV_PROPERTY_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KRV_PROPERTY_POOL 0
#endif
#endif
#ifndef KRV_PROPERTY_POOL
#define KRV_PROPERTY_POOL 1
#endif

// Blocks of 16, 32, 48 and 64 bytes; a larger value comes from the heap.
constexpr std::size_t POOL_STEP = 16;
constexpr std::size_t POOL_CLASSES = 4;
constexpr std::size_t POOL_CHUNK = 64 * 1024;

struct SFreeBlock
{
    SFreeBlock* next;
};

// A thread's free blocks by size, and the rest of the chunk it carves new ones from. Chunks are
// never given back: the blocks of dropped values wait for the next values of their size.
struct SPropertyPool
{
    SFreeBlock* free[POOL_CLASSES] = {};
    char* rest = nullptr;
    std::size_t restSize = 0;

    void* take(std::size_t sizeClass)
    {
        if (SFreeBlock* block = free[sizeClass])
        {
            free[sizeClass] = block->next;
            return block;
        }
        const std::size_t size = (sizeClass + 1) * POOL_STEP;
        if (restSize < size)
        {
            rest = static_cast<char*>(::operator new(POOL_CHUNK));
            restSize = POOL_CHUNK;
        }
        void* block = rest;
        rest += size;
        restSize -= size;
        return block;
    }

    void give(void* block, std::size_t sizeClass)
    {
        SFreeBlock* freed = static_cast<SFreeBlock*>(block);
        freed->next = free[sizeClass];
        free[sizeClass] = freed;
    }
};

SPropertyPool& propertyPool()
{
    static thread_local SPropertyPool pool;
    return pool;
}

} // namespace

void* IPropertyData::operator new(std::size_t size)
{
    if (KRV_PROPERTY_POOL && size != 0 && size <= POOL_STEP * POOL_CLASSES)
    {
        return propertyPool().take((size - 1) / POOL_STEP);
    }
    return ::operator new(size);
}

void IPropertyData::operator delete(void* block, std::size_t size)
{
    if (block == nullptr)
    {
        return;
    }
    if (KRV_PROPERTY_POOL && size != 0 && size <= POOL_STEP * POOL_CLASSES)
    {
        propertyPool().give(block, (size - 1) / POOL_STEP);
        return;
    }
    ::operator delete(block);
}

const core::CStringW& IPropertyData::getTypeName() const
{
    static const core::CStringW name(u"none");
    return name;
}

const core::CStringW& IPropertyData::getClassName() const
{
    static const core::CStringW name(u"IPropertyData");
    return name;
}

s32 IPropertyData::getTypeId() const
{
    return EPT_NONE;
}

bool IPropertyData::isKindOf(s32 id) const
{
    return id == EPT_NONE;
}

core::CStringW IPropertyData::toStringW() const
{
    return core::CStringW(toString());
}

void IPropertyData::fromStringW(const core::CStringW& text)
{
    fromString(core::CString(text));
}

bool IPropertyData::interpolateEased(const IPropertyData* to, IPropertyData* out, f32 t, s32, f32, f32) const
{
    return interpolate(to, out, t);
}

void IPropertyData::prepareInterpolation(const IPropertyData*) {}

void IPropertyData::readXml(io::IXmlDocumentReader* reader)
{
    if (reader == nullptr)
    {
        return;
    }
    static const core::CStringW valueName(u"Value");
    fromStringW(reader->getAttributeValue(valueName));
}

void IPropertyData::writeXml(io::IXmlDocumentWriter* writer, const core::CString& name) const
{
    if (writer == nullptr)
    {
        return;
    }
    const core::CStringW wideName(name);
    const core::CStringW text = toStringW();
    writer->writeElement(getTypeName().cStr(), true, u"Name", wideName.cStr(), u"Value", text.cStr());
}

} // namespace krv
