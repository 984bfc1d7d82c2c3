/*
 * Offers the Direct3D 8 device interface on top of a software Direct3D 9 device. Calls are
 * checked, translated where the two interfaces differ and passed on to m_device, which holds the
 * pixels and the drawing state. Surfaces and textures going out are wrapped in Direct3D 8 objects,
 * and unwrapped again when they come back as arguments. Kept here are the depth-stencil surface,
 * the shader handles made and the vertex shader handle last accepted. The depth-stencil surface is
 * built from the inner device's present parameters, so it is made at construction and again after
 * a Reset that succeeds.
 */
#include "engine/platform/d3d/SoftDevice8.h"

#include "engine/platform/d3d/SoftDevice9.h"
#include "engine/platform/d3d/SoftDirect3D8.h"
#include "engine/platform/d3d/SoftSurface8.h"
#include "engine/platform/d3d/SoftSurface9.h"
#include "engine/platform/d3d/SoftTexture8.h"
#include "engine/platform/d3d/SoftTexture9.h"

namespace krv::platform::d3d8
{

using d3d::D3D_OK;
using d3d::D3DERR_INVALIDCALL;

namespace
{

// The sampler state a stage state of ours is kept as on the inner device; 0 for the states both
// interfaces keep per stage.
d3d::D3DSAMPLERSTATETYPE samplerStateOf(D3DTEXTURESTAGESTATETYPE type)
{
    // The callers test the answer against 0 to choose between the two state tables.
    // D3DTSS_ADDRESSU, for one, becomes D3DSAMP_ADDRESSU and goes to the sampler states, while
    // D3DTSS_COLOROP reaches the default and stays a stage state.
    switch (type)
    {
        case D3DTSS_ADDRESSU:
            return d3d::D3DSAMP_ADDRESSU;
        case D3DTSS_ADDRESSV:
            return d3d::D3DSAMP_ADDRESSV;
        case D3DTSS_ADDRESSW:
            return d3d::D3DSAMP_ADDRESSW;
        case D3DTSS_BORDERCOLOR:
            return d3d::D3DSAMP_BORDERCOLOR;
        case D3DTSS_MAGFILTER:
            return d3d::D3DSAMP_MAGFILTER;
        case D3DTSS_MINFILTER:
            return d3d::D3DSAMP_MINFILTER;
        case D3DTSS_MIPFILTER:
            return d3d::D3DSAMP_MIPFILTER;
        case D3DTSS_MIPMAPLODBIAS:
            return d3d::D3DSAMP_MIPMAPLODBIAS;
        case D3DTSS_MAXMIPLEVEL:
            return d3d::D3DSAMP_MAXMIPLEVEL;
        case D3DTSS_MAXANISOTROPY:
            return d3d::D3DSAMP_MAXANISOTROPY;
        default:
            return static_cast<d3d::D3DSAMPLERSTATETYPE>(0);
    }
}

} // namespace

// The device must not be null: no reference is added, and its present parameters are read at once
// to make the depth-stencil surface.
CSoftDevice8::CSoftDevice8(d3d::CSoftDevice9* device) : m_device(device)
{
    makeDepthStencil();
}

CSoftDevice8::~CSoftDevice8()
{
    // This gives up only the reference held here; a caller that got the surface from
    // GetDepthStencilSurface has one of its own.
    if (m_depthStencil != nullptr)
        m_depthStencil->Release();
    m_device->Release();
}

// Replaces the depth-stencil surface by one that fits the inner device's present parameters, or
// leaves none when they ask for no automatic depth buffer. It must run after the inner device has
// taken new parameters, never before.
void CSoftDevice8::makeDepthStencil()
{
    if (m_depthStencil != nullptr)
        m_depthStencil->Release();
    // Set to null before the early return below, so that a reset which turns the depth buffer off
    // leaves no pointer to the released surface.
    m_depthStencil = nullptr;
    const d3d::D3DPRESENT_PARAMETERS& present = m_device->getPresentParameters();
    if (!present.EnableAutoDepthStencil)
        return;
    // A stand-in for the device's own depth buffer: it names it and holds no pixels.
    auto* surface = new d3d::CSoftSurface9(present.BackBufferWidth, present.BackBufferHeight,
                                           present.AutoDepthStencilFormat, d3d::D3DPOOL_DEFAULT,
                                           d3d::D3DUSAGE_DEPTHSTENCIL);
    m_depthStencil = new CSoftSurface8(surface);
    // Gives back the reference that came with new, which leaves the wrapper to hold the inner
    // surface.
    surface->Release();
}

HRESULT CSoftDevice8::TestCooperativeLevel()
{
    return m_device->TestCooperativeLevel();
}

HRESULT CSoftDevice8::GetDeviceCaps(D3DCAPS8* caps)
{
    if (caps == nullptr)
        return D3DERR_INVALIDCALL;
    // The two caps structures differ, so the inner one is filled first and copied field by field.
    // A failure leaves the caller's structure untouched, and fields not copied below keep the
    // defaults of D3DCAPS8.
    d3d::D3DCAPS9 inner;
    const HRESULT result = m_device->GetDeviceCaps(&inner);
    if (d3d::FAILED(result))
        return result;
    *caps = D3DCAPS8();
    caps->DeviceType = inner.DeviceType;
    caps->AdapterOrdinal = inner.AdapterOrdinal;
    // This one comes from the Direct3D 8 settings and not from the inner device, as the raster
    // status is answered here too.
    caps->Caps = softDirect3D8Settings().readsScanLine ? D3DCAPS_READ_SCANLINE : 0;
    caps->DevCaps = inner.DevCaps;
    caps->PrimitiveMiscCaps = inner.PrimitiveMiscCaps;
    caps->RasterCaps = inner.RasterCaps;
    caps->TextureCaps = inner.TextureCaps;
    caps->TextureFilterCaps = inner.TextureFilterCaps;
    caps->StencilCaps = inner.StencilCaps;
    caps->MaxTextureWidth = inner.MaxTextureWidth;
    caps->MaxTextureHeight = inner.MaxTextureHeight;
    caps->MaxAnisotropy = inner.MaxAnisotropy;
    caps->MaxTextureBlendStages = inner.MaxTextureBlendStages;
    caps->MaxSimultaneousTextures = inner.MaxSimultaneousTextures;
    caps->MaxActiveLights = inner.MaxActiveLights;
    caps->MaxUserClipPlanes = inner.MaxUserClipPlanes;
    caps->MaxPrimitiveCount = inner.MaxPrimitiveCount;
    caps->MaxVertexIndex = inner.MaxVertexIndex;
    caps->MaxPointSize = inner.MaxPointSize;
    // The inner device reports 0 for both versions, and that stays so even when makesShaders lets
    // shader handles be made.
    caps->VertexShaderVersion = inner.VertexShaderVersion;
    caps->PixelShaderVersion = inner.PixelShaderVersion;
    return D3D_OK;
}

HRESULT CSoftDevice8::GetDisplayMode(D3DDISPLAYMODE* mode)
{
    // Direct3D 8 names no swap chain here, so the inner device's chain 0 is meant, as in
    // GetBackBuffer and GetFrontBuffer.
    return m_device->GetDisplayMode(0, mode);
}

HRESULT CSoftDevice8::Reset(D3DPRESENT_PARAMETERS* parameters)
{
    if (parameters == nullptr)
        return D3DERR_INVALIDCALL;
    // The inner device works on a converted copy. When it refuses the reset, the method returns
    // before the depth-stencil surface is replaced.
    d3d::D3DPRESENT_PARAMETERS inner = toPresent9(*parameters);
    const HRESULT result = m_device->Reset(&inner);
    if (d3d::FAILED(result))
        return result;
    fromPresent9(inner, *parameters);
    // The new surface is another object than the old one, so a depth-stencil pointer fetched
    // before the reset is refused by SetRenderTarget afterwards and has to be fetched again.
    makeDepthStencil();
    return D3D_OK;
}

HRESULT CSoftDevice8::Present(const RECT* sourceRect, const RECT* destRect, void* overrideWindow,
                              const void* dirtyRegion)
{
    return m_device->Present(sourceRect, destRect, overrideWindow, dirtyRegion);
}

HRESULT CSoftDevice8::GetRasterStatus(D3DRASTER_STATUS* status)
{
    // The answer depends on the settings alone, not on the inner device: a test can make the call
    // fail or keep the blank from coming, to try out loops that wait for it.
    const SSoftDirect3D8Settings& settings = softDirect3D8Settings();
    if (status == nullptr || settings.rasterStatusFails)
        return D3DERR_INVALIDCALL;
    // The software device draws for no display scan: it is always between frames unless a test
    // holds the blank off.
    status->InVBlank = settings.vblankNeverComes ? 0 : 1;
    status->ScanLine = 0;
    return D3D_OK;
}

HRESULT CSoftDevice8::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface)
{
    if (surface == nullptr)
        return D3DERR_INVALIDCALL;
    *surface = nullptr;
    // Each call makes a new wrapper, so two calls for the same back buffer give different
    // pointers. Compare inner surfaces, not wrappers, to learn whether two are the same.
    d3d::IDirect3DSurface9* inner = nullptr;
    const HRESULT result = m_device->GetBackBuffer(0, index, type, &inner);
    if (d3d::FAILED(result))
        return result;
    *surface = new CSoftSurface8(static_cast<d3d::CSoftSurface9*>(inner));
    // The inner GetBackBuffer added a reference for its caller; it is given back here once the
    // wrapper exists.
    inner->Release();
    return D3D_OK;
}

