#pragma once

#include <vector>

#include "engine/platform/d3d/D3D8Types.h"
#include "engine/platform/d3d/SoftObject.h"

namespace krv::platform::d3d
{
class CSoftTexture9;
} // namespace krv::platform::d3d

namespace krv::platform::d3d8
{

class CSoftSurface8;

// A Direct3D 8 texture of the software device: a view of one of its Direct3D 9 textures, whose
// level chain it shares. Each level has one surface, kept by the texture as long as it lives, so a
// level asked for twice is the same surface, and a surface handed out without a reference of the
// caller's own stays valid while the texture does.
class CSoftTexture8 : public d3d::CSoftObject<IDirect3DTexture8>
{
public:
    // Takes over the caller's reference on the texture.
    explicit CSoftTexture8(d3d::CSoftTexture9* texture) : m_texture(texture) {}

    DWORD GetLevelCount() override;
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;

    d3d::CSoftTexture9* getInner() const { return m_texture; }

private:
    ~CSoftTexture8() override;

    d3d::CSoftTexture9* m_texture;
    std::vector<CSoftSurface8*> m_levels;
};

} // namespace krv::platform::d3d8
