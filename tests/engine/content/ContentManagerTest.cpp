/*
 * Drives the content manager against fake parts: an in-memory file system that logs the paths it
 * is asked for, and processors that turn a file's bytes into counted test objects. A load goes
 * from the manager to the file system and on to the type's processor, and the object's flags
 * decide whether it is shared, cloned from a cached prototype or handed out uncached. The fixture
 * checks after each of its tests that no test object is left, so a test has to release the
 * references it receives. The last test works on the processors manager alone.
 */
#include <gtest/gtest.h>

#include <functional>

#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/core/Event.h"
#include "engine/core/String.h"
#include "engine/io/MemoryFile.h"
#include "engine/io/VirtualFileSystem.h"
#include "engine/video/NullVideoDriver.h"
#include "tests/support/TestFiles.h"

using namespace krv;
using namespace krv::content;
using krv::core::CString;
using krv::core::CStringW;

namespace krv::core
{
// Failures show the text rather than the bytes of the string object.
[[maybe_unused]] static void PrintTo(const CStringW& text, std::ostream* out)
{
    *out << '"' << CString(text).cStr() << '"';
}
} // namespace krv::core

namespace
{

// A processors manager without the engine's processors, for the test processors.
class CEmptyProcessorsManager : public CContentProcessorsManager
{
public:
    CEmptyProcessorsManager() = default;
};

// The caching rule is not part of the type code; it comes from the flags the fixture registers
// with each type.
constexpr u32 TYPE_SHARED = makeContentType("shar");
constexpr u32 TYPE_PROTO = makeContentType("prot");
constexpr u32 TYPE_UNCACHED = makeContentType("unca");

std::u16string text(const CStringW& s)
{
    return std::u16string(s.cStr(), s.length());
}

// A growing output file that hands its bytes to the file system when it is destroyed.
class CStoredOutputFile : public io::IOutputFile
{
public:
    // Keeps a reference to the store, so the map must outlive the file.
    CStoredOutputFile(std::map<std::u16string, std::string>& store, const CStringW& name)
        : m_store(store), m_name(name)
    {
    }
    // The bytes reach the store only here, so a test sees them once the last reference to the file
    // is released. An older entry of that name is replaced.
    ~CStoredOutputFile() override { m_store[text(m_name)] = bytes; }
    s32 write(const void* buffer, s32 count) override
    {
        bytes.append(static_cast<const char*>(buffer), static_cast<std::size_t>(count));
        return count;
    }
    // Seeking is refused, so this file takes plain sequential writing only.
    bool seek(s32, bool) override { return false; }
    s32 getPos() const override { return static_cast<s32>(bytes.size()); }
    const CStringW& getFileName() const override { return m_name; }

    std::string bytes;

private:
    std::map<std::u16string, std::string>& m_store;
    CStringW m_name;
};

// A file system over a table of in-memory files; it records every path it was asked to open.
class CFakeFileSystem : public test::CStubFileSystem
{
public:
    void add(const std::u16string& path, const std::string& content) { files[path] = content; }

    bool existFile(const CStringW& path, bool) override { return files.count(text(path)) != 0; }
    // The path is noted before the lookup, so failed attempts show up too and the order of
    // fallbacks can be checked. The caller gets a copy of the bytes, independent of the table.
    io::IInputFile* openInputFile(const CStringW& path) override
    {
        opened.push_back(text(path));
        auto it = files.find(text(path));
        if (it == files.end())
            return nullptr;
        return test::memoryFileCopy(it->second.data(), it->second.size(), path);
    }
    // Notes the request even when it then refuses. An appending request also starts with an empty
    // file; the flag is merely recorded.
    io::IOutputFile* openOutputFile(const CStringW& path, bool append) override
    {
        written.push_back(text(path));
        lastAppend = append;
        if (refuseOutput)
            return nullptr;
        return new CStoredOutputFile(files, path);
    }

    std::map<std::u16string, std::string> files;
    std::vector<std::u16string> opened;
    std::vector<std::u16string> written;
    // Starts as true so that a save which passes false is seen to have done so.
    bool lastAppend = true;
    bool refuseOutput = false;
};

// A content object holding the bytes of its file; counts the live objects of its class.
class CTestObject : public IContentObject
{
public:
    CTestObject(const SContentKey& key, u32 type, u32 flags, std::string content)
        : IContentObject(key), type(type), content(std::move(content))
    {
        contentFlags = flags;
        ++live;
    }
    // The clone gets a reference count of its own, because the virtual base is initialised afresh
    // and not copied. The held object and the seenInCacheOnDestroy pointer stay null as well; a
    // copied held pointer would be released twice.
    CTestObject(const CTestObject& other)
        : IReferenceCounted(), IContentObject(other), type(other.type), content(other.content)
    {
        ++live;
        isClone = true;
    }
    // The count drops first, then the cache is asked while type and contentKey are still alive.
    // Releasing the held object comes last and can destroy it in turn, which is how one removal
    // sets off another.
    ~CTestObject() override
    {
        --live;
        if (seenInCacheOnDestroy)
            *seenInCacheOnDestroy = contentKey.contentManager->findCached(type, contentKey) != nullptr;
        if (held)
            held->release();
    }