HRESULT CSoftDevice8::BeginScene()
{
    return m_device->BeginScene();
}

HRESULT CSoftDevice8::EndScene()
{
    return m_device->EndScene();
}

HRESULT CSoftDevice8::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z,
                            DWORD stencil)
{
    return m_device->Clear(count, rects, flags, colour, z, stencil);
}

HRESULT CSoftDevice8::CreateImageSurface(UINT width, UINT height, D3DFORMAT format,
                                         IDirect3DSurface8** surface)
{
    if (surface == nullptr)
        return D3DERR_INVALIDCALL;
    *surface = nullptr;
    // An image surface is an offscreen plain surface in system memory on the inner device, which
    // also checks the size and the format.
    d3d::IDirect3DSurface9* inner = nullptr;
    const HRESULT result =
        m_device->CreateOffscreenPlainSurface(width, height, format, d3d::D3DPOOL_SYSTEMMEM, &inner, nullptr);
    if (d3d::FAILED(result))
        return result;
    *surface = new CSoftSurface8(static_cast<d3d::CSoftSurface9*>(inner));
    inner->Release();
    return D3D_OK;
}

HRESULT CSoftDevice8::GetFrontBuffer(IDirect3DSurface8* surface)
{
    // The inner device takes only a D3DFMT_A8R8G8B8 surface here and fails for other formats.
    return m_device->GetFrontBufferData(0, innerSurface(surface));
}

