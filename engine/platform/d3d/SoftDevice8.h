#pragma once

#include <cstddef>
#include <set>

#include "engine/platform/d3d/D3D8Types.h"
#include "engine/platform/d3d/SoftObject.h"

namespace krv::platform::d3d
{
class CSoftDevice9;
} // namespace krv::platform::d3d

namespace krv::platform::d3d8
{

class CSoftSurface8;

// The Direct3D 8 view of a software Direct3D 9 device: every state, draw and surface call goes to
// that device, so both interfaces draw with one rasteriser. What Direct3D 8 does differently is
// done here: stage states that the other interface keeps as sampler states, vertex formats set
// through SetVertexShader, image surfaces, whole-surface copies, the raster status, and the
// depth-stencil surface (the device keeps one depth buffer, which every render target uses).
//
// Like the Direct3D 9 device it offers no vertex or pixel shader versions: CreateVertexShader and
// CreatePixelShader refuse every program unless a test asks for handles (makesShaders).
class CSoftDevice8 : public d3d::CSoftObject<IDirect3DDevice8>
{
public:
    // Takes over the caller's reference on the device.
    explicit CSoftDevice8(d3d::CSoftDevice9* device);

    HRESULT TestCooperativeLevel() override;
    HRESULT GetDeviceCaps(D3DCAPS8* caps) override;
    HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, void* overrideWindow,
                    const void* dirtyRegion) override;
    HRESULT GetRasterStatus(D3DRASTER_STATUS* status) override;
    HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z,
                  DWORD stencil) override;
    HRESULT CreateImageSurface(UINT width, UINT height, D3DFORMAT format,
                               IDirect3DSurface8** surface) override;
    HRESULT GetFrontBuffer(IDirect3DSurface8* surface) override;
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture8** texture) override;
    HRESULT GetRenderTarget(IDirect3DSurface8** surface) override;
    HRESULT SetRenderTarget(IDirect3DSurface8* renderTarget, IDirect3DSurface8* depthStencil) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface8** surface) override;
    HRESULT CopyRects(IDirect3DSurface8* source, const RECT* rects, UINT count,
                      IDirect3DSurface8* destination, const POINT* points) override;

    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT8* viewport) override;
    HRESULT SetMaterial(const D3DMATERIAL8* material) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT8* light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT SetClipPlane(DWORD index, const float* plane) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT SetVertexShader(DWORD handle) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                            UINT stride) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                   UINT primitiveCount, const void* indices, D3DFORMAT indexFormat,
                                   const void* vertices, UINT stride) override;
    HRESULT CreateVertexShader(const DWORD* declaration, const DWORD* code, DWORD* handle,
                               DWORD usage) override;
    HRESULT DeleteVertexShader(DWORD handle) override;
    HRESULT SetVertexShaderConstant(DWORD first, const void* data, DWORD count) override;
    HRESULT CreatePixelShader(const DWORD* code, DWORD* handle) override;
    HRESULT SetPixelShader(DWORD handle) override;
    HRESULT DeletePixelShader(DWORD handle) override;
    HRESULT SetPixelShaderConstant(DWORD first, const void* data, DWORD count) override;

    // The device that draws, for the test hooks it offers (fault injection, state counts, pixels).
    d3d::CSoftDevice9* getInner() const { return m_device; }
    // The vertex shader handle last set (a vertex format: the device makes no shaders).
    DWORD getVertexShader() const { return m_vertexShader; }
    // The shaders made (with makesShaders) and not deleted yet.
    std::size_t getShaderCount() const { return m_shaders.size(); }
    // A stage state as last set, whichever state of the inner device keeps it.
    DWORD getTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) const;

private:
    ~CSoftDevice8() override;

    void makeDepthStencil();

    d3d::CSoftDevice9* m_device;
    CSoftSurface8* m_depthStencil = nullptr;
    DWORD m_vertexShader = 0;
    // Handles of the shaders made, vertex shaders with the high bit set so that they are no
    // vertex format.
    std::set<DWORD> m_shaders;
    DWORD m_lastShader = 0;
};

} // namespace krv::platform::d3d8
