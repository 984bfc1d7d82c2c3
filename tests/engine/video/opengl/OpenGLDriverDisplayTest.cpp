// The OpenGL driver on a real window (under Xvfb, drawn by Mesa): pixels read back after each
// drawing and compared with the reference images and with the blend arithmetic.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Vector2d.h"
#include "engine/video/QuadBatcher.h"
#include "engine/video/opengl/GLAsmShader.h"
#include "engine/video/opengl/GLGlslShader.h"
#include "engine/video/opengl/GLTexture.h"
#include "tests/engine/video/opengl/GLTestSupport.h"
#include "tests/support/ParityScenes.h"
#include "tests/support/VideoScenes.h"

using namespace krv;
using namespace krv::video;
using namespace krv::video::gltest;

namespace
{

using scenes::addSprite;
using scenes::BLUE;

} // namespace

using OpenGLDriver = GLWindowTest;

TEST_F(OpenGLDriver, ReportsItsContextAndRegistersTheFixedShaders)
{
    EXPECT_EQ(m_driver->getDriverType(), video::EDT_OPENGL);
    EXPECT_EQ(m_driver->getMaxPrimitives(), 65535u);
    const core::CStringW name(m_driver->getName());
    // "OpenGL " is seven characters long; what follows depends on the machine's version text and
    // is left unchecked.
    EXPECT_TRUE(core::CStringW(u"OpenGL ").equalsIgnoreCase(core::CStringW(name.subString(0, 7))));
    // 102 is OpenGL 1.2 in the major * 100 + minor form. The texture units are capped at 4 however
    // many the hardware offers.
    EXPECT_GE(m_driver->getCapabilities().glVersion, 102);
    EXPECT_LE(m_driver->getCapabilities().textureUnits, 4);
    EXPECT_GT(m_driver->getMaxLights(), 0u);
    EXPECT_EQ(m_driver->getShaderProgramFactory(), static_cast<IShaderProgramFactory*>(m_driver));
    // Types 0, 1, 9 to 16 and 23 to 26 have shaders, the gaps placeholders, nothing above 26.
    EXPECT_EQ(m_driver->getMaterialShaderCount(), 27u);
    for (s32 type : {0, 1, 9, 10, 11, 12, 13, 14, 15, 16, 23, 24, 25, 26})
    {
        EXPECT_NE(m_driver->getMaterialShader(type), nullptr) << type;
        EXPECT_STREQ(m_driver->getMaterialShaderName(type), MATERIAL_TYPE_NAMES[type]);
    }
    // These are the first and last types of the two gaps, 2 to 8 and 17 to 22. Their placeholders
    // keep a shader's index equal to its material type, so dropping them would shift the types
    // that follow.
    for (s32 type : {2, 8, 17, 22})
    {
        EXPECT_EQ(m_driver->getMaterialShader(type), nullptr) << type;
        EXPECT_STREQ(m_driver->getMaterialShaderName(type), "null");
    }
    EXPECT_TRUE(m_driver->getMaterialShader(24)->isTranslucent());
    EXPECT_FALSE(m_driver->getMaterialShader(0)->isTranslucent());
    EXPECT_EQ(m_driver->getRenderMode(), ERM_3D);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// One row per material: the texture's three stripes (opaque red, green at alpha 0xA0, white at
// alpha 0x40) drawn over blue, and what each stripe must become.
TEST_F(OpenGLDriver, BatchedSpritesBlendAsTheirMaterialsSay)
{
    content::CTextureContent* stripes = makeTextureContent(addStripesTexture());
    content::CTextureContent* greyTexture = makeTextureContent(scenes::addGreyTexture(m_driver));

    ASSERT_TRUE(m_driver->beginScene(true, true, BLUE, nullptr, nullptr));
    scenes::drawBlendRows(m_driver, stripes, greyTexture);
    // The capture comes before endScene, while the frame is still open, and the error check after
    // it also covers errors raised by reading the pixels back.
    CSoftwareImage* capture = m_driver->captureScreen();
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Two separate checks: the expected colour of each stripe, then the whole frame against a
    // stored image, which also catches stray pixels between the rows.
    scenes::expectBlendRows(capture, REFERENCE_TOLERANCE);
    EXPECT_TRUE(matchesReference(capture, "material_blends"));
    capture->release();
    m_driver->endScene();
}

TEST_F(OpenGLDriver, ChangingOnlyTheBlendSwitchesOfAMaterialReappliesIt)
{
    content::CTextureContent* stripes = makeTextureContent(addStripesTexture());
    // The materials form two pairs. The first pair differs only in additiveBlend, the second only
    // in blendParameter. A driver that compared just type and texture would take the second of
    // each pair for the material already set and draw it with the old state.
    SRenderMaterial additive = spriteMaterial(EMT_SPRITE_COLOR_MODULATE, stripes);
    additive.additiveBlend = 1;
    SRenderMaterial normal = additive;
    normal.additiveBlend = 0;
    SRenderMaterial alphaRef = spriteMaterial(EMT_TRANS_ALPHACH, stripes);
    alphaRef.blendParameter = 0.3f;
    SRenderMaterial alphaRefHigh = alphaRef;
    alphaRefHigh.blendParameter = 0.7f;

    m_driver->beginScene(true, true, BLUE, nullptr, nullptr);
    CQuadBatcher* batcher = m_driver->getQuadBatcher();
    batcher->begin();
    // The sprites are 12 pixels wide from x = 4 and stand 8 rows apart, so x = 5, 9 and 13 sample
    // the red, green and white stripes, and y = 5, 13, 21 and 29 pick the material.
    addSprite(batcher, additive, 4, 4, 12, 4, 0xFFFFFFFFu);
    addSprite(batcher, normal, 4, 12, 12, 4, 0xFFFFFFFFu);
    addSprite(batcher, alphaRef, 4, 20, 12, 4, 0xFFFFFFFFu);
    addSprite(batcher, alphaRefHigh, 4, 28, 12, 4, 0xFFFFFFFFu);
    batcher->end();
    CSoftwareImage* capture = m_driver->captureScreen();
    ASSERT_NE(capture, nullptr);
    // Green stripe: added onto blue, then blended over it.
    EXPECT_TRUE(channelsNear(pixelAt(capture, 9, 5) & 0xFFFFFF, 0x00A0FF, REFERENCE_TOLERANCE));
    // The green stripe's alpha 0xA0 is 160 / 255 = 0.627. Both ways the green channel becomes 255
    // * 0.627 = 160 = 0xA0. Adding keeps the blue at 0xFF, while blending leaves 255 * (1 - 0.627)
    // = 95 = 0x5F of it.
    EXPECT_TRUE(channelsNear(pixelAt(capture, 9, 13) & 0xFFFFFF, 0x00A05F, REFERENCE_TOLERANCE));
    // The white stripe (alpha 0.25) fails the alpha test at 0.3; at 0.7 the green (0.63) fails too.
    EXPECT_TRUE(channelsNear(pixelAt(capture, 13, 21) & 0xFFFFFF, 0x0000FF, REFERENCE_TOLERANCE));
    // Green passes the test at 0.3 and is then still blended, not written as opaque.
    EXPECT_TRUE(channelsNear(pixelAt(capture, 9, 21) & 0xFFFFFF, 0x00A05F, REFERENCE_TOLERANCE));
    EXPECT_TRUE(channelsNear(pixelAt(capture, 9, 29) & 0xFFFFFF, 0x0000FF, REFERENCE_TOLERANCE));
    // Opaque red passes even at 0.7, which proves that the sprite was drawn and that the blue
    // found in its green stripe comes from the alpha test.
    EXPECT_TRUE(channelsNear(pixelAt(capture, 5, 29) & 0xFFFFFF, 0xFF0000, REFERENCE_TOLERANCE));
    capture->release();
    m_driver->endScene();
}

TEST_F(OpenGLDriver, ImmediateImagesRectanglesLinesAndPixels)
{
    // This texture is used directly instead of being wrapped in a content, so the test gives up
    // its own reference at the end.
    ITexture* texture = addStripesTexture();
    ASSERT_NE(texture, nullptr);
    // The rectangles, lines and pixels draw with the current material.
    m_driver->setMaterial(spriteMaterial(EMT_SOLID, nullptr));
    m_driver->beginScene(true, true, BLUE, nullptr, nullptr);
    scenes::drawImmediateScene(m_driver, texture);
    CSoftwareImage* capture = m_driver->captureScreen();
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    scenes::expectImmediateScene(capture, REFERENCE_TOLERANCE);
    EXPECT_TRUE(matchesReference(capture, "immediate_2d"));
    capture->release();
    m_driver->endScene();
    texture->release();
}

TEST_F(OpenGLDriver, RenderTargetIsDrawnBackUpright)
{
    ITexture* target = m_driver->addRenderTarget(core::CDimension2d(16, 16), ECF_A8R8G8B8);
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(target->isRenderTexture());
    m_driver->setMaterial(spriteMaterial(EMT_SOLID, nullptr));
    m_driver->beginScene(true, true, BLUE, nullptr, nullptr);
    // The target is cleared to yellow and gets a red block of 8 by 4 pixels in its top left
    // corner. The picture is uneven on both axes, so an upside-down copy cannot pass for a correct
    // one.
    ASSERT_TRUE(m_driver->setRenderTarget(target, true, true, core::CColor(0xFFFFFF00u)));
    EXPECT_EQ(m_driver->getRenderTargetSize(), core::CDimension2d(16, 16));
    m_driver->drawRectangle2D(core::CColor(0xFFFF0000u), core::CRect<s32>(0, 0, 8, 4), nullptr);
    // The scissor box counts from the bottom of the render texture, not of the screen.
    m_driver->setScissorRect(core::CRect<s32>(2, 3, 10, 7));
    // OpenGL's scissor origin is the bottom left corner. The rectangle from (2, 3) to (10, 7) is 8
    // wide and 4 high, and its lower edge lies 16 - 7 = 9 rows above the bottom of the target.
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[0], 2);
    EXPECT_EQ(box[1], 16 - 7);
    EXPECT_EQ(box[2], 8);
    EXPECT_EQ(box[3], 4);
    // A null texture leads back to the window. Both clear flags are false, so the blue already
    // drawn there stays as the background for the next samples.
    ASSERT_TRUE(m_driver->setRenderTarget(static_cast<ITexture*>(nullptr), false, false, core::CColor(0u)));
    EXPECT_EQ(m_driver->getRenderTargetSize(), core::CDimension2d(WINDOW_SIZE, WINDOW_SIZE));
    // The same rectangle again, now measured against the window's height: the conversion has to
    // follow the current target.
    m_driver->setScissorRect(core::CRect<s32>(2, 3, 10, 7));
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[1], WINDOW_SIZE - 7);
    m_driver->drawImage2D(target, SPosition2d(40, 40), core::CRect<s32>(0, 0, 16, 16), nullptr,
                          core::CColor(0xFFFFFFFFu), false);
    CSoftwareImage* capture = m_driver->captureScreen();
    ASSERT_NE(capture, nullptr);
    // With the image placed at (40, 40), the samples are target pixels (1, 1) in the red block,
    // (1, 14) near the bottom and (10, 1) to the right of the block. Drawn upside down, the first
    // two would swap colours. The last sample, (20, 20), lies outside the image and must still be
    // blue.
    EXPECT_TRUE(channelsNear(pixelAt(capture, 41, 41) & 0xFFFFFF, 0xFF0000, REFERENCE_TOLERANCE));
    EXPECT_TRUE(channelsNear(pixelAt(capture, 41, 54) & 0xFFFFFF, 0xFFFF00, REFERENCE_TOLERANCE));
    EXPECT_TRUE(channelsNear(pixelAt(capture, 50, 41) & 0xFFFFFF, 0xFFFF00, REFERENCE_TOLERANCE));
    EXPECT_TRUE(channelsNear(pixelAt(capture, 20, 20) & 0xFFFFFF, 0x0000FF, REFERENCE_TOLERANCE));
    EXPECT_TRUE(matchesReference(capture, "render_target"));
    capture->release();

    // The locked pixels of the render texture come top row first.
    const u32* pixels = static_cast<const u32*>(target->lock(true));
    ASSERT_NE(pixels, nullptr);
    EXPECT_TRUE(channelsNear(pixels[0] & 0xFFFFFF, 0xFF0000, 1));
    // With 16 pixels to a row, index 15 * 16 = 240 is the first pixel of the bottom row, which the
    // red block does not reach.
    EXPECT_TRUE(channelsNear(pixels[15 * 16] & 0xFFFFFF, 0xFFFF00, 1));
    target->unlock();
    m_driver->endScene();
    target->release();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The scenes every driver draws alike, each on a new driver; the other drivers compare their
