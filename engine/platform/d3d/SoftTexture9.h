#pragma once

#include <atomic>
#include <vector>

#include "engine/platform/d3d/D3D9Types.h"
#include "engine/platform/d3d/SoftObject.h"

namespace krv::platform::d3d
{

class CSoftSurface9;

// A texture of the software device: a chain of level surfaces, each half the size of the one
// above, down to 1 x 1 when a full chain is asked for.
class CSoftTexture9 : public CSoftObject<IDirect3DTexture9>
{
public:
    // levels 0 makes the full chain.
    CSoftTexture9(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);

    DWORD GetLevelCount() override { return static_cast<DWORD>(m_levels.size()); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;

    // Level 0, without a reference of its own.
    CSoftSurface9* getLevel0() const { return m_levels.empty() ? nullptr : m_levels[0]; }
    CSoftSurface9* getLevel(UINT level) const { return level < m_levels.size() ? m_levels[level] : nullptr; }
    D3DPOOL getPool() const { return m_pool; }
    DWORD getUsage() const { return m_usage; }

private:
    ~CSoftTexture9() override;

    std::vector<CSoftSurface9*> m_levels;
    DWORD m_usage;
    D3DPOOL m_pool;
};

} // namespace krv::platform::d3d
