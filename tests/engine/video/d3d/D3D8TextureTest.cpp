// Image textures, their software mip levels and render targets of the Direct3D 8 driver, where
// they differ from the Direct3D 9 driver's.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/video/d3d/D3D8Texture.h"
#include "tests/engine/video/d3d/D3D8TestSupport.h"
#include "tests/support/StdoutCapture.h"

using namespace krv;
using namespace krv::video;
using namespace krv::video::d3dtest;
using namespace krv::platform::d3d8;
using platform::d3d::D3DFMT_A1R5G5B5;
using platform::d3d::D3DFMT_A8R8G8B8;
using platform::d3d::D3DFMT_R5G6B5;
using scenes::BLUE;

namespace
{

// Level `level` of the texture as 32- or 16-bit pixels, row by row.
std::vector<u32> levelPixels(ITexture* texture, UINT level)
{
    IDirect3DTexture8* d3d = static_cast<CD3D8Texture*>(texture)->getD3DTexture();
    D3DSURFACE_DESC desc;
    std::vector<u32> pixels;
    if (d3d == nullptr || platform::d3d::FAILED(d3d->GetLevelDesc(level, &desc)))
        return pixels;
    D3DLOCKED_RECT locked;
    if (platform::d3d::FAILED(d3d->LockRect(level, &locked, nullptr, platform::d3d::D3DLOCK_READONLY)))
        return pixels;
    const UINT bytes = desc.Format == D3DFMT_A8R8G8B8 ? 4 : 2;
    for (UINT y = 0; y < desc.Height; ++y)
        for (UINT x = 0; x < desc.Width; ++x)
        {
            u32 value = 0;
            std::memcpy(&value,
                        static_cast<const u8*>(locked.pBits) + static_cast<std::size_t>(y) * locked.Pitch +
                            bytes * x,
                        bytes);
            pixels.push_back(value);
        }
    d3d->UnlockRect(level);
    return pixels;
}

} // namespace

class D3D8Texture : public D3D8DriverTest
{
protected:
    // A texture of the image, which the call gives up.
    ITexture* addTexture(s32 width, s32 height, EColorFormat format, const std::vector<u32>& colours)
    {
        auto* image = new CSoftwareImage(content::SContentKey(), format, core::CDimension2d(width, height));
        for (s32 y = 0; y < height; ++y)
            for (s32 x = 0; x < width; ++x)
                image->setPixel(
                    x, y, core::CColor(colours[static_cast<std::size_t>((y * width + x) % colours.size())]));
        ITexture* texture = m_driver->addTexture(image);
        image->release();
        return texture;
    }
};

TEST_F(D3D8Texture, TheMipChainStopsBelowAnUpperLevelTwoPixelsHigh)
{
    ITexture* texture = addTexture(64, 8, ECF_A8R8G8B8, {0xFFFFFFFFu});
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->hasMipLevels());
    EXPECT_EQ(texture->getDriverType(), EDT_DIRECT3D8);
    // 32 x 4, 16 x 2 and 8 x 1 are filled from the level above; 4 x 1 and below are not, their
    // upper level 16 x 2 being no taller than 2 pixels.
    for (UINT level = 1; level <= 3; ++level)
        for (u32 pixel : levelPixels(texture, level))
            ASSERT_EQ(pixel, 0xFFFFFFFFu) << level;
    ASSERT_EQ(levelPixels(texture, 3).size(), 8u);
    for (UINT level = 4; level <= 6; ++level)
        for (u32 pixel : levelPixels(texture, level))
            ASSERT_EQ(pixel, 0u) << level;
    texture->release();
}