// frames with these.
class OpenGLParityScene : public GLWindowTest, public ::testing::WithParamInterface<scenes::SParityScene>
{
protected:
    // Shared by both parameterised suites below. It is a function returning void because ASSERT_NE
    // leaves through a plain return, and that return ends only this function, not the calling
    // test. A scene brings its own drawing and its own pixel checks, and its name also selects the
    // reference image.
    void checkScene(const scenes::SParityScene& scene)
    {
        m_driver->beginScene(true, true, BLUE, nullptr, nullptr);
        scene.draw(m_driver, m_contents);
        CSoftwareImage* capture = m_driver->captureScreen();
        ASSERT_NE(capture, nullptr);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        scene.expect(capture, REFERENCE_TOLERANCE);
        EXPECT_TRUE(matchesReference(capture, scene.name));
        capture->release();
        m_driver->endScene();
    }
};

TEST_P(OpenGLParityScene, MatchesItsReference)
{
    checkScene(GetParam());
}

// The scene's name becomes part of the test's name. GoogleTest needs such names to be non-empty,
// unique within the suite and made of letters, digits and underscores, so a new scene has to keep
// to that.
INSTANTIATE_TEST_SUITE_P(Table, OpenGLParityScene, ::testing::ValuesIn(scenes::parityScenes()),
                         [](const ::testing::TestParamInfo<scenes::SParityScene>& info)
                         { return std::string(info.param.name); });

