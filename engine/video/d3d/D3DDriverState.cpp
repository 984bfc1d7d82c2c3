// Render modes, material states, transforms, vertex formats, fog, lights, clipping and the
// viewport, as both Direct3D drivers set them.

#include <cmath>
#include <cstring>

#include "engine/core/Logger.h"
#include "engine/video/TextureContent.h"
#include "engine/video/d3d/D3D8Driver.h"
#include "engine/video/d3d/D3D8Texture.h"
#include "engine/video/d3d/D3D9Driver.h"
#include "engine/video/d3d/D3D9Texture.h"
#include "engine/video/d3d/D3DMaterialShaders.h"

namespace krv::video
{

using namespace platform::d3d;

namespace
{

// Float-valued render and sampler states travel through a DWORD parameter, so the bits are passed
// on unchanged instead of the value being converted: 1.0f becomes 0x3F800000, where a cast would
// give 1. The memcpy does this without breaking the aliasing rules.
DWORD floatBits(f32 value)
{
    DWORD bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Maps each 0 to 255 channel to the 0 to 1 range that Direct3D materials and lights use, so 51
// becomes 0.2. The field order is red, green, blue, alpha, with alpha last.
D3DCOLORVALUE toColorValue(core::CColor colour)
{
    return D3DCOLORVALUE{
        static_cast<f32>(colour.getRed()) / 255.0f, static_cast<f32>(colour.getGreen()) / 255.0f,
        static_cast<f32>(colour.getBlue()) / 255.0f, static_cast<f32>(colour.getAlpha()) / 255.0f};
}

D3DCOLORVALUE toColorValue(const core::CColorf& colour)
{
    return D3DCOLORVALUE{colour.r, colour.g, colour.b, colour.a};
}

// Reinterprets the matrix in place and copies nothing, so the reference lives only as long as the
// argument. It relies on the sixteen floats lying contiguously from element 0 in the order
// D3DMATRIX expects.
const D3DMATRIX& asD3D(const core::CMatrix4& matrix)
{
    return *reinterpret_cast<const D3DMATRIX*>(&matrix[0]);
}

// The Direct3D vertex format of each engine vertex type.
constexpr DWORD VERTEX_FORMATS[5] = {0x142, 0x242, 0x152, 0x252, 0x140352};

} // namespace

// Does no null check: callers must have tested m_device first. setDeviceRenderState is the variant
// that tests for itself.
template <class TApi>
void CD3DDriverBase<TApi>::setRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    m_device->SetRenderState(state, value);
}

// The cast turns the state type used throughout this code into the one that the device interface
// of TApi takes, so that one body serves both APIs. As with setRenderState, m_device must not be
// null.
template <class TApi>
void CD3DDriverBase<TApi>::setStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    m_device->SetTextureStageState(stage, static_cast<typename TApi::StageState>(type), value);
}

template <class TApi>
void CD3DDriverBase<TApi>::setTransformOnDevice(D3DTRANSFORMSTATETYPE state, const core::CMatrix4& matrix)
{
    m_device->SetTransform(state, &asD3D(matrix));
}

