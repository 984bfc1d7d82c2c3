#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/video/VideoDriver.h"

namespace krv
{
struct SVideoParameters;
}

namespace krv::core
{
class CTimer;
}

namespace krv::io
{
class IVirtualFileSystem;
}

namespace krv::video
{

// Frames per second and primitive counts, measured over windows of at least 1500 ms.
class CFrameRateCounter
{
public:
    // Counts a frame of that many primitives at time now (ms).
    void registerFrame(u32 now, u32 primitives);

    u32 getFrameRate() const { return m_framesPerSecond; }
    u32 getPrimitivesOfLastFrame() const { return m_lastFramePrimitives; }
    u32 getPrimitivesPerSecond() const { return m_primitivesPerSecond; }
    u32 getPrimitivesTotal() const { return m_primitivesTotal; }

private:
    u32 m_framesPerSecond = 60;
    u32 m_lastFramePrimitives = 0;
    u32 m_windowStart = 0;
    u32 m_windowFrames = 0;
    u32 m_windowPrimitives = 0;
    u32 m_primitivesPerSecond = 0;
    u32 m_primitivesTotal = 0;
};

// The null driver, and the common core every real driver derives from: it keeps matrices,
// viewport, screen size, frame rate, texture flags, fog, lights, feature switches, the
// material-shader table and the quad batcher; the real drivers override what touches a
// graphics API. The null driver itself draws nothing.
class CNullVideoDriver : public IVideoDriver, public IShaderProgramFactory
{
public:
    // The file system gains a reference (it may be null); the quad batcher is created here.
    CNullVideoDriver(const core::CDimension2d& screenSize, s32 bitsPerPixel,
                     io::IVirtualFileSystem* fileSystem);
    ~CNullVideoDriver() override;
    CNullVideoDriver(const CNullVideoDriver&) = delete;
    CNullVideoDriver& operator=(const CNullVideoDriver&) = delete;

    // The clock endScene reads for the frame rate: the device's timer, not counted. Without one
    // every frame is taken to end at time 0.
    void setTimer(core::CTimer* timer) { m_timer = timer; }

