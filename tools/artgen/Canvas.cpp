/*
 * Paints a picture by testing the centre of each pixel against a shape, lays a road and a label
 * over it, and can encode the result as PNG. The drawing routines share one pixel buffer and write
 * to it through setPixel, which drops coordinates outside the canvas, so they may compute
 * positions beyond the edges. draw overwrites the whole buffer and therefore has to come before
 * any blit that should stay visible. writePng only reads the buffer.
 */
#include "tools/artgen/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/core/Color.h"
#include "engine/core/String.h"
#include "engine/io/DiskFile.h"
#include "engine/video/ImageWriterPng.h"
#include "engine/video/SoftwareImage.h"

namespace artgen
{

namespace
{

// Block letters, 5 x 7, one string of rows per character ('#' set).
struct SGlyph
{
    // Letters are listed in upper case only, because findGlyph folds its argument before
    // comparing.
    char character;
    // Top to bottom; drawLabel reads characters 0 to 4 of each string, so a row must not be
    // shorter than that.
    const char* rows[7];
};

const SGlyph GLYPHS[] = {
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'C', {" ####", "#    ", "#    ", "#    ", "#    ", "#    ", " ####"}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'G', {" ####", "#    ", "#    ", "#  ##", "#   #", "#   #", " ### "}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "#####"}},
    {'J', {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "#   #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {'W', {"#   #", "#   #", "#   #", "#   #", "# # #", "## ##", "#   #"}},
    {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#### ", "    #", "    #", " ### ", "    #", "    #", "#### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {" ### ", "#    ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "    #", " ### "}},
    {'-', {"     ", "     ", "     ", "#####", "     ", "     ", "     "}},
    {'.', {"     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "}},
    {'!', {"  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "     ", "  #  "}},
    {'?', {" ### ", "#   #", "    #", "   # ", "  #  ", "     ", "  #  "}},
};

// Folds ASCII lower case to upper case and searches the table in order, so 'q' finds 'Q'. A
// character without an entry, such as a space, gives nullptr.
const SGlyph* findGlyph(char c)
{
    const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    for (const SGlyph& glyph : GLYPHS)
    {
        if (glyph.character == upper)
        {
            return &glyph;
        }
    }
    return nullptr;
}

// Interpolates each 8-bit channel, alpha included, from a at t = 0 to b at t = 1. A t outside that
// range could push a channel past its eight bits into the next. Halfway between 0x00 and 0xFF is
// 127.5, which rounds to 128.
std::uint32_t mix(std::uint32_t a, std::uint32_t b, double t)
{
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const double ca = (a >> shift) & 0xFFu;
        const double cb = (b >> shift) & 0xFFu;
        out |= static_cast<std::uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
}

} // namespace

// Sizes below 1 become 1, so draw never divides by a zero half size. The pixel count reads m_width
// and m_height, which works because the header declares them before m_pixels.
CCanvas::CCanvas(int width, int height)
    : m_width(std::max(width, 1)), m_height(std::max(height, 1)),
      m_pixels(static_cast<std::size_t>(m_width) * m_height, 0u)
{
}

void CCanvas::setPixel(int x, int y, std::uint32_t argb)
{
    if (x >= 0 && y >= 0 && x < m_width && y < m_height)
    {
        m_pixels[static_cast<std::size_t>(y) * m_width + x] = argb;
    }
}

// v grows downwards, as rows do. draw also passes inset coordinates, which can lie beyond -1 and
// 1.
bool CCanvas::inside(EShape shape, double u, double v) const
{
    // u and v run from -1 to 1 across the canvas.
    switch (shape)
    {
        case EShape::Rect:
            return std::fabs(u) <= 1.0 && std::fabs(v) <= 1.0;
        case EShape::Round:
        {
            // Corners take up 35 % of each half size, and only the excess over 0.65 counts. At u =
            // v = 0.9 both terms are 0.25 / 0.35, about 0.71, and their squares sum to 1.02, just
            // outside.
            const double r = 0.35;
            const double du = std::max(std::fabs(u) - (1.0 - r), 0.0) / r;
            const double dv = std::max(std::fabs(v) - (1.0 - r), 0.0) / r;
            return du * du + dv * dv <= 1.0;
        }
        case EShape::Ellipse:
            return u * u + v * v <= 1.0;
        case EShape::Diamond:
            return std::fabs(u) + std::fabs(v) <= 1.0;
        case EShape::Triangle:
            return v >= -1.0 && std::fabs(u) <= (v + 1.0) / 2.0;
        case EShape::TriangleDown:
            return v <= 1.0 && std::fabs(u) <= (1.0 - v) / 2.0;
        case EShape::TriangleLeft:
            return u >= -1.0 && std::fabs(v) <= (u + 1.0) / 2.0;
        case EShape::TriangleRight:
            return u <= 1.0 && std::fabs(v) <= (1.0 - u) / 2.0;
    }
    return false;
}

void CCanvas::draw(const SPictureStyle& style)
{
    const double halfW = m_width / 2.0;
    const double halfH = m_height / 2.0;
    // The outline is the band of the shape within border pixels of its edge.
    const double inset = style.border;
    for (int y = 0; y < m_height; ++y)
    {
        const double v = (y + 0.5 - halfH) / halfH;
        // The smaller divisor pushes pixels near the edge past 1. With a height of 100 and a
        // border of 5, row 4 gives -45.5 / 45, beyond -1, and row 5 gives -44.5 / 45, within it.
        // The limit of 1.0 keeps the divisor positive when the border reaches the middle.
        const double innerV = (y + 0.5 - halfH) / std::max(halfH - inset, 1.0);
        // The top row gets exactly fill and the bottom row exactly fill2; a single row would
        // divide by zero, so it takes fill.
        const std::uint32_t fill =
            mix(style.fill, style.fill2, m_height > 1 ? double(y) / (m_height - 1) : 0.0);
        for (int x = 0; x < m_width; ++x)
        {
            const double u = (x + 0.5 - halfW) / halfW;
            if (!inside(style.shape, u, v))
            {
                // Written rather than skipped, so that earlier contents of the canvas become
                // transparent here.
                setPixel(x, y, 0u);
                continue;
            }
            const double innerU = (x + 0.5 - halfW) / std::max(halfW - inset, 1.0);
            const bool edge = style.border > 0 && !inside(style.shape, innerU, innerV);
            setPixel(x, y, edge ? style.outline : fill);
        }
    }
    // Neither the road nor the label is tested against the shape, so both can colour pixels
    // outside it.
    if (!style.road.empty())
    {
        drawRoad(style.road, style.roadColor, style.roadWidth);
    }
    if (!style.label.empty())
    {
        drawLabel(style.label, style.labelColor);
    }
}

void CCanvas::drawRoad(const std::vector<std::pair<int, int>>& points, std::uint32_t color, int width)
{
    const double half = std::max(width, 1) / 2.0;
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        // A lone point is a dot; each further point adds the segment from the one before.
        const auto& [ax, ay] = points[i > 0 ? i - 1 : 0];
        const auto& [bx, by] = points[i];
        const double dx = bx - ax;
        const double dy = by - ay;
        const double length2 = dx * dx + dy * dy;
        const int left = static_cast<int>(std::floor(std::min(ax, bx) - half));
        const int right = static_cast<int>(std::ceil(std::max(ax, bx) + half));
        const int top = static_cast<int>(std::floor(std::min(ay, by) - half));
        const int bottom = static_cast<int>(std::ceil(std::max(ay, by) + half));
        for (int y = std::max(top, 0); y <= std::min(bottom, m_height - 1); ++y)
        {
            for (int x = std::max(left, 0); x <= std::min(right, m_width - 1); ++x)
            {
                const double px = x + 0.5 - ax;
                const double py = y + 0.5 - ay;
                // The nearest position along the segment; clamping it rounds the ends. From (0, 0)
                // to (10, 0) with width 8, pixel (12, 0) has t = 1.25, clamped to 1. Its centre is
                // then 2.5 and 0.5 from the end point, and 6.5 is below 16, so it is painted.
                // Equal end points would divide by zero and use t = 0.
                const double t = length2 > 0.0 ? std::clamp((px * dx + py * dy) / length2, 0.0, 1.0) : 0.0;
                const double ex = px - t * dx;
                const double ey = py - t * dy;
                if (ex * ex + ey * ey <= half * half)
                {
                    setPixel(x, y, color);
                }
            }
        }
    }
}

void CCanvas::drawLabel(const std::string& text, std::uint32_t color)
{
    // Each character is 5 x 7 cells and one cell of space; the scale fits the text into 80 % of
    // the width and half of the height.
    const int columns = static_cast<int>(text.size()) * 6 - 1;
    // Five characters take 29 columns, so a 256 x 64 canvas allows 204 / 29 = 7 by width and 32 /
    // 7 = 4 by height, and the scale is 4. Text too long even for scale 1 runs past the sides and
    // is clipped by setPixel.
    const int scale = std::max(1, std::min(m_width * 8 / 10 / std::max(columns, 1), m_height / 2 / 7));
    const int left = (m_width - columns * scale) / 2;
    const int top = (m_height - 7 * scale) / 2;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const SGlyph* glyph = findGlyph(text[i]);
        if (glyph == nullptr)
        {
            // The position comes from i, so a character without a glyph leaves a blank cell, which
            // is how spaces work.
            continue;
        }
        for (int row = 0; row < 7; ++row)
        {
            for (int column = 0; column < 5; ++column)
            {
                if (glyph->rows[row][column] != '#')
                {
                    continue;
                }
                const int x0 = left + (static_cast<int>(i) * 6 + column) * scale;
                const int y0 = top + row * scale;
                for (int dy = 0; dy < scale; ++dy)
                {
                    for (int dx = 0; dx < scale; ++dx)
                    {
                        setPixel(x0 + dx, y0 + dy, color);
                    }
                }
            }
        }
    }
}

// Replaces rather than blends: transparent source pixels also overwrite what lies underneath. x
// and y may be negative.
void CCanvas::blit(const CCanvas& other, int x, int y)
{
    for (int sy = 0; sy < other.height(); ++sy)
    {
        for (int sx = 0; sx < other.width(); ++sx)
        {
            setPixel(x + sx, y + sy, other.pixel(sx, sy));
        }
    }
}

bool CCanvas::writePng(const std::string& path) const
{
    using namespace krv;
    std::error_code ignored;
    // This overload does not throw when the folder cannot be made; the failure shows when the file
    // does not open.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    auto* image = new video::CSoftwareImage(content::SContentKey(), video::ECF_A8R8G8B8,
                                            core::CDimension2d(m_width, m_height));
    for (int y = 0; y < m_height; ++y)
    {
        for (int x = 0; x < m_width; ++x)
        {
            image->setPixel(x, y, core::CColor(pixel(x, y)));
        }
    }
    const core::CStringW widePath{core::CString(path.c_str())};
    io::CDiskOutputFile file(widePath, false);
    video::CPngImageEncoder encoder;
    // The encoder runs only on an open file and still needs the image, so the release comes after
    // it, on success and failure alike.
    const bool written = file.isOpen() && encoder.writeImage(&file, image, 0);
    image->release();
    if (!written)
    {
        std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
    }
    return written;
}

} // namespace artgen