// Brings the device into line with m_material and the stored matrices before a 3-D draw. The
// result is that of the material shader's beforeDraw, or true if the type has no shader; without a
// device it is false.
template <class TApi>
bool CD3DDriverBase<TApi>::begin3DMode()
{
    if (m_device == nullptr)
        return false;
    // begin2DMode puts its own view and projection on the device but leaves m_matrices alone, so
    // the stored matrices are sent again on the way back. The reset flag then makes the material
    // go out in full instead of as a difference.
    if (m_renderMode != ED3D_MODE_3D)
    {
        setTransformOnDevice(D3DTS_VIEW, m_matrices[ETS_VIEW]);
        setTransformOnDevice(D3DTS_WORLD, m_matrices[ETS_WORLD]);
        setTransformOnDevice(D3DTS_PROJECTION, m_matrices[ETS_PROJECTION]);
        setRenderState(D3DRS_STENCILENABLE, 0);
        m_resetAllStates = true;
    }
    // An unchanged material costs no state calls here; a difference or a pending reset is what
    // starts the work.
    if (m_resetAllStates || m_material != m_lastMaterial)
    {
        if (m_renderMode == ED3D_MODE_3D && m_lastMaterial.type != m_material.type)
            if (IMaterialShader* last = getMaterialShader(m_lastMaterial.type))
                last->leaveMaterial();
        // The shader gets both the new and the last material, so it can send only what differs
        // unless the reset flag is set.
        if (IMaterialShader* shader = getMaterialShader(m_material.type))
            shader->applyMaterial(m_material, m_lastMaterial, m_resetAllStates, this);
    }
    bool result = true;
    // This runs for each draw, even when the material is unchanged. It is given the type recorded
    // by setVertexType, so the vertex type has to be set before this method is called.
    if (IMaterialShader* shader = getMaterialShader(m_material.type))
        result = shader->beforeDraw(this, m_lastVertexType);
    // Recording comes after applyMaterial, which still needs the previous material for its
    // comparison. The reset flag is likewise cleared only once it has been used.
    recordAppliedMaterial();
    m_resetAllStates = false;
    m_renderMode = ED3D_MODE_3D;
    return result;
}

template <class TApi>
void CD3DDriverBase<TApi>::recordAppliedMaterial()
{
    // A transparent type sends its material with depth writing off: the record keeps what the
    // device was given, so that the next material asking for depth writing gets it again.
    m_lastMaterial = m_material;
    // For example, a material with depth writing on whose type sends it off is recorded as off.
    // When the next material has it on, applyCommonStates sees a difference and sends the state,
    // which it would skip if the record said on.
    m_lastMaterial.depthWrite = m_appliedDepthWrite;
}

// The 2-D counterpart of begin3DMode: it replaces the view and projection by a pixel-sized
// orthographic pair, then applies the material in the same way. The matrices in m_matrices stay
// untouched for the return to 3-D.
template <class TApi>
bool CD3DDriverBase<TApi>::begin2DMode()
{
    if (m_device == nullptr)
        return false;
    // On entry both flags are raised, so that the matrices and the whole material are sent below
    // whatever the 3-D mode left on the device.
    if (m_renderMode != ED3D_MODE_2D)
    {
        setRenderState(D3DRS_STENCILENABLE, 0);
        m_resetAllStates = true;
        m_transformationChanged = 1;
        m_renderMode = ED3D_MODE_2D;
    }
    // setTransform writes straight to the device in either mode and raises this flag, so a matrix
    // set between two sprites is replaced here before the next one. The projection is built from
    // the render target's size, and a new size takes effect only when the flag is up.
    if (m_transformationChanged)
    {
        setTransformOnDevice(D3DTS_VIEW, core::identityMatrix());
        const core::CDimension2d& target = getRenderTargetSize();
        const f32 w = static_cast<f32>(target.width);
        const f32 h = static_cast<f32>(target.height);
        core::CMatrix4 projection;
        // The negative height turns the y axis round, so that y grows downwards as pixel rows do.
        // For an 800 by 600 target the translation set next is about -1.00125 in x and 1.00167 in
        // y.
        projection.makeOrthoProjection(w, -h, -10000.0f, 10000.0f);
        // Half a pixel to the upper left, so that pixel positions land on the sample points.
        projection.setTranslation(core::CVector3d(-1.0f - 1.0f / w, 1.0f + 1.0f / h, 0.0f));
        setTransformOnDevice(D3DTS_PROJECTION, projection);
        m_transformationChanged = 0;
    }
    if (m_resetAllStates || m_material != m_lastMaterial)
    {
        // The last type's own states (an alpha test, a texture matrix) end with it here as in 3-D
        // mode; otherwise a sprite after an alpha-tested material would lose its faint pixels.
        if (m_lastMaterial.type != m_material.type)
            if (IMaterialShader* last = getMaterialShader(m_lastMaterial.type))
                last->leaveMaterial();
        if (IMaterialShader* shader = getMaterialShader(m_material.type))
            shader->applyMaterial(m_material, m_lastMaterial, m_resetAllStates, this);
        recordAppliedMaterial();
        m_resetAllStates = false;
    }
    // As in 3-D mode, beforeDraw runs for each draw and decides the result, whether or not the
    // material has changed.
    if (IMaterialShader* shader = getMaterialShader(m_material.type))
        return shader->beforeDraw(this, m_lastVertexType);
    return true;
}

