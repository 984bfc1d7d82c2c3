/*
 * Presents a Direct3D 9 texture as a Direct3D 8 one. Level counts, descriptions and locks are
 * answered by the inner texture, and GetSurfaceLevel wraps its levels in CSoftSurface8 objects
 * made on first request and cached by level.
 */
#include "engine/platform/d3d/SoftTexture8.h"

#include "engine/platform/d3d/SoftSurface8.h"
#include "engine/platform/d3d/SoftSurface9.h"
#include "engine/platform/d3d/SoftTexture9.h"

namespace krv::platform::d3d8
{

CSoftTexture8::~CSoftTexture8()
{
    // A wrapper the caller still holds outlives this: it has its own reference on the inner
    // surface. Levels never asked for are null.
    for (CSoftSurface8* level : m_levels)
        if (level != nullptr)
            level->Release();
    m_texture->Release();
}

DWORD CSoftTexture8::GetLevelCount()
{
    return m_texture->GetLevelCount();
}

HRESULT CSoftTexture8::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    if (desc == nullptr)
        return d3d::D3DERR_INVALIDCALL;
    d3d::D3DSURFACE_DESC inner;
    const HRESULT result = m_texture->GetLevelDesc(level, &inner);
    if (d3d::SUCCEEDED(result))
        *desc = toDesc8(inner);
    return result;
}

HRESULT CSoftTexture8::GetSurfaceLevel(UINT level, IDirect3DSurface8** surface)
{
    if (surface == nullptr)
        return d3d::D3DERR_INVALIDCALL;
    *surface = nullptr;
    d3d::CSoftSurface9* inner = m_texture->getLevel(level);
    if (inner == nullptr)
        return d3d::D3DERR_INVALIDCALL;
    // The level is known to exist by now, so an invalid number cannot grow the list.
    if (m_levels.size() <= level)
        m_levels.resize(level + 1, nullptr);
    if (m_levels[level] == nullptr)
        m_levels[level] = new CSoftSurface8(inner);
    // The wrapper's first reference belongs to m_levels; this one is the caller's to release.
    m_levels[level]->AddRef();
    *surface = m_levels[level];
    return d3d::D3D_OK;
}

HRESULT CSoftTexture8::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    return m_texture->LockRect(level, locked, rect, flags);
}

HRESULT CSoftTexture8::UnlockRect(UINT level)
{
    return m_texture->UnlockRect(level);
}

} // namespace krv::platform::d3d8
