/*
 * Serves the Direct3D 8 interface by forwarding its calls to an inner Direct3D 9 object, which
 * does the checking and decides the answers. Types the two interfaces share pass straight through;
 * the adapter identifier and the presentation parameters differ, so they are converted on the way
 * in or out. Device creation runs in order: convert the parameters, create the Direct3D 9 device,
 * copy back what it filled in, then wrap the device in a Direct3D 8 one.
 */
#include "engine/platform/d3d/SoftDirect3D8.h"

#include <cstring>

#include "engine/platform/d3d/SoftDevice8.h"
#include "engine/platform/d3d/SoftDevice9.h"
#include "engine/platform/d3d/SoftDirect3D9.h"

namespace krv::platform::d3d8
{

// One instance for the whole process, made on first use; the reference lets callers change it in
// place.
SSoftDirect3D8Settings& softDirect3D8Settings()
{
    static SSoftDirect3D8Settings settings;
    return settings;
}

IDirect3D8* softDirect3DCreate8(UINT sdkVersion)
{
    if (sdkVersion != D3D_SDK_VERSION)
        return nullptr;
    return new CSoftDirect3D8();
}

// The inner factory returns null for a version other than its own, so its own constant is passed
// here, not the Direct3D 8 number the caller gave. The other methods use m_inner without a null
// check and rely on this.
CSoftDirect3D8::CSoftDirect3D8() : m_inner(d3d::softDirect3DCreate9(d3d::D3D_SDK_VERSION)) {}

CSoftDirect3D8::~CSoftDirect3D8()
{
    // Gives back the reference obtained in the constructor.
    m_inner->Release();
}

d3d::D3DPRESENT_PARAMETERS toPresent9(const D3DPRESENT_PARAMETERS& parameters)
{
    d3d::D3DPRESENT_PARAMETERS out;
    out.BackBufferWidth = parameters.BackBufferWidth;
    out.BackBufferHeight = parameters.BackBufferHeight;
    out.BackBufferFormat = parameters.BackBufferFormat;
    out.BackBufferCount = parameters.BackBufferCount;
    out.MultiSampleType = parameters.MultiSampleType;
    out.SwapEffect = parameters.SwapEffect;
    out.hDeviceWindow = parameters.hDeviceWindow;
    out.Windowed = parameters.Windowed;
    out.EnableAutoDepthStencil = parameters.EnableAutoDepthStencil;
    out.AutoDepthStencilFormat = parameters.AutoDepthStencilFormat;
    out.Flags = parameters.Flags;
    out.FullScreen_RefreshRateInHz = parameters.FullScreen_RefreshRateInHz;
    // Direct3D 8 lets only full-screen devices choose an interval, so a windowed request becomes
    // 0, the default interval, whatever the caller's field holds.
    out.PresentationInterval = parameters.Windowed ? 0 : parameters.FullScreen_PresentationInterval;
    return out;
}

// Copies back just the four fields that the Direct3D 9 CreateDevice may fill in. The rest, such as
// the interval that toPresent9 may have replaced by 0, keep the caller's values.
void fromPresent9(const d3d::D3DPRESENT_PARAMETERS& filled, D3DPRESENT_PARAMETERS& parameters)
{
    parameters.BackBufferWidth = filled.BackBufferWidth;
    parameters.BackBufferHeight = filled.BackBufferHeight;
    parameters.BackBufferFormat = filled.BackBufferFormat;
    parameters.BackBufferCount = filled.BackBufferCount;
}

HRESULT CSoftDirect3D8::GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER8* identifier)
{
    if (identifier == nullptr)
        return d3d::D3DERR_INVALIDCALL;
    d3d::D3DADAPTER_IDENTIFIER9 inner;
    const HRESULT result = m_inner->GetAdapterIdentifier(adapter, flags, &inner);
    if (d3d::FAILED(result))
        return result;
    *identifier = D3DADAPTER_IDENTIFIER8();
    // The sizes are those of the destination arrays, so the Direct3D 9 arrays must be at least as
    // long.
    std::memcpy(identifier->Driver, inner.Driver, sizeof identifier->Driver);
    std::memcpy(identifier->Description, inner.Description, sizeof identifier->Description);
    identifier->DriverVersion = inner.DriverVersion;
    identifier->VendorId = inner.VendorId;
    identifier->DeviceId = inner.DeviceId;
    identifier->SubSysId = inner.SubSysId;
    identifier->Revision = inner.Revision;
    return d3d::D3D_OK;
}

HRESULT CSoftDirect3D8::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode)
{
    return m_inner->GetAdapterDisplayMode(adapter, mode);
}

HRESULT CSoftDirect3D8::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                          D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat)
{
    return m_inner->CheckDeviceFormat(adapter, type, adapterFormat, usage, resourceType, checkFormat);
}

HRESULT CSoftDirect3D8::CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat,
                                                   BOOL windowed, D3DMULTISAMPLE_TYPE multiSample)
{
    // Direct3D 8 has no quality levels; the inner method accepts null for them.
    return m_inner->CheckDeviceMultiSampleType(adapter, type, surfaceFormat, windowed, multiSample, nullptr);
}

HRESULT CSoftDirect3D8::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                               D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat)
{
    return m_inner->CheckDepthStencilMatch(adapter, type, adapterFormat, renderTargetFormat,
                                           depthStencilFormat);
}

HRESULT CSoftDirect3D8::CreateDevice(UINT adapter, D3DDEVTYPE type, void* focusWindow, DWORD behaviourFlags,
                                     D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device)
{
    if (device == nullptr)
        return d3d::D3DERR_INVALIDCALL;
    *device = nullptr;
    if (parameters == nullptr)
        return d3d::D3DERR_INVALIDCALL;
    // The inner call works on this copy, so the caller's parameters stay untouched if creation
    // fails.
    d3d::D3DPRESENT_PARAMETERS inner = toPresent9(*parameters);
    d3d::IDirect3DDevice9* created = nullptr;
    const HRESULT result =
        m_inner->CreateDevice(adapter, type, focusWindow, behaviourFlags, &inner, &created);
    if (d3d::FAILED(result))
        return result;
    // The cast is unchecked: it holds because the inner object's CreateDevice makes a
    // CSoftDevice9.
    fromPresent9(inner, *parameters);
    *device = new CSoftDevice8(static_cast<d3d::CSoftDevice9*>(created));
    return d3d::D3D_OK;
}

} // namespace krv::platform::d3d8
