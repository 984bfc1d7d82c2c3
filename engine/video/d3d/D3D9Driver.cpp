#include "engine/video/d3d/D3D9Driver.h"

#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#include "engine/core/Logger.h"
#include "engine/platform/d3d/BuiltInLibraries.h"
#include "engine/video/SoftwareImage.h"
#include "engine/video/VideoParameters.h"
#include "engine/video/d3d/D3D9HlslShader.h"
#include "engine/video/d3d/D3D9MaterialShaders.h"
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

D3DMATRIX makeIdentity()
{
    D3DMATRIX m{};
    m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1.0f;
    return m;
}

const char* vendorName(u16 id, char* buffer, std::size_t size)
{
    switch (id)
    {
        case 4098:
            return "ATI Technologies Inc.";
        case 4139:
            return "Matrox Electronic Systems Ltd.";
        case 4318:
            return "NVIDIA Corporation";
        case 4634:
            return "3dfx Interactive Inc";
        case 21299:
            return "S3 Graphics Co., Ltd.";
        case 32902:
            return "Intel Corporation";
        default:
            std::snprintf(buffer, size, "Unknown VendorId: %u", static_cast<unsigned>(id));
            return buffer;
    }
}

} // namespace

const D3DMATRIX& CD3D9Driver::identity()
{
    static const D3DMATRIX matrix = makeIdentity();
    return matrix;
}

const D3DMATRIX& CD3D9Driver::sphereMapMatrix()
{
    static const D3DMATRIX matrix{
        {0.5f, 0.0f, 0.0f, 0.0f, 0.0f, -0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.5f, 0.5f, 0.0f, 1.0f}};
    return matrix;
}

D3DFORMAT CD3D9Driver::toD3DFormat(s32 colorFormat)
{
    switch (colorFormat)
    {
        case ECF_A1R5G5B5:
            return D3DFMT_A1R5G5B5;
        case ECF_A4R4G4B4:
            return D3DFMT_A4R4G4B4;
        case ECF_R5G6B5:
            return D3DFMT_R5G6B5;
        case ECF_R8G8B8:
            return D3DFMT_R8G8B8;
        case ECF_A8R8G8B8:
            return D3DFMT_A8R8G8B8;
        case 5:
            return D3DFMT_R16F;
        case 6:
            return D3DFMT_G16R16F;
        case 7:
            return D3DFMT_A16B16G16R16F;
        case 8:
            return D3DFMT_R32F;
        case 9:
            return D3DFMT_G32R32F;
        case 10:
            return D3DFMT_A32B32G32R32F;
        default:
            return D3DFMT_UNKNOWN;
    }
}

EColorFormat CD3D9Driver::toColorFormat(D3DFORMAT format)
{
    switch (format)
    {
        case D3DFMT_A4R4G4B4:
            return ECF_A4R4G4B4;
        case D3DFMT_R5G6B5:
            return ECF_R5G6B5;
        case D3DFMT_R8G8B8:
            return ECF_R8G8B8;
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
        case D3DFMT_A8B8G8R8:
            return ECF_A8R8G8B8;
        case D3DFMT_R16F:
            return static_cast<EColorFormat>(5);
        case D3DFMT_G16R16F:
            return static_cast<EColorFormat>(6);
        case D3DFMT_A16B16G16R16F:
            return static_cast<EColorFormat>(7);
        case D3DFMT_R32F:
            return static_cast<EColorFormat>(8);
        case D3DFMT_G32R32F:
            return static_cast<EColorFormat>(9);
        case D3DFMT_A32B32G32R32F:
            return static_cast<EColorFormat>(10);
        default:
            return ECF_A1R5G5B5;
    }
}