// Sends the device the states in which the two materials differ, or nearly all of them with
// resetAll. The comparison works only if last describes what the device really holds; otherwise a
// needed change is skipped.
template <class TApi>
void CD3DDriverBase<TApi>::applyCommonStates(const SRenderMaterial& material, const SRenderMaterial& last,
                                             bool resetAll)
{
    if (m_device == nullptr)
        return;
    // SetMaterial takes the whole structure, so a change in one colour or in the power sends all
    // five values again.
    if (resetAll || material.diffuseColor != last.diffuseColor ||
        material.ambientColor != last.ambientColor || material.specularColor != last.specularColor ||
        material.emissiveColor != last.emissiveColor || material.specularPower != last.specularPower)
    {
        D3DMATERIAL9 values;
        values.Diffuse = toColorValue(material.diffuseColor);
        values.Ambient = toColorValue(material.ambientColor);
        values.Specular = toColorValue(material.specularColor);
        values.Emissive = toColorValue(material.emissiveColor);
        values.Power = material.specularPower;
        m_device->SetMaterial(&values);
    }
    // The colour-material states follow only a change.
    if (material.vertexColorTarget != last.vertexColorTarget)
    {
        // The target says which material colour the vertex colour replaces: 1 diffuse, 2 ambient,
        // 3 emissive, 4 specular, 5 both diffuse and ambient. With 0 vertex colours are switched
        // off and all four sources come from the material.
        const u8 target = material.vertexColorTarget;
        setRenderState(D3DRS_COLORVERTEX, target != 0);
        setRenderState(D3DRS_DIFFUSEMATERIALSOURCE,
                       target == 1 || target == 5 ? D3DMCS_COLOR1 : D3DMCS_MATERIAL);
        setRenderState(D3DRS_AMBIENTMATERIALSOURCE,
                       target == 2 || target == 5 ? D3DMCS_COLOR1 : D3DMCS_MATERIAL);
        setRenderState(D3DRS_EMISSIVEMATERIALSOURCE, target == 3 ? D3DMCS_COLOR1 : D3DMCS_MATERIAL);
        setRenderState(D3DRS_SPECULARMATERIALSOURCE, target == 4 ? D3DMCS_COLOR1 : D3DMCS_MATERIAL);
    }
    // Wireframe wins when both wireframe and point cloud are set.
    if (resetAll || material.wireframe != last.wireframe || material.pointCloud != last.pointCloud)
        setRenderState(D3DRS_FILLMODE, material.wireframe
                                           ? D3DFILL_WIREFRAME
                                           : (material.pointCloud ? D3DFILL_POINT : D3DFILL_SOLID));
    if (resetAll || material.smoothShading != last.smoothShading)
        setRenderState(D3DRS_SHADEMODE, material.smoothShading ? D3DSHADE_GOURAUD : D3DSHADE_FLAT);
    if (resetAll || material.lighting != last.lighting)
        setRenderState(D3DRS_LIGHTING, material.lighting);
    // The depth test is a number from 0 to 7: 0 turns the test off, and the others index the table
    // from one, so 1 is less-or-equal, 3 is less and 7 is always. A value above 7 leaves both
    // depth states as they were.
    if (resetAll || material.depthTest != last.depthTest)
    {
        static const DWORD functions[7] = {D3DCMP_LESSEQUAL,    D3DCMP_EQUAL,   D3DCMP_LESS,  D3DCMP_NOTEQUAL,
                                           D3DCMP_GREATEREQUAL, D3DCMP_GREATER, D3DCMP_ALWAYS};
        if (material.depthTest == 0)
            setRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        else if (material.depthTest <= 7)
        {
            setRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
            setRenderState(D3DRS_ZFUNC, functions[material.depthTest - 1]);
        }
    }
    if (resetAll || material.depthWrite != last.depthWrite)
        setRenderState(D3DRS_ZWRITEENABLE, material.depthWrite);
    // Stored outside the comparison, so it holds this call's value even if nothing had to be sent.
    // recordAppliedMaterial reads it afterwards, and the value may differ from m_material when a
    // shader passes in an altered copy.
    m_appliedDepthWrite = material.depthWrite;
    // Direct3D's cull mode names the winding to drop, so CCW removes back faces when front faces
    // are clockwise. Front culling takes precedence if both flags are set.
    if (resetAll || material.cullBack != last.cullBack || material.cullFront != last.cullFront)
        setRenderState(D3DRS_CULLMODE,
                       material.cullFront ? D3DCULL_CW : (material.cullBack ? D3DCULL_CCW : D3DCULL_NONE));
    if (resetAll || material.fog != last.fog)
        setRenderState(D3DRS_FOGENABLE, material.fog);
    if (resetAll || material.normalizeNormals != last.normalizeNormals)
        setRenderState(D3DRS_NORMALIZENORMALS, material.normalizeNormals);
    // The mask's bits are ordered alpha, red, green, blue from the lowest up, while Direct3D has
    // red lowest and alpha highest, so each bit is translated. A mask of 14, colour without alpha,
    // becomes 7.
    if (hasFeature(EDF_COLOR_MASK) && (resetAll || material.colorWriteMask != last.colorWriteMask))
    {
        const u8 mask = material.colorWriteMask;
        setRenderState(D3DRS_COLORWRITEENABLE, ((mask & 1) ? D3DCOLORWRITEENABLE_ALPHA : 0) |
                                                   ((mask & 2) ? D3DCOLORWRITEENABLE_RED : 0) |
                                                   ((mask & 4) ? D3DCOLORWRITEENABLE_GREEN : 0) |
                                                   ((mask & 8) ? D3DCOLORWRITEENABLE_BLUE : 0));
    }
    if (resetAll || material.antiAliasMode != last.antiAliasMode)
        applyAntiAliasStates(material, last);
    // Direct3D has no render state for line width; the value sets the size of points, passed as
    // float bits.
    if (resetAll || material.lineWidth != last.lineWidth)
        setRenderState(D3DRS_POINTSIZE, floatBits(material.lineWidth));

    // Layer i drives sampler i. Each group of sampler states is compared on its own, so a new wrap
    // mode does not send the filters again.
    for (u32 i = 0; i < material.getUsedLayerCount(); ++i)
    {
        const SMaterialLayer& layer = material.layers[i];
        const SMaterialLayer& lastLayer = last.layers[i];
        // The bias is kept in eighths of a mipmap level: 8 shifts by one whole level and 4 by 0.5.
        if (resetAll || layer.lodBias != lastLayer.lodBias)
            TApi::setSamplerState(m_device, i, D3DSAMP_MIPMAPLODBIAS,
                                  floatBits(static_cast<f32>(layer.lodBias) * 0.125f));
        if (resetAll || layer.wrapMode != lastLayer.wrapMode)
        {
            // Modes 1 and 2 both clamp, 3 uses the border colour and 4 mirrors; anything else,
            // including 0, repeats. The same mode goes to U and V.
            DWORD mode = D3DTADDRESS_WRAP;
            if (layer.wrapMode == 1 || layer.wrapMode == 2)
                mode = D3DTADDRESS_CLAMP;
            else if (layer.wrapMode == 3)
                mode = D3DTADDRESS_BORDER;
            else if (layer.wrapMode == 4)
                mode = D3DTADDRESS_MIRROR;
            TApi::setSamplerState(m_device, i, D3DSAMP_ADDRESSU, mode);
            TApi::setSamplerState(m_device, i, D3DSAMP_ADDRESSV, mode);
        }
        if (resetAll || layer.bilinear != lastLayer.bilinear || layer.trilinear != lastLayer.trilinear ||
            layer.anisotropy != lastLayer.anisotropy)
        {
            // With no filtering asked for, mipmapping is switched off as well, so only the top
            // level is sampled.
            if (!layer.bilinear && !layer.trilinear && !layer.anisotropy)
            {
                TApi::setSamplerState(m_device, i, D3DSAMP_MINFILTER, D3DTEXF_POINT);
                TApi::setSamplerState(m_device, i, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
                TApi::setSamplerState(m_device, i, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
            }
            else
            {
                // Hardware reports anisotropic magnification and minification separately, so each
                // is tested alone. The one that is missing falls back to linear, even when
                // anisotropy was the only filter asked for.
                const bool magAniso =
                    (m_caps.TextureFilterCaps & D3DPTFILTERCAPS_MAGFANISOTROPIC) && layer.anisotropy;
                const bool minAniso =
                    (m_caps.TextureFilterCaps & D3DPTFILTERCAPS_MINFANISOTROPIC) && layer.anisotropy;
                // The degree is held to the device's maximum: 16 on hardware that allows 8 sets 8.
                if (magAniso || minAniso)
                    TApi::setSamplerState(m_device, i, D3DSAMP_MAXANISOTROPY,
                                          layer.anisotropy < m_caps.MaxAnisotropy ? layer.anisotropy
                                                                                  : m_caps.MaxAnisotropy);
                TApi::setSamplerState(m_device, i, D3DSAMP_MAGFILTER,
                                      magAniso ? D3DTEXF_ANISOTROPIC : D3DTEXF_LINEAR);
                TApi::setSamplerState(m_device, i, D3DSAMP_MINFILTER,
                                      minAniso ? D3DTEXF_ANISOTROPIC : D3DTEXF_LINEAR);
                // Blending between mipmap levels needs the trilinear flag; bilinear or anisotropic
                // filtering without it takes the nearest level.
                TApi::setSamplerState(m_device, i, D3DSAMP_MIPFILTER,
                                      layer.trilinear ? D3DTEXF_LINEAR : D3DTEXF_POINT);
            }
        }
    }
}

// This version sends nothing, so a changed anti-aliasing mode causes no device call here.
template <class TApi>
void CD3DDriverBase<TApi>::applyAntiAliasStates(const SRenderMaterial&, const SRenderMaterial&)
{
}

// Sets a state directly, without touching m_lastMaterial. A state that materials also control
// therefore stays changed until a differing material or a full reset sends it again.
template <class TApi>
void CD3DDriverBase<TApi>::setDeviceRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    if (m_device)
        m_device->SetRenderState(state, value);
}

template <class TApi>
void CD3DDriverBase<TApi>::setDeviceStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    if (m_device)
        setStageState(stage, type, value);
}

