/*
 * Looks content up by type and name, loads it on a miss and hands it out. getContent() asks the
 * cache first, then opens the file and lets the type's processor load it; the result enters the
 * cache under its own key. From the cache, shared objects go out with an extra reference, others
 * as clones of the cached prototype. The cache maps a type to a map of name ids and holds one
 * reference per entry, which flushCache() uses to tell what nobody else needs. The directory stack
 * gives relative paths their base, and device events swap the video driver.
 */
#include "engine/content/ContentManager.h"

#include "engine/core/Event.h"
#include "engine/core/HeapSort.h"
#include "engine/core/Logger.h"
#include "engine/io/InputFile.h"
#include "engine/io/OutputFile.h"
#include "engine/io/Path.h"
#include "engine/io/VirtualFileSystem.h"

namespace krv::content
{

namespace
{

// Extensions tried in place of the asked one when an image file does not exist.
const wchar* const FALLBACK_EXTENSIONS[] = {u".kimg"};

bool hasImageFallback(u32 type)
{
    return type == ECT_IMAGE || type == ECT_TEXTURE || type == ECT_ATLAS_TEXTURE;
}

// The kind of content a type code stands for, for log lines.
const char* contentKindName(u32 type)
{
    switch (type)
    {
        case ECT_IMAGE:
            return "picture";
        case ECT_TEXTURE:
            return "texture";
        case ECT_ATLAS_TEXTURE:
            return "atlas picture";
        case ECT_ATLAS_COLLECTION:
            return "atlas collection";
        case ECT_SCENE_NODE:
            return "scene file";
        case ECT_FONT:
            return "font";
        case ECT_PARTICLE_COLLECTION:
            return "particle collection";
        case ECT_PARTICLE_EMITTER:
            return "particle emitter";
        case ECT_SOUND:
            return "sound";
        case ECT_SOUND_PACK:
            return "sound pack";
        default:
            return "content file";
    }
}

core::CString typeNumber(u32 type)
{
    return core::CString(static_cast<int>(type));
}

// One processor's turn in a content event.
struct SContentEventCall
{
    IContentProcessor* processor;
    CContentCacheMap* objects;
    s32 priority;

    // Lets calls.sort() put lower priorities first: 5, 1 and 3 run as 1, 3, 5.
    bool operator<(const SContentEventCall& other) const { return priority < other.priority; }
};

} // namespace

CEventHandlerTable& CContentManager::getEventTable()
{
    static CEventHandlerTable table(IContentManager::getEventTable(),
                                    [](CEventHandlerTable& own)
                                    {
                                        own.add<&CContentManager::OnEventSystemDeviceVideoDriverRelease>();
                                        own.add<&CContentManager::OnEventSystemDeviceVideoDriverCreate>();
                                    });
    return table;
}

CContentManager::CContentManager(CCountedPointer<video::IVideoDriver> videoDriver,
                                 io::IVirtualFileSystem* fileSystem,
                                 IContentProcessorsManager* processorsManager)
    : m_videoDriver(videoDriver), m_fileSystem(fileSystem), m_processorsManager(processorsManager)
{
    // The driver's reference is counted by hand: taken here and in the create handler, given back
    // in dropVideoDriver().
    IReferenceCounted::addReferenceIfNotNull(m_videoDriver.getCounted());
    IReferenceCounted::addReferenceIfNotNull(m_fileSystem);
    IReferenceCounted::addReferenceIfNotNull(m_processorsManager);
    // The empty base entry. popDirectory() leaves it in place, so getLast() has an entry to return
    // in the path functions.
    m_directoryStack.pushBack(core::CStringW());
    setCategoryMask(getCategoryMask() | EVENT_CATEGORY_DEVICE);
}

CContentManager::~CContentManager()
{
    // The cache goes first, while the driver, the file system and the processors are still held,
    // in case a content destructor needs them.
    clearCache();
    dropVideoDriver();
    safeDrop(m_fileSystem);
    safeDrop(m_processorsManager);
}

void CContentManager::dropVideoDriver()
{
    if (IReferenceCounted* counted = m_videoDriver.getCounted())
    {
        // Cleared before the release, so whatever the release sets off finds no driver here. With
        // no driver held, the whole call does nothing.
        m_videoDriver = nullptr;
        counted->release();
    }
}

bool CContentManager::OnEventSystemDeviceVideoDriverRelease(CEventSystemDeviceVideoDriverRelease*)
{
    dropVideoDriver();
    return false;
}

bool CContentManager::OnEventSystemDeviceVideoDriverCreate(CEventSystemDeviceVideoDriverCreate* event)
{
    // The release event always comes first, so no older driver is held here.
    dropVideoDriver();
    m_videoDriver = event->countedDriver;
    IReferenceCounted::addReferenceIfNotNull(m_videoDriver.getCounted());
    return false;
}

bool CContentManager::propagateDown(s32, CEvent* event)
{
    if (m_processorsManager == nullptr)
    {
        return false;
    }
    // The calls are gathered before the first one is made: the order depends on all priorities,
    // and a processor that loads content of a new type changes m_cache.
    core::CArray<SContentEventCall> calls;
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it)
    {
        CContentCacheMap* objects = it.getNode()->value;
        if (objects->empty())
        {
            continue;
        }
        if (IContentProcessor* processor = m_processorsManager->getProcessor(it.getNode()->key))
        {
            calls.pushBack(SContentEventCall{processor, objects, processor->getPriority()});
        }
    }
    calls.sort();
    for (u32 i = 0; i < calls.size(); ++i)
    {
        calls[i].processor->onContentEvent(event, *calls[i].objects);
    }
    return false;
}

