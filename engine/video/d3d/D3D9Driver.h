#pragma once

#include <vector>

#include "engine/core/String.h"
#include "engine/platform/d3d/D3D9Types.h"
#include "engine/video/Material.h"
#include "engine/video/NullVideoDriver.h"

namespace krv
{
struct SVideoParameters;
}

namespace krv::video
{

class CD3D9Texture;

// The render modes of the Direct3D 9 driver.
enum ED3D9RenderMode : s32
{
    ED3D9_MODE_NONE = 0,
    ED3D9_MODE_2D = 1,
    ED3D9_MODE_3D = 2,
    ED3D9_MODE_SHADOW = 3,
    ED3D9_MODE_SHADOW_VOLUME_ZFAIL = 4,
    ED3D9_MODE_SHADOW_VOLUME_ZPASS = 5,
};

// The video driver of driver type 2, on a Direct3D 9 device. The driver caches render state (the
// last material, vertex type, bound textures, render mode and last light) so that a frame of many
// sprites with one material sends its states once; a material change reaches the device at the
// next mode entry, that is at the next draw.
class CD3D9Driver : public CNullVideoDriver, public IShaderServices
{
public:
    CD3D9Driver(const SVideoParameters& parameters, io::IVirtualFileSystem* fileSystem);
    ~CD3D9Driver() override;
    CD3D9Driver(const CD3D9Driver&) = delete;
    CD3D9Driver& operator=(const CD3D9Driver&) = delete;

    // Loads the runtime, creates the device and sets the driver up; false after the log line.
    bool init(const SVideoParameters& parameters);
    // Resets the device with the stored presentation parameters and restores the driver's state.
    bool resetDevice();

    bool beginScene(bool clearBackBuffer, bool clearZBuffer, core::CColor colour, void* windowHandle,
                    const core::CRect<s32>* sourceRect) override;
    bool endScene() override;
    bool hasFeature(s32 feature) const override;
    bool begin3DMode() override;
    bool begin2DMode() override;
    void setTransform(s32 state, const core::CMatrix4& matrix) override;
    void setMaterial(const SRenderMaterial& material) override;
    void setViewport(const core::CRect<s32>& area) override;
    ITexture* createNativeTexture(CSoftwareImage* image) override;
    ITexture* addRenderTarget(const core::CDimension2d& size, s32 colorFormat) override;
    bool setRenderTarget(ITexture* texture, bool clearBackBuffer, bool clearZBuffer,
                         core::CColor colour) override;
    using CNullVideoDriver::setRenderTarget;
    void drawPrimitives(const void* vertices, u32 vertexCount, const void* indices, u32 primitiveCount,
                        s32 vertexType, s32 indexType, s32 primitiveType) override;
    void drawImage2D(ITexture* texture, const core::CRect<s32>& destRect, const core::CRect<s32>& sourceRect,
                     const core::CRect<s32>* clipRect, const core::CColor* colours,
                     bool useAlphaChannel) override;
    void drawImage2D(ITexture* texture, const SPosition2d& position, const core::CRect<s32>& sourceRect,
                     const core::CRect<s32>* clipRect, core::CColor colour, bool useAlphaChannel) override;
    using CNullVideoDriver::drawImage2D;
    void drawRectangle2D(const core::CRect<s32>& area, core::CColor upperLeft, core::CColor upperRight,
                         core::CColor lowerLeft, core::CColor lowerRight,
                         const core::CRect<s32>* clipRect) override;
    using CNullVideoDriver::drawRectangle2D;
    void drawLine2D(const core::CVector2d& start, const core::CVector2d& end, core::CColor colour) override;
    void drawPixel(u32 x, u32 y, core::CColor colour) override;
    void drawShadowVolume(const core::CVector3d* trianglePositions, s32 count, bool zFail) override;
    void drawShadowOverlay(bool clearStencil, core::CColor upperLeft, core::CColor upperRight,
                           core::CColor lowerLeft, core::CColor lowerRight) override;
    void setFog(core::CColor colour, bool linear, f32 start, f32 end, f32 density, bool pixelFog,
                bool rangeFog) override;
    s32 getBackBufferFormat() const override { return m_backBufferColorFormat; }
    const core::CDimension2d& getRenderTargetSize() const override;
    void clearLights() override;
    s32 addLight(const SLight& light) override;
    u32 getMaxLights() const override { return m_caps.MaxActiveLights; }
    void setLightEnabled(s32 index, bool enabled) override;
    const wchar* getName() const override { return u"Direct3D 9.0"; }
    u32 getMaxPrimitives() const override { return m_caps.MaxPrimitiveCount; }
    void setTextureFlag(u32 flag, bool enabled) override;
    void onScreenResize(const core::CDimension2d& size) override;
    s32 getDriverType() const override { return EDT_DIRECT3D9; }
    IShaderProgramFactory* getShaderProgramFactory() override { return this; }
    s32 addShadingLanguageMaterial(const char* vertexProgram, const char* vertexEntry, s32 vertexTarget,
                                   const char* pixelProgram, const char* pixelEntry, s32 pixelTarget,
                                   IShaderConstantCallback* callback, s32 baseMaterial,
                                   s32 userData) override;
    s32 addAssemblyMaterial(const char* vertexProgram, const char* pixelProgram,
                            IShaderConstantCallback* callback, s32 baseMaterial, s32 userData) override;
    using CNullVideoDriver::addAssemblyMaterial;
    using CNullVideoDriver::addShadingLanguageMaterial;
    void clearZBuffer() override;
    CSoftwareImage* captureScreen() override;
    bool setClipPlane(u32 index, const SPlane& plane, bool enable) override;
    void setClipPlaneEnabled(u32 index, bool enable) override;
    void setScissorRect(const core::CRect<s32>& area) override;
    void setScissorEnabled(bool enable) override;
    void setAmbientLight(const core::CColorf& colour) override;
    core::CString getVendorInfo() const override { return m_vendor; }

