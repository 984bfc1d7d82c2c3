// The fonts the build generates, read back through the engine's reader, and the generator's
// promise that one description always gives the same bytes.

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/ui/BitmapFont.h"
#include "engine/video/AtlasTexture.h"
#include "engine/video/Texture.h"
#include "engine/video/TextureContent.h"
#include "tests/support/BuiltAssets.h"

namespace krv::test
{
namespace
{

// The paths are relative to the root of the assets. They serve as content names for the engine and
// as file paths below the build folder and the scratch folder.
const char* const FONTS[] = {"fonts/Tahoma20browndark.kfnt", "fonts/Tahoma20brownlight.kfnt",
                             "fonts/TahomaBold20browndark.kfnt", "fonts/TahomaBold20brownlight.kfnt"};

using FontgenTest = CBuiltAssetsTest;

TEST_F(FontgenTest, TheEngineReadsEveryGeneratedFont)
{
    for (const char* path : FONTS)
    {
        content::IContentObject* object = manager->getContent(content::ECT_FONT, core::CStringW(path), false);
        ASSERT_NE(object, nullptr) << path;
        // The cast is not checked at run time. It relies on the manager having been asked for the
        // font type, and on the null check above.
        auto* font = static_cast<content::CFont*>(object);
        ASSERT_EQ(font->getTextureCount(), 1u) << path;
        // The page is reached through three pointers in a row, and each is checked before the next
        // one is followed.
        const scene::SAtlasTexture* page = font->getTexture(0);
        ASSERT_NE(page, nullptr) << path;
        ASSERT_NE(page->texture, nullptr);
        ASSERT_NE(page->texture->texture, nullptr);
        const core::CDimension2d& size = page->texture->texture->getSize();
        EXPECT_EQ(size.width, 512) << path;

        // Printable ASCII and Latin-1 are all there, every glyph on the page.
        EXPECT_GE(font->getGlyphCount(), 190u) << path;
        for (u32 i = 0; i < font->getGlyphCount(); ++i)
        {
            const content::SFontGlyph& glyph = font->getGlyphAt(static_cast<s32>(i));
            EXPECT_EQ(glyph.textureIndex, 0);
            EXPECT_GE(glyph.rect.x1, 0.0f);
            // Glyph rectangles are in pixels, so they are held against the page size and not
            // against 1.
            EXPECT_LE(glyph.rect.x2, static_cast<f32>(size.width));
            EXPECT_LE(glyph.rect.y2, static_cast<f32>(size.height));
            // Every glyph fills the line exactly with its margins.
            EXPECT_EQ(glyph.height + glyph.before.y + glyph.after.y, font->getMaxHeight())
                << path << " " << i;
        }
        EXPECT_GE(font->getMaxHeight(), 20.0f);
        EXPECT_LE(font->getMaxHeight(), 28.0f);
        const content::SFontGlyph& letter = font->getGlyph(u'W');
        EXPECT_GT(letter.width, 8.0f) << path;
        // The space has no picture but an advance, and stands in for characters the font lacks.
        const content::SFontGlyph& space = font->getGlyph(u' ');
        EXPECT_EQ(space.width, 0.0f);
        EXPECT_GT(space.after.x, 2.0f);
        // U+4E00 is a Chinese character, far outside Latin-1, so looking it up must lead to the
        // glyph of the space.
        EXPECT_EQ(font->getGlyphIndex(u'\u4E00'), font->getGlyphIndex(u' '));
        // The text has 12 characters, so the bounds below allow a mean advance of about 6.7 to
        // 13.3 pixels.
        const f32 width = font->getTextDimension(u"Hello, world", core::CVector2d()).x;
        EXPECT_GT(width, 80.0f) << path;
        EXPECT_LT(width, 160.0f) << path;
        object->release();
    }
}

TEST_F(FontgenTest, TheSameDescriptionGivesTheSameBytes)
{
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("fontgen-test-" + std::to_string(::getpid()));
    // The argument array only points into this string, so it needs a name and must live until the
    // generator is started.
    const std::string output = scratch.string();
    char* const arguments[] = {const_cast<char*>(KRV_FONTGEN), const_cast<char*>(KRV_FONT_DESCRIPTION),
                               const_cast<char*>(KRV_FONT_FACES_DIR), const_cast<char*>(output.c_str()),
                               nullptr};
    pid_t child = 0;
    // No file actions are passed, so the generator's messages appear among the output of the test.
    ASSERT_EQ(posix_spawn(&child, KRV_FONTGEN, nullptr, nullptr, arguments, environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit status may only be read after a normal exit, hence the order of the two conditions.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (const char* path : FONTS)
    {
        const std::filesystem::path font(path);
        // A font "fonts/name.kfnt" has its page in "fonts/name_0.png", in the same folder. Both
        // files must match byte for byte.
        const std::string page = font.stem().string() + "_0.png";
        const std::filesystem::path built = std::filesystem::path(KRV_ASSETS_BUILD_DIR) / font.parent_path();
        const std::filesystem::path again = scratch / font.parent_path();
        EXPECT_EQ(contentsOf(built / font.filename()), contentsOf(again / font.filename())) << path;
        EXPECT_EQ(contentsOf(built / page), contentsOf(again / page)) << path;
    }
    std::filesystem::remove_all(scratch);
}

} // namespace
} // namespace krv::test
