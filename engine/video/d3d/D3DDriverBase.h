#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/String.h"
#include "engine/platform/d3d/D3D9Types.h"
#include "engine/video/Material.h"
#include "engine/video/NullVideoDriver.h"
#include "engine/video/Texture.h"
#include "engine/video/d3d/D3DMaterialShaders.h"

namespace krv
{
struct SVideoParameters;
}

namespace krv::video
{

// The render modes of the Direct3D drivers.
enum ED3DRenderMode : s32
{
    ED3D_MODE_NONE = 0,
    ED3D_MODE_2D = 1,
    ED3D_MODE_3D = 2,
    ED3D_MODE_SHADOW = 3,
    ED3D_MODE_SHADOW_VOLUME_ZFAIL = 4,
    ED3D_MODE_SHADOW_VOLUME_ZPASS = 5,
};

// What the Direct3D 8 and 9 drivers do alike, on the device interface of their generation (TApi
// names its types and the few calls that differ: sampler settings, vertex formats, textures).
// The driver caches render state (the last material, vertex type, bound textures, render mode and
// last light) so that a frame of many sprites with one material sends its states once; a material
// change reaches the device at the next mode entry, that is at the next draw.
template <class TApi>
class CD3DDriverBase : public CNullVideoDriver, public IShaderServices, public ID3DFixedStates
{
public:
    using Device = typename TApi::Device;
    using Direct3D = typename TApi::Direct3D;
    using Surface = typename TApi::Surface;
    using Caps = typename TApi::Caps;
    using Present = typename TApi::Present;

    CD3DDriverBase(const SVideoParameters& parameters, io::IVirtualFileSystem* fileSystem);
    ~CD3DDriverBase() override;
    CD3DDriverBase(const CD3DDriverBase&) = delete;
    CD3DDriverBase& operator=(const CD3DDriverBase&) = delete;

    bool beginScene(bool clearBackBuffer, bool clearZBuffer, core::CColor colour, void* windowHandle,
                    const core::CRect<s32>* sourceRect) override;
    bool hasFeature(s32 feature) const override;
    bool begin3DMode() override;
    bool begin2DMode() override;
    void setTransform(s32 state, const core::CMatrix4& matrix) override;
    void setMaterial(const SRenderMaterial& material) override;
    void setViewport(const core::CRect<s32>& area) override;
    ITexture* createNativeTexture(CSoftwareImage* image) override;
    bool setRenderTarget(ITexture* texture, bool clearBackBuffer, bool clearZBuffer,
                         core::CColor colour) override;
    using CNullVideoDriver::setRenderTarget;
    CSoftwareImage* captureScreen() override;
    void drawPrimitives(const void* vertices, u32 vertexCount, const void* indices, u32 primitiveCount,
                        s32 vertexType, s32 indexType, s32 primitiveType) override;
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
    const core::CDimension2d& getRenderTargetSize() const override;
    void clearLights() override;
    s32 addLight(const SLight& light) override;
    u32 getMaxLights() const override { return m_caps.MaxActiveLights; }
    void setLightEnabled(s32 index, bool enabled) override;
    u32 getMaxPrimitives() const override { return m_caps.MaxPrimitiveCount; }
    void setTextureFlag(u32 flag, bool enabled) override;
    IShaderProgramFactory* getShaderProgramFactory() override { return this; }
    using CNullVideoDriver::addAssemblyMaterial;
    using CNullVideoDriver::addShadingLanguageMaterial;
    void clearZBuffer() override;
    bool setClipPlane(u32 index, const SPlane& plane, bool enable) override;
    void setClipPlaneEnabled(u32 index, bool enable) override;
    void setAmbientLight(const core::CColorf& colour) override;

    // A 3-D line between two points in the colour.
    virtual void drawLine3D(const core::CVector3d& start, const core::CVector3d& end, core::CColor colour);

