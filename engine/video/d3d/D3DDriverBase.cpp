// Creation, frames, features and screen capture as both Direct3D drivers do them.

#include "engine/video/d3d/D3DDriverBase.h"

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>

#include "engine/core/Logger.h"
#include "engine/platform/d3d/BuiltInLibraries.h"
#include "engine/video/SoftwareImage.h"
#include "engine/video/VideoParameters.h"
#include "engine/video/d3d/D3D8Driver.h"
#include "engine/video/d3d/D3D8Texture.h"
#include "engine/video/d3d/D3D9Driver.h"
#include "engine/video/d3d/D3D9Texture.h"

namespace krv::video
{

using namespace platform::d3d;

namespace
{

void logText(const char* text, s32 level)
{
    core::CLogger::instance()->log(text, level);
}

} // namespace

// Keeps the settings and logs the renderer's name; the runtime and the device come later, from
// loadRuntime() and createDeviceWithFallbacks(). The light range limit is the square root of the
// largest float, about 1.8e19, so that its square still fits a float.
template <class TApi>
CD3DDriverBase<TApi>::CD3DDriverBase(const SVideoParameters& parameters, io::IVirtualFileSystem* fileSystem)
    : CNullVideoDriver(core::CDimension2d(parameters.Width, parameters.Height), parameters.ColorBits,
                       fileSystem),
      m_stencilBuffer(parameters.StencilBuffer != 0), m_lightRangeLimit(std::sqrt(FLT_MAX)),
      m_fullscreen(parameters.Fullscreen != 0), m_antiAlias(parameters.AntiAlias)
{
    for (SMaterialLayer& layer : m_lastMaterial.layers)
        layer.wrapMode = 5;
    core::CStringW line(u"Using renderer: ");
    line.append(TApi::NAME);
    core::CLogger::instance()->log(line, core::LogInfo);
}

// Releases from the users down to what they use: material shaders first, since they may hold
// device objects, then the saved surface, the device and last the Direct3D interface.
template <class TApi>
CD3DDriverBase<TApi>::~CD3DDriverBase()
{
    for (u32 i = 0; i < m_materialShaders.size(); ++i)
        safeDrop(m_materialShaders[i].shader);
    m_materialShaders.clear();
    if (m_savedBackBuffer)
        m_savedBackBuffer->Release();
    if (m_device)
        m_device->Release();
    if (m_direct3D)
        m_direct3D->Release();
}

// The stencil flag is not read again here: the constructor sets it, and chooseDepthStencilFormat()
// or setUpDevice() may clear it.
template <class TApi>
void CD3DDriverBase<TApi>::readParameters(const SVideoParameters& parameters)
{
    m_fullscreen = parameters.Fullscreen != 0;
    m_antiAlias = parameters.AntiAlias;
    m_vsync = parameters.VSync != 0;
    m_fpuPreserve = parameters.HighPrecisionFPU != 0;
}

// Gets the Direct3D interface in three steps: library, entry point, interface. Each failure has
// its own log line and returns false. Once the interface exists, further calls return true at
// once.
template <class TApi>
bool CD3DDriverBase<TApi>::loadRuntime()
{
    if (m_direct3D != nullptr)
        return true;
    m_library = loadBuiltInLibrary(TApi::LIBRARY);
    if (m_library == nullptr)
    {
        logText(TApi::LIBRARY_MISSING, core::LogError);
        return false;
    }
    auto create =
        reinterpret_cast<typename TApi::CreateFunction>(getBuiltInProcAddress(m_library, TApi::ENTRY));
    if (create == nullptr)
    {
        logText(TApi::ENTRY_MISSING, core::LogError);
        return false;
    }
    // The runtime compares this version with its own and answers null when it cannot serve it.
    m_direct3D = create(TApi::SDK_VERSION);
    if (m_direct3D == nullptr)
    {
        logText("Error initializing D3D.", core::LogError);
        return false;
    }
    return true;
}

// The version packs four 16-bit numbers, highest first: 0x0006000E000A0001 splits into 0x0006000E
// and 0x000A0001 and prints as 6.14.10.1. The casts to unsigned keep a set top bit from spreading
// in the shift. A line too long for the buffer is cut.
template <class TApi>
void CD3DDriverBase<TApi>::logAdapter(const char* description, const char* driver, std::int64_t version)
{
    const u32 high = static_cast<u32>(static_cast<std::uint64_t>(version) >> 32);
    const u32 low = static_cast<u32>(static_cast<std::uint64_t>(version));
    char line[1200];
    std::snprintf(line, sizeof line, "%s %s %d.%d.%d.%d", description, driver, static_cast<int>(high >> 16),
                  static_cast<int>(high & 0xFFFF), static_cast<int>(low >> 16),
                  static_cast<int>(low & 0xFFFF));
    logText(line, core::LogInfo);
}

// Reads m_fullscreen, so a change of mode has to pass through readParameters() first. The depth
// format is left for chooseDepthStencilFormat().
template <class TApi>
void CD3DDriverBase<TApi>::fillPresentParameters(const SVideoParameters& parameters, D3DFORMAT displayFormat)
{
    // Starting from an empty structure keeps values of an earlier fill, such as a full-screen
    // size, out of this one.
    m_present = Present();
    m_present.BackBufferCount = 1;
    m_present.EnableAutoDepthStencil = 1;
    m_present.SwapEffect = D3DSWAPEFFECT_DISCARD;
    m_present.hDeviceWindow = parameters.WindowHandle;
    if (m_fullscreen)
    {
        m_present.BackBufferWidth = static_cast<UINT>(parameters.Width);
        m_present.BackBufferHeight = static_cast<UINT>(parameters.Height);
        // A depth other than 32, 24 included, gets the 16-bit format.
        m_present.BackBufferFormat = parameters.ColorBits == 32 ? D3DFMT_X8R8G8B8 : D3DFMT_R5G6B5;
        m_present.Windowed = 0;
        m_present.FullScreen_RefreshRateInHz = 0;
        return;
    }
    // In a window the back buffer follows the desktop's format. Its size stays 0 when there is a
    // window, which tells the runtime to take the window's client area.
    m_present.BackBufferFormat = displayFormat;
    m_present.Windowed = 1;
    // With no window the device still needs a size: the parameters give it.
    if (parameters.WindowHandle == nullptr)
    {
        m_present.BackBufferWidth = static_cast<UINT>(parameters.Width);
        m_present.BackBufferHeight = static_cast<UINT>(parameters.Height);
    }
}

// Tests formats against the back buffer format, so fillPresentParameters() has to run before it.
// Each candidate is stored before it is tested, and the search stops at the first one accepted,
// which is then already in place. False means that not even D3DFMT_D16 was accepted.
template <class TApi>
bool CD3DDriverBase<TApi>::chooseDepthStencilFormat()
{
    auto depthUsable = [&](D3DFORMAT format)
    {
        return SUCCEEDED(m_direct3D->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL,
                                                       m_present.BackBufferFormat, D3DUSAGE_DEPTHSTENCIL,
                                                       D3DRTYPE_SURFACE, format));
    };
    if (m_stencilBuffer)
    {
        m_present.AutoDepthStencilFormat = D3DFMT_D24S8;
        // The match test in the else branch belongs to D3DFMT_D24S8 alone; the two fallback
        // formats are taken on the format check. A failed match gives up the stencil buffer
        // without trying the fallbacks.
        if (!depthUsable(D3DFMT_D24S8))
        {
            m_present.AutoDepthStencilFormat = D3DFMT_D24X4S4;
            if (!depthUsable(D3DFMT_D24X4S4))
            {
                m_present.AutoDepthStencilFormat = D3DFMT_D15S1;
                if (!depthUsable(D3DFMT_D15S1))
                {
                    logText("Device does not support stencilbuffer, disabling stencil buffer.",
                            core::LogWarning);
                    m_stencilBuffer = false;
                }
            }
        }
        else if (FAILED(m_direct3D->CheckDepthStencilMatch(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL,
                                                           m_present.BackBufferFormat,
                                                           m_present.BackBufferFormat, D3DFMT_D24S8)))
        {
            logText("Depth-stencil format is not compatible with display format, disabling stencil buffer.",
                    core::LogWarning);
            m_stencilBuffer = false;
        }
    }
    // A second test, not an else: the block above may have just cleared the flag, and then a
    // format without stencil bits has to replace the one it left.
    if (!m_stencilBuffer)
    {
        m_present.AutoDepthStencilFormat = D3DFMT_D32;
        if (!depthUsable(D3DFMT_D32))
        {
            m_present.AutoDepthStencilFormat = D3DFMT_D24X8;
            if (!depthUsable(D3DFMT_D24X8))
            {
                m_present.AutoDepthStencilFormat = D3DFMT_D16;
                if (!depthUsable(D3DFMT_D16))
                {
                    logText("Device does not support required depth buffer.", core::LogWarning);
                    return false;
                }
            }
        }
    }
    return true;
}

