#pragma once

#include "engine/core/Array.h"
#include "engine/core/Color.h"
#include "engine/core/Dimension2d.h"
#include "engine/core/Matrix4.h"
#include "engine/core/Rect.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector2d.h"
#include "engine/core/Vector3d.h"
#include "engine/video/ColorFormat.h"
#include "engine/video/DriverType.h"
#include "engine/video/Position2d.h"

namespace krv
{
class CPropertyCollection;
}

namespace krv::io
{
class IInputFile;
}

namespace krv::video
{

class CQuadBatcher;
class CRenderBuffer;
class CSoftwareImage;
class IMaterialShader;
class IShaderConstantCallback;
class ITexture;
struct SRenderMaterial;

// Vertex layouts. Every layout begins with position (three floats) at byte 0, colour (ARGB)
// at 12 and a texture coordinate (two floats) at 16.
enum EVertexType : s32
{
    EVT_STANDARD = 0,        // 24 bytes: SQuadVertex
    EVT_2TCOORDS = 1,        // 32 bytes: a second texture coordinate at 24
    EVT_NORMAL = 2,          // 36 bytes: a normal at 24
    EVT_NORMAL_2TCOORDS = 3, // 44 bytes: type 2 and a second texture coordinate at 36
    EVT_TANGENTS = 4,        // 60 bytes: type 2, a tangent at 36 and a binormal at 48
};

// The size of one vertex of the type, which is also the stride between vertices; unknown types
// are taken as type 0.
u32 getVertexSize(s32 vertexType);

// What the primitive count counts.
enum EPrimitiveType : s32
{
    EPT_POINTS = 0,         // count points
    EPT_LINE_STRIP = 1,     // count + 1 vertices
    EPT_LINE_LOOP = 2,      // count vertices
    EPT_LINES = 3,          // count * 2
    EPT_TRIANGLE_STRIP = 4, // count + 2
    EPT_TRIANGLE_FAN = 5,   // count + 2
    EPT_TRIANGLES = 6,      // count * 3
    EPT_QUAD_STRIP = 7,     // count * 2 + 2
    EPT_QUADS = 8,          // count * 4
    EPT_POLYGON = 9,        // count
    EPT_POINT_SPRITES = 10, // drawn as points
};

enum EIndexType : s32
{
    EIT_16BIT = 0,
    EIT_32BIT = 1,
};

enum ETransformState : s32
{
    ETS_VIEW = 0,
    ETS_WORLD = 1,
    ETS_PROJECTION = 2,
    ETS_TEXTURE_0 = 3,
    ETS_TEXTURE_1 = 4,
    ETS_TEXTURE_2 = 5,
    ETS_TEXTURE_3 = 6,
    ETS_COUNT = 7,
};

enum EDriverFeature : s32
{
    EDF_RENDER_TO_TARGET = 0,
    EDF_HARDWARE_TL = 1,
    EDF_MULTITEXTURE = 2,
    EDF_BILINEAR_FILTER = 3,
    EDF_MIP_MAP = 4,
    EDF_MIP_MAP_AUTO_UPDATE = 5,
    EDF_STENCIL_BUFFER = 6,
    EDF_VERTEX_SHADER_1_1 = 7,
    EDF_VERTEX_SHADER_2_0 = 8,
    EDF_VERTEX_SHADER_3_0 = 9,
    EDF_PIXEL_SHADER_1_1 = 10,
    EDF_PIXEL_SHADER_1_2 = 11,
    EDF_PIXEL_SHADER_1_3 = 12,
    EDF_PIXEL_SHADER_1_4 = 13,
    EDF_PIXEL_SHADER_2_0 = 14,
    EDF_PIXEL_SHADER_3_0 = 15,
    EDF_ARB_VERTEX_PROGRAM_1 = 16,
    EDF_ARB_FRAGMENT_PROGRAM_1 = 17,
    EDF_ARB_GLSL = 18,
    EDF_HLSL = 19,
    EDF_TEXTURE_NSQUARE = 20,
    EDF_TEXTURE_NPOT = 21,
    EDF_FRAMEBUFFER_OBJECT = 22,
    EDF_VERTEX_BUFFER_OBJECT = 23,
    EDF_ALPHA_TO_COVERAGE = 24,
    EDF_COLOR_MASK = 25,
    EDF_COUNT = 26,
};

// Bits of the texture-creation flag word.
enum ETextureFlag : u32
{
    ETF_ALWAYS_16_BIT = 1, // excludes ETF_ALWAYS_32_BIT
    ETF_ALWAYS_32_BIT = 2,
    ETF_CREATE_MIP_MAPS = 4,
    ETF_NO_ALPHA_CHANNEL = 8,
    ETF_RELEASE_IMAGE = 16, // drop the source image once the texture is made
};

// First argument of setRenderTarget (kind, ...): 0 the frame buffer, 1 a render texture (which
// must be given as a texture), 5 and above the auxiliary buffers 0, 1, ... of the frame buffer.
enum ERenderTargetKind : s32
{
    ERT_FRAME_BUFFER = 0,
    ERT_RENDER_TEXTURE = 1,
    ERT_AUX_BUFFER_0 = 5,
};

enum ELightKind : s32
{
    ELK_POINT = 0,
    ELK_SPOT = 1,
    ELK_DIRECTIONAL = 2,
};

// One dynamic light; the driver core keeps lights only as data.
struct SLight
{
    core::CColorf ambientColor = core::CColorf(0.0f, 0.0f, 0.0f, 1.0f);
    core::CColorf diffuseColor = core::CColorf(1.0f, 1.0f, 1.0f, 1.0f);
    core::CColorf specularColor = core::CColorf(1.0f, 1.0f, 1.0f, 1.0f);
    f32 constantAttenuation = 1.0f;
    f32 linearAttenuation = 0.0f;
    f32 quadraticAttenuation = 0.0f;
    f32 unused1 = 0.0f;
    f32 outerCone = 45.0f; // degrees
    f32 unused2 = 0.0f;
    f32 falloff = 2.0f;
    u32 unused3 = 0;
    s32 kind = ELK_POINT;
    core::CVector3d position;
    core::CVector3d direction;
};

// A plane a x + b y + c z + d = 0, for user clip planes.
struct SPlane
{
    f32 a = 0.0f;
    f32 b = 1.0f;
    f32 c = 0.0f;
    f32 d = 0.0f;
};

// The handles of the graphics API objects a real driver draws through; the null driver leaves
// them null.
struct SNativeHandles
{
    void* handles[3] = {nullptr, nullptr, nullptr};
    void* reserved[2] = {nullptr, nullptr};
};

// Vertex layouts beside SQuadVertex (type 0), for the triangle forms of the driver.
struct SNormalVertex // type 2
{
    f32 x, y, z;
    u32 color;
    f32 u, v;
    f32 nx, ny, nz;
};
struct SNormalVertex2TCoords // type 3
{
    f32 x, y, z;
    u32 color;
    f32 u, v;
    f32 nx, ny, nz;
    f32 u2, v2;
};
struct STangentVertex // type 4
{
    f32 x, y, z;
    u32 color;
    f32 u, v;
    f32 nx, ny, nz;
    f32 tx, ty, tz;
    f32 bx, by, bz;
};
static_assert(sizeof(SNormalVertex) == 36 && sizeof(SNormalVertex2TCoords) == 44 &&
              sizeof(STangentVertex) == 60);

// Turns shader programs into new material types. Every driver has this part; the result of each
// operation is the new material type, -1 on failure.
class IShaderProgramFactory
{
public:
    virtual ~IShaderProgramFactory() = default;