CD3D9Driver::CD3D9Driver(const SVideoParameters& parameters, io::IVirtualFileSystem* fileSystem)
    : CNullVideoDriver(core::CDimension2d(parameters.Width, parameters.Height), parameters.ColorBits,
                       fileSystem),
      m_stencilBuffer(parameters.StencilBuffer != 0), m_lightRangeLimit(std::sqrt(FLT_MAX)),
      m_fullscreen(parameters.Fullscreen != 0), m_antiAlias(parameters.AntiAlias)
{
    for (SMaterialLayer& layer : m_lastMaterial.layers)
        layer.wrapMode = 5;
    core::CStringW line(u"Using renderer: ");
    line.append(getName());
    core::CLogger::instance()->log(line, core::LogInfo);
}

CD3D9Driver::~CD3D9Driver()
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

bool CD3D9Driver::init(const SVideoParameters& parameters)
{
    m_fullscreen = parameters.Fullscreen != 0;
    m_screenSizeD3D = core::CDimension2d(parameters.Width, parameters.Height);
    m_antiAlias = parameters.AntiAlias;
    m_vsync = parameters.VSync != 0;
    m_fpuPreserve = parameters.HighPrecisionFPU != 0;

    if (m_direct3D == nullptr)
    {
        m_library = loadBuiltInLibrary("d3d9.dll");
        if (m_library == nullptr)
        {
            logText("Error, could not load d3d9.dll.", core::LogError);
            return false;
        }
        auto create =
            reinterpret_cast<PFN_Direct3DCreate9>(getBuiltInProcAddress(m_library, "Direct3DCreate9"));
        if (create == nullptr)
        {
            logText("Error, could not get proc adress of Direct3DCreate9.", core::LogError);
            return false;
        }
        m_direct3D = create(D3D_SDK_VERSION);
        if (m_direct3D == nullptr)
        {
            logText("Error initializing D3D.", core::LogError);
            return false;
        }
    }

    D3DADAPTER_IDENTIFIER9 identifier;
    if (SUCCEEDED(m_direct3D->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &identifier)))
    {
        const u32 high = static_cast<u32>(static_cast<std::uint64_t>(identifier.DriverVersion) >> 32);
        const u32 low = static_cast<u32>(static_cast<std::uint64_t>(identifier.DriverVersion));
        char line[1200];
        std::snprintf(line, sizeof line, "%s %s %d.%d.%d.%d", identifier.Description, identifier.Driver,
                      static_cast<int>(high >> 16), static_cast<int>(high & 0xFFFF),
                      static_cast<int>(low >> 16), static_cast<int>(low & 0xFFFF));
        logText(line, core::LogInfo);
        m_vendorId = static_cast<u16>(identifier.VendorId);
        char buffer[64];
        m_vendor = core::CString(vendorName(m_vendorId, buffer, sizeof buffer));
    }
    return createDevice(parameters);
}

