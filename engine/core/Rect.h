#pragma once

#include "engine/core/Dimension2d.h"
#include "engine/core/Types.h"

namespace krv::core
{

// A rectangle by its upper-left (x1, y1) and lower-right (x2, y2) corners. Float rectangles hold
// property values and glyph boxes, integer ones viewports and image areas.
template <class T>
class CRect
{
public:
    CRect() = default;
    CRect(T nx1, T ny1, T nx2, T ny2) : x1(nx1), y1(ny1), x2(nx2), y2(ny2) {}

    // From an upper-left position (anything with x and y) and a size.
    template <class P>
    requires requires(const P& p)
    {
        p.x;
        p.y;
    }
    CRect(const P& position, const CDimension2d& size)
        : x1(static_cast<T>(position.x)), y1(static_cast<T>(position.y)),
          x2(static_cast<T>(position.x + size.width)), y2(static_cast<T>(position.y + size.height))
    {
    }

    bool operator==(const CRect& other) const = default;

    T x1 = T(0);
    T y1 = T(0);
    T x2 = T(0);
    T y2 = T(0);
};

} // namespace krv::core
