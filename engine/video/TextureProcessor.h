#pragma once

#include "engine/video/VideoDriverProcessor.h"

namespace krv::content
{

// 'itex': a driver texture made from the image of the file (the image itself is loaded and cached
// as 'imag' under the same name). Content events drop every cached texture when the driver goes
// and make them again from the cached images for a new driver that is not the null driver.
class CTextureProcessor : public CVideoDriverProcessor
{
public:
    explicit CTextureProcessor(video::IVideoDriver* videoDriver);

    s32 getPriority() const override { return 1; }
    u32 getContentType() const override { return ECT_TEXTURE; }
    IContentObject* load(IContentManager* manager, io::IInputFile* file, const SContentKey& key) override;
    bool save(IContentManager* manager, IContentObject* object, io::IOutputFile* file,
              void* saveParameter) override;
    void onContentEvent(CEvent* event, CContentCacheMap& cachedObjects) override;
};

} // namespace krv::content
