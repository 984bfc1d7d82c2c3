#pragma once

#include "engine/content/XmlContentProcessor.h"

namespace krv::content
{

// 'atxc': an atlas texture collection, read with the description's folder on the directory
// stack so that its images resolve beside it; saving writes the collection's entries back.
class CAtlasTextureCollectionProcessor : public CXmlContentProcessor
{
public:
    // Takes a reference on the file system (null allowed: nothing loads then).
    explicit CAtlasTextureCollectionProcessor(io::IVirtualFileSystem* fileSystem)
        : CXmlContentProcessor(fileSystem)
    {
    }

    u32 getContentType() const override { return ECT_ATLAS_COLLECTION; }
    bool save(IContentManager* manager, IContentObject* object, io::IOutputFile* file,
              void* saveParameter) override;

protected:
    core::CStringW getRootElement() const override { return core::CStringW(u"AtlasTextureCollection"); }
    IContentObject* readContent(IContentManager& manager, io::IXmlDocumentReader& reader,
                                const SContentKey& key) override;
};

} // namespace krv::content
