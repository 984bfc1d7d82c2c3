#pragma once

#include "engine/content/ContentProcessor.h"

namespace krv::content
{

// 'imag': a software image through the image codecs of the engine services, written back through
// them (the save parameter is the quality, a u32, or null for 100).
class CImageProcessor : public IContentProcessor
{
public:
    CImageProcessor() = default;

    u32 getContentType() const override { return ECT_IMAGE; }
    IContentObject* load(IContentManager* manager, io::IInputFile* file, const SContentKey& key) override;
    bool save(IContentManager* manager, IContentObject* object, io::IOutputFile* file,
              void* saveParameter) override;
    void onContentEvent(CEvent* event, CContentCacheMap& cachedObjects) override;
};

} // namespace krv::content
