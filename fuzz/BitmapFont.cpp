// Reads the bytes as a ".kfnt" font through the content manager, then measures and lays out texts
// in it: every glyph the font names, the text metrics, and a text node wrapping, justifying and
// placing a paragraph. One page ("page.png") is in the cache, so glyphs on page 0 are drawable
// and glyphs on any other page are not.
#include <cstddef>
#include <cstdint>

#include "engine/ui/BitmapFont.h"
#include "engine/ui/TextNode.h"
#include "engine/video/AtlasTexture.h"
#include "engine/video/SoftwareImage.h"
#include "engine/video/Texture.h"
#include "engine/video/TextureContent.h"
#include "fuzz/ContentFuzzSupport.h"
#include "fuzz/FuzzSupport.h"
#include "tests/support/ContentCache.h"

using namespace krv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 262144)
        return 0;
    fuzz::quietLogger();

    fuzz::SFuzzContent fixture(u"f.kfnt", data, size);
    content::CContentManager* manager = fixture.manager;
    video::CNullVideoDriver* driver = fixture.driver;
    test::cacheWholeAtlasTexture(manager, test::cacheImage(manager, driver, core::CStringW(u"page.png"),
                                                           test::filledImage(64, 64, 0u)));

    content::IContentObject* object =
        manager->getContent(content::ECT_FONT, core::CStringW(u"f.kfnt"), false);
    if (object != nullptr && object->getContentType() == content::ECT_FONT)
    {
        content::CFont* font = static_cast<content::CFont*>(object);
        for (u32 i = 0; i < font->getGlyphCount() + 2; ++i)
            (void)font->getGlyphAt(static_cast<s32>(i)).width;
        const core::CStringW sample(u"Ab, cd-ef gh\r\nij\rkl\n mno %% pqr stu vwx yz AV To");
        (void)font->getTextDimension(sample, core::CVector2d(1, 2));
        (void)font->getCharDimension(u'A', false);

        scene::CTextNode* node =
            new scene::CTextNode(content::SContentKey(manager, core::CStringW()), nullptr, nullptr);
        node->setBounds(core::CVector3d(60, 80, 0));
        node->setFont(font);
        node->setHAlign(4);
        node->setWordWrap(true);
        node->setText(sample);
        s32 line = 0;
        s32 character = 0;
        (void)node->findGlyphAt(core::CVector2d(30, 40), line, character);
        (void)node->getGlyphRectAt(static_cast<u32>(line), static_cast<u32>(character < 0 ? 0 : character));
        node->setFontScale(0.5f);
        node->setHAlign(2);
        node->insertChar(u'x', 1, 2);
        node->deleteChar(0, 1);
        node->release();
    }
    safeDrop(object);
    return 0;
}
