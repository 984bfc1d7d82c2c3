#pragma once

#include "engine/core/Array.h"
#include "engine/core/Matrix4.h"
#include "engine/core/String.h"
#include "engine/video/Material.h"
#include "engine/video/NullVideoDriver.h"
#include "engine/video/opengl/OpenGLCapabilities.h"

namespace krv
{
struct SVideoParameters;
}

namespace krv::platform
{
class CGlContext;
}

namespace krv::video
{

class CGLTexture;

// What the driver is drawing in.
enum ERenderMode : s32
{
    ERM_NONE = 0,
    ERM_2D = 1,
    ERM_3D = 2,
};

// The video driver over OpenGL 1.2 or later (driver type 3): a compatibility-profile context on
// the device's window, drawn with the fixed-function pipeline. It keeps the core's bookkeeping and
// turns materials, transforms, lights, fog, clip planes and render targets into OpenGL state.
class COpenGLDriver : public CNullVideoDriver, public IShaderServices
{
public:
    // The context is made by init; until then the driver must not draw.
    COpenGLDriver(const SVideoParameters& parameters, io::IVirtualFileSystem* fileSystem);
    ~COpenGLDriver() override;
    COpenGLDriver(const COpenGLDriver&) = delete;
    COpenGLDriver& operator=(const COpenGLDriver&) = delete;

    // Makes the context on the parameters' window and sets up the driver; false (after the log
    // line) when no context can be made.
    bool init(const SVideoParameters& parameters);

    // The video-driver interface.
    bool beginScene(bool clearBackBuffer, bool clearZBuffer, core::CColor colour, void* windowHandle,
                    const core::CRect<s32>* sourceRect) override;
    bool endScene() override;
    bool hasFeature(s32 feature) const override;
    bool begin3DMode() override;
    bool begin2DMode() override;
    void setTransform(s32 state, const core::CMatrix4& matrix) override;
    void setMaterial(const SRenderMaterial& material) override;
    ITexture* addRenderTarget(const core::CDimension2d& size, s32 colorFormat) override;
    bool setRenderTarget(s32 kind, bool clearBackBuffer, bool clearZBuffer, core::CColor colour) override;
    bool setRenderTarget(ITexture* texture, bool clearBackBuffer, bool clearZBuffer,
                         core::CColor colour) override;
    void setViewport(const core::CRect<s32>& area) override;
    ITexture* createNativeTexture(CSoftwareImage* image) override;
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
    void drawRectangle2D(core::CColor colour, const core::CRect<s32>& area,
                         const core::CRect<s32>* clipRect) override;
    void drawLine2D(const core::CVector2d& start, const core::CVector2d& end, core::CColor colour) override;
    void drawPixel(u32 x, u32 y, core::CColor colour) override;
    void drawShadowVolume(const core::CVector3d* trianglePositions, s32 count, bool zFail) override;
    void drawShadowOverlay(bool clearStencil, core::CColor upperLeft, core::CColor upperRight,
                           core::CColor lowerLeft, core::CColor lowerRight) override;
    void setFog(core::CColor colour, bool linear, f32 start, f32 end, f32 density, bool pixelFog,
                bool rangeFog) override;
    s32 getBackBufferFormat() const override { return m_backBufferFormat; }
    const core::CDimension2d& getRenderTargetSize() const override;
    void clearLights() override;
    s32 addLight(const SLight& light) override;
    void setLightEnabled(s32 index, bool enabled) override;
    u32 getMaxLights() const override { return m_capabilities.lightCount; }
    const wchar* getName() const override { return m_name.cStr(); }
    u32 getMaxPrimitives() const override { return 65535; }
    void onScreenResize(const core::CDimension2d& size) override;
    s32 getDriverType() const override { return EDT_OPENGL; }
    IShaderProgramFactory* getShaderProgramFactory() override { return this; }
    void clearZBuffer() override;
    CSoftwareImage* captureScreen() override;
    bool setClipPlane(u32 index, const SPlane& plane, bool enable) override;
    void setClipPlaneEnabled(u32 index, bool enable) override;
    void setScissorRect(const core::CRect<s32>& area) override;
    void setScissorEnabled(bool enable) override;
    void setAmbientLight(const core::CColorf& colour) override;
    core::CString getVendorInfo() const override { return m_vendor; }

    // The shader-program factory: assembly and high-level programs become new material types.
    s32 addShadingLanguageMaterial(const char* vertexProgram, const char* vertexEntry, s32 vertexTarget,
                                   const char* pixelProgram, const char* pixelEntry, s32 pixelTarget,
                                   IShaderConstantCallback* callback, s32 baseMaterial,
                                   s32 userData) override;
    s32 addAssemblyMaterial(const char* vertexProgram, const char* pixelProgram,
                            IShaderConstantCallback* callback, s32 baseMaterial, s32 userData) override;
    using CNullVideoDriver::addAssemblyMaterial;
    using CNullVideoDriver::addShadingLanguageMaterial;