bool CD3D9Driver::createDevice(const SVideoParameters& parameters)
{
    D3DDISPLAYMODE mode;
    if (FAILED(m_direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode)))
    {
        logText("Could not get Adapter Display mode.", core::LogError);
        return false;
    }
    m_present = D3DPRESENT_PARAMETERS();
    m_present.BackBufferCount = 1;
    m_present.EnableAutoDepthStencil = 1;
    m_present.SwapEffect = D3DSWAPEFFECT_DISCARD;
    m_present.PresentationInterval = m_vsync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
    if (m_fullscreen)
    {
        m_present.BackBufferWidth = static_cast<UINT>(parameters.Width);
        m_present.BackBufferHeight = static_cast<UINT>(parameters.Height);
        m_present.BackBufferFormat = parameters.ColorBits == 32 ? D3DFMT_X8R8G8B8 : D3DFMT_R5G6B5;
        m_present.Windowed = 0;
        m_present.FullScreen_RefreshRateInHz = 0;
        m_present.hDeviceWindow = nullptr;
    }
    else
    {
        m_present.hDeviceWindow = parameters.WindowHandle;
        m_present.BackBufferFormat = mode.Format;
        m_present.Windowed = 1;
        // With no window the device still needs a size: the parameters give it.
        if (parameters.WindowHandle == nullptr)
        {
            m_present.BackBufferWidth = static_cast<UINT>(parameters.Width);
            m_present.BackBufferHeight = static_cast<UINT>(parameters.Height);
        }
    }

    if (m_antiAlias > 0)
    {
        if (m_antiAlias > 16)
            m_antiAlias = 16;
        DWORD quality = 0;
        while (m_antiAlias > 0)
        {
            if (SUCCEEDED(m_direct3D->CheckDeviceMultiSampleType(
                    D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_present.BackBufferFormat, m_fullscreen ? 0 : 1,
                    static_cast<D3DMULTISAMPLE_TYPE>(m_antiAlias), &quality)))
            {
                m_present.MultiSampleType = static_cast<D3DMULTISAMPLE_TYPE>(m_antiAlias);
                m_present.MultiSampleQuality = quality - 1;
                break;
            }
            --m_antiAlias;
        }
        if (m_antiAlias == 0)
            logText("Anti aliasing disabled because hardware/driver lacks necessary caps.", core::LogWarning);
    }

    auto depthUsable = [&](D3DFORMAT format)
    {
        return SUCCEEDED(m_direct3D->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL,
                                                       m_present.BackBufferFormat, D3DUSAGE_DEPTHSTENCIL,
                                                       D3DRTYPE_SURFACE, format));
    };
    if (m_stencilBuffer)
    {
        m_present.AutoDepthStencilFormat = D3DFMT_D24S8;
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

    const DWORD fpu = m_fpuPreserve ? D3DCREATE_FPU_PRESERVE : 0;
    HRESULT result =
        m_direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, parameters.WindowHandle,
                                 D3DCREATE_HARDWARE_VERTEXPROCESSING | fpu, &m_present, &m_device);
    if (FAILED(result))
        result = m_direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, parameters.WindowHandle,
                                          D3DCREATE_MIXED_VERTEXPROCESSING | fpu, &m_present, &m_device);
    if (FAILED(result))
        result = m_direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, parameters.WindowHandle,
                                          D3DCREATE_SOFTWARE_VERTEXPROCESSING | fpu, &m_present, &m_device);
    if (FAILED(result))
        logText("Was not able to create Direct3D9 device.", core::LogError);
    if (m_device == nullptr)
    {
        logText("Was not able to create DIRECT3D9 device.", core::LogError);
        return false;
    }

    m_device->GetDeviceCaps(&m_caps);
    if (m_stencilBuffer)
    {
        const DWORD needed = D3DSTENCILCAPS_KEEP | D3DSTENCILCAPS_INCRSAT | D3DSTENCILCAPS_DECRSAT;
        if ((m_caps.StencilCaps & needed) != needed)
        {
            logText("Device not able to use stencil buffer, disabling stencil buffer.", core::LogWarning);
            m_stencilBuffer = false;
        }
    }

    if (FAILED(m_device->SetFVF(0x142)))
        logText("Could not set vertex Shader.", core::LogError);
    m_lastVertexType = EVT_STANDARD;

    setFog(core::CColor(m_fog.color), m_fog.linear != 0, m_fog.start, m_fog.end, m_fog.density,
           m_fog.pixelFog != 0, m_fog.rangeFog != 0);
    m_nativeHandles.handles[0] = m_direct3D;
    m_nativeHandles.handles[1] = m_device;
    m_nativeHandles.handles[2] = parameters.WindowHandle;
    m_nativeHandles.reserved[0] = nullptr;
    m_nativeHandles.reserved[1] = reinterpret_cast<void*>(1);
    m_resetAllStates = true;

    createMaterialShaders();

    m_textureUnits = m_caps.MaxSimultaneousTextures < 4 ? m_caps.MaxSimultaneousTextures : 4;
    m_clipPlaneCount = m_caps.MaxUserClipPlanes;

    if (m_vendorId == 4318)
        m_alphaToCoverage = SUCCEEDED(m_direct3D->CheckDeviceFormat(
            D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_SURFACE,
            static_cast<D3DFORMAT>(makeFourCC('A', 'T', 'O', 'C'))));
    else
        m_alphaToCoverage = m_vendorId == 4098;

    begin3DMode();

    m_backBufferFormat = D3DFMT_A8R8G8B8;
    IDirect3DSurface9* backBuffer = nullptr;
    if (SUCCEEDED(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)))
    {
        D3DSURFACE_DESC desc;
        backBuffer->GetDesc(&desc);
        m_backBufferFormat = desc.Format;
        backBuffer->Release();
    }
    if (m_backBufferFormat == D3DFMT_X8R8G8B8)
        m_backBufferFormat = D3DFMT_A8R8G8B8;
    m_backBufferColorFormat = toColorFormat(m_backBufferFormat);
    return true;
}