    // A 3-D line between two points in the colour.
    virtual void drawLine3D(const core::CVector3d& start, const core::CVector3d& end, core::CColor colour);
    // The device was reset since the last endScene.
    virtual bool wasReset() const { return m_resetSinceFrameEnd; }

    // The render-state services.
    void applyCommonStates(const SRenderMaterial& material, const SRenderMaterial& lastMaterial,
                           bool resetAllStates) override;
    void setVertexShaderConstant(const f32* data, s32 startRegister, s32 count) override;
    bool setVertexShaderConstant(const char* name, const f32* floats, s32 count) override;
    void setPixelShaderConstant(const f32* data, s32 startRegister, s32 count) override;
    bool setPixelShaderConstant(const char* name, const f32* floats, s32 count) override;
    IVideoDriver* getDriver() override { return this; }

    // Binds the texture (null: none) to the stage; false for a texture of another driver.
    bool bindTexture(u32 stage, const ITexture* texture);
    // Sets the Direct3D vertex format of the engine vertex type, when it is not the last one set.
    void setVertexType(s32 vertexType);
    // A texture going away: no stage may keep naming it.
    void forgetTexture(const ITexture* texture);

    platform::d3d::IDirect3DDevice9* getDevice() const { return m_device; }
    const platform::d3d::D3DCAPS9& getCaps() const { return m_caps; }
    s32 getRenderMode() const { return m_renderMode; }
    const SRenderMaterial& getCurrentMaterial() const { return m_material; }
    const SRenderMaterial& getLastMaterial() const { return m_lastMaterial; }
    const ITexture* getBoundTexture(u32 stage) const { return stage < 4 ? m_boundTextures[stage] : nullptr; }
    s32 getLastVertexType() const { return m_lastVertexType; }
    bool isDeviceLost() const { return m_deviceLost; }
    bool hasStencilBuffer() const { return m_stencilBuffer; }
    u8 getAntiAlias() const { return m_antiAlias; }
    bool isAlphaToCoverageUsable() const { return m_alphaToCoverage; }
    const platform::d3d::D3DPRESENT_PARAMETERS& getPresentParameters() const { return m_present; }
    platform::d3d::D3DFORMAT getBackBufferD3DFormat() const { return m_backBufferFormat; }

    // The identity and the sphere-map texture matrix, as the device receives them.
    static const platform::d3d::D3DMATRIX& identity();
    static const platform::d3d::D3DMATRIX& sphereMapMatrix();

    // Engine colour format and Direct3D format, both ways.
    static platform::d3d::D3DFORMAT toD3DFormat(s32 colorFormat);
    static EColorFormat toColorFormat(platform::d3d::D3DFORMAT format);

private:
    // Registers a shader material that was made, behind the table; drops the caller's reference.
    s32 registerProgramMaterial(IMaterialShader* shader, bool made);
    bool createDevice(const SVideoParameters& parameters);
    void createMaterialShaders();
    // The states of 2-D image drawing (apply2DBaseStates, apply2DImageStates).
    void apply2DBaseStates();
    void apply2DImageStates(bool alpha, bool texture, bool alphaChannel);
    void applyShadowVolumeStates(bool zFail);
    void applyShadowDrawStates(bool alpha);
    void unbindStage0();
    void setRenderState(platform::d3d::D3DRENDERSTATETYPE state, platform::d3d::DWORD value);
    void setTransformOnDevice(platform::d3d::D3DTRANSFORMSTATETYPE state, const core::CMatrix4& matrix);
    // The quad of an image, drawn as two indexed triangles with vertex type 2.
    void drawImageQuad(const f32* positions, const core::CColor* colours, const f32* uvs);

    s32 m_renderMode = ED3D9_MODE_NONE;
    platform::d3d::D3DPRESENT_PARAMETERS m_present;
    SRenderMaterial m_material;
    SRenderMaterial m_lastMaterial;
    bool m_resetAllStates = true;
    bool m_stencilBuffer = false;
    const ITexture* m_boundTextures[4] = {nullptr, nullptr, nullptr, nullptr};
    const void* m_library = nullptr;
    platform::d3d::IDirect3D9* m_direct3D = nullptr;
    platform::d3d::IDirect3DDevice9* m_device = nullptr;
    platform::d3d::IDirect3DSurface9* m_savedBackBuffer = nullptr;
    core::CDimension2d m_renderTargetSize;
    core::CDimension2d m_screenSizeD3D;
    void* m_presentWindow = nullptr;
    core::CRect<s32> m_presentSource;
    bool m_hasPresentSource = false;
    platform::d3d::D3DCAPS9 m_caps;
    s32 m_lastVertexType = -1;
    u32 m_textureUnits = 0;
    u32 m_clipPlaneCount = 0;
    f32 m_lightRangeLimit;
    s32 m_lastLight = -1;
    EColorFormat m_backBufferColorFormat = ECF_A8R8G8B8;
    platform::d3d::D3DFORMAT m_backBufferFormat = platform::d3d::D3DFMT_A8R8G8B8;
    bool m_deviceLost = false;
    bool m_fullscreen = false;
    bool m_resetSinceFrameEnd = true;
    u8 m_antiAlias = 0;
    core::CColorf m_ambientLight = core::CColorf(0.0f, 0.0f, 0.0f, 0.0f);
    core::CString m_vendor;
    u16 m_vendorId = 0;
    bool m_alphaToCoverage = false;
    bool m_vsync = false;
    bool m_fpuPreserve = false;
    // Vertices of types 2 to 4 reordered into the Direct3D component order.
    std::vector<u8> m_reordered;
};

} // namespace krv::video
