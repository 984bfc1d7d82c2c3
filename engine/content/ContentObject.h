#pragma once

#include "engine/content/ContentKey.h"
#include "engine/core/EventHandler.h"
#include "engine/core/Types.h"

namespace krv::content
{

// A content type code: four ASCII characters with the first in the lowest byte, so
// makeContentType("imag") is 0x67616D69. Messages print it as a signed decimal number.
constexpr u32 makeContentType(const char (&code)[5])
{
    return u32(u8(code[0])) | u32(u8(code[1])) << 8 | u32(u8(code[2])) << 16 | u32(u8(code[3])) << 24;
}

// The content types in use. Each content class also names its own code as CONTENT_TYPE, which
// createContent<T> asks for.
enum EContentType : u32
{
    ECT_TEXTURE = makeContentType("itex"),
    ECT_ATLAS_TEXTURE = makeContentType("atex"),
    ECT_ATLAS_COLLECTION = makeContentType("atxc"),
    ECT_IMAGE = makeContentType("imag"),
    ECT_SCENE_NODE = makeContentType("snod"),
    ECT_FONT = makeContentType("font"),
    ECT_PARTICLE_COLLECTION = makeContentType("prtc"),
    ECT_PARTICLE_EMITTER = makeContentType("pemt"),
    ECT_SOUND = makeContentType("isnd"),
    ECT_SOUND_PACK = makeContentType("sndp"),
};

// Bits of IContentObject::contentFlags.
enum EContentFlags : u32
{
    // The cached object itself is handed out, with a new reference.
    ECOF_SHARED = 1,
    // The object never enters the cache.
    ECOF_UNCACHED = 2,
};

// The base of every content object: an event handler (its three event operations answer false
// unless a class overrides them) with a content type, flags and the key it was loaded under.
// Neither flag set: the cached object is a prototype and every caller gets a clone. A content
// class may have other bases before this one; the content manager, its cache and the processors
// only ever work with this part.
class IContentObject : public IEventHandler
{
public:
    IContentObject() = default;
    explicit IContentObject(const SContentKey& key) : contentKey(key) {}
    ~IContentObject() override = default;

    // A new object with one reference owned by the caller, carrying the same key; null when the
    // class cannot clone.
    virtual IContentObject* cloneAsContent() { return nullptr; }
    // The four-character type code, first character in the lowest byte.
    virtual u32 getContentType() const = 0;

    const SContentKey& getContentKey() const { return contentKey; }

    // EContentFlags; each class sets its own in its constructor.
    u32 contentFlags = 0;
    SContentKey contentKey;
};

} // namespace krv::content