    virtual s32 addShadingLanguageMaterial(const char* vertexProgram, const char* vertexEntry,
                                           s32 vertexTarget, const char* pixelProgram, const char* pixelEntry,
                                           s32 pixelTarget, IShaderConstantCallback* callback,
                                           s32 baseMaterial, s32 userData) = 0;
    virtual s32 addShadingLanguageMaterial(io::IInputFile* vertexProgram, const char* vertexEntry,
                                           s32 vertexTarget, io::IInputFile* pixelProgram,
                                           const char* pixelEntry, s32 pixelTarget,
                                           IShaderConstantCallback* callback, s32 baseMaterial,
                                           s32 userData) = 0;
    // Paths opened through the driver's file system; a null path means no program.
    virtual s32 addShadingLanguageMaterial(const wchar* vertexProgramPath, const char* vertexEntry,
                                           s32 vertexTarget, const wchar* pixelProgramPath,
                                           const char* pixelEntry, s32 pixelTarget,
                                           IShaderConstantCallback* callback, s32 baseMaterial,
                                           s32 userData) = 0;
    virtual s32 addAssemblyMaterial(const char* vertexProgram, const char* pixelProgram,
                                    IShaderConstantCallback* callback, s32 baseMaterial, s32 userData) = 0;
    virtual s32 addAssemblyMaterial(const wchar* vertexProgramPath, const wchar* pixelProgramPath,
                                    IShaderConstantCallback* callback, s32 baseMaterial, s32 userData) = 0;
    virtual s32 addAssemblyMaterial(io::IInputFile* vertexProgram, io::IInputFile* pixelProgram,
                                    IShaderConstantCallback* callback, s32 baseMaterial, s32 userData) = 0;
};

// Every drawing goes through one video driver. Sizes are in pixels; booleans are one byte.
class IVideoDriver : public virtual IReferenceCounted
{
public:
    ~IVideoDriver() override = default;