void CD3D9Driver::createMaterialShaders()
{
    createD3D9MaterialShaders(this);
}

ITexture* CD3D9Driver::createNativeTexture(CSoftwareImage* image)
{
    if (image == nullptr || image->getSize().width <= 0 || image->getSize().height <= 0)
        return nullptr;
    return new CD3D9Texture(image, this);
}

s32 CD3D9Driver::registerProgramMaterial(IMaterialShader* shader, bool made)
{
    const s32 type = made ? setMaterialShader(nextProgramMaterialType(), shader, nullptr) : -1;
    shader->release();
    return type;
}

s32 CD3D9Driver::addAssemblyMaterial(const char* vertexProgram, const char* pixelProgram,
                                     IShaderConstantCallback* callback, s32 baseMaterial, s32 userData)
{
    if (m_device == nullptr)
        return -1;
    auto* shader =
        new CD3D9ProgramShader(m_device, this, callback, getMaterialShader(baseMaterial), userData);
    return registerProgramMaterial(shader, shader->create(vertexProgram, pixelProgram));
}

s32 CD3D9Driver::addShadingLanguageMaterial(const char* vertexProgram, const char* vertexEntry,
                                            s32 vertexTarget, const char* pixelProgram,
                                            const char* pixelEntry, s32 pixelTarget,
                                            IShaderConstantCallback* callback, s32 baseMaterial, s32 userData)
{
    if (m_device == nullptr)
        return -1;
    auto* shader = new CD3D9HlslShader(m_device, this, callback, getMaterialShader(baseMaterial), userData);
    return registerProgramMaterial(shader, shader->create(vertexProgram, vertexEntry, vertexTarget,
                                                          pixelProgram, pixelEntry, pixelTarget));
}

ITexture* CD3D9Driver::addRenderTarget(const core::CDimension2d& size, s32 colorFormat)
{
    return new CD3D9Texture(size, colorFormat, this);
}

bool CD3D9Driver::setRenderTarget(ITexture* texture, bool clearBackBuffer, bool clearZBuffer,
                                  core::CColor colour)
{
    if (m_device == nullptr)
        return false;
    bool result = true;
    if (texture)
    {
        if (texture->getDriverType() != EDT_DIRECT3D9)
        {
            logText("Fatal Error: Tried to set a texture not owned by this driver.", core::LogError);
            return false;
        }
        if (!texture->isRenderTexture())
        {
            logText("Fatal Error: Tried to set a non render target texture as render target.",
                    core::LogError);
            return false;
        }
        const core::CDimension2d& size = texture->getSize();
        if (size.width > m_screenSizeD3D.width || size.height > m_screenSizeD3D.height)
        {
            logText("Error: Tried to set a render target texture which is bigger than the screen.",
                    core::LogError);
            return false;
        }
        if (m_savedBackBuffer == nullptr && FAILED(m_device->GetRenderTarget(0, &m_savedBackBuffer)))
        {
            m_savedBackBuffer = nullptr;
            logText("Could not get previous render target.", core::LogError);
            return false;
        }
        if (FAILED(
                m_device->SetRenderTarget(0, static_cast<CD3D9Texture*>(texture)->getRenderTargetSurface())))
        {
            logText("Error: Could not set render target.", core::LogError);
            return false;
        }
        m_renderTargetSize = size;
    }
    else if (m_savedBackBuffer)
    {
        if (FAILED(m_device->SetRenderTarget(0, m_savedBackBuffer)))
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
        m_device->Clear(0, nullptr, flags, colour.color, 1.0f, 0);
    }
    return result;
}