IContentObject* CContentManager::getContent(u32 type, io::IInputFile* file)
{
    if (file == nullptr)
    {
        return nullptr;
    }
    // The key is the file's name as it stands; the directory stack plays no part, and the file
    // stays the caller's to release.
    const SContentKey key(this, file->getFileName());
    if (IContentObject* cached = findCached(type, key))
    {
        return handOut(cached);
    }
    return loadAndHandOut(type, key, file);
}

IContentObject* CContentManager::getContent(u32 type, const core::CStringW& path,
                                            bool joinWithCurrentDirectory)
{
    if (path.empty())
    {
        return nullptr;
    }
    const core::CStringW fullPath = joinWithCurrentDirectory ? makeFullPath(path) : path;
    const SContentKey key(this, fullPath);
    if (IContentObject* cached = findCached(type, key))
    {
        return handOut(cached);
    }
    // Reached only on a cache miss. A fallback file may be opened instead, but the key keeps the
    // path that was asked for.
    io::IInputFile* file = openContentFile(type, fullPath);
    if (file == nullptr)
    {
        logRefused(type, fullPath, "does not exist");
        return nullptr;
    }
    IContentObject* object = loadAndHandOut(type, key, file);
    // Gives back the reference openContentFile() returned. An object that goes on reading from the
    // file needs a reference of its own.
    file->release();
    // Only for the message: a missing processor was already logged at debug level, and one whose
    // canLoad() is false fails without this warning.
    IContentProcessor* processor = m_processorsManager ? m_processorsManager->getProcessor(type) : nullptr;
    if (object == nullptr && processor != nullptr && processor->canLoad())
    {
        logRefused(type, fullPath, "could not be loaded");
    }
    return object;
}

// Builds, for example: CContentManager: the texture "ui/a.png" does not exist (named by
// "ui/menu.xml"). The last part needs a pushed, non-empty entry on the directory stack.
void CContentManager::logRefused(u32 type, const core::CStringW& path, const char* what) const
{
    core::CStringW text(u"CContentManager: the ");
    text += core::CStringW(contentKindName(type));
    text += u" \"";
    text += path;
    text += u"\" ";
    text += core::CStringW(what);
    // A file read on behalf of another (a picture, font or sound a scene file names) says which.
    if (m_directoryStack.size() > 1 && !m_directoryStack.getLast().empty())
    {
        text += u" (named by \"";
        text += m_directoryStack.getLast();
        text += u"\")";
    }
    core::CLogger::instance()->log(text, core::LogWarning);
}

IContentObject* CContentManager::loadAndHandOut(u32 type, const SContentKey& key, io::IInputFile* file)
{
    bool entered = false;
    IContentObject* object = loadWithProcessor(type, key, file, entered);
    if (object == nullptr)
    {
        return nullptr;
    }
    if (entered)
    {
        return handOut(object);
    }
    // Not in the cache: caching is off, the object is uncached, or its name was taken meanwhile
    // (a processor may enter what it loads under a name of its own). The caller takes over the
    // loader's reference; a prototype that nobody else keeps is handed out as a clone.
    if (!m_caching || (object->contentFlags & (ECOF_UNCACHED | ECOF_SHARED)) != 0)
    {
        return object;
    }
    IContentObject* clone = object->cloneAsContent();
    object->release();
    return clone;
}

