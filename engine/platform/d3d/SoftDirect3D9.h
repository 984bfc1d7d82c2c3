#pragma once

#include <atomic>
#include <vector>

#include "engine/platform/d3d/D3D9Types.h"
#include "engine/platform/d3d/SoftObject.h"

namespace krv::platform::d3d
{

// What the software Direct3D 9 object reports and accepts. The defaults describe what the software
// device really does; tests change them to reach the driver's fallbacks, and put them back.
struct SSoftDirect3D9Settings
{
    DWORD vendorId = 0;
    bool identifierFails = false;
    bool displayModeFails = false;
    // Depth-stencil formats CheckDeviceFormat accepts.
    std::vector<D3DFORMAT> depthFormats = {D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D32, D3DFMT_D16};
    bool depthStencilMatches = true;
    // Highest multisample count accepted (the device draws one sample per pixel: none).
    DWORD maxSamples = 0;
    // Vertex-processing flags CreateDevice accepts.
    DWORD acceptedVertexProcessing = D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING |
                                     D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    // Whether the four-character format "ATOC" is accepted as a surface format.
    bool acceptsAlphaToCoverage = false;
    DWORD stencilCaps = 0xFF;
    // Mip maps: the rasteriser picks a level per primitive by its minification.
    DWORD textureCaps = D3DPTEXTURECAPS_MIPMAP;
    DWORD maxTextureSize = 4096;
    // Formats CreateTexture refuses (to reach the driver's format fallbacks).
    std::vector<D3DFORMAT> refusedTextureFormats;
};

// The settings every new object and device reads.
SSoftDirect3D9Settings& softDirect3D9Settings();

// The Direct3D 9 object of the software device: adapter 0 is the software rasteriser.
class CSoftDirect3D9 : public CSoftObject<IDirect3D9>
{
public:
    CSoftDirect3D9() = default;

    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) override;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override;
    HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat, BOOL windowed,
                                       D3DMULTISAMPLE_TYPE multiSample, DWORD* qualityLevels) override;
    HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                   D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, void* focusWindow, DWORD behaviourFlags,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) override;

private:
    ~CSoftDirect3D9() override = default;
};

// The entry point: a new object for SDK version 32, null for any other.
IDirect3D9* softDirect3DCreate9(UINT sdkVersion);

// The display mode the software adapter reports: the desktop's when a display exists, else a
// fixed 1024 x 768.
D3DDISPLAYMODE softDisplayMode();
// A windowed device given no back-buffer width or height takes the window's client size (640 by
// 480 without a known window) for each that is 0.
void takeWindowClientSize(D3DPRESENT_PARAMETERS& parameters, void* window);

} // namespace krv::platform::d3d
