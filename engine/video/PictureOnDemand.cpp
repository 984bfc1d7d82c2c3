/*
 * Builds atlas textures that start without pixels, then fills and empties them on request.
 * makePictureOnDemand pairs an atlas texture with a texture object that has a source name but no
 * driver texture; loadPicture makes the driver texture from that name, and unloadPicture sets it
 * back to null. Both change only pictures with onDemand set, and whether the driver texture is
 * there is the sole record of being loaded. releaseCachedPicture instead serves pictures that live
 * in the manager's cache.
 */
#include "engine/video/PictureOnDemand.h"

#include <new>

#include "engine/content/ContentManager.h"
#include "engine/content/PropertyDataContent.h"
#include "engine/core/ReferenceHolder.h"
#include "engine/io/InputFile.h"
#include "engine/video/AtlasTexture.h"
#include "engine/video/SoftwareImage.h"
#include "engine/video/Texture.h"
#include "engine/video/TextureContent.h"
#include "engine/video/VideoDriver.h"

namespace krv::video
{

namespace
{

scene::SAtlasTexture* loadAsEver(content::CContentManager* manager, const core::CStringW& path)
{
    return content::contentAs<scene::SAtlasTexture>(
        manager->getContent(content::ECT_ATLAS_TEXTURE, path, true));
}

// Drops the cached object of the type under the name when the cache is its last holder.
bool dropIfOnlyCached(content::CContentManager* manager, u32 type, const core::CStringW& name)
{
    content::IContentObject* object = manager->findCached(type, content::SContentKey(manager, name));
    // A count of 1 is taken to be the cache's own reference, so nothing here may hold the object
    // while it is read.
    if (object == nullptr || object->getReferenceCount() != 1)
    {
        return false;
    }
    manager->removeFromCache(object);
    return true;
}

} // namespace

core::CRect<f32> wholeTextureRectangle(const ITexture* texture)
{
    // An image of 300x200 in a texture of 512x256 gives a right edge of 300/512 = 0.586 and a
    // bottom edge of 200/256 = 0.781. The texture must not be null.
    const core::CDimension2d& source = texture->getSourceSize();
    const core::CDimension2d& size = texture->getSize();
    return core::CRect<f32>(0.0f, 0.0f, static_cast<f32>(source.width) / static_cast<f32>(size.width),
                            static_cast<f32>(source.height) / static_cast<f32>(size.height));
}

ITexture* makeTextureFromSource(content::CContentManager* manager, IVideoDriver* driver,
                                const core::CStringW& sourceName)
{
    if (manager == nullptr || driver == nullptr)
    {
        return nullptr;
    }
    const CReferenceHolder<content::IContentObject> content(
        manager->getContent(content::ECT_IMAGE, sourceName, false));
    // Content that is missing or of another type gives null here, and so no texture.
    CSoftwareImage* image = dynamic_cast<CSoftwareImage*>(content.get());
    return image != nullptr ? driver->createNativeTexture(image) : nullptr;
}

scene::SAtlasTexture* makePictureOnDemand(content::CContentManager* manager, const core::CStringW& path)
{
    if (manager == nullptr || path.empty())
    {
        return nullptr;
    }
    const core::CStringW fullPath = manager->makeFullPath(path);
    const content::SContentKey key(manager, fullPath);
    if (manager->findCached(content::ECT_ATLAS_TEXTURE, key) != nullptr)
    {
        return loadAsEver(manager, path);
    }
    // Opened only to learn that the file exists and what its name is; no pixels are read here.
    io::IInputFile* file = manager->openContentFile(content::ECT_IMAGE, fullPath);
    if (file == nullptr)
    {
        return loadAsEver(manager, path);
    }
    const core::CStringW fileName = file->getFileName();
    file->release();
    // Neither object enters the cache: only the holders of this one share it, and no other reader
    // of the path ever meets a picture without its pixels.
    content::CTextureContent* object = new (std::nothrow)
        content::CTextureContent(content::SContentKey(manager, fileName), fileName, nullptr);
    if (object == nullptr)
    {
        return nullptr;
    }
    object->contentFlags = content::ECOF_UNCACHED;
    // The full 0 to 1 rectangle is provisional: the texture's size is unknown until loadPicture
    // sets the real one.
    scene::SAtlasTexture* picture = new (std::nothrow) scene::SAtlasTexture(
        key, object, core::CRect<f32>(0.0f, 0.0f, 1.0f, 1.0f), core::CVector2d(), core::CVector2d());
    // Gives up the creation reference, leaving the picture as holder; if the picture could not be
    // allocated, this frees the object.
    object->release();
    if (picture != nullptr)
    {
        picture->contentFlags = content::ECOF_UNCACHED;
        picture->onDemand = true;
    }
    return picture;
}

bool isPictureLoaded(const scene::SAtlasTexture* picture)
{
    return picture != nullptr && picture->texture != nullptr && picture->texture->texture != nullptr;
}

bool loadPicture(scene::SAtlasTexture* picture)
{
    // A picture already loaded returns true without a second decode; null gives false.
    if (picture == nullptr || !picture->onDemand || isPictureLoaded(picture))
    {
        return isPictureLoaded(picture);
    }
    content::CTextureContent* object = picture->texture;
    content::CContentManager* manager = picture->getContentKey().contentManager;
    if (object == nullptr || manager == nullptr)
    {
        return false;
    }
    const CReferenceHolder<ITexture> texture(
        makeTextureFromSource(manager, manager->getVideoDriver(), object->sourceName));
    if (!texture)
    {
        return false;
    }
    // Kept or not as a texture first made from the image would keep it.
    object->keepsImage = texture->getImage() != nullptr ? 1 : 0;
    object->setTexture(texture.get());
    // Coordinates copied from uvRect before the load may no longer fit, so read them afterwards.
    picture->uvRect = wholeTextureRectangle(texture.get());
    return true;
}

void unloadPicture(scene::SAtlasTexture* picture)
{
    if (picture == nullptr || !picture->onDemand || !isPictureLoaded(picture))
    {
        return;
    }
    // The texture goes first because it may keep the image, which would hold the image's count
    // above 1 and leave it cached. The texture object keeps its source name for a later load.
    picture->texture->setTexture(nullptr);
    if (content::CContentManager* manager = picture->getContentKey().contentManager)
    {
        dropIfOnlyCached(manager, content::ECT_IMAGE, picture->texture->sourceName);
    }
}

core::CArray<core::CStringW> sourcesToLoad(const core::CArray<scene::SAtlasTexture*>& pictures)
{
    core::CArray<core::CStringW> sources;
    for (u32 i = 0; i < pictures.size(); ++i)
    {
        const scene::SAtlasTexture* picture = pictures[i];
        if (picture == nullptr || !picture->onDemand || picture->texture == nullptr ||
            isPictureLoaded(picture))
        {
            continue;
        }
        const core::CStringW& source = picture->texture->sourceName;
        bool listed = false;
        // Pictures from a, b and a give a, b: first-seen order, with a linear search for each
        // picture.
        for (u32 j = 0; j < sources.size() && !listed; ++j)
        {
            listed = sources[j] == source;
        }
        if (!listed)
        {
            sources.pushBack(source);
        }
    }
    return sources;
}

bool releaseCachedPicture(content::CContentManager* manager, const core::CStringW& path)
{
    if (manager == nullptr || path.empty())
    {
        return false;
    }
    core::CStringW source = path;
    content::IContentObject* cached =
        manager->findCached(content::ECT_ATLAS_TEXTURE, content::SContentKey(manager, path));
    if (cached != nullptr)
    {
        const scene::SAtlasTexture* picture = dynamic_cast<const scene::SAtlasTexture*>(cached);
        // A picture still held elsewhere stops everything, so its texture and image stay cached
        // too.
        if (cached->getReferenceCount() != 1)
        {
            return false;
        }
        if (picture != nullptr && picture->texture != nullptr)
        {
            // Copied before the removal below, which may destroy the picture.
            source = picture->texture->sourceName;
        }
        manager->removeFromCache(cached);
    }
    // Works from holder to held: an image counted twice, by the cache and by a texture keeping it,
    // drops to 1 once that texture is gone, and can then leave as well.
    dropIfOnlyCached(manager, content::ECT_TEXTURE, source);
    return dropIfOnlyCached(manager, content::ECT_IMAGE, source);
}

} // namespace krv::video
