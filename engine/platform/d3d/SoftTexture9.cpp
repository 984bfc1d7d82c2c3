/*
 * Builds a chain of level surfaces and forwards each call to the level it names, after checking
 * the number. The texture holds one reference on each level from construction to destruction, and
 * the lock state is kept by the surfaces, so different levels can be locked at once.
 */
#include "engine/platform/d3d/SoftTexture9.h"

#include "engine/platform/d3d/SoftSurface9.h"

namespace krv::platform::d3d
{

CSoftTexture9::CSoftTexture9(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                             D3DPOOL pool)
    : m_usage(usage), m_pool(pool)
{
    UINT w = width;
    UINT h = height;
    // The chain ends at 1 x 1 even when more levels are asked for. With levels 0, 8 x 2 gives 8 x
    // 2, 4 x 1, 2 x 1 and 1 x 1.
    for (UINT level = 0; levels == 0 || level < levels; ++level)
    {
        m_levels.push_back(new CSoftSurface9(w, h, format, pool, usage));
        if (w == 1 && h == 1)
            break;
        // The shorter side stays at 1 while the longer one goes on halving.
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
}

CSoftTexture9::~CSoftTexture9()
{
    for (CSoftSurface9* surface : m_levels)
        surface->Release();
}

HRESULT CSoftTexture9::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    if (level >= m_levels.size() || desc == nullptr)
        return D3DERR_INVALIDCALL;
    const HRESULT result = m_levels[level]->GetDesc(desc);
    desc->Type = D3DRTYPE_SURFACE;
    return result;
}

HRESULT CSoftTexture9::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface)
{
    if (level >= m_levels.size() || surface == nullptr)
        return D3DERR_INVALIDCALL;
    // The caller's own reference, which keeps the level alive even after the texture is gone.
    m_levels[level]->AddRef();
    *surface = m_levels[level];
    return D3D_OK;
}

HRESULT CSoftTexture9::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    // Render targets live in video memory: they are read back through GetRenderTargetData.
    if (level >= m_levels.size() || (m_usage & D3DUSAGE_RENDERTARGET))
        return D3DERR_INVALIDCALL;
    return m_levels[level]->LockRect(locked, rect, flags);
}

HRESULT CSoftTexture9::UnlockRect(UINT level)
{
    if (level >= m_levels.size())
        return D3DERR_INVALIDCALL;
    return m_levels[level]->UnlockRect();
}

} // namespace krv::platform::d3d