// Bypasses m_matrices and the change flag, unlike setTransform. The matrix is lost when
// begin3DMode or begin2DMode next sends its own for the same state.
template <class TApi>
void CD3DDriverBase<TApi>::setDeviceTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX& matrix)
{
    if (m_device)
        m_device->SetTransform(state, &matrix);
}

// Binds the textures at once but only stores the other settings; they reach the device in the next
// begin3DMode or begin2DMode.
template <class TApi>
void CD3DDriverBase<TApi>::setMaterial(const SRenderMaterial& material)
{
    m_material = material;
    // The loop covers every texture unit, not just the used layers, so that units without a layer
    // get null and a texture of the previous material does not stay bound.
    for (u32 i = 0; i < m_textureUnits; ++i)
    {
        const ITexture* texture = nullptr;
        if (i < material.getUsedLayerCount() && material.layers[i].texture)
            texture = material.layers[i].texture->getTexture();
        bindTexture(i, texture);
    }
}

// Returns true when the texture is already bound or has been recorded, and false for a stage
// beyond the four that are tracked or a texture of another driver.
template <class TApi>
bool CD3DDriverBase<TApi>::bindTexture(u32 stage, const ITexture* texture)
{
    if (stage >= 4)
        return false;
    if (m_boundTextures[stage] == texture)
        return true;
    // This test guards the static_cast below, which is valid only for this API's texture class. It
    // comes before the record is changed, so a rejected texture leaves the earlier binding in
    // place.
    if (texture && texture->getDriverType() != TApi::DRIVER_TYPE)
    {
        core::CLogger::instance()->log("Fatal Error: Tried to set a texture not owned by this driver.",
                                       core::LogError);
        return false;
    }
    m_boundTextures[stage] = texture;
    if (m_device == nullptr)
        return true;
    if (texture)
        m_device->SetTexture(stage, static_cast<const typename TApi::Texture*>(texture)->getD3DTexture());
    else
    {
        m_device->SetTexture(stage, nullptr);
        // Emptying a stage also ends its texture matrix, which would otherwise go on transforming
        // the coordinates of a texture bound there later.
        setStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    }
    return true;
}

