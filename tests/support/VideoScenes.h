#pragma once

// Small 2-D scenes that every video driver must draw alike: the OpenGL driver drew the reference
// images of tests/data/video/opengl from them, and the other drivers are compared with those.

#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Vector2d.h"
#include "engine/video/Material.h"
#include "engine/video/QuadBatcher.h"
#include "engine/video/SoftwareImage.h"
#include "engine/video/Texture.h"
#include "engine/video/TextureContent.h"
#include "engine/video/VideoDriver.h"
#include "tests/support/ReferenceImages.h"

namespace krv::video::scenes
{

inline const core::CColor BLUE(0xFF0000FFu);

// A 12 x 4 image of three stripes: opaque red, green at alpha 0xA0, white at alpha 0x40.
inline CSoftwareImage* makeStripes()
{
    auto* image = new CSoftwareImage(content::SContentKey(), ECF_A8R8G8B8, core::CDimension2d(12, 4));
    for (s32 y = 0; y < 4; ++y)
        for (s32 x = 0; x < 12; ++x)
            image->setPixel(x, y, core::CColor(x < 4 ? 0xFFFF0000u : (x < 8 ? 0xA000FF00u : 0x40FFFFFFu)));
    return image;
}

// Textures wrapped as materials name them, released together.
class CTextureContents
{
public:
    CTextureContents() = default;
    CTextureContents(const CTextureContents&) = delete;
    CTextureContents& operator=(const CTextureContents&) = delete;
    ~CTextureContents() { clear(); }

