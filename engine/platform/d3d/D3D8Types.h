/*
 * Gives the Direct3D 8 driver its own vocabulary in the d3d8 namespace, built on the Direct3D 9
 * one. The using declarations bring in type names only, so enumerators and result codes, such as
 * d3d::D3DFMT_UNKNOWN, still need the d3d prefix. Control runs from IDirect3D8, which creates an
 * IDirect3DDevice8, to the surfaces and textures that device hands out. Those are reference
 * counted objects, while shaders are plain DWORD handles ended by a delete call.
 * D3DPRESENT_PARAMETERS and D3DSURFACE_DESC differ in their fields from their d3d namesakes, so
 * never cast one to the other.
 */
#pragma once

// The Direct3D 8 types, constants and interfaces the Direct3D 8 driver calls, declared for our own
// software device (CSoftDevice8). Where Direct3D 8 shares a type or a value with Direct3D 9 the
// declaration of D3D9Types.h serves; only what differs is declared here.

#include "engine/platform/d3d/D3D9Types.h"

namespace krv::platform::d3d8
{

using d3d::BOOL;
using d3d::D3DBACKBUFFER_TYPE;
using d3d::D3DCOLOR;
using d3d::D3DDEVTYPE;
using d3d::D3DDISPLAYMODE;
using d3d::D3DFORMAT;
using d3d::D3DLOCKED_RECT;
using d3d::D3DMATRIX;
using d3d::D3DMULTISAMPLE_TYPE;
using d3d::D3DPOOL;
using d3d::D3DPRIMITIVETYPE;
using d3d::D3DRECT;
using d3d::D3DRENDERSTATETYPE;
using d3d::D3DRESOURCETYPE;
using d3d::D3DSWAPEFFECT;
using d3d::D3DTRANSFORMSTATETYPE;
using d3d::DWORD;
using d3d::HRESULT;
using d3d::IUnknown;
using d3d::RECT;
using d3d::UINT;

// Not the value of d3d::D3D_SDK_VERSION, which is 32. The namespaces keep the two apart, so code
// that sees both must qualify the name.
constexpr UINT D3D_SDK_VERSION = 120;
constexpr DWORD D3DENUM_NO_WHQL_LEVEL = 2;
// The device can tell where the scan is (GetRasterStatus).
constexpr DWORD D3DCAPS_READ_SCANLINE = 0x00020000;

// The stage states; the addressing, filtering and anisotropy settings are stage states here.
enum D3DTEXTURESTAGESTATETYPE : DWORD
{
    D3DTSS_COLOROP = 1,
    D3DTSS_COLORARG1 = 2,
    D3DTSS_COLORARG2 = 3,
    D3DTSS_ALPHAOP = 4,
    D3DTSS_ALPHAARG1 = 5,
    D3DTSS_ALPHAARG2 = 6,
    D3DTSS_TEXCOORDINDEX = 11,
    // The addressing and filter states do not map to D3DSAMPLERSTATETYPE by one fixed offset:
    // ADDRESSU is 13 here and 1 there, MAGFILTER 16 and 5, ADDRESSW 25 and 3. Convert them by
    // name, not by arithmetic.
    D3DTSS_ADDRESSU = 13,
    D3DTSS_ADDRESSV = 14,
    D3DTSS_BORDERCOLOR = 15,
    D3DTSS_MAGFILTER = 16,
    D3DTSS_MINFILTER = 17,
    D3DTSS_MIPFILTER = 18,
    D3DTSS_MIPMAPLODBIAS = 19,
    D3DTSS_MAXMIPLEVEL = 20,
    D3DTSS_MAXANISOTROPY = 21,
    D3DTSS_TEXTURETRANSFORMFLAGS = 24,
    D3DTSS_ADDRESSW = 25,
};

// Vertex shader declaration tokens: stream selection, one register of a type, the end.
enum D3DVSDT_TYPE : DWORD
{
    // vsdRegister shifts these into the token from bit 16 up, so the numbers are part of the
    // declaration's encoding.
    D3DVSDT_FLOAT2 = 1,
    D3DVSDT_FLOAT3 = 2,
    D3DVSDT_D3DCOLOR = 4,
};
// Its top three bits hold 7, where vsdStream puts 1 and vsdRegister 2, so neither yields it for
// arguments in range. CreateVertexShader gets no length, so a declaration must finish with this
// token.
constexpr DWORD D3DVSD_END = 0xFFFFFFFFu;
constexpr DWORD vsdStream(DWORD stream)
{
    // Token kind 1 sits in the top three bits. The stream number is merged unchecked and must stay
    // below them; stream 0 gives 0x20000000.
    return (1u << 29) | stream;
}
constexpr DWORD vsdRegister(DWORD reg, D3DVSDT_TYPE type)
{
    // Kind 2 on top, the data type from bit 16, the register at the bottom. Register 3 as
    // D3DVSDT_D3DCOLOR gives 0x40000000 | 0x40000 | 3 = 0x40040003. A register of 0x10000 or more
    // would spill into the type.
    return (2u << 29) | (static_cast<DWORD>(type) << 16) | reg;
}

// ScanLine tells a position in the picture only while InVBlank is zero. Check
// D3DCAPS_READ_SCANLINE in D3DCAPS8::Caps before relying on it.
struct D3DRASTER_STATUS
{
    BOOL InVBlank = 0;
    UINT ScanLine = 0;
};

using D3DVIEWPORT8 = d3d::D3DVIEWPORT9;
using D3DMATERIAL8 = d3d::D3DMATERIAL9;
using D3DLIGHT8 = d3d::D3DLIGHT9;

// Unlike D3DADAPTER_IDENTIFIER9 it has no DeviceName, so the two cannot share one copy routine
// based on layout.
struct D3DADAPTER_IDENTIFIER8
{
    char Driver[512] = {};
    char Description[512] = {};
    std::int64_t DriverVersion = 0; // high part in the upper 32 bits
    DWORD VendorId = 0;
    DWORD DeviceId = 0;
    DWORD SubSysId = 0;
    DWORD Revision = 0;
};

// No multisample quality; the presentation interval applies to full screen only.
struct D3DPRESENT_PARAMETERS
{
    UINT BackBufferWidth = 0;
    UINT BackBufferHeight = 0;
    D3DFORMAT BackBufferFormat = d3d::D3DFMT_UNKNOWN;
    UINT BackBufferCount = 0;
    D3DMULTISAMPLE_TYPE MultiSampleType = d3d::D3DMULTISAMPLE_NONE;
    D3DSWAPEFFECT SwapEffect = d3d::D3DSWAPEFFECT_DISCARD;
    void* hDeviceWindow = nullptr;
    BOOL Windowed = 0;
    BOOL EnableAutoDepthStencil = 0;
    D3DFORMAT AutoDepthStencilFormat = d3d::D3DFMT_UNKNOWN;
    DWORD Flags = 0;
    UINT FullScreen_RefreshRateInHz = 0;
    UINT FullScreen_PresentationInterval = 0;
};

// Has the Caps word that D3DCAPS9 lacks here, and no count of simultaneous render targets. A
// capability word left at zero has no bits set, so an unfilled field claims no feature.
struct D3DCAPS8
{
    D3DDEVTYPE DeviceType = d3d::D3DDEVTYPE_HAL;
    UINT AdapterOrdinal = 0;
    DWORD Caps = 0;
    DWORD DevCaps = 0;
    DWORD PrimitiveMiscCaps = 0;
    DWORD RasterCaps = 0;
    DWORD TextureCaps = 0;
    DWORD TextureFilterCaps = 0;
    DWORD StencilCaps = 0;
    DWORD MaxTextureWidth = 0;
    DWORD MaxTextureHeight = 0;
    DWORD MaxAnisotropy = 0;
    DWORD MaxTextureBlendStages = 0;
    DWORD MaxSimultaneousTextures = 0;
    DWORD MaxActiveLights = 0;
    DWORD MaxUserClipPlanes = 0;
    DWORD MaxPrimitiveCount = 0;
    DWORD MaxVertexIndex = 0;
    float MaxPointSize = 0.0f;
    DWORD VertexShaderVersion = 0;
    DWORD PixelShaderVersion = 0;
};

// Carries a Size where the Direct3D 9 description carries MultiSampleQuality, and in another
// position, so copy between them field by field.
struct D3DSURFACE_DESC
{
    D3DFORMAT Format = d3d::D3DFMT_UNKNOWN;
    D3DRESOURCETYPE Type = d3d::D3DRTYPE_SURFACE;
    DWORD Usage = 0;
    D3DPOOL Pool = d3d::D3DPOOL_DEFAULT;
    UINT Size = 0;
    D3DMULTISAMPLE_TYPE MultiSampleType = d3d::D3DMULTISAMPLE_NONE;
    UINT Width = 0;
    UINT Height = 0;
};

struct POINT
{
    std::int32_t x = 0;
    std::int32_t y = 0;
};

class IDirect3DSurface8 : public IUnknown
{
public:
    virtual HRESULT GetDesc(D3DSURFACE_DESC* desc) = 0;
    // Pair each successful lock with UnlockRect; pBits is only good in between. By Direct3D's
    // convention a null rect means the whole surface.
    virtual HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
    virtual HRESULT UnlockRect() = 0;
};

class IDirect3DBaseTexture8 : public IUnknown
{
};

// Level 0 is the largest image, and valid levels run from 0 to GetLevelCount() - 1. LockRect here
// reaches a level directly, without the extra surface reference that GetSurfaceLevel hands out.
class IDirect3DTexture8 : public IDirect3DBaseTexture8
{
public:
    virtual DWORD GetLevelCount() = 0;
    virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) = 0;
    // The surface carries a reference of its own.
    virtual HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) = 0;
    virtual HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
    virtual HRESULT UnlockRect(UINT level) = 0;
};

