/*
 * Implements the Direct3D 9 side of the video driver: device creation and reset, presenting,
 * shader materials and constants, antialiasing states, scissoring and clipped 2D images. init
 * loads the runtime, identifies the adapter and then creates the device, since the vendor id found
 * there later decides how alpha to coverage is switched. createDevice fills m_present, which
 * resetDevice passes to the device again and onScreenResize changes first. endScene and
 * resetDevice share the lost-device flag and the record of whether a reset happened during the
 * frame.
 */
#include "engine/video/d3d/D3D9Driver.h"

#include <cstdio>
#include <cstring>

#include "engine/core/Logger.h"
#include "engine/video/SoftwareImage.h"
#include "engine/video/VideoParameters.h"
#include "engine/video/d3d/D3D9HlslShader.h"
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

// Returns either a string literal or the caller's buffer, so the buffer must stay alive as long as
// the result is used. The longest text, for id 65535, takes 24 bytes with its terminator.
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
        // Codes 5 to 10 are the floating point formats: one, two and four channels of 16 bits,
        // then the same of 32 bits. toColorFormat uses the same numbers, so both switches must
        // change together.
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

// Not a strict inverse of toD3DFormat: X8R8G8B8 and A8B8G8R8 also become ECF_A8R8G8B8, which maps
// back to A8R8G8B8. A format that is not listed comes out as ECF_A1R5G5B5, not as an error.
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

bool CD3D9Driver::init(const SVideoParameters& parameters)
{
    readParameters(parameters);
    m_screenSizeD3D = core::CDimension2d(parameters.Width, parameters.Height);

    if (!loadRuntime())
        return false;

    D3DADAPTER_IDENTIFIER9 identifier;
    // A failed query does not stop init. The vendor id then keeps its initial 0, which leaves
    // alpha to coverage off in createDevice.
    if (SUCCEEDED(m_direct3D->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &identifier)))
    {
        logAdapter(identifier.Description, identifier.Driver, identifier.DriverVersion);
        m_vendorId = static_cast<u16>(identifier.VendorId);
        char buffer[64];
        m_vendor = core::CString(vendorName(m_vendorId, buffer, sizeof buffer));
    }
    return createDevice(parameters);
}

// Builds the present parameters, creates the device through the inherited helpers and records what
// the back buffer became. Needs m_direct3D from loadRuntime and the vendor id from init. Returns
// false when the display mode, the depth-stencil format or the device cannot be had.
bool CD3D9Driver::createDevice(const SVideoParameters& parameters)
{
    D3DDISPLAYMODE mode;
    if (FAILED(m_direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode)))
    {
        logText("Could not get Adapter Display mode.", core::LogError);
        return false;
    }
    fillPresentParameters(parameters, mode.Format);
    // Set after fillPresentParameters so that this choice stands: one present per vertical blank
    // with vsync, no waiting without it.
    m_present.PresentationInterval = m_vsync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
    // With a null device window Direct3D 9 uses the focus window given at device creation.
    if (m_fullscreen)
        m_present.hDeviceWindow = nullptr;

    if (m_antiAlias > 0)
    {
        if (m_antiAlias > 16)
            m_antiAlias = 16;
        DWORD quality = 0;
        // Steps down from the requested sample count to the first one the device accepts for this
        // back buffer format and window mode. A request of 16 on a device that offers at most 8
        // tries 16, 15 and so on and stops with m_antiAlias at 8. Reaching 0 means no type was
        // accepted, and the multisample fields are left as they were.
        while (m_antiAlias > 0)
        {
            if (SUCCEEDED(m_direct3D->CheckDeviceMultiSampleType(
                    D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_present.BackBufferFormat, m_fullscreen ? 0 : 1,
                    static_cast<D3DMULTISAMPLE_TYPE>(m_antiAlias), &quality)))
            {
                m_present.MultiSampleType = static_cast<D3DMULTISAMPLE_TYPE>(m_antiAlias);
                // The check returns the number of quality levels, and valid levels run from 0 to
                // one less, so this picks the highest. A count of 4 gives level 3.
                m_present.MultiSampleQuality = quality - 1;
                break;
            }
            --m_antiAlias;
        }
        if (m_antiAlias == 0)
            logText("Anti aliasing disabled because hardware/driver lacks necessary caps.", core::LogWarning);
    }

    if (!chooseDepthStencilFormat())
        return false;

    if (!createDeviceWithFallbacks(parameters.WindowHandle))
        logText("Was not able to create Direct3D9 device.", core::LogError);
    // The device pointer decides whether creation failed; the helper's result above only adds a
    // log line.
    if (m_device == nullptr)
    {
        logText("Was not able to create DIRECT3D9 device.", core::LogError);
        return false;
    }

    setUpDevice(parameters.WindowHandle);

    // Vendor 4318 announces alpha to coverage by accepting the ATOC code as a surface format, so
    // it can be asked for. For vendor 4098 support is assumed from the id alone, and other vendors
    // go without.
    if (m_vendorId == 4318)
        m_alphaToCoverage = SUCCEEDED(m_direct3D->CheckDeviceFormat(
            D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_SURFACE,
            static_cast<D3DFORMAT>(makeFourCC('A', 'T', 'O', 'C'))));
    else
        m_alphaToCoverage = m_vendorId == 4098;

    begin3DMode();

    // Stands as the answer if the back buffer cannot be fetched.
    m_backBufferFormat = D3DFMT_A8R8G8B8;
    IDirect3DSurface9* backBuffer = nullptr;
    if (SUCCEEDED(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)))
    {
        D3DSURFACE_DESC desc;
        backBuffer->GetDesc(&desc);
        m_backBufferFormat = desc.Format;
        // The reference from GetBackBuffer has to go, because Reset fails while the back buffer is
        // still held.
        backBuffer->Release();
    }
    // Both formats give the same engine colour format below, so this changes only what
    // getBackBufferD3DFormat reports: a format with alpha.
    if (m_backBufferFormat == D3DFMT_X8R8G8B8)
        m_backBufferFormat = D3DFMT_A8R8G8B8;
    m_backBufferColorFormat = toColorFormat(m_backBufferFormat);
    return true;
}