    // Resets the device with the stored presentation parameters and restores the driver's state.
    virtual bool resetDevice() = 0;

    // The render-state services.
    void applyCommonStates(const SRenderMaterial& material, const SRenderMaterial& lastMaterial,
                           bool resetAllStates) override;
    // m_lastMaterial becomes the current material with the depth writing that was applied.
    void recordAppliedMaterial();
    IVideoDriver* getDriver() override { return this; }

    // The material shaders' way to the device.
    void setDeviceRenderState(platform::d3d::D3DRENDERSTATETYPE state, platform::d3d::DWORD value) override;
    void setDeviceStageState(platform::d3d::DWORD stage, platform::d3d::D3DTEXTURESTAGESTATETYPE type,
                             platform::d3d::DWORD value) override;
    void setDeviceTransform(platform::d3d::D3DTRANSFORMSTATETYPE state,
                            const platform::d3d::D3DMATRIX& matrix) override;

    // Binds the texture (null: none) to the stage; false for a texture of another driver.
    bool bindTexture(u32 stage, const ITexture* texture);
    // Sets the Direct3D vertex format of the engine vertex type, when it is not the last one set.
    void setVertexType(s32 vertexType);
    // Puts the vertex format of the last vertex type back on the device, after something else
    // (a vertex shader) took its place.
    void reapplyVertexType()
    {
        const s32 type = m_lastVertexType;
        m_lastVertexType = -1;
        setVertexType(type);
    }
    // A texture going away: no stage may keep naming it.
    void forgetTexture(const ITexture* texture);

    Device* getDevice() const { return m_device; }
    const Caps& getCaps() const { return m_caps; }
    s32 getRenderMode() const { return m_renderMode; }
    const SRenderMaterial& getCurrentMaterial() const { return m_material; }
    const SRenderMaterial& getLastMaterial() const { return m_lastMaterial; }
    const ITexture* getBoundTexture(u32 stage) const { return stage < 4 ? m_boundTextures[stage] : nullptr; }
    s32 getLastVertexType() const { return m_lastVertexType; }
    bool isDeviceLost() const { return m_deviceLost; }
    bool hasStencilBuffer() const { return m_stencilBuffer; }
    u8 getAntiAlias() const { return m_antiAlias; }
    const Present& getPresentParameters() const { return m_present; }

    // The identity and the sphere-map texture matrix, as the device receives them.
    static const platform::d3d::D3DMATRIX& identity() { return CD3DMaterialShader::identity(); }
    static const platform::d3d::D3DMATRIX& sphereMapMatrix() { return CD3DMaterialShader::sphereMapMatrix(); }

protected:
    // Takes the settings of the video parameters the driver reads itself.
    void readParameters(const SVideoParameters& parameters);
    // The largest render target the screen takes.
    virtual const core::CDimension2d& getRenderTargetLimit() const { return m_screenSize; }
    // Loads the runtime by its built-in name and creates the Direct3D object; false after the log
    // line.
    bool loadRuntime();
    // Logs the adapter's description, driver and version as information.
    static void logAdapter(const char* description, const char* driver, std::int64_t version);
    // The presentation parameters both generations fill alike: one back buffer discarded at each
    // present, an automatic depth-stencil buffer, full screen in the parameters' size and colour
    // depth or windowed in the display's format (in the parameters' size when there is no window).
    void fillPresentParameters(const SVideoParameters& parameters, platform::d3d::D3DFORMAT displayFormat);
    // Picks the depth-stencil format for the back buffer, lowering the stencil wish when it cannot
    // be had; false after the warning when no depth buffer can.
    bool chooseDepthStencilFormat();
    // Creates the device, hardware, mixed then software vertex processing; false when none came.
    bool createDeviceWithFallbacks(void* window);
    // What the driver sets up after creating its device: stencil check, vertex format, fog, native
    // handles, material shaders, texture units, clip planes and 3-D mode.
    void setUpDevice(void* window);
    // The driver's state after a successful device reset.
    void restoreAfterReset();
    // The source rectangle beginScene kept for the present, or null.
    const platform::d3d::RECT* presentSource(platform::d3d::RECT& rect) const;
    // Registers a shader material that was made, behind the table; drops the caller's reference.
    s32 registerProgramMaterial(IMaterialShader* shader, bool made);

