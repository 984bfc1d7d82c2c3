#pragma once

#include "engine/video/VideoDriverProcessor.h"

namespace krv::content
{

// 'atex': the whole texture of the file as an atlas texture.
class CAtlasTextureProcessor : public CVideoDriverProcessor
{
public:
    explicit CAtlasTextureProcessor(video::IVideoDriver* videoDriver);

    u32 getContentType() const override { return ECT_ATLAS_TEXTURE; }
    IContentObject* load(IContentManager* manager, io::IInputFile* file, const SContentKey& key) override;
    bool save(IContentManager* manager, IContentObject* object, io::IOutputFile* file,
              void* saveParameter) override;
    void onContentEvent(CEvent* event, CContentCacheMap& cachedObjects) override;
};

} // namespace krv::content