    // The services to the material shaders.
    void applyCommonStates(const SRenderMaterial& material, const SRenderMaterial& lastMaterial,
                           bool resetAllStates) override;
    void setVertexShaderConstant(const f32* data, s32 startRegister, s32 count) override;
    bool setVertexShaderConstant(const char* name, const f32* floats, s32 count) override;
    void setPixelShaderConstant(const f32* data, s32 startRegister, s32 count) override;
    bool setPixelShaderConstant(const char* name, const f32* floats, s32 count) override;
    IVideoDriver* getDriver() override { return this; }

    // Driver-internal operations of the shaders, the textures and the drawing code.
    // One glClear of the buffers asked for.
    void clear(bool clearBackBuffer, bool clearZBuffer, bool clearStencil, core::CColor colour);
    // Binds the texture (null: none) on the unit; false for a unit beyond the hardware's or a
    // texture of another driver.
    bool setActiveTexture(u32 unit, const ITexture* texture);
    // Unbinds every unit from fromUnit on.
    bool disableTextures(u32 fromUnit = 0);
    // The fixed state of the immediate 2D drawing.
    void enter2DImageMode();
    void setImageStates2D(bool alpha, bool texture, bool alphaChannel);

    const COpenGLCapabilities& getCapabilities() const { return m_capabilities; }
    // The texture bound on the unit, as far as the driver knows.
    const ITexture* getBoundTexture(u32 unit) const
    {
        return unit < COpenGLCapabilities::MAX_TEXTURE_UNITS ? m_boundTextures[unit] : nullptr;
    }
    const SRenderMaterial& getCurrentMaterial() const { return m_material; }
    const SRenderMaterial& getLastMaterial() const { return m_lastMaterial; }
    s32 getRenderMode() const { return m_renderMode; }
    u8 getAntiAliasLevel() const { return m_antiAlias; }
    ITexture* getCurrentRenderTexture() const { return m_renderTexture; }
    s32 getRenderTargetKind() const { return m_renderTargetKind; }
    // The entry's OpenGL light, -1 for none.
    s32 getHardwareLight(u32 index) const
    {
        return index < m_hardwareLights.size() ? m_hardwareLights[index].glLight : -1;
    }

    // Registers one of the driver's own material shaders and drops the caller's reference.
    s32 addFixedShader(s32 type, IMaterialShader* shader);
    // A texture going away: no unit and no render target may keep naming it.
    void forgetTexture(const ITexture* texture);

    // The driver texture a material layer names (through its texture content), or null.
    static const ITexture* getLayerTexture(const SMaterialLayer& layer);
    // Binds the textures of the material's layers to units 0 to count - 1; a unit past the used
    // layers gets none.
    void setLayerTextures(const SRenderMaterial& material, u32 count);

    // The name of a version text: "OpenGL " and the version up to the first space.
    static core::CStringW makeDriverName(const char* versionText);

private:
    struct SUserClipPlane
    {
        SPlane plane;
        u8 enabled = 0;
    };
    struct SHardwareLight
    {
        SLight light;
        s32 glLight = -1;
        u8 enabled = 1;
    };

    void initialise(bool contextHasStencil);
    // Applies the current material when it changed or the reset flag is set, then its per-draw hook.
    void applyCurrentMaterial(s32 vertexType);
    void load2DProjection();
    void uploadModelview();
    void assignHardwareLight(u32 index);
    void applyTextureWrap(const SRenderMaterial& material);
    void applyTextureFilters(const SRenderMaterial& material);
    GLint wrapModeOf(u8 mode) const;
    // The texture matrix of one unit, flipped when the unit holds a render texture.
    void loadTextureMatrix(u32 unit, const core::CMatrix4& matrix);
    // One quad of the immediate 2D operations.
    void drawColouredQuad(const f32* positions, const core::CColor* colours, const f32* texCoords);

    COpenGLCapabilities m_capabilities;
    core::CStringW m_name;
    core::CArray<u8> m_colorBuffer;
    s32 m_renderMode = ERM_NONE;
    u8 m_resetStates = 1;
    u8 m_antiAlias = 0;
    SRenderMaterial m_material;
    SRenderMaterial m_lastMaterial;
    ITexture* m_renderTexture = nullptr;
    const ITexture* m_boundTextures[COpenGLCapabilities::MAX_TEXTURE_UNITS] = {nullptr, nullptr, nullptr,
                                                                               nullptr};
    core::CArray<SUserClipPlane> m_clipPlanes;
    core::CDimension2d m_renderTargetSize;
    core::CString m_vendor;
    core::CMatrix4 m_flipMatrix;
    EColorFormat m_backBufferFormat = ECF_R8G8B8;
    s32 m_renderTargetKind = ERT_FRAME_BUFFER;
    u8 m_doubleBuffer = 1;
    core::CArray<SHardwareLight> m_hardwareLights;
    platform::CGlContext* m_context = nullptr;
    void* m_windowHandle = nullptr;
    u8 m_vsync = 0;
};

// A new OpenGL driver on the window of the parameters (WindowHandle: the window's X11 id as the
// platform device stores it), of the parameters' size, bits, stencil, vertical sync and
// anti-aliasing; null when no context can be made.
IVideoDriver* createOpenGLDriver(const SVideoParameters& parameters, io::IVirtualFileSystem* fileSystem);

} // namespace krv::video
