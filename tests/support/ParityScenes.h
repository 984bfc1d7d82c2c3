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

// A flat 4 x 4 texture of one colour.
inline ITexture* addFlatTexture(IVideoDriver* driver, u32 colour)
{
    auto* image = new CSoftwareImage(content::SContentKey(), ECF_A8R8G8B8, core::CDimension2d(4, 4));
    image->fill(core::CColor(colour));
    ITexture* texture = driver->addTexture(image);
    image->release();
    return texture;
}

// Squares of two triangles with normals and two coordinate sets over two flat textures (so that
// only the stages and blending decide the colour, whatever coordinates the sphere maps make), one
// a material type; then the stripes as a solid sprite, which come out plain only when each type's
// revert step has undone its texture coordinates and transforms.
struct SFixedTypeSquare
{
    s32 type;
    u32 vertexColour;
    u32 expected;
};

// Layer 0 is 0x80C040, layer 1 0x4080FF; the background is blue. The detail, sphere-map and
// reflection types are drawn alike by every driver.
inline std::vector<SFixedTypeSquare> sharedFixedTypeSquares()
{
    return {
        {EMT_DETAIL_MAP, 0xFFFFFFFFu, 0x40C0BF},
        {EMT_SPHERE_MAP, 0xFFFFFFFFu, 0x80C040},
        {EMT_REFLECTION_2LAYER, 0xFFFFFFFFu, 0x206040},
    };
}

inline void drawFixedTypeSquares(IVideoDriver* driver, CTextureContents& contents,
                                 const std::vector<SFixedTypeSquare>& squares)
{
    content::CTextureContent* first = contents.wrap(addFlatTexture(driver, 0xFF80C040u));
    content::CTextureContent* second = contents.wrap(addFlatTexture(driver, 0xFF4080FFu));
    content::CTextureContent* stripes = contents.wrap(addStripesTexture(driver));
    driver->begin2DMode();
    for (std::size_t i = 0; i < squares.size(); ++i)
    {
        SRenderMaterial material = spriteMaterial(squares[i].type, first);
        material.layers[1].texture = second;
        material.layerCount = 2;
        driver->setMaterial(material);
        const f32 x = 4.0f + 12.0f * static_cast<f32>(i);
        const u32 c = squares[i].vertexColour;
        const SNormalVertex2TCoords vertices[4] = {
            {x, 4.0f, 0.0f, c, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f},
            {x + 8.0f, 4.0f, 0.0f, c, 1.0f, 0.0f, 0.0f, 0.0f, -1.0f, 1.0f, 0.0f},
            {x + 8.0f, 12.0f, 0.0f, c, 1.0f, 1.0f, 0.0f, 0.0f, -1.0f, 1.0f, 1.0f},
            {x, 12.0f, 0.0f, c, 0.0f, 1.0f, 0.0f, 0.0f, -1.0f, 0.0f, 1.0f},
        };
        const u16 indices[6] = {0, 1, 2, 0, 2, 3};
        driver->drawPrimitives(vertices, 4, indices, 2, EVT_NORMAL_2TCOORDS, EIT_16BIT, EPT_TRIANGLES);
    }
    CQuadBatcher* batcher = driver->getQuadBatcher();
    batcher->begin();
    addSprite(batcher, spriteMaterial(EMT_SOLID, stripes), 4.0f, 20.0f, 12.0f, 4.0f, 0xFFFFFFFFu);
    batcher->end();
}

inline void expectFixedTypeSquares(CSoftwareImage* capture, u32 tolerance,
                                   const std::vector<SFixedTypeSquare>& squares)
{
    for (std::size_t i = 0; i < squares.size(); ++i)
    {
        const u32 got = reftest::pixelAt(capture, 8 + 12 * static_cast<s32>(i), 8) & 0xFFFFFF;
        EXPECT_TRUE(reftest::channelsNear(got, squares[i].expected, tolerance))
            << "type " << squares[i].type << ": got " << std::hex << got;
    }
    const u32 stripes[3] = {0xFF0000, 0x00FF00, 0xFFFFFF};
    for (s32 i = 0; i < 3; ++i)
    {
        const u32 got = reftest::pixelAt(capture, 5 + 4 * i, 21) & 0xFFFFFF;
        EXPECT_TRUE(reftest::channelsNear(got, stripes[i], tolerance))
            << "stripe " << i << ": got " << std::hex << got;
    }
}

inline void drawFixedTypesScene(IVideoDriver* driver, CTextureContents& contents)
{
    drawFixedTypeSquares(driver, contents, sharedFixedTypeSquares());
}

inline void expectFixedTypesScene(CSoftwareImage* capture, u32 tolerance)
{
    expectFixedTypeSquares(capture, tolerance, sharedFixedTypeSquares());
}

// A shadow volume of one triangle facing the viewer, over the lower left half of the frame in
// clip space (identity transforms), then the shadow overlay in half-transparent black: only the
// marked half darkens. Needs a stencil buffer.
inline void drawShadowScene(IVideoDriver* driver, CTextureContents&)
{
    driver->setTransform(ETS_WORLD, core::identityMatrix());
    driver->setTransform(ETS_VIEW, core::identityMatrix());
    driver->setTransform(ETS_PROJECTION, core::identityMatrix());
    driver->begin3DMode();
    const core::CVector3d triangle[3] = {core::CVector3d(-1.0f, -1.0f, 0.5f),
                                         core::CVector3d(-1.0f, 1.0f, 0.5f),
                                         core::CVector3d(1.0f, -1.0f, 0.5f)};
    driver->drawShadowVolume(triangle, 3, false);
    const core::CColor shade(0x80000000u);
    driver->drawShadowOverlay(true, shade, shade, shade, shade);
}

inline void expectShadowScene(CSoftwareImage* capture, u32 tolerance)
{
    const u32 lowerLeft = reftest::pixelAt(capture, 8, 56) & 0xFFFFFF;
    const u32 upperRight = reftest::pixelAt(capture, 56, 8) & 0xFFFFFF;
    EXPECT_TRUE(reftest::channelsNear(lowerLeft, 0x00007F, tolerance)) << std::hex << lowerLeft;
    EXPECT_TRUE(reftest::channelsNear(upperRight, 0x0000FF, tolerance)) << std::hex << upperRight;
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
        {"fixed_types", &drawFixedTypesScene, &expectFixedTypesScene, core::CRect<s32>()},
    };
}

// The scenes that need a stencil buffer; the diagonal's pixels may fall on either side.
inline std::vector<SParityScene> stencilParityScenes()
{
    return {
        {"shadow_volume", &drawShadowScene, &expectShadowScene, core::CRect<s32>(), 64},
    };
}

} // namespace krv::video::scenes