// Runs scenes in the same way, but with the fixture's stencil() answering true. It needs a TEST_P
// of its own, because GoogleTest ties a parameterised test to the fixture class it names and does
// not run a base class's tests for a derived one.
class OpenGLStencilParityScene : public OpenGLParityScene
{
protected:
    bool stencil() const override { return true; }
};

TEST_P(OpenGLStencilParityScene, MatchesItsReference)
{
    checkScene(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Table, OpenGLStencilParityScene, ::testing::ValuesIn(scenes::stencilParityScenes()),
                         [](const ::testing::TestParamInfo<scenes::SParityScene>& info)
                         { return std::string(info.param.name); });

TEST_F(OpenGLDriver, RenderTargetKindsAndViewport)
{
    // A kind alone does not say which texture to draw to, so the render texture kind is refused
    // here, as is the number 3. The frame buffer kind needs nothing more and succeeds.
    EXPECT_FALSE(m_driver->setRenderTarget(ERT_RENDER_TEXTURE, false, false, core::CColor(0u)));
    EXPECT_FALSE(m_driver->setRenderTarget(3, false, false, core::CColor(0u)));
    EXPECT_TRUE(m_driver->setRenderTarget(ERT_FRAME_BUFFER, false, false, core::CColor(0u)));
    ITexture* target = m_driver->addRenderTarget(core::CDimension2d(16, 16), ECF_A8R8G8B8);
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(m_driver->setRenderTarget(target, false, false, core::CColor(0u)));
    EXPECT_EQ(m_driver->getCurrentRenderTexture(), target);
    // Back to the frame buffer by kind ends the render texture first.
    EXPECT_TRUE(m_driver->setRenderTarget(ERT_FRAME_BUFFER, false, false, core::CColor(0u)));
    EXPECT_EQ(m_driver->getCurrentRenderTexture(), nullptr);
    target->release();

    // The rectangle is clipped to the window: the left edge -5 becomes 0, while the right edge 100
    // and the lower edge 200 both become WINDOW_SIZE.
    m_driver->setViewport(core::CRect<s32>(-5, 10, 100, 200));
    EXPECT_EQ(m_driver->getViewport(), core::CRect<s32>(0, 10, WINDOW_SIZE, WINDOW_SIZE));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // OpenGL places the viewport by its lower edge. The clipped rectangle reaches the bottom of
    // the window, so that edge is 0, and starting at row 10 it is WINDOW_SIZE - 10 high.
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[3], WINDOW_SIZE - 10);
    // Entirely left of 0: an empty rectangle is stored and OpenGL's viewport stays.
    m_driver->setViewport(core::CRect<s32>(-20, 0, -10, 10));
    EXPECT_EQ(m_driver->getViewport().x1, m_driver->getViewport().x2);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[3], WINDOW_SIZE - 10);
}

