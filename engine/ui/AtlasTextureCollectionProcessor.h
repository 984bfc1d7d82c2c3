#pragma once

#include "engine/content/ContentProcessor.h"

namespace krv::io
{
class IVirtualFileSystem;
}

namespace krv::content
{

// 'atxc': an atlas texture collection, read with the description's folder on the directory
// stack so that its images resolve beside it; saving writes the collection's entries back.
class CAtlasTextureCollectionProcessor : public IContentProcessor
{
public:
    // Takes a reference on the file system (null allowed: nothing loads then).
    explicit CAtlasTextureCollectionProcessor(io::IVirtualFileSystem* fileSystem);
    ~CAtlasTextureCollectionProcessor() override;
    CAtlasTextureCollectionProcessor(const CAtlasTextureCollectionProcessor&) = delete;
    CAtlasTextureCollectionProcessor& operator=(const CAtlasTextureCollectionProcessor&) = delete;

    u32 getContentType() const override { return ECT_ATLAS_COLLECTION; }
    IContentObject* load(IContentManager* manager, io::IInputFile* file, const SContentKey& key) override;
    bool save(IContentManager* manager, IContentObject* object, io::IOutputFile* file,
              void* saveParameter) override;
    void onContentEvent(CEvent* event, CContentCacheMap& cachedObjects) override;

private:
    io::IVirtualFileSystem* m_fileSystem;
};

} // namespace krv::content
