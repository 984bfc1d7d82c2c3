/*
 * Runs rendering on a Direct3D 8 device, covering points where that interface works in its own
 * way: sampler settings are texture stage states, a render target is bound together with its depth
 * surface, and clip planes do the work of a scissor rectangle. Creation goes from init through
 * loading the runtime to createDevice, which completes m_present before the device is made.
 * Resizing edits the same m_present and hands it to resetDevice. Both endScene and resetDevice
 * raise m_deviceLost when the device is lost.
 */
#include "engine/video/d3d/D3D8Driver.h"

#include <chrono>
#include <thread>

#include "engine/core/Logger.h"
#include "engine/video/SoftwareImage.h"
#include "engine/video/VideoParameters.h"
#include "engine/video/d3d/D3D8ProgramShader.h"
#include "engine/video/d3d/D3D8Texture.h"

namespace krv::video
{

using namespace platform::d3d8;
using platform::d3d::D3DADAPTER_DEFAULT;
using platform::d3d::D3DDEVTYPE_HAL;
using platform::d3d::D3DERR_DEVICELOST;
using platform::d3d::FAILED;
using platform::d3d::SUCCEEDED;

namespace
{

void logText(const char* text, s32 level)
{
    core::CLogger::instance()->log(text, level);
}

} // namespace

// Direct3D 9 sampler names are translated one by one, since version 8 numbers these states
// differently. D3DSAMP_ADDRESSU for stage 2, for example, ends as SetTextureStageState(2,
// D3DTSS_ADDRESSU, value).
void SD3D8Api::setSamplerState(Device* device, DWORD stage, platform::d3d::D3DSAMPLERSTATETYPE type,
                               DWORD value)
{
    D3DTEXTURESTAGESTATETYPE state;
    switch (type)
    {
        case platform::d3d::D3DSAMP_ADDRESSU:
            state = D3DTSS_ADDRESSU;
            break;
        case platform::d3d::D3DSAMP_ADDRESSV:
            state = D3DTSS_ADDRESSV;
            break;
        case platform::d3d::D3DSAMP_MAGFILTER:
            state = D3DTSS_MAGFILTER;
            break;
        case platform::d3d::D3DSAMP_MINFILTER:
            state = D3DTSS_MINFILTER;
            break;
        case platform::d3d::D3DSAMP_MIPFILTER:
            state = D3DTSS_MIPFILTER;
            break;
        case platform::d3d::D3DSAMP_MIPMAPLODBIAS:
            state = D3DTSS_MIPMAPLODBIAS;
            break;
        case platform::d3d::D3DSAMP_MAXANISOTROPY:
            state = D3DTSS_MAXANISOTROPY;
            break;
        default:
            // A type without a case leaves the device as it was, and the caller is not told.
            return;
    }
    device->SetTextureStageState(stage, state, value);
}

bool CD3D8Driver::init(const SVideoParameters& parameters)
{
    readParameters(parameters);
    // m_direct3D is used right below without a null test, so a failed load has to stop here.
    if (!loadRuntime())
        return false;
    D3DADAPTER_IDENTIFIER8 identifier;
    if (SUCCEEDED(m_direct3D->GetAdapterIdentifier(D3DADAPTER_DEFAULT, D3DENUM_NO_WHQL_LEVEL, &identifier)))
        logAdapter(identifier.Description, identifier.Driver, identifier.DriverVersion);
    return createDevice(parameters);
}

bool CD3D8Driver::createDevice(const SVideoParameters& parameters)
{
    D3DDISPLAYMODE mode;
    if (FAILED(m_direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode)))
    {
        logText("Error: Could not get Adapter Display mode.", core::LogError);
        return false;
    }
    // Comes before the steps below, which overwrite single fields of m_present and read its
    // BackBufferFormat.
    fillPresentParameters(parameters, mode.Format);
    // The presentation interval is full screen's; windowed, the driver waits for the blank itself.
    if (m_fullscreen)
        m_present.FullScreen_PresentationInterval =
            m_vsync ? platform::d3d::D3DPRESENT_INTERVAL_ONE : platform::d3d::D3DPRESENT_INTERVAL_IMMEDIATE;
    else
        m_windowedVsync = m_vsync;

    if (m_antiAlias > 1)
    {
        if (m_antiAlias > 16)
            m_antiAlias = 16;
        // Counts down to the first sample count the adapter accepts. A request for 6 on hardware
        // that offers 4 and 2 tries 6, 5 and 4, then stops with m_antiAlias at 4.
        while (m_antiAlias > 1)
        {
            if (SUCCEEDED(m_direct3D->CheckDeviceMultiSampleType(
                    D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_present.BackBufferFormat, m_fullscreen ? 0 : 1,
                    static_cast<platform::d3d::D3DMULTISAMPLE_TYPE>(m_antiAlias))))
            {
                m_present.MultiSampleType = static_cast<platform::d3d::D3DMULTISAMPLE_TYPE>(m_antiAlias);
                break;
            }
            --m_antiAlias;
        }
        // A successful check breaks out with at least 2, so 1 here means that every count was
        // refused and MultiSampleType was not touched by the loop.
        if (m_antiAlias == 1)
            logText("Anti aliasing disabled because hardware/driver lacks necessary caps.", core::LogWarning);
    }

