#pragma once

// The table of scenes every video driver must draw alike. The OpenGL driver drew their reference
// images (tests/data/video/opengl); each driver's tests run the whole table, check each scene's
// own pixel expectations and compare the frame with the reference.

#include <vector>

#include "tests/support/VideoScenes.h"

namespace krv::video::scenes
{

struct SParityScene
{
    // The reference image's name.
    const char* name;
    // Draws the scene between the harness's beginScene (cleared to blue) and its capture; textures
    // go into the contents, released after the comparison.
    void (*draw)(IVideoDriver* driver, CTextureContents& contents);
    void (*expect)(CSoftwareImage* capture, u32 tolerance);
    // Pixels left out of the comparison with the reference (an empty rectangle leaves none out).
    core::CRect<s32> ignored;
    // Pixels that may differ from the reference beyond the tolerance.
    u32 allowedOff = 0;
};

// A 16 x 16 texture whose every fourth column is white, the others black: its mip levels are
// greys, level 2 a flat quarter white.
inline ITexture* addColumnsTexture(IVideoDriver* driver)
{
    auto* image = new CSoftwareImage(content::SContentKey(), ECF_A8R8G8B8, core::CDimension2d(16, 16));
    for (s32 y = 0; y < 16; ++y)
        for (s32 x = 0; x < 16; ++x)
            image->setPixel(x, y, core::CColor(x % 4 == 0 ? 0xFFFFFFFFu : 0xFF000000u));
    ITexture* texture = driver->addTexture(image);
    image->release();
    return texture;
}

inline void drawBlendScene(IVideoDriver* driver, CTextureContents& contents)
{
    content::CTextureContent* stripes = contents.wrap(addStripesTexture(driver));
    content::CTextureContent* grey = contents.wrap(addGreyTexture(driver));
    drawBlendRows(driver, stripes, grey);
}

inline void drawImmediateSceneWithSolid(IVideoDriver* driver, CTextureContents& contents)
{
    ITexture* texture = addStripesTexture(driver);
    contents.wrap(texture);
    driver->setMaterial(spriteMaterial(EMT_SOLID, nullptr));
    drawImmediateScene(driver, texture);
}

// A render target cleared to yellow with a red corner, drawn back at (40, 40).
inline void drawRenderTargetScene(IVideoDriver* driver, CTextureContents& contents)
{
    ITexture* target = driver->addRenderTarget(core::CDimension2d(16, 16), ECF_A8R8G8B8);
    ASSERT_NE(target, nullptr);
    contents.wrap(target);
    driver->setMaterial(spriteMaterial(EMT_SOLID, nullptr));
    ASSERT_TRUE(driver->setRenderTarget(target, true, true, core::CColor(0xFFFFFF00u)));
    EXPECT_EQ(driver->getRenderTargetSize(), core::CDimension2d(16, 16));
    driver->drawRectangle2D(core::CColor(0xFFFF0000u), core::CRect<s32>(0, 0, 8, 4), nullptr);
    ASSERT_TRUE(driver->setRenderTarget(static_cast<ITexture*>(nullptr), false, false, core::CColor(0u)));
    driver->drawImage2D(target, SPosition2d(40, 40), core::CRect<s32>(0, 0, 16, 16), nullptr,
                        core::CColor(0xFFFFFFFFu), false);
}

inline void expectRenderTargetScene(CSoftwareImage* capture, u32 tolerance)
{
    EXPECT_TRUE(reftest::channelsNear(reftest::pixelAt(capture, 41, 41) & 0xFFFFFF, 0xFF0000, tolerance));
    EXPECT_TRUE(reftest::channelsNear(reftest::pixelAt(capture, 41, 54) & 0xFFFFFF, 0xFFFF00, tolerance));
    EXPECT_TRUE(reftest::channelsNear(reftest::pixelAt(capture, 50, 41) & 0xFFFFFF, 0xFFFF00, tolerance));
    EXPECT_TRUE(reftest::channelsNear(reftest::pixelAt(capture, 20, 20) & 0xFFFFFF, 0x0000FF, tolerance));
}

// The columns texture as sprites of 16, 8 and 4 pixels: mip levels 0, 1 and 2. (Images drawn by
// drawImage2D filter as each driver's own 2-D image states say, which differ.)
inline void drawMipScene(IVideoDriver* driver, CTextureContents& contents)
{
    ITexture* texture = addColumnsTexture(driver);
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->hasMipLevels());
    const SRenderMaterial material = spriteMaterial(EMT_SOLID, contents.wrap(texture));
    CQuadBatcher* batcher = driver->getQuadBatcher();
    batcher->begin();
    addSprite(batcher, material, 4.0f, 4.0f, 16.0f, 16.0f, 0xFFFFFFFFu);
    addSprite(batcher, material, 24.0f, 4.0f, 8.0f, 8.0f, 0xFFFFFFFFu);
    addSprite(batcher, material, 36.0f, 4.0f, 4.0f, 4.0f, 0xFFFFFFFFu);
    batcher->end();
}

inline void expectMipScene(CSoftwareImage* capture, u32 tolerance)
{
    struct SProbe
    {
        s32 x, y;
        u32 colour;
    };
    const SProbe probes[] = {
        // Level 0, one texel a pixel.
        {4, 10, 0xFFFFFF},
        {5, 10, 0x000000},
        {8, 10, 0xFFFFFF},
        // Level 1: white and black averaged, then black.
        {24, 6, 0x7F7F7F},
        {25, 6, 0x000000},
        {30, 6, 0x7F7F7F},
        // Level 2: a quarter white everywhere.
        {36, 4, 0x3F3F3F},
        {39, 7, 0x3F3F3F},
        {41, 6, 0x0000FF},
    };
    for (const SProbe& probe : probes)
        EXPECT_TRUE(reftest::channelsNear(reftest::pixelAt(capture, probe.x, probe.y) & 0xFFFFFF,
                                          probe.colour, tolerance))
            << probe.x << "," << probe.y << ": got " << std::hex
            << (reftest::pixelAt(capture, probe.x, probe.y) & 0xFFFFFF);
}

inline std::vector<SParityScene> parityScenes()
{
    return {
        {"material_blends", &drawBlendScene, &expectBlendRows, core::CRect<s32>()},
        // The rectangle of four corner colours is two triangles whose diagonal may differ between
        // renderers: inside it only the corners agree.
        {"immediate_2d", &drawImmediateSceneWithSolid, &expectImmediateScene,
         core::CRect<s32>(34, 10, 62, 20)},
        // Mesa's render texture leaves the column right of the red corner and the row below it
        // part red (4 + 9 pixels); the Direct3D device keeps the corner's edges sharp.
        {"render_target", &drawRenderTargetScene, &expectRenderTargetScene, core::CRect<s32>(), 13},
        {"mip_minification", &drawMipScene, &expectMipScene, core::CRect<s32>()},
    };
}

} // namespace krv::video::scenes
