#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace artgen
{

// The shapes a picture can have.
enum class EShape
{
    Rect,
    Round,
    Ellipse,
    Diamond,
    Triangle,
    // A triangle standing on its point: an arrow pointing down.
    TriangleDown,
    // Triangles lying on their side: arrows pointing left and right (page turns).
    TriangleLeft,
    TriangleRight
};

// How one picture looks: a shape filled with a colour or a vertical gradient, an outline, and a
// label written in block letters across the middle.
struct SPictureStyle
{
    EShape shape = EShape::Rect;
    std::uint32_t fill = 0xFF808080u;
    // The gradient's bottom colour; the same as fill for a flat picture.
    std::uint32_t fill2 = 0xFF808080u;
    std::uint32_t outline = 0xFF000000u;
    int border = 0;
    std::string label;
    std::uint32_t labelColor = 0xFFFFFFFFu;
    // A thick line through these points (a road across a map), drawn over the shape and under
    // the label, with round joins.
    std::vector<std::pair<int, int>> road;
    std::uint32_t roadColor = 0xFFC8A060u;
    int roadWidth = 8;
};

// An ARGB picture in memory, drawn without any randomness so the same description always gives
// the same pixels.
class CCanvas
{
public:
    CCanvas(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    std::uint32_t pixel(int x, int y) const { return m_pixels[static_cast<std::size_t>(y) * m_width + x]; }
    void setPixel(int x, int y, std::uint32_t argb);

    // Draws the style over the whole canvas (transparent outside the shape).
    void draw(const SPictureStyle& style);
    // Copies the other canvas in with its upper-left corner at (x, y), clipped.
    void blit(const CCanvas& other, int x, int y);
    // Writes the canvas as a PNG file; false with a message on failure.
    bool writePng(const std::string& path) const;

private:
    bool inside(EShape shape, double u, double v) const;
    void drawRoad(const std::vector<std::pair<int, int>>& points, std::uint32_t color, int width);
    void drawLabel(const std::string& text, std::uint32_t color);

    int m_width;
    int m_height;
    std::vector<std::uint32_t> m_pixels;
};

} // namespace artgen