class IDirect3DDevice8 : public IUnknown
{
public:
    virtual HRESULT TestCooperativeLevel() = 0;
    virtual HRESULT GetDeviceCaps(D3DCAPS8* caps) = 0;
    virtual HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) = 0;
    // Direct3D requires resources in D3DPOOL_DEFAULT to be released before this call and made
    // again afterwards. Device state has to be set again too.
    virtual HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) = 0;
    virtual HRESULT Present(const RECT* sourceRect, const RECT* destRect, void* overrideWindow,
                            const void* dirtyRegion) = 0;
    virtual HRESULT GetRasterStatus(D3DRASTER_STATUS* status) = 0;
    // As with the other surface getters, the caller receives a counted reference and must Release
    // it, or the surface outlives its use and can block a Reset.
    virtual HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface) = 0;
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    virtual HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z,
                          DWORD stencil) = 0;
    // Takes no pool, unlike CreateOffscreenPlainSurface in Direct3D 9; image surfaces live in
    // system memory.
    virtual HRESULT CreateImageSurface(UINT width, UINT height, D3DFORMAT format,
                                       IDirect3DSurface8** surface) = 0;
    // Copies the front buffer, as A8R8G8B8, into the image surface.
    virtual HRESULT GetFrontBuffer(IDirect3DSurface8* surface) = 0;
    virtual HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                  D3DPOOL pool, IDirect3DTexture8** texture) = 0;
    virtual HRESULT GetRenderTarget(IDirect3DSurface8** surface) = 0;
    // Colour and depth targets are set together, so a caller changing only one must pass the other
    // as well. Save both with the getters before switching, and release them after restoring.
    virtual HRESULT SetRenderTarget(IDirect3DSurface8* renderTarget, IDirect3DSurface8* depthStencil) = 0;
    virtual HRESULT GetDepthStencilSurface(IDirect3DSurface8** surface) = 0;
    // Copies rectangles of one surface to points of another; no rectangles copies the whole surface.
    virtual HRESULT CopyRects(IDirect3DSurface8* source, const RECT* rects, UINT count,
                              IDirect3DSurface8* destination, const POINT* points) = 0;

    virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
    virtual HRESULT SetViewport(const D3DVIEWPORT8* viewport) = 0;
    virtual HRESULT SetMaterial(const D3DMATERIAL8* material) = 0;
    virtual HRESULT SetLight(DWORD index, const D3DLIGHT8* light) = 0;
    virtual HRESULT LightEnable(DWORD index, BOOL enable) = 0;
    virtual HRESULT SetClipPlane(DWORD index, const float* plane) = 0;
    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
    virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) = 0;
    virtual HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) = 0;
    virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) = 0;
    // A flexible vertex format or the handle of a vertex shader made by CreateVertexShader.
    virtual HRESULT SetVertexShader(DWORD handle) = 0;
    virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                                    UINT stride) = 0;
    // The count is of primitives, not indices: two triangles read 6 indices as a list but 4 as a
    // strip. The index width comes from indexFormat, and stride is in bytes.
    virtual HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                           UINT primitiveCount, const void* indices, D3DFORMAT indexFormat,
                                           const void* vertices, UINT stride) = 0;
    // The result is a number, not an object, so it has no Release; DeleteVertexShader ends its
    // life. The declaration is built from vsdStream and vsdRegister tokens.
    virtual HRESULT CreateVertexShader(const DWORD* declaration, const DWORD* code, DWORD* handle,
                                       DWORD usage) = 0;
    virtual HRESULT DeleteVertexShader(DWORD handle) = 0;
    // Both first and count are in registers of four floats, so a count of 2 reads 32 bytes from
    // data.
    virtual HRESULT SetVertexShaderConstant(DWORD first, const void* data, DWORD count) = 0;
    virtual HRESULT CreatePixelShader(const DWORD* code, DWORD* handle) = 0;
    virtual HRESULT SetPixelShader(DWORD handle) = 0;
    virtual HRESULT DeletePixelShader(DWORD handle) = 0;
    virtual HRESULT SetPixelShaderConstant(DWORD first, const void* data, DWORD count) = 0;
};

class IDirect3D8 : public IUnknown
{
public:
    virtual HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER8* identifier) = 0;
    virtual HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) = 0;
    virtual HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                      D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) = 0;
    // Answers through the result code alone; there is no quality output as in Direct3D 9.
    virtual HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat,
                                               BOOL windowed, D3DMULTISAMPLE_TYPE multiSample) = 0;
    virtual HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                           D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) = 0;
    virtual HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, void* focusWindow, DWORD behaviourFlags,
                                 D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) = 0;
};

using PFN_Direct3DCreate8 = IDirect3D8* (*)(UINT sdkVersion);

} // namespace krv::platform::d3d8
