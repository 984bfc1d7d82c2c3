#pragma once

#include <cstddef>
#include <cstring>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "engine/core/Color.h"
#include "engine/core/Matrix4.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/Types.h"

namespace krv::content
{
class CTextureContent;
}

namespace krv::video
{

class IVideoDriver;
class IShaderServices;

// The built-in material types; the value indexes the driver's material-shader table.
enum EMaterialType : s32
{
    EMT_SOLID = 0,
    EMT_SOLID_2LAYER = 1,
    EMT_LIGHTMAP = 2,
    EMT_LIGHTMAP_ADD = 3,
    EMT_LIGHTMAP_M2 = 4,
    EMT_LIGHTMAP_M4 = 5,
    EMT_LIGHTMAP_LIGHT = 6,
    EMT_LIGHTMAP_LIGHT_M2 = 7,
    EMT_LIGHTMAP_LIGHT_M4 = 8,
    EMT_DETAIL_MAP = 9,
    EMT_SPHERE_MAP = 10,
    EMT_REFLECTION_2LAYER = 11,
    EMT_TRANS_ADD = 12,
    EMT_TRANS_ALPHACH = 13,
    EMT_TRANS_ALPHACH_REF = 14,
    EMT_TRANS_VERTEX_ALPHA = 15,
    EMT_TRANS_REFLECTION_2LAYER = 16,
    EMT_NORMALMAP_SOLID = 17,
    EMT_NORMALMAP_TRANS_ADD = 18,
    EMT_NORMALMAP_TRANS_VERTEXALPHA = 19,
    EMT_PARALLAXMAP_SOLID = 20,
    EMT_PARALLAXMAP_TRANS_ADD = 21,
    EMT_PARALLAXMAP_TRANS_VERTEXALPHA = 22,
    EMT_ONETEXTURE_BLEND = 23,
    EMT_SPRITE_COLOR_MODULATE = 24,
    EMT_SPRITE_COLOR_ADD = 25,
    EMT_SPRITE_2T_ALPHA_MODULATE_COLOR_MODULATE = 26,
    EMT_SPRITE_2T_ALPHA_MODULATE_COLOR_ADD = 27,
    EMT_SPRITE_2T_ALPHA_MODULATE_COLOR2 = 28,
};

// How many material types are built in, and their names ("solid" ... "sprite_2t_alpha_modulate_color2").
constexpr s32 BUILT_IN_MATERIAL_TYPE_COUNT = 29;
extern const char* const MATERIAL_TYPE_NAMES[BUILT_IN_MATERIAL_TYPE_COUNT];

// The depth compare of SRenderMaterial::depthTest.
enum EDepthTest : u8
{
    DEPTH_TEST_OFF = 0,
    DEPTH_TEST_LESS_EQUAL = 1,
    DEPTH_TEST_EQUAL = 2,
    DEPTH_TEST_LESS = 3,
    DEPTH_TEST_NOT_EQUAL = 4,
    DEPTH_TEST_GREATER_EQUAL = 5,
    DEPTH_TEST_GREATER = 6,
    DEPTH_TEST_ALWAYS = 7
};

// The switches of SRenderMaterial::setFlag, by bit value.
enum EMaterialFlag : u32
{
    EMF_WIREFRAME = 1,
    EMF_POINT_CLOUD = 2,
    EMF_SMOOTH_SHADING = 4,
    EMF_LIGHTING = 8,
    EMF_DEPTH_TEST = 16,
    EMF_DEPTH_WRITE = 32,
    EMF_CULL_BACK = 64,
    EMF_CULL_FRONT = 128,
    EMF_BILINEAR = 256,
    EMF_TRILINEAR = 512,
    EMF_ANISOTROPY = 1024,
    EMF_FOG = 2048,
    EMF_NORMALIZE_NORMALS = 4096,
    EMF_WRAP_MODE = 8192,
    EMF_ANTI_ALIAS = 16384,
    EMF_COLOR_WRITE_MASK = 32768,
    EMF_VERTEX_COLOR_TARGET = 65536,
};

constexpr u32 MATERIAL_LAYER_COUNT = 4;

// One texture layer of a material.
struct SMaterialLayer
{
    SMaterialLayer() = default;
    SMaterialLayer(const SMaterialLayer& other) { *this = other; }
    // The texture matrix is copied deeply: the target gets, keeps or frees its own.
    SMaterialLayer& operator=(const SMaterialLayer& other);
    ~SMaterialLayer() { delete textureMatrix; }

    // The layer's texture matrix, allocated (as identity) on first use.
    core::CMatrix4& getTextureMatrix();
    // Identity while none was allocated.
    const core::CMatrix4& getTextureMatrix() const;