IContentObject* CContentManager::handOut(IContentObject* object)
{
    if ((object->contentFlags & ECOF_UNCACHED) != 0)
    {
        return object;
    }
    if ((object->contentFlags & ECOF_SHARED) != 0)
    {
        // One reference for the caller besides the cache's, so the count stays above 1 and
        // flushCachePass() leaves the object alone until the caller releases it.
        object->addReference();
        return object;
    }
    return object->cloneAsContent();
}

io::IInputFile* CContentManager::openContentFile(u32 type, const core::CStringW& path)
{
    if (m_fileSystem == nullptr)
    {
        return nullptr;
    }
    if (io::IInputFile* file = m_fileSystem->openInputFile(path))
    {
        return file;
    }
    if (!hasImageFallback(type))
    {
        return nullptr;
    }
    const s32 dot = path.findLast(u'.');
    // "ui/icon.png" gives "ui/icon", then "ui/icon.kimg"; a path without a dot is kept whole and
    // gets the extension appended.
    const core::CStringW stem = dot >= 0 ? path.subString(0, dot) : path;
    for (const wchar* extension : FALLBACK_EXTENSIONS)
    {
        if (io::IInputFile* file = m_fileSystem->openInputFile(stem + extension))
        {
            return file;
        }
    }
    return nullptr;
}

// With entered true the returned pointer is borrowed from the cache; with entered false the caller
// owns the loader's reference, or has null.
IContentObject* CContentManager::loadWithProcessor(u32 type, const SContentKey& key, io::IInputFile* file,
                                                   bool& entered)
{
    entered = false;
    IContentProcessor* processor = m_processorsManager ? m_processorsManager->getProcessor(type) : nullptr;
    if (processor == nullptr)
    {
        core::CLogger::instance()->debug(core::CStringW("CContentManager: ") +
                                             "IContentProcessor for the content " + file->getFileName() +
                                             " and type #" + core::CStringW(typeNumber(type)) + " not found",
                                         core::LogDebug);
        return nullptr;
    }
    IContentObject* object = processor->load(this, file, key);
    // The entry goes under the object's own contentKey and type, not under the key and type asked
    // for: a later request hits only when they agree. A loader's single reference becomes 2 here
    // and 1 again with the release.
    if (addToCache(object))
    {
        // The cache's reference is the only one now.
        object->release();
        entered = true;
    }
    return object;
}

IContentObject* CContentManager::findCached(u32 type, const SContentKey& key)
{
    const auto* typeNode = m_cache.findNode(type);
    if (typeNode == nullptr)
    {
        return nullptr;
    }
    // A key without a name has id -1, which becomes 0xFFFFFFFF, so nameless content of one type
    // shares a single slot.
    const auto* node = typeNode->value->findNode(static_cast<u32>(key.nameId));
    return node ? node->value : nullptr;
}

bool CContentManager::saveContent(u32 type, IContentObject* object, const core::CStringW& path,
                                  void* saveParameter)
{
    IContentProcessor* processor = m_processorsManager ? m_processorsManager->getProcessor(type) : nullptr;
    if (processor == nullptr)
    {
        core::CLogger::instance()->debug(core::CStringW("CContentManager: ") +
                                             "IContentProcessor for saving the content " + path +
                                             " of type #" + core::CStringW(typeNumber(type)) + " not found",
                                         core::LogDebug);
        return false;
    }
    // The processor is looked up first, so a type nobody handles opens no output file. The path is
    // used as it stands, without the directory stack.
    io::IOutputFile* file = m_fileSystem ? m_fileSystem->openOutputFile(path, false) : nullptr;
    if (file == nullptr)
    {
        return false;
    }
    const bool saved = processor->save(this, object, file, saveParameter);
    file->release();
    return saved;
}