// Tries hardware, mixed and then software vertex processing, and keeps the first device that can
// be made. The floating-point flag goes with each attempt, so a fallback does not change the
// precision the caller asked for. On false there is no device, and nothing has been logged here.
template <class TApi>
bool CD3DDriverBase<TApi>::createDeviceWithFallbacks(void* window)
{
    const DWORD fpu = m_fpuPreserve ? D3DCREATE_FPU_PRESERVE : 0;
    const DWORD processing[3] = {D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DCREATE_MIXED_VERTEXPROCESSING,
                                 D3DCREATE_SOFTWARE_VERTEXPROCESSING};
    for (DWORD flags : processing)
        if (SUCCEEDED(m_direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, flags | fpu,
                                               &m_present, &m_device)))
            return true;
    return false;
}

// Brings a newly created device to the driver's starting state. The capabilities are read first
// because the stencil check, the texture unit count, the clip plane count and hasFeature() depend
// on them.
template <class TApi>
void CD3DDriverBase<TApi>::setUpDevice(void* window)
{
    m_device->GetDeviceCaps(&m_caps);
    if (m_stencilBuffer)
    {
        const DWORD needed = D3DSTENCILCAPS_KEEP | D3DSTENCILCAPS_INCRSAT | D3DSTENCILCAPS_DECRSAT;
        // All three operations must be there: with keep and increment but no decrement the masked
        // value differs from needed, and stencil use is turned off.
        if ((m_caps.StencilCaps & needed) != needed)
        {
            logText("Device not able to use stencil buffer, disabling stencil buffer.", core::LogWarning);
            m_stencilBuffer = false;
        }
    }

    if (FAILED(TApi::setVertexFormat(m_device, 0x142)))
        logText("Could not set vertex Shader.", core::LogError);
    // The remembered vertex type has to agree with the format just given to the device.
    m_lastVertexType = EVT_STANDARD;
    if constexpr (TApi::DRIVER_TYPE == EDT_DIRECT3D8)
        if (m_antiAlias > 1)
            setRenderState(D3DRS_MULTISAMPLEANTIALIAS, 1);

    // Passes the stored fog values back through the setter, so that the device receives what the
    // driver already holds.
    setFog(core::CColor(m_fog.color), m_fog.linear != 0, m_fog.start, m_fog.end, m_fog.density,
           m_fog.pixelFog != 0, m_fog.rangeFog != 0);
    // These are plain pointer copies with no added reference: they are valid only while the driver
    // keeps its device and interface.
    m_nativeHandles.handles[0] = m_direct3D;
    m_nativeHandles.handles[1] = m_device;
    m_nativeHandles.handles[2] = window;
    m_nativeHandles.reserved[0] = nullptr;
    m_nativeHandles.reserved[1] = reinterpret_cast<void*>(1);
    m_resetAllStates = true;

    // Comes after device creation, because material shaders keep the device pointer they are
    // constructed with.
    createD3DMaterialShaders(this, this);

    // The smaller of the device's limit and 4: a device with 8 units gives 4, one with 2 gives 2.
    m_textureUnits = m_caps.MaxSimultaneousTextures < 4 ? m_caps.MaxSimultaneousTextures : 4;
    m_clipPlaneCount = m_caps.MaxUserClipPlanes;
}

