#pragma once

#include "engine/content/ContentKey.h"
#include "engine/core/Types.h"
#include "engine/scene/EventHandler.h"

namespace krv::content
{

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
// Neither flag set: the cached object is a prototype and every caller gets a clone.
class IContentObject : public IEventHandler
{
public:
    explicit IContentObject(const SContentKey& key) : contentKey(key) {}
    ~IContentObject() override = default;

    // A new object with one reference owned by the caller; null when the class cannot clone.
    virtual IContentObject* cloneAsContent() { return nullptr; }
    // The four-character type code, first character in the lowest byte.
    virtual u32 getContentType() const = 0;

    const SContentKey& getContentKey() const { return contentKey; }

    u32 contentFlags = 0;
    SContentKey contentKey;
};

} // namespace krv::content
