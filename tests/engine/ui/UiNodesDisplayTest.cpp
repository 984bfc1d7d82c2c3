// Text, sprites and nine-grids drawn through the OpenGL driver in a window, as the scene manager
// draws them (collect, then render each entry inside one batch), and compared with the reference
// images of tests/data/ui.

#include <gtest/gtest.h>

#include <string>

#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/device/EngineContentProcessors.h"
#include "engine/scene/BaseNode.h"
#include "engine/ui/BitmapFont.h"
#include "engine/ui/NineGridSpriteNode.h"
#include "engine/ui/SpriteNode.h"
#include "engine/ui/TextNode.h"
#include "engine/video/AtlasTexture.h"
#include "engine/video/QuadBatcher.h"
#include "tests/engine/video/opengl/GLTestSupport.h"
#include "tests/support/ContentCache.h"
#include "tests/support/MemoryFileSystem.h"

namespace krv::video::gltest
{
namespace
{

// Each test builds a small tree from generated images, draws one frame and compares the whole
// capture with a stored reference; before that, probes of single pixels or line widths pin down
// particular positions, so a failure says more than that two images differ. The fixture sets up a
// content manager over an in-memory file system and an empty root node. Tests cache their images
// first, then hang nodes under the root, then call drawFrame, whose capture the caller must
// release. The nodes live through the root's references, so pointers to them are good only until
// TearDown releases the root.
const core::CColor BACKGROUND(0xFF203040u);

class UiNodesDisplay : public GLWindowTest
{
protected:
    // The coordinates in the tests are laid out for 96 x 96: the rightmost sprite ends at 76 + 16
    // = 92 and the centred text spans the full width. Another size would move that text's
    // surroundings and call for new reference images.
    s32 windowSize() const override { return 96; }

    void SetUp() override
    {
        // A fatal assertion in the base SetUp only returns from that function, hence the check
        // that follows. Leaving early keeps all four pointers null; GoogleTest then skips the test
        // body but still runs TearDown.
        GLWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        files = new test::CMemoryFileSystem();
        processors = new content::CContentProcessorsManager();
        registerEngineContentProcessors(*processors, m_driver, nullptr, files, nullptr);
        manager = new content::CContentManager(m_driver, files, processors);
        root = new scene::CBaseNode(content::SContentKey(manager, core::CStringW()), nullptr, nullptr);
    }

    void TearDown() override
    {
        // Released in reverse order of creation: the tree first, then the manager, then the
        // processors and files it was built on. The base class comes last because the driver was
        // handed to both the processors and the manager. The null checks cover a SetUp that
        // stopped early.
        if (root)
            root->release();
        if (manager)
            manager->release();
        if (processors)
            processors->release();
        if (files)
            files->release();
        GLWindowTest::TearDown();
    }

    // The image as a texture of the driver, cached as 'itex' and as a whole-image 'atex'.
    scene::SAtlasTexture* addImage(const char16_t* path, CSoftwareImage* image)
    {
        return test::cacheWholeAtlasTexture(manager,
                                            test::cacheImage(manager, m_driver, core::CStringW(path), image));
    }

    // Alpha is 0 everywhere, so pixels that the caller does not paint stay transparent.
    static CSoftwareImage* blankImage(s32 w, s32 h) { return test::filledImage(w, h, 0u); }