// Has to run before a bound texture is destroyed. bindTexture compares addresses only, so a new
// texture allocated at the old address would look already bound and never reach the device. One
// texture may sit on several stages, hence no early exit.
template <class TApi>
void CD3DDriverBase<TApi>::forgetTexture(const ITexture* texture)
{
    for (u32 stage = 0; stage < 4; ++stage)
    {
        if (m_boundTextures[stage] != texture)
            continue;
        m_boundTextures[stage] = nullptr;
        if (m_device)
            m_device->SetTexture(stage, nullptr);
    }
}

// Sends the matrix to the device at once and keeps a copy, which begin3DMode sends again after 2-D
// drawing and setClipPlane uses for the world transform. States out of range are ignored.
template <class TApi>
void CD3DDriverBase<TApi>::setTransform(s32 state, const core::CMatrix4& matrix)
{
    if (state < 0 || state >= ETS_COUNT)
        return;
    m_transformationChanged = 1;
    if (m_device)
    {
        switch (state)
        {
            case ETS_VIEW:
                setTransformOnDevice(D3DTS_VIEW, matrix);
                break;
            case ETS_WORLD:
                setTransformOnDevice(D3DTS_WORLD, matrix);
                break;
            case ETS_PROJECTION:
                setTransformOnDevice(D3DTS_PROJECTION, matrix);
                break;
            default:
                // What is neither view, world nor projection is a texture matrix, with its stage
                // counted from ETS_TEXTURE_0. COUNT2 makes the stage pass on two transformed
                // coordinates; without this flag the matrix set next would have no effect.
                setStageState(static_cast<DWORD>(state - ETS_TEXTURE_0), D3DTSS_TEXTURETRANSFORMFLAGS,
                              D3DTTFF_COUNT2);
                setTransformOnDevice(
                    static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + (state - ETS_TEXTURE_0)), matrix);
                break;
        }
    }
    m_matrices[state] = matrix;
    m_matrices[state].checkIdentity();
}