    IContentObject* cloneAsContent() override { return new CTestObject(*this); }
    u32 getContentType() const override { return type; }

    u32 type;
    std::string content;
    bool isClone = false;
    // Another object this one keeps alive.
    IReferenceCounted* held = nullptr;
    // Set when given: whether the cache still listed the object while it was destroyed.
    bool* seenInCacheOnDestroy = nullptr;
    static int live;
};
int CTestObject::live = 0;

// A content class of its own for the typed wrapper.
class CTypedObject : public IContentObject
{
public:
    // createContent takes the type code from this constant, so the caller names just the class.
    static constexpr u32 CONTENT_TYPE = makeContentType("typd");
    explicit CTypedObject(const SContentKey& key) : IContentObject(key) { contentFlags = ECOF_SHARED; }
    u32 getContentType() const override { return CONTENT_TYPE; }
};

// Makes a CTestObject of its type from the file's bytes; "fail" as content gives null.
class CTestProcessor : public IContentProcessor
{
public:
    CTestProcessor(u32 type, u32 flags, s32 priority = 0) : type(type), flags(flags), priority(priority) {}

    s32 getPriority() const override { return priority; }
    // When this is false, a failed load is put down to the processor being unable to work and is
    // not logged.
    bool canLoad() const override { return ready; }
    u32 getContentType() const override { return type; }
    // The public fields steer the outcome. The call is recorded, the whole file is read, the text
    // "fail" gives null, makeTyped gives a CTypedObject, and otherwise a CTestObject is made,
    // which alsoCacheUnder can also put in the cache. That entry has its own reference, so the
    // object then returns with two.
    IContentObject* load(IContentManager* manager, io::IInputFile* file, const SContentKey& key) override
    {
        ++loads;
        lastManager = manager;
        lastKey = key;
        std::string bytes(static_cast<std::size_t>(file->getSize()), '\0');
        file->read(bytes.data(), file->getSize());
        if (bytes == "fail")
            return nullptr;
        if (makeTyped)
            return new CTypedObject(key);
        auto* object = new CTestObject(key, objectType ? objectType : type, flags, bytes);
        if (!alsoCacheUnder.empty())
            manager->addToCache(SContentKey(nullptr, CStringW(alsoCacheUnder.c_str())), object);
        return object;
    }
    // The bytes are written even when saveResult is false, so a save reported as failed can still
    // leave a file. The object must be a CTestObject, as the cast is unchecked.
    bool save(IContentManager*, IContentObject* object, io::IOutputFile* file, void* saveParameter) override
    {
        lastSaveParameter = saveParameter;
        const std::string& bytes = static_cast<CTestObject*>(object)->content;
        file->write(bytes.data(), static_cast<s32>(bytes.size()));
        return saveResult;
    }
    void onContentEvent(CEvent* event, CContentCacheMap& cachedObjects) override
    {
        // The size is noted before the map is emptied, so it counts what the manager passed in.
        events->push_back({type, event->getTypeId(), cachedObjects.size()});
        if (dropAllOnEvent)
        {
            // The map holds bare pointers that stand for the cache's references. Clearing it
            // without this loop would leave the objects alive.
            for (auto it = cachedObjects.begin(); it != cachedObjects.end(); ++it)
                it.getNode()->value->release();
            cachedObjects.clear();
        }
    }

    struct SCall
    {
        u32 type;
        s32 event;
        u32 objects;
    };

    u32 type;
    u32 flags;
    s32 priority;
    int loads = 0;
    // Zero makes objects of the processor's own type.
    u32 objectType = 0;
    bool makeTyped = false;
    bool ready = true;
    bool saveResult = true;
    bool dropAllOnEvent = false;
    std::u16string alsoCacheUnder;
    IContentManager* lastManager = nullptr;
    SContentKey lastKey;
    void* lastSaveParameter = nullptr;
    std::vector<SCall> ownEvents;
    // Points at the processor's own list until a test aims several processors at one list, which
    // then shows the order of calls between them.
    std::vector<SCall>* events = &ownEvents;
};

class ContentManagerTest : public testing::Test
{
protected:
    // Flags of 0 make the prototype kind, which is cloned for each caller. The manager comes last
    // because it is given the file system and the processors.
    ContentManagerTest()
    {
        shared = addProcessor(new CTestProcessor(TYPE_SHARED, ECOF_SHARED));
        proto = addProcessor(new CTestProcessor(TYPE_PROTO, 0));
        uncached = addProcessor(new CTestProcessor(TYPE_UNCACHED, ECOF_UNCACHED));
        image = addProcessor(new CTestProcessor(ECT_IMAGE, ECOF_SHARED));
        manager = new CContentManager(nullptr, fs, processors);
    }
    // The manager goes first, since its cache releases the remaining objects, and the count is
    // read after that. Setting it back to 0 keeps one leak from failing the tests that follow.
    ~ContentManagerTest() override
    {
        manager->release();
        processors->release();
        fs->release();
        EXPECT_EQ(CTestObject::live, 0) << "content objects leaked or released too often";
        CTestObject::live = 0;
    }