    if (!chooseDepthStencilFormat())
        return false;
    if (!createDeviceWithFallbacks(parameters.WindowHandle) || m_device == nullptr)
    {
        // Other methods read a null m_device as having no device, so a failed creation must leave
        // it null.
        m_device = nullptr;
        logText("Was not able to create Direct3D8 device.", core::LogError);
        return false;
    }
    setUpDevice(parameters.WindowHandle);
    begin3DMode();
    // The adapter's limit, but at most 16: a limit of 8 gives 8.
    const DWORD anisotropy = m_caps.MaxAnisotropy < 16 ? m_caps.MaxAnisotropy : 16;
    for (DWORD stage = 0; stage < 4; ++stage)
        m_device->SetTextureStageState(stage, D3DTSS_MAXANISOTROPY, anisotropy);
    return true;
}

// The requested colour format is ignored; the texture is made from the size and the driver alone.
ITexture* CD3D8Driver::addRenderTarget(const core::CDimension2d& size, s32 colorFormat)
{
    (void)colorFormat;
    return new CD3D8Texture(size, this);
}

s32 CD3D8Driver::addAssemblyMaterial(const char* vertexProgram, const char* pixelProgram,
                                     IShaderConstantCallback* callback, s32 baseMaterial, s32 userData)
{
    // Tested before the shader is allocated, so this early exit leaves nothing to free.
    if (m_device == nullptr)
        return -1;
    auto* shader = new CD3D8ProgramShader(this, callback, getMaterialShader(baseMaterial), userData);
    return registerProgramMaterial(shader, shader->create(vertexProgram, pixelProgram));
}

// Direct3D 8 sets colour target and depth surface in one call, and a null depth would unbind the
// current one. The bound depth surface is therefore fetched and passed back in. Fetching adds a
// reference, which is released afterwards whether or not the call succeeded.
HRESULT SD3D8Api::setRenderTarget(Device* device, Surface* surface)
{
    IDirect3DSurface8* depth = nullptr;
    if (FAILED(device->GetDepthStencilSurface(&depth)))
        depth = nullptr;
    const HRESULT result = device->SetRenderTarget(surface, depth);
    if (depth)
        depth->Release();
    return result;
}

