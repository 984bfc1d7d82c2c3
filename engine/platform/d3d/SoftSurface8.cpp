/*
 * Presents a Direct3D 9 surface through the Direct3D 8 interface. Descriptions are fetched from
 * the inner surface and converted by toDesc8, while locks pass straight through, so the lock state
 * is shared with every other user of that inner surface.
 */
#include "engine/platform/d3d/SoftSurface8.h"

#include "engine/platform/d3d/SoftSurface9.h"

namespace krv::platform::d3d8
{

CSoftSurface8::CSoftSurface8(d3d::CSoftSurface9* surface) : m_surface(surface)
{
    m_surface->AddRef();
}

CSoftSurface8::~CSoftSurface8()
{
    // Drops just the reference taken in the constructor; the inner surface lives on if a texture
    // or another holder still has one.
    m_surface->Release();
}

D3DSURFACE_DESC toDesc8(const d3d::D3DSURFACE_DESC& desc)
{
    D3DSURFACE_DESC out;
    out.Format = desc.Format;
    out.Type = desc.Type;
    out.Usage = desc.Usage;
    out.Pool = desc.Pool;
    // Computed here, as the Direct3D 9 description has no size: 64 x 32 in R5G6B5 gives 4096
    // bytes.
    out.Size = desc.Width * desc.Height * d3d::bytesPerPixelOf(desc.Format);
    out.MultiSampleType = desc.MultiSampleType;
    out.Width = desc.Width;
    out.Height = desc.Height;
    return out;
}

HRESULT CSoftSurface8::GetDesc(D3DSURFACE_DESC* desc)
{
    if (desc == nullptr)
        return d3d::D3DERR_INVALIDCALL;
    d3d::D3DSURFACE_DESC inner;
    const HRESULT result = m_surface->GetDesc(&inner);
    if (d3d::SUCCEEDED(result))
        *desc = toDesc8(inner);
    return result;
}

HRESULT CSoftSurface8::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    return m_surface->LockRect(locked, rect, flags);
}

HRESULT CSoftSurface8::UnlockRect()
{
    return m_surface->UnlockRect();
}

d3d::CSoftSurface9* innerSurface(IDirect3DSurface8* surface)
{
    return surface != nullptr ? static_cast<CSoftSurface8*>(surface)->getInner() : nullptr;
}

} // namespace krv::platform::d3d8
