#pragma once

#include "engine/content/ContentObject.h"
#include "engine/content/ContentProcessor.h"
#include "engine/core/Array.h"
#include "engine/core/CountedPointer.h"
#include "engine/core/EventHandler.h"
#include "engine/core/Map.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace krv
{
class CEventSystemDeviceVideoDriverRelease;
class CEventSystemDeviceVideoDriverCreate;
} // namespace krv

namespace krv::io
{
class IInputFile;
class IVirtualFileSystem;
} // namespace krv::io

namespace krv::video
{
class IVideoDriver;
}

namespace krv::content
{

// Loads and caches content by a type code and a path. Every object handed out carries one
// reference that belongs to the caller. Processors and other callers hold this interface.
class IContentManager : public IEventHandler
{
public:
    ~IContentManager() override = default;

    virtual void setCaching(bool caching) = 0;
    virtual bool isCaching() const = 0;

    // Content of the type from a file the caller opened and keeps: the key is the file's own name,
    // the directory stack is not used and there is no ".kimg" retry.
    virtual IContentObject* getContent(u32 type, io::IInputFile* file) = 0;
    // Content of the type under the path, resolved against the directory stack's top entry when
    // joinWithCurrentDirectory is set; null for an empty path or when nothing loads.
    virtual IContentObject* getContent(u32 type, const core::CStringW& path,
                                       bool joinWithCurrentDirectory) = 0;
    // The cached object of the type with the key's name id, or null; no reference is added.
    virtual IContentObject* findCached(u32 type, const SContentKey& key) = 0;
    // True when the type's processor wrote the object to a new file at the path (used unchanged).
    // The save parameter passes through to the processor.
    virtual bool saveContent(u32 type, IContentObject* object, const core::CStringW& path,
                             void* saveParameter) = 0;
    // Enters the object under the key's name id in the map of the object's own type; false for
    // null, with caching off, for an uncached object and when the name id is taken already.
    virtual bool addToCache(const SContentKey& key, IContentObject* object) = 0;
    // The same under the object's own key.
    virtual bool addToCache(IContentObject* object) = 0;
    // Drops the entry of the object's type and key (for a clone, its prototype).
    virtual void removeFromCache(IContentObject* object) = 0;
    // Drops every cached object that only the cache still holds.
    virtual void flushCache() = 0;
    // Drops every cached object.
    virtual void clearCache() = 0;
    virtual void pushDirectory(const core::CStringW& path) = 0;
    // The removed top entry; "" when only the bottom entry is left, which is never removed.
    virtual core::CStringW popDirectory() = 0;
    // The path resolved against the folder of the top entry.
    virtual core::CStringW makeFullPath(const core::CStringW& path) = 0;
    // The path relative to the top entry.
    virtual core::CStringW makeRelativePath(const core::CStringW& path) = 0;

    // getContent for T's type code (T::CONTENT_TYPE) with the result as a T; null stays null, and
    // an object of another class is released and gives null.
    template <typename T>
    T* createContent(const core::CStringW& path, bool joinWithCurrentDirectory)
    {
        IContentObject* object = getContent(T::CONTENT_TYPE, path, joinWithCurrentDirectory);
        if (object == nullptr)
        {
            return nullptr;
        }
        T* typed = dynamic_cast<T*>(object);
        if (typed == nullptr)
        {
            object->release();
        }
        return typed;
    }
};

// The content manager. It holds one reference on its file system and processors manager, and on
// every object in its cache; its category mask has the device bit, so the device hands it the
// driver events, which it passes to the processors with their cached objects.
class CContentManager : public IContentManager
{
    KRV_EVENT_TABLE()

public:
    // Any argument may be null. Caching starts on.
    CContentManager(CCountedPointer<video::IVideoDriver> videoDriver, io::IVirtualFileSystem* fileSystem,
                    IContentProcessorsManager* processorsManager);
    // Clears the cache, then lets go of the file system and the processors manager.
    ~CContentManager() override;