    // The texture content object whose driver texture the shaders bind; the layer holds no
    // reference on it.
    content::CTextureContent* texture = nullptr;
    // Owned; null means identity.
    core::CMatrix4* textureMatrix = nullptr;
    u8 wrapMode = 0; // 0 repeat, 1 clamp, 2 clamp to edge, 3 clamp to border, 4 mirrored repeat
    u8 bilinear = 1;
    u8 trilinear = 0;
    u8 anisotropy = 0; // 0 = off
    s8 lodBias = 0;    // eighths of a mip level
};

// How a batch of primitives is drawn: the material type, colours, up to four texture layers and
// the render-state switches.
struct SRenderMaterial
{
    SRenderMaterial() = default;
    SRenderMaterial(const SRenderMaterial& other) { *this = other; }
    // Copies everything but the layers at and above the source's layerCount, which keep their
    // values. Assigning a material to itself does nothing.
    SRenderMaterial& operator=(const SRenderMaterial& other);
    ~SRenderMaterial() = default;

    // Sets one switch by its bit value (EMaterialFlag); any other value changes nothing.
    void setFlag(u32 flag, u8 value);

    // Gives the material a generation no other material state has had. An owner that changes its
    // material only in ways it follows calls this after setting it up and after every later change;
    // the quad batcher then takes two materials of one generation as equal without comparing them.
    void markChanged();
    // A generation no material has had yet, for owners that hand one number to materials they know
    // to be equal.
    static u64 newGeneration();

    // True as soon as one compared item differs; layers are compared up to layerCount only and
    // texture matrices by identity.
    bool operator!=(const SRenderMaterial& other) const;
    bool operator==(const SRenderMaterial& other) const { return !(*this != other); }

    // layerCount limited to the layers that exist.
    u32 getUsedLayerCount() const
    {
        return layerCount < MATERIAL_LAYER_COUNT ? layerCount : MATERIAL_LAYER_COUNT;
    }

