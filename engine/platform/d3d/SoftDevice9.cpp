/*
 * Keeps the buffers and the drawing state of a software Direct3D 9 device and shows finished
 * frames in a window. The constructor and Reset run createBuffers and then setDefaultStates, in
 * that order, because the default viewport and scissor take their size from the render target.
 * State setters such as SetRenderState check their arguments, store the value and count the call
 * in m_stateCalls. Present copies the back buffer to the front buffer and hands that to the
 * window. After loseDevice it fails until TestCooperativeLevel has used up the lost checks and a
 * Reset has succeeded.
 */
#include "engine/platform/d3d/SoftDevice9.h"

#include <algorithm>
#include <cstring>

#include "engine/platform/SdlVideo.h"
#include "engine/platform/d3d/SoftDirect3D9.h"
#include "engine/platform/d3d/SoftSurface9.h"
#include "engine/platform/d3d/SoftTexture9.h"

namespace krv::platform::d3d
{

namespace
{

// The sixteen values start at zero, and indices 0, 5, 10 and 15 are the diagonal of the four by
// four matrix.
D3DMATRIX identity()
{
    D3DMATRIX m{};
    m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1.0f;
    return m;
}

// Render states are DWORDs, so those that hold a float carry its bit pattern: 1.0f is stored as
// 0x3F800000, not as 1. Copying the bytes avoids reading a float through a pointer of another
// type.
DWORD floatBits(float value)
{
    DWORD bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

CSoftDevice9::CSoftDevice9(IDirect3D9* direct3D, void* focusWindow, DWORD behaviourFlags,
                           const D3DPRESENT_PARAMETERS& parameters)
    : m_direct3D(direct3D), m_focusWindow(focusWindow), m_behaviourFlags(behaviourFlags),
      m_parameters(parameters)
{
    // The device holds a reference on the object that made it until its own destructor has
    // finished with it.
    m_direct3D->AddRef();
    // The list gets its full size here, once. setDefaultStates only resets the slots that exist,
    // and SetLight and LightEnable index up to MAX_LIGHTS without growing it.
    m_lights.resize(MAX_LIGHTS);
    createBuffers();
    setDefaultStates();
}

CSoftDevice9::~CSoftDevice9()
{
    // A texture that is still bound carries the reference SetTexture added, which ends here.
    for (IDirect3DBaseTexture9*& texture : m_textures)
    {
        if (texture)
            texture->Release();
        texture = nullptr;
    }
    // The render target has a reference of its own even when it is the back buffer, so both
    // releases are needed.
    if (m_renderTarget)
        m_renderTarget->Release();
    if (m_backBuffer)
        m_backBuffer->Release();
    if (m_frontBuffer)
        m_frontBuffer->Release();
    m_direct3D->Release();
}

// Makes the back and front buffers and the depth and stencil arrays from m_parameters, and makes
// the back buffer the render target. The old buffers are released and not deleted, so a surface
// the application still holds outlives a reset.
void CSoftDevice9::createBuffers()
{
    if (m_renderTarget)
        m_renderTarget->Release();
    if (m_backBuffer)
        m_backBuffer->Release();
    if (m_frontBuffer)
        m_frontBuffer->Release();
    // A size of 0 gives a buffer of one pixel, so that later code never meets an empty surface.
    const UINT width = std::max<UINT>(1, m_parameters.BackBufferWidth);
    const UINT height = std::max<UINT>(1, m_parameters.BackBufferHeight);
    // The pixels are kept in 32 bits whatever the back-buffer format says.
    const D3DFORMAT stored =
        m_parameters.BackBufferFormat == D3DFMT_A8R8G8B8 ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    m_backBuffer = new CSoftSurface9(width, height, stored, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET);
    // A back buffer asked for as D3DFMT_R5G6B5, for example, is stored as D3DFMT_X8R8G8B8 but is
    // given the format asked for to report.
    m_backBuffer->setReportedFormat(m_parameters.BackBufferFormat);
    // The front buffer has the size and stored format of the back buffer, which lets Present copy
    // all the pixels in one block.
    m_frontBuffer = new CSoftSurface9(width, height, stored, D3DPOOL_DEFAULT, 0);
    m_renderTarget = m_backBuffer;
    // The second reference belongs to m_renderTarget, which SetRenderTarget releases when another
    // target takes its place.
    m_renderTarget->AddRef();
    // The depth buffer keeps this size whatever target is set later, so SetRenderTarget compares
    // targets with it and Clear uses its width to step from row to row.
    m_depthWidth = width;
    m_depthHeight = height;
    // Depth starts at 1.0, the far end, and stencil at 0. Both arrays are made even without an
    // automatic depth buffer. The cast comes before the product, so that it is worked out in
    // std::size_t.
    m_depth.assign(static_cast<std::size_t>(width) * height, 1.0f);
    m_stencil.assign(static_cast<std::size_t>(width) * height, 0);
}

void CSoftDevice9::setDefaultStates()
{
    // Everything is zeroed first, so a state not named below starts at 0.
    std::fill(std::begin(m_renderStates), std::end(m_renderStates), 0u);
    // Depth testing starts switched on only when the device was asked for an automatic depth
    // buffer.
    m_renderStates[D3DRS_ZENABLE] = m_parameters.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    m_renderStates[D3DRS_FILLMODE] = D3DFILL_SOLID;
    m_renderStates[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    m_renderStates[D3DRS_ZWRITEENABLE] = 1;
    m_renderStates[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    m_renderStates[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    m_renderStates[D3DRS_CULLMODE] = D3DCULL_CCW;
    m_renderStates[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    m_renderStates[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    m_renderStates[D3DRS_FOGSTART] = floatBits(0.0f);
    m_renderStates[D3DRS_FOGEND] = floatBits(1.0f);
    m_renderStates[D3DRS_FOGDENSITY] = floatBits(1.0f);
    m_renderStates[D3DRS_STENCILFAIL] = D3DSTENCILOP_KEEP;
    m_renderStates[D3DRS_STENCILZFAIL] = D3DSTENCILOP_KEEP;
    m_renderStates[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
    m_renderStates[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    m_renderStates[D3DRS_STENCILMASK] = 0xFFFFFFFFu;
    m_renderStates[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
    m_renderStates[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    m_renderStates[D3DRS_LIGHTING] = 1;
    m_renderStates[D3DRS_COLORVERTEX] = 1;
    m_renderStates[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    m_renderStates[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    m_renderStates[D3DRS_POINTSIZE] = floatBits(1.0f);
    m_renderStates[D3DRS_POINTSIZE_MIN] = floatBits(1.0f);
    m_renderStates[D3DRS_POINTSCALE_A] = floatBits(1.0f);
    m_renderStates[D3DRS_MULTISAMPLEANTIALIAS] = 1;
    // The four low bits stand for red, green, blue and alpha, so all channels are written.
    m_renderStates[D3DRS_COLORWRITEENABLE] = 0x0F;
    for (DWORD stage = 0; stage < MAX_STAGES; ++stage)
    {
        DWORD* s = m_stageStates[stage];
        std::fill(s, s + D3DTSS_COUNT, 0u);
        // Stage 0 multiplies the texture with the current colour and the later stages are off, so
        // drawing with one texture needs no stage setup.
        s[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        s[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        s[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        s[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        s[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        s[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        // Each stage reads the texture coordinate set of its own number: stage 1 takes set 1.
        s[D3DTSS_TEXCOORDINDEX] = stage;
        s[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
    }
    for (DWORD sampler = 0; sampler < MAX_SAMPLERS; ++sampler)
    {
        DWORD* s = m_samplerStates[sampler];
        std::fill(s, s + D3DSAMP_COUNT, 0u);
        s[D3DSAMP_ADDRESSU] = s[D3DSAMP_ADDRESSV] = s[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        s[D3DSAMP_MAGFILTER] = s[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        s[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        s[D3DSAMP_MAXANISOTROPY] = 1;
    }
    // Bound textures are let go as well, so after a reset the application has to bind them again.
    // Those it holds references on stay alive.
    for (IDirect3DBaseTexture9*& texture : m_textures)
    {
        if (texture)
            texture->Release();
        texture = nullptr;
    }
    m_view = m_projection = m_world = identity();
    for (D3DMATRIX& matrix : m_textureMatrices)
        matrix = identity();
    // Covers the whole render target with the full depth range. The target must exist by now,
    // which is why createBuffers runs first.
    m_viewport = D3DVIEWPORT9{0, 0, m_renderTarget->getWidth(), m_renderTarget->getHeight(), 0.0f, 1.0f};
    m_scissor = RECT{0, 0, static_cast<std::int32_t>(m_renderTarget->getWidth()),
                     static_cast<std::int32_t>(m_renderTarget->getHeight())};
    m_material = D3DMATERIAL9();
    // The slots are reset in place, so the list keeps its MAX_LIGHTS entries.
    for (SLightSlot& slot : m_lights)
        slot = SLightSlot();
    std::memset(m_clipPlanes, 0, sizeof m_clipPlanes);
    m_fvf = 0;
}

// Plays the course of a lost device by counting calls. After loseDevice(2) the first two calls
// return D3DERR_DEVICELOST, and the third and later ones D3DERR_DEVICENOTRESET, until Reset
// succeeds.
HRESULT CSoftDevice9::TestCooperativeLevel()
{
    if (!m_lost)
        return D3D_OK;
    if (m_lostChecks > 0)
    {
        --m_lostChecks;
        return D3DERR_DEVICELOST;
    }
    return D3DERR_DEVICENOTRESET;
}

// With 0 checks the device can be reset at once. The buffers and states are left alone until that
// reset.
void CSoftDevice9::loseDevice(UINT lostChecks)
{
    m_lost = true;
    m_lostChecks = lostChecks;
}

HRESULT CSoftDevice9::GetDeviceCaps(D3DCAPS9* caps)
{
    if (caps == nullptr)
        return D3DERR_INVALIDCALL;
    // The texture and stencil abilities and the size limit come from the settings, and
    // CreateTexture holds to the same maxTextureSize.
    const SSoftDirect3D9Settings& settings = softDirect3D9Settings();
    *caps = D3DCAPS9();
    caps->DeviceType = D3DDEVTYPE_HAL;
    // Vertices are transformed and lit by the device itself.
    caps->DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    caps->PrimitiveMiscCaps = D3DPMISCCAPS_COLORWRITEENABLE;
    caps->RasterCaps = D3DPRASTERCAPS_SCISSORTEST;
    caps->TextureCaps = settings.textureCaps;
    caps->TextureFilterCaps = 0;
    caps->StencilCaps = settings.stencilCaps;
    caps->MaxTextureWidth = settings.maxTextureSize;
    caps->MaxTextureHeight = settings.maxTextureSize;
    caps->MaxAnisotropy = 1;
    // MAX_STAGES, MAX_LIGHTS and MAX_CLIP_PLANES are also the bounds the setters check, so the
    // reported limits agree with what they accept.
    caps->MaxTextureBlendStages = MAX_STAGES;
    caps->MaxSimultaneousTextures = MAX_TEXTURES;
    caps->MaxActiveLights = MAX_LIGHTS;
    caps->MaxUserClipPlanes = MAX_CLIP_PLANES;
    caps->MaxPrimitiveCount = 0xFFFFF;
    caps->MaxVertexIndex = 0xFFFFFF;
    caps->MaxPointSize = 64.0f;
    // Version 0 means no shader support, in step with CreateVertexShader and CreatePixelShader,
    // which answer D3DERR_NOTAVAILABLE.
    caps->VertexShaderVersion = 0;
    caps->PixelShaderVersion = 0;
    caps->NumSimultaneousRTs = 1;
    return D3D_OK;
}

HRESULT CSoftDevice9::GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode)
{
    // The device has a single swap chain, number 0. The mode given is that of the display, not the
    // size of the back buffer.
    if (swapChain != 0 || mode == nullptr)
        return D3DERR_INVALIDCALL;
    *mode = softDisplayMode();
    return D3D_OK;
}

HRESULT CSoftDevice9::Reset(D3DPRESENT_PARAMETERS* parameters)
{
    if (parameters == nullptr)
        return D3DERR_INVALIDCALL;
    // A failure set in advance is used up by one call and comes before any change, so the device
    // stays as it was and the next Reset is judged normally.
    if (m_nextResetFailure != D3D_OK)
    {
        const HRESULT failure = m_nextResetFailure;
        m_nextResetFailure = D3D_OK;
        return failure;
    }
    // Only TestCooperativeLevel lowers m_lostChecks. A loop that calls nothing but Reset would
    // never get past this point.
    if (m_lost && m_lostChecks > 0)
        return D3DERR_DEVICELOST;
    // The former parameters are needed to fill the gaps below, so the work is done on a copy and
    // m_parameters is replaced only when the copy is complete.
    D3DPRESENT_PARAMETERS filled = *parameters;
    // Windowed, a size of 0 is the window's client size, as at creation; full screen keeps the
    // size it had.
    takeWindowClientSize(filled, filled.hDeviceWindow ? filled.hDeviceWindow : m_focusWindow);
    // Reached with 0 when the window gave no size. After a device of 640 by 480, a full-screen
    // reset with 0 by 0 is again 640 by 480.
    if (filled.BackBufferWidth == 0)
        filled.BackBufferWidth = m_parameters.BackBufferWidth;
    if (filled.BackBufferHeight == 0)
        filled.BackBufferHeight = m_parameters.BackBufferHeight;
    if (filled.BackBufferFormat == D3DFMT_UNKNOWN)
        filled.BackBufferFormat = m_parameters.BackBufferFormat;
    // Must come before the two calls below, which read the size, the format and the depth setting
    // from m_parameters.
    m_parameters = filled;
    // A reset starts the device over: new buffers, every state back to its default. Textures of
    // the managed pool live on.
    createBuffers();
    setDefaultStates();
    // A reset also ends a scene left open, so BeginScene is accepted straight afterwards.
    m_lost = false;
    m_lostChecks = 0;
    m_inScene = false;
    ++m_resets;
    return D3D_OK;
}

HRESULT CSoftDevice9::Present(const RECT* sourceRect, const RECT* destRect, void* overrideWindow,
                              const void* dirtyRegion)
{
    (void)destRect;
    (void)dirtyRegion;
    if (m_lost)
        return D3DERR_DEVICELOST;
    // A frame cannot be shown between BeginScene and EndScene.
    if (m_inScene)
        return D3DERR_INVALIDCALL;
    // The whole buffer is copied whatever the source rectangle says; the rectangle only limits
    // what the window shows. One block copy is enough because createBuffers makes both surfaces
    // alike. The back buffer keeps its contents, since nothing is swapped.
    std::memcpy(m_frontBuffer->getBits(), m_backBuffer->getBits(),
                static_cast<std::size_t>(m_backBuffer->getPitch()) * m_backBuffer->getHeight());
    // Counted before a window is looked for, so frames without a window count as well.
    ++m_presents;
    // The window given with the call comes first, then the one in the present parameters, then the
    // focus window.
    void* window = overrideWindow ? overrideWindow
                                  : (m_parameters.hDeviceWindow ? m_parameters.hDeviceWindow : m_focusWindow);
    if (window != nullptr && isVideoAvailable())
    {
        // A handle that belongs to no known window is no error: the frame is in the front buffer
        // and the call succeeds.
        if (CWindow* target = CWindow::findByNativeId(reinterpret_cast<std::uintptr_t>(window)))
        {
            // The source rectangle is cut to the back buffer.
            s32 area[4] = {0, 0, static_cast<s32>(m_frontBuffer->getWidth()),
                           static_cast<s32>(m_frontBuffer->getHeight())};
            if (sourceRect != nullptr)
            {
                // Right and bottom are held at or beyond left and top, so no size is negative.
                // With a buffer 640 wide, 600 to 700 becomes 600 to 640, and 700 to 800 becomes
                // 640 to 640, which is empty and shows nothing.
                const s32 left = std::clamp<s32>(sourceRect->left, 0, area[2]);
                const s32 top = std::clamp<s32>(sourceRect->top, 0, area[3]);
                const s32 right = std::clamp<s32>(sourceRect->right, left, area[2]);
                const s32 bottom = std::clamp<s32>(sourceRect->bottom, top, area[3]);
                area[0] = left;
                area[1] = top;
                // From here on the last two entries are a width and a height; until now they were
                // the limits the edges were cut to.
                area[2] = right - left;
                area[3] = bottom - top;
            }
            // The masks describe 32-bit pixels with red in bits 16 to 23, green in bits 8 to 15
            // and blue in the lowest eight. The alpha mask is 0, so the window takes no
            // transparency from the pixels.
            if (area[2] > 0 && area[3] > 0)
                target->presentPixels(m_frontBuffer->getBits(), static_cast<s32>(m_frontBuffer->getWidth()),
                                      static_cast<s32>(m_frontBuffer->getHeight()),
                                      static_cast<s32>(m_frontBuffer->getPitch()), 32, 0x00FF0000u,
                                      0x0000FF00u, 0x000000FFu, 0u, area);
        }
    }
    return D3D_OK;
}

HRESULT CSoftDevice9::GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type,
                                    IDirect3DSurface9** surface)
{
    // There is one back buffer, so only index 0 of swap chain 0 exists. The caller has to release
    // the reference added below.
    if (swapChain != 0 || index != 0 || type != D3DBACKBUFFER_TYPE_MONO || surface == nullptr)
        return D3DERR_INVALIDCALL;
    m_backBuffer->AddRef();
    *surface = m_backBuffer;
    return D3D_OK;
}

HRESULT CSoftDevice9::BeginScene()
{
    // Scenes do not nest: a second BeginScene fails until EndScene has closed the first, and
    // EndScene fails without an open scene.
    if (m_inScene)
        return D3DERR_INVALIDCALL;
    m_inScene = true;
    return D3D_OK;
}

HRESULT CSoftDevice9::EndScene()
{
    if (!m_inScene)
        return D3DERR_INVALIDCALL;
    m_inScene = false;
    return D3D_OK;
}

HRESULT CSoftDevice9::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z,
                            DWORD stencil)
{
    // A count without rectangles and rectangles without a count are both refused.
    if ((count != 0) != (rects != nullptr))
        return D3DERR_INVALIDCALL;
    // Asking for depth or stencil without a depth buffer fails before anything is cleared, the
    // colour included.
    const bool hasDepth = m_parameters.EnableAutoDepthStencil != 0;
    if (((flags & D3DCLEAR_ZBUFFER) || (flags & D3DCLEAR_STENCIL)) && !hasDepth)
        return D3DERR_INVALIDCALL;
    // Clearing keeps to the viewport, and to the given rectangles within it.
    const int vx1 = static_cast<int>(m_viewport.X);
    const int vy1 = static_cast<int>(m_viewport.Y);
    const int vx2 =
        std::min<int>(vx1 + static_cast<int>(m_viewport.Width), static_cast<int>(m_renderTarget->getWidth()));
    const int vy2 = std::min<int>(vy1 + static_cast<int>(m_viewport.Height),
                                  static_cast<int>(m_renderTarget->getHeight()));
    // Without rectangles the loop runs once, over the viewport alone.
    const DWORD areas = count ? count : 1;
    for (DWORD i = 0; i < areas; ++i)
    {
        int x1 = vx1, y1 = vy1, x2 = vx2, y2 = vy2;
        if (count)
        {
            // Cuts the rectangle to the viewport, right and bottom edges exclusive. In a viewport
            // from 0 to 640, a rectangle from -10 to 50 clears columns 0 to 49.
            x1 = std::max(x1, rects[i].x1);
            y1 = std::max(y1, rects[i].y1);
            x2 = std::min(x2, rects[i].x2);
            y2 = std::min(y2, rects[i].y2);
        }
        for (int y = y1; y < y2; ++y)
        {
            if (flags & D3DCLEAR_TARGET)
            {
                auto* row = reinterpret_cast<std::uint32_t*>(
                    m_renderTarget->getBits() + static_cast<std::size_t>(y) * m_renderTarget->getPitch());
                // A rectangle beside the viewport ends up with x2 below x1. For 700 to 800 in a
                // viewport 640 wide, x1 is 700 and x2 is 640; taking the larger as the end makes
                // the range empty instead of running backwards.
                std::fill(row + x1, row + std::max(x1, x2), colour);
            }
            if (y < static_cast<int>(m_depthHeight))
            {
                const int dx2 = std::min(x2, static_cast<int>(m_depthWidth));
                // Rows are counted with the width of the depth buffer, not that of the target,
                // which may be smaller.
                const std::size_t base = static_cast<std::size_t>(y) * m_depthWidth;
                for (int x = x1; x < dx2; ++x)
                {
                    if (flags & D3DCLEAR_ZBUFFER)
                        m_depth[base + static_cast<std::size_t>(x)] = z;
                    // Stencil values have eight bits, so a value of 0x1FF is stored as 0xFF.
                    if (flags & D3DCLEAR_STENCIL)
                        m_stencil[base + static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(stencil);
                }
            }
        }
    }
    // Only a change of the surface's own pixels calls for touch; depth and stencil are arrays of
    // the device.
    if (flags & D3DCLEAR_TARGET)
        m_renderTarget->touch();
    return D3D_OK;
}

HRESULT CSoftDevice9::GetFrontBufferData(UINT swapChain, IDirect3DSurface9* surface)
{
    auto* target = static_cast<CSoftSurface9*>(surface);
    // The rows are written as 32-bit values with alpha, red, green and blue, so the target must
    // have that format.
    if (swapChain != 0 || target == nullptr || target->getFormat() != D3DFMT_A8R8G8B8)
        return D3DERR_INVALIDCALL;
    // Only this device's own front buffer is copied, to the surface's upper-left corner: what other
    // windows show is never read.
    const UINT width = std::min(target->getWidth(), m_frontBuffer->getWidth());
    const UINT height = std::min(target->getHeight(), m_frontBuffer->getHeight());
    for (UINT y = 0; y < height; ++y)
    {
        auto* out = reinterpret_cast<std::uint32_t*>(target->getBits() +
                                                     static_cast<std::size_t>(y) * target->getPitch());
        for (UINT x = 0; x < width; ++x)
            out[x] = m_frontBuffer->readArgb(x, y);
    }
    target->touch();
    return D3D_OK;
}

HRESULT CSoftDevice9::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                                  IDirect3DSurface9** surface, void* sharedHandle)
{
    (void)sharedHandle;
    if (surface == nullptr)
        return D3DERR_INVALIDCALL;
    *surface = nullptr;
    // A format for which bytesPerPixelOf gives 0 cannot be stored, and a plain surface cannot be
    // in the managed pool.
    if (width == 0 || height == 0 || bytesPerPixelOf(format) == 0 || pool == D3DPOOL_MANAGED)
        return D3DERR_INVALIDCALL;
    // The limit is 67,108,864 pixels: 8192 by 8192 just passes. The product is taken in 64 bits
    // because 65536 by 65536 would wrap to 0 in 32 bits and slip through.
    if (static_cast<std::uint64_t>(width) * height > (std::uint64_t(1) << 26))
        return E_OUTOFMEMORY;
    *surface = new CSoftSurface9(width, height, format, pool, 0);
    return D3D_OK;
}

HRESULT CSoftDevice9::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                    D3DPOOL pool, IDirect3DTexture9** texture, void* sharedHandle)
{
    (void)sharedHandle;
    if (texture == nullptr)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    // The settings are looked up at each call, so a changed size limit or list of refused formats
    // applies from the next texture on.
    const SSoftDirect3D9Settings& settings = softDirect3D9Settings();
    if (width == 0 || height == 0 || width > settings.maxTextureSize || height > settings.maxTextureSize)
        return D3DERR_INVALIDCALL;
    if (bytesPerPixelOf(format) == 0 ||
        std::find(settings.refusedTextureFormats.begin(), settings.refusedTextureFormats.end(), format) !=
            settings.refusedTextureFormats.end())
        return D3DERR_INVALIDCALL;
    if (usage & D3DUSAGE_RENDERTARGET)
    {
        // Render targets hold 32-bit pixels and live in the default pool.
        if ((format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8) || pool != D3DPOOL_DEFAULT)
            return D3DERR_INVALIDCALL;
    }
    *texture = new CSoftTexture9(width, height, levels, usage, format, pool);
    return D3D_OK;
}

HRESULT CSoftDevice9::GetRenderTarget(DWORD index, IDirect3DSurface9** surface)
{
    if (index != 0 || surface == nullptr)
        return D3DERR_INVALIDCALL;
    m_renderTarget->AddRef();
    *surface = m_renderTarget;
    return D3D_OK;
}

HRESULT CSoftDevice9::SetRenderTarget(DWORD index, IDirect3DSurface9* surface)
{
    // The target must also fit the depth buffer in both directions: with one of 640 by 480, a
    // target of 512 by 512 is refused for its height.
    auto* target = static_cast<CSoftSurface9*>(surface);
    if (index != 0 || target == nullptr || !target->isDrawable())
        return D3DERR_INVALIDCALL;
    // The depth-stencil buffer stays the screen's: a larger target cannot use it.
    if (target->getWidth() > m_depthWidth || target->getHeight() > m_depthHeight)
        return D3DERR_INVALIDCALL;
    // The new target gets its reference before the old one loses its own, so setting the current
    // target again cannot destroy it in between.
    target->AddRef();
    m_renderTarget->Release();
    m_renderTarget = target;
    // The old viewport might reach beyond a smaller target, so both areas start over. A caller
    // that wants its own must set them after the target.
    m_viewport = D3DVIEWPORT9{0, 0, target->getWidth(), target->getHeight(), 0.0f, 1.0f};
    m_scissor = RECT{0, 0, static_cast<std::int32_t>(target->getWidth()),
                     static_cast<std::int32_t>(target->getHeight())};
    ++m_stateCalls;
    return D3D_OK;
}

HRESULT CSoftDevice9::GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination)
{
    auto* source = static_cast<CSoftSurface9*>(renderTarget);
    auto* target = static_cast<CSoftSurface9*>(destination);
    if (source == nullptr || target == nullptr || source->getWidth() != target->getWidth() ||
        source->getHeight() != target->getHeight() || source->getFormat() != target->getFormat())
        return D3DERR_INVALIDCALL;
    // Size and format are equal by now, so the rows lie alike in both surfaces and one copy moves
    // them all.
    std::memcpy(target->getBits(), source->getBits(),
                static_cast<std::size_t>(source->getPitch()) * source->getHeight());
    target->touch();
    return D3D_OK;
}

HRESULT CSoftDevice9::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    if (matrix == nullptr)
        return D3DERR_INVALIDCALL;
    switch (state)
    {
        case D3DTS_VIEW:
            m_view = *matrix;
            break;
        case D3DTS_PROJECTION:
            m_projection = *matrix;
            break;
        case D3DTS_WORLD:
            m_world = *matrix;
            break;
        default:
            // The texture matrices follow one another: D3DTS_TEXTURE0 + 2 is kept at index 2. Any
            // other state is refused without being counted.
            if (state >= D3DTS_TEXTURE0 && state < D3DTS_TEXTURE0 + MAX_TEXTURES)
            {
                m_textureMatrices[state - D3DTS_TEXTURE0] = *matrix;
                break;
            }
            return D3DERR_INVALIDCALL;
    }
    ++m_stateCalls;
    return D3D_OK;
}

const D3DMATRIX& CSoftDevice9::getTransform(D3DTRANSFORMSTATETYPE state) const
{
    switch (state)
    {
        case D3DTS_VIEW:
            return m_view;
        case D3DTS_PROJECTION:
            return m_projection;
        case D3DTS_WORLD:
            return m_world;
        default:
            // There is no failure to report here, so the index is held within the array. A state
            // below D3DTS_TEXTURE0 wraps to a large number and also gives the last matrix.
            return m_textureMatrices[std::min<DWORD>(state - D3DTS_TEXTURE0, MAX_TEXTURES - 1)];
    }
}

HRESULT CSoftDevice9::SetViewport(const D3DVIEWPORT9* viewport)
{
    // The viewport must lie wholly in the current target, so the target has to be set first. With
    // a target 640 wide, X 600 and width 40 pass while width 41 fails.
    if (viewport == nullptr || viewport->Width == 0 || viewport->Height == 0 ||
        viewport->X + viewport->Width > m_renderTarget->getWidth() ||
        viewport->Y + viewport->Height > m_renderTarget->getHeight())
        return D3DERR_INVALIDCALL;
    m_viewport = *viewport;
    ++m_stateCalls;
    return D3D_OK;
}

HRESULT CSoftDevice9::SetMaterial(const D3DMATERIAL9* material)
{
    if (material == nullptr)
        return D3DERR_INVALIDCALL;
    m_material = *material;
    ++m_stateCalls;
    return D3D_OK;
}

HRESULT CSoftDevice9::SetLight(DWORD index, const D3DLIGHT9* light)
{
    if (light == nullptr || index >= MAX_LIGHTS)
        return D3DERR_INVALIDCALL;
    // Storing a light does not switch it on or off; LightEnable does that.
    m_lights[index].light = *light;
    m_lights[index].set = true;
    ++m_stateCalls;
    return D3D_OK;
}

HRESULT CSoftDevice9::LightEnable(DWORD index, BOOL enable)
{
    if (index >= MAX_LIGHTS)
        return D3DERR_INVALIDCALL;
    // Enabling a light never set gives it the default light.
    if (!m_lights[index].set)
    {
        m_lights[index].light = D3DLIGHT9();
        m_lights[index].light.Type = D3DLIGHT_DIRECTIONAL;
        m_lights[index].light.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 0.0f};
        m_lights[index].light.Direction = D3DVECTOR{0.0f, 0.0f, 1.0f};
        // Marks the slot as filled, so that switching the light off and on later does not bring
        // the default back.
        m_lights[index].set = true;
    }
    m_lights[index].enabled = enable != 0;
    ++m_stateCalls;
    return D3D_OK;
}

HRESULT CSoftDevice9::SetClipPlane(DWORD index, const float* plane)
{
    if (plane == nullptr || index >= MAX_CLIP_PLANES)
        return D3DERR_INVALIDCALL;
    // Copies one whole plane, so the caller must supply all its coefficients.
    std::memcpy(m_clipPlanes[index], plane, sizeof m_clipPlanes[index]);
    ++m_stateCalls;
    return D3D_OK;
}

HRESULT CSoftDevice9::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    if (state >= D3DRS_COUNT)
        return D3DERR_INVALIDCALL;
    // The value is stored unchecked. States that hold a float expect its bit pattern, as floatBits
    // makes it.
    m_renderStates[state] = value;
    ++m_stateCalls;
    return D3D_OK;
}

HRESULT CSoftDevice9::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    if (state >= D3DRS_COUNT || value == nullptr)
        return D3DERR_INVALIDCALL;
    *value = m_renderStates[state];
    return D3D_OK;
}

HRESULT CSoftDevice9::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
{
    if (stage >= MAX_STAGES)
        return D3DERR_INVALIDCALL;
    // The new texture gets its reference first, so binding the texture already bound cannot
    // destroy it. Null only releases the old one and leaves the stage empty.
    if (texture)
        texture->AddRef();
    if (m_textures[stage])
        m_textures[stage]->Release();
    m_textures[stage] = texture;
    ++m_stateCalls;
    return D3D_OK;
}

HRESULT CSoftDevice9::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    if (stage >= MAX_STAGES || type >= D3DTSS_COUNT)
        return D3DERR_INVALIDCALL;
    // Only the stage and the type are checked, since they index the table; the value is kept as
    // given.
    m_stageStates[stage][type] = value;
    ++m_stateCalls;
    return D3D_OK;
}

DWORD CSoftDevice9::getTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) const
{
    // Out of range gives 0, which cannot be told from a stored 0.
    return stage < MAX_STAGES && type < D3DTSS_COUNT ? m_stageStates[stage][type] : 0;
}

HRESULT CSoftDevice9::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    if (sampler >= MAX_SAMPLERS || type >= D3DSAMP_COUNT)
        return D3DERR_INVALIDCALL;
    m_samplerStates[sampler][type] = value;
    ++m_stateCalls;
    return D3D_OK;
}

DWORD CSoftDevice9::getSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type) const
{
    // Answers 0 out of range, like getTextureStageState.
    return sampler < MAX_SAMPLERS && type < D3DSAMP_COUNT ? m_samplerStates[sampler][type] : 0;
}

HRESULT CSoftDevice9::SetScissorRect(const RECT* rect)
{
    if (rect == nullptr)
        return D3DERR_INVALIDCALL;
    // The rectangle is stored as given and not cut to the target.
    m_scissor = *rect;
    ++m_stateCalls;
    return D3D_OK;
}

HRESULT CSoftDevice9::SetFVF(DWORD fvf)
{
    // Only untransformed positions and up to eight texture coordinate sets are taken. D3DFVF_XYZ
    // with one set, 0x102, passes, while a count of 9, as in 0x902, is refused and the former
    // format stays.
    if ((fvf & D3DFVF_POSITION_MASK) != D3DFVF_XYZ ||
        ((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT) > 8)
        return D3DERR_INVALIDCALL;
    m_fvf = fvf;
    ++m_stateCalls;
    return D3D_OK;
}

HRESULT CSoftDevice9::CreateVertexShader(const DWORD* code, IDirect3DVertexShader9** shader)
{
    (void)code;
    // The pointer is cleared although the call fails, so the caller does not go on to use an old
    // value.
    if (shader)
        *shader = nullptr;
    return D3DERR_NOTAVAILABLE;
}

HRESULT CSoftDevice9::SetVertexShader(IDirect3DVertexShader9* shader)
{
    // Unbinding is the only request that can be met, and as no shader is ever bound there is
    // nothing to change.
    return shader == nullptr ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT CSoftDevice9::GetVertexShader(IDirect3DVertexShader9** shader)
{
    if (shader == nullptr)
        return D3DERR_INVALIDCALL;
    *shader = nullptr;
    return D3D_OK;
}

HRESULT CSoftDevice9::SetVertexShaderConstantF(UINT first, const float* data, UINT count)
{
    (void)first;
    (void)count;
    // Constants are accepted and dropped, so a caller that sets them without a shader gets no
    // error; only a null pointer is refused.
    return data ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT CSoftDevice9::CreatePixelShader(const DWORD* code, IDirect3DPixelShader9** shader)
{
    (void)code;
    if (shader)
        *shader = nullptr;
    return D3DERR_NOTAVAILABLE;
}

HRESULT CSoftDevice9::SetPixelShader(IDirect3DPixelShader9* shader)
{
    // As with vertex shaders, null succeeds without effect and a shader object is refused.
    return shader == nullptr ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT CSoftDevice9::SetPixelShaderConstantF(UINT first, const float* data, UINT count)
{
    (void)first;
    (void)count;
    return data ? D3D_OK : D3DERR_INVALIDCALL;
}

// Reads the back buffer even while another render target is set. Positions outside it give 0,
// which is also the value of a transparent black pixel.
std::uint32_t CSoftDevice9::getBackBufferPixel(UINT x, UINT y) const
{
    if (x >= m_backBuffer->getWidth() || y >= m_backBuffer->getHeight())
        return 0;
    return m_backBuffer->readArgb(x, y);
}

} // namespace krv::platform::d3d
