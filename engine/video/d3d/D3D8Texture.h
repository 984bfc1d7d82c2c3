#pragma once

#include "engine/platform/d3d/D3D8Types.h"
#include "engine/video/d3d/D3D8Driver.h"
#include "engine/video/d3d/D3DTexture.h"

namespace krv::video
{

// The texture of the Direct3D 8 driver; its render targets take the back buffer's format.
class CD3D8Texture : public CD3DTexture<SD3D8Api>
{
public:
    using CD3DTexture::CD3DTexture;
    // A render target of the size, in the format of the back buffer.
    CD3D8Texture(const core::CDimension2d& size, CD3D8Driver* driver);
};

} // namespace krv::video
