#pragma once

#include "engine/video/Position2d.h"

namespace krv::scene
{

// Where the pointer stands on the screen, so that a scene arriving under it can take the hover.
// The scene layer only names what it needs; the layer that owns the pointer supplies the one
// implementation through the engine services.
class IPointerPosition
{
public:
    // False, leaving the position alone, when there is no pointer to ask.
    virtual bool getPointerPosition(video::SPosition2d& position) = 0;

protected:
    ~IPointerPosition() = default;
};

} // namespace krv::scene