TEST_F(OpenGLDriver, TexturesOfPowerOfTwoSizesKeepTheImageInTheirCorner)
{
    // Neither 100 nor 60 is a power of two, so both sides have to grow once such sizes are turned
    // off.
    auto* image = new CSoftwareImage(content::SContentKey(), ECF_A8R8G8B8, core::CDimension2d(100, 60));
    image->fill(core::CColor(0xFF112233u));
    ITexture* plain = m_driver->addTexture(image);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getSize(), core::CDimension2d(100, 60));
    plain->release();

    // Each side now rounds up to the next power of two, 100 to 128 and 60 to 64, while
    // getSourceSize still reports the image's own size.
    m_driver->setFeatureEnabled(EDF_TEXTURE_NPOT, false);
    ITexture* padded = m_driver->addTexture(image);
    ASSERT_NE(padded, nullptr);
    EXPECT_EQ(padded->getSize(), core::CDimension2d(128, 64));
    EXPECT_EQ(padded->getSourceSize(), core::CDimension2d(100, 60));
    const u32* pixels = static_cast<const u32*>(padded->lock(true));
    ASSERT_NE(pixels, nullptr);
    // The pitch is in bytes and a pixel takes four, so this is the step between rows in pixels.
    // Taking it from the pitch avoids assuming that rows are packed without gaps.
    const u32 stride = padded->getPitch() / 4;
    EXPECT_EQ(pixels[0], 0xFF112233u);
    // Pixel (99, 59) is the last one of the image. Its right neighbour and the first pixel of row
    // 60 belong to the padding and must be zero.
    EXPECT_EQ(pixels[59 * stride + 99], 0xFF112233u);
    EXPECT_EQ(pixels[59 * stride + 100], 0u);
    EXPECT_EQ(pixels[60 * stride], 0u);
    padded->unlock();
    padded->release();

    // Powers of two are still required here. The shorter side now grows to match the longer one,
    // so 128 by 64 becomes 128 by 128.
    m_driver->setFeatureEnabled(EDF_TEXTURE_NSQUARE, false);
    ITexture* square = m_driver->addTexture(image);
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(square->getSize(), core::CDimension2d(128, 128));
    square->release();
    // All three textures were made from this one image, so it is released only after the last of
    // them.
    image->release();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(OpenGLDriver, TextureFormatsFollowTheTextureFlags)
{
    auto* image = new CSoftwareImage(content::SContentKey(), ECF_R5G6B5, core::CDimension2d(8, 8));
    image->fill(core::CColor(0xFFFF0000u));
    // The flag takes effect when a texture is created, so it is set before addTexture and cleared
    // again before the 24-bit image is added, which has to keep its own format.
    m_driver->setTextureFlag(ETF_ALWAYS_32_BIT, true);
    ITexture* wide = m_driver->addTexture(image);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->getFormat(), ECF_A8R8G8B8);
    const u32* pixels = static_cast<const u32*>(wide->lock(true));
    ASSERT_NE(pixels, nullptr);
    // Index 9 is pixel (1, 1) in rows of 8. Comparing with the image's own getPixel ties the
    // texture to the same widening of 5 and 6 bit channels that the image uses.
    EXPECT_EQ(pixels[9], image->getPixel(1, 1).color);
    wide->unlock();
    wide->release();
    m_driver->setTextureFlag(ETF_ALWAYS_32_BIT, false);
    image->release();

    // A row of three 24-bit pixels takes 9 bytes, which is not a multiple of four, whereas OpenGL
    // by default expects pixel rows to start on four-byte boundaries.
    auto* rgb = new CSoftwareImage(content::SContentKey(), ECF_R8G8B8, core::CDimension2d(3, 3));
    for (s32 y = 0; y < 3; ++y)
        for (s32 x = 0; x < 3; ++x)
            rgb->setPixel(x, y, core::CColor(0xFF102030u));
    ITexture* kept = m_driver->addTexture(rgb);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->getFormat(), ECF_R8G8B8);
    const u8* bytes = static_cast<const u8*>(kept->lock(true));
    ASSERT_NE(bytes, nullptr);
    // The bytes lie in the order red, green, blue, as the colour 0x102030 reads from left to
    // right.
    EXPECT_EQ(bytes[0], 0x10);
    EXPECT_EQ(bytes[1], 0x20);
    EXPECT_EQ(bytes[2], 0x30);
    kept->unlock();
    kept->release();
    rgb->release();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(OpenGLDriver, LockedChangesAreUploadedAndKeepTheirOrientation)
{
    auto* image = new CSoftwareImage(content::SContentKey(), ECF_A8R8G8B8, core::CDimension2d(4, 4));
    // Only the top row is red, so a flip anywhere on the way to OpenGL or back would show.
    for (s32 y = 0; y < 4; ++y)
        for (s32 x = 0; x < 4; ++x)
            image->setPixel(x, y, core::CColor(y == 0 ? 0xFFFF0000u : 0xFF00FF00u));
    ITexture* texture = m_driver->addTexture(image);
    image->release();
    ASSERT_NE(texture, nullptr);

    u32* pixels = static_cast<u32*>(texture->lock(true));
    ASSERT_NE(pixels, nullptr);
    // Index 0 is in the top row and index 12 starts the bottom one: locked pixels come top row
    // first.
    EXPECT_EQ(pixels[0], 0xFFFF0000u);
    EXPECT_EQ(pixels[12], 0xFF00FF00u);
    texture->unlock();
    // Locked with false this time, because the pixels are changed. The write reaches OpenGL
    // through unlock.
    pixels = static_cast<u32*>(texture->lock(false));
    ASSERT_NE(pixels, nullptr);
    pixels[15] = 0xFF0000FFu;
    texture->unlock();

    // Read back from OpenGL itself, not from the lock copy.
    u32 level0[16] = {};
    glBindTexture(GL_TEXTURE_2D, static_cast<CGLTexture*>(texture)->getName());
    // On a little-endian machine, GL_BGRA in unsigned bytes reads as 0xAARRGGBB in a u32, the same
    // layout as ECF_A8R8G8B8, so the values compare without conversion.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, level0);
    glBindTexture(GL_TEXTURE_2D, 0);
    // The binding above was made behind the driver's back. Clearing stage 0 through the driver as
    // well keeps its record of bound textures in step with OpenGL.
    m_driver->setActiveTexture(0, nullptr);
    // The red row is the first row of the level, so an ordinary texture is stored in OpenGL top
    // row first.
    EXPECT_EQ(level0[0], 0xFFFF0000u);
    EXPECT_EQ(level0[12], 0xFF00FF00u);
    EXPECT_EQ(level0[15], 0xFF0000FFu);
    texture->release();

    // A colour key goes through lock and unlock as well.
    auto* keyed = new CSoftwareImage(content::SContentKey(), ECF_A8R8G8B8, core::CDimension2d(2, 2));
    keyed->fill(core::CColor(0xFFFF00FFu));
    keyed->setPixel(1, 1, core::CColor(0xFF123456u));
    ITexture* keyTexture = m_driver->addTexture(keyed);
    keyed->release();
    ASSERT_NE(keyTexture, nullptr);
    m_driver->applyColorKey(keyTexture, core::CColor(0xFFFF00FFu));
    u32 keyedLevel[4] = {};
    glBindTexture(GL_TEXTURE_2D, static_cast<CGLTexture*>(keyTexture)->getName());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, keyedLevel);
    glBindTexture(GL_TEXTURE_2D, 0);
    // A pixel of the key colour becomes 0 in all four channels, not only in alpha. The pixel at
    // (1, 1) has another colour and keeps it.
    EXPECT_EQ(keyedLevel[0], 0u);
    EXPECT_EQ(keyedLevel[3], 0xFF123456u);
    keyTexture->release();
}