TEST_F(D3D8Texture, SixteenBitLevelsAreFilteredOnTheirFieldsOrNotAtAll)
{
    // A1R5G5B5 (the device refusing A8R8G8B8): each field the truncated average of the four, the
    // alpha bit only where all four have it.
    platform::d3d::softDirect3D9Settings().refusedTextureFormats = {D3DFMT_A8R8G8B8};
    ITexture* texture = addTexture(4, 2, ECF_A8R8G8B8,
                                   {0xFFFF0000u, 0xFFFF0000u, 0x00000000u, 0xFF000000u, 0xFFFF0000u,
                                    0xFFF00000u, 0xFF000000u, 0xFF000000u});
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getFormat(), ECF_A1R5G5B5);
    const std::vector<u32> lower = levelPixels(texture, 1);
    ASSERT_EQ(lower.size(), 2u);
    // Red fields 31, 31, 31 and 30 average to 30 (a widened average would give 31).
    EXPECT_EQ(lower[0], 0x8000u | 30u << 10);
    EXPECT_EQ(lower[1], 0u);
    texture->release();

    // R5G6B5 levels are not made: logged once, the lower levels left as they were.
    platform::d3d::softDirect3D9Settings().refusedTextureFormats.clear();
    test::CStdoutCapture capture;
    ITexture* flat = addTexture(16, 16, ECF_R5G6B5, {0xFFFFFFFFu});
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->getFormat(), ECF_R5G6B5);
    const std::string log = capture.text();
    const std::string line = "WRN: Unsupported mipmap format, cannot copy.";
    ASSERT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos) << log;
    for (u32 pixel : levelPixels(flat, 1))
        ASSERT_EQ(pixel, 0u);
    flat->release();
}

TEST_F(D3D8Texture, RenderTargetsTakeTheBackBuffersFormatAndAreReadThroughACopy)
{
    ITexture* target = m_driver->addRenderTarget(core::CDimension2d(16, 16), ECF_R5G6B5);
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(target->isRenderTexture());
    EXPECT_EQ(target->getFormat(), ECF_A8R8G8B8);
    EXPECT_EQ(target->getPitch(), 16u * 4);

    ASSERT_TRUE(m_driver->beginScene(true, true, BLUE, nullptr, nullptr));
    m_driver->setMaterial(scenes::spriteMaterial(EMT_SOLID, nullptr));
    ASSERT_TRUE(m_driver->setRenderTarget(target, true, true, core::CColor(0xFFFFFF00u)));
    m_driver->drawRectangle2D(core::CColor(0xFFFF0000u), core::CRect<s32>(0, 0, 8, 4), nullptr);
    const u32* pixels = static_cast<const u32*>(target->lock(true));
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels[0] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pixels[15 * 16 + 15] & 0xFFFFFF, 0xFFFF00u);
    target->unlock();
    // Every lock copies the target again, into the same surface.
    m_driver->drawRectangle2D(core::CColor(0xFF00FF00u), core::CRect<s32>(8, 8, 16, 16), nullptr);
    const u32* again = static_cast<const u32*>(target->lock(true));
    EXPECT_EQ(again, pixels);
    EXPECT_EQ(again[15 * 16 + 15] & 0xFFFFFF, 0x00FF00u);
    target->unlock();
    ASSERT_TRUE(m_driver->setRenderTarget(static_cast<ITexture*>(nullptr), false, false, core::CColor(0u)));
    EXPECT_EQ(m_driver->getRenderTargetSize(), core::CDimension2d(TARGET_SIZE, TARGET_SIZE));
    EXPECT_TRUE(m_driver->endScene());
    target->release();

    // Too big for the screen.
    ITexture* big = m_driver->addRenderTarget(core::CDimension2d(128, 128), ECF_A8R8G8B8);
    {
        test::CStdoutCapture capture;
        EXPECT_FALSE(m_driver->setRenderTarget(big, false, false, core::CColor(0u)));
        EXPECT_TRUE(
            contains(capture.text(),
                     "ERR: Error: Tried to set a render target texture which is bigger than the screen."));
    }
    big->release();
}

TEST_F(D3D8Texture, ASixteenBitBackBufferGivesSixteenBitTargetsWhateverWasAsked)
{
    m_driver->release();
    SVideoParameters sixteen = parameters();
    sixteen.Fullscreen = 1;
    sixteen.ColorBits = 16;
    m_driver = makeDriver(sixteen);
    ASSERT_NE(m_driver, nullptr);
    test::CStdoutCapture capture;
    ITexture* target = m_driver->addRenderTarget(core::CDimension2d(8, 8), ECF_A8R8G8B8);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->getFormat(), ECF_R5G6B5);
    EXPECT_EQ(target->getPitch(), 8u * 2);
    // The software device keeps 32-bit targets only: this one has no Direct3D texture.
    EXPECT_EQ(static_cast<CD3D8Texture*>(target)->getD3DTexture(), nullptr);
    EXPECT_TRUE(contains(capture.text(), "INF: Could not create render target texture"));
    EXPECT_EQ(target->lock(true), nullptr);
    target->release();
}