template <class TApi>
void CD3DDriverBase<TApi>::setVertexType(s32 vertexType)
{
    if (vertexType == m_lastVertexType)
        return;
    // The type is recorded even without a device or when it is outside the table, because the
    // begin methods hand it to the shader. Only 0 to 4 index VERTEX_FORMATS.
    m_lastVertexType = vertexType;
    if (vertexType < 0 || vertexType > 4 || m_device == nullptr)
        return;
    if (FAILED(TApi::setVertexFormat(m_device, VERTEX_FORMATS[vertexType])))
        core::CLogger::instance()->log("Could not set vertex Shader.", core::LogError);
}

// Sets the fog's parameters only; whether fog is drawn depends on the material's fog flag in
// applyCommonStates. The base driver gets the values first, even when there is no device.
template <class TApi>
void CD3DDriverBase<TApi>::setFog(core::CColor colour, bool linear, f32 start, f32 end, f32 density,
                                  bool pixelFog, bool rangeFog)
{
    CNullVideoDriver::setFog(colour, linear, start, end, density, pixelFog, rangeFog);
    if (m_device == nullptr)
        return;
    setRenderState(D3DRS_FOGCOLOR, colour.color);
    setRenderState(pixelFog ? D3DRS_FOGTABLEMODE : D3DRS_FOGVERTEXMODE, linear ? D3DFOG_LINEAR : D3DFOG_EXP);
    // Linear fog is defined by its start and end distances, exponential fog by its density, so
    // only the values that the chosen mode reads are sent.
    if (linear)
    {
        setRenderState(D3DRS_FOGSTART, floatBits(start));
        setRenderState(D3DRS_FOGEND, floatBits(end));
    }
    else
        setRenderState(D3DRS_FOGDENSITY, floatBits(density));
    // Range-based fog applies to fog computed per vertex, so the state is left alone for pixel
    // fog.
    if (!pixelFog)
        setRenderState(D3DRS_RANGEFOGENABLE, rangeFog);
}