TEST_F(OpenGLDriver, MipLevelsAreBuiltDownToOnePixel)
{
    // The levels are 8x2, 4x1, 2x1 and 1x1: a side that has reached 1 stays there while the other
    // goes on halving. Level 3 is therefore the last one, set by the longer side.
    auto* image = new CSoftwareImage(content::SContentKey(), ECF_A8R8G8B8, core::CDimension2d(8, 2));
    image->fill(core::CColor(0xFF808080u));
    // With automatic updates off, the smaller levels have to come from the driver's own code. The
    // feature must be switched before the texture is created.
    m_driver->setFeatureEnabled(EDF_MIP_MAP_AUTO_UPDATE, false);
    ITexture* texture = m_driver->addTexture(image);
    image->release();
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->hasMipLevels());
    glBindTexture(GL_TEXTURE_2D, static_cast<CGLTexture*>(texture)->getName());
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 3, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 3, GL_TEXTURE_HEIGHT, &height);
    EXPECT_EQ(width, 1);
    EXPECT_EQ(height, 1);
    glBindTexture(GL_TEXTURE_2D, 0);
    m_driver->setActiveTexture(0, nullptr);
    texture->release();

    // An image of one pixel has no smaller level to build, so rebuilding must do without one and
    // raise no OpenGL error.
    auto* single = new CSoftwareImage(content::SContentKey(), ECF_A8R8G8B8, core::CDimension2d(1, 1));
    single->fill(core::CColor(0xFFFFFFFFu));
    ITexture* one = m_driver->addTexture(single);
    single->release();
    ASSERT_NE(one, nullptr);
    one->rebuildMipMaps();
    one->release();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(OpenGLDriver, FailedUploadGivesNoTexture)
{
    // An image without pixels gives null from both calls, so callers of addTexture have to check
    // the result before using it.
    auto* empty = new CSoftwareImage(content::SContentKey(), ECF_A8R8G8B8, core::CDimension2d(0, 0));
    EXPECT_EQ(m_driver->createNativeTexture(empty), nullptr);
    EXPECT_EQ(m_driver->addTexture(empty), nullptr);
    empty->release();
    EXPECT_EQ(m_driver->createNativeTexture(nullptr), nullptr);
}