bool CD3D9Driver::beginScene(bool clearBackBuffer, bool clearZBuffer, core::CColor colour, void* windowHandle,
                             const core::CRect<s32>* sourceRect)
{
    CNullVideoDriver::beginScene(clearBackBuffer, clearZBuffer, colour, windowHandle, sourceRect);
    m_presentWindow = windowHandle;
    m_hasPresentSource = sourceRect != nullptr;
    if (sourceRect)
        m_presentSource = *sourceRect;
    if (m_device == nullptr)
        return false;
    if (m_deviceLost)
    {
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
    if (m_stencilBuffer)
        flags |= D3DCLEAR_STENCIL;
    if (flags && FAILED(m_device->Clear(0, nullptr, flags, colour.color, 1.0f, 0)))
        logText("DIRECT3D9 clear failed.", core::LogWarning);
    if (FAILED(m_device->BeginScene()))
    {
        logText("DIRECT3D9 begin scene failed.", core::LogWarning);
        return false;
    }
    return true;
}

bool CD3D9Driver::endScene()
{
    CNullVideoDriver::endScene();
    m_resetSinceFrameEnd = false;
    if (m_device == nullptr)
        return false;
    if (FAILED(m_device->EndScene()))
    {
        logText("DIRECT3D9 end scene failed.", core::LogWarning);
        return false;
    }
    RECT source;
    if (m_hasPresentSource)
        source = RECT{m_presentSource.x1, m_presentSource.y1, m_presentSource.x2, m_presentSource.y2};
    const HRESULT result =
        m_device->Present(m_hasPresentSource ? &source : nullptr, nullptr, m_presentWindow, nullptr);
    if (SUCCEEDED(result))
        return true;
    if (result == D3DERR_DEVICELOST)
    {
        m_deviceLost = true;
        logText("Present failed: DIRECT3D9 device lost.", core::LogWarning);
    }
    else if (result == D3DERR_DEVICEREMOVED)
        logText("Present failed: Device removed.", core::LogWarning);
    else if (result == D3DERR_INVALIDCALL)
        logText("Present failed: Invalid Call", core::LogWarning);
    else
        logText("DIRECT3D9 present failed.", core::LogWarning);
    return false;
}

bool CD3D9Driver::resetDevice()
{
    logText("Resetting D3D9 device.", core::LogInfo);
    m_resetSinceFrameEnd = true;
    if (m_device == nullptr)
        return false;
    const HRESULT result = m_device->Reset(&m_present);
    if (FAILED(result))
    {
        if (result == D3DERR_OUTOFVIDEOMEMORY)
            logText("Resetting failed due to out of memory.", core::LogWarning);
        else if (result == D3DERR_DRIVERINTERNALERROR)
            logText("Resetting failed due to internal error.", core::LogWarning);
        else if (result == D3DERR_DEVICELOST)
        {
            logText("Resetting failed due to device lost.", core::LogWarning);
            m_deviceLost = true;
        }
        else if (result == D3DERR_DEVICENOTRESET)
            logText("Resetting failed due to not reset.", core::LogWarning);
        else if (result == D3DERR_INVALIDCALL)
            logText("Resetting failed due to invalid call.", core::LogWarning);
        else if (result == D3DERR_DEVICEREMOVED)
            logText("Resetting failed due to device removed.", core::LogWarning);
        else
        {
            char line[96];
            std::snprintf(line, sizeof line, "Resetting failed due to unknown reason: %d",
                          static_cast<int>(result));
            logText(line, core::LogWarning);
        }
        return false;
    }
    m_lastVertexType = -1;
    if (FAILED(m_device->SetFVF(0x142)))
        logText("Could not set vertex Shader.", core::LogError);
    m_lastVertexType = EVT_STANDARD;
    m_deviceLost = false;
    m_resetAllStates = true;
    for (const ITexture*& texture : m_boundTextures)
        texture = nullptr;
    // The device starts over in its default state: every mode entry sets its states again.
    m_renderMode = ED3D9_MODE_NONE;
    begin3DMode();
    setFog(core::CColor(m_fog.color), m_fog.linear != 0, m_fog.start, m_fog.end, m_fog.density,
           m_fog.pixelFog != 0, m_fog.rangeFog != 0);
    setAmbientLight(m_ambientLight);
    return true;
}

void CD3D9Driver::onScreenResize(const core::CDimension2d& size)
{
    if (m_device == nullptr)
        return;
    CNullVideoDriver::onScreenResize(size);
    m_screenSizeD3D = size;
    m_present.BackBufferWidth = static_cast<UINT>(size.width);
    m_present.BackBufferHeight = static_cast<UINT>(size.height);
    resetDevice();
}

void CD3D9Driver::clearZBuffer()
{
    if (m_device && FAILED(m_device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0)))
        logText("CD3D9Driver clearZBuffer() failed.", core::LogWarning);
}