// Switches off the indices 0 to m_lastLight. With -1, meaning no lights, the loop does not run,
// and after the reset the next addLight starts again at index 0.
template <class TApi>
void CD3DDriverBase<TApi>::clearLights()
{
    if (m_device)
        for (s32 i = 0; i <= m_lastLight; ++i)
            m_device->LightEnable(static_cast<DWORD>(i), 0);
    m_lastLight = -1;
    CNullVideoDriver::clearLights();
}

// Returns the device index that setLightEnabled expects, or -1 without a device or when the light
// is rejected. The base driver is given the light in each case.
template <class TApi>
s32 CD3DDriverBase<TApi>::addLight(const SLight& light)
{
    CNullVideoDriver::addLight(light);
    if (m_device == nullptr)
        return -1;
    D3DLIGHT9 values;
    // Any kind other than spot or directional is treated as a point light.
    values.Type = light.kind == ELK_SPOT
                      ? D3DLIGHT_SPOT
                      : (light.kind == ELK_DIRECTIONAL ? D3DLIGHT_DIRECTIONAL : D3DLIGHT_POINT);
    values.Diffuse = toColorValue(light.diffuseColor);
    values.Specular = toColorValue(light.specularColor);
    values.Ambient = toColorValue(light.ambientColor);
    values.Position = D3DVECTOR{light.position.x, light.position.y, light.position.z};
    values.Direction = D3DVECTOR{light.direction.x, light.direction.y, light.direction.z};
    // The record holds the radius after the attenuation and the inner cone angle after the outer.
    values.Range = light.unused1 < m_lightRangeLimit ? light.unused1 : m_lightRangeLimit;
    values.Falloff = light.falloff;
    values.Attenuation0 = light.constantAttenuation;
    values.Attenuation1 = light.linearAttenuation;
    values.Attenuation2 = light.quadraticAttenuation;
    // Direct3D wants full cone angles in radians, while the light holds half angles in degrees;
    // hence the factor of two. An outer cone of 45 becomes 90 degrees, about 1.571.
    constexpr f32 DEGREES = 0.0174532924f;
    values.Theta = light.unused2 * 2.0f * DEGREES;
    values.Phi = light.outerCone * 2.0f * DEGREES;
    ++m_lastLight;
    if (FAILED(m_device->SetLight(static_cast<DWORD>(m_lastLight), &values)))
        return -1;
    m_device->LightEnable(static_cast<DWORD>(m_lastLight), 1);
    return m_lastLight;
}

// Indices that addLight has not yet given out are ignored. A light switched off keeps its index
// and values and can be switched on again.
template <class TApi>
void CD3DDriverBase<TApi>::setLightEnabled(s32 index, bool enabled)
{
    if (m_device && index >= 0 && index <= m_lastLight)
        m_device->LightEnable(static_cast<DWORD>(index), enabled ? 1 : 0);
}

template <class TApi>
void CD3DDriverBase<TApi>::setAmbientLight(const core::CColorf& colour)
{
    if (m_device == nullptr)
        return;
    m_ambientLight = colour;
    // Clamping keeps each channel within eight bits; a value of 1.5 would otherwise give 383 and
    // spill into the neighbouring channel. Adding 0.5 rounds to the nearest step, so 0.5 becomes
    // 128.
    auto channel = [](f32 value)
    {
        const f32 clamped = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
        return static_cast<u32>(clamped * 255.0f + 0.5f);
    };
    setRenderState(D3DRS_AMBIENT, channel(colour.a) << 24 | channel(colour.r) << 16 | channel(colour.g) << 8 |
                                      channel(colour.b));
}