    // The antialiasing states of a material, where the device generation has them.
    virtual void applyAntiAliasStates(const SRenderMaterial& material, const SRenderMaterial& last);
    // The states of 2-D image drawing (apply2DBaseStates, apply2DImageStates).
    void apply2DBaseStates();
    void apply2DImageStates(bool alpha, bool texture, bool alphaChannel);
    void applyShadowVolumeStates(bool zFail);
    void applyShadowDrawStates(bool alpha);
    void unbindStage0();
    void setRenderState(platform::d3d::D3DRENDERSTATETYPE state, platform::d3d::DWORD value);
    void setStageState(platform::d3d::DWORD stage, platform::d3d::D3DTEXTURESTAGESTATETYPE type,
                       platform::d3d::DWORD value);
    void setTransformOnDevice(platform::d3d::D3DTRANSFORMSTATETYPE state, const core::CMatrix4& matrix);
    // Whether the texture can become the render target for a screen of the size; false after the
    // log line.
    bool canBeRenderTarget(const ITexture* texture, const core::CDimension2d& screen) const;

    // An image stretched over a destination rectangle, in clip space: corners upper-left,
    // upper-right, lower-right, lower-left.
    struct SImageQuad
    {
        f32 positions[8];
        core::CColor colours[4];
        f32 uvs[8];
        // A corner colour has an alpha below 255.
        bool alpha;
    };
    // The quad of the texture's source rectangle over the destination (colours given for the
    // upper-left, lower-left, lower-right and upper-right corners, or null for white), cut to the
    // rectangle when one is given; false when nothing is left to draw.
    bool makeImageQuad(const ITexture* texture, const core::CRect<s32>& destRect,
                       const core::CRect<s32>& sourceRect, const core::CColor* colours,
                       const core::CRect<s32>* cut, SImageQuad& quad) const;
    // The quad of an image, drawn as two indexed triangles with vertex type 2.
    void drawImageQuad(const f32* positions, const core::CColor* colours, const f32* uvs);

    s32 m_renderMode = ED3D_MODE_NONE;
    Present m_present;
    SRenderMaterial m_material;
    // The material as the device was last given it.
    SRenderMaterial m_lastMaterial;
    // The depth writing the last common states sent (or left as they were).
    u8 m_appliedDepthWrite = 1;
    bool m_resetAllStates = true;
    bool m_stencilBuffer = false;
    const ITexture* m_boundTextures[4] = {nullptr, nullptr, nullptr, nullptr};
    const void* m_library = nullptr;
    Direct3D* m_direct3D = nullptr;
    Device* m_device = nullptr;
    Surface* m_savedBackBuffer = nullptr;
    core::CDimension2d m_renderTargetSize;
    void* m_presentWindow = nullptr;
    core::CRect<s32> m_presentSource;
    bool m_hasPresentSource = false;
    Caps m_caps;
    s32 m_lastVertexType = -1;
    u32 m_textureUnits = 0;
    u32 m_clipPlaneCount = 0;
    f32 m_lightRangeLimit;
    s32 m_lastLight = -1;
    bool m_deviceLost = false;
    bool m_fullscreen = false;
    u8 m_antiAlias = 0;
    core::CColorf m_ambientLight = core::CColorf(0.0f, 0.0f, 0.0f, 0.0f);
    bool m_vsync = false;
    bool m_fpuPreserve = false;
    // Vertices of types 2 to 4 reordered into the Direct3D component order.
    std::vector<u8> m_reordered;
};

} // namespace krv::video
