/*
 * Builds an atlas texture that spans the whole texture of a file. The load asks the content
 * manager for the texture of the same file, checks the result and wraps it with the full rectangle
 * and zero offsets; saving is refused.
 */
#include "engine/video/AtlasTextureProcessor.h"

#include <new>

#include "engine/content/ContentManager.h"
#include "engine/core/ReferenceHolder.h"
#include "engine/io/InputFile.h"
#include "engine/video/AtlasTexture.h"
#include "engine/video/PictureOnDemand.h"
#include "engine/video/Texture.h"
#include "engine/video/TextureContent.h"

namespace krv::content
{

CAtlasTextureProcessor::CAtlasTextureProcessor(video::IVideoDriver* videoDriver)
    : CVideoDriverProcessor(videoDriver)
{
}

IContentObject* CAtlasTextureProcessor::load(IContentManager* manager, io::IInputFile* file,
                                             const SContentKey& key)
{
    if (manager == nullptr || file == nullptr)
    {
        return nullptr;
    }
    const CReferenceHolder<IContentObject> content(manager->getContent(ECT_TEXTURE, file));
    // The cast gives null both for missing content and for content of another type, so one test
    // covers both.
    CTextureContent* textureObject = dynamic_cast<CTextureContent*>(content.get());
    if (textureObject == nullptr || textureObject->texture == nullptr)
    {
        return nullptr;
    }
    // The atlas texture adds its own reference to the texture object, so it does not rely on the
    // local holder. A failed allocation gives null, like the other failures.
    return new (std::nothrow)
        scene::SAtlasTexture(key, textureObject, video::wholeTextureRectangle(textureObject->texture),
                             core::CVector2d(), core::CVector2d());
}

bool CAtlasTextureProcessor::save(IContentManager*, IContentObject*, io::IOutputFile*, void*)
{
    return false;
}

void CAtlasTextureProcessor::onContentEvent(CEvent*, CContentCacheMap&) {}

} // namespace krv::content