// Brings the driver's remembered state back in line with a device that has been reset. A reset
// drops the states and bindings of the device, so a cache left as it was would describe settings
// that are no longer there.
template <class TApi>
void CD3DDriverBase<TApi>::restoreAfterReset()
{
    // No valid type is remembered while the format is being set again.
    m_lastVertexType = -1;
    if (FAILED(TApi::setVertexFormat(m_device, 0x142)))
        logText("Could not set vertex Shader.", core::LogError);
    m_lastVertexType = EVT_STANDARD;
    m_deviceLost = false;
    m_resetAllStates = true;
    // Forgets the bindings without releasing anything: the array holds bare pointers to textures
    // owned elsewhere.
    for (const ITexture*& texture : m_boundTextures)
        texture = nullptr;
    // The device starts over in its default state: every mode entry sets its states again.
    m_renderMode = ED3D_MODE_NONE;
    begin3DMode();
    setFog(core::CColor(m_fog.color), m_fog.linear != 0, m_fog.start, m_fog.end, m_fog.density,
           m_fog.pixelFog != 0, m_fog.rangeFog != 0);
    setAmbientLight(m_ambientLight);
}

// Uses up the caller's reference in both cases. On success the shader is registered before the
// release, so the material list can keep it alive; on failure the result is -1 and the release may
// destroy the shader. The caller must not touch the pointer afterwards unless it holds another
// reference.
template <class TApi>
s32 CD3DDriverBase<TApi>::registerProgramMaterial(IMaterialShader* shader, bool made)
{
    const s32 type = made ? setMaterialShader(nextProgramMaterialType(), shader, nullptr) : -1;
    shader->release();
    return type;
}