// Returns -1 without a device. Otherwise the new shader gets the material shader of baseMaterial
// as its base, and create compiles the programs before registerProgramMaterial receives the shader
// together with the outcome.
s32 CD3D9Driver::addAssemblyMaterial(const char* vertexProgram, const char* pixelProgram,
                                     IShaderConstantCallback* callback, s32 baseMaterial, s32 userData)
{
    if (m_device == nullptr)
        return -1;
    auto* shader =
        new CD3D9ProgramShader(m_device, this, callback, getMaterialShader(baseMaterial), userData);
    return registerProgramMaterial(shader, shader->create(vertexProgram, pixelProgram));
}

// Works like addAssemblyMaterial, but with a CD3D9HlslShader, which also takes an entry point and
// a target for each program.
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

// Runs the base class bookkeeping, closes the scene and presents it. Returns true only when the
// present succeeded.
bool CD3D9Driver::endScene()
{
    CNullVideoDriver::endScene();
    // Cleared before the device is checked, so wasReset answers false from here until the next
    // resetDevice, even if this frame fails to present.
    m_resetSinceFrameEnd = false;
    if (m_device == nullptr)
        return false;
    if (FAILED(m_device->EndScene()))
    {
        logText("DIRECT3D9 end scene failed.", core::LogWarning);
        return false;
    }
    RECT source;
    const HRESULT result = m_device->Present(presentSource(source), nullptr, m_presentWindow, nullptr);
    if (SUCCEEDED(result))
        return true;
    // Only a lost device is remembered in m_deviceLost; the other failures are logged and reported
    // through the return value.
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

// Resets the device with the current m_present. The reset flag is raised before anything can fail,
// so wasReset also answers true after an attempt that did not succeed. Device state is restored
// only after a successful Reset; on failure the method returns before that.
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
            // The code is printed as a signed number, so 0x80004005 appears as -2147467259.
            std::snprintf(line, sizeof line, "Resetting failed due to unknown reason: %d",
                          static_cast<int>(result));
            logText(line, core::LogWarning);
        }
        return false;
    }
    restoreAfterReset();
    return true;
}

void CD3D9Driver::onScreenResize(const core::CDimension2d& size)
{
    if (m_device == nullptr)
        return;
    // Without a device none of the sizes change. With one, the back buffer fields must be written
    // before resetDevice, because Reset reads them from m_present. m_screenSizeD3D is also the
    // limit getRenderTargetLimit reports.
    CNullVideoDriver::onScreenResize(size);
    m_screenSizeD3D = size;
    m_present.BackBufferWidth = static_cast<UINT>(size.width);
    m_present.BackBufferHeight = static_cast<UINT>(size.height);
    resetDevice();
}

// GetFrontBufferData delivers A8R8G8B8 pixels of the whole screen whatever the display format,
// which fixes the format here and requires a surface as large as the display mode. The caller owns
// the returned surface and must release it; on a failed read it is released here.
IDirect3DSurface9* SD3D9Api::readFrontBuffer(Device* device, const D3DDISPLAYMODE& mode)
{
    IDirect3DSurface9* surface = nullptr;
    if (FAILED(device->CreateOffscreenPlainSurface(mode.Width, mode.Height, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH,
                                                   &surface, nullptr)))
        return nullptr;
    if (FAILED(device->GetFrontBufferData(0, surface)))
    {
        surface->Release();
        return nullptr;
    }
    return surface;
}

