#pragma once

#include "engine/platform/d3d/D3D9Types.h"
#include "engine/video/d3d/D3DDriverBase.h"

namespace krv::video
{

class CD3D9Driver;
class CD3D9Texture;

// The Direct3D 9 device interface as the shared driver code uses it.
struct SD3D9Api
{
    using Direct3D = platform::d3d::IDirect3D9;
    using Device = platform::d3d::IDirect3DDevice9;
    using Surface = platform::d3d::IDirect3DSurface9;
    using Caps = platform::d3d::D3DCAPS9;
    using Present = platform::d3d::D3DPRESENT_PARAMETERS;
    using StageState = platform::d3d::D3DTEXTURESTAGESTATETYPE;
    using CreateFunction = platform::d3d::PFN_Direct3DCreate9;
    using Driver = CD3D9Driver;
    using TextureObject = platform::d3d::IDirect3DTexture9;
    using SurfaceDesc = platform::d3d::D3DSURFACE_DESC;
    using Texture = CD3D9Texture;

    static constexpr s32 DRIVER_TYPE = EDT_DIRECT3D9;
    static constexpr platform::d3d::UINT SDK_VERSION = platform::d3d::D3D_SDK_VERSION;
    static constexpr const wchar* NAME = u"Direct3D 9.0";
    static constexpr const char* LIBRARY = "d3d9.dll";
    static constexpr const char* LIBRARY_MISSING = "Error, could not load d3d9.dll.";
    static constexpr const char* ENTRY = "Direct3DCreate9";
    static constexpr const char* ENTRY_MISSING = "Error, could not get proc adress of Direct3DCreate9.";
    static constexpr const char* CLEAR_FAILED = "DIRECT3D9 clear failed.";
    static constexpr const char* BEGIN_FAILED = "DIRECT3D9 begin scene failed.";
    static constexpr const char* TEXTURE_CREATE_FAILED = "Could not create DIRECT3D9 Texture.";
    static constexpr const char* TEXTURE_LOCK_FAILED = "Could not lock D3D9 Texture.";
    static constexpr const char* TEXTURE_UNLOCK_FAILED = "Could not unlock D3D9 Texture.";
    static constexpr const char* TARGET_LOCK_FAILED = "Could not lock DIRECT3D9 Texture.";
    static constexpr const char* CLEAR_Z_FAILED = "CD3D9Driver clearZBuffer() failed.";
    // drawImage2D filters its images linearly.
    static constexpr platform::d3d::DWORD IMAGE_FILTER = platform::d3d::D3DTEXF_LINEAR;
    static constexpr platform::d3d::DWORD IMAGE_MIP_FILTER = platform::d3d::D3DTEXF_POINT;

    static void setSamplerState(Device* device, platform::d3d::DWORD stage,
                                platform::d3d::D3DSAMPLERSTATETYPE type, platform::d3d::DWORD value)
    {
        device->SetSamplerState(stage, type, value);
    }
    static platform::d3d::HRESULT setVertexFormat(Device* device, platform::d3d::DWORD format)
    {
        return device->SetFVF(format);
    }
    static platform::d3d::HRESULT getRenderTarget(Device* device, Surface** surface)
    {
        return device->GetRenderTarget(0, surface);
    }
    static platform::d3d::HRESULT setRenderTarget(Device* device, Surface* surface)
    {
        return device->SetRenderTarget(0, surface);
    }
    // A copy of the front buffer in a new surface of the display's size, or null.
    static Surface* readFrontBuffer(Device* device, const platform::d3d::D3DDISPLAYMODE& mode);
    // Textures.
    static platform::d3d::HRESULT createTexture(Device* device, platform::d3d::UINT width,
                                                platform::d3d::UINT height, platform::d3d::UINT levels,
                                                platform::d3d::DWORD usage, platform::d3d::D3DFORMAT format,
                                                platform::d3d::D3DPOOL pool, TextureObject** texture);
    // Bytes a pixel of the format takes in a render target's pitch (0 for formats without one).
    static u32 bytesPerPixel(platform::d3d::D3DFORMAT format);
    // The engine colour format of a texture in the Direct3D format.
    static EColorFormat colorFormatOf(platform::d3d::D3DFORMAT format);
    // The information line for a render target the device refused.
    static const char* renderTargetFailure(platform::d3d::HRESULT result);
    // Fills the lower level from the upper one; false for a format without a filter.
    static bool filterMipLevel(platform::d3d::D3DFORMAT format, const platform::d3d::D3DLOCKED_RECT& upper,
                               platform::d3d::UINT upperWidth, platform::d3d::UINT upperHeight,
                               const platform::d3d::D3DLOCKED_RECT& lower, platform::d3d::UINT lowerWidth,
                               platform::d3d::UINT lowerHeight);
    // A surface a render target's pixels are copied into to be read, and the copy.
    static platform::d3d::HRESULT createReadBackSurface(Device* device, const SurfaceDesc& desc,
                                                        Surface** surface);
    static platform::d3d::HRESULT readBack(Device* device, Surface* target, Surface* copy);
    // The mip chain goes on below an upper level wider or taller than 3 pixels.
    static bool continuesMipChain(bool filtered, platform::d3d::UINT upperWidth,
                                  platform::d3d::UINT upperHeight)
    {
        (void)filtered;
        return upperWidth > 3 || upperHeight > 3;
    }
};

// The video driver of driver type 2, on a Direct3D 9 device.
class CD3D9Driver : public CD3DDriverBase<SD3D9Api>
{
public:
    using CD3DDriverBase::CD3DDriverBase;