    s32 type = EMT_SOLID;
    core::CColor ambientColor = core::CColor(0xFFFFFFFFu);
    core::CColor diffuseColor = core::CColor(0xFFFFFFFFu);
    core::CColor emissiveColor = core::CColor(0x00000000u);
    core::CColor specularColor = core::CColor(0xFFFFFFFFu);
    f32 specularPower = 0.0f;
    f32 blendParameter = 0.0f;
    f32 secondParameter = 0.0f;
    f32 lineWidth = 1.0f;
    SMaterialLayer layers[MATERIAL_LAYER_COUNT];
    u32 layerCount = MATERIAL_LAYER_COUNT;
    u8 colorWriteMask = 15;   // bit 0 alpha, 1 red, 2 green, 3 blue
    u8 vertexColorTarget = 1; // 0 none, 1 diffuse, 2 ambient, 3 emissive, 4 specular, 5 ambient and diffuse
    u8 wireframe = 0;
    u8 pointCloud = 0;
    u8 smoothShading = 1;
    u8 lighting = 1;
    u8 depthWrite = 1;
    u8 cullBack = 1;
    u8 cullFront = 0;
    u8 fog = 0;
    u8 normalizeNormals = 0;
    u8 additiveBlend = 0;
    u8 depthTest = DEPTH_TEST_LESS_EQUAL; // an EDepthTest
    u8 antiAliasMode = 5; // 1 and 2 multisampling, 4 line smoothing, 8 point smoothing, 16 alpha to coverage
    // 0 while nobody vouches for the material: set by markChanged, and 0 again in a copy, whose new
    // owner may change it without saying so. Never compared.
    u64 generation = 0;
};

namespace detail
{
// Whether `count` bytes from `offset` differ between two objects: runs of integer members that lie
// next to each other compare as a few wide loads instead of one branch a member.
inline bool bytesDiffer(const void* a, const void* b, std::size_t offset, std::size_t count)
{
    return std::memcmp(static_cast<const u8*>(a) + offset, static_cast<const u8*>(b) + offset, count) != 0;
}

// Whether four floats differ by value (0 equals -0, NaN differs from everything), in one vector
// comparison where there is one.
inline bool fourFloatsDiffer(const f32* a, const f32* b)
{
#if defined(__SSE__)
    return _mm_movemask_ps(_mm_cmpneq_ps(_mm_loadu_ps(a), _mm_loadu_ps(b))) != 0;
#else
    return (a[0] != b[0]) | (a[1] != b[1]) | (a[2] != b[2]) | (a[3] != b[3]);
#endif
}
} // namespace detail

// Inline and in wide runs: the batcher compares every quad's material with the batch's, and between
// equal materials, the common case, every item is looked at.
inline bool SRenderMaterial::operator!=(const SRenderMaterial& other) const
{
    // type and the four colours; the switches from colorWriteMask to antiAliasMode; the floats.
    constexpr std::size_t headBegin = offsetof(SRenderMaterial, type);
    constexpr std::size_t headSize =
        offsetof(SRenderMaterial, specularColor) + sizeof(core::CColor) - headBegin;
    constexpr std::size_t switchesBegin = offsetof(SRenderMaterial, colorWriteMask);
    constexpr std::size_t switchesSize = offsetof(SRenderMaterial, antiAliasMode) + 1 - switchesBegin;
    static_assert(headSize == sizeof(s32) + 4 * sizeof(core::CColor), "no gap in the head");
    static_assert(switchesSize == 14, "no gap among the switches");
    static_assert(offsetof(SRenderMaterial, lineWidth) - offsetof(SRenderMaterial, specularPower) ==
                      3 * sizeof(f32),
                  "the floats lie next to each other");
    if (detail::bytesDiffer(this, &other, headBegin, headSize) ||
        detail::bytesDiffer(this, &other, switchesBegin, switchesSize) || layerCount != other.layerCount ||
        detail::fourFloatsDiffer(&specularPower, &other.specularPower))
        return true;
    // Texture and matrix pointers, then the five sampling switches of each used layer.
    constexpr std::size_t pointersBegin = offsetof(SMaterialLayer, texture);
    constexpr std::size_t pointersSize =
        offsetof(SMaterialLayer, textureMatrix) + sizeof(void*) - pointersBegin;
    constexpr std::size_t samplingBegin = offsetof(SMaterialLayer, wrapMode);
    constexpr std::size_t samplingSize = offsetof(SMaterialLayer, lodBias) + 1 - samplingBegin;
    static_assert(pointersSize == 2 * sizeof(void*), "no gap between the layer's pointers");
    static_assert(samplingSize == 5, "no gap among the layer's switches");
    for (u32 i = 0; i < getUsedLayerCount(); ++i)
    {
        if (detail::bytesDiffer(&layers[i], &other.layers[i], pointersBegin, pointersSize) ||
            detail::bytesDiffer(&layers[i], &other.layers[i], samplingBegin, samplingSize))
            return true;
    }
    return false;
}

// Sets the material type's states on the graphics API; registered in the driver's table under
// its type. The base does nothing: it is the shader of types a driver does not draw specially.
class IMaterialShader : public virtual IReferenceCounted
{
public:
    ~IMaterialShader() override = default;

    virtual void applyMaterial(const SRenderMaterial& material, const SRenderMaterial& lastMaterial,
                               bool resetAllStates, IShaderServices* services)
    {
        (void)material;
        (void)lastMaterial;
        (void)resetAllStates;
        (void)services;
    }
    virtual void leaveMaterial() {}
    // False means: do not draw.
    virtual bool beforeDraw(IShaderServices* services, s32 vertexType)
    {
        (void)services;
        (void)vertexType;
        return true;
    }
    // A second per-draw hook; no shader uses it.
    virtual bool drawHook(IShaderServices* services, s32 vertexType)
    {
        (void)services;
        (void)vertexType;
        return true;
    }
    virtual bool isTranslucent() const { return false; }
    virtual s32 getCapability() const { return 0; }
};

// What a driver offers its material shaders.
class IShaderServices
{
public:
    virtual ~IShaderServices() = default;

    // Applies every field of the material except the type's own texture combining.
    virtual void applyCommonStates(const SRenderMaterial& material, const SRenderMaterial& lastMaterial,
                                   bool resetAllStates) = 0;
    // count registers of four floats each.
    virtual void setVertexShaderConstant(const f32* data, s32 startRegister, s32 count) = 0;
    virtual bool setVertexShaderConstant(const char* name, const f32* floats, s32 count) = 0;
    virtual void setPixelShaderConstant(const f32* data, s32 startRegister, s32 count) = 0;
    virtual bool setPixelShaderConstant(const char* name, const f32* floats, s32 count) = 0;
    virtual IVideoDriver* getDriver() = 0;
};

// Supplied by the user of a programmable material: told when the material is applied, asked for
// the shader constants before each draw.
class IShaderConstantCallback : public virtual IReferenceCounted
{
public:
    ~IShaderConstantCallback() override = default;

    virtual void materialApplied(const SRenderMaterial& material) = 0;
    virtual void updateConstants(IShaderServices* services, s32 userData) = 0;
};

} // namespace krv::video