    bool beginScene(bool clearBackBuffer, bool clearZBuffer, core::CColor colour, void* windowHandle,
                    const core::CRect<s32>* sourceRect) override;
    bool endScene() override;
    bool hasFeature(s32 feature) const override;
    void setFeatureEnabled(s32 feature, bool enabled) override;
    bool begin3DMode() override { return false; }
    bool begin2DMode() override { return false; }
    void setTransform(s32 state, const core::CMatrix4& matrix) override;
    const core::CMatrix4& getTransform(s32 state) const override;
    void setMaterial(const SRenderMaterial& material) override;
    ITexture* addTexture(CSoftwareImage* image) override;
    ITexture* addTexture(const core::CDimension2d& size, s32 colorFormat) override;
    ITexture* addRenderTarget(const core::CDimension2d& size, s32 colorFormat) override;
    void applyColorKey(ITexture* texture, const SPosition2d& keyPixel) override;
    void applyColorKey(ITexture* texture, core::CColor key) override;
    bool setRenderTarget(s32 kind, bool clearBackBuffer, bool clearZBuffer, core::CColor colour) override;
    bool setRenderTarget(ITexture* texture, bool clearBackBuffer, bool clearZBuffer,
                         core::CColor colour) override;
    void setViewport(const core::CRect<s32>& area) override;
    const core::CRect<s32>& getViewport() const override { return m_viewport; }
    // A texture of the image's size that keeps the image (CNullTexture); null for a null image.
    ITexture* createNativeTexture(CSoftwareImage* image) override;
    void drawPrimitives(const void* vertices, u32 vertexCount, const void* indices, u32 primitiveCount,
                        s32 vertexType, s32 indexType, s32 primitiveType) override;
    void drawTriangles(const STangentVertex* vertices, u32 vertexCount, const u16* indices,
                       u32 triangleCount) override;
    void drawTriangles(const SNormalVertex2TCoords* vertices, u32 vertexCount, const u16* indices,
                       u32 triangleCount) override;
    void drawTriangles(const SNormalVertex* vertices, u32 vertexCount, const u16* indices,
                       u32 triangleCount) override;
    void drawTriangleFan(const SNormalVertex2TCoords* vertices, u32 vertexCount, const u16* indices,
                         u32 triangleCount) override;
    void drawTriangleFan(const SNormalVertex* vertices, u32 vertexCount, const u16* indices,
                         u32 triangleCount) override;
    void drawImage2D(ITexture* texture, const core::CRect<s32>& destRect, const core::CRect<s32>& sourceRect,
                     const core::CRect<s32>* clipRect, const core::CColor* colours,
                     bool useAlphaChannel) override;
    void drawImageRow2D(ITexture* texture, const SPosition2d& position,
                        const core::CArray<core::CRect<s32>>& sourceRects, const core::CArray<s32>& indices,
                        s32 kerningWidth, const core::CRect<s32>* clipRect, core::CColor colour,
                        bool useAlphaChannel) override;
    void drawImage2D(ITexture* texture, const SPosition2d& position, const core::CRect<s32>& sourceRect,
                     const core::CRect<s32>* clipRect, core::CColor colour, bool useAlphaChannel) override;
    void drawImage2D(ITexture* texture, const SPosition2d& position) override;
    void drawRectangle2D(const core::CRect<s32>& area, core::CColor upperLeft, core::CColor upperRight,
                         core::CColor lowerLeft, core::CColor lowerRight,
                         const core::CRect<s32>* clipRect) override;
    void drawRectangle2D(core::CColor colour, const core::CRect<s32>& area,
                         const core::CRect<s32>* clipRect) override;
    void drawLine2D(const core::CVector2d& start, const core::CVector2d& end, core::CColor colour) override;
    void drawPixel(u32 x, u32 y, core::CColor colour) override;
    void drawPolygon2D(const core::CVector2d& centre, f32 radius, core::CColor colour,
                       s32 vertexCount) override;
    void drawShadowVolume(const core::CVector3d* trianglePositions, s32 count, bool zFail) override;
    void drawShadowOverlay(bool clearStencil, core::CColor upperLeft, core::CColor upperRight,
                           core::CColor lowerLeft, core::CColor lowerRight) override;
    void drawMesh(CRenderBuffer* buffer) override;
    void setFog(core::CColor colour, bool linear, f32 start, f32 end, f32 density, bool pixelFog,
                bool rangeFog) override;
    const core::CDimension2d& getScreenSize() const override { return m_screenSize; }
    s32 getBitsPerPixel() const override { return m_bitsPerPixel; }
    s32 getBackBufferFormat() const override { return ECF_R5G6B5; }
    const core::CDimension2d& getRenderTargetSize() const override { return m_screenSize; }
    s32 getFrameRate() const override { return static_cast<s32>(m_frameRate.getFrameRate()); }
    u32 getPrimitivesDrawn(s32 mode) const override;
    void clearLights() override { m_lights.clear(); }
    s32 addLight(const SLight& light) override;
    u32 getMaxLights() const override { return 0; }
    u32 getLightCount() const override { return m_lights.size(); }
    void setLightEnabled(s32 index, bool enabled) override;
    const SLight* getLight(s32 index) const override;
    const wchar* getName() const override;
    u32 getMaxPrimitives() const override { return 0xFFFFFFFFu; }
    void setTextureFlag(u32 flag, bool enabled) override;
    bool getTextureFlag(u32 flag) const override { return (m_textureFlags & flag) != 0; }
    CSoftwareImage* createImage(s32 colorFormat, const core::CDimension2d& size, void* data,
                                bool useDataInPlace, bool deleteData) override;
    void onScreenResize(const core::CDimension2d& size) override;
    s32 setMaterialShader(s32 index, IMaterialShader* shader, const char* name) override;
    IMaterialShader* getMaterialShader(s32 index) const override;
    u32 getMaterialShaderCount() const override { return m_materialShaders.size(); }
    const char* getMaterialShaderName(s32 index) const override;
    void setMaterialShaderName(s32 index, const char* name) override;
    CPropertyCollection* materialToProperties(const SRenderMaterial& material) override;
    void propertiesToMaterial(SRenderMaterial& material, CPropertyCollection* properties) override;
    const SNativeHandles* getNativeHandles() const override { return &m_nativeHandles; }
    s32 getDriverType() const override { return EDT_NULL; }
    IShaderProgramFactory* getShaderProgramFactory() override { return nullptr; }
    CQuadBatcher* getQuadBatcher() override { return m_quadBatcher; }
    void clearZBuffer() override {}
    CSoftwareImage* captureScreen() override { return nullptr; }
    bool setClipPlane(u32 index, const SPlane& plane, bool enable) override;
    void setClipPlaneEnabled(u32 index, bool enable) override;
    void setScissorRect(const core::CRect<s32>& area) override;
    void setScissorEnabled(bool enable) override;
    void setAmbientLight(const core::CColorf& colour) override;
    core::CString getVendorInfo() const override { return core::CString("Not available on this driver."); }
    void* getAuxiliaryHandle() const override { return m_auxiliaryHandle; }