    // Leaves the processors manager as the one owner, so the pointer stays valid as long as that
    // lives. The type must not be taken yet: a second processor of a type is refused, and the
    // release would then destroy the one being returned.
    CTestProcessor* addProcessor(CTestProcessor* processor)
    {
        processors->registerProcessor(processor);
        processor->release();
        return processor;
    }

    // The caller owns the reference that comes back, if it is not null.
    IContentObject* get(u32 type, const char16_t* path, bool join = false)
    {
        return manager->getContent(type, CStringW(path), join);
    }

    CFakeFileSystem* fs = new CFakeFileSystem();
    CContentProcessorsManager* processors = new CEmptyProcessorsManager();
    CTestProcessor* shared;
    CTestProcessor* proto;
    CTestProcessor* uncached;
    CTestProcessor* image;
    CContentManager* manager;
};

} // namespace

TEST_F(ContentManagerTest, HandsOutByTheObjectsFlags)
{
    fs->add(u"a.dat", "A");

    // Shared: the cached object itself, one reference for each caller and one for the cache.
    IContentObject* s1 = get(TYPE_SHARED, u"a.dat");
    IContentObject* s2 = get(TYPE_SHARED, u"a.dat");
    ASSERT_NE(s1, nullptr);
    EXPECT_EQ(s1, s2);
    EXPECT_EQ(s1->getReferenceCount(), 3);
    EXPECT_EQ(shared->loads, 1);
    EXPECT_EQ(manager->findCached(TYPE_SHARED, SContentKey(manager, CStringW(u"a.dat"))), s1);
    EXPECT_EQ(s1->getContentKey().contentManager, manager);
    EXPECT_EQ(s1->getContentKey().getName(), CStringW(u"a.dat"));
    s1->release();
    s2->release();

    // Prototype: each caller gets a clone with the key; the prototype stays cached alone.
    IContentObject* p1 = get(TYPE_PROTO, u"a.dat");
    IContentObject* p2 = get(TYPE_PROTO, u"a.dat");
    ASSERT_NE(p1, nullptr);
    ASSERT_NE(p2, nullptr);
    EXPECT_NE(p1, p2);
    EXPECT_TRUE(static_cast<CTestObject*>(p1)->isClone);
    EXPECT_EQ(p1->getContentKey().nameId, p2->getContentKey().nameId);
    IContentObject* prototype = manager->findCached(TYPE_PROTO, p1->getContentKey());
    ASSERT_NE(prototype, nullptr);
    EXPECT_FALSE(static_cast<CTestObject*>(prototype)->isClone);
    // findCached lends the object without adding a reference, so the count of 1 is the cache's.
    EXPECT_EQ(prototype->getReferenceCount(), 1);
    EXPECT_EQ(proto->loads, 1);
    p1->release();
    p2->release();

    // Uncached: every request reads the file, the caller holds the only reference.
    IContentObject* u1 = get(TYPE_UNCACHED, u"a.dat");
    IContentObject* u2 = get(TYPE_UNCACHED, u"a.dat");
    ASSERT_NE(u1, nullptr);
    EXPECT_NE(u1, u2);
    EXPECT_EQ(u1->getReferenceCount(), 1);
    EXPECT_EQ(uncached->loads, 2);
    // Nothing of this type was entered, so it has no map at all, which differs from an empty one.
    EXPECT_EQ(manager->getCachedObjects(TYPE_UNCACHED), nullptr);
    u1->release();
    u2->release();
}

TEST_F(ContentManagerTest, CachingOffReturnsObjectsAsLoadedAndKeepsTheCache)
{
    fs->add(u"a.dat", "A");
    fs->add(u"b.dat", "B");
    IContentObject* cachedA = get(TYPE_SHARED, u"a.dat");

    manager->setCaching(false);
    EXPECT_FALSE(manager->isCaching());
    // What is cached already is still served.
    IContentObject* againA = get(TYPE_SHARED, u"a.dat");
    EXPECT_EQ(againA, cachedA);
    // New loads are neither cached nor shared; a prototype comes as loaded, not cloned.
    IContentObject* b1 = get(TYPE_SHARED, u"b.dat");
    IContentObject* b2 = get(TYPE_SHARED, u"b.dat");
    ASSERT_NE(b1, nullptr);
    EXPECT_NE(b1, b2);
    EXPECT_EQ(b1->getReferenceCount(), 1);
    // One load for a.dat and two for b.dat; the repeated request for a.dat came from the cache.
    EXPECT_EQ(shared->loads, 3);
    IContentObject* p = get(TYPE_PROTO, u"b.dat");
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(static_cast<CTestObject*>(p)->isClone);
    EXPECT_EQ(p->getReferenceCount(), 1);
    EXPECT_FALSE(manager->addToCache(p));

    // cachedA and againA are one object with a reference for each, so it has to be released twice.
    for (IContentObject* o : {cachedA, againA, b1, b2, p})
        o->release();
}

