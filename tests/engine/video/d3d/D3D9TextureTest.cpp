// Image textures, their software mip levels and render targets of the Direct3D 9 driver.

#include <string>

#include <gtest/gtest.h>

#include "engine/video/d3d/D3D9Texture.h"
#include "tests/engine/video/d3d/D3D9TestSupport.h"
#include "tests/support/StdoutCapture.h"

using namespace krv;
using namespace krv::video;
using namespace krv::video::d3dtest;
using namespace krv::platform::d3d;
using scenes::BLUE;

namespace
{

// The colour is given as A8R8G8B8 whatever the format, so 0xFFFF0000 in an R5G6B5 image ends up as
// 0xF800. The caller owns the one reference that comes back.
CSoftwareImage* filledImage(s32 width, s32 height, EColorFormat format, u32 colour)
{
    auto* image = new CSoftwareImage(content::SContentKey(), format, core::CDimension2d(width, height));
    for (s32 y = 0; y < height; ++y)
        for (s32 x = 0; x < width; ++x)
            image->setPixel(x, y, core::CColor(colour));
    return image;
}

// Level `level` of the texture's Direct3D texture as A8R8G8B8 pixels, row by row.
std::vector<u32> levelPixels(ITexture* texture, UINT level)
{
    // The cast is unchecked, so the texture must come from the Direct3D 9 driver; a CNullTexture
    // must not be passed here.
    IDirect3DTexture9* d3d = static_cast<CD3D9Texture*>(texture)->getD3DTexture();
    D3DSURFACE_DESC desc;
    std::vector<u32> pixels;
    // A texture without a Direct3D texture, a missing level and a refused lock all give an empty
    // vector. Tests that compare the size first therefore report a failure instead of indexing
    // past the end.
    if (d3d == nullptr || FAILED(d3d->GetLevelDesc(level, &desc)))
        return pixels;
    D3DLOCKED_RECT locked;
    if (FAILED(d3d->LockRect(level, &locked, nullptr, D3DLOCK_READONLY)))
        return pixels;
    for (UINT y = 0; y < desc.Height; ++y)
        for (UINT x = 0; x < desc.Width; ++x)
        {
            // Pitch counts bytes and may exceed the width times the pixel size, so each row is
            // found from the byte pointer and not by counting pixels.
            const u8* row = static_cast<const u8*>(locked.pBits) + static_cast<std::size_t>(y) * locked.Pitch;
            // Anything other than A8R8G8B8 is read as 16-bit texels. Their raw bits are widened to
            // u32 without conversion, so expectations for those formats are written in the packed
            // form.
            if (desc.Format == D3DFMT_A8R8G8B8)
            {
                u32 value;
                std::memcpy(&value, row + 4 * x, 4);
                pixels.push_back(value);
            }
            else
            {
                u16 value;
                std::memcpy(&value, row + 2 * x, 2);
                pixels.push_back(value);
            }
        }
    // The locked pointer is valid up to this call, which is why the pixels are copied out first.
    d3d->UnlockRect(level);
    return pixels;
}

} // namespace

// SetUp has already made a driver on default settings when a test body starts. Tests that need
// other device caps replace it through remake, and TearDown puts the global settings back.
class D3D9Texture : public D3D9DriverTest
{
protected:
    // A new driver on a device with these settings.
    void remake(const SSoftDirect3D9Settings& settings)
    {
        // The old driver goes first, and the settings are stored before makeDriver so that the new
        // device is created with them. Texture flags set on the old driver have to be set again.
        m_driver->release();
        softDirect3D9Settings() = settings;
        m_driver = makeDriver(parameters());
        // A failed assertion here leaves remake but not the calling test; TearDown copes with the
        // null driver.
        ASSERT_NE(m_driver, nullptr);
    }

    // Takes over the caller's reference to the image, so a freshly made one can be passed inline.
    // The returned texture is the test's to release.
    ITexture* addTexture(CSoftwareImage* image)
    {
        ITexture* texture = m_driver->addTexture(image);
        // Released whether or not a texture was made, so a failed creation does not leak the
        // image.
        image->release();
        return texture;
    }
};

