#pragma once

#include "engine/core/Types.h"

namespace krv::video
{

// What getDriverType of a driver and of its textures answers.
enum EDriverType : s32
{
    EDT_NULL = 0,
    EDT_DIRECT3D8 = 1,
    EDT_DIRECT3D9 = 2,
    EDT_OPENGL = 3,
};

} // namespace krv::video
