#pragma once

#include "engine/platform/d3d/D3D8Types.h"
#include "engine/platform/d3d/D3DX9Types.h"
#include "engine/platform/d3d/SoftObject.h"

namespace krv::platform::d3d
{
class IDirect3D9;
} // namespace krv::platform::d3d

namespace krv::platform::d3d8
{

// What the Direct3D 8 view of the software device reports beyond the settings of the Direct3D 9
// object (softDirect3D9Settings), which it shares. Tests change them and put them back.
struct SSoftDirect3D8Settings
{
    // The device reports D3DCAPS_READ_SCANLINE.
    bool readsScanLine = true;
    // The raster status never shows the vertical blank (a display whose blank never comes).
    bool vblankNeverComes = false;
    // GetRasterStatus fails.
    bool rasterStatusFails = false;
    // CreateVertexShader and CreatePixelShader hand out handles, for tests of what a driver does
    // with shaders; the shaders draw as the fixed function does.
    bool makesShaders = false;
    // An assembler standing in for the missing one (D3DXAssembleShader), for tests; null: none.
    HRESULT(*assembler)
    (const char* text, UINT length, d3d::ID3DXBuffer** code, d3d::ID3DXBuffer** errors) = nullptr;
};

SSoftDirect3D8Settings& softDirect3D8Settings();

// The Direct3D 8 object of the software device: the Direct3D 9 object's adapter seen through the
// Direct3D 8 interfaces, and devices that are views of software Direct3D 9 devices.
class CSoftDirect3D8 : public d3d::CSoftObject<IDirect3D8>
{
public:
    CSoftDirect3D8();

    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER8* identifier) override;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override;
    HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat, BOOL windowed,
                                       D3DMULTISAMPLE_TYPE multiSample) override;
    HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                   D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, void* focusWindow, DWORD behaviourFlags,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) override;

private:
    ~CSoftDirect3D8() override;

    d3d::IDirect3D9* m_inner;
};

// The entry point: a new object for SDK version 120, null for any other.
IDirect3D8* softDirect3DCreate8(UINT sdkVersion);

// Both ways between the presentation parameters of the two interfaces.
d3d::D3DPRESENT_PARAMETERS toPresent9(const D3DPRESENT_PARAMETERS& parameters);
void fromPresent9(const d3d::D3DPRESENT_PARAMETERS& filled, D3DPRESENT_PARAMETERS& parameters);

} // namespace krv::platform::d3d8