TEST_F(OpenGLDriver, TexturesOfOtherDriversAreRefused)
{
    auto* image = new CSoftwareImage(content::SContentKey(), ECF_A8R8G8B8, core::CDimension2d(2, 2));
    // This texture is not a CGLTexture and has no OpenGL name. The driver must find that out
    // before treating it as its own class.
    CNullTexture foreign(image, nullptr);
    image->release();
    EXPECT_FALSE(m_driver->setActiveTexture(0, &foreign));
    EXPECT_EQ(m_driver->getBoundTexture(0), nullptr);
    EXPECT_FALSE(m_driver->setRenderTarget(&foreign, false, false, core::CColor(0u)));
    // Stages run from 0 to 3, matching the cap of four texture units. Stage 4 is refused even when
    // the call would only clear it.
    EXPECT_FALSE(m_driver->setActiveTexture(4, nullptr));
}

TEST_F(OpenGLDriver, PrimitiveCountsAndLimits)
{
    SQuadVertex vertices[4];
    const u16 indices[6] = {0, 1, 2, 0, 2, 3};
    m_driver->beginScene(true, true, BLUE, nullptr, nullptr);
    m_driver->begin2DMode();
    // The first three calls draw nothing: no primitives, no vertices, and 65536 primitives, one
    // more than getMaxPrimitives allows. The third has to be turned away before the indices are
    // read, since so many triangles would need 196608 of them and the array holds six.
    m_driver->drawPrimitives(vertices, 4, indices, 0, EVT_STANDARD, EIT_16BIT, EPT_TRIANGLES);
    m_driver->drawPrimitives(vertices, 0, indices, 2, EVT_STANDARD, EIT_16BIT, EPT_TRIANGLES);
    m_driver->drawPrimitives(vertices, 4, indices, 65536, EVT_STANDARD, EIT_16BIT, EPT_TRIANGLES);
    m_driver->drawPrimitives(vertices, 4, indices, 2, EVT_STANDARD, EIT_16BIT, EPT_TRIANGLES);
    m_driver->drawPrimitives(vertices, 4, indices, 4, EVT_STANDARD, EIT_16BIT, EPT_POINTS);
    // Three lines of a strip join four vertices, all that the array holds. This call passes no
    // indices.
    m_driver->drawPrimitives(vertices, 4, nullptr, 3, EVT_STANDARD, EIT_16BIT, EPT_LINE_STRIP);
    m_driver->endScene();
    // Only the calls that drew are counted: 2 triangles, 4 points and 3 lines make 9.
    EXPECT_EQ(m_driver->getPrimitivesDrawn(0), 9u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(OpenGLDriver, SwitchingALightOffPassesItsOpenGLLightOn)
{
    const u32 hardware = m_driver->getMaxLights();
    ASSERT_GT(hardware, 0u);
    SLight light;
    // The loop runs up to and including the hardware count, so one light more is added than OpenGL
    // can take. With eight hardware lights, lights 0 to 7 get one each and light 8 waits with -1.
    for (u32 i = 0; i <= hardware; ++i)
        m_driver->addLight(light);
    EXPECT_EQ(m_driver->getHardwareLight(0), 0);
    EXPECT_EQ(m_driver->getHardwareLight(hardware), -1);
    m_driver->setLightEnabled(0, false);
    EXPECT_EQ(m_driver->getHardwareLight(0), -1);
    // The freed OpenGL light 0 goes to the light that was waiting, so a light's index and its
    // hardware number need not agree.
    EXPECT_EQ(m_driver->getHardwareLight(hardware), 0);
    m_driver->setLightEnabled(100, false);
    m_driver->clearLights();
    EXPECT_EQ(m_driver->getLightCount(), 0u);
    // Clearing the list must also switch off the OpenGL lights; otherwise the next drawing would
    // still be lit by them.
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
}

TEST_F(OpenGLDriver, ClipPlanesWithinTheHardwareCount)
{
    const u32 count = m_driver->getCapabilities().clipPlaneCount;
    ASSERT_GT(count, 0u);
    SPlane plane;
    // The last argument switches the plane on at once, without a separate call to
    // setClipPlaneEnabled.
    EXPECT_TRUE(m_driver->setClipPlane(0, plane, true));
    EXPECT_TRUE(glIsEnabled(GL_CLIP_PLANE0));
    m_driver->setClipPlaneEnabled(0, false);
    EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE0));
    // Valid indices end at count - 1, so count itself is the first one refused.
    EXPECT_FALSE(m_driver->setClipPlane(count, plane, true));
}

