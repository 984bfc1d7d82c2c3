#pragma once

#include "engine/platform/d3d/D3D8Types.h"
#include "engine/video/d3d/D3DDriverBase.h"

namespace krv::video
{

class CD3D8Driver;
class CD3D8Texture;

// The Direct3D 8 device interface as the shared driver code uses it. Direct3D 8 has no sampler
// states: addressing, filtering and anisotropy are stage states, and vertex formats are set as
// vertex shaders.
struct SD3D8Api
{
    using Direct3D = platform::d3d8::IDirect3D8;
    using Device = platform::d3d8::IDirect3DDevice8;
    using Surface = platform::d3d8::IDirect3DSurface8;
    using Caps = platform::d3d8::D3DCAPS8;
    using Present = platform::d3d8::D3DPRESENT_PARAMETERS;
    using StageState = platform::d3d8::D3DTEXTURESTAGESTATETYPE;
    using CreateFunction = platform::d3d8::PFN_Direct3DCreate8;
    using Driver = CD3D8Driver;
    using TextureObject = platform::d3d8::IDirect3DTexture8;
    using SurfaceDesc = platform::d3d8::D3DSURFACE_DESC;
    using Texture = CD3D8Texture;

    static constexpr s32 DRIVER_TYPE = EDT_DIRECT3D8;
    static constexpr platform::d3d::UINT SDK_VERSION = platform::d3d8::D3D_SDK_VERSION;
    static constexpr const wchar* NAME = u"Direct3D 8.1";
    static constexpr const char* LIBRARY = "d3d8.dll";
    static constexpr const char* LIBRARY_MISSING = "Error, could not load d3d8.dll.";
    static constexpr const char* ENTRY = "Direct3DCreate8";
    static constexpr const char* ENTRY_MISSING = "Error, could not get proc adress of Direct3DCreate8.";
    static constexpr const char* CLEAR_FAILED = "Direct3D8 clear failed.";
    static constexpr const char* BEGIN_FAILED = "Direct3D8 begin scene failed.";
    static constexpr const char* TEXTURE_CREATE_FAILED = "Could not create DIRECT3D8 Texture.";
    static constexpr const char* TEXTURE_LOCK_FAILED = "Could not lock D3D8 Texture.";
    static constexpr const char* TEXTURE_UNLOCK_FAILED = "Could not unlock D3D8 Texture.";
    static constexpr const char* TARGET_LOCK_FAILED = "Could not lock DIRECT3D8 Texture.";
    static constexpr const char* CLEAR_Z_FAILED = "CD3D8Driver clearZBuffer() failed.";
    // drawImage2D samples its images texel by texel.
    static constexpr platform::d3d::DWORD IMAGE_FILTER = platform::d3d::D3DTEXF_POINT;
    static constexpr platform::d3d::DWORD IMAGE_MIP_FILTER = platform::d3d::D3DTEXF_NONE;

    static void setSamplerState(Device* device, platform::d3d::DWORD stage,
                                platform::d3d::D3DSAMPLERSTATETYPE type, platform::d3d::DWORD value);
    static platform::d3d::HRESULT setVertexFormat(Device* device, platform::d3d::DWORD format)
    {
        return device->SetVertexShader(format);
    }
    static platform::d3d::HRESULT getRenderTarget(Device* device, Surface** surface)
    {
        return device->GetRenderTarget(surface);
    }
    // Every target draws with the device's one depth-stencil surface.
    static platform::d3d::HRESULT setRenderTarget(Device* device, Surface* surface);
    // A copy of the front buffer in a new image surface of the display's size, or null.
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
    // The mip chain goes on below a filled upper level wider and taller than 2 pixels.
    static bool continuesMipChain(bool filtered, platform::d3d::UINT upperWidth,
                                  platform::d3d::UINT upperHeight)
    {
        return filtered && upperWidth > 2 && upperHeight > 2;
    }
};

// The video driver of driver type 1, on a Direct3D 8 device. Scissoring is done with four user
// clip planes, since the device has no scissor rectangle.
class CD3D8Driver : public CD3DDriverBase<SD3D8Api>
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
    const wchar* getName() const override { return SD3D8Api::NAME; }
    void onScreenResize(const core::CDimension2d& size) override;
    s32 getDriverType() const override { return EDT_DIRECT3D8; }
    s32 addAssemblyMaterial(const char* vertexProgram, const char* pixelProgram,
                            IShaderConstantCallback* callback, s32 baseMaterial, s32 userData) override;
    using CD3DDriverBase::addAssemblyMaterial;
    void setScissorRect(const core::CRect<s32>& area) override;
    void setScissorEnabled(bool enable) override;

    void setVertexShaderConstant(const f32* data, s32 startRegister, s32 count) override;
    bool setVertexShaderConstant(const char* name, const f32* floats, s32 count) override;
    void setPixelShaderConstant(const f32* data, s32 startRegister, s32 count) override;
    bool setPixelShaderConstant(const char* name, const f32* floats, s32 count) override;

    bool waitsForVerticalBlank() const { return m_windowedVsync; }
    const core::CRect<s32>& getScissorRect() const { return m_scissor; }

    // The longest endScene waits for the vertical blank before it presents anyway, in ms.
    static constexpr s32 VBLANK_WAIT_LIMIT_MS = 50;

private:
    bool createDevice(const SVideoParameters& parameters);
    // Yields until the scan is in the vertical blank, the raster status cannot be read or the wait
    // limit has passed.
    void waitForVerticalBlank();

    bool m_windowedVsync = false;
    core::CRect<s32> m_scissor;
};

} // namespace krv::video
