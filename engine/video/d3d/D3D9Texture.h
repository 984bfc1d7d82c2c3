#pragma once

#include "engine/platform/d3d/D3D9Types.h"
#include "engine/video/d3d/D3D9Driver.h"
#include "engine/video/d3d/D3DTexture.h"

namespace krv::video
{

// The texture of the Direct3D 9 driver; its render targets take the colour format asked for, or
// the back buffer's.
class CD3D9Texture : public CD3DTexture<SD3D9Api>
{
public:
    using CD3DTexture::CD3DTexture;
    // The colour format a render target takes from the back buffer.
    static constexpr s32 BACK_BUFFER_FORMAT = 12;
    // A render target of the size and colour format (or BACK_BUFFER_FORMAT).
    CD3D9Texture(const core::CDimension2d& size, s32 colorFormat, CD3D9Driver* driver);
};

} // namespace krv::video