namespace
{

// Records what the driver does with a material's callback, so that the test can check it
// afterwards. The uniforms are set inside updateConstants, using the services handed in by the
// driver, and each result is kept in a field.
class CCountingCallback : public IShaderConstantCallback
{
public:
    void materialApplied(const SRenderMaterial&) override { ++applied; }
    void updateConstants(IShaderServices* services, s32 userData) override
    {
        ++updates;
        lastUserData = userData;
        const f32 tint[4] = {1.0f, 0.5f, 0.25f, 1.0f};
        tintSet = services->setPixelShaderConstant("tint", tint, 4);
        // Neither shader of the test declares this name, so setting it has to report false.
        unknownSet = services->setPixelShaderConstant("nothere", tint, 4);
        f32 matrices[32] = {};
        // "m[0]" is the name under which OpenGL lists a uniform array. The 32 floats fill both of
        // its 4x4 matrices, 16 each, in one call.
        matricesSet = services->setVertexShaderConstant("m[0]", matrices, 32);
    }
    int applied = 0;
    int updates = 0;
    s32 lastUserData = 0;
    bool tintSet = false;
    // The three results start with the opposite of what the test expects, so a callback that never
    // ran cannot pass.
    bool unknownSet = true;
    bool matricesSet = false;
};

} // namespace

TEST_F(OpenGLDriver, AssemblyProgramsBecomeNewMaterialTypes)
{
    // The programs are optional in OpenGL, so a context without them skips the test instead of
    // failing it.
    if (!m_driver->hasFeature(EDF_ARB_VERTEX_PROGRAM_1) || !m_driver->hasFeature(EDF_ARB_FRAGMENT_PROGRAM_1))
        GTEST_SKIP() << "no assembly programs";
    const char* vertex =
        "!!ARBvp1.0\nMOV result.position, vertex.position;\nMOV result.color, vertex.color;\nEND\n";
    const char* pixel = "!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n";
    const s32 type = m_driver->addAssemblyMaterial(vertex, pixel, nullptr, EMT_SOLID, 0);
    // The returned number is the new material type. It lies beyond the built-in ones and is also
    // the index for getMaterialShader.
    EXPECT_GE(type, BUILT_IN_MATERIAL_TYPE_COUNT);
    ASSERT_NE(m_driver->getMaterialShader(type), nullptr);
    auto* shader = dynamic_cast<CGLAsmShader*>(m_driver->getMaterialShader(type));
    ASSERT_NE(shader, nullptr);
    EXPECT_NE(shader->getVertexProgram(), 0u);

    // A program that does not compile gives -1 and must leave the shader list as it was. An entry
    // left behind would shift the type of the next material.
    const u32 before = m_driver->getMaterialShaderCount();
    const s32 broken = m_driver->addAssemblyMaterial(nullptr, "!!ARBfp1.0\nNOPE result.color;\nEND\n",
                                                     nullptr, EMT_SOLID, 0);
    EXPECT_EQ(broken, -1);
    EXPECT_EQ(m_driver->getMaterialShaderCount(), before);
    // A second program gets a type of its own.
    const s32 second = m_driver->addAssemblyMaterial(nullptr, pixel, nullptr, EMT_SOLID, 0);
    // Being exactly one higher, the second type confirms that the broken program used up no
    // number.
    EXPECT_EQ(second, type + 1);
    // The rejected program can leave an error pending in OpenGL. One call to glGetError may not
    // clear them all, so the loop reads until none is left.
    while (glGetError() != GL_NO_ERROR)
    {
    }
}