HRESULT CSoftDevice8::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                    D3DPOOL pool, IDirect3DTexture8** texture)
{
    if (texture == nullptr)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    // The size limit, the refused formats and the rules for render targets are checked by the
    // inner device. On failure the caller's pointer is already null.
    d3d::IDirect3DTexture9* inner = nullptr;
    const HRESULT result =
        m_device->CreateTexture(width, height, levels, usage, format, pool, &inner, nullptr);
    if (d3d::FAILED(result))
        return result;
    *texture = new CSoftTexture8(static_cast<d3d::CSoftTexture9*>(inner));
    return D3D_OK;
}

HRESULT CSoftDevice8::GetRenderTarget(IDirect3DSurface8** surface)
{
    if (surface == nullptr)
        return D3DERR_INVALIDCALL;
    *surface = nullptr;
    // As with the back buffer, the caller gets a new wrapper with each call, even when the target
    // has not changed.
    d3d::IDirect3DSurface9* inner = nullptr;
    const HRESULT result = m_device->GetRenderTarget(0, &inner);
    if (d3d::FAILED(result))
        return result;
    *surface = new CSoftSurface8(static_cast<d3d::CSoftSurface9*>(inner));
    inner->Release();
    return D3D_OK;
}

HRESULT CSoftDevice8::SetRenderTarget(IDirect3DSurface8* renderTarget, IDirect3DSurface8* depthStencil)
{
    // The device's one depth buffer serves every target; only that buffer (or none) can be named.
    if (depthStencil != nullptr && depthStencil != m_depthStencil)
        return D3DERR_INVALIDCALL;
    // No colour surface keeps the current one.
    if (renderTarget == nullptr)
        return D3D_OK;
    // The depth-stencil argument is only checked and goes no further, so null leaves the inner
    // device's depth buffer in place. The inner device refuses a target larger than that buffer,
    // and sets viewport and scissor to the whole target when it accepts one.
    return m_device->SetRenderTarget(0, innerSurface(renderTarget));
}

