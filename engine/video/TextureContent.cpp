#include "engine/video/TextureContent.h"

#include "engine/video/Texture.h"

namespace krv::content
{

CTextureContent::CTextureContent(const SContentKey& key, const core::CStringW& name,
                                 video::ITexture* driverTexture)
    : IContentObject(key), texture(driverTexture), sourceName(name)
{
    contentFlags = ECOF_SHARED;
    if (texture)
    {
        texture->addReference();
        keepsImage = texture->getImage() ? 1 : 0;
    }
}

CTextureContent::~CTextureContent()
{
    safeDrop(texture);
}

void CTextureContent::setTexture(video::ITexture* newTexture)
{
    if (newTexture)
        newTexture->addReference();
    safeDrop(texture);
    texture = newTexture;
    if (texture && !keepsImage)
        texture->releaseImage();
}

} // namespace krv::content
