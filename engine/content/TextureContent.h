#pragma once

#include "engine/content/ContentObject.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace krv::video
{
class ITexture;
} // namespace krv::video

namespace krv::content
{

// A driver texture made from an image file, the content object of type 'itex' (shared). The
// driver texture is missing while no video driver exists; the texture processor drops it when the
// driver goes and rebuilds it from the cached image when a new driver comes.
class CTextureContent : public IContentObject
{
public:
    static constexpr u32 CONTENT_TYPE = ECT_TEXTURE;

    // Takes a reference of its own on the driver texture and records whether it kept its image.
    CTextureContent(const SContentKey& key, const core::CStringW& sourceName, video::ITexture* texture);
    // Releases the driver texture.
    ~CTextureContent() override;

    CTextureContent(const CTextureContent&) = delete;
    CTextureContent& operator=(const CTextureContent&) = delete;

    u32 getContentType() const override { return CONTENT_TYPE; }

    // Replaces the driver texture; a texture made again keeps no more of its image than the first.
    void setTexture(video::ITexture* newTexture);

    video::ITexture* texture;
    core::CStringW sourceName;
    bool keepsImage;
};

} // namespace krv::content