// Starts a frame, first recovering a lost device if need be. False means that no scene was begun,
// so the caller should skip drawing. The window and source rectangle are stored before the device
// is checked, for use when the frame is presented.
template <class TApi>
bool CD3DDriverBase<TApi>::beginScene(bool clearBackBuffer, bool clearZBuffer, core::CColor colour,
                                      void* windowHandle, const core::CRect<s32>* sourceRect)
{
    CNullVideoDriver::beginScene(clearBackBuffer, clearZBuffer, colour, windowHandle, sourceRect);
    m_presentWindow = windowHandle;
    m_hasPresentSource = sourceRect != nullptr;
    // Copied by value, so the caller's rectangle need not live until the frame is presented.
    if (sourceRect)
        m_presentSource = *sourceRect;
    if (m_device == nullptr)
        return false;
    if (m_deviceLost)
    {
        // A device still lost is given 100 ms and asked once more; if nothing changed, this frame
        // is skipped and the next call tries again. When the wait brings it to the "not reset"
        // state, the reset happens within this same call.
        HRESULT level = m_device->TestCooperativeLevel();
        if (level == D3DERR_DEVICELOST)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            level = m_device->TestCooperativeLevel();
            if (level == D3DERR_DEVICELOST)
                return false;
        }
        if (level == D3DERR_DEVICENOTRESET && !resetDevice())
            return false;
    }
    DWORD flags = 0;
    if (clearBackBuffer)
        flags |= D3DCLEAR_TARGET;
    if (clearZBuffer)
        flags |= D3DCLEAR_ZBUFFER;
    // Stencil is cleared with each frame while it is in use, even when the caller asked for
    // neither of the other two.
    if (m_stencilBuffer)
        flags |= D3DCLEAR_STENCIL;
    // A failed clear is logged and the frame goes on; a failed BeginScene ends it.
    if (flags && FAILED(m_device->Clear(0, nullptr, flags, colour.color, 1.0f, 0)))
        logText(TApi::CLEAR_FAILED, core::LogWarning);
    if (FAILED(m_device->BeginScene()))
    {
        logText(TApi::BEGIN_FAILED, core::LogWarning);
        return false;
    }
    return true;
}

// The result points into the caller's rect, which therefore has to outlive its use. Null stands
// for the whole back buffer.
template <class TApi>
const RECT* CD3DDriverBase<TApi>::presentSource(RECT& rect) const
{
    if (!m_hasPresentSource)
        return nullptr;
    rect = RECT{m_presentSource.x1, m_presentSource.y1, m_presentSource.x2, m_presentSource.y2};
    return &rect;
}

// Resets depth to 1.0, the far end, and leaves colour and stencil as they are.
template <class TApi>
void CD3DDriverBase<TApi>::clearZBuffer()
{
    if (m_device && FAILED(m_device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0)))
        logText(TApi::CLEAR_Z_FAILED, core::LogWarning);
}

