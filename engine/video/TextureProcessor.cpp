/*
 * Turns image files into texture content and carries that content across changes of video driver.
 * Loading goes from the file to a cached software image, then to a native texture and the content
 * object around it. When a driver is released, the cached objects stay but lose their textures;
 * when one is created, the textures are made again from the stored source names.
 */
#include "engine/video/TextureProcessor.h"

#include <new>

#include "engine/content/ContentManager.h"
#include "engine/core/Event.h"
#include "engine/core/ReferenceHolder.h"
#include "engine/io/InputFile.h"
#include "engine/video/PictureOnDemand.h"
#include "engine/video/SoftwareImage.h"
#include "engine/video/Texture.h"
#include "engine/video/TextureContent.h"
#include "engine/video/VideoDriver.h"

namespace krv::content
{

CTextureProcessor::CTextureProcessor(video::IVideoDriver* videoDriver) : CVideoDriverProcessor(videoDriver) {}

IContentObject* CTextureProcessor::load(IContentManager* manager, io::IInputFile* file,
                                        const SContentKey& key)
{
    if (manager == nullptr || file == nullptr)
    {
        return nullptr;
    }
    // Cached under the file's own name, so the image and its texture share one name id.
    const CReferenceHolder<IContentObject> content(manager->getContent(ECT_IMAGE, file));
    video::CSoftwareImage* image = dynamic_cast<video::CSoftwareImage*>(content.get());
    // The cast gives null both for a failed image load and for content that is not a software
    // image.
    if (image == nullptr || m_videoDriver == nullptr)
    {
        return nullptr;
    }
    const CReferenceHolder<video::ITexture> texture(m_videoDriver->createNativeTexture(image));
    if (!texture)
    {
        return nullptr;
    }
    // The content takes its own reference to the texture, so the texture outlives the holder here.
    // The file name is what a later driver change makes the texture from.
    return new (std::nothrow) CTextureContent(key, file->getFileName(), texture.get());
}

bool CTextureProcessor::save(IContentManager*, IContentObject*, io::IOutputFile*, void*)
{
    return false;
}

void CTextureProcessor::onContentEvent(CEvent* event, CContentCacheMap& cachedObjects)
{
    if (event == nullptr)
    {
        return;
    }
    if (event->getTypeId() == CEventSystemDeviceVideoDriverRelease::staticTypeId())
    {
        for (auto it = cachedObjects.begin(); it != cachedObjects.end(); ++it)
        {
            if (CTextureContent* object = dynamic_cast<CTextureContent*>(it.getNode()->value))
            {
                object->setTexture(nullptr);
            }
        }
        return;
    }
    if (event->getTypeId() != CEventSystemDeviceVideoDriverCreate::staticTypeId())
    {
        return;
    }
    const video::IVideoDriver* newDriver = static_cast<CEventSystemDeviceVideoDriverCreate*>(event)->driver;
    // The event's driver is only tested here; the textures below are made with m_videoDriver. A
    // null driver leaves the objects as they are.
    if (newDriver == nullptr || newDriver->getDriverType() == video::EDT_NULL || m_videoDriver == nullptr)
    {
        return;
    }
    for (auto it = cachedObjects.begin(); it != cachedObjects.end(); ++it)
    {
        CTextureContent* object = dynamic_cast<CTextureContent*>(it.getNode()->value);
        CContentManager* manager = object != nullptr ? object->getContentKey().contentManager : nullptr;
        if (manager == nullptr)
        {
            continue;
        }
        const CReferenceHolder<video::ITexture> texture(
            video::makeTextureFromSource(manager, m_videoDriver, object->sourceName));
        // When no texture can be made, the object keeps what it has, which is null after a release
        // event.
        if (texture)
        {
            object->setTexture(texture.get());
        }
    }
}

} // namespace krv::content
