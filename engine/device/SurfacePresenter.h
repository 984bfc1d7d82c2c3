#pragma once

#include "engine/core/Rect.h"

namespace krv::video
{

class CSoftwareImage;

// Copies a software image to a window, for drivers that render in memory.
class ISurfacePresenter
{
public:
    virtual ~ISurfacePresenter() = default;

    // The image (or its source rectangle) scaled over the client area of the window (its id as
    // the video parameters carry it) or, when null, of the device window. False when nothing
    // could be drawn.
    virtual bool present(CSoftwareImage* image, void* window, const core::CRect<s32>* sourceRect) = 0;
};

} // namespace krv::video
