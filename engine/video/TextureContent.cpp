/*
 * Keeps one counted reference to a driver texture that can be swapped while the content object
 * stays the same, and counts the swaps in one number shared by all texture contents.
 */
#include "engine/video/TextureContent.h"

#include <atomic>

#include "engine/video/Texture.h"

namespace krv::content
{

namespace
{
std::atomic<u32> textureChanges{0};
} // namespace

u32 CTextureContent::getTextureChangeCount()
{
    return textureChanges.load(std::memory_order_relaxed);
}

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
    // Referencing the new texture before dropping the old keeps it alive when both are the same
    // object.
    if (newTexture)
        newTexture->addReference();
    safeDrop(texture);
    texture = newTexture;
    // Null and repeated textures count too.
    textureChanges.fetch_add(1, std::memory_order_relaxed);
    if (texture && !keepsImage)
        texture->releaseImage();
}

} // namespace krv::content
