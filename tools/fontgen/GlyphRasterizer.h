#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Rasterises one face at one pixel size through FreeType into coloured glyph pictures with
// their metrics, and reads the face's kerning pairs. Everything it makes depends only on the face
// file and the settings, so the same description gives the same bytes.

namespace fontgen
{

struct SGlyphPicture
{
    char16_t character = 0;
    int width = 0;
    int height = 0;
    // ARGB, row by row.
    std::vector<uint32_t> pixels;
    // Pen offset before drawing and the glyph's drop from the line top.
    int beforeX = 0;
    int beforeY = 0;
    // Added to the advance, and what the line still has below the glyph.
    int afterX = 0;
    int afterY = 0;
};

struct SKerningPair
{
    char16_t first = 0;
    char16_t second = 0;
    int kerning = 0;
};

struct SFaceSettings
{
    std::string facePath;
    int pixelSize = 20;
    uint32_t fill = 0xFF000000u;
    uint32_t outline = 0;
    int outlineWidth = 0;
};

class CGlyphRasterizer
{
public:
    CGlyphRasterizer() = default;
    ~CGlyphRasterizer();
    CGlyphRasterizer(const CGlyphRasterizer&) = delete;
    CGlyphRasterizer& operator=(const CGlyphRasterizer&) = delete;

    // False with a message on stderr when FreeType or the face cannot be opened.
    bool open(const SFaceSettings& settings);
    // The characters the face has, as pictures; characters it lacks are left out.
    std::vector<SGlyphPicture> rasterize(const std::vector<char16_t>& characters);
    // The face's non-zero pairs among the characters, in the order of the list.
    std::vector<SKerningPair> kerningPairs(const std::vector<char16_t>& characters);

private:
    SFaceSettings m_settings;
    void* m_library = nullptr;
    void* m_face = nullptr;
};

} // namespace fontgen
