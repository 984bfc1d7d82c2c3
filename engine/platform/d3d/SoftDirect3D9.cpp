/*
 * Stands in for a Direct3D 9 adapter that renders in software: it describes one adapter, number 0,
 * answers capability questions and creates devices. The answers come largely from a shared
 * settings object that is read again at each call, so a change shows in the next query.
 * CreateDevice completes the caller's presentation parameters, taking missing sizes from the
 * window, before it builds the device from them.
 */
#include "engine/platform/d3d/SoftDirect3D9.h"

#include <algorithm>
#include <cstdio>

#include "engine/platform/SdlVideo.h"
#include "engine/platform/d3d/SoftDevice9.h"
#include "engine/platform/d3d/SoftSurface9.h"

namespace krv::platform::d3d
{

// The one settings object of the process, created on first use and handed out by reference, so
// callers can alter it.
SSoftDirect3D9Settings& softDirect3D9Settings()
{
    static SSoftDirect3D9Settings settings;
    return settings;
}

D3DDISPLAYMODE softDisplayMode()
{
    // These values hold when there is no video or no usable desktop size. The refresh rate and
    // format stay at 60 and X8R8G8B8 even when the desktop supplies the size.
    D3DDISPLAYMODE mode;
    mode.Width = 1024;
    mode.Height = 768;
    mode.RefreshRate = 60;
    mode.Format = D3DFMT_X8R8G8B8;
    SDisplayMode desktop;
    if (isVideoAvailable() && getDesktopDisplayMode(desktop) && desktop.width > 0 && desktop.height > 0)
    {
        mode.Width = static_cast<UINT>(desktop.width);
        mode.Height = static_cast<UINT>(desktop.height);
    }
    return mode;
}

// Fills in only the dimensions that are 0, and only for windowed parameters. With a client area of
// 800 by 500, a request of 0 by 600 becomes 800 by 600.
void takeWindowClientSize(D3DPRESENT_PARAMETERS& parameters, void* window)
{
    if (!parameters.Windowed || (parameters.BackBufferWidth != 0 && parameters.BackBufferHeight != 0))
        return;
    // A window that findByNativeId does not know leaves both at 0, which leads to the 640 by 480
    // fallback below.
    s32 width = 0;
    s32 height = 0;
    if (CWindow* known = CWindow::findByNativeId(reinterpret_cast<std::uintptr_t>(window)))
        known->getClientSize(width, height);
    if (parameters.BackBufferWidth == 0)
        parameters.BackBufferWidth = width > 0 ? static_cast<UINT>(width) : 640;
    if (parameters.BackBufferHeight == 0)
        parameters.BackBufferHeight = height > 0 ? static_cast<UINT>(height) : 480;
}

IDirect3D9* softDirect3DCreate9(UINT sdkVersion)
{
    if (sdkVersion != D3D_SDK_VERSION)
        return nullptr;
    return new CSoftDirect3D9();
}

HRESULT CSoftDirect3D9::GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier)
{
    (void)flags;
    const SSoftDirect3D9Settings& settings = softDirect3D9Settings();
    // Refused before anything is written, so a failed call leaves the caller's structure as it
    // was.
    if (adapter != 0 || identifier == nullptr || settings.identifierFails)
        return D3DERR_INVALIDCALL;
    *identifier = D3DADAPTER_IDENTIFIER9();
    std::snprintf(identifier->Driver, sizeof identifier->Driver, "%s", "krv software device");
    std::snprintf(identifier->Description, sizeof identifier->Description, "%s", "Software rasteriser");
    std::snprintf(identifier->DeviceName, sizeof identifier->DeviceName, "%s", "soft0");
    // Four 16-bit parts packed from the top down: 9, 0, 1, 0, which reads as version 9.0.1.0. The
    // casts are needed because shifting a 32-bit int by 32 or 48 bits is undefined.
    identifier->DriverVersion =
        (static_cast<std::int64_t>(9) << 48) | (static_cast<std::int64_t>(0) << 32) | (1 << 16) | 0;
    // Only the vendor comes from the settings; the device, subsystem and revision numbers keep the
    // values the structure was reset to.
    identifier->VendorId = settings.vendorId;
    return D3D_OK;
}

HRESULT CSoftDirect3D9::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode)
{
    if (adapter != 0 || mode == nullptr || softDirect3D9Settings().displayModeFails)
        return D3DERR_INVALIDCALL;
    *mode = softDisplayMode();
    return D3D_OK;
}