TEST_F(ContentManagerTest, ImageTypesFallBackToKimgUnderTheAskedKey)
{
    fs->add(u"images/a.kimg", "K");
    IContentObject* first = get(ECT_IMAGE, u"images/a.png");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(static_cast<CTestObject*>(first)->content, "K");
    // The path as asked for is tried first; the .kimg one follows after that has failed.
    EXPECT_EQ(fs->opened, (std::vector<std::u16string>{u"images/a.png", u"images/a.kimg"}));
    // The entry is filed under the .png name, so the next request finds it without a second load.
    EXPECT_EQ(manager->findCached(ECT_IMAGE, SContentKey(manager, CStringW(u"images/a.png"))), first);

    IContentObject* second = get(ECT_IMAGE, u"images/a.png");
    EXPECT_EQ(second, first);
    EXPECT_EQ(image->loads, 1);
    first->release();
    second->release();

    // The last dot anywhere is cut, also one in a folder name; a path without a dot stays whole.
    fs->opened.clear();
    // For img.v2/a the cut at the last dot leaves img, to which .kimg is added. The fixture
    // registers no processor for these two types, yet the files are tried all the same, so loading
    // looks for the file first.
    EXPECT_EQ(get(ECT_TEXTURE, u"img.v2/a"), nullptr);
    EXPECT_EQ(get(ECT_ATLAS_TEXTURE, u"images/b"), nullptr);
    EXPECT_EQ(fs->opened,
              (std::vector<std::u16string>{u"img.v2/a", u"img.kimg", u"images/b", u"images/b.kimg"}));

    // Other types do not fall back.
    fs->opened.clear();
    EXPECT_EQ(get(ECT_SCENE_NODE, u"images/a.png"), nullptr);
    EXPECT_EQ(get(ECT_FONT, u"images/a.png"), nullptr);
    EXPECT_EQ(fs->opened, (std::vector<std::u16string>{u"images/a.png", u"images/a.png"}));
}

TEST_F(ContentManagerTest, PathsAreKeysAsWritten)
{
    fs->add(u"images/a.png", "A");
    fs->add(u"images\\a.png", "A");
    IContentObject* slash = get(ECT_IMAGE, u"images/a.png");
    IContentObject* backslash = get(ECT_IMAGE, u"images\\a.png");
    ASSERT_NE(slash, nullptr);
    ASSERT_NE(backslash, nullptr);
    EXPECT_NE(slash, backslash);
    EXPECT_EQ(image->loads, 2);
    EXPECT_EQ(manager->getCachedObjects(ECT_IMAGE)->size(), 2u);
    slash->release();
    backslash->release();
}

TEST_F(ContentManagerTest, FailuresGiveNullAndCacheNothing)
{
    fs->add(u"a.dat", "A");
    fs->add(u"bad.dat", "fail");

    EXPECT_EQ(get(TYPE_SHARED, u""), nullptr);
    EXPECT_TRUE(fs->opened.empty()) << "an empty path must not reach the file system";

    EXPECT_EQ(get(TYPE_SHARED, u"missing.dat"), nullptr);
    // The file exists here; the missing processor is what fails.
    EXPECT_EQ(get(makeContentType("none"), u"a.dat"), nullptr);
    EXPECT_EQ(manager->getCachedObjects(makeContentType("none")), nullptr);
    EXPECT_EQ(get(TYPE_SHARED, u"bad.dat"), nullptr);
    // A failed load does not even create the type's map.
    EXPECT_EQ(manager->getCachedObjects(TYPE_SHARED), nullptr);
    EXPECT_EQ(manager->getContent(TYPE_SHARED, nullptr), nullptr);

    // A manager without a file system or processors fails the same way.
    CContentManager bare(nullptr, nullptr, nullptr);
    EXPECT_EQ(bare.getContent(TYPE_SHARED, CStringW(u"a.dat"), false), nullptr);
    EXPECT_FALSE(bare.saveContent(TYPE_SHARED, nullptr, CStringW(u"x"), nullptr));
}