void CD3D8Driver::waitForVerticalBlank()
{
    // A display whose blank never comes (or a status that never changes) must not hold the frame
    // for ever: after the limit the frame is presented anyway.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(VBLANK_WAIT_LIMIT_MS);
    D3DRASTER_STATUS status;
    // A failing status query also ends the wait, and yielding lets other threads run between
    // polls.
    while (SUCCEEDED(m_device->GetRasterStatus(&status)) && !status.InVBlank &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
}

bool CD3D8Driver::endScene()
{
    CNullVideoDriver::endScene();
    if (m_device == nullptr)
        return false;
    if (FAILED(m_device->EndScene()))
    {
        logText("DIRECT3D8 end scene failed.", core::LogWarning);
        return false;
    }
    // Polling works only on devices that can report the scan line; others present without waiting.
    if (m_windowedVsync && (m_caps.Caps & D3DCAPS_READ_SCANLINE))
        waitForVerticalBlank();
    RECT source;
    const HRESULT result = m_device->Present(presentSource(source), nullptr, m_presentWindow, nullptr);
    if (SUCCEEDED(result))
        return true;
    if (result == D3DERR_DEVICELOST)
    {
        // Only a lost device raises the flag; other present failures are logged and also return
        // false.
        m_deviceLost = true;
        logText("DIRECT3D8 device lost.", core::LogWarning);
    }
    else
        logText("DIRECT3D8 present failed.", core::LogWarning);
    return false;
}

bool CD3D8Driver::resetDevice()
{
    logText("Resetting D3D8 device.", core::LogInfo);
    if (m_device == nullptr)
        return false;
    const HRESULT result = m_device->Reset(&m_present);
    if (FAILED(result))
    {
        if (result == D3DERR_DEVICELOST)
        {
            m_deviceLost = true;
            logText("Resetting failed due to device lost.", core::LogWarning);
        }
        else
            logText("Resetting failed.", core::LogWarning);
        return false;
    }
    // Reset wipes the device's render states and bindings, so they have to be set again before
    // anything is drawn.
    restoreAfterReset();
    return true;
}

void CD3D8Driver::onScreenResize(const core::CDimension2d& size)
{
    if (m_device == nullptr)
        return;
    CNullVideoDriver::onScreenResize(size);
    // The back buffer takes the new size, as the 9 driver's does; the old one would be drawn for
    // the new screen and presented cut or misplaced.
    m_present.BackBufferWidth = static_cast<UINT>(size.width);
    m_present.BackBufferHeight = static_cast<UINT>(size.height);
    resetDevice();
}

// Copies the whole screen, which is why the surface takes the display mode's size; GetFrontBuffer
// delivers A8R8G8B8 whatever the mode's format. The caller owns the returned surface and must
// release it; null means failure, with nothing left to release.
IDirect3DSurface8* SD3D8Api::readFrontBuffer(Device* device, const D3DDISPLAYMODE& mode)
{
    IDirect3DSurface8* surface = nullptr;
    if (FAILED(device->CreateImageSurface(mode.Width, mode.Height, platform::d3d::D3DFMT_A8R8G8B8, &surface)))
        return nullptr;
    if (FAILED(device->GetFrontBuffer(surface)))
    {
        surface->Release();
        return nullptr;
    }
    return surface;
}

// Only stores the area. The planes are computed in setScissorEnabled, so a new area takes effect
// at the next call that enables scissoring.
void CD3D8Driver::setScissorRect(const core::CRect<s32>& area)
{
    m_scissor = area;
}

// Takes over user clip planes 0 to 3: enabling overwrites what was set there, and disabling
// switches all four off.
void CD3D8Driver::setScissorEnabled(bool enable)
{
    if (!enable)
    {
        for (u32 i = 0; i < 4; ++i)
            setClipPlaneEnabled(i, false);
        return;
    }
    // Each plane keeps the side its normal points to: y >= y1, x <= x2, y <= y2, x >= x1.
    struct SEdge
    {
        f32 nx, ny;
        s32 x, y;
    };
    const SEdge edges[4] = {{0.0f, 1.0f, m_scissor.x1, m_scissor.y1},
                            {-1.0f, 0.0f, m_scissor.x2, m_scissor.y2},
                            {0.0f, -1.0f, m_scissor.x2, m_scissor.y2},
                            {1.0f, 0.0f, m_scissor.x1, m_scissor.y1}};
    for (u32 i = 0; i < 4; ++i)
    {
        SPlane plane;
        plane.a = edges[i].nx;
        plane.b = edges[i].ny;
        plane.c = 0.0f;
        // Puts the edge's point on the plane. For x2 = 300 the normal is (-1, 0), so d = 300 and
        // -x + 300 >= 0 keeps x up to 300.
        plane.d = -(edges[i].nx * static_cast<f32>(edges[i].x) + edges[i].ny * static_cast<f32>(edges[i].y));
        setClipPlane(i, plane, true);
    }
}

// The count is in registers of four floats: start 4 with count 2 reads eight floats into registers
// 4 and 5.
void CD3D8Driver::setVertexShaderConstant(const f32* data, s32 startRegister, s32 count)
{
    if (data && m_device)
        m_device->SetVertexShaderConstant(static_cast<DWORD>(startRegister), data, static_cast<DWORD>(count));
}

// Setting by name always fails here; callers have to use the overload that takes a register
// number.
bool CD3D8Driver::setVertexShaderConstant(const char*, const f32*, s32)
{
    logText("Cannot set constant, no HLSL supported in D3D8", core::LogInfo);
    return false;
}

// Counts registers of four floats, as the vertex form does; null data or no device makes it a
// no-op.
void CD3D8Driver::setPixelShaderConstant(const f32* data, s32 startRegister, s32 count)
{
    if (data && m_device)
        m_device->SetPixelShaderConstant(static_cast<DWORD>(startRegister), data, static_cast<DWORD>(count));
}

bool CD3D8Driver::setPixelShaderConstant(const char*, const f32*, s32)
{
    logText("Cannot set constant, no HLSL supported in D3D8", core::LogInfo);
    return false;
}

void CD3D8Driver::drawImage2D(ITexture* texture, const core::CRect<s32>& destRect,
                              const core::CRect<s32>& sourceRect, const core::CRect<s32>* clipRect,
                              const core::CColor* colours, bool useAlphaChannel)
{
    // The current material draws the image: there is no alpha-channel choice of its own. The
    // clip rectangle cuts the quad itself, the device having no scissor rectangle.
    (void)useAlphaChannel;
    SImageQuad quad;
    if (texture == nullptr || m_device == nullptr ||
        !makeImageQuad(texture, destRect, sourceRect, colours, clipRect, quad))
        return;
    if (!begin2DMode())
        return;
    // The corners are in clip space already: the 2-D mode's pixel projection would move them,
    // so identity transforms stand in until the next 2-D mode entry puts it back.
    m_device->SetTransform(platform::d3d::D3DTS_VIEW, &identity());
    m_device->SetTransform(platform::d3d::D3DTS_WORLD, &identity());
    m_device->SetTransform(platform::d3d::D3DTS_PROJECTION, &identity());
    // Marks the device's transforms as differing from the mode's own, so that the next mode entry
    // sends them again.
    m_transformationChanged = 1;
    bindTexture(0, texture);
    setVertexType(EVT_NORMAL);
    drawImageQuad(quad.positions, quad.colours, quad.uvs);
    // The world matrix goes back at once, while view and projection stay identity until that
    // entry.
    setTransformOnDevice(platform::d3d::D3DTS_WORLD, m_matrices[ETS_WORLD]);
}

} // namespace krv::video