    // Takes over the caller's reference on the texture.
    content::CTextureContent* wrap(ITexture* texture)
    {
        auto* content = new content::CTextureContent(content::SContentKey(), core::CStringW(u"t"), texture);
        texture->release();
        m_contents.push_back(content);
        return content;
    }
    void clear()
    {
        for (content::CTextureContent* content : m_contents)
            content->release();
        m_contents.clear();
    }

private:
    std::vector<content::CTextureContent*> m_contents;
};

// A texture of the stripes made by the driver; the caller owns it.
inline ITexture* addStripesTexture(IVideoDriver* driver)
{
    CSoftwareImage* image = makeStripes();
    ITexture* texture = driver->addTexture(image);
    image->release();
    return texture;
}

// A texture of flat grey 4 x 4, the second layer of the two-texture blend row.
inline ITexture* addGreyTexture(IVideoDriver* driver)
{
    auto* grey = new CSoftwareImage(content::SContentKey(), ECF_A8R8G8B8, core::CDimension2d(4, 4));
    grey->fill(core::CColor(0xFF808080u));
    ITexture* texture = driver->addTexture(grey);
    grey->release();
    return texture;
}

// A 2D material of the type over the texture: no lighting, no depth test.
inline SRenderMaterial spriteMaterial(s32 type, content::CTextureContent* texture)
{
    SRenderMaterial material;
    material.type = type;
    material.lighting = 0;
    material.depthTest = 0;
    material.layers[0].texture = texture;
    material.layerCount = 1;
    return material;
}

inline void addSprite(CQuadBatcher* batcher, const SRenderMaterial& material, f32 x, f32 y, f32 w, f32 h,
                      u32 colour)
{
    batcher->addQuad(&material, core::CVector2d(x, y), core::CVector2d(x + w, y),
                     core::CVector2d(x + w, y + h), core::CVector2d(x, y + h), core::CVector2d(0.0f, 0.0f),
                     core::CVector2d(1.0f, 0.0f), core::CVector2d(1.0f, 1.0f), core::CVector2d(0.0f, 1.0f),
                     0.0f, core::CColor(colour));
}

// One row per material: the stripes drawn over blue, and what each stripe must become.
struct SBlendRow
{
    s32 type;
    u8 additive;
    u32 vertexColour;
    f32 blendParameter;
    u32 expected[3];
};

inline std::vector<SBlendRow> blendRows()
{
    const f32 oneTextureBlend = static_cast<f32>((1 << 16) | (6 << 8) | 7);
    return {
        {EMT_SOLID, 0, 0xFFFFFFFFu, 0.0f, {0xFF0000, 0x00FF00, 0xFFFFFF}},
        {EMT_TRANS_ADD, 0, 0xFFFFFFFFu, 0.0f, {0xFF00FF, 0x00FFFF, 0xFFFFFF}},
        {EMT_TRANS_ALPHACH, 0, 0xFFFFFFFFu, 0.0f, {0xFF0000, 0x00A05F, 0x0000FF}},
        {EMT_TRANS_ALPHACH_REF, 0, 0xFFFFFFFFu, 0.0f, {0xFF0000, 0x00FF00, 0x0000FF}},
        {EMT_TRANS_VERTEX_ALPHA, 0, 0x80FFFFFFu, 0.0f, {0x80007F, 0x00807F, 0x8080FF}},
        {EMT_ONETEXTURE_BLEND, 0, 0xFFFFFFFFu, oneTextureBlend, {0xFF0000, 0x00A05F, 0x4040FF}},
        {EMT_SPRITE_COLOR_MODULATE, 0, 0xFFFFFFFFu, 0.0f, {0xFF0000, 0x00A05F, 0x4040FF}},
        {EMT_SPRITE_COLOR_MODULATE, 1, 0xFFFFFFFFu, 0.0f, {0xFF00FF, 0x00A0FF, 0x4040FF}},
        {EMT_SPRITE_COLOR_ADD, 0, 0xFF202020u, 0.0f, {0xFF2020, 0x14A073, 0x4040FF}},
        {EMT_SPRITE_COLOR_MODULATE, 0, 0xFF80FF40u, 0.0f, {0x800000, 0x00A05F, 0x2040CF}},
        {EMT_SPRITE_2T_ALPHA_MODULATE_COLOR_MODULATE, 0, 0xFFFFFFFFu, 0.0f, {0x800000, 0x00505F, 0x2020DF}},
    };
}

// Draws the rows through the driver's quad batcher; grey is a second layer for the two-texture type.
inline void drawBlendRows(IVideoDriver* driver, content::CTextureContent* stripes,
                          content::CTextureContent* grey)
{
    const std::vector<SBlendRow> rows = blendRows();
    std::vector<SRenderMaterial> materials;
    for (const SBlendRow& row : rows)
    {
        SRenderMaterial material = spriteMaterial(row.type, stripes);
        material.additiveBlend = row.additive;
        material.blendParameter = row.blendParameter;
        if (row.type == EMT_SPRITE_2T_ALPHA_MODULATE_COLOR_MODULATE)
        {
            material.layers[1].texture = grey;
            material.layerCount = 2;
        }
        materials.push_back(material);
    }
    CQuadBatcher* batcher = driver->getQuadBatcher();
    batcher->begin();
    for (std::size_t i = 0; i < rows.size(); ++i)
        addSprite(batcher, materials[i], i < 6 ? 4.0f : 36.0f, 2.0f + 6.0f * static_cast<f32>(i % 6), 12.0f,
                  4.0f, rows[i].vertexColour);
    batcher->end();
}

inline void expectBlendRows(CSoftwareImage* capture, u32 tolerance)
{
    const std::vector<SBlendRow> rows = blendRows();
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        const s32 x = i < 6 ? 4 : 36;
        const s32 y = 2 + 6 * static_cast<s32>(i % 6) + 1;
        for (s32 stripe = 0; stripe < 3; ++stripe)
        {
            const u32 got = reftest::pixelAt(capture, x + 1 + 4 * stripe, y) & 0xFFFFFFu;
            EXPECT_TRUE(reftest::channelsNear(got, rows[i].expected[stripe], tolerance))
                << "row " << i << " (type " << rows[i].type << ") stripe " << stripe << ": got " << std::hex
                << got << " want " << rows[i].expected[stripe];
        }
    }
}

