#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/audio/Sound.h"
#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessor.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/core/String.h"
#include "engine/io/MemoryFile.h"
#include "engine/io/VirtualFileSystem.h"
#include "engine/video/AtlasTexture.h"
#include "tests/support/TestFiles.h"

namespace krv::test
{

inline std::u16string units(const core::CStringW& s)
{
    return std::u16string(s.cStr(), s.length());
}

// A file system that knows a set of paths, each an empty file; it records every path asked for.
class CPathFileSystem : public CStubFileSystem
{
public:
    bool existFile(const core::CStringW& path, bool) override { return paths.count(units(path)) != 0; }
    io::IInputFile* openInputFile(const core::CStringW& path) override
    {
        opened.push_back(units(path));
        if (paths.count(units(path)) == 0)
            return nullptr;
        return new io::CMemoryFile(nullptr, 0, path, false);
    }

    std::set<std::u16string> paths;
    std::vector<std::u16string> opened;
};

// A sound that only counts the live objects of its class; uncached, like streamed sounds.
class CTestSound : public sound::ISound
{
public:
    explicit CTestSound(const content::SContentKey& key) : sound::ISound(key)
    {
        contentFlags = content::ECOF_UNCACHED;
        ++live;
    }
    ~CTestSound() override { --live; }

    u32 getContentType() const override { return CONTENT_TYPE; }
    ISound* clone() override { return new CTestSound(contentKey); }
    s32 getState() override { return 0; }
    bool play() override { return false; }
    void stop() override {}
    void pause(bool) override {}
    f32 getVolume() override { return 1.0f; }
    void setVolume(f32) override {}
    bool isLooping() override { return false; }
    void setLooping(bool) override {}

    static inline int live = 0;
};

// Makes the content object of its type for every file: an atlas texture over no texture, a test
// sound, or nothing (for fonts, whose class the tests cannot make). Records the keys it loaded.
class CTestProcessor : public content::IContentProcessor
{
public:
    explicit CTestProcessor(u32 type) : type(type) {}

    u32 getContentType() const override { return type; }
    content::IContentObject* load(content::IContentManager*, io::IInputFile*,
                                  const content::SContentKey& key) override
    {
        loaded.push_back(units(key.getName()));
        if (type == content::ECT_ATLAS_TEXTURE)
            return new scene::SAtlasTexture(key, nullptr, core::CRect<f32>(0, 0, 1, 1), core::CVector2d(),
                                            core::CVector2d());
        if (type == content::ECT_SOUND)
            return new CTestSound(key);
        return nullptr;
    }
    bool save(content::IContentManager*, content::IContentObject*, io::IOutputFile*, void*) override
    {
        return false;
    }
    void onContentEvent(CEvent*, content::CContentCacheMap&) override {}

    u32 type;
    std::vector<std::u16string> loaded;
};

// A processors manager without the engine's processors, for the test processors.
class CEmptyProcessorsManager : public content::CContentProcessorsManager
{
public:
    CEmptyProcessorsManager() = default;
};

// A content manager over a CPathFileSystem with test processors for atlas textures, fonts and
// sounds.
struct SContentFixture
{
    SContentFixture()
        : files(new CPathFileSystem()), processors(new CEmptyProcessorsManager()),
          atlas(new CTestProcessor(content::ECT_ATLAS_TEXTURE)), font(new CTestProcessor(content::ECT_FONT)),
          sound(new CTestProcessor(content::ECT_SOUND))
    {
        processors->registerProcessor(atlas);
        processors->registerProcessor(font);
        processors->registerProcessor(sound);
        manager = new content::CContentManager(nullptr, files, processors);
    }
    ~SContentFixture()
    {
        manager->release();
        atlas->release();
        font->release();
        sound->release();
        processors->release();
        files->release();
    }
    SContentFixture(const SContentFixture&) = delete;
    SContentFixture& operator=(const SContentFixture&) = delete;

    void addFile(const std::u16string& path) { files->paths.insert(path); }

    // The atlas texture of the path, loaded through the manager, with the caller's reference.
    scene::SAtlasTexture* loadAtlas(const std::u16string& path)
    {
        addFile(path);
        return static_cast<scene::SAtlasTexture*>(
            manager->getContent(content::ECT_ATLAS_TEXTURE, core::CStringW(path.c_str()), false));
    }

    CPathFileSystem* files;
    content::CContentProcessorsManager* processors;
    CTestProcessor* atlas;
    CTestProcessor* font;
    CTestProcessor* sound;
    content::CContentManager* manager;
};

} // namespace krv::test