// Uses the world matrix stored at the time of the call, so a later change of that matrix does not
// move the plane. When enable is false only the plane's bit is cleared and no coefficients are
// sent.
template <class TApi>
bool CD3DDriverBase<TApi>::setClipPlane(u32 index, const SPlane& plane, bool enable)
{
    if (index >= m_clipPlaneCount)
        return false;
    if (enable && m_device)
    {
        // The plane goes into world space through the world matrix.
        const core::CMatrix4& world = m_matrices[ETS_WORLD];
        // Takes the normal times -d as a point on the plane, which holds only for a normal of unit
        // length. For the plane y = 2, stored as (0, 1, 0, -2), the point is (0, 2, 0).
        core::CVector3d point(plane.a * -plane.d, plane.b * -plane.d, plane.c * -plane.d);
        world.transformVect(point);
        core::CMatrix4 inverse;
        core::CMatrix4 normalMatrix;
        // Normals need the inverse transpose, or a world matrix with uneven scaling would tilt the
        // plane. If there is no inverse, the zero matrix yields an all-zero plane, which cuts
        // nothing away.
        if (world.getInverse(inverse))
            inverse.getTransposed(normalMatrix);
        else
            for (int i = 0; i < 16; ++i)
                normalMatrix[i] = 0.0f;
        const f32 nx = plane.a * normalMatrix[0] + plane.b * normalMatrix[4] + plane.c * normalMatrix[8];
        const f32 ny = plane.a * normalMatrix[1] + plane.b * normalMatrix[5] + plane.c * normalMatrix[9];
        const f32 nz = plane.a * normalMatrix[2] + plane.b * normalMatrix[6] + plane.c * normalMatrix[10];
        // The distance is recomputed so that the plane passes through the moved point. With a
        // world matrix that lifts by 3, the plane y = 2 has its point at (0, 5, 0) and becomes (0,
        // 1, 0, -5).
        const f32 values[4] = {nx, ny, nz, -(nx * point.x + ny * point.y + nz * point.z)};
        m_device->SetClipPlane(index, values);
    }
    setClipPlaneEnabled(index, enable);
    return true;
}

template <class TApi>
void CD3DDriverBase<TApi>::setClipPlaneEnabled(u32 index, bool enable)
{
    if (index >= m_clipPlaneCount || m_device == nullptr)
        return;
    // All planes share one bit mask, so it is read back from the device and only this plane's bit
    // is changed: enabling plane 2 while plane 0 is on turns 1 into 5.
    DWORD bits = 0;
    m_device->GetRenderState(D3DRS_CLIPPLANEENABLE, &bits);
    if (enable)
        bits |= 1u << index;
    else
        bits &= ~(1u << index);
    setRenderState(D3DRS_CLIPPLANEENABLE, bits);
}

// Limits the area to the screen before use. If nothing is left in width or height, the device
// keeps its viewport and a warning is logged. The depth range is the full 0 to 1.
template <class TApi>
void CD3DDriverBase<TApi>::setViewport(const core::CRect<s32>& area)
{
    const core::CRect<s32> clamped = clampViewport(area, m_screenSize);
    const s32 width = clamped.x2 - clamped.x1;
    const s32 height = clamped.y2 - clamped.y1;
    if (width < 1 || height < 1)
        core::CLogger::instance()->log("Failed setting the viewport.", core::LogWarning);
    else if (m_device)
    {
        D3DVIEWPORT9 viewport{static_cast<DWORD>(clamped.x1),
                              static_cast<DWORD>(clamped.y1),
                              static_cast<DWORD>(width),
                              static_cast<DWORD>(height),
                              0.0f,
                              1.0f};
        if (FAILED(m_device->SetViewport(&viewport)))
            core::CLogger::instance()->log("Failed setting the viewport.", core::LogWarning);
    }
    m_viewport = clamped;
}

// The member definitions are in this source file and not in a header, so each API needs its
// explicit instantiation here; without it, other sources using that driver would fail to link.
template class CD3DDriverBase<SD3D9Api>;
template class CD3DDriverBase<SD3D8Api>;

} // namespace krv::video
