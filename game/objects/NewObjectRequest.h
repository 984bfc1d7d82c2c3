#pragma once

#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace game
{

// An announcement of a new thing for the play scene: the thing's name and the kind of
// announcement, whose rules decide whether and when it shows.
struct GNewObjectRequest
{
    krv::core::CString name;
    krv::s32 kind = 0;
};

} // namespace game
