#pragma once

#include "engine/content/ContentObject.h"
#include "engine/core/Rect.h"
#include "engine/core/String.h"
#include "engine/core/Vector2d.h"

namespace krv::content
{
class CTextureContent;
}

namespace krv::scene
{

// A named rectangle of a texture, content object of type 'atex' (shared). The UI nodes and the
// particles draw with its texture and rectangle; its name, split into a prefix, a frame number and
// an extension, lets animations step from frame to frame by name.
struct SAtlasTexture : public content::IContentObject
{
    static constexpr u32 CONTENT_TYPE = content::ECT_ATLAS_TEXTURE;

    // Takes a reference on the texture object (which may be null) and splits the key's name.
    SAtlasTexture(const content::SContentKey& key, content::CTextureContent* texture,
                  const core::CRect<f32>& uvRect, const core::CVector2d& offsetBefore,
                  const core::CVector2d& offsetAfter);
    ~SAtlasTexture() override;

    SAtlasTexture(const SAtlasTexture&) = delete;
    SAtlasTexture& operator=(const SAtlasTexture&) = delete;

    u32 getContentType() const override { return CONTENT_TYPE; }

    // The parts of a name: "anim/walk0012.png" gives "anim/walk", 12 and ".png"; without digits
    // before the extension the frame is -1; a name without a dot has neither prefix nor extension.
    // A frame number too large for 32 bits stays at the largest value.
    static void splitName(const core::CStringW& name, core::CStringW& prefix, s32& frameNumber,
                          core::CStringW& extension);

    content::CTextureContent* texture = nullptr;
    // Texture coordinates x1, y1, x2, y2.
    core::CRect<f32> uvRect;
    core::CVector2d offsetBefore;
    core::CVector2d offsetAfter;
    core::CStringW namePrefix;
    core::CStringW nameExtension;
    s32 frameNumber = -1;
};

} // namespace krv::scene