// The range check comes before the array access, as the feature number is used as an index. A
// feature switched off in m_featureEnabled is reported as missing even where the device has it.
template <class TApi>
bool CD3DDriverBase<TApi>::hasFeature(s32 feature) const
{
    if (feature < 0 || feature >= EDF_COUNT || !m_featureEnabled[feature])
        return false;
    switch (feature)
    {
        // Direct3D 9 reports how many targets it can draw to; for Direct3D 8 the answer is a fixed
        // yes.
        case EDF_RENDER_TO_TARGET:
            if constexpr (TApi::DRIVER_TYPE == EDT_DIRECT3D9)
                return m_caps.NumSimultaneousRTs > 0;
            else
                return true;
        case EDF_HARDWARE_TL:
            return (m_caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0;
        case EDF_MULTITEXTURE:
        case EDF_BILINEAR_FILTER:
            return true;
        case EDF_MIP_MAP:
            return (m_caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP) != 0;
        case EDF_STENCIL_BUFFER:
            return m_stencilBuffer && m_caps.StencilCaps != 0;
        // On Direct3D 9 this shares the vertex shader 1.1 test by falling through; on Direct3D 8
        // it is refused.
        case EDF_HLSL:
            if constexpr (TApi::DRIVER_TYPE == EDT_DIRECT3D8)
                return false;
            [[fallthrough]];
        case EDF_VERTEX_SHADER_1_1:
            // The version codes grow with the version, so a plain comparison is enough: a device
            // reporting 0xFFFE0300 also passes the tests for 0xFFFE0101 and 0xFFFE0200.
            return m_caps.VertexShaderVersion >= 0xFFFE0101u;
        case EDF_VERTEX_SHADER_2_0:
            return m_caps.VertexShaderVersion >= 0xFFFE0200u;
        case EDF_VERTEX_SHADER_3_0:
            return m_caps.VertexShaderVersion >= 0xFFFE0300u;
        case EDF_PIXEL_SHADER_1_1:
            return m_caps.PixelShaderVersion >= 0xFFFF0101u;
        case EDF_PIXEL_SHADER_1_2:
            return m_caps.PixelShaderVersion >= 0xFFFF0102u;
        case EDF_PIXEL_SHADER_1_3:
            return m_caps.PixelShaderVersion >= 0xFFFF0103u;
        case EDF_PIXEL_SHADER_1_4:
            return m_caps.PixelShaderVersion >= 0xFFFF0104u;
        case EDF_PIXEL_SHADER_2_0:
            return m_caps.PixelShaderVersion >= 0xFFFF0200u;
        case EDF_PIXEL_SHADER_3_0:
            return m_caps.PixelShaderVersion >= 0xFFFF0300u;
        case EDF_TEXTURE_NSQUARE:
            // This capability bit and the power-of-two one below state restrictions, so the
            // feature is present when the bit is clear.
            return (m_caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) == 0;
        case EDF_TEXTURE_NPOT:
            return (m_caps.TextureCaps & D3DPTEXTURECAPS_POW2) == 0;
        case EDF_COLOR_MASK:
            return (m_caps.PrimitiveMiscCaps & D3DPMISCCAPS_COLORWRITEENABLE) != 0;
        default:
            return false;
    }
}

// A request for mip maps is turned into "off" when hasFeature() denies them, so the stored flag
// does not promise what textures cannot get. Switching the flag off goes through unchanged.
template <class TApi>
void CD3DDriverBase<TApi>::setTextureFlag(u32 flag, bool enabled)
{
    if (flag == ETF_CREATE_MIP_MAPS && enabled && !hasFeature(EDF_MIP_MAP))
        enabled = false;
    CNullVideoDriver::setTextureFlag(flag, enabled);
}

// A width of 0 means that the back buffer is the target; setRenderTarget() stores that size when
// it goes back. The reference is to a member, so its contents change with the next switch.
template <class TApi>
const core::CDimension2d& CD3DDriverBase<TApi>::getRenderTargetSize() const
{
    if (m_renderTargetSize.width == 0)
        return m_screenSize;
    return m_renderTargetSize;
}

// The cast is valid only because this object is the base part of a TApi::Driver; a class of
// another kind derived from this template would break it.
template <class TApi>
ITexture* CD3DDriverBase<TApi>::createNativeTexture(CSoftwareImage* image)
{
    if (image == nullptr || image->getSize().width <= 0 || image->getSize().height <= 0)
        return nullptr;
    return new typename TApi::Texture(image, static_cast<typename TApi::Driver*>(this));
}

// Draws into a texture from now on, or into the back buffer again when texture is null. The early
// failures return before the clear and before the projection is marked as changed. A null texture
// with nothing saved changes no target and goes on to the clear.
template <class TApi>
bool CD3DDriverBase<TApi>::setRenderTarget(ITexture* texture, bool clearBackBuffer, bool clearZBuffer,
                                           core::CColor colour)
{
    if (m_device == nullptr)
        return false;
    bool result = true;
    if (texture)
    {
        if (!canBeRenderTarget(texture, getRenderTargetLimit()))
            return false;
        // Saved only on the way out of the back buffer. Going from texture A to texture B keeps
        // the first surface, so a later null returns to the back buffer and not to A.
        if (m_savedBackBuffer == nullptr && FAILED(TApi::getRenderTarget(m_device, &m_savedBackBuffer)))
        {
            m_savedBackBuffer = nullptr;
            logText("Could not get previous render target.", core::LogError);
            return false;
        }
        if (FAILED(TApi::setRenderTarget(
                m_device, static_cast<typename TApi::Texture*>(texture)->getRenderTargetSurface())))
        {
            logText("Error: Could not set render target.", core::LogError);
            return false;
        }
        m_renderTargetSize = texture->getSize();
    }
    else if (m_savedBackBuffer)
    {
        // Even if this fails, the size is reset and the saved surface given up: the driver then
        // counts the back buffer as its target, and the false result is the caller's sign.
        if (FAILED(TApi::setRenderTarget(m_device, m_savedBackBuffer)))
        {
            logText("Error: Could not set back to previous render target.", core::LogError);
            result = false;
        }
        m_renderTargetSize = core::CDimension2d(0, 0);
        m_savedBackBuffer->Release();
        m_savedBackBuffer = nullptr;
    }
    // The 2-D projection follows the target's size.
    m_transformationChanged = 1;
    if (clearBackBuffer || clearZBuffer)
    {
        DWORD flags = 0;
        if (clearBackBuffer)
            flags |= D3DCLEAR_TARGET;
        if (clearZBuffer)
            flags |= D3DCLEAR_ZBUFFER;
        // Runs after the switch, so it clears the new target.
        m_device->Clear(0, nullptr, flags, colour.color, 1.0f, 0);
    }
    return result;
}

// Copies the front buffer into a new A8R8G8B8 image of the screen size, which the caller then
// owns. Null is returned when a step fails, and each exit after the surface was obtained releases
// it.
template <class TApi>
CSoftwareImage* CD3DDriverBase<TApi>::captureScreen()
{
    if (m_device == nullptr)
        return nullptr;
    D3DDISPLAYMODE mode;
    if (FAILED(m_direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode)))
        return nullptr;
    const s32 width = m_screenSize.width;
    const s32 height = m_screenSize.height;
    if (width <= 0 || height <= 0)
        return nullptr;
    // The device's own front buffer sits at the surface's origin. The surface covers the whole
    // screen even where the display is smaller (headless, the adapter's display is 1024 x 768), so
    // a frame wider or taller than the display is read to its right and bottom edges.
    D3DDISPLAYMODE readMode = mode;
    // Width and height are widened separately: a 1280 x 720 frame on a 1024 x 768 display is read
    // as 1280 x 768.
    readMode.Width = std::max(mode.Width, static_cast<UINT>(width));
    readMode.Height = std::max(mode.Height, static_cast<UINT>(height));
    Surface* surface = TApi::readFrontBuffer(m_device, readMode);
    if (surface == nullptr)
        return nullptr;
    const s32 readWidth = width;
    const s32 readHeight = height;
    D3DLOCKED_RECT locked;
    // Just the frame's part is locked, from the origin, so pBits is the frame's first pixel.
    RECT area{0, 0, readWidth, readHeight};
    if (FAILED(surface->LockRect(&locked, &area, D3DLOCK_READONLY)))
    {
        surface->Release();
        return nullptr;
    }
    auto* image = new CSoftwareImage(content::SContentKey(), ECF_A8R8G8B8, core::CDimension2d(width, height));
    if (image->getData() == nullptr)
    {
        surface->UnlockRect();
        surface->Release();
        image->release();
        return nullptr;
    }
    // Also covers bytes at the end of a row that the pixel loop would leave unset if the image's
    // pitch exceeds its pixels.
    std::memset(image->getData(), 0, image->getDataSize());
    // The display format without alpha leaves the top byte undefined. It is forced to full, so
    // 0x00336699 becomes 0xFF336699 and the picture does not turn out transparent.
    const bool opaque = mode.Format == D3DFMT_X8R8G8B8;
    for (s32 y = 0; y < readHeight; ++y)
    {
        // Surface and image each have their own pitch in bytes, so both row starts are computed
        // afresh instead of running one pointer through.
        const auto* in = reinterpret_cast<const u32*>(static_cast<const u8*>(locked.pBits) +
                                                      static_cast<std::size_t>(y) *
                                                          static_cast<std::size_t>(locked.Pitch));
        auto* out =
            reinterpret_cast<u32*>(image->getData() + static_cast<std::size_t>(y) * image->getPitch());
        for (s32 x = 0; x < readWidth; ++x)
            out[x] = opaque ? (in[x] | 0xFF000000u) : in[x];
    }
    surface->UnlockRect();
    surface->Release();
    return image;
}

// The member definitions live in this source file, so other files can link only against the
// versions instantiated here. A further API type needs its own line.
template class CD3DDriverBase<SD3D9Api>;
template class CD3DDriverBase<SD3D8Api>;

} // namespace krv::video
