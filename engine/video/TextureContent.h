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

// A driver texture made from an image file (content type 'itex'); always handed out shared.
// Materials name it in their layers, and the drivers' material shaders bind its driver texture.
class CTextureContent : public IContentObject
{
public:
    static constexpr u32 CONTENT_TYPE = ECT_TEXTURE;

    // The texture (may be null) gains a reference; keepsImage records whether it kept its source
    // image.
    CTextureContent(const SContentKey& key, const core::CStringW& sourceName, video::ITexture* texture);
    // Releases the driver texture.
    ~CTextureContent() override;
    CTextureContent(const CTextureContent&) = delete;
    CTextureContent& operator=(const CTextureContent&) = delete;

    u32 getContentType() const override { return CONTENT_TYPE; }

    // Releases the old driver texture and keeps the new one (with a reference of its own); a
    // texture made again keeps its source image no more than the first one did.
    void setTexture(video::ITexture* newTexture);
    // How many times any texture content took another driver texture (a driver let go or made
    // anew): what was worked out from driver textures is out of date once this count moves on.
    static u32 getTextureChangeCount();
    video::ITexture* getTexture() const { return texture; }

    // Null while no video driver exists.
    video::ITexture* texture = nullptr;
    core::CStringW sourceName;
    u8 keepsImage = 0;
};

} // namespace krv::content
