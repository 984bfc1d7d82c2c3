/*
 * Turns characters into coloured pictures: FreeType renders a coverage bitmap, the outline is that
 * coverage widened by a disc, and composite merges the two colours into ARGB. open has to succeed
 * before rasterize or kerningPairs, since both use the face and the pixel size it sets without
 * checking them. FreeType measures in 1/64 pixel, so its metrics are shifted right by 6 to get
 * whole pixels.
 */
#include "tools/fontgen/GlyphRasterizer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>

namespace fontgen
{

namespace
{

// The header stores both handles as void*, which keeps FreeType out of its includes; open stores
// exactly the types cast to here and in face.
FT_Library library(void* handle)
{
    return static_cast<FT_Library>(handle);
}

FT_Face face(void* handle)
{
    return static_cast<FT_Face>(handle);
}

uint32_t channel(uint32_t colour, int shift)
{
    return (colour >> shift) & 0xFFu;
}

// The fill over the outline, both weighted by their coverage (0 to 255), as ARGB.
uint32_t composite(uint32_t fill, uint32_t outline, uint32_t fillCoverage, uint32_t outlineCoverage)
{
    const uint32_t fillAlpha = channel(fill, 24) * fillCoverage / 255;
    const uint32_t outlineAlpha = channel(outline, 24) * outlineCoverage / 255;
    const uint32_t alpha = fillAlpha + outlineAlpha * (255 - fillAlpha) / 255;
    // Also keeps the division below from dividing by zero.
    if (alpha == 0)
    {
        return 0;
    }
    uint32_t result = alpha << 24;
    for (int shift = 0; shift < 24; shift += 8)
    {
        // Dividing by alpha gives colour that is not premultiplied. An opaque fill at coverage 128
        // over a full opaque outline has alpha 255, and channels 255 and 0 mix to 128. Truncation
        // can make alpha too small: with both coverages at 1 it is 1, and two channels of 255 give
        // 509, hence the limit below.
        const uint32_t mixed = (channel(fill, shift) * fillAlpha * 255 +
                                channel(outline, shift) * outlineAlpha * (255 - fillAlpha)) /
                               (alpha * 255);
        result |= std::min<uint32_t>(mixed, 255) << shift;
    }
    return result;
}

} // namespace

CGlyphRasterizer::~CGlyphRasterizer()
{
    // The face goes first, because closing the library also frees the faces that belong to it. The
    // null checks cover an open that failed halfway.
    if (m_face != nullptr)
    {
        FT_Done_Face(face(m_face));
    }
    if (m_library != nullptr)
    {
        FT_Done_FreeType(library(m_library));
    }
}

bool CGlyphRasterizer::open(const SFaceSettings& settings)
{
    m_settings = settings;
    FT_Library newLibrary = nullptr;
    if (FT_Init_FreeType(&newLibrary) != 0)
    {
        std::fprintf(stderr, "fontgen: FreeType does not start\n");
        return false;
    }
    // Stored at once, so that the destructor frees it even if a later step fails.
    m_library = newLibrary;
    FT_Face newFace = nullptr;
    if (FT_New_Face(newLibrary, settings.facePath.c_str(), 0, &newFace) != 0)
    {
        std::fprintf(stderr, "fontgen: cannot open the face %s\n", settings.facePath.c_str());
        return false;
    }
    m_face = newFace;
    if (FT_Set_Pixel_Sizes(newFace, 0, static_cast<FT_UInt>(settings.pixelSize)) != 0)
    {
        std::fprintf(stderr, "fontgen: %s has no size %d\n", settings.facePath.c_str(), settings.pixelSize);
        return false;
    }
    return true;
}

std::vector<SGlyphPicture> CGlyphRasterizer::rasterize(const std::vector<char16_t>& characters)
{
    std::vector<SGlyphPicture> pictures;
    FT_Face f = face(m_face);
    const int ascender = static_cast<int>(f->size->metrics.ascender >> 6);
    const int descender = static_cast<int>(f->size->metrics.descender >> 6);
    const int border = m_settings.outlineWidth;
    // descender is negative below the baseline, so subtracting it adds: 19, -5 and a border of 1
    // give 26.
    const int lineHeight = ascender - descender + 2 * border;
    for (char16_t character : characters)
    {
        const FT_UInt index = FT_Get_Char_Index(f, character);
        // Index 0 means the face lacks the character.
        if (index == 0 || FT_Load_Glyph(f, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0)
        {
            continue;
        }
        const FT_GlyphSlot slot = f->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        const int coverageWidth = static_cast<int>(bitmap.width);
        const int coverageHeight = static_cast<int>(bitmap.rows);
        SGlyphPicture picture;
        picture.character = character;
        // A space has no bitmap; it gets no pixels and no border, but its advance is kept through
        // afterX.
        const bool empty = coverageWidth == 0 || coverageHeight == 0;
        picture.width = empty ? 0 : coverageWidth + 2 * border;
        picture.height = empty ? 0 : coverageHeight + 2 * border;
        picture.beforeX = empty ? 0 : slot->bitmap_left - border;
        // The border raises both the line top and the glyph top, so it cancels out here.
        picture.beforeY = empty ? 0 : ascender - slot->bitmap_top;
        // Adding 32 rounds to the nearest pixel: 740 / 64 is 11.56 and gives 12.
        const int advance = static_cast<int>((slot->advance.x + 32) >> 6);
        // Makes beforeX, width and afterX sum to the advance, so an outline does not spread the
        // text; the value may be negative.
        picture.afterX = advance - picture.beforeX - picture.width;
        picture.afterY = lineHeight - picture.beforeY - picture.height;

        // Coverage of the fill, and of the outline as the fill widened by the border.
        const auto coverageAt = [&](int x, int y) -> uint32_t
        {
            const int cx = x - border;
            const int cy = y - border;
            if (cx < 0 || cy < 0 || cx >= coverageWidth || cy >= coverageHeight)
            {
                return 0;
            }
            // Rows are pitch bytes apart, which can be more than the width.
            return bitmap.buffer[cy * bitmap.pitch + cx];
        };
        picture.pixels.assign(static_cast<size_t>(picture.width) * picture.height, 0);
        for (int y = 0; y < picture.height; ++y)
        {
            for (int x = 0; x < picture.width; ++x)
            {
                uint32_t widened = 0;
                for (int dy = -border; dy <= border; ++dy)
                {
                    for (int dx = -border; dx <= border; ++dx)
                    {
                        // Keeps the offsets inside a disc: with a border of 2, (1, 1) counts
                        // because 2 <= 4, and (2, 1) does not because 5 > 4.
                        if (dx * dx + dy * dy <= border * border)
                        {
                            widened = std::max(widened, coverageAt(x + dx, y + dy));
                        }
                    }
                }
                // Without a border the disc is a single point and widened equals the fill's own
                // coverage, so 0 is passed to keep the outline colour out.
                picture.pixels[static_cast<size_t>(y) * picture.width + x] = composite(
                    m_settings.fill, m_settings.outline, coverageAt(x, y), border > 0 ? widened : 0);
            }
        }
        pictures.push_back(std::move(picture));
    }
    return pictures;
}

std::vector<SKerningPair> CGlyphRasterizer::kerningPairs(const std::vector<char16_t>& characters)
{
    std::vector<SKerningPair> pairs;
    FT_Face f = face(m_face);
    if (!FT_HAS_KERNING(f))
    {
        return pairs;
    }
    // Tries each ordered pair, since the kerning of "AV" and "VA" can differ.
    for (char16_t first : characters)
    {
        const FT_UInt left = FT_Get_Char_Index(f, first);
        if (left == 0)
        {
            continue;
        }
        for (char16_t second : characters)
        {
            const FT_UInt right = FT_Get_Char_Index(f, second);
            FT_Vector delta;
            if (right == 0 || FT_Get_Kerning(f, left, right, FT_KERNING_DEFAULT, &delta) != 0)
            {
                continue;
            }
            const int kerning = static_cast<int>(delta.x >> 6);
            if (kerning != 0)
            {
                pairs.push_back(SKerningPair{first, second, kerning});
            }
        }
    }
    return pairs;
}

} // namespace fontgen