TEST_F(D3D9Texture, SizesAndFormatsFollowTheDevice)
{
    SSoftDirect3D9Settings settings;
    // The two caps are added to the default ones. Together they turn 100x30 into 128x128: each
    // side rounds up to 128 and 32, then the shorter side grows to match.
    settings.textureCaps |= D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY;
    settings.refusedTextureFormats = {D3DFMT_R8G8B8};
    remake(settings);
    m_driver->setTextureFlag(ETF_CREATE_MIP_MAPS, false);

    // Powers of two and square: the image lands in the upper-left corner.
    ITexture* texture = addTexture(filledImage(100, 30, ECF_A8R8G8B8, 0xFF102030u));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getSize(), core::CDimension2d(128, 128));
    EXPECT_EQ(texture->getSourceSize(), core::CDimension2d(100, 30));
    EXPECT_EQ(texture->getPitch(), 128u * 4);
    std::vector<u32> pixels = levelPixels(texture, 0);
    ASSERT_EQ(pixels.size(), 128u * 128u);
    // Row 29, column 99 is the image's last pixel. The next two checks look one step right of it
    // and one row below the image, where the padding must be zero.
    EXPECT_EQ(pixels[29 * 128 + 99], 0xFF102030u);
    EXPECT_EQ(pixels[29 * 128 + 100], 0u);
    EXPECT_EQ(pixels[30 * 128], 0u);
    texture->release();

    // A refused R8G8B8 texture becomes R5G6B5.
    m_driver->setTextureFlag(ETF_ALWAYS_32_BIT, false);
    texture = addTexture(filledImage(16, 16, ECF_R8G8B8, 0xFFFF0000u));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getFormat(), ECF_R5G6B5);
    EXPECT_EQ(texture->getPitch(), 16u * 2);
    // Full red fills the top five bits: 31 << 11 = 0xF800.
    EXPECT_EQ(levelPixels(texture, 0)[0], 0xF800u);
    texture->release();
}

TEST_F(D3D9Texture, MipLevelsAreFilteredDownToOnePixel)
{
    // Columns alternate white and black, rows alternate full and half alpha: every level below 0
    // averages them.
    auto* image = new CSoftwareImage(content::SContentKey(), ECF_A8R8G8B8, core::CDimension2d(256, 256));
    for (s32 y = 0; y < 256; ++y)
        for (s32 x = 0; x < 256; ++x)
            image->setPixel(x, y, core::CColor((y % 2 ? 0x80000000u : 0xFF000000u) | (x % 2 ? 0 : 0xFFFFFF)));
    ITexture* texture = addTexture(image);
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->hasMipLevels());
    // A full chain halves 256 down to 1, which takes eight steps and so gives nine levels.
    ASSERT_EQ(static_cast<CD3D9Texture*>(texture)->getD3DTexture()->GetLevelCount(), 9u);
    // (0xFF + 0xFF + 0x80 + 0x80) / 4 = 0xBF; (0xFF + 0 + 0xFF + 0) / 4 = 0x7F, then steady.
    for (UINT level = 1; level < 9; ++level)
    {
        const std::vector<u32> pixels = levelPixels(texture, level);
        // Level 1 holds 128 * 128 pixels and level 8 a single one, where front and back are the
        // same pixel.
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>((256u >> level) * (256u >> level))) << level;
        EXPECT_EQ(pixels.front(), 0xBF7F7F7Fu) << level;
        EXPECT_EQ(pixels.back(), 0xBF7F7F7Fu) << level;
    }
    // Changed level-0 pixels reach the lower levels when asked.
    u32* pixels = static_cast<u32*>(texture->lock(false));
    ASSERT_NE(pixels, nullptr);
    // Writing the level as one run of 256 * 256 values relies on rows without padding, a pitch of
    // 256 * 4 bytes.
    for (u32 i = 0; i < 256u * 256u; ++i)
        pixels[i] = 0xFF0000FFu;
    texture->unlock();
    texture->rebuildMipMaps();
    // The 1x1 level is furthest from level 0, so the new colour showing there means the rebuild
    // went down the whole chain.
    EXPECT_EQ(levelPixels(texture, 8)[0], 0xFF0000FFu);
    texture->release();
}