bool CContentManager::addToCache(const SContentKey& key, IContentObject* object)
{
    if (object == nullptr || !m_caching || (object->contentFlags & ECOF_UNCACHED) != 0)
    {
        return false;
    }
    // This is a reference to the slot, so the map made below is stored in m_cache itself. A type
    // seen for the first time starts with a null slot.
    CContentCacheMap*& objects = m_cache[object->getContentType()];
    if (objects == nullptr)
    {
        objects = new CContentCacheMap();
    }
    // The first object under a name stays; a duplicate is refused and no reference is taken, so
    // the caller still owns only what it had.
    if (!objects->insert(static_cast<u32>(key.nameId), object).inserted)
    {
        return false;
    }
    object->addReference();
    return true;
}

bool CContentManager::addToCache(IContentObject* object)
{
    return object != nullptr && addToCache(object->contentKey, object);
}

void CContentManager::removeFromCache(IContentObject* object)
{
    if (object == nullptr)
    {
        return;
    }
    // The entry is found by type and name, not by address: passing another object with the same
    // key also takes the cached one out.
    auto* typeNode = m_cache.findNode(object->getContentType());
    if (typeNode == nullptr)
    {
        return;
    }
    CContentCacheMap* objects = typeNode->value;
    auto* node = objects->findNode(static_cast<u32>(object->contentKey.nameId));
    if (node == nullptr)
    {
        return;
    }
    // The entry goes before the release, so a destructor that reaches the cache finds it gone.
    IContentObject* cached = node->value;
    objects->erase(node);
    cached->release();
}

void CContentManager::flushCache()
{
    // An object dropped may leave another one to the cache alone (an atlas texture its texture,
    // a texture its image), in a map already passed: the passes go on until one drops nothing.
    bool dropped = true;
    while (dropped)
    {
        dropped = flushCachePass();
    }
}

bool CContentManager::flushCachePass()
{
    // Say an atlas texture is the last user of a texture whose map comes earlier: this pass skips
    // the texture at count 2 and drops the atlas texture, the next finds the texture at 1 and
    // drops it, and the passes end once one finds nothing.
    bool dropped = false;
    for (auto typeIt = m_cache.begin(); typeIt != m_cache.end(); ++typeIt)
    {
        CContentCacheMap* objects = typeIt.getNode()->value;
        auto it = objects->begin();
        while (it != objects->end())
        {
            IContentObject* object = it.getNode()->value;
            // A count of 1 means the cache alone holds the object. Clones of a prototype do not
            // raise it unless they hold a reference themselves.
            if (object->getReferenceCount() == 1)
            {
                // The entry goes before the release, so a destructor that reaches the cache finds
                // it gone.
                it = objects->erase(it);
                object->release();
                dropped = true;
            }
            else
            {
                ++it;
            }
        }
    }
    return dropped;
}

void CContentManager::clearCache()
{
    // Empties the maps first and releases afterwards, so destructors that reach the cache meet a
    // consistent (empty) one; the release order is the cache order.
    core::CArray<IContentObject*> objects;
    for (auto typeIt = m_cache.begin(); typeIt != m_cache.end(); ++typeIt)
    {
        CContentCacheMap* map = typeIt.getNode()->value;
        for (auto it = map->begin(); it != map->end(); ++it)
        {
            objects.pushBack(it.getNode()->value);
        }
        // Frees only the table; the objects wait in the list with the cache's references.
        delete map;
    }
    m_cache.clear();
    for (u32 i = 0; i < objects.size(); ++i)
    {
        objects[i]->release();
    }
}

void CContentManager::pushDirectory(const core::CStringW& path)
{
    m_directoryStack.pushBack(path);
}

core::CStringW CContentManager::popDirectory()
{
    // A pop without a matching push gives an empty path and leaves the base entry.
    if (m_directoryStack.size() <= 1)
    {
        return core::CStringW();
    }
    core::CStringW path = m_directoryStack.getLast();
    m_directoryStack.popBack();
    return path;
}

core::CStringW CContentManager::makeFullPath(const core::CStringW& path)
{
    return io::combinePath(m_directoryStack.getLast(), path);
}

core::CStringW CContentManager::makeRelativePath(const core::CStringW& path)
{
    return io::getRelativePath(m_directoryStack.getLast(), path);
}

// Null means no map was made for the type, while a fully flushed type gives an empty map. The
// pointer holds until clearCache() deletes the maps.
const CContentCacheMap* CContentManager::getCachedObjects(u32 type) const
{
    const auto* node = m_cache.findNode(type);
    return node ? node->value : nullptr;
}

} // namespace krv::content
