// The fixed-function material shaders of the Direct3D drivers: each material type's texture
// stages and blending.

#include "engine/video/d3d/D3DMaterialShaders.h"

#include <cmath>

#include "engine/core/Logger.h"
#include "engine/video/NullVideoDriver.h"

namespace krv::video
{

using namespace platform::d3d;

namespace
{

// The matrix is a flat array of 16 floats, zeroed first, so the diagonal of the 4x4 sits at every
// fifth index: 0, 5, 10 and 15.
D3DMATRIX makeIdentity()
{
    D3DMATRIX m{};
    m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1.0f;
    return m;
}

} // namespace

// The matrix is built on the first call and kept for the rest of the program, so callers may hold
// the reference. Shaders send it when they leave, to undo a texture transform.
const D3DMATRIX& CD3DMaterialShader::identity()
{
    static const D3DMATRIX matrix = makeIdentity();
    return matrix;
}

// Maps a generated coordinate from -1..1 to texture space 0..1, with v flipped because it grows
// downwards: u = 0.5x + 0.5 and v = -0.5y + 0.5. A normal of (0, 1) gives (0.5, 0), the middle of
// the top edge. The offsets sit in the fourth row because Direct3D multiplies row vectors.
const D3DMATRIX& CD3DMaterialShader::sphereMapMatrix()
{
    static const D3DMATRIX matrix{
        {0.5f, 0.0f, 0.0f, 0.0f, 0.0f, -0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.5f, 0.5f, 0.0f, 1.0f}};
    return matrix;
}

// Ignores its arguments and reports failure, leaving a log line so that a caller setting a
// variable on such a material can be noticed.
bool CD3DMaterialShader::setShaderVariable(bool vertex, const char* name, const f32* floats, s32 count)
{
    (void)vertex;
    (void)name;
    (void)floats;
    (void)count;
    core::CLogger::instance()->log("Invalid material to set variable in.", core::LogInfo);
    return false;
}

// Sets one stage's colour and alpha operations. The arguments of a disabled operation are not
// sent, so the device keeps their earlier values and callers can pass 0 for them. Coordinate index
// and transform flags are not touched here; a shader that changes those has to set and restore
// them itself.
void CD3DMaterialShader::setStage(DWORD stage, DWORD colourOp, DWORD colourArg1, DWORD colourArg2,
                                  DWORD alphaOp, DWORD alphaArg1, DWORD alphaArg2)
{
    setStageState(stage, D3DTSS_COLOROP, colourOp);
    if (colourOp != D3DTOP_DISABLE)
    {
        setStageState(stage, D3DTSS_COLORARG1, colourArg1);
        setStageState(stage, D3DTSS_COLORARG2, colourArg2);
    }
    setStageState(stage, D3DTSS_ALPHAOP, alphaOp);
    if (alphaOp != D3DTOP_DISABLE)
    {
        setStageState(stage, D3DTSS_ALPHAARG1, alphaArg1);
        setStageState(stage, D3DTSS_ALPHAARG2, alphaArg2);
    }
}

// The factors are sent only when blending is turned on; turning it off leaves the old ones on the
// device, where they have no effect. The result is incoming colour times source plus screen colour
// times destination.
void CD3DMaterialShader::setBlend(bool on, DWORD source, DWORD destination)
{
    setState(D3DRS_ALPHABLENDENABLE, on ? 1 : 0);
    if (on)
    {
        setState(D3DRS_SRCBLEND, source);
        setState(D3DRS_DESTBLEND, destination);
    }
}

namespace
{

constexpr DWORD TEX = D3DTA_TEXTURE;
constexpr DWORD DIF = D3DTA_DIFFUSE;
// On stage 0 this reads the diffuse colour, since no earlier stage has produced a result yet.
constexpr DWORD CUR = D3DTA_CURRENT;
constexpr DWORD OFF = D3DTOP_DISABLE;
constexpr DWORD MOD = D3DTOP_MODULATE;
constexpr DWORD SEL1 = D3DTOP_SELECTARG1;

// Tells whether the stage settings must be sent again. After a reset the last record no longer
// describes the device, so a matching type is not enough to skip them.
bool typeChanged(const SRenderMaterial& material, const SRenderMaterial& last, bool resetAll)
{
    return resetAll || material.type != last.type;
}

// Applies the type's settings when asked, clears depth writing for transparent types, then the
// record's own states.
template <class Settings>
void applyWith(CD3DMaterialShader* shader, const SRenderMaterial& material, const SRenderMaterial& last,
               bool resetAll, IShaderServices* services, bool send, bool clearsDepthWrite, Settings settings)
{
    (void)shader;
    // The settings are skipped while the device still holds them from the previous material, but
    // the common states below are handed over on each call.
    if (send)
        settings();
    if (clearsDepthWrite)
    {
        // The record is const and belongs to the caller, so depth writing is cleared in a copy.
        // Transparent surfaces that wrote depth would hide what is drawn behind them later.
        SRenderMaterial copy = material;
        copy.depthWrite = 0;
        services->applyCommonStates(copy, last, resetAll);
        return;
    }
    services->applyCommonStates(material, last, resetAll);
}

// Texture times vertex colour, drawn opaque. Stage 0 is sent only on a type change or reset, while
// the second stage and blending are turned off on each apply.
class CD3DShaderSolid : public CD3DMaterialShader
{
public:
    using CD3DMaterialShader::CD3DMaterialShader;
    void applyMaterial(const SRenderMaterial& m, const SRenderMaterial& last, bool reset,
                       IShaderServices* s) override
    {
        if (typeChanged(m, last, reset))
            setStage(0, MOD, TEX, DIF, OFF, 0, 0);
        setStageState(1, D3DTSS_COLOROP, OFF);
        setBlend(false);
        s->applyCommonStates(m, last, reset);
    }
};

// Mixes two textures by the vertex alpha, both read with coordinate set 0. With alpha 0.25 the
// result is a quarter of the second texture and three quarters of the first.
class CD3DShaderSolid2Layer : public CD3DMaterialShader
{
public:
    using CD3DMaterialShader::CD3DMaterialShader;
    void applyMaterial(const SRenderMaterial& m, const SRenderMaterial& last, bool reset,
                       IShaderServices* s) override
    {
        applyWith(this, m, last, reset, s, typeChanged(m, last, reset), false,
                  [&]
                  {
                      setStage(0, SEL1, TEX, DIF, OFF, 0, 0);
                      setStageState(1, D3DTSS_TEXCOORDINDEX, 0);
                      // The arguments of stage 1 are not sent here. The device defaults are
                      // texture and current, and the other shaders here that set them use the same
                      // pair, so the blend runs from the first layer to the second.
                      setStageState(1, D3DTSS_COLOROP, D3DTOP_BLENDDIFFUSEALPHA);
                      setBlend(false);
                  });
    }
};

// Adds a detail texture, read with its own coordinate set 1, to the lit base texture. The signed
// add subtracts 0.5, so mid-grey detail changes nothing: base 0.4 with detail 0.75 gives 0.65, and
// with detail 0.25 gives 0.15.
class CD3DShaderDetailMap : public CD3DMaterialShader
{
public:
    using CD3DMaterialShader::CD3DMaterialShader;
    void applyMaterial(const SRenderMaterial& m, const SRenderMaterial& last, bool reset,
                       IShaderServices* s) override
    {
        applyWith(this, m, last, reset, s, typeChanged(m, last, reset), false,
                  [&]
                  {
                      setStage(0, MOD, TEX, DIF, OFF, 0, 0);
                      setStage(1, D3DTOP_ADDSIGNED, TEX, CUR, OFF, 0, 0);
                      setStageState(1, D3DTSS_TEXCOORDINDEX, 1);
                      setBlend(false);
                  });
    }
};

// Looks the texture up by the camera-space normal instead of the vertex coordinates, so the image
// follows the view like a reflection.
class CD3DShaderSphereMap : public CD3DMaterialShader
{
public:
    using CD3DMaterialShader::CD3DMaterialShader;
    void applyMaterial(const SRenderMaterial& m, const SRenderMaterial& last, bool reset,
                       IShaderServices* s) override
    {
        applyWith(this, m, last, reset, s, typeChanged(m, last, reset), false,
                  [&]
                  {
                      setStage(0, MOD, TEX, DIF, OFF, 0, 0);
                      setStageState(1, D3DTSS_COLOROP, OFF);
                      setBlend(false);
                      // The generated normal has components from -1 to 1, so it needs this matrix
                      // to land inside the texture. The count of 2 tells the device to pass on u
                      // and v only.
                      setTextureTransform(D3DTS_TEXTURE0, sphereMapMatrix());
                      setStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
                      setStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACENORMAL);
                  });
    }
    // Puts stage 0 back to plain vertex coordinates. Most shaders here never set these states, so
    // without this the next material would still be drawn with generated coordinates.
    void leaveMaterial() override
    {
        setStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
        setStageState(0, D3DTSS_TEXCOORDINDEX, 0);
        setTextureTransform(D3DTS_TEXTURE0, identity());
    }
};

// Types 11 and 16: a reflection on the second stage, blended for type 16.
class CD3DShaderReflection2Layer : public CD3DMaterialShader
{
public:
    CD3DShaderReflection2Layer(ID3DFixedStates* states, bool transparent)
        : CD3DMaterialShader(states), m_transparent(transparent)
    {
    }
    void applyMaterial(const SRenderMaterial& m, const SRenderMaterial& last, bool reset,
                       IShaderServices* s) override
    {
        applyWith(this, m, last, reset, s, typeChanged(m, last, reset), false,
                  [&]
                  {
                      setStage(0, MOD, TEX, DIF, OFF, 0, 0);
                      // The reflection multiplies the result of stage 0, so a dark reflection
                      // texel darkens the base and a white one leaves it as it is.
                      setStageState(1, D3DTSS_COLOROP, MOD);
                      setStageState(1, D3DTSS_COLORARG1, TEX);
                      setStageState(1, D3DTSS_COLORARG2, CUR);
                      if (m_transparent)
                          setBlend(true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
                      else
                          setBlend(false);
                      setTextureTransform(D3DTS_TEXTURE1, sphereMapMatrix());
                      setStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
                      setStageState(1, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR);
                  });
    }
    // Stage 1 goes back to coordinate set 1, its device default, and not to 0 as stage 0 does in
    // the sphere map shader.
    void leaveMaterial() override
    {
        setStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
        setStageState(1, D3DTSS_TEXCOORDINDEX, 1);
        setTextureTransform(D3DTS_TEXTURE1, identity());
    }
    bool isTranslucent() const override { return m_transparent; }

private:
    bool m_transparent;
};

// Adds the texture to the screen in a way that cannot overflow: the screen colour is first scaled
// by one minus the incoming colour. Incoming 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75, and black
// leaves the screen unchanged. Depth writing is cleared.
class CD3DShaderTransAdd : public CD3DMaterialShader
{
public:
    using CD3DMaterialShader::CD3DMaterialShader;
    void applyMaterial(const SRenderMaterial& m, const SRenderMaterial& last, bool reset,
                       IShaderServices* s) override
    {
        applyWith(this, m, last, reset, s, typeChanged(m, last, reset), true,
                  [&]
                  {
                      setStage(0, MOD, TEX, DIF, OFF, 0, 0);
                      setStageState(1, D3DTSS_COLOROP, OFF);
                      setBlend(true, D3DBLEND_ONE, D3DBLEND_INVSRCCOLOR);
                  });
    }
    bool isTranslucent() const override { return true; }
};

// Types 13 and 14: the texture's alpha channel, blended (13) or only tested (14).
class CD3DShaderTransAlphaChannel : public CD3DMaterialShader
{
public:
    CD3DShaderTransAlphaChannel(ID3DFixedStates* states, bool blended)
        : CD3DMaterialShader(states), m_blended(blended)
    {
    }
    void applyMaterial(const SRenderMaterial& m, const SRenderMaterial& last, bool reset,
                       IShaderServices* s) override
    {
        // The blended type takes its alpha reference from the blend parameter, so a change of that
        // value must resend the settings even when the type stays the same. The tested type uses a
        // fixed reference and can ignore it.
        const bool send =
            typeChanged(m, last, reset) || (m_blended && m.blendParameter != last.blendParameter);
        applyWith(this, m, last, reset, s, send, true,
                  [&]
                  {
                      // Alpha comes from the texture alone; the vertex alpha plays no part. The
                      // last argument is unused by the select operation.
                      setStage(0, MOD, TEX, CUR, SEL1, TEX, 0);
                      setStageState(1, D3DTSS_COLOROP, OFF);
                      setStageState(1, D3DTSS_ALPHAOP, OFF);
                      DWORD reference = 127;
                      if (m_blended)
                      {
                          setBlend(true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
                          // Scales the parameter from 0..1 to the device's 0..255 range. 0.5 gives
                          // 127.5, floored to 127. Values below 1/255, including an unset 0, floor
                          // to 0 and fall back to 127, because a reference of 0 would let every
                          // pixel pass.
                          reference = static_cast<DWORD>(std::floor(m.blendParameter * 255.0f));
                          if (reference == 0)
                              reference = 127;
                      }
                      else
                          setBlend(false);
                      setState(D3DRS_ALPHAREF, reference);
                      // Pixels at the reference pass: with 127, an alpha of 127 is drawn and 126
                      // is dropped, for both colour and depth.
                      setState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
                      setState(D3DRS_ALPHATESTENABLE, 1);
                  });
    }
    // Alpha testing must not carry over to materials that never set it. The reference and the
    // compare function may stay, as they do nothing while the test is off.
    void leaveMaterial() override { setState(D3DRS_ALPHATESTENABLE, 0); }
    bool isTranslucent() const override { return m_blended; }

private:
    bool m_blended;
};

// Blends by the vertex alpha, ignoring the texture's own alpha, so a whole surface can be faded
// through its vertices. Depth writing is cleared.
class CD3DShaderTransVertexAlpha : public CD3DMaterialShader
{
public:
    using CD3DMaterialShader::CD3DMaterialShader;
    void applyMaterial(const SRenderMaterial& m, const SRenderMaterial& last, bool reset,
                       IShaderServices* s) override
    {
        applyWith(this, m, last, reset, s, typeChanged(m, last, reset), true,
                  [&]
                  {
                      setStage(0, MOD, TEX, DIF, SEL1, DIF, 0);
                      setStageState(1, D3DTSS_COLOROP, OFF);
                      setStageState(1, D3DTSS_ALPHAOP, OFF);
                      setBlend(true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
                  });
    }
    bool isTranslucent() const override { return true; }
};

// Blends one texture with factors chosen by the material itself, packed together with the colour
// scale in the blend parameter. The settings are therefore resent when that parameter changes as
// well as on a type change.
class CD3DShaderOneTextureBlend : public CD3DMaterialShader
{
public:
    using CD3DMaterialShader::CD3DMaterialShader;
    void applyMaterial(const SRenderMaterial& m, const SRenderMaterial& last, bool reset,
                       IShaderServices* s) override
    {
        const bool send = typeChanged(m, last, reset) || m.blendParameter != last.blendParameter;
        applyWith(this, m, last, reset, s, send, false,
                  [&]
                  {
                      // The low byte is the destination factor, the next the source factor, the
                      // third the colour scale. For example 67079 is 0x10607: destination 7,
                      // source 6 and scale 1, which gives ordinary alpha blending with a plain
                      // modulate.
                      const u32 packed = static_cast<u32>(m.blendParameter);
                      const u32 destination = packed & 0xFF;
                      const u32 source = packed >> 8 & 0xFF;
                      const u32 modulation = packed >> 16 & 0xFF;
                      // The order is part of the packed format: the factor numbers in the blend
                      // parameter index this table, so entries must not be moved.
                      static const DWORD factors[11] = {
                          D3DBLEND_ZERO,         D3DBLEND_ONE,         D3DBLEND_DESTCOLOR,
                          D3DBLEND_INVDESTCOLOR, D3DBLEND_SRCCOLOR,    D3DBLEND_INVSRCCOLOR,
                          D3DBLEND_SRCALPHA,     D3DBLEND_INVSRCALPHA, D3DBLEND_DESTALPHA,
                          D3DBLEND_INVDESTALPHA, D3DBLEND_SRCALPHASAT};
                      auto factor = [&](u32 f) -> DWORD { return f < 11 ? factors[f] : 0; };
                      if (source == 4 && destination == 0)
                          setBlend(false);
                      else
                          setBlend(true, factor(source), factor(destination));
                      // Scales 2 and 4 brighten the product of texture and vertex colour by that
                      // amount; other values mean a plain modulate.
                      const DWORD op = modulation == 2
                                           ? D3DTOP_MODULATE2X
                                           : (modulation == 4 ? D3DTOP_MODULATE4X : D3DTOP_MODULATE);
                      // Entries 6 to 10 of the table are the alpha factors. When either side uses
                      // one, stage 0 passes on the texture's alpha; otherwise its alpha operation
                      // is disabled.
                      const bool readsAlpha =
                          (source >= 6 && source <= 10) || (destination >= 6 && destination <= 10);
                      setStage(0, op, TEX, DIF, readsAlpha ? SEL1 : OFF, TEX, 0);
                      setStageState(1, D3DTSS_COLOROP, OFF);
                  });
    }
};

// Types 24 to 26: sprites, blended by their alpha onto the screen or added to it.
class CD3DShaderSprite : public CD3DMaterialShader
{
public:
    CD3DShaderSprite(ID3DFixedStates* states, s32 type) : CD3DMaterialShader(states), m_type(type) {}
    void applyMaterial(const SRenderMaterial& m, const SRenderMaterial& last, bool reset,
                       IShaderServices* s) override
    {
        // The additive flag picks the destination factor, so two sprites of the same type that
        // differ in it still need the settings sent again.
        const bool send = typeChanged(m, last, reset) || m.additiveBlend != last.additiveBlend;
        applyWith(
            this, m, last, reset, s, send, false,
            [&]
            {
                // Two textures and the vertex colour are multiplied together, in colour and alpha
                // alike: alphas 0.5, 0.5 and 1 give 0.25. Since stage 1 is in use, the chain has
                // to be ended at stage 2.
                if (m_type == EMT_SPRITE_2T_ALPHA_MODULATE_COLOR_MODULATE)
                {
                    setStageState(0, D3DTSS_TEXCOORDINDEX, 0);
                    setStage(0, MOD, TEX, DIF, MOD, TEX, DIF);
                    setStageState(1, D3DTSS_TEXCOORDINDEX, 1);
                    setStage(1, MOD, TEX, CUR, MOD, TEX, CUR);
                    setStageState(2, D3DTSS_COLOROP, OFF);
                    setStageState(2, D3DTSS_ALPHAOP, OFF);
                }
                else
                {
                    // The add type sums texture and vertex colour, so a black vertex colour leaves
                    // the texture as it is. Alpha is still the product of both.
                    setStage(0, m_type == EMT_SPRITE_COLOR_ADD ? D3DTOP_ADD : MOD, TEX, DIF, MOD, TEX, DIF);
                    setStageState(1, D3DTSS_COLOROP, OFF);
                    setStageState(1, D3DTSS_ALPHAOP, OFF);
                }
                // Additive sprites keep the screen colour whole and add their own scaled by alpha;
                // the others cover the screen in proportion to alpha.
                setBlend(true, D3DBLEND_SRCALPHA, m.additiveBlend ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
            });
    }
    void leaveMaterial() override { setState(D3DRS_ALPHATESTENABLE, 0); }
    bool isTranslucent() const override { return true; }

private:
    s32 m_type;
};

} // namespace

// Creates one shader object per type, even where several types share a class and differ by a
// constructor argument. Each shader keeps the plain states pointer without counting a reference,
// so that object must outlive them.
void createD3DMaterialShaders(CNullVideoDriver* driver, ID3DFixedStates* states)
{
    // The release gives up the reference held since creation, so this function keeps no claim on
    // the shader after handing it over. The type also indexes the name table and must lie within
    // it.
    auto add = [&](s32 type, IMaterialShader* shader)
    {
        driver->setMaterialShader(type, shader, MATERIAL_TYPE_NAMES[type]);
        shader->release();
    };
    add(EMT_SOLID, new CD3DShaderSolid(states));
    add(EMT_SOLID_2LAYER, new CD3DShaderSolid2Layer(states));
    add(EMT_DETAIL_MAP, new CD3DShaderDetailMap(states));
    add(EMT_SPHERE_MAP, new CD3DShaderSphereMap(states));
    add(EMT_REFLECTION_2LAYER, new CD3DShaderReflection2Layer(states, false));
    add(EMT_TRANS_ADD, new CD3DShaderTransAdd(states));
    add(EMT_TRANS_ALPHACH, new CD3DShaderTransAlphaChannel(states, true));
    add(EMT_TRANS_ALPHACH_REF, new CD3DShaderTransAlphaChannel(states, false));
    add(EMT_TRANS_VERTEX_ALPHA, new CD3DShaderTransVertexAlpha(states));
    add(EMT_TRANS_REFLECTION_2LAYER, new CD3DShaderReflection2Layer(states, true));
    add(EMT_ONETEXTURE_BLEND, new CD3DShaderOneTextureBlend(states));
    add(EMT_SPRITE_COLOR_MODULATE, new CD3DShaderSprite(states, EMT_SPRITE_COLOR_MODULATE));
    add(EMT_SPRITE_COLOR_ADD, new CD3DShaderSprite(states, EMT_SPRITE_COLOR_ADD));
    add(EMT_SPRITE_2T_ALPHA_MODULATE_COLOR_MODULATE,
        new CD3DShaderSprite(states, EMT_SPRITE_2T_ALPHA_MODULATE_COLOR_MODULATE));
}

} // namespace krv::video