    // Loads the runtime, creates the device and sets the driver up; false after the log line.
    bool init(const SVideoParameters& parameters);
    bool resetDevice() override;

    bool endScene() override;
    ITexture* addRenderTarget(const core::CDimension2d& size, s32 colorFormat) override;
    void drawImage2D(ITexture* texture, const core::CRect<s32>& destRect, const core::CRect<s32>& sourceRect,
                     const core::CRect<s32>* clipRect, const core::CColor* colours,
                     bool useAlphaChannel) override;
    using CD3DDriverBase::drawImage2D;
    s32 getBackBufferFormat() const override { return m_backBufferColorFormat; }
    const wchar* getName() const override { return SD3D9Api::NAME; }
    void onScreenResize(const core::CDimension2d& size) override;
    s32 getDriverType() const override { return EDT_DIRECT3D9; }
    s32 addShadingLanguageMaterial(const char* vertexProgram, const char* vertexEntry, s32 vertexTarget,
                                   const char* pixelProgram, const char* pixelEntry, s32 pixelTarget,
                                   IShaderConstantCallback* callback, s32 baseMaterial,
                                   s32 userData) override;
    s32 addAssemblyMaterial(const char* vertexProgram, const char* pixelProgram,
                            IShaderConstantCallback* callback, s32 baseMaterial, s32 userData) override;
    using CD3DDriverBase::addAssemblyMaterial;
    using CD3DDriverBase::addShadingLanguageMaterial;
    void setScissorRect(const core::CRect<s32>& area) override;
    void setScissorEnabled(bool enable) override;
    core::CString getVendorInfo() const override { return m_vendor; }

    // The device was reset since the last endScene.
    virtual bool wasReset() const { return m_resetSinceFrameEnd; }

    void setVertexShaderConstant(const f32* data, s32 startRegister, s32 count) override;
    bool setVertexShaderConstant(const char* name, const f32* floats, s32 count) override;
    void setPixelShaderConstant(const f32* data, s32 startRegister, s32 count) override;
    bool setPixelShaderConstant(const char* name, const f32* floats, s32 count) override;

    bool isAlphaToCoverageUsable() const { return m_alphaToCoverage; }
    platform::d3d::D3DFORMAT getBackBufferD3DFormat() const { return m_backBufferFormat; }

    // Engine colour format and Direct3D format, both ways.
    static platform::d3d::D3DFORMAT toD3DFormat(s32 colorFormat);
    static EColorFormat toColorFormat(platform::d3d::D3DFORMAT format);

private:
    const core::CDimension2d& getRenderTargetLimit() const override { return m_screenSizeD3D; }
    bool createDevice(const SVideoParameters& parameters);
    void applyAntiAliasStates(const SRenderMaterial& material, const SRenderMaterial& last) override;

    core::CDimension2d m_screenSizeD3D;
    EColorFormat m_backBufferColorFormat = ECF_A8R8G8B8;
    platform::d3d::D3DFORMAT m_backBufferFormat = platform::d3d::D3DFMT_A8R8G8B8;
    bool m_resetSinceFrameEnd = true;
    core::CString m_vendor;
    u16 m_vendorId = 0;
    bool m_alphaToCoverage = false;
};

} // namespace krv::video
