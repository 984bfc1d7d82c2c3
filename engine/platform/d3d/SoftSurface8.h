#pragma once

#include "engine/platform/d3d/D3D8Types.h"
#include "engine/platform/d3d/SoftObject.h"

namespace krv::platform::d3d
{
class CSoftSurface9;
} // namespace krv::platform::d3d

namespace krv::platform::d3d8
{

// A Direct3D 8 surface of the software device: a view of one of its Direct3D 9 surfaces, which it
// keeps alive. Every pixel operation is the inner surface's.
class CSoftSurface8 : public d3d::CSoftObject<IDirect3DSurface8>
{
public:
    // Takes a reference of its own on the surface.
    explicit CSoftSurface8(d3d::CSoftSurface9* surface);

    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    d3d::CSoftSurface9* getInner() const { return m_surface; }

private:
    ~CSoftSurface8() override;

    d3d::CSoftSurface9* m_surface;
};

// The Direct3D 9 surface behind a Direct3D 8 one of ours; null for null.
d3d::CSoftSurface9* innerSurface(IDirect3DSurface8* surface);
// The Direct3D 8 description of a surface description.
D3DSURFACE_DESC toDesc8(const d3d::D3DSURFACE_DESC& desc);

} // namespace krv::platform::d3d8