HRESULT CSoftDevice8::GetDepthStencilSurface(IDirect3DSurface8** surface)
{
    if (surface == nullptr)
        return D3DERR_INVALIDCALL;
    *surface = m_depthStencil;
    // The caller's pointer has been set to null by now when there is no depth buffer.
    if (m_depthStencil == nullptr)
        return d3d::D3DERR_NOTAVAILABLE;
    // Unlike the colour surfaces, this hands out the one kept object, which SetRenderTarget relies
    // on when it compares pointers.
    m_depthStencil->AddRef();
    return D3D_OK;
}

HRESULT CSoftDevice8::CopyRects(IDirect3DSurface8* source, const RECT* rects, UINT count,
                                IDirect3DSurface8* destination, const POINT* points)
{
    // Only whole surfaces of one size and format are copied: what the driver asks for.
    if (rects != nullptr || count != 0 || points != nullptr)
        return D3DERR_INVALIDCALL;
    // The inner surfaces are compared, not the wrappers, so two wrappers of the same surface are
    // still found to be one.
    d3d::CSoftSurface9* from = innerSurface(source);
    d3d::CSoftSurface9* to = innerSurface(destination);
    if (from == nullptr || to == nullptr || from == to)
        return D3DERR_INVALIDCALL;
    // The inner method refuses surfaces that differ in size or format and asks nothing about their
    // use, so it serves for copies in either direction between images and targets.
    return m_device->GetRenderTargetData(from, to);
}

HRESULT CSoftDevice8::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    return m_device->SetTransform(state, matrix);
}

HRESULT CSoftDevice8::SetViewport(const D3DVIEWPORT8* viewport)
{
    // The pointer goes through unconverted, here and for materials and lights, which needs the
    // Direct3D 8 structures to be the same types as those the inner device takes.
    return m_device->SetViewport(viewport);
}

HRESULT CSoftDevice8::SetMaterial(const D3DMATERIAL8* material)
{
    return m_device->SetMaterial(material);
}

HRESULT CSoftDevice8::SetLight(DWORD index, const D3DLIGHT8* light)
{
    return m_device->SetLight(index, light);
}

HRESULT CSoftDevice8::LightEnable(DWORD index, BOOL enable)
{
    return m_device->LightEnable(index, enable);
}

HRESULT CSoftDevice8::SetClipPlane(DWORD index, const float* plane)
{
    return m_device->SetClipPlane(index, plane);
}

HRESULT CSoftDevice8::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    return m_device->SetRenderState(state, value);
}

HRESULT CSoftDevice8::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    return m_device->GetRenderState(state, value);
}

HRESULT CSoftDevice8::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture)
{
    // The casts hold only for textures made by CreateTexture of this class. Null unbinds the
    // stage, and the inner device adds its own reference to the inner texture it is given.
    d3d::CSoftTexture9* inner =
        texture != nullptr ? static_cast<CSoftTexture8*>(static_cast<IDirect3DTexture8*>(texture))->getInner()
                           : nullptr;
    return m_device->SetTexture(stage, inner);
}

HRESULT CSoftDevice8::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    // The stage number serves as the sampler number: D3DTSS_MAGFILTER for stage 1 is set as
    // D3DSAMP_MAGFILTER of sampler 1.
    const d3d::D3DSAMPLERSTATETYPE sampler = samplerStateOf(type);
    if (sampler != 0)
        return m_device->SetSamplerState(stage, sampler, value);
    // The cast keeps the number, so states that are not moved to a sampler must have equal values
    // in both enumerations.
    return m_device->SetTextureStageState(stage, static_cast<d3d::D3DTEXTURESTAGESTATETYPE>(type), value);
}

DWORD CSoftDevice8::getTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) const
{
    // Reading takes the same route as SetTextureStageState, so a value is looked up where it was
    // stored. The inner device answers 0 for a stage out of range.
    const d3d::D3DSAMPLERSTATETYPE sampler = samplerStateOf(type);
    if (sampler != 0)
        return m_device->getSamplerState(stage, sampler);
    return m_device->getTextureStageState(stage, static_cast<d3d::D3DTEXTURESTAGESTATETYPE>(type));
}

