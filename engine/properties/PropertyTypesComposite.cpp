#include "engine/properties/PropertyTypesComposite.h"

#include <cmath>
#include <cstdio>

#include "engine/audio/Sound.h"
#include "engine/content/AtlasTexture.h"
#include "engine/content/ContentManager.h"
#include "engine/core/Logger.h"
#include "engine/io/XmlReader.h"
#include "engine/io/XmlWriter.h"
#include "engine/properties/PropertyCollection.h"
#include "engine/ui/BitmapFont.h"

namespace krv
{

namespace
{

const wchar* const stringwArrayElement = u"stringwArray";
const wchar* const stringwElement = u"stringw";
const wchar* const propertiesElement = u"properties";

// The content object as its class, judged by its content type; an object of another type is
// released (the caller's reference goes with it) and gives null.
template <class T>
T* contentAs(content::IContentObject* object)
{
    if (object == nullptr)
    {
        return nullptr;
    }
    if (object->getContentType() != T::CONTENT_TYPE)
    {
        object->release();
        return nullptr;
    }
    return static_cast<T*>(object);
}

// trunc(product) toward zero, kept far inside the 64-bit range; NaN gives 0.
s64 truncateStep(f32 product)
{
    if (std::isnan(product))
    {
        return 0;
    }
    constexpr f32 limit = 1099511627776.0f; // 2^40, beyond any pair of 32-bit frame numbers
    if (product >= limit)
    {
        return static_cast<s64>(limit);
    }
    if (product <= -limit)
    {
        return -static_cast<s64>(limit);
    }
    return static_cast<s64>(product);
}

// How deep nested "properties" values are being read on this thread.
thread_local s32 propertiesReadDepth = 0;

} // namespace

// ---------------------------------------------------------------------------------------------
// stringwArray

const core::CStringW& CPropertyDataStringWArray::getTypeName() const
{
    static const core::CStringW name(u"stringwArray");
    return name;
}

const core::CStringW& CPropertyDataStringWArray::getClassName() const
{
    static const core::CStringW name(u"CPropertyDataStringWArray");
    return name;
}

bool CPropertyDataStringWArray::isKindOf(s32 id) const
{
    return id == EPT_STRINGW_ARRAY || IPropertyData::isKindOf(id);
}

IPropertyData* CPropertyDataStringWArray::clone() const
{
    return new CPropertyDataStringWArray(value);
}

core::CStringW CPropertyDataStringWArray::toStringW() const
{
    return core::CStringW();
}

core::CString CPropertyDataStringWArray::toString() const
{
    return core::CString();
}

void CPropertyDataStringWArray::fromString(const core::CString&) {}

void CPropertyDataStringWArray::fromStringW(const core::CStringW&) {}

bool CPropertyDataStringWArray::equals(const IPropertyData* other) const
{
    static const core::CArray<core::CStringW> none;
    const CPropertyDataStringWArray* typed = propertyCast<CPropertyDataStringWArray>(other);
    const core::CArray<core::CStringW>& strings = typed != nullptr ? typed->value : none;
    if (strings.size() != value.size())
    {
        return false;
    }
    for (u32 i = 0; i < value.size(); ++i)
    {
        if (value[i] != strings[i])
        {
            return false;
        }
    }
    return true;
}

bool CPropertyDataStringWArray::interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const
{
    CPropertyDataStringWArray* result = propertyCast<CPropertyDataStringWArray>(out);
    if (result == nullptr || !(t >= 1.0f))
    {
        return false;
    }
    const CPropertyDataStringWArray* end = propertyCast<CPropertyDataStringWArray>(to);
    result->value = end != nullptr ? end->value : core::CArray<core::CStringW>();
    return true;
}

bool CPropertyDataStringWArray::interpolateEased(const IPropertyData* to, IPropertyData* out, f32 t, s32, f32,
                                                 f32) const
{
    return interpolate(to, out, t);
}

void CPropertyDataStringWArray::readXml(io::IXmlDocumentReader* reader)
{
    value.clear();
    if (reader == nullptr || reader->isEmptyElement())
    {
        return;
    }
    while (reader->read())
    {
        const io::EXmlNodeType type = reader->getNodeType();
        if (type == io::XNT_ELEMENT && reader->getNodeName() == stringwElement)
        {
            // The first attribute, whatever its name.
            value.pushBack(reader->getAttributeValue(0u));
        }
        else if (type == io::XNT_ELEMENT_END && reader->getNodeName() == stringwArrayElement)
        {
            break;
        }
    }
}

void CPropertyDataStringWArray::writeXml(io::IXmlDocumentWriter* writer, const core::CString& name) const
{
    if (writer == nullptr)
    {
        return;
    }
    const core::CStringW wideName(name);
    writer->writeElement(stringwArrayElement, false, u"Name", wideName.cStr());
    writer->writeLineBreak();
    for (u32 i = 0; i < value.size(); ++i)
    {
        writer->writeElement(stringwElement, true, u"Value", value[i].cStr());
        writer->writeLineBreak();
    }
    writer->writeClosingTag(stringwArrayElement);
}

// ---------------------------------------------------------------------------------------------
// properties

CPropertyDataProperties::CPropertyDataProperties(CPropertyCollection* initial) : collection(initial)
{
    IReferenceCounted::addReferenceIfNotNull(collection);
}

CPropertyDataProperties::~CPropertyDataProperties()
{
    safeDrop(collection);
}

void CPropertyDataProperties::setValue(CPropertyCollection* newValue)
{
    IReferenceCounted::addReferenceIfNotNull(newValue);
    CPropertyCollection* old = collection;
    collection = newValue;
    safeDrop(old);
}

const core::CStringW& CPropertyDataProperties::getTypeName() const
{
    static const core::CStringW name(u"properties");
    return name;
}

const core::CStringW& CPropertyDataProperties::getClassName() const
{
    static const core::CStringW name(u"CPropertyDataProperties");
    return name;
}

bool CPropertyDataProperties::isKindOf(s32 id) const
{
    return id == EPT_PROPERTIES || IPropertyData::isKindOf(id);
}

IPropertyData* CPropertyDataProperties::clone() const
{
    CPropertyDataProperties* copy = new CPropertyDataProperties();
    copy->collection = collection != nullptr ? collection->clone() : nullptr;
    return copy;
}

core::CStringW CPropertyDataProperties::toStringW() const
{
    return core::CStringW();
}

core::CString CPropertyDataProperties::toString() const
{
    return core::CString();
}

void CPropertyDataProperties::fromString(const core::CString&) {}

void CPropertyDataProperties::fromStringW(const core::CStringW&) {}

bool CPropertyDataProperties::equals(const IPropertyData* other) const
{
    const CPropertyDataProperties* typed = propertyCast<CPropertyDataProperties>(other);
    return collection == (typed != nullptr ? typed->collection : nullptr);
}

bool CPropertyDataProperties::interpolate(const IPropertyData*, IPropertyData*, f32) const
{
    return false;
}

bool CPropertyDataProperties::interpolateEased(const IPropertyData*, IPropertyData*, f32, s32, f32, f32) const
{
    return false;
}

void CPropertyDataProperties::readXml(io::IXmlDocumentReader* reader)
{
    if (reader == nullptr)
    {
        return;
    }
    if (collection == nullptr)
    {
        collection = new CPropertyCollection(nullptr);
    }
    if (propertiesReadDepth >= MAX_READ_DEPTH)
    {
        core::CLogger::instance()->log(core::CStringW(u"Property collection nested deeper than ") +
                                           core::CStringW(MAX_READ_DEPTH) +
                                           u" levels: its contents are skipped",
                                       core::LogWarning);
        collection->clear();
        io::skipXmlElement(reader);
        return;
    }
    ++propertiesReadDepth;
    collection->readXml(reader, true, core::CStringW(propertiesElement));
    --propertiesReadDepth;
}

void CPropertyDataProperties::writeXml(io::IXmlDocumentWriter* writer, const core::CString& name) const
{
    if (writer == nullptr || collection == nullptr)
    {
        return;
    }
    const core::CStringW wideName(name);
    writer->writeElement(propertiesElement, false, u"Name", wideName.cStr());
    writer->writeLineBreak();
    collection->writeXml(writer, false, core::CStringW(propertiesElement), false);
    writer->writeClosingTag(propertiesElement);
}

// ---------------------------------------------------------------------------------------------
// atlasTexture

CPropertyDataAtlasTexture::CPropertyDataAtlasTexture(content::CContentManager* owner) : contentManager(owner)
{
}

CPropertyDataAtlasTexture::CPropertyDataAtlasTexture(scene::SAtlasTexture* initial)
{
    setValue(initial);
}

CPropertyDataAtlasTexture::~CPropertyDataAtlasTexture()
{
    clearFrameCache();
    safeDrop(texture);
}

void CPropertyDataAtlasTexture::setValue(scene::SAtlasTexture* newValue)
{
    IReferenceCounted::addReferenceIfNotNull(newValue);
    scene::SAtlasTexture* old = texture;
    texture = newValue;
    safeDrop(old);
    if (texture != nullptr)
    {
        contentManager = texture->getContentKey().contentManager;
    }
}

const core::CStringW& CPropertyDataAtlasTexture::getTypeName() const
{
    static const core::CStringW name(u"atlasTexture");
    return name;
}

const core::CStringW& CPropertyDataAtlasTexture::getClassName() const
{
    static const core::CStringW name(u"CPropertyDataAtlasTexture");
    return name;
}

bool CPropertyDataAtlasTexture::isKindOf(s32 id) const
{
    return id == EPT_ATLAS_TEXTURE || IPropertyData::isKindOf(id);
}

IPropertyData* CPropertyDataAtlasTexture::clone() const
{
    // Without a texture the copy keeps this value's manager.
    CPropertyDataAtlasTexture* copy = new CPropertyDataAtlasTexture(contentManager);
    copy->setValue(texture);
    for (u32 i = 0; i < frameCache.size(); ++i)
    {
        IReferenceCounted::addReferenceIfNotNull(frameCache[i]);
        copy->frameCache.pushBack(frameCache[i]);
    }
    return copy;
}

core::CStringW CPropertyDataAtlasTexture::toStringW() const
{
    if (texture == nullptr)
    {
        return core::CStringW();
    }
    // The manager of the texture's own key, which a set makes the value's manager too.
    const content::SContentKey& key = texture->getContentKey();
    const core::CStringW& path = key.getName();
    return key.contentManager != nullptr ? key.contentManager->makeRelativePath(path) : path;
}

core::CString CPropertyDataAtlasTexture::toString() const
{
    return core::CString(toStringW());
}

void CPropertyDataAtlasTexture::fromString(const core::CString& text)
{
    fromStringW(core::CStringW(text));
}

void CPropertyDataAtlasTexture::fromStringW(const core::CStringW& text)
{
    if (contentManager == nullptr || text.empty())
    {
        return;
    }
    scene::SAtlasTexture* loaded =
        contentAs<scene::SAtlasTexture>(contentManager->getContent(content::ECT_ATLAS_TEXTURE, text, true));
    setValue(loaded);
    safeDrop(loaded);
}

bool CPropertyDataAtlasTexture::equals(const IPropertyData* other) const
{
    const CPropertyDataAtlasTexture* typed = propertyCast<CPropertyDataAtlasTexture>(other);
    return texture == (typed != nullptr ? typed->texture : nullptr);
}

bool CPropertyDataAtlasTexture::interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const
{
    CPropertyDataAtlasTexture* result = propertyCast<CPropertyDataAtlasTexture>(out);
    if (result == nullptr)
    {
        return false;
    }
    const CPropertyDataAtlasTexture* end = propertyCast<CPropertyDataAtlasTexture>(to);
    scene::SAtlasTexture* endTexture = end != nullptr ? end->texture : nullptr;

    scene::SAtlasTexture* target = texture;
    if (t >= 1.0f)
    {
        target = endTexture;
    }
    else if (texture != nullptr && endTexture != nullptr && texture->frameNumber != -1 &&
             endTexture->frameNumber != -1)
    {
        const s64 first = texture->frameNumber;
        const s64 step = truncateStep(t * static_cast<f32>(endTexture->frameNumber - first));
        const s64 distance = step < 0 ? -step : step;
        if (distance < static_cast<s64>(frameCache.size()) &&
            frameCache[static_cast<u32>(distance)] != nullptr)
        {
            target = frameCache[static_cast<u32>(distance)];
        }
        else
        {
            scene::SAtlasTexture* frame = requestFrame(first + step);
            const bool changed = frame != result->texture;
            if (changed)
            {
                result->setValue(frame);
            }
            safeDrop(frame);
            return changed;
        }
    }
    if (result->texture == target)
    {
        return false;
    }
    result->setValue(target);
    return true;
}

bool CPropertyDataAtlasTexture::interpolateEased(const IPropertyData* to, IPropertyData* out, f32 t, s32, f32,
                                                 f32) const
{
    return interpolate(to, out, t);
}

void CPropertyDataAtlasTexture::prepareInterpolation(const IPropertyData* to)
{
    const CPropertyDataAtlasTexture* end = propertyCast<CPropertyDataAtlasTexture>(to);
    if (texture == nullptr || end == nullptr || end->texture == nullptr)
    {
        return;
    }
    clearFrameCache();
    const s64 first = texture->frameNumber;
    const s64 last = end->texture->frameNumber;
    if (first == -1 || last == -1 || last == first)
    {
        return;
    }
    const s64 direction = last > first ? 1 : -1;
    s64 count = (last - first) * direction + 1;
    if (count > static_cast<s64>(MAX_CACHED_FRAMES))
    {
        core::CLogger::instance()->log(core::CStringW(u"Atlas texture frames ") + toStringW() + u" to " +
                                           end->toStringW() + u": only the first " +
                                           core::CStringW(static_cast<unsigned>(MAX_CACHED_FRAMES)) +
                                           u" frames are cached",
                                       core::LogWarning);
        count = MAX_CACHED_FRAMES;
    }
    for (s64 k = 0; k < count; ++k)
    {
        // Missing frames stay in the cache as null, so that index k is always frame first ± k.
        frameCache.pushBack(requestFrame(first + k * direction));
    }
}

void CPropertyDataAtlasTexture::clearFrameCache()
{
    for (u32 i = 0; i < frameCache.size(); ++i)
    {
        scene::SAtlasTexture* frame = frameCache[i];
        safeDrop(frame);
    }
    frameCache.clear();
}

scene::SAtlasTexture* CPropertyDataAtlasTexture::requestFrame(s64 frame) const
{
    content::CContentManager* manager = texture->getContentKey().contentManager;
    if (manager == nullptr)
    {
        return nullptr;
    }
    char digits[32];
    std::snprintf(digits, sizeof(digits), "%04lld", static_cast<long long>(frame));
    const core::CStringW name = texture->namePrefix + core::CStringW(digits) + texture->nameExtension;
    return contentAs<scene::SAtlasTexture>(manager->getContent(content::ECT_ATLAS_TEXTURE, name, false));
}

// ---------------------------------------------------------------------------------------------
// font and sound

template <class TValue, class T, s32 TYPE_ID>
CPropertyDataContent<TValue, T, TYPE_ID>::CPropertyDataContent(T* initial)
{
    setValue(initial);
}

template <class TValue, class T, s32 TYPE_ID>
CPropertyDataContent<TValue, T, TYPE_ID>::~CPropertyDataContent()
{
    safeDrop(object);
}

template <class TValue, class T, s32 TYPE_ID>
void CPropertyDataContent<TValue, T, TYPE_ID>::setValue(T* newValue)
{
    IReferenceCounted::addReferenceIfNotNull(newValue);
    T* old = object;
    object = newValue;
    safeDrop(old);
    if (object != nullptr)
    {
        contentManager = object->getContentKey().contentManager;
    }
}

template <class TValue, class T, s32 TYPE_ID>
IPropertyData* CPropertyDataContent<TValue, T, TYPE_ID>::clone() const
{
    // The copy takes the object's manager, and has none without an object.
    TValue* copy = new TValue();
    copy->setValue(object);
    return copy;
}

template <class TValue, class T, s32 TYPE_ID>
core::CStringW CPropertyDataContent<TValue, T, TYPE_ID>::toStringW() const
{
    if (object == nullptr)
    {
        return core::CStringW();
    }
    const core::CStringW& path = object->getContentKey().getName();
    return contentManager != nullptr ? contentManager->makeRelativePath(path) : path;
}

template <class TValue, class T, s32 TYPE_ID>
core::CString CPropertyDataContent<TValue, T, TYPE_ID>::toString() const
{
    return core::CString(toStringW());
}

template <class TValue, class T, s32 TYPE_ID>
void CPropertyDataContent<TValue, T, TYPE_ID>::fromString(const core::CString& text)
{
    fromStringW(core::CStringW(text));
}

template <class TValue, class T, s32 TYPE_ID>
void CPropertyDataContent<TValue, T, TYPE_ID>::fromStringW(const core::CStringW& text)
{
    if (contentManager == nullptr)
    {
        return;
    }
    // Asked for the empty text too: the manager answers it with nothing.
    T* loaded = contentAs<T>(contentManager->getContent(T::CONTENT_TYPE, text, true));
    setValue(loaded);
    safeDrop(loaded);
}

template <class TValue, class T, s32 TYPE_ID>
bool CPropertyDataContent<TValue, T, TYPE_ID>::equals(const IPropertyData* other) const
{
    const TValue* typed = propertyCast<TValue>(other);
    return object == (typed != nullptr ? typed->getValue() : nullptr);
}

template <class TValue, class T, s32 TYPE_ID>
bool CPropertyDataContent<TValue, T, TYPE_ID>::interpolate(const IPropertyData* to, IPropertyData* out,
                                                           f32 t) const
{
    TValue* result = propertyCast<TValue>(out);
    if (result == nullptr)
    {
        return false;
    }
    T* target = object;
    if (t >= 1.0f)
    {
        const TValue* end = propertyCast<TValue>(to);
        target = end != nullptr ? end->getValue() : nullptr;
    }
    if (result->getValue() == target)
    {
        return false;
    }
    result->setValue(target);
    return true;
}

template <class TValue, class T, s32 TYPE_ID>
bool CPropertyDataContent<TValue, T, TYPE_ID>::interpolateEased(const IPropertyData* to, IPropertyData* out,
                                                                f32 t, s32, f32, f32) const
{
    return interpolate(to, out, t);
}

template class CPropertyDataContent<CPropertyDataFont, content::CBitmapFont, EPT_FONT>;
template class CPropertyDataContent<CPropertyDataSound, sound::ISound, EPT_SOUND>;

const core::CStringW& CPropertyDataFont::getTypeName() const
{
    static const core::CStringW name(u"font");
    return name;
}

const core::CStringW& CPropertyDataFont::getClassName() const
{
    static const core::CStringW name(u"CPropertyDataFont");
    return name;
}

const core::CStringW& CPropertyDataSound::getTypeName() const
{
    static const core::CStringW name(u"sound");
    return name;
}

const core::CStringW& CPropertyDataSound::getClassName() const
{
    static const core::CStringW name(u"CPropertyDataSound");
    return name;
}

} // namespace krv
