#pragma once

#include "engine/core/Types.h"
#include "engine/video/Material.h"
#include "engine/video/QuadBatcher.h"

namespace krv::scene
{

// The one quad a drawn node hands the open batch (a sprite's): its material, the material's
// generation as it was when the quad was copied into a kept collection (0 in the node's own, which
// reads it from the material), and the four corners, 0, 1, 2 and 0, 2, 3 its two triangles.
struct SDrawnQuad
{
    const video::SRenderMaterial* material = nullptr;
    u64 generation = 0;
    video::SQuadVertex vertices[4];
};

} // namespace krv::scene