HRESULT CSoftDevice8::SetVertexShader(DWORD handle)
{
    // A shader made here draws as the fixed function with the format last set; any other handle
    // is a vertex format.
    if (m_shaders.count(handle) != 0 && (handle & 0x80000000u) != 0)
    {
        // The inner device is not told: its vertex format stays as the last successful SetFVF left
        // it.
        m_vertexShader = handle;
        return D3D_OK;
    }
    // Pixel shader handles share the set but lack the high bit, so they come here as well. Handle
    // 2 may be a pixel shader made here, yet as an argument of this method it means the format
    // D3DFVF_XYZ.
    const HRESULT result = m_device->SetFVF(handle);
    // A refused format leaves the handle last accepted in place.
    if (d3d::SUCCEEDED(result))
        m_vertexShader = handle;
    return result;
}

HRESULT CSoftDevice8::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                                      UINT stride)
{
    return m_device->DrawPrimitiveUP(type, primitiveCount, vertices, stride);
}

HRESULT CSoftDevice8::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                             UINT primitiveCount, const void* indices, D3DFORMAT indexFormat,
                                             const void* vertices, UINT stride)
{
    return m_device->DrawIndexedPrimitiveUP(type, minIndex, vertexCount, primitiveCount, indices, indexFormat,
                                            vertices, stride);
}

HRESULT CSoftDevice8::CreateVertexShader(const DWORD* declaration, const DWORD* code, DWORD* handle,
                                         DWORD usage)
{
    (void)usage;
    // Zeroed before the checks, so that a failing call leaves no stale handle behind.
    if (handle != nullptr)
        *handle = 0;
    // The declaration and the code are tested for null only; their contents are not read.
    if (!softDirect3D8Settings().makesShaders || declaration == nullptr || code == nullptr ||
        handle == nullptr)
        return D3DERR_INVALIDCALL;
    *handle = 0x80000000u | ++m_lastShader;
    // Vertex and pixel shaders draw on one counter. With a vertex shader made first, then a pixel
    // shader, then a vertex shader, the handles are 0x80000001, 2 and 0x80000003.
    m_shaders.insert(*handle);
    return D3D_OK;
}

HRESULT CSoftDevice8::DeleteVertexShader(DWORD handle)
{
    // The count of erased entries tells whether the handle was known, so deleting the same handle
    // twice fails the second time.
    return m_shaders.erase(handle) != 0 ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT CSoftDevice8::SetVertexShaderConstant(DWORD first, const void* data, DWORD count)
{
    // The inner device checks the pointer and keeps no constants, so this has no effect on
    // drawing.
    return m_device->SetVertexShaderConstantF(first, static_cast<const float*>(data), count);
}

HRESULT CSoftDevice8::CreatePixelShader(const DWORD* code, DWORD* handle)
{
    if (handle != nullptr)
        *handle = 0;
    if (!softDirect3D8Settings().makesShaders || code == nullptr || handle == nullptr)
        return D3DERR_INVALIDCALL;
    *handle = ++m_lastShader;
    // The handle is stored without the high bit, which is how SetPixelShader tells it from a
    // vertex shader.
    m_shaders.insert(*handle);
    return D3D_OK;
}

HRESULT CSoftDevice8::SetPixelShader(DWORD handle)
{
    // No pixel shader, or one made here, which draws as the fixed function.
    if (handle != 0 && (m_shaders.count(handle) == 0 || (handle & 0x80000000u) != 0))
        return D3DERR_INVALIDCALL;
    // The inner device gets null for 0 and for a known handle alike, and the handle is not
    // remembered. A vertex shader handle such as 0x80000001 was refused above although it is in
    // the set.
    return m_device->SetPixelShader(nullptr);
}

HRESULT CSoftDevice8::DeletePixelShader(DWORD handle)
{
    return m_shaders.erase(handle) != 0 ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT CSoftDevice8::SetPixelShaderConstant(DWORD first, const void* data, DWORD count)
{
    return m_device->SetPixelShaderConstantF(first, static_cast<const float*>(data), count);
}

} // namespace krv::platform::d3d8