TEST_F(D3D9Texture, SixteenBitLevelsAndThinLevelsStayInside)
{
    struct SCase
    {
        EColorFormat format;
        s32 width, height;
        u32 colour;
        // Level 1's first pixel.
        u32 expected;
    };
    // R5G6B5 widens its fields with zero low bits, A1R5G5B5 repeats the top bits; both pack back.
    const SCase cases[] = {
        {ECF_R5G6B5, 8, 8, 0xFFFF0000u, 0xF800u},
        {ECF_A1R5G5B5, 8, 8, 0xFF00FF00u, 0x83E0u},
        // One row high and one column wide: the block is cut to the level.
        {ECF_A8R8G8B8, 64, 1, 0xFF204060u, 0xFF204060u},
        {ECF_A8R8G8B8, 1, 64, 0x80FFFFFFu, 0x80FFFFFFu},
    };
    // With this flag off the textures are expected to keep the format of their image, and the
    // packed values in the table depend on that.
    m_driver->setTextureFlag(ETF_ALWAYS_32_BIT, false);
    for (const SCase& c : cases)
    {
        ITexture* texture = addTexture(filledImage(c.width, c.height, c.format, c.colour));
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->getFormat(), c.format);
        IDirect3DTexture9* d3d = static_cast<CD3D9Texture*>(texture)->getD3DTexture();
        // An 8x8 texture has four levels, so this is 3; 64x1 and 1x64 have seven, so this is 6.
        // The longer side decides, while the other stays at 1.
        const UINT last = d3d->GetLevelCount() - 1;
        // A single-coloured image must average to itself. For A1R5G5B5 green that is the alpha bit
        // 0x8000 plus 31 << 5 = 0x03E0, together 0x83E0.
        EXPECT_EQ(levelPixels(texture, 1)[0], c.expected) << c.format;
        EXPECT_EQ(levelPixels(texture, last).back(), c.expected) << c.format;
        texture->release();
    }

    // An A4R4G4B4 texture keeps its lower levels as they were and says why.
    test::CStdoutCapture capture;
    // The warning is printed while the texture is being created, so the capture has to be in place
    // before this call.
    ITexture* texture = addTexture(filledImage(8, 8, ECF_A4R4G4B4, 0xFFFFFFFFu));
    EXPECT_TRUE(contains(capture.text(), "WRN: Unsupported mipmap format, cannot copy."));
    ASSERT_NE(texture, nullptr);
    // Filtered white would read 0xFFFF here; zero shows that the level was left unwritten.
    EXPECT_EQ(levelPixels(texture, 1)[0], 0u);
    texture->release();
}

TEST_F(D3D9Texture, NoMipLevelsWithoutTheDevicesMipMapCap)
{
    SSoftDirect3D9Settings settings;
    // Clearing all texture caps takes the mip map cap away too.
    settings.textureCaps = 0;
    remake(settings);
    EXPECT_FALSE(m_driver->hasFeature(EDF_MIP_MAP));
    m_driver->setTextureFlag(ETF_CREATE_MIP_MAPS, true);
    // The request to switch the flag on is ignored, not stored, so the texture below gets one
    // level where a full 16x16 chain would have five.
    EXPECT_FALSE(m_driver->getTextureFlag(ETF_CREATE_MIP_MAPS));
    ITexture* texture = addTexture(filledImage(16, 16, ECF_A8R8G8B8, 0xFFFFFFFFu));
    ASSERT_NE(texture, nullptr);
    EXPECT_FALSE(texture->hasMipLevels());
    EXPECT_EQ(static_cast<CD3D9Texture*>(texture)->getD3DTexture()->GetLevelCount(), 1u);
    texture->release();
}