    // A block font: each letter a white block 3 to 6 wide and 7 high with a hole that tells the
    // letters apart, on 8 x 8 cells of a 128 x 64 page; the space is an empty advance of 3.
    content::CFont* blockFont()
    {
        CSoftwareImage* page = blankImage(128, 64);
        std::string description = "<Font Type=\"Bitmap\"><Texture Filename=\"blocks.png\"/>"
                                  "<c c=\" \" r=\"0;0;0;0\" a=\"3;8\"/>";
        for (int c = 'a'; c <= 'z'; ++c)
        {
            // Sixteen cells to a row, so the alphabet takes two: "h" (7) starts at (56, 0) and is
            // 6 wide, "q" (16) wraps to (0, 8) and is 3 wide.
            const int index = c - 'a';
            const int x0 = (index % 16) * 8;
            const int y0 = (index / 16) * 8;
            const int width = 3 + index % 4;
            // The hole's row runs from 1 to 5 and its column starts at 1, so it never touches the
            // top row or the left column. Every letter therefore has a solid top left pixel, which
            // the probe at the start of "hello world" relies on. For "h" the hole is at column 1 +
            // 7 % 5 = 3, row 1 + 7 % 5 = 3.
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < width; ++x)
                    if (!(y == 1 + index % 5 && x == 1 + index % (width - 1)))
                        page->setPixel(x0 + x, y0 + y, core::CColor(0xFFFFFFFFu));
            // The rectangle is left, top, right, bottom with the last two exclusive: "h" gives
            // 56;0;62;7.
            description += "<c c=\"" + std::string(1, static_cast<char>(c)) + "\" r=\"" + std::to_string(x0) +
                           ";" + std::to_string(y0) + ";" + std::to_string(x0 + width) + ";" +
                           std::to_string(y0 + 7) + "\" b=\"0;0\" a=\"1;1\"/>";
        }
        description += "</Font>";
        // The page exists only in the cache, never in the memory file system, so it has to be
        // cached before getContent loads the description that names it.
        addImage(u"blocks.png", page);
        files->add(u"blocks.kfnt", description);
        // The reference goes to the caller, who releases the font at the end of the test.
        return static_cast<content::CFont*>(
            manager->getContent(content::ECT_FONT, core::CStringW(u"blocks.kfnt"), false));
    }

    // Four quadrants: red, green / blue, yellow, 16 x 8.
    CSoftwareImage* quadrants()
    {
        CSoftwareImage* image = blankImage(16, 8);
        for (s32 y = 0; y < 8; ++y)
            for (s32 x = 0; x < 16; ++x)
                image->setPixel(x, y,
                                core::CColor(y < 4 ? (x < 8 ? 0xFFFF0000u : 0xFF00FF00u)
                                                   : (x < 8 ? 0xFF0000FFu : 0xFFFFFF00u)));
        return image;
    }

    // Draws the tree as the scene manager does and captures the frame.
    CSoftwareImage* drawFrame()
    {
        m_driver->beginScene(true, true, BACKGROUND, nullptr, nullptr);
        scene::RenderList list;
        root->collectRenderables(list);
        list.sort();
        CQuadBatcher* batcher = m_driver->getQuadBatcher();
        batcher->begin();
        for (u32 i = 0; i < list.size(); ++i)
            list[i].node->render(m_driver, nullptr);
        batcher->end();
        // Captured after the batch is closed and before endScene, while the frame is still open.
        CSoftwareImage* capture = m_driver->captureScreen();
        m_driver->endScene();
        return capture;
    }

    scene::CTextNode* addText(content::CFont* font, const char16_t* text, f32 x, f32 y, f32 w, f32 h)
    {
        auto* node = new scene::CTextNode(content::SContentKey(manager, core::CStringW()), root, nullptr);
        // The parent given to the constructor keeps the node alive, so the creating reference can
        // go at once; the returned pointer is borrowed and must not be released.
        node->release();
        node->setPosition(core::CVector3d(x, y, 0));
        node->setBounds(core::CVector3d(w, h, 0));
        node->setFont(font);
        node->setText(text);
        return node;
    }

