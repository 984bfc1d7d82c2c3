#pragma once

#include "engine/content/ContentObject.h"
#include "engine/core/String.h"

namespace krv::video
{
class ITexture;
}

namespace krv::content
{

// A driver texture made from an image file, content object of type 'itex' (shared: every request
// for a path gets this object with a new reference). It keeps the name of the image file, so the
// texture can be made again from the cached image when the video driver is re-created.
class CTextureContent : public IContentObject
{
public:
    static constexpr u32 CONTENT_TYPE = ECT_TEXTURE;

    // Takes a reference on the texture (which may be null) and notes whether it kept its source
    // image.
    CTextureContent(const SContentKey& key, const core::CStringW& sourceName, video::ITexture* texture);
    ~CTextureContent() override;

    CTextureContent(const CTextureContent&) = delete;
    CTextureContent& operator=(const CTextureContent&) = delete;

    u32 getContentType() const override { return CONTENT_TYPE; }

    // Null while there is no video driver.
    video::ITexture* getTexture() const { return texture; }
    const core::CStringW& getSourceName() const { return sourceName; }
    bool getKeepsImage() const { return keepsImage; }

    // Lets go of the old texture and takes a reference on the new one (null clears). When the
    // first texture did not keep its image, the new one drops its image too.
    void setTexture(video::ITexture* newTexture);

private:
    video::ITexture* texture = nullptr;
    core::CStringW sourceName;
    bool keepsImage = false;
};

} // namespace krv::content