// A failed load is named by one WRN line with the file and what went wrong; a file a processor
// could not have made anything of (it holds no driver) is no damage and is not named.
TEST_F(ContentManagerTest, FailedLoadsAreNamedUnlessTheProcessorCouldNotLoadAtAll)
{
    fs->add(u"bad.dat", "fail");
    fs->add(u"also-bad.dat", "fail");
    // The log goes to standard output, and the capture has to be ended by GetCapturedStdout before
    // the text can be searched.
    testing::internal::CaptureStdout();
    EXPECT_EQ(get(TYPE_SHARED, u"missing.dat"), nullptr);
    EXPECT_EQ(get(TYPE_SHARED, u"bad.dat"), nullptr);
    // The load below fails on its content just like bad.dat; canLoad answering false is what keeps
    // it out of the log.
    proto->ready = false;
    EXPECT_EQ(get(TYPE_PROTO, u"also-bad.dat"), nullptr);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("WRN: CContentManager: the content file \"missing.dat\" does not exist"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("WRN: CContentManager: the content file \"bad.dat\" could not be loaded"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("also-bad.dat"), std::string::npos) << log;
}

TEST_F(ContentManagerTest, ContentFromAnOpenFileUsesItsNameAndLeavesItToTheCaller)
{
    // If the file's name were joined with this folder, the key would become
    // scenes/menu/images/a.png.
    manager->pushDirectory(CStringW(u"scenes/menu/Main.kscn"));
    u8* bytes = new u8[1]{'F'};
    // The last argument hands the array to the file, which then frees it.
    io::IInputFile* open = new io::CMemoryFile(bytes, 1, CStringW(u"images/a.png"), true);
    IContentObject* object = manager->getContent(ECT_IMAGE, open);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(static_cast<CTestObject*>(object)->content, "F");
    EXPECT_EQ(image->lastKey.getName(), CStringW(u"images/a.png")) << "the stack must not be used";
    EXPECT_EQ(image->lastManager, manager);
    // The manager keeps no reference to the file after loading.
    EXPECT_EQ(open->getReferenceCount(), 1);
    // Served from the cache the second time, by the file's name.
    IContentObject* again = manager->getContent(ECT_IMAGE, open);
    EXPECT_EQ(again, object);
    EXPECT_EQ(image->loads, 1);
    open->release();
    object->release();
    again->release();
}

TEST_F(ContentManagerTest, AddToCacheRefusesNullUncachedAndTakenNames)
{
    const SContentKey key(manager, CStringW(u"k"));
    auto* first = new CTestObject(key, TYPE_SHARED, ECOF_SHARED, "1");
    auto* second = new CTestObject(key, TYPE_SHARED, ECOF_SHARED, "2");
    auto* never = new CTestObject(key, TYPE_UNCACHED, ECOF_UNCACHED, "3");

    EXPECT_FALSE(manager->addToCache(key, nullptr));
    EXPECT_FALSE(manager->addToCache(nullptr));
    EXPECT_FALSE(manager->addToCache(never));
    EXPECT_TRUE(manager->addToCache(first));
    EXPECT_EQ(first->getReferenceCount(), 2);
    // The name is taken, so the first object stays and the second gains no reference.
    EXPECT_FALSE(manager->addToCache(key, second));
    EXPECT_EQ(second->getReferenceCount(), 1);
    EXPECT_EQ(manager->findCached(TYPE_SHARED, key), first);
    // The key's manager plays no part, and the map is the object's own type's.
    EXPECT_TRUE(manager->addToCache(SContentKey(nullptr, CStringW(u"other")), second));
    // second is found under the key it was entered with, although its own key still says k.
    EXPECT_EQ(manager->findCached(TYPE_SHARED, SContentKey(nullptr, CStringW(u"other"))), second);
    EXPECT_EQ(manager->findCached(TYPE_PROTO, key), nullptr);

    first->release();
    second->release();
    never->release();
}

TEST_F(ContentManagerTest, RemoveFromCacheGivenACloneDropsThePrototype)
{
    fs->add(u"a.dat", "A");
    IContentObject* clone = get(TYPE_PROTO, u"a.dat");
    ASSERT_NE(clone, nullptr);
    // The clone in hand and the prototype in the cache.
    EXPECT_EQ(CTestObject::live, 2);
    // The entry is found by the clone's type and key, not by its address.
    manager->removeFromCache(clone);
    EXPECT_EQ(CTestObject::live, 1);
    EXPECT_EQ(manager->findCached(TYPE_PROTO, clone->getContentKey()), nullptr);
    EXPECT_TRUE(manager->getCachedObjects(TYPE_PROTO)->empty()) << "the type's map stays until clearCache";
    // Nothing happens for null or an object that is not cached.
    manager->removeFromCache(nullptr);
    manager->removeFromCache(clone);
    // Removing something that is not cached takes no reference away from it.
    EXPECT_EQ(clone->getReferenceCount(), 1);
    clone->release();
}

TEST_F(ContentManagerTest, FlushKeepsWhatOthersHoldAndDropsWholeChains)
{
    fs->add(u"kept.dat", "K");
    fs->add(u"dropped.dat", "D");
    IContentObject* kept = get(TYPE_SHARED, u"kept.dat");
    get(TYPE_SHARED, u"dropped.dat")->release();

    // A cached object that holds another one of a later type, and one that holds an object of an
    // earlier type, which the walk has passed by the time its holder goes (an atlas texture's
    // image): each pair goes in one flush.
    const struct
    {
        const char16_t* holder;
        u32 holderType;
        const char16_t* held;
        u32 heldType;
    } chains[] = {{u"outer", makeContentType("aaaa"), u"inner", makeContentType("zzzz")},
                  {u"later", makeContentType("zzzy"), u"earlier", makeContentType("aaab")}};
    for (const auto& chain : chains)
    {
        auto* held =
            new CTestObject(SContentKey(manager, CStringW(chain.held)), chain.heldType, ECOF_SHARED, "");
        auto* holder =
            new CTestObject(SContentKey(manager, CStringW(chain.holder)), chain.holderType, ECOF_SHARED, "");
        // The holder takes over the test's reference, which is why held is not released here. Once
        // cached, held has two: the holder's and the cache's.
        holder->held = held;
        ASSERT_TRUE(manager->addToCache(held));
        ASSERT_TRUE(manager->addToCache(holder));
        holder->release();
    }
    // kept, dropped and two pairs.
    EXPECT_EQ(CTestObject::live, 6);

    // The holders are down to the cache's reference and go; their destructors bring the held
    // objects down to one as well. "earlier" still has two when the walk first meets it, so a
    // single pass would leave it behind.
    manager->flushCache();
    EXPECT_EQ(CTestObject::live, 1);
    EXPECT_EQ(manager->findCached(TYPE_SHARED, kept->getContentKey()), kept);
    EXPECT_EQ(manager->getCachedObjects(TYPE_SHARED)->size(), 1u);
    kept->release();
    manager->flushCache();
    EXPECT_EQ(CTestObject::live, 0);

    // Flushing leaves the emptied maps standing; clearing takes them away.
    manager->clearCache();
    EXPECT_EQ(manager->getCachedObjects(TYPE_SHARED), nullptr);
}

// Whatever lets go of a cached object, the entry is gone before the object is: a destructor that
// reaches the cache never finds itself there.
TEST_F(ContentManagerTest, EntriesGoBeforeTheirObjects)
{
    const std::function<void()> ways[] = {
        [this] { manager->flushCache(); },
        [this] { manager->clearCache(); },
        [this]
        {
            manager->removeFromCache(
                manager->findCached(makeContentType("self"), SContentKey(manager, CStringW(u"self"))));
        },
    };
    for (const auto& letGo : ways)
    {
        // Starts as true, so false proves that the destructor ran and looked.
        bool seen = true;
        auto* object = new CTestObject(SContentKey(manager, CStringW(u"self")), makeContentType("self"),
                                       ECOF_SHARED, "");
        object->seenInCacheOnDestroy = &seen;
        ASSERT_TRUE(manager->addToCache(object));
        // From here the cache has the last reference, so letting go of the entry destroys the
        // object at once.
        object->release();
        letGo();
        EXPECT_EQ(CTestObject::live, 0);
        EXPECT_FALSE(seen);
    }
}

TEST_F(ContentManagerTest, ClearCacheAndTheDestructorReleaseEverything)
{
    fs->add(u"a.dat", "A");
    IContentObject* held = get(TYPE_SHARED, u"a.dat");
    get(TYPE_PROTO, u"a.dat")->release();
    manager->clearCache();
    // The prototype is gone with the cache; the shared object lives on by the caller's reference.
    EXPECT_EQ(CTestObject::live, 1);
    EXPECT_EQ(held->getReferenceCount(), 1);
    held->release();

    get(TYPE_SHARED, u"a.dat")->release();
    // One reference is the fixture's, the other the manager's.
    EXPECT_EQ(fs->getReferenceCount(), 2);
    EXPECT_EQ(processors->getReferenceCount(), 2);
    manager->release();
    EXPECT_EQ(CTestObject::live, 0);
    EXPECT_EQ(fs->getReferenceCount(), 1);
    EXPECT_EQ(processors->getReferenceCount(), 1);
    // The fixture's destructor releases manager, so it needs a live one again.
    manager = new CContentManager(nullptr, fs, processors);
}

TEST_F(ContentManagerTest, DirectoryStackResolvesJoinedPaths)
{
    // The bottom entry holds no separator: paths stay as they are.
    EXPECT_EQ(manager->makeFullPath(CStringW(u"../x.png")), CStringW(u"../x.png"));
    // Popping at the bottom gives an empty name and leaves the entry in place, so it can be
    // repeated.
    EXPECT_EQ(manager->popDirectory(), CStringW());
    EXPECT_EQ(manager->popDirectory(), CStringW());

    manager->pushDirectory(CStringW(u"scenes/menu/Main.kscn"));
    // The pushed file's folder, scenes/menu/, is joined with the path, and the ".." step takes
    // menu away.
    EXPECT_EQ(manager->makeFullPath(CStringW(u"../images/x.png")), CStringW(u"scenes/images/x.png"));
    EXPECT_EQ(manager->makeRelativePath(CStringW(u"scenes/menu/child.kscn")), CStringW(u"child.kscn"));

    fs->add(u"scenes/images/x.png", "X");
    IContentObject* joined = get(ECT_IMAGE, u"../images/x.png", true);
    ASSERT_NE(joined, nullptr);
    // The key holds the joined path, so the same image reached from another folder shares this
    // entry.
    EXPECT_EQ(joined->getContentKey().getName(), CStringW(u"scenes/images/x.png"));
    joined->release();
    // Without joining the path is used as given.
    fs->opened.clear();
    EXPECT_EQ(get(ECT_SCENE_NODE, u"../images/x.png", false), nullptr);
    EXPECT_EQ(fs->opened, (std::vector<std::u16string>{u"../images/x.png"}));

    // Nested files resolve against the innermost one.
    manager->pushDirectory(CStringW(u"scenes/sub/Child.kscn"));
    EXPECT_EQ(manager->makeFullPath(CStringW(u"b.png")), CStringW(u"scenes/sub/b.png"));
    EXPECT_EQ(manager->popDirectory(), CStringW(u"scenes/sub/Child.kscn"));
    EXPECT_EQ(manager->popDirectory(), CStringW(u"scenes/menu/Main.kscn"));
    EXPECT_EQ(manager->popDirectory(), CStringW());
    EXPECT_EQ(manager->makeFullPath(CStringW(u"b.png")), CStringW(u"b.png"));
}

TEST_F(ContentManagerTest, SaveGoesThroughTheTypesProcessor)
{
    manager->pushDirectory(CStringW(u"scenes/menu/Main.kscn"));
    // Lives on the stack, so no reference of it may be released; it is destroyed before the
    // fixture's destructor reads the live count.
    CTestObject object(SContentKey(manager, CStringW(u"x")), TYPE_SHARED, ECOF_SHARED, "payload");
    int parameter = 0;

    EXPECT_TRUE(manager->saveContent(TYPE_SHARED, &object, CStringW(u"out/a.dat"), &parameter));
    // The bytes are in the table only because the manager has already released its output file.
    EXPECT_EQ(fs->files[u"out/a.dat"], "payload") << "the path is used without the stack";
    EXPECT_FALSE(fs->lastAppend);
    EXPECT_EQ(shared->lastSaveParameter, &parameter);

    shared->saveResult = false;
    EXPECT_FALSE(manager->saveContent(TYPE_SHARED, &object, CStringW(u"out/b.dat"), nullptr));
    shared->saveResult = true;
    fs->refuseOutput = true;
    EXPECT_FALSE(manager->saveContent(TYPE_SHARED, &object, CStringW(u"out/c.dat"), nullptr));
    fs->written.clear();
    // Unlike loading, saving looks for the processor first, so an unknown type leaves no empty
    // file behind.
    EXPECT_FALSE(manager->saveContent(makeContentType("none"), &object, CStringW(u"out/d.dat"), nullptr));
    EXPECT_TRUE(fs->written.empty()) << "no file is opened without a processor";
}

TEST_F(ContentManagerTest, DeviceEventsReachProcessorsByPriorityWithTheirObjects)
{
    std::vector<CTestProcessor::SCall> calls;
    auto* late = addProcessor(new CTestProcessor(makeContentType("late"), ECOF_SHARED, 5));
    auto* early = addProcessor(new CTestProcessor(makeContentType("erly"), ECOF_SHARED, -3));
    for (CTestProcessor* p : {shared, proto, uncached, image, late, early})
        p->events = &calls;
    fs->add(u"a.dat", "A");
    fs->add(u"b.dat", "B");
    // late is loaded before erly, so the order of the calls below comes from the priorities -3, 0
    // and 5 and not from the order of loading.
    for (u32 type : {makeContentType("late"), makeContentType("erly"), TYPE_UNCACHED})
        get(type, u"a.dat")->release();
    get(TYPE_SHARED, u"a.dat")->release();
    get(TYPE_SHARED, u"b.dat")->release();
    // A type whose map has become empty, and a cached type without a processor, are skipped.
    get(TYPE_PROTO, u"a.dat")->release();
    manager->removeFromCache(manager->findCached(TYPE_PROTO, SContentKey(manager, CStringW(u"a.dat"))));
    auto* orphan =
        new CTestObject(SContentKey(manager, CStringW(u"o")), makeContentType("orph"), ECOF_SHARED, "");
    manager->addToCache(orphan);
    orphan->release();

    CEventSystemDeviceAudioDriverRelease event;
    EXPECT_FALSE(manager->propagateDown(0, &event));
    // uncached has nothing cached, proto has an empty map, orph has no processor and no image was
    // loaded, which leaves three.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].type, makeContentType("erly"));
    EXPECT_EQ(calls[1].type, TYPE_SHARED);
    EXPECT_EQ(calls[1].objects, 2u);
    EXPECT_EQ(calls[2].type, makeContentType("late"));
    EXPECT_EQ(calls[2].event, 12);

    // A processor may empty its map; the next event skips the type.
    shared->dropAllOnEvent = true;
    // This event empties the shared map. Its calls are cleared afterwards so that just the next
    // event is counted, and that one reaches erly and late.
    manager->propagateDown(0, &event);
    calls.clear();
    manager->propagateDown(0, &event);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(ContentManagerTest, DriverEventsSwapTheHeldDriverWithoutConsumingThem)
{
    EXPECT_TRUE(manager->acceptsCategory(EVENT_CATEGORY_DEVICE));
    video::IVideoDriver* driver = video::createNullDriver(core::CDimension2d(64, 64), 32, nullptr);
    ASSERT_NE(driver, nullptr);
    // The event takes no reference to the driver, as the count of 2 below shows.
    CEventSystemDeviceVideoDriverCreate create(driver);
    EXPECT_FALSE(manager->onEvent(&create));
    EXPECT_EQ(manager->getVideoDriver(), driver);
    EXPECT_EQ(driver->getReferenceCount(), 2); // the manager holds its own reference
    CEventSystemDeviceVideoDriverRelease release;
    EXPECT_FALSE(manager->onEvent(&release));
    EXPECT_EQ(manager->getVideoDriver(), nullptr);
    EXPECT_EQ(driver->getReferenceCount(), 1);
    driver->release();
}

TEST_F(ContentManagerTest, AnObjectCachedByItsProcessorUnderTheSameNameIsNotLeaked)
{
    // Like an emitter whose name equals its path: the processor enters it first, so the manager's
    // own entry is refused. The caller still gets a clone and the cache the only reference.
    fs->add(u"fire.pemt", "F");
    proto->alsoCacheUnder = u"fire.pemt";
    IContentObject* clone = get(TYPE_PROTO, u"fire.pemt");
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(static_cast<CTestObject*>(clone)->isClone);
    IContentObject* prototype = manager->findCached(TYPE_PROTO, clone->getContentKey());
    ASSERT_NE(prototype, nullptr);
    // The new object starts at 1, the processor's own entry makes it 2, and the manager, whose
    // entry is refused, gives the load's reference back: 1.
    EXPECT_EQ(prototype->getReferenceCount(), 1);
    clone->release();

    // The same for a shared object: one reference for the caller, one for the cache.
    fs->add(u"s.dat", "S");
    shared->alsoCacheUnder = u"s.dat";
    IContentObject* object = get(TYPE_SHARED, u"s.dat");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->getReferenceCount(), 2);
    object->release();
}

TEST_F(ContentManagerTest, CreateContentConvertsToTheClass)
{
    // The flags of 0 have no effect while makeTyped is set, since CTypedObject sets the shared
    // flag itself; hence the 2 references below, the caller's and the cache's.
    auto* typed = addProcessor(new CTestProcessor(CTypedObject::CONTENT_TYPE, 0));
    typed->makeTyped = true;
    fs->add(u"t.dat", "T");
    CTypedObject* object = manager->createContent<CTypedObject>(CStringW(u"t.dat"), false);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->getReferenceCount(), 2);
    object->release();
    EXPECT_EQ(manager->createContent<CTypedObject>(CStringW(u"missing.dat"), false), nullptr);

    // A processor that makes an object of another class: released, null.
    typed->makeTyped = false;
    // Uncached, so the cache cannot keep the object of the wrong class alive, and the live count
    // of 0 shows that it was released.
    typed->flags = ECOF_UNCACHED;
    fs->add(u"u.dat", "U");
    EXPECT_EQ(manager->createContent<CTypedObject>(CStringW(u"u.dat"), false), nullptr);
    EXPECT_EQ(CTestObject::live, 0);
}