// The order of the tests matters, as the first that applies decides: depth usage, then the
// alpha-to-coverage code, then render target usage, then plain formats. The adapter format and
// resource type play no part.
HRESULT CSoftDirect3D9::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                          D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat)
{
    (void)adapterFormat;
    (void)resourceType;
    const SSoftDirect3D9Settings& settings = softDirect3D9Settings();
    if (adapter != 0 || type != D3DDEVTYPE_HAL)
        return D3DERR_INVALIDCALL;
    // Depth formats are judged by the settings list alone, so a format missing from it is refused
    // even if bytesPerPixelOf knows it.
    if (usage & D3DUSAGE_DEPTHSTENCIL)
    {
        const auto& formats = settings.depthFormats;
        return std::find(formats.begin(), formats.end(), checkFormat) != formats.end() ? D3D_OK
                                                                                       : D3DERR_NOTAVAILABLE;
    }
    // This code is a feature query dressed as a format. It has to come before the render target
    // test, which accepts two colour formats and would turn it down.
    if (checkFormat == static_cast<D3DFORMAT>(makeFourCC('A', 'T', 'O', 'C')))
        return settings.acceptsAlphaToCoverage ? D3D_OK : D3DERR_NOTAVAILABLE;
    if (usage & D3DUSAGE_RENDERTARGET)
        return (checkFormat == D3DFMT_A8R8G8B8 || checkFormat == D3DFMT_X8R8G8B8) ? D3D_OK
                                                                                  : D3DERR_NOTAVAILABLE;
    // Any other usage is accepted as long as the format has a nonzero pixel size.
    return bytesPerPixelOf(checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT CSoftDirect3D9::CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat,
                                                   BOOL windowed, D3DMULTISAMPLE_TYPE multiSample,
                                                   DWORD* qualityLevels)
{
    (void)surfaceFormat;
    (void)windowed;
    if (adapter != 0 || type != D3DDEVTYPE_HAL)
        return D3DERR_INVALIDCALL;
    // The enum value is compared as a sample count: with maxSamples at 4, a type of value 4 passes
    // and one of value 8 does not. No multisampling passes whatever the limit is.
    if (multiSample == D3DMULTISAMPLE_NONE ||
        static_cast<DWORD>(multiSample) <= softDirect3D9Settings().maxSamples)
    {
        // The pointer is optional; the Direct3D 8 object passes null.
        if (qualityLevels != nullptr)
            *qualityLevels = 1;
        return D3D_OK;
    }
    return D3DERR_NOTAVAILABLE;
}

HRESULT CSoftDirect3D9::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                               D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat)
{
    (void)adapterFormat;
    (void)renderTargetFormat;
    (void)depthStencilFormat;
    if (adapter != 0 || type != D3DDEVTYPE_HAL)
        return D3DERR_INVALIDCALL;
    // The formats are not compared; one setting answers for all combinations.
    return softDirect3D9Settings().depthStencilMatches ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT CSoftDirect3D9::CreateDevice(UINT adapter, D3DDEVTYPE type, void* focusWindow, DWORD behaviourFlags,
                                     D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device)
{
    if (device == nullptr)
        return D3DERR_INVALIDCALL;
    *device = nullptr;
    if (adapter != 0 || type != D3DDEVTYPE_HAL || parameters == nullptr)
        return D3DERR_INVALIDCALL;
    // Keeps just the vertex processing bits, so other behaviour flags cannot cause a refusal here.
    const DWORD processing =
        behaviourFlags & (D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING |
                          D3DCREATE_SOFTWARE_VERTEXPROCESSING);
    // At least one mode must be asked for, and none outside the accepted set. If only software
    // processing is accepted, a hardware request leaves its bit standing after the mask and is
    // refused.
    if (processing == 0 || (processing & ~softDirect3D9Settings().acceptedVertexProcessing) != 0)
        return D3DERR_NOTAVAILABLE;
    // Defaults are filled in on a copy, which is then written back so that the caller sees the
    // size, format and count the device was built with.
    D3DPRESENT_PARAMETERS filled = *parameters;
    // The device window takes precedence; the focus window is used only when none is given.
    void* window = filled.hDeviceWindow ? filled.hDeviceWindow : focusWindow;
    takeWindowClientSize(filled, window);
    if (filled.BackBufferFormat == D3DFMT_UNKNOWN)
        filled.BackBufferFormat = D3DFMT_X8R8G8B8;
    if (filled.BackBufferCount == 0)
        filled.BackBufferCount = 1;
    *parameters = filled;
    *device = new CSoftDevice9(this, focusWindow, behaviourFlags, filled);
    return D3D_OK;
}

} // namespace krv::platform::d3d
