/*
 * Holds one counted reference to a texture that can be swapped or null, and applies the image
 * choice made at construction to later textures.
 */
#include "engine/content/TextureContent.h"

#include "engine/video/Texture.h"

namespace krv::content
{

CTextureContent::CTextureContent(const SContentKey& key, const core::CStringW& sourceName,
                                 video::ITexture* texture)
    : IContentObject(key), texture(texture), sourceName(sourceName), keepsImage(false)
{
    contentFlags = ECOF_SHARED;
    IReferenceCounted::addReferenceIfNotNull(texture);
    keepsImage = texture != nullptr && texture->getImage() != nullptr;
}

CTextureContent::~CTextureContent()
{
    safeDrop(texture);
}

void CTextureContent::setTexture(video::ITexture* newTexture)
{
    // Without this return, releasing the last reference below would destroy the very texture about
    // to be stored.
    if (newTexture == texture)
    {
        return;
    }
    safeDrop(texture);
    texture = newTexture;
    if (texture == nullptr)
    {
        return;
    }
    texture->addReference();
    // Content constructed with a null texture has false here, so a texture set later loses its
    // image.
    if (!keepsImage)
    {
        texture->releaseImage();
    }
}

} // namespace krv::content
