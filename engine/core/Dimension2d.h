#pragma once

#include "engine/core/Types.h"

namespace krv::core
{

// An integer size: screens, windows, images and textures.
class CDimension2d
{
public:
    CDimension2d() = default;
    CDimension2d(const int& w, const int& h) : width(w), height(h) {}

    bool operator==(const CDimension2d& other) const = default;

    s32 width = 0;
    s32 height = 0;
};

} // namespace krv::core