// Compares the antialiasing bits of the new material with those of the last one. A set bit writes
// the on state each time, while the off state is written only when the last material had the bit.
// Going from 0x10 to 0 therefore switches alpha to coverage off, and going from 0 to 0 writes
// nothing.
void CD3D9Driver::applyAntiAliasStates(const SRenderMaterial& material, const SRenderMaterial& last)
{
    if (m_alphaToCoverage)
    {
        if (material.antiAliasMode & 0x10)
        {
            // Direct3D 9 has no render state for alpha to coverage. The drivers of these two
            // vendors watch for a four-character code in an otherwise unrelated state instead, so
            // the state and code must match the vendor.
            if (m_vendorId == 4318)
                setRenderState(D3DRS_ADAPTIVETESS_Y, makeFourCC('A', 'T', 'O', 'C'));
            else if (m_vendorId == 4098)
                setRenderState(D3DRS_POINTSIZE, makeFourCC('A', '2', 'M', '1'));
        }
        else if (last.antiAliasMode & 0x10)
        {
            // The off values differ too: one vendor takes 0, the other a code of its own.
            if (m_vendorId == 4318)
                setRenderState(D3DRS_ADAPTIVETESS_Y, 0);
            else if (m_vendorId == 4098)
                setRenderState(D3DRS_POINTSIZE, makeFourCC('A', '2', 'M', '0'));
        }
    }
    // These states matter only on a multisampled back buffer, so they are skipped when
    // createDevice settled on none.
    if (m_present.MultiSampleType != D3DMULTISAMPLE_NONE)
    {
        // Either of the two lowest bits asks for multisampling; bit 4 asks for smoothed lines
        // independently of them.
        if (material.antiAliasMode & 3)
            setRenderState(D3DRS_MULTISAMPLEANTIALIAS, 1);
        else if (last.antiAliasMode & 3)
            setRenderState(D3DRS_MULTISAMPLEANTIALIAS, 0);
        if (material.antiAliasMode & 4)
            setRenderState(D3DRS_ANTIALIASEDLINEENABLE, 1);
        else if (last.antiAliasMode & 4)
            setRenderState(D3DRS_ANTIALIASEDLINEENABLE, 0);
    }
}

void CD3D9Driver::setVertexShaderConstant(const f32* data, s32 startRegister, s32 count)
{
    // Registers hold four floats, so data must provide 4 * count values: a count of 4 reads 16
    // floats, enough for one 4x4 matrix.
    if (data && m_device)
        m_device->SetVertexShaderConstantF(static_cast<UINT>(startRegister), data, static_cast<UINT>(count));
}

// Sets the constant on the shader of the current material, so that material must be set first.
// Returns false when its shader is missing or is not a CD3DMaterialShader. The true passed on
// selects the vertex program; the pixel version below passes false.
bool CD3D9Driver::setVertexShaderConstant(const char* name, const f32* floats, s32 count)
{
    auto* shader = dynamic_cast<CD3DMaterialShader*>(getMaterialShader(m_material.type));
    return shader ? shader->setShaderVariable(true, name, floats, count) : false;
}

void CD3D9Driver::setPixelShaderConstant(const f32* data, s32 startRegister, s32 count)
{
    if (data && m_device)
        m_device->SetPixelShaderConstantF(static_cast<UINT>(startRegister), data, static_cast<UINT>(count));
}

bool CD3D9Driver::setPixelShaderConstant(const char* name, const f32* floats, s32 count)
{
    auto* shader = dynamic_cast<CD3DMaterialShader*>(getMaterialShader(m_material.type));
    return shader ? shader->setShaderVariable(false, name, floats, count) : false;
}

void CD3D9Driver::setScissorRect(const core::CRect<s32>& area)
{
    if (m_device == nullptr)
        return;
    // Negative edges are moved to 0: (-10, 5, 100, 50) becomes (0, 5, 100, 50), and an area wholly
    // left of the screen collapses to zero width. The scissor test itself is switched separately
    // by setScissorEnabled.
    RECT rect{area.x1 < 0 ? 0 : area.x1, area.y1 < 0 ? 0 : area.y1, area.x2 < 0 ? 0 : area.x2,
              area.y2 < 0 ? 0 : area.y2};
    m_device->SetScissorRect(&rect);
}

void CD3D9Driver::setScissorEnabled(bool enable)
{
    if (m_device)
        setRenderState(D3DRS_SCISSORTESTENABLE, enable);
}

// Draws nothing without a texture or device, or when makeImageQuad returns false. The clip
// rectangle is not applied to the quad's corners; the device's scissor test cuts the pixels
// instead, so texture coordinates need no adjustment.
void CD3D9Driver::drawImage2D(ITexture* texture, const core::CRect<s32>& destRect,
                              const core::CRect<s32>& sourceRect, const core::CRect<s32>* clipRect,
                              const core::CColor* colours, bool useAlphaChannel)
{
    SImageQuad quad;
    if (texture == nullptr || m_device == nullptr ||
        !makeImageQuad(texture, destRect, sourceRect, colours, nullptr, quad))
        return;
    apply2DImageStates(quad.alpha, true, useAlphaChannel);
    bindTexture(0, texture);
    setVertexType(EVT_NORMAL);
    if (clipRect)
    {
        setRenderState(D3DRS_SCISSORTESTENABLE, 1);
        RECT rect{clipRect->x1, clipRect->y1, clipRect->x2, clipRect->y2};
        m_device->SetScissorRect(&rect);
    }
    drawImageQuad(quad.positions, quad.colours, quad.uvs);
    // The scissor test is device state and would go on cutting later draws to this image's clip
    // rectangle.
    if (clipRect)
        setRenderState(D3DRS_SCISSORTESTENABLE, 0);
}

} // namespace krv::video
