/*
 * Holds one counted atlas texture as a property value, converts it to and from a path, and steps
 * through numbered frames during interpolation. Text is loaded through the content manager and
 * handed to setValue, which also adopts the manager of the texture's key. prepareInterpolation
 * fills a cache of frames, which interpolate reads by distance from the start; for a frame the
 * cache does not hold, it asks the manager by name. Setting a texture does not touch the cache, so
 * prepareInterpolation has to run again before a different pair of textures is interpolated.
 */
#include "engine/video/PropertyDataAtlasTexture.h"

#include <cmath>
#include <cstdio>

#include "engine/content/ContentManager.h"
#include "engine/content/PropertyDataContent.h"
#include "engine/core/Logger.h"
#include "engine/properties/PropertyCollection.h"
#include "engine/properties/PropertyFactory.h"
#include "engine/video/AtlasTexture.h"
#include "engine/video/PictureOnDemand.h"

namespace krv
{

using content::contentAs;

namespace
{

// trunc(product) toward zero, kept far inside the 64-bit range; NaN gives 0.
s64 truncateStep(f32 product)
{
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(product))
    {
        return 0;
    }
    constexpr f32 limit = 1099511627776.0f; // 2^40, beyond any pair of 32-bit frame numbers
    // Converting a float that s64 cannot hold is undefined, so huge products and the infinities
    // stop at the limit.
    if (product >= limit)
    {
        return static_cast<s64>(limit);
    }
    if (product <= -limit)
    {
        return -static_cast<s64>(limit);
    }
    // The cast drops the fraction on either side of zero: 2.9 gives 2 and -2.9 gives -2, so
    // backward playback steps at the same moments as forward playback.
    return static_cast<s64>(product);
}

// The creator handed to the factory; the value starts without a texture and loads text through the
// owner.
IPropertyData* createAtlasTextureValue(content::CContentManager* owner)
{
    return new CPropertyDataAtlasTexture(owner);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// atlasTexture

CPropertyDataAtlasTexture::CPropertyDataAtlasTexture(content::CContentManager* owner) : contentManager(owner)
{
}

CPropertyDataAtlasTexture::CPropertyDataAtlasTexture(scene::SAtlasTexture* initial)
{
    // The member starts as null, so this only adds a reference and has nothing to release.
    setValue(initial);
}

CPropertyDataAtlasTexture::~CPropertyDataAtlasTexture()
{
    // The cached frames and the texture are counted separately, even where slot 0 is the same
    // object, so both are released.
    clearFrameCache();
    safeDrop(texture);
}

void CPropertyDataAtlasTexture::setValue(scene::SAtlasTexture* newValue)
{
    // The new reference comes before the old one is dropped: setting the texture already held
    // could otherwise destroy it when this value has the last reference.
    IReferenceCounted::addReferenceIfNotNull(newValue);
    scene::SAtlasTexture* old = texture;
    texture = newValue;
    safeDrop(old);
    // Setting null keeps the previous manager, so the emptied value can still load from text.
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
    // Gives the copy a reference of its own and, with a texture, the manager of that texture's
    // key.
    copy->setValue(texture);
    for (u32 i = 0; i < frameCache.size(); ++i)
    {
        // Both values drop their cached frames on destruction, so each needs its own reference.
        // Null slots are copied too, which keeps index and frame distance in step.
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
    // A key without a manager has no folder to be relative to, so its name is written as it
    // stands.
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
    // Empty text, or a value without a manager, leaves the current texture in place instead of
    // clearing it.
    if (contentManager == nullptr || text.empty())
    {
        return;
    }
    scene::SAtlasTexture* loaded = contentManager->arePicturesOnDemand()
                                       ? video::makePictureOnDemand(contentManager, text)
                                       : contentAs<scene::SAtlasTexture>(contentManager->getContent(
                                             content::ECT_ATLAS_TEXTURE, text, true));
    setValue(loaded);
    // setValue has taken its own reference, so the one that came with loading is given back here.
    safeDrop(loaded);
}

bool CPropertyDataAtlasTexture::equals(const IPropertyData* other) const
{
    const CPropertyDataAtlasTexture* typed = propertyCast<CPropertyDataAtlasTexture>(other);
    // When the cast gives null, the other value counts as one without a texture, so an empty value
    // equals it.
    return texture == (typed != nullptr ? typed->texture : nullptr);
}

// Writes the texture for time t into out and returns whether out changed. From frame 10 to frame
// 14 at t = 0.5 the step is trunc(0.5 * 4) = 2, which shows frame 12.
bool CPropertyDataAtlasTexture::interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const
{
    CPropertyDataAtlasTexture* result = propertyCast<CPropertyDataAtlasTexture>(out);
    if (result == nullptr)
    {
        return false;
    }
    const CPropertyDataAtlasTexture* end = propertyCast<CPropertyDataAtlasTexture>(to);
    scene::SAtlasTexture* endTexture = end != nullptr ? end->texture : nullptr;

    // The start texture is held until t reaches 1 when either end is missing or has frame number
    // -1.
    scene::SAtlasTexture* target = texture;
    if (t >= 1.0f)
    {
        target = endTexture;
    }
    else if (texture != nullptr && endTexture != nullptr && texture->frameNumber != -1 &&
             endTexture->frameNumber != -1)
    {
        // Taken as 64 bits so that the difference of two 32-bit frame numbers cannot overflow.
        const s64 first = texture->frameNumber;
        const s64 step = truncateStep(t * static_cast<f32>(endTexture->frameNumber - first));
        const s64 distance = step < 0 ? -step : step;
        // The slot is the distance without its sign: playing from frame 10 down to 6, slot 2 holds
        // frame 8.
        if (distance < static_cast<s64>(frameCache.size()) &&
            frameCache[static_cast<u32>(distance)] != nullptr)
        {
            target = frameCache[static_cast<u32>(distance)];
        }
        else
        {
            scene::SAtlasTexture* frame = requestFrame(first + step);
            // Compared before setValue replaces the result's texture. The requested reference is
            // dropped afterwards, once the result holds its own.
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
    // The easing arguments have no effect: frames advance with t alone.
    return interpolate(to, out, t);
}

void CPropertyDataAtlasTexture::prepareInterpolation(const IPropertyData* to)
{
    const CPropertyDataAtlasTexture* end = propertyCast<CPropertyDataAtlasTexture>(to);
    if (texture == nullptr || end == nullptr || end->texture == nullptr)
    {
        return;
    }
    // Slots are appended below, so leftovers of an earlier sequence would shift the frames away
    // from their distances.
    clearFrameCache();
    const s64 first = texture->frameNumber;
    const s64 last = end->texture->frameNumber;
    if (first == -1 || last == -1 || last == first)
    {
        return;
    }
    const s64 direction = last > first ? 1 : -1;
    // Both ends count: from frame 10 to 6 the direction is -1 and the count (-4) * -1 + 1 = 5.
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
        // This drops through a local pointer; the slot keeps the old address until the array is
        // cleared after the loop.
        safeDrop(frame);
    }
    frameCache.clear();
}

// Needs a texture, since its key, prefix and extension are read without a check; both callers test
// for one first. The caller must drop the frame it gets.
scene::SAtlasTexture* CPropertyDataAtlasTexture::requestFrame(s64 frame) const
{
    content::CContentManager* manager = texture->getContentKey().contentManager;
    if (manager == nullptr)
    {
        return nullptr;
    }
    char digits[32];
    // Pads to at least four digits: frame 7 becomes 0007, while 12345 keeps its five.
    std::snprintf(digits, sizeof(digits), "%04lld", static_cast<long long>(frame));
    const core::CStringW name = texture->namePrefix + core::CStringW(digits) + texture->nameExtension;
    return contentAs<scene::SAtlasTexture>(manager->getContent(content::ECT_ATLAS_TEXTURE, name, false));
}

CPropertyDataPtr makePropertyData(scene::SAtlasTexture* value)
{
    return CPropertyDataPtr(new CPropertyDataAtlasTexture(value));
}

// A collection's setter for the type, kept with the type so that the collection needs none of it.
void CPropertyCollection::setAtlasTexture(const core::CString& name, scene::SAtlasTexture* value)
{
    set(name, makePropertyData(value));
}

void registerPropertyDataAtlasTexture(CPropertyDataFactory& factory)
{
    // The same name that getTypeName returns, so a stored type name leads back to this creator.
    factory.registerCreator(u"atlasTexture", &createAtlasTextureValue);
}

} // namespace krv