TEST(ContentProcessorsManager, RegistersOneProcessorPerTypeAndPassesDeviceEvents)
{
    // The two handlers note 10 and 13 and answer differently, true and false, so a manager that
    // passed the answer on would be noticed.
    struct CDriverProcessor : CTestProcessor
    {
        using CTestProcessor::CTestProcessor;
        bool OnEventSystemDeviceVideoDriverRelease(CEventSystemDeviceVideoDriverRelease*) override
        {
            seen.push_back(10);
            return true;
        }
        bool OnEventSystemDeviceAudioDriverCreate(CEventSystemDeviceAudioDriverCreate*) override
        {
            seen.push_back(13);
            return false;
        }
        std::vector<int> seen;
    };

    CContentProcessorsManager* manager = new CEmptyProcessorsManager();
    EXPECT_TRUE(manager->acceptsCategory(EVENT_CATEGORY_DEVICE));
    auto* first = new CDriverProcessor(ECT_IMAGE, ECOF_SHARED);
    auto* second = new CDriverProcessor(ECT_IMAGE, ECOF_SHARED);
    auto* quiet = new CDriverProcessor(ECT_FONT, ECOF_SHARED);
    // quiet is registered below too but gets no mask, which is what keeps its list empty.
    first->setCategoryMask(EVENT_CATEGORY_DEVICE);
    second->setCategoryMask(EVENT_CATEGORY_DEVICE);

    manager->registerProcessor(nullptr);
    manager->registerProcessor(first);
    manager->registerProcessor(second);
    manager->registerProcessor(quiet);
    EXPECT_EQ(manager->getProcessorCount(), 2u);
    EXPECT_EQ(manager->getProcessor(ECT_IMAGE), first);
    EXPECT_EQ(manager->getProcessor(ECT_FONT), quiet);
    EXPECT_EQ(manager->getProcessor(ECT_SOUND), nullptr);
    EXPECT_EQ(first->getReferenceCount(), 2);
    EXPECT_EQ(second->getReferenceCount(), 1);

    // Only processors with the device bit hear device events; their answers are ignored.
    CEventSystemDeviceVideoDriverRelease release;
    CEventSystemDeviceAudioDriverCreate create(nullptr);
    CEventSystemDeviceVideoDriverCreate other(nullptr);
    EXPECT_FALSE(manager->propagateDown(0, &release));
    EXPECT_FALSE(manager->propagateDown(0, &create));
    // The handler for this event is not overridden, so it adds nothing to seen.
    EXPECT_FALSE(manager->propagateDown(0, &other));
    EXPECT_EQ(first->seen, (std::vector<int>{10, 13}));
    EXPECT_TRUE(quiet->seen.empty());
    // The base handlers answer false.
    EXPECT_FALSE(quiet->onEvent(&other));

    manager->release();
    EXPECT_EQ(first->getReferenceCount(), 1);
    first->release();
    second->release();
    quiet->release();
}