    // The format a texture made from an image of that format gets under the texture flags.
    virtual EColorFormat chooseTextureFormat(s32 imageFormat) const;

    // The shader-program factory. The null driver offers no shader programs: the text forms log
    // that and give -1; the file and path forms read the programs and pass them on.
    s32 addShadingLanguageMaterial(const char* vertexProgram, const char* vertexEntry, s32 vertexTarget,
                                   const char* pixelProgram, const char* pixelEntry, s32 pixelTarget,
                                   IShaderConstantCallback* callback, s32 baseMaterial,
                                   s32 userData) override;
    s32 addShadingLanguageMaterial(io::IInputFile* vertexProgram, const char* vertexEntry, s32 vertexTarget,
                                   io::IInputFile* pixelProgram, const char* pixelEntry, s32 pixelTarget,
                                   IShaderConstantCallback* callback, s32 baseMaterial,
                                   s32 userData) override;
    s32 addShadingLanguageMaterial(const wchar* vertexProgramPath, const char* vertexEntry, s32 vertexTarget,
                                   const wchar* pixelProgramPath, const char* pixelEntry, s32 pixelTarget,
                                   IShaderConstantCallback* callback, s32 baseMaterial,
                                   s32 userData) override;
    s32 addAssemblyMaterial(const char* vertexProgram, const char* pixelProgram,
                            IShaderConstantCallback* callback, s32 baseMaterial, s32 userData) override;
    s32 addAssemblyMaterial(const wchar* vertexProgramPath, const wchar* pixelProgramPath,
                            IShaderConstantCallback* callback, s32 baseMaterial, s32 userData) override;
    s32 addAssemblyMaterial(io::IInputFile* vertexProgram, io::IInputFile* pixelProgram,
                            IShaderConstantCallback* callback, s32 baseMaterial, s32 userData) override;

    // The fog as last set.
    struct SFog
    {
        s32 linear = 1;
        f32 start = 50.0f;
        f32 end = 100.0f;
        f32 density = 0.01f;
        u8 pixelFog = 0;
        u8 rangeFog = 0;
        u32 color = 0x00FFFFFFu;
    };
    const SFog& getFog() const { return m_fog; }

protected:
    struct SMaterialShaderEntry
    {
        core::CString name;
        IMaterialShader* shader = nullptr;
    };

    // The rectangle cut to (0, 0, limit): right and bottom to at most the limit, left and top to
    // at least 0, then left to at most right and top to at most bottom.
    static core::CRect<s32> clampViewport(const core::CRect<s32>& area, const core::CDimension2d& limit);
    // Registers the shader without a name and drops the caller's reference.
    s32 addAndDropMaterialShader(s32 index, IMaterialShader* shader);
    // The type a new shader material takes: behind the table, never a built-in type.
    s32 nextProgramMaterialType() const;
    // Logs the draw and gives false when count is above getMaxPrimitives.
    bool checkPrimitiveLimit(u32 count) const;
    // The time endScene counts the frame at.
    u32 getFrameTime() const;

    core::CArray<SLight> m_lights;
    core::CArray<SMaterialShaderEntry> m_materialShaders;
    io::IVirtualFileSystem* m_fileSystem = nullptr;
    CQuadBatcher* m_quadBatcher = nullptr;
    core::CMatrix4 m_matrices[ETS_COUNT];
    u8 m_transformationChanged = 1;
    core::CRect<s32> m_viewport;
    core::CDimension2d m_screenSize;
    s32 m_bitsPerPixel = 16;
    CFrameRateCounter m_frameRate;
    u32 m_primitivesDrawn = 0;
    u32 m_textureFlags = ETF_CREATE_MIP_MAPS;
    SFog m_fog;
    SNativeHandles m_nativeHandles;
    u8 m_featureEnabled[EDF_COUNT];
    void* m_auxiliaryHandle = nullptr;
    core::CTimer* m_timer = nullptr;
};

// A new null driver with 29 do-nothing material shaders (one for each built-in type), after the
// renderer line in the log. The screen size and bits per pixel come from the parameters.
IVideoDriver* createNullDriver(const SVideoParameters& parameters, io::IVirtualFileSystem* fileSystem);
IVideoDriver* createNullDriver(const core::CDimension2d& screenSize, s32 bitsPerPixel,
                               io::IVirtualFileSystem* fileSystem);

} // namespace krv::video