TEST_F(OpenGLDriver, ShadingLanguageProgramsSetUniformsByName)
{
    if (!m_driver->hasFeature(EDF_ARB_GLSL))
        GTEST_SKIP() << "no GLSL";
    // Both matrices of the array are read, because a GLSL compiler may drop a uniform that has no
    // effect, and setting it by name would then fail. The callback fills them with zeros, so the
    // added product does not move the vertices.
    const char* vertex =
        "uniform mat4 m[2];\nvoid main() { gl_Position = ftransform() + m[0][0] * m[1][1]; }\n";
    const char* pixel = "uniform vec4 tint;\nvoid main() { gl_FragColor = tint; }\n";
    auto* callback = new CCountingCallback();
    const s32 type =
        m_driver->addShadingLanguageMaterial(vertex, "main", 0, pixel, "main", 0, callback, EMT_SOLID, 42);
    ASSERT_GE(type, BUILT_IN_MATERIAL_TYPE_COUNT);
    auto* shader = dynamic_cast<CGLGlslShader*>(m_driver->getMaterialShader(type));
    ASSERT_NE(shader, nullptr);
    // At least two, tint and m: ftransform() relies on built-in matrices, which some OpenGL
    // implementations list as uniforms too.
    EXPECT_GE(shader->getUniformCount(), 2u);

    SRenderMaterial material;
    material.type = type;
    material.lighting = 0;
    m_driver->setMaterial(material);
    m_driver->beginScene(true, true, BLUE, nullptr, nullptr);
    m_driver->begin2DMode();
    // The material is applied exactly once by the time begin2DMode returns, although setMaterial,
    // beginScene and begin2DMode have all run by then. The 42 given at registration comes back
    // unchanged as the user data.
    EXPECT_EQ(callback->applied, 1);
    EXPECT_EQ(callback->updates, 1);
    EXPECT_EQ(callback->lastUserData, 42);
    EXPECT_TRUE(callback->tintSet);
    EXPECT_FALSE(callback->unknownSet);
    EXPECT_TRUE(callback->matricesSet);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The default material replaces the one with the test's program before the scene ends, so the
    // program and its callback are no longer in use when the test gives up its reference.
    m_driver->setMaterial(SRenderMaterial());
    m_driver->begin2DMode();
    m_driver->endScene();
    callback->release();

    // There is no vertex shader here, and the pixel shader does not compile. As with assembly
    // programs, the failure is reported as -1.
    const s32 broken = m_driver->addShadingLanguageMaterial(nullptr, nullptr, 0, "void main() { oops }",
                                                            nullptr, 0, nullptr, 0, 0);
    EXPECT_EQ(broken, -1);
}

TEST_F(OpenGLDriver, LayerBeyondTheLayerCountStaysUnbound)
{
    content::CTextureContent* first = makeTextureContent(addStripesTexture());
    content::CTextureContent* second = makeTextureContent(addStripesTexture());
    SRenderMaterial material = spriteMaterial(EMT_SOLID_2LAYER, first);
    material.layers[1].texture = second;
    // The second layer names a texture, but the count says that only one layer is in use. The
    // count decides, so stage 1 must stay empty.
    material.layerCount = 1;
    m_driver->setMaterial(material);
    m_driver->begin2DMode();
    EXPECT_EQ(m_driver->getBoundTexture(0), first->getTexture());
    EXPECT_EQ(m_driver->getBoundTexture(1), nullptr);
    // Only the count differs from the material set before, and that alone must be enough for the
    // driver to apply the material again.
    material.layerCount = 2;
    m_driver->setMaterial(material);
    m_driver->begin2DMode();
    // With a single texture unit there is no second stage to bind, so the check applies only where
    // OpenGL offers more.
    if (m_driver->getCapabilities().textureUnits > 1)
    {
        EXPECT_EQ(m_driver->getBoundTexture(1), second->getTexture());
    }
    // Applying the default material takes the place of the one that refers to the two contents, so
    // it is no longer current when the test ends.
    m_driver->setMaterial(SRenderMaterial());
    m_driver->begin2DMode();
}