    virtual bool beginScene(bool clearBackBuffer, bool clearZBuffer, core::CColor colour, void* windowHandle,
                            const core::CRect<s32>* sourceRect) = 0;
    virtual bool endScene() = 0;
    virtual bool hasFeature(s32 feature) const = 0;
    virtual void setFeatureEnabled(s32 feature, bool enabled) = 0;
    virtual bool begin3DMode() = 0;
    virtual bool begin2DMode() = 0;
    virtual void setTransform(s32 state, const core::CMatrix4& matrix) = 0;
    virtual const core::CMatrix4& getTransform(s32 state) const = 0;
    virtual void setMaterial(const SRenderMaterial& material) = 0;
    // Textures come with one reference for the caller.
    virtual ITexture* addTexture(CSoftwareImage* image) = 0;
    virtual ITexture* addTexture(const core::CDimension2d& size, s32 colorFormat) = 0;
    virtual ITexture* addRenderTarget(const core::CDimension2d& size, s32 colorFormat) = 0;
    // The pixels equal to the key become fully transparent black, all others opaque.
    virtual void applyColorKey(ITexture* texture, const SPosition2d& keyPixel) = 0;
    virtual void applyColorKey(ITexture* texture, core::CColor key) = 0;
    virtual bool setRenderTarget(s32 kind, bool clearBackBuffer, bool clearZBuffer, core::CColor colour) = 0;
    virtual bool setRenderTarget(ITexture* texture, bool clearBackBuffer, bool clearZBuffer,
                                 core::CColor colour) = 0;
    virtual void setViewport(const core::CRect<s32>& area) = 0;
    virtual const core::CRect<s32>& getViewport() const = 0;
    virtual ITexture* createNativeTexture(CSoftwareImage* image) = 0;
    // Null indices draw the vertices in order.
    virtual void drawPrimitives(const void* vertices, u32 vertexCount, const void* indices,
                                u32 primitiveCount, s32 vertexType, s32 indexType, s32 primitiveType) = 0;
    virtual void drawTriangles(const STangentVertex* vertices, u32 vertexCount, const u16* indices,
                               u32 triangleCount) = 0;
    virtual void drawTriangles(const SNormalVertex2TCoords* vertices, u32 vertexCount, const u16* indices,
                               u32 triangleCount) = 0;
    virtual void drawTriangles(const SNormalVertex* vertices, u32 vertexCount, const u16* indices,
                               u32 triangleCount) = 0;
    virtual void drawTriangleFan(const SNormalVertex2TCoords* vertices, u32 vertexCount, const u16* indices,
                                 u32 triangleCount) = 0;
    virtual void drawTriangleFan(const SNormalVertex* vertices, u32 vertexCount, const u16* indices,
                                 u32 triangleCount) = 0;
    // Corner colours: upper-left, lower-left, lower-right, upper-right; null is white everywhere.
    virtual void drawImage2D(ITexture* texture, const core::CRect<s32>& destRect,
                             const core::CRect<s32>& sourceRect, const core::CRect<s32>* clipRect,
                             const core::CColor* colours, bool useAlphaChannel) = 0;
    // Draws sourceRects[indices[i]] side by side from position, each followed by kerningWidth.
    virtual void drawImageRow2D(ITexture* texture, const SPosition2d& position,
                                const core::CArray<core::CRect<s32>>& sourceRects,
                                const core::CArray<s32>& indices, s32 kerningWidth,
                                const core::CRect<s32>* clipRect, core::CColor colour,
                                bool useAlphaChannel) = 0;
    virtual void drawImage2D(ITexture* texture, const SPosition2d& position,
                             const core::CRect<s32>& sourceRect, const core::CRect<s32>* clipRect,
                             core::CColor colour, bool useAlphaChannel) = 0;
    virtual void drawImage2D(ITexture* texture, const SPosition2d& position) = 0;
    virtual void drawRectangle2D(const core::CRect<s32>& area, core::CColor upperLeft,
                                 core::CColor upperRight, core::CColor lowerLeft, core::CColor lowerRight,
                                 const core::CRect<s32>* clipRect) = 0;
    virtual void drawRectangle2D(core::CColor colour, const core::CRect<s32>& area,
                                 const core::CRect<s32>* clipRect) = 0;
    virtual void drawLine2D(const core::CVector2d& start, const core::CVector2d& end,
                            core::CColor colour) = 0;
    virtual void drawPixel(u32 x, u32 y, core::CColor colour) = 0;
    virtual void drawPolygon2D(const core::CVector2d& centre, f32 radius, core::CColor colour,
                               s32 vertexCount) = 0;
    virtual void drawShadowVolume(const core::CVector3d* trianglePositions, s32 count, bool zFail) = 0;
    virtual void drawShadowOverlay(bool clearStencil, core::CColor upperLeft, core::CColor upperRight,
                                   core::CColor lowerLeft, core::CColor lowerRight) = 0;
    virtual void drawMesh(CRenderBuffer* buffer) = 0;
    virtual void setFog(core::CColor colour, bool linear, f32 start, f32 end, f32 density, bool pixelFog,
                        bool rangeFog) = 0;
    virtual const core::CDimension2d& getScreenSize() const = 0;
    virtual s32 getBitsPerPixel() const = 0;
    virtual s32 getBackBufferFormat() const = 0;
    virtual const core::CDimension2d& getRenderTargetSize() const = 0;
    virtual s32 getFrameRate() const = 0;
    // Mode 0 the last frame, 1 per second, any other the total.
    virtual u32 getPrimitivesDrawn(s32 mode) const = 0;
    virtual void clearLights() = 0;
    virtual s32 addLight(const SLight& light) = 0;
    virtual u32 getMaxLights() const = 0;
    virtual u32 getLightCount() const = 0;
    virtual void setLightEnabled(s32 index, bool enabled) = 0;
    // Null when index is not below the count.
    virtual const SLight* getLight(s32 index) const = 0;
    virtual const wchar* getName() const = 0;
    virtual u32 getMaxPrimitives() const = 0;
    virtual void setTextureFlag(u32 flag, bool enabled) = 0;
    virtual bool getTextureFlag(u32 flag) const = 0;
    // A new image with one reference for the caller.
    virtual CSoftwareImage* createImage(s32 colorFormat, const core::CDimension2d& size, void* data,
                                        bool useDataInPlace, bool deleteData) = 0;
    virtual void onScreenResize(const core::CDimension2d& size) = 0;
    // Entry index serves material type index; the table holds one reference on each shader.
    virtual s32 setMaterialShader(s32 index, IMaterialShader* shader, const char* name) = 0;
    virtual IMaterialShader* getMaterialShader(s32 index) const = 0;
    virtual u32 getMaterialShaderCount() const = 0;
    virtual const char* getMaterialShaderName(s32 index) const = 0;
    virtual void setMaterialShaderName(s32 index, const char* name) = 0;
    // A new collection the caller owns.
    virtual CPropertyCollection* materialToProperties(const SRenderMaterial& material) = 0;
    virtual void propertiesToMaterial(SRenderMaterial& material, CPropertyCollection* properties) = 0;
    virtual const SNativeHandles* getNativeHandles() const = 0;
    virtual s32 getDriverType() const = 0;
    virtual IShaderProgramFactory* getShaderProgramFactory() = 0;
    virtual CQuadBatcher* getQuadBatcher() = 0;
    virtual void clearZBuffer() = 0;
    virtual CSoftwareImage* captureScreen() = 0;
    virtual bool setClipPlane(u32 index, const SPlane& plane, bool enable) = 0;
    virtual void setClipPlaneEnabled(u32 index, bool enable) = 0;
    virtual void setScissorRect(const core::CRect<s32>& area) = 0;
    virtual void setScissorEnabled(bool enable) = 0;
    virtual void setAmbientLight(const core::CColorf& colour) = 0;
    virtual core::CString getVendorInfo() const = 0;
    // No driver sets it.
    virtual void* getAuxiliaryHandle() const = 0;
};

} // namespace krv::video