TEST_F(D3D9Texture, RenderTargetsAreDrawnIntoAndReadBack)
{
    ITexture* target =
        m_driver->addRenderTarget(core::CDimension2d(16, 16), CD3D9Texture::BACK_BUFFER_FORMAT);
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(target->isRenderTexture());
    EXPECT_EQ(target->getFormat(), ECF_A8R8G8B8);
    EXPECT_EQ(target->getPitch(), 16u * 4);
    // A render target has no software image behind it; its pixels are reached through lock.
    EXPECT_EQ(target->getImage(), nullptr);
    IDirect3DSurface9* surface = static_cast<CD3D9Texture*>(target)->getRenderTargetSurface();
    ASSERT_NE(surface, nullptr);
    D3DSURFACE_DESC desc;
    surface->GetDesc(&desc);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);

    ASSERT_TRUE(m_driver->beginScene(true, true, BLUE, nullptr, nullptr));
    m_driver->setMaterial(scenes::spriteMaterial(EMT_SOLID, nullptr));
    // The switch also clears the target to yellow, which is what shows wherever the rectangles
    // below do not draw.
    ASSERT_TRUE(m_driver->setRenderTarget(target, true, true, core::CColor(0xFFFFFF00u)));
    EXPECT_EQ(m_driver->getRenderTargetSize(), core::CDimension2d(16, 16));
    m_driver->drawRectangle2D(core::CColor(0xFFFF0000u), core::CRect<s32>(0, 0, 8, 4), nullptr);
    // The target is locked while it is still the current one, in the middle of the frame, and must
    // already show the red rectangle. The checks mask out alpha.
    const u32* pixels = static_cast<const u32*>(target->lock(true));
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels[0] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pixels[15 * 16 + 15] & 0xFFFFFF, 0xFFFF00u);
    target->unlock();
    // A second lock reads the target again into the same surface.
    m_driver->drawRectangle2D(core::CColor(0xFF00FF00u), core::CRect<s32>(8, 8, 16, 16), nullptr);
    const u32* again = static_cast<const u32*>(target->lock(true));
    EXPECT_EQ(again, pixels);
    EXPECT_EQ(again[15 * 16 + 15] & 0xFFFFFF, 0x00FF00u);
    target->unlock();

    // A null texture returns to the screen. Nothing is cleared, so the blue from beginScene is
    // still there around the image drawn next.
    ASSERT_TRUE(m_driver->setRenderTarget(static_cast<ITexture*>(nullptr), false, false, core::CColor(0u)));
    EXPECT_EQ(m_driver->getRenderTargetSize(), core::CDimension2d(TARGET_SIZE, TARGET_SIZE));
    m_driver->drawImage2D(target, SPosition2d(40, 40), core::CRect<s32>(0, 0, 16, 16), nullptr,
                          core::CColor(0xFFFFFFFFu), false);
    CSoftwareImage* capture = endAndCapture();
    ASSERT_NE(capture, nullptr);
    // The target's corner sits at 40, 40, so 41, 41 shows its pixel 1, 1 in red, 55, 55 its pixel
    // 15, 15 in green, and 41, 54 its pixel 1, 14 in the yellow of the clear.
    EXPECT_EQ(reftest::pixelAt(capture, 41, 41) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(reftest::pixelAt(capture, 55, 55) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(reftest::pixelAt(capture, 41, 54) & 0xFFFFFF, 0xFFFF00u);
    EXPECT_EQ(reftest::pixelAt(capture, 20, 20) & 0xFFFFFF, 0x0000FFu);
    capture->release();
    target->release();
}

TEST_F(D3D9Texture, RenderTargetSwitchesThatAreRefused)
{
    // One pixel wider than the 64-pixel screen. Creating it is allowed; the refusal comes when it
    // is set as the target.
    ITexture* tooWide = m_driver->addRenderTarget(core::CDimension2d(TARGET_SIZE + 1, 8), ECF_A8R8G8B8);
    ITexture* image = addTexture(filledImage(8, 8, ECF_A8R8G8B8, 0xFFFFFFFFu));
    ITexture* fine = m_driver->addRenderTarget(core::CDimension2d(8, 8), ECF_A8R8G8B8);
    // The device keeps 32-bit render targets only: a 16-bit one has no Direct3D texture.
    test::CStdoutCapture capture;
    ITexture* sixteen = m_driver->addRenderTarget(core::CDimension2d(8, 8), ECF_R5G6B5);
    const std::string created = capture.text();
    EXPECT_TRUE(contains(created, "INF: Could not create render target texture: Invalid Call")) << created;
    // The driver still returns a texture object, so the failure shows as a null lock, and later as
    // a refused switch.
    EXPECT_EQ(sixteen->lock(true), nullptr);
    CSoftwareImage* foreignImage = filledImage(8, 8, ECF_A8R8G8B8, 0xFFFFFFFFu);
    // A texture of another class, which the driver must recognise as not its own before treating
    // it as a Direct3D one.
    ITexture* foreign = new CNullTexture(foreignImage, nullptr);
    foreignImage->release();
    struct SCase
    {
        ITexture* texture;
        const char* message;
    };
    const SCase cases[] = {
        {foreign, "ERR: Fatal Error: Tried to set a texture not owned by this driver."},
        {image, "ERR: Fatal Error: Tried to set a non render target texture as render target."},
        {tooWide, "ERR: Error: Tried to set a render target texture which is bigger than the screen."},
        {sixteen, "ERR: Error: Could not set render target."},
    };
    for (const SCase& c : cases)
    {
        // A fresh capture for each case keeps one case's message from satisfying the next. A
        // refused switch must also leave the screen as the target, hence the size check.
        test::CStdoutCapture log;
        EXPECT_FALSE(m_driver->setRenderTarget(c.texture, false, false, core::CColor(0u))) << c.message;
        EXPECT_TRUE(contains(log.text(), c.message)) << c.message;
        EXPECT_EQ(m_driver->getRenderTargetSize(), core::CDimension2d(TARGET_SIZE, TARGET_SIZE));
    }

    // Back to the screen with no target set only clears.
    ASSERT_TRUE(m_driver->beginScene(false, false, BLUE, nullptr, nullptr));
    EXPECT_TRUE(
        m_driver->setRenderTarget(static_cast<ITexture*>(nullptr), true, false, core::CColor(0xFF00FF00u)));
    EXPECT_EQ(device()->getBackBufferPixel(5, 5) & 0xFFFFFF, 0x00FF00u);
    // Two targets in a row keep the screen's surface saved once.
    EXPECT_TRUE(m_driver->setRenderTarget(fine, false, false, core::CColor(0u)));
    EXPECT_TRUE(m_driver->setRenderTarget(fine, true, false, core::CColor(0xFFFF0000u)));
    EXPECT_TRUE(m_driver->setRenderTarget(static_cast<ITexture*>(nullptr), false, false, core::CColor(0u)));
    // The red clear went into the small target. The screen keeps its green, which shows that the
    // second switch did not mix up the two surfaces.
    EXPECT_EQ(device()->getBackBufferPixel(5, 5) & 0xFFFFFF, 0x00FF00u);
    EXPECT_TRUE(m_driver->endScene());
    for (ITexture* texture : {tooWide, image, fine, sixteen, foreign})
        texture->release();
}

TEST_F(D3D9Texture, ATextureMayOutliveItsDriversOtherUsers)
{
    ITexture* texture = addTexture(filledImage(4, 4, ECF_A8R8G8B8, 0xFF00FF00u));
    ITexture* target = m_driver->addRenderTarget(core::CDimension2d(8, 8), ECF_A8R8G8B8);
    // Binding leaves the texture in use by the driver at the moment the driver is released.
    ASSERT_TRUE(m_driver->bindTexture(0, texture));
    m_driver->release();
    // Without this TearDown would release the driver a second time.
    m_driver = nullptr;
    const u32* pixels = static_cast<const u32*>(texture->lock(true));
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels[0], 0xFF00FF00u);
    texture->unlock();
    // Reading a render target back takes more than its own pixels in memory, so this lock checks
    // that what it relies on has outlived the driver's release.
    EXPECT_NE(target->lock(true), nullptr);
    target->unlock();
    texture->release();
    target->release();
}