    CContentManager(const CContentManager&) = delete;
    CContentManager& operator=(const CContentManager&) = delete;

    // For every cached type with a processor and at least one object, the processor's
    // onContentEvent with that type's map, lowest processor priority first. Always false.
    bool propagateDown(s32 phase, CEvent* event) override;

    void setCaching(bool caching) override { m_caching = caching; }
    bool isCaching() const override { return m_caching; }
    // While set, a picture that a scene file or a property value names by its path, and that no
    // atlas collection provides, is made without its pixels: nothing is decoded until its holder
    // asks for it (krv::video::loadPicture), and the holder may let its pixels go again when it is
    // not shown. Off at the start.
    void setPicturesOnDemand(bool onDemand) { m_picturesOnDemand = onDemand; }
    bool arePicturesOnDemand() const { return m_picturesOnDemand; }

    IContentObject* getContent(u32 type, io::IInputFile* file) override;
    IContentObject* getContent(u32 type, const core::CStringW& path, bool joinWithCurrentDirectory) override;
    IContentObject* findCached(u32 type, const SContentKey& key) override;
    bool saveContent(u32 type, IContentObject* object, const core::CStringW& path,
                     void* saveParameter) override;
    bool addToCache(const SContentKey& key, IContentObject* object) override;
    bool addToCache(IContentObject* object) override;
    void removeFromCache(IContentObject* object) override;
    void flushCache() override;
    void clearCache() override;
    void pushDirectory(const core::CStringW& path) override;
    core::CStringW popDirectory() override;
    core::CStringW makeFullPath(const core::CStringW& path) override;
    core::CStringW makeRelativePath(const core::CStringW& path) override;

    // The driver release event lets go of the driver; the create event takes the one it carries.
    // Neither consumes the event.
    virtual bool OnEventSystemDeviceVideoDriverRelease(CEventSystemDeviceVideoDriverRelease* event);
    virtual bool OnEventSystemDeviceVideoDriverCreate(CEventSystemDeviceVideoDriverCreate* event);

    video::IVideoDriver* getVideoDriver() const { return m_videoDriver.get(); }
    io::IVirtualFileSystem* getFileSystem() const { return m_fileSystem; }
    IContentProcessorsManager* getProcessorsManager() const { return m_processorsManager; }
    // The map of cached objects of the type, or null before the first object of it was entered.
    const CContentCacheMap* getCachedObjects(u32 type) const;
    // The file under the path (used unchanged), or for the image types the ".kimg" file beside it;
    // null when neither opens. Nothing is logged.
    io::IInputFile* openContentFile(u32 type, const core::CStringW& path);

private:
    // Lets go of the driver's reference, when one is held.
    void dropVideoDriver();
    // One pass of flushCache over every map; true when it dropped an object.
    bool flushCachePass();
    // Loads through the type's processor and enters the result into the cache; entered tells
    // whether the cache took it (and the loader's reference was dropped).
    IContentObject* loadWithProcessor(u32 type, const SContentKey& key, io::IInputFile* file, bool& entered);
    // One WRN line: the file of that type at the path, what went wrong, and the file being read
    // that names it, when there is one.
    void logRefused(u32 type, const core::CStringW& path, const char* what) const;
    // The common end of both getContent forms when the key is not cached.
    IContentObject* loadAndHandOut(u32 type, const SContentKey& key, io::IInputFile* file);
    // What a caller gets of a cached object, by its flags.
    static IContentObject* handOut(IContentObject* object);

    // One reference of its own, counted through the driver's counted base: the device owns the
    // driver and announces its release (event 10), when this one lets go, before it goes.
    CCountedPointer<video::IVideoDriver> m_videoDriver;
    io::IVirtualFileSystem* m_fileSystem;
    bool m_caching = true;
    bool m_picturesOnDemand = false;
    IContentProcessorsManager* m_processorsManager;
    core::CArray<core::CStringW> m_directoryStack;
    core::CMap<u32, CContentCacheMap*> m_cache;
};

} // namespace krv::content
