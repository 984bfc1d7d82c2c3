// Reads the bytes as an atlas collection description through the content manager, with two images
// in the cache ("a.png", 64 x 32 with alpha rising to the right, and "b.png", 1 x 1), then shows
// every atlas texture it made on a sprite and a nine-grid and asks them for hits.
#include <cstddef>
#include <cstdint>

#include "engine/ui/AtlasTextureCollection.h"
#include "engine/ui/NineGridSpriteNode.h"
#include "engine/ui/SpriteNode.h"
#include "engine/video/AtlasTexture.h"
#include "engine/video/SoftwareImage.h"
#include "engine/video/Texture.h"
#include "engine/video/TextureContent.h"
#include "fuzz/ContentFuzzSupport.h"
#include "fuzz/FuzzSupport.h"
#include "tests/support/ContentCache.h"

using namespace krv;

namespace
{

void addImage(content::CContentManager* manager, video::IVideoDriver* driver, const char16_t* path, s32 w,
              s32 h)
{
    auto* image =
        new video::CSoftwareImage(content::SContentKey(), video::ECF_A8R8G8B8, core::CDimension2d(w, h));
    // Alpha goes up by 8 a column over a white colour: column 0 gets 0, column 5 gets 40. The 1 x
    // 1 image therefore holds a single pixel of alpha 0.
    for (s32 y = 0; y < h; ++y)
        for (s32 x = 0; x < w; ++x)
            image->setPixel(x, y, core::CColor(static_cast<u32>((x * 8) << 24) | 0xFFFFFFu));
    test::cacheImage(manager, driver, core::CStringW(path), image);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    fuzz::quietLogger();

    // Declared before the nodes and the loaded object, so its destructor releases the manager and
    // driver only after they have been given back.
    fuzz::SFuzzContent fixture(u"c.xml", data, size);
    content::CContentManager* manager = fixture.manager;
    video::CNullVideoDriver* driver = fixture.driver;
    // Both images must be cached before the collection is requested, because the in-memory file
    // system holds nothing but c.xml.
    addImage(manager, driver, u"a.png", 64, 32);
    addImage(manager, driver, u"b.png", 1, 1);

    content::IContentObject* object =
        manager->getContent(content::ECT_ATLAS_COLLECTION, core::CStringW(u"c.xml"), false);
    // The cast below relies on this check; a null result or another content type skips straight to
    // the drop.
    if (object != nullptr && object->getContentType() == content::ECT_ATLAS_COLLECTION)
    {
        auto* collection = static_cast<content::CAtlasTextureCollection*>(object);
        scene::CSpriteNode* sprite = new scene::CSpriteNode(content::SContentKey(), nullptr, nullptr);
        scene::CNineGridSpriteNode* grid =
            new scene::CNineGridSpriteNode(content::SContentKey(), nullptr, nullptr);
        // The cap of 64 bounds the run when a small input describes a great many textures.
        for (u32 i = 0; i < collection->getAtlasTextureCount() && i < 64; ++i)
        {
            scene::SAtlasTexture* texture = collection->getAtlasTexture(i);
            for (s32 mode = 1; mode <= 3; ++mode)
            {
                sprite->setStretchX(mode);
                // Pairs the stretch modes in opposite order, (1, 3), (2, 2) and (3, 1); only the
                // middle pair is flipped.
                sprite->setStretchY(4 - mode);
                sprite->setWrapType(0);
                sprite->setFlipX(mode == 2);
                sprite->setAtlasTexture(texture);
                sprite->refreshTransform();
                (void)sprite->isHit(core::CVector3d(5, 5, 0));
                (void)sprite->isHit(core::CVector3d(40, 20, 0));
            }
            // Widths cycle from 0 to 29 at a fixed height of 15, so textures 0 and 30 both meet a
            // grid of zero width.
            grid->setBounds(core::CVector3d(static_cast<f32>(i % 30), 15, 0));
            grid->setAtlasTexture(texture);
            grid->refreshTransform();
            grid->updatePatches();
        }
        sprite->release();
        grid->release();
    }
    // Stands outside the branch so that an object of an unexpected type is dropped too.
    safeDrop(object);
    return 0;
}
