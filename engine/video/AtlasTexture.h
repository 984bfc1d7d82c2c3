#pragma once

#include "engine/content/ContentObject.h"
#include "engine/core/Rect.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector2d.h"

namespace krv::content
{
class CTextureContent;
} // namespace krv::content

namespace krv::scene
{

// A rectangle of a texture, the content object of type 'atex' (shared). Its name may carry a
// frame number, the digits before the extension ("anim/walk0012.png" is frame 12 of "anim/walk"
// with ".png"), through which the atlas-texture property value steps animation frames.
struct SAtlasTexture : public content::IContentObject
{
    static constexpr u32 CONTENT_TYPE = content::ECT_ATLAS_TEXTURE;

    // Takes a reference of its own on the texture (which may be null) and splits the key's name.
    SAtlasTexture(const content::SContentKey& key, content::CTextureContent* textureObject,
                  const core::CRect<f32>& rectangle, const core::CVector2d& before,
                  const core::CVector2d& after);
    ~SAtlasTexture() override;
    SAtlasTexture(const SAtlasTexture&) = delete;
    SAtlasTexture& operator=(const SAtlasTexture&) = delete;

    u32 getContentType() const override { return CONTENT_TYPE; }

    content::CTextureContent* texture;
    // Texture coordinates of the rectangle.
    core::CRect<f32> uvRect;
    core::CVector2d offsetBefore;
    core::CVector2d offsetAfter;
    // The name up to the frame digits, the extension from its dot, and the frame number (-1 when
    // the name carries none).
    core::CStringW namePrefix;
    core::CStringW nameExtension;
    s32 frameNumber;
    // Made by a read of pictures on demand (krv::video::makePictureOnDemand): the whole picture
    // of one file, never cached, whose texture object holds pixels only while it is loaded.
    bool onDemand = false;
};

} // namespace krv::scene
