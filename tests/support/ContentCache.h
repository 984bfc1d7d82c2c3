#pragma once

// Images put straight into a content manager's cache, as the texture and atlas-texture processors
// would have made them from files, so that tests, fuzz targets and benchmarks need no image files.

#include "engine/content/ContentManager.h"
#include "engine/core/String.h"
#include "engine/video/AtlasTexture.h"
#include "engine/video/SoftwareImage.h"
#include "engine/video/Texture.h"
#include "engine/video/TextureContent.h"
#include "engine/video/VideoDriver.h"

namespace krv::test
{

// The texture as an 'itex' cached under the path; takes over the caller's reference on the texture
// and answers the content, which the cache keeps alive.
inline content::CTextureContent* cacheTexture(content::CContentManager* manager, const core::CStringW& path,
                                              video::ITexture* texture)
{
    auto* content = new content::CTextureContent(content::SContentKey(manager, path), path, texture);
    safeDrop(texture);
    manager->addToCache(content);
    content->release();
    return content;
}

// The image made into a texture of the driver and cached as an 'itex'; takes over the caller's
// reference on the image.
inline content::CTextureContent* cacheImage(content::CContentManager* manager, video::IVideoDriver* driver,
                                            const core::CStringW& path, video::CSoftwareImage* image)
{
    video::ITexture* texture = driver->addTexture(image);
    image->release();
    return cacheTexture(manager, path, texture);
}

// The whole texture as an 'atex' cached under the texture's path.
inline scene::SAtlasTexture* cacheWholeAtlasTexture(content::CContentManager* manager,
                                                    content::CTextureContent* texture)
{
    auto* atlas =
        new scene::SAtlasTexture(content::SContentKey(manager, texture->sourceName), texture,
                                 core::CRect<f32>(0, 0, 1, 1), core::CVector2d(), core::CVector2d());
    manager->addToCache(atlas);
    atlas->release();
    return atlas;
}

// A w x h image of one colour.
inline video::CSoftwareImage* filledImage(s32 w, s32 h, u32 colour)
{
    auto* image =
        new video::CSoftwareImage(content::SContentKey(), video::ECF_A8R8G8B8, core::CDimension2d(w, h));
    for (s32 y = 0; y < h; ++y)
        for (s32 x = 0; x < w; ++x)
            image->setPixel(x, y, core::CColor(colour));
    return image;
}

} // namespace krv::test