    test::CMemoryFileSystem* files = nullptr;
    content::CContentProcessorsManager* processors = nullptr;
    content::CContentManager* manager = nullptr;
    scene::CBaseNode* root = nullptr;
};

TEST_F(UiNodesDisplay, ALineOfText)
{
    content::CFont* font = blockFont();
    ASSERT_NE(font, nullptr);
    scene::CTextNode* line = addText(font, u"hello world", 4.4f, 6.6f, 88, 10);
    // The glyphs are white, so a solid glyph pixel takes exactly the tint, 0xFFD080 below.
    line->setTintColor(core::CColor(0xFFFFD080u));
    // Centred under it, scaled by two.
    scene::CTextNode* big = addText(font, u"abc", 0, 30, 96, 20);
    big->setHAlign(2);
    big->setFontScale(2.0f);
    CSoftwareImage* capture = drawFrame();
    ASSERT_NE(capture, nullptr);
    // The text sits on whole pixels: (4.4, 6.6) draws from (4, 7).
    EXPECT_TRUE(channelsNear(pixelAt(capture, 4, 7) & 0xFFFFFF, 0xFFD080, REFERENCE_TOLERANCE));
    // One pixel further left must still be background, which proves that 4.4 was rounded down to
    // 4. The mask drops the alpha of the capture.
    EXPECT_TRUE(
        channelsNear(pixelAt(capture, 3, 7) & 0xFFFFFF, BACKGROUND.color & 0xFFFFFF, REFERENCE_TOLERANCE));
    EXPECT_TRUE(reftest::matchesReference(capture, "text_line", REFERENCE_TOLERANCE, 0, true, nullptr, "ui"));
    capture->release();
    font->release();
}

TEST_F(UiNodesDisplay, AWrappedJustifiedParagraph)
{
    content::CFont* font = blockFont();
    ASSERT_NE(font, nullptr);
    scene::CTextNode* paragraph =
        addText(font, u"the quick brown fox jumps over the lazy dog and runs far away", 4, 4, 60, 80);
    // Alignment goes first because changing it alone only places the existing lines again; the
    // layout made for the word wrap then already trims for justified text. The text itself was set
    // earlier, so the line count below also shows that setWordWrap lays out again.
    paragraph->setHAlign(4);
    paragraph->setWordWrap(true);
    paragraph->setTintColor(core::CColor(0xFF80FF80u));
    // Also keeps the loop below from passing without checking a line.
    ASSERT_GT(paragraph->getLineCount(), 3u);
    // Every line but the last is as wide as the node.
    for (u32 i = 0; i + 1 < paragraph->getLineCount(); ++i)
        EXPECT_NEAR(paragraph->getLineWidth(i), 60.0f, 1.5f) << i;
    CSoftwareImage* capture = drawFrame();
    ASSERT_NE(capture, nullptr);
    EXPECT_TRUE(
        reftest::matchesReference(capture, "text_justified", REFERENCE_TOLERANCE, 0, true, nullptr, "ui"));
    capture->release();
    font->release();
}

TEST_F(UiNodesDisplay, SpritesWithFlipsAndPivot)
{
    scene::SAtlasTexture* image = addImage(u"quadrants.png", quadrants());
    struct SPlacement
    {
        f32 x, y;
        bool flipX, flipY;
        core::CVector2d pivot;
    };
    // All are 16 x 8; the first four stand 24 apart, leaving 8 pixels of background between
    // neighbours.
    const SPlacement placements[] = {
        {4, 4, false, false, {}},
        {28, 4, true, false, {}},
        {52, 4, false, true, {}},
        {76, 4, true, true, {}},
        // The pivot is the image point placed on the node's position.
        {20, 40, false, false, {8, 4}},
    };
    for (const SPlacement& p : placements)
    {
        auto* sprite = new scene::CSpriteNode(content::SContentKey(), root, nullptr);
        sprite->release();
        sprite->setFlipX(p.flipX);
        sprite->setFlipY(p.flipY);
        sprite->setPivot(p.pivot);
        sprite->setPosition(core::CVector3d(p.x, p.y, 0));
        sprite->setAtlasTexture(image);
    }
    // Stretched to 32 x 16.
    auto* stretched = new scene::CSpriteNode(content::SContentKey(), root, nullptr);
    stretched->release();
    stretched->setStretchX(1);
    stretched->setStretchY(1);
    stretched->setBounds(core::CVector3d(32, 16, 0));
    stretched->setPosition(core::CVector3d(40, 60, 0));
    stretched->setAtlasTexture(image);

    CSoftwareImage* capture = drawFrame();
    ASSERT_NE(capture, nullptr);
    // Each probe lies one pixel inside a sprite's top left corner, so it shows which quadrant the
    // flips brought there: red for none, green for X, blue for Y, yellow for both.
    EXPECT_TRUE(channelsNear(pixelAt(capture, 5, 5) & 0xFFFFFF, 0xFF0000, REFERENCE_TOLERANCE));
    EXPECT_TRUE(channelsNear(pixelAt(capture, 29, 5) & 0xFFFFFF, 0x00FF00, REFERENCE_TOLERANCE));
    EXPECT_TRUE(channelsNear(pixelAt(capture, 53, 5) & 0xFFFFFF, 0x0000FF, REFERENCE_TOLERANCE));
    EXPECT_TRUE(channelsNear(pixelAt(capture, 77, 5) & 0xFFFFFF, 0xFFFF00, REFERENCE_TOLERANCE));
    // Pivot (8, 4) on (20, 40): the image's centre is there.
    EXPECT_TRUE(channelsNear(pixelAt(capture, 13, 37) & 0xFFFFFF, 0xFF0000, REFERENCE_TOLERANCE));
    // The sprite covers (12, 36) to (28, 44), so this is image point (14, 6), in the yellow
    // quadrant.
    EXPECT_TRUE(channelsNear(pixelAt(capture, 26, 42) & 0xFFFFFF, 0xFFFF00, REFERENCE_TOLERANCE));
    EXPECT_TRUE(reftest::matchesReference(capture, "sprites", REFERENCE_TOLERANCE, 0, true, nullptr, "ui"));
    capture->release();
}

TEST_F(UiNodesDisplay, ANineGridAtThreeSizes)
{
    // 12 x 12: a white frame 4 pixels wide around a red centre, with a green corner pixel.
    CSoftwareImage* frame = blankImage(12, 12);
    // The red centre is the 4 x 4 block from (4, 4) to (8, 8); the deltas of 4 set on the grids
    // match this frame.
    for (s32 y = 0; y < 12; ++y)
        for (s32 x = 0; x < 12; ++x)
            frame->setPixel(x, y,
                            core::CColor(x < 4 || y < 4 || x >= 8 || y >= 8 ? 0xFFFFFFFFu : 0xFFFF0000u));
    frame->setPixel(0, 0, core::CColor(0xFF00FF00u));
    scene::SAtlasTexture* image = addImage(u"frame.png", frame);
    // The last size is smaller than the two 4 pixel borders together (6 against 8), the case with
    // no room for a centre. Only the reference image checks it and the second grid; the probes
    // below all fall in the first.
    const core::CVector3d sizes[] = {{60, 20, 0}, {24, 40, 0}, {6, 6, 0}};
    const core::CVector3d positions[] = {{4, 4, 0}, {4, 40, 0}, {60, 60, 0}};
    for (int i = 0; i < 3; ++i)
    {
        auto* grid = new scene::CNineGridSpriteNode(content::SContentKey(), root, nullptr);
        grid->release();
        grid->setTopLeftDelta(core::CVector2d(4, 4));
        grid->setBottomRightDelta(core::CVector2d(4, 4));
        grid->setBounds(sizes[i]);
        grid->setPosition(positions[i]);
        grid->setAtlasTexture(image);
    }
    CSoftwareImage* capture = drawFrame();
    ASSERT_NE(capture, nullptr);
    // The corners keep their pixels, the centre stretches.
    EXPECT_TRUE(channelsNear(pixelAt(capture, 4, 4) & 0xFFFFFF, 0x00FF00, REFERENCE_TOLERANCE + 40));
    // The first grid covers (4, 4) to (64, 24), so its centre runs from (8, 8) to (60, 20) and
    // holds this point, while (34, 5) lies in the top border, stretched only sideways.
    EXPECT_TRUE(channelsNear(pixelAt(capture, 34, 14) & 0xFFFFFF, 0xFF0000, REFERENCE_TOLERANCE));
    EXPECT_TRUE(channelsNear(pixelAt(capture, 34, 5) & 0xFFFFFF, 0xFFFFFF, REFERENCE_TOLERANCE));
    EXPECT_TRUE(
        reftest::matchesReference(capture, "nine_grids", REFERENCE_TOLERANCE, 0, true, nullptr, "ui"));
    capture->release();
}

} // namespace
} // namespace krv::video::gltest
