/*
 * Holds the material type names and the operations on materials and layers that need more than
 * plain member access: copying, texture matrices made on demand, change numbers and setting a
 * property by flag. A layer owns its matrix, so copying a material duplicates matrices through the
 * layer assignment. Change numbers come from one counter shared by all materials, and assigning to
 * a material resets its number to 0.
 */
#include "engine/video/Material.h"

#include <atomic>

namespace krv::video
{

// The constant fixes the length: a surplus name would not compile, while a missing one would leave
// a null pointer at the end.
const char* const MATERIAL_TYPE_NAMES[BUILT_IN_MATERIAL_TYPE_COUNT] = {
    "solid",
    "solid_2layer",
    "lightmap",
    "lightmap_add",
    "lightmap_m2",
    "lightmap_m4",
    "lightmap_light",
    "lightmap_light_m2",
    "lightmap_light_m4",
    "detail_map",
    "sphere_map",
    "reflection_2layer",
    "trans_add",
    "trans_alphach",
    "trans_alphach_ref",
    "trans_vertex_alpha",
    "trans_reflection_2layer",
    "normalmap_solid",
    "normalmap_trans_add",
    "normalmap_trans_vertexalpha",
    "parallaxmap_solid",
    "parallaxmap_trans_add",
    "parallaxmap_trans_vertexalpha",
    "onetexture_blend",
    "sprite_color_modulate",
    "sprite_color_add",
    "sprite_2t_alpha_modulate_color_modulate",
    "sprite_2t_alpha_modulate_color_add",
    "sprite_2t_alpha_modulate_color2",
};

SMaterialLayer& SMaterialLayer::operator=(const SMaterialLayer& other)
{
    if (this == &other)
        return *this;
    texture = other.texture;
    // The matrix is copied by value and not shared, since each layer deletes its own. An existing
    // matrix is overwritten in place, which spares an allocation and keeps references to it valid.
    if (other.textureMatrix)
    {
        if (textureMatrix)
            *textureMatrix = *other.textureMatrix;
        else
            textureMatrix = new core::CMatrix4(*other.textureMatrix);
    }
    else
    {
        delete textureMatrix;
        textureMatrix = nullptr;
    }
    wrapMode = other.wrapMode;
    bilinear = other.bilinear;
    trilinear = other.trilinear;
    anisotropy = other.anisotropy;
    lodBias = other.lodBias;
    return *this;
}

// Creates the matrix on first use, so even reading through a non-const layer allocates one.
// Assigning from a layer without a matrix deletes it and ends the reference.
core::CMatrix4& SMaterialLayer::getTextureMatrix()
{
    if (!textureMatrix)
        textureMatrix = new core::CMatrix4();
    return *textureMatrix;
}

// Allocates nothing: a layer without its own matrix yields the shared identity.
const core::CMatrix4& SMaterialLayer::getTextureMatrix() const
{
    return textureMatrix ? *textureMatrix : core::identityMatrix();
}

SRenderMaterial& SRenderMaterial::operator=(const SRenderMaterial& other)
{
    if (this == &other)
        return *this;
    type = other.type;
    ambientColor = other.ambientColor;
    diffuseColor = other.diffuseColor;
    emissiveColor = other.emissiveColor;
    specularColor = other.specularColor;
    specularPower = other.specularPower;
    blendParameter = other.blendParameter;
    secondParameter = other.secondParameter;
    lineWidth = other.lineWidth;
    // Only the layers in use are copied. If the source uses 2, layers 0 and 1 are replaced and the
    // rest keep what they held, matrices included.
    const u32 used = other.getUsedLayerCount();
    for (u32 i = 0; i < used; ++i)
        layers[i] = other.layers[i];
    layerCount = other.layerCount;
    colorWriteMask = other.colorWriteMask;
    vertexColorTarget = other.vertexColorTarget;
    wireframe = other.wireframe;
    pointCloud = other.pointCloud;
    smoothShading = other.smoothShading;
    lighting = other.lighting;
    depthWrite = other.depthWrite;
    cullBack = other.cullBack;
    cullFront = other.cullFront;
    fog = other.fog;
    normalizeNormals = other.normalizeNormals;
    additiveBlend = other.additiveBlend;
    depthTest = other.depthTest;
    antiAliasMode = other.antiAliasMode;
    // newGeneration does not hand out 0, so the copy has no number yet instead of sharing the
    // source's.
    generation = 0;
    return *this;
}

void SRenderMaterial::markChanged()
{
    generation = newGeneration();
}

u64 SRenderMaterial::newGeneration()
{
    // 64 bits never wrap round in a program's life, so no two states share a number.
    static std::atomic<u64> last{0};
    // fetch_add returns the old value, so the first number is 1 and 0 stays free. Relaxed order is
    // enough because only uniqueness matters.
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

void SRenderMaterial::setFlag(u32 flag, u8 value)
{
    const bool on = value != 0;
    switch (flag)
    {
        case EMF_WIREFRAME:
            wireframe = value;
            break;
        case EMF_POINT_CLOUD:
            pointCloud = value;
            break;
        case EMF_SMOOTH_SHADING:
            smoothShading = value;
            break;
        case EMF_LIGHTING:
            lighting = value;
            break;
        case EMF_DEPTH_TEST:
            depthTest = value;
            break;
        case EMF_DEPTH_WRITE:
            depthWrite = value;
            break;
        case EMF_CULL_BACK:
            cullBack = value;
            break;
        case EMF_CULL_FRONT:
            cullFront = value;
            break;
        case EMF_BILINEAR:
            for (u32 i = 0; i < getUsedLayerCount(); ++i)
                layers[i].bilinear = value;
            break;
        case EMF_TRILINEAR:
            for (u32 i = 0; i < getUsedLayerCount(); ++i)
                layers[i].trilinear = value;
            break;
        // Unlike the other layer flags, this one reaches every layer, used or not, and the amount
        // is not kept: 1 and 16 both give 255.
        case EMF_ANISOTROPY:
            for (SMaterialLayer& layer : layers)
                layer.anisotropy = on ? 255 : 0;
            break;
        case EMF_FOG:
            fog = value;
            break;
        case EMF_NORMALIZE_NORMALS:
            normalizeNormals = value;
            break;
        case EMF_WRAP_MODE:
            for (u32 i = 0; i < getUsedLayerCount(); ++i)
                layers[i].wrapMode = value;
            break;
        case EMF_ANTI_ALIAS:
            antiAliasMode = on ? 1 : 0;
            break;
        // Sets all four bits or none; a value of 3 gives 15, not a partial mask.
        case EMF_COLOR_WRITE_MASK:
            colorWriteMask = on ? 15 : 0;
            break;
        case EMF_VERTEX_COLOR_TARGET:
            vertexColorTarget = on ? 1 : 0;
            break;
        default:
            break;
    }
}

} // namespace krv::video