bool CD3D9Driver::hasFeature(s32 feature) const
{
    if (feature < 0 || feature >= EDF_COUNT || !m_featureEnabled[feature])
        return false;
    switch (feature)
    {
        case EDF_RENDER_TO_TARGET:
            return m_caps.NumSimultaneousRTs > 0;
        case EDF_HARDWARE_TL:
            return (m_caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0;
        case EDF_MULTITEXTURE:
        case EDF_BILINEAR_FILTER:
            return true;
        case EDF_MIP_MAP:
            return (m_caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP) != 0;
        case EDF_STENCIL_BUFFER:
            return m_stencilBuffer && m_caps.StencilCaps != 0;
        case EDF_VERTEX_SHADER_1_1:
        case EDF_HLSL:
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
            return (m_caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) == 0;
        case EDF_TEXTURE_NPOT:
            return (m_caps.TextureCaps & D3DPTEXTURECAPS_POW2) == 0;
        case EDF_COLOR_MASK:
            return (m_caps.PrimitiveMiscCaps & D3DPMISCCAPS_COLORWRITEENABLE) != 0;
        default:
            return false;
    }
}

void CD3D9Driver::setTextureFlag(u32 flag, bool enabled)
{
    if (flag == ETF_CREATE_MIP_MAPS && enabled && !hasFeature(EDF_MIP_MAP))
        enabled = false;
    CNullVideoDriver::setTextureFlag(flag, enabled);
}

const core::CDimension2d& CD3D9Driver::getRenderTargetSize() const
{
    if (m_renderTargetSize.width == 0)
        return m_screenSize;
    return m_renderTargetSize;
}

CSoftwareImage* CD3D9Driver::captureScreen()
{
    if (m_device == nullptr)
        return nullptr;
    D3DDISPLAYMODE mode;
    if (FAILED(m_direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode)))
        return nullptr;
    IDirect3DSurface9* surface = nullptr;
    if (FAILED(m_device->CreateOffscreenPlainSurface(mode.Width, mode.Height, D3DFMT_A8R8G8B8,
                                                     D3DPOOL_SCRATCH, &surface, nullptr)))
        return nullptr;
    if (FAILED(m_device->GetFrontBufferData(0, surface)))
    {
        surface->Release();
        return nullptr;
    }
    // The device's own front buffer sits at the surface's origin; the rectangle read is cut to the
    // surface, and what lies outside it stays black.
    const s32 width = m_screenSize.width;
    const s32 height = m_screenSize.height;
    const s32 readWidth = width < static_cast<s32>(mode.Width) ? width : static_cast<s32>(mode.Width);
    const s32 readHeight = height < static_cast<s32>(mode.Height) ? height : static_cast<s32>(mode.Height);
    if (width <= 0 || height <= 0)
    {
        surface->Release();
        return nullptr;
    }
    D3DLOCKED_RECT locked;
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
    std::memset(image->getData(), 0, image->getDataSize());
    const bool opaque = mode.Format == D3DFMT_X8R8G8B8;
    for (s32 y = 0; y < readHeight; ++y)
    {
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

} // namespace krv::video
