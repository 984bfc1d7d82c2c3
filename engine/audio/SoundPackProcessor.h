#pragma once

#include "engine/content/ContentProcessor.h"

namespace krv::io
{
class IVirtualFileSystem;
} // namespace krv::io

namespace krv::content
{

// 'sndp': a sound pack read from the XML file, with the file's path on the content directory stack
// while it is read, so that the cues' "Filename" paths resolve against the pack's folder.
class CSoundPackProcessor : public IContentProcessor
{
public:
    // Takes a reference on the file system (null allowed: nothing loads then).
    explicit CSoundPackProcessor(io::IVirtualFileSystem* fileSystem);
    ~CSoundPackProcessor() override;

    CSoundPackProcessor(const CSoundPackProcessor&) = delete;
    CSoundPackProcessor& operator=(const CSoundPackProcessor&) = delete;

    u32 getContentType() const override { return ECT_SOUND_PACK; }
    IContentObject* load(IContentManager* manager, io::IInputFile* file, const SContentKey& key) override;
    // Sound packs are not written: false, so that no empty file passes for a saved pack.
    bool save(IContentManager* manager, IContentObject* object, io::IOutputFile* file,
              void* saveParameter) override;
    void onContentEvent(CEvent* event, CContentCacheMap& cachedObjects) override;

private:
    io::IVirtualFileSystem* m_fileSystem;
};

} // namespace krv::content