// Images cut at the screen's edges and by clip rectangles, rectangles, a line and pixels, drawn
// with the solid material current.
inline void drawImmediateScene(IVideoDriver* driver, ITexture* texture)
{
    driver->drawImage2D(texture, SPosition2d(-10, 2), core::CRect<s32>(0, 0, 12, 4), nullptr,
                        core::CColor(0xFFFFFFFFu), true);
    driver->drawImage2D(texture, SPosition2d(56, 62), core::CRect<s32>(0, 0, 12, 4), nullptr,
                        core::CColor(0xFFFFFFFFu), false);
    const core::CRect<s32> clip(22, 0, 30, 64);
    driver->drawImage2D(texture, SPosition2d(20, 2), core::CRect<s32>(0, 0, 12, 4), &clip,
                        core::CColor(0xFF80FF80u), true);
    const core::CColor corners[4] = {core::CColor(0xFFFFFFFFu), core::CColor(0xFFFFFFFFu),
                                     core::CColor(0xFFFFFFFFu), core::CColor(0xFFFFFFFFu)};
    const core::CRect<s32> clip2(40, 2, 46, 64);
    driver->drawImage2D(texture, core::CRect<s32>(36, 2, 48, 6), core::CRect<s32>(0, 0, 12, 4), &clip2,
                        corners, false);
    driver->drawRectangle2D(core::CColor(0xFFFFFF00u), core::CRect<s32>(2, 10, 14, 20), nullptr);
    const core::CRect<s32> rectClip(20, 12, 26, 30);
    driver->drawRectangle2D(core::CColor(0xFF00FF00u), core::CRect<s32>(16, 10, 30, 20), &rectClip);
    // Entirely outside its clip: nothing.
    const core::CRect<s32> farClip(50, 50, 60, 60);
    driver->drawRectangle2D(core::CColor(0xFFFF0000u), core::CRect<s32>(2, 24, 10, 30), &farClip);
    driver->drawRectangle2D(core::CRect<s32>(34, 10, 62, 20), core::CColor(0xFFFF0000u),
                            core::CColor(0xFF00FF00u), core::CColor(0xFF0000FFu), core::CColor(0xFFFFFFFFu),
                            nullptr);
    driver->drawLine2D(core::CVector2d(2.0f, 40.5f), core::CVector2d(60.0f, 40.5f),
                       core::CColor(0xFFFFFFFFu));
    driver->drawPixel(10, 50, core::CColor(0xFFFF00FFu));
    // At and beyond the width of a 64-pixel target: outside.
    driver->drawPixel(64, 50, core::CColor(0xFFFF00FFu));
    driver->drawPixel(65, 50, core::CColor(0xFFFF00FFu));
}

inline void expectImmediateScene(CSoftwareImage* capture, u32 tolerance)
{
    struct SProbe
    {
        s32 x, y;
        u32 colour;
    };
    const SProbe probes[] = {
        // Only the last two source columns (white at alpha 0x40) reach the screen at x 0 and 1.
        {0, 3, 0x4040FF},
        {2, 3, 0x0000FF},
        // Without the alpha channel the texels are drawn opaque.
        {57, 62, 0xFF0000},
        {62, 63, 0x00FF00},
        // Clipped image: the first clip column is source column 2 (red modulated to 0x80,0,0).
        {21, 3, 0x0000FF},
        {22, 3, 0x800000},
        {30, 3, 0x0000FF},
        {39, 3, 0x0000FF},
        {41, 3, 0x00FF00},
        {46, 3, 0x0000FF},
        {5, 15, 0xFFFF00},
        {18, 15, 0x0000FF},
        {22, 15, 0x00FF00},
        {5, 27, 0x0000FF},
        {10, 40, 0xFFFFFF},
        {10, 50, 0xFF00FF},
    };
    for (const SProbe& probe : probes)
        EXPECT_TRUE(reftest::channelsNear(reftest::pixelAt(capture, probe.x, probe.y) & 0xFFFFFF,
                                          probe.colour, tolerance))
            << probe.x << "," << probe.y << ": got " << std::hex
            << (reftest::pixelAt(capture, probe.x, probe.y) & 0xFFFFFF);
}

} // namespace krv::video::scenes
