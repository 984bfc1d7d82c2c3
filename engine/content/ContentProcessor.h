#pragma once

#include "engine/content/ContentObject.h"
#include "engine/core/Array.h"
#include "engine/core/EventHandler.h"
#include "engine/core/Map.h"
#include "engine/core/Types.h"

namespace krv
{
class CEvent;
class CEventSystemDeviceVideoDriverRelease;
class CEventSystemDeviceVideoDriverCreate;
class CEventSystemDeviceAudioDriverRelease;
class CEventSystemDeviceAudioDriverCreate;
} // namespace krv

namespace krv::io
{
class IInputFile;
class IOutputFile;
} // namespace krv::io

namespace krv::content
{

class IContentManager;

// The cached objects of one content type: name id of the key (compared as unsigned) to the
// object. The cache holds one reference on each object in it.
using CContentCacheMap = core::CMap<u32, IContentObject*>;

// Turns an open file into the content object of one type and, where supported, writes such an
// object back. The content manager finds processors through the processors manager by type code.
//
// Device events 10 to 13 reach a processor through the processors manager only when its category
// mask has the device bit; the table sends them to the four OnEvent members below, whose base
// forms answer false.
class IContentProcessor : public IEventHandler
{
    KRV_EVENT_TABLE()

public:
    ~IContentProcessor() override = default;

    // Processors with a lower priority get content events first.
    virtual s32 getPriority() const { return 0; }
    // Whether the processor can make its content at all just now: one that needs a driver it does
    // not hold cannot, and a null load is then no fault of the file.
    virtual bool canLoad() const { return true; }
    // The type code served.
    virtual u32 getContentType() const = 0;
    // A new content object carrying one reference for the caller, or null.
    virtual IContentObject* load(IContentManager* manager, io::IInputFile* file, const SContentKey& key) = 0;
    // True when the object was written to the file. The save parameter passes through unchanged.
    [[nodiscard]] virtual bool save(IContentManager* manager, IContentObject* object, io::IOutputFile* file,
                                    void* saveParameter) = 0;
    // A device event with the content manager's cached objects of this type, which the processor
    // may change (drop, rebuild, erase entries).
    virtual void onContentEvent(CEvent* event, CContentCacheMap& cachedObjects) = 0;

    virtual bool OnEventSystemDeviceVideoDriverRelease(CEventSystemDeviceVideoDriverRelease* event);
    virtual bool OnEventSystemDeviceVideoDriverCreate(CEventSystemDeviceVideoDriverCreate* event);
    virtual bool OnEventSystemDeviceAudioDriverRelease(CEventSystemDeviceAudioDriverRelease* event);
    virtual bool OnEventSystemDeviceAudioDriverCreate(CEventSystemDeviceAudioDriverCreate* event);
};

// Owns the content processors and finds the one for a type code. The content manager holds this
// interface.
class IContentProcessorsManager : public IEventHandler
{
public:
    ~IContentProcessorsManager() override = default;

    // The first registered processor serving the type, or null; no reference is added.
    virtual IContentProcessor* getProcessor(u32 type) = 0;
    // Appends the processor with a reference of its own; null is ignored, and so is a processor
    // for a type that is served already (the first one stays).
    virtual void registerProcessor(IContentProcessor* processor) = 0;
};

// Registers a newly made processor and drops its creation reference, so the manager keeps the
// only one; a null processor (a failed allocation) is skipped.
void registerOwnedProcessor(IContentProcessorsManager& manager, IContentProcessor* processor);

} // namespace krv::content
