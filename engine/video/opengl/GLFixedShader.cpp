/*
 * Sets the OpenGL fixed-function state for the built-in material types, with a small class for
 * each way of combining and blending textures. Each applyMaterial starts with
 * bindLayersAndApplyCommon, and then sets its texture environment, blending and alpha test, in
 * many classes only when typeChanged reports a change. OpenGL keeps these states between draws, so
 * leaveMaterial has to undo what would disturb the next material. Texture environment and
 * coordinate generation belong to the active texture unit, which is why the order of selectUnit
 * calls matters. registerFixedShaders creates one object for each type and hands it to the driver.
 */
#include "engine/video/opengl/GLFixedShader.h"

#include "engine/video/opengl/OpenGLDriver.h"

namespace krv::video
{

// Does nothing without multitexture, so code meant for unit 1 must check hasMultitexture first or
// it would change the only unit there is.
void CGLFixedShader::selectUnit(u32 unit) const
{
    if (hasMultitexture())
        m_driver->getCapabilities().activeTexture(GL_TEXTURE0_ARB + unit);
}

bool CGLFixedShader::hasMultitexture() const
{
    return m_driver->getCapabilities().multitextureUsable != 0;
}

// The combine modes became part of OpenGL itself in version 1.3, so either the extension or that
// version is enough.
bool CGLFixedShader::hasCombine() const
{
    return m_driver->getCapabilities().hasExtension(GLE_ARB_texture_env_combine) ||
           m_driver->getCapabilities().hasVersion(103);
}

// Runs on each apply and not only on a change of type, because two materials of one type can have
// different textures and common states.
void CGLFixedShader::bindLayersAndApplyCommon(const SRenderMaterial& material,
                                              const SRenderMaterial& lastMaterial, bool resetAllStates,
                                              u32 textureCount)
{
    m_driver->disableTextures(textureCount);
    m_driver->setLayerTextures(material, textureCount);
    m_driver->applyCommonStates(material, lastMaterial, resetAllStates);
}

// Code 0 and codes above 10 give GL_ZERO. Codes 6 to 10 are the factors that read alpha, and
// unpackOneTextureBlend tests for that same range, so the two must change together.
GLenum blendFactorOf(u32 code)
{
    switch (code)
    {
        case 1:
            return GL_ONE;
        case 2:
            return GL_DST_COLOR;
        case 3:
            return GL_ONE_MINUS_DST_COLOR;
        case 4:
            return GL_SRC_COLOR;
        case 5:
            return GL_ONE_MINUS_SRC_COLOR;
        case 6:
            return GL_SRC_ALPHA;
        case 7:
            return GL_ONE_MINUS_SRC_ALPHA;
        case 8:
            return GL_DST_ALPHA;
        case 9:
            return GL_ONE_MINUS_DST_ALPHA;
        case 10:
            return GL_SRC_ALPHA_SATURATE;
        default:
            return GL_ZERO;
    }
}

// The parameter is a whole number holding three bytes: destination code lowest, then source code,
// then colour scale. For example 67079 is 1 * 65536 + 6 * 256 + 7, which gives a scale of 1,
// source GL_SRC_ALPHA, destination GL_ONE_MINUS_SRC_ALPHA and usesAlpha true.
SOneTextureBlend unpackOneTextureBlend(f32 blendParameter)
{
    SOneTextureBlend result;
    // 2147483520 is the largest float below 2 to the power 31, so the cast to s32 cannot overflow.
    // Negative values become 0, which means GL_ZERO for both factors and a scale of 0.
    const f32 clamped =
        blendParameter < 0.0f ? 0.0f : (blendParameter > 2147483520.0f ? 2147483520.0f : blendParameter);
    const u32 packed = static_cast<u32>(static_cast<s32>(clamped));
    const u32 destination = packed & 0xFFu;
    const u32 source = (packed >> 8) & 0xFFu;
    result.destination = blendFactorOf(destination);
    result.source = blendFactorOf(source);
    result.rgbScale = static_cast<f32>((packed >> 16) & 0xFFu);
    result.usesAlpha = (source >= 6 && source <= 10) || (destination >= 6 && destination <= 10);
    return result;
}

namespace
{

// OpenGL ignores the combine functions and sources until this mode is set on the unit, so the
// helpers below have an effect only together with it.
void setCombine()
{
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
}

// Sets sources 0 and 1 only, which is enough for the two-operand functions used here.
void setRgbCombine(GLint function, GLint source0, GLint source1)
{
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, function);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, source0);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, source1);
}

void setAlphaCombine(GLint function, GLint source0, GLint source1)
{
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, function);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_ARB, source0);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA_ARB, source1);
}

void setEnvMode(GLint mode)
{
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, mode);
}

// Alpha taken as it is from the one source.
void setAlphaReplace(GLint source)
{
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_ARB, source);
}

// Texture coordinates generated as a sphere map of the view.
void enableSphereMapCoords()
{
    // Acts on the active texture unit alone, so the same unit must be active when
    // disableGeneratedCoords is called.
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
}

void disableGeneratedCoords()
{
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
}

// 0 "solid"
class CSolidShader : public CGLFixedShader
{
public:
    using CGLFixedShader::CGLFixedShader;
    void applyMaterial(const SRenderMaterial& material, const SRenderMaterial& last, bool reset,
                       IShaderServices*) override
    {
        bindLayersAndApplyCommon(material, last, reset, 1);
        if (typeChanged(material, last, reset))
            setEnvMode(GL_MODULATE);
    }
};

// 1 "solid_2layer"
class CSolid2LayerShader : public CGLFixedShader
{
public:
    using CGLFixedShader::CGLFixedShader;
    void applyMaterial(const SRenderMaterial& material, const SRenderMaterial& last, bool reset,
                       IShaderServices*) override
    {
        bindLayersAndApplyCommon(material, last, reset, 2);
        if (typeChanged(material, last, reset) && hasMultitexture())
        {
            selectUnit(1);
            setEnvMode(GL_REPLACE);
            // Unit 0 comes last, so that it is still active for code that sets the environment
            // without selecting a unit, as the one-layer shaders do.
            selectUnit(0);
            setEnvMode(GL_MODULATE);
        }
    }
};

// 9 "detail_map"
class CDetailMapShader : public CGLFixedShader
{
public:
    using CGLFixedShader::CGLFixedShader;
    void applyMaterial(const SRenderMaterial& material, const SRenderMaterial& last, bool reset,
                       IShaderServices*) override
    {
        bindLayersAndApplyCommon(material, last, reset, 2);
        if (!typeChanged(material, last, reset))
            return;
        selectUnit(0);
        setCombine();
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_MODULATE);
        if (hasMultitexture())
        {
            selectUnit(1);
            setCombine();
            // GL_ADD_SIGNED computes previous + texture - 0.5, so a detail texel of 0.5 changes
            // nothing, while one of 0.75 over a base of 0.4 gives 0.65.
            setRgbCombine(GL_ADD_SIGNED_ARB, GL_PREVIOUS_ARB, GL_TEXTURE);
            selectUnit(0);
        }
    }
};

// 10 "sphere_map"
class CSphereMapShader : public CGLFixedShader
{
public:
    using CGLFixedShader::CGLFixedShader;
    void applyMaterial(const SRenderMaterial& material, const SRenderMaterial& last, bool reset,
                       IShaderServices*) override
    {
        bindLayersAndApplyCommon(material, last, reset, 1);
        if (typeChanged(material, last, reset))
        {
            setEnvMode(GL_MODULATE);
            enableSphereMapCoords();
        }
        // Element 5 of the column-major matrix scales the T coordinate, so negating it flips the
        // sphere map vertically.
        GLfloat matrix[16];
        glGetFloatv(GL_TEXTURE_MATRIX, matrix);
        matrix[5] = -matrix[5];
        glMatrixMode(GL_TEXTURE);
        glLoadMatrixf(matrix);
        // glLoadMatrixf writes to whichever matrix is current, so the mode is put back to the
        // model-view matrix for later code.
        glMatrixMode(GL_MODELVIEW);
    }
    void leaveMaterial() override { disableGeneratedCoords(); }
};

// 11 "reflection_2layer", and with blending 16 "trans_reflection_2layer"
class CReflection2LayerShader : public CGLFixedShader
{
public:
    CReflection2LayerShader(COpenGLDriver* driver, bool transparent)
        : CGLFixedShader(driver), m_transparent(transparent)
    {
    }
    void applyMaterial(const SRenderMaterial& material, const SRenderMaterial& last, bool reset,
                       IShaderServices*) override
    {
        bindLayersAndApplyCommon(material, last, reset, 2);
        if (!typeChanged(material, last, reset))
            return;
        if (hasMultitexture())
        {
            // Unit 0 multiplies its texture by the vertex colour, and unit 1 multiplies that
            // result by the reflection texture.
            selectUnit(0);
            setCombine();
            setRgbCombine(GL_MODULATE, GL_TEXTURE, GL_PRIMARY_COLOR_ARB);
            selectUnit(1);
            setCombine();
            setRgbCombine(GL_MODULATE, GL_PREVIOUS_ARB, GL_TEXTURE);
        }
        // Unit 1 is still active here, so only the reflection layer gets sphere map coordinates
        // and the base layer keeps those of the mesh. Without multitexture they go to the single
        // unit.
        enableSphereMapCoords();
        if (m_transparent)
        {
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_COLOR);
            glEnable(GL_BLEND);
        }
    }
    void leaveMaterial() override
    {
        if (hasMultitexture())
        {
            // Unit 1 has to be active when coordinate generation is switched off below, because
            // that is where applyMaterial switched it on. Unit 0 is selected only afterwards and
            // stays active.
            selectUnit(1);
            setEnvMode(GL_MODULATE);
        }
        disableGeneratedCoords();
        if (hasMultitexture())
        {
            selectUnit(0);
            setEnvMode(GL_MODULATE);
        }
        if (m_transparent)
            glDisable(GL_BLEND);
    }
    bool isTranslucent() const override { return m_transparent; }

private:
    bool m_transparent;
};

// 12 "trans_add"
class CTransAddShader : public CGLFixedShader
{
public:
    using CGLFixedShader::CGLFixedShader;
    void applyMaterial(const SRenderMaterial& material, const SRenderMaterial& last, bool reset,
                       IShaderServices*) override
    {
        bindLayersAndApplyCommon(material, last, reset, 1);
        if (typeChanged(material, last, reset))
        {
            // The result is source + background * (1 - source), so black adds nothing and the sum
            // cannot pass 1: a source of 0.5 over 0.4 gives 0.5 + 0.2 = 0.7.
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_COLOR);
            setEnvMode(GL_MODULATE);
            glEnable(GL_BLEND);
        }
    }
    void leaveMaterial() override { glDisable(GL_BLEND); }
    bool isTranslucent() const override { return true; }
};

// 13 "trans_alphach"
class CTransAlphaChannelShader : public CGLFixedShader
{
public:
    using CGLFixedShader::CGLFixedShader;
    void applyMaterial(const SRenderMaterial& material, const SRenderMaterial& last, bool reset,
                       IShaderServices*) override
    {
        bindLayersAndApplyCommon(material, last, reset, 1);
        // The blend parameter is the alpha reference here, so a change in it needs a new setup
        // even when the type stays the same.
        if (typeChanged(material, last, reset) || material.blendParameter != last.blendParameter)
        {
            setCombine();
            setRgbCombine(GL_MODULATE, GL_TEXTURE, GL_PREVIOUS_ARB);
            // Alpha comes from the texture alone, so the vertex alpha has no influence on the
            // blend or the alpha test.
            setAlphaReplace(GL_TEXTURE);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glEnable(GL_BLEND);
            glEnable(GL_ALPHA_TEST);
            // A parameter of 0 selects the default reference of 0.5. The comparison is strict, so
            // a texel with an alpha of exactly the reference is dropped.
            glAlphaFunc(GL_GREATER, material.blendParameter != 0.0f ? material.blendParameter : 0.5f);
        }
    }
    void leaveMaterial() override
    {
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_BLEND);
    }
    bool isTranslucent() const override { return true; }
};

// 14 "trans_alphach_ref"
class CTransAlphaReferenceShader : public CGLFixedShader
{
public:
    using CGLFixedShader::CGLFixedShader;
    void applyMaterial(const SRenderMaterial& material, const SRenderMaterial& last, bool reset,
                       IShaderServices*) override
    {
        bindLayersAndApplyCommon(material, last, reset, 1);
        if (typeChanged(material, last, reset))
        {
            // There is no blending: texels with alpha above 0.5 are drawn in full and the others
            // are dropped, which cuts holes into the surface.
            glEnable(GL_ALPHA_TEST);
            glAlphaFunc(GL_GREATER, 0.5f);
            setEnvMode(GL_REPLACE);
        }
    }
    void leaveMaterial() override { glDisable(GL_ALPHA_TEST); }
};

// 15 "trans_vertex_alpha"
class CTransVertexAlphaShader : public CGLFixedShader
{
public:
    using CGLFixedShader::CGLFixedShader;
    void applyMaterial(const SRenderMaterial& material, const SRenderMaterial& last, bool reset,
                       IShaderServices*) override
    {
        bindLayersAndApplyCommon(material, last, reset, 1);
        if (typeChanged(material, last, reset))
        {
            setCombine();
            // Transparency comes from the vertex colour alone, while the RGB combine still
            // multiplies texture and vertex colour.
            setAlphaReplace(GL_PRIMARY_COLOR_ARB);
            setRgbCombine(GL_MODULATE, GL_PRIMARY_COLOR_ARB, GL_TEXTURE);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glEnable(GL_BLEND);
        }
        // Stands outside the type check and after the common states, so that depth writing is off
        // whatever those states chose.
        glDepthMask(GL_FALSE);
    }
    void leaveMaterial() override
    {
        // Colour and alpha both go back to texture times previous, or the next material using
        // combine without setting its alpha would still take it from the vertices.
        setCombine();
        setRgbCombine(GL_MODULATE, GL_TEXTURE, GL_PREVIOUS_ARB);
        setAlphaCombine(GL_MODULATE, GL_TEXTURE, GL_PREVIOUS_ARB);
        glDisable(GL_BLEND);
    }
    bool isTranslucent() const override { return true; }
};

// 23 "onetexture_blend"
class COneTextureBlendShader : public CGLFixedShader
{
public:
    using CGLFixedShader::CGLFixedShader;
    void applyMaterial(const SRenderMaterial& material, const SRenderMaterial& last, bool reset,
                       IShaderServices*) override
    {
        bindLayersAndApplyCommon(material, last, reset, 1);
        // Unpacked and set on each apply without a type check, so a different blendParameter takes
        // effect at once.
        const SOneTextureBlend blend = unpackOneTextureBlend(material.blendParameter);
        setCombine();
        setRgbCombine(GL_MODULATE, GL_TEXTURE, GL_PREVIOUS_ARB);
        // OpenGL accepts only 1, 2 or 4 as the scale, so the third byte of the parameter has to
        // hold one of these.
        glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE_ARB, blend.rgbScale);
        glBlendFunc(blend.source, blend.destination);
        // Only fully transparent texels are dropped; the reference is set here so that it does
        // not depend on the material drawn before.
        glAlphaFunc(GL_GREATER, 0.0f);
        glEnable(GL_ALPHA_TEST);
        glEnable(GL_BLEND);
        // When either factor reads alpha, the texture's own alpha is used, so that the vertex
        // alpha does not enter the blend.
        if (blend.usesAlpha)
        {
            setAlphaReplace(GL_TEXTURE);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, GL_PRIMARY_COLOR_ARB);
        }
    }
    void leaveMaterial() override
    {
        // Other shaders here rely on a scale of 1 without setting it. After a scale of 2,
        // CDetailMapShader, which sets only the combine function on unit 0, would come out twice
        // as bright.
        glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE_ARB, 1.0f);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, GL_PREVIOUS_ARB);
        glDisable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
    }
};

// 24 "sprite_color_modulate", 25 "sprite_color_add" (RGB added) and 26
// "sprite_2t_alpha_modulate_color_modulate" (two layers)
class CSpriteShader : public CGLFixedShader
{
public:
    // The function decides how texel and vertex colour meet: with both at 0.5, GL_MODULATE gives
    // 0.25 and GL_ADD gives 1.0. The alpha values are multiplied in either case.
    CSpriteShader(COpenGLDriver* driver, GLint rgbFunction, u32 textureCount)
        : CGLFixedShader(driver), m_rgbFunction(rgbFunction), m_textureCount(textureCount)
    {
    }
    void applyMaterial(const SRenderMaterial& material, const SRenderMaterial& last, bool reset,
                       IShaderServices*) override
    {
        bindLayersAndApplyCommon(material, last, reset, m_textureCount);
        // The additive flag selects the blend function, so sprites of one type that differ in it
        // need a new setup.
        if (typeChanged(material, last, reset) || material.additiveBlend != last.additiveBlend)
        {
            selectUnit(0);
            glEnable(GL_BLEND);
            // With a colour of 0.8, an alpha of 0.5 and a background of 0.6, the normal blend
            // gives 0.4 + 0.3 = 0.7, and the additive one gives 0.4 + 0.6 = 1.0.
            glBlendFunc(GL_SRC_ALPHA, material.additiveBlend ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
            setCombine();
            setRgbCombine(m_rgbFunction, GL_TEXTURE, GL_PRIMARY_COLOR_ARB);
            setAlphaCombine(GL_MODULATE, GL_TEXTURE, GL_PRIMARY_COLOR_ARB);
        }
        // Set on each apply, after the common states, so that sprites do not write depth and hide
        // what is drawn behind them later.
        glDepthMask(GL_FALSE);
    }
    void leaveMaterial() override { glDisable(GL_BLEND); }
    bool isTranslucent() const override { return true; }

private:
    GLint m_rgbFunction;
    u32 m_textureCount;
};

} // namespace

// CReflection2LayerShader and CSpriteShader serve several types, told apart by their constructor
// arguments; a new type needs its own addFixedShader call here.
void registerFixedShaders(COpenGLDriver* driver)
{
    driver->addFixedShader(EMT_SOLID, new CSolidShader(driver));
    driver->addFixedShader(EMT_SOLID_2LAYER, new CSolid2LayerShader(driver));
    driver->addFixedShader(EMT_DETAIL_MAP, new CDetailMapShader(driver));
    driver->addFixedShader(EMT_SPHERE_MAP, new CSphereMapShader(driver));
    driver->addFixedShader(EMT_REFLECTION_2LAYER, new CReflection2LayerShader(driver, false));
    driver->addFixedShader(EMT_TRANS_ADD, new CTransAddShader(driver));
    driver->addFixedShader(EMT_TRANS_ALPHACH, new CTransAlphaChannelShader(driver));
    driver->addFixedShader(EMT_TRANS_ALPHACH_REF, new CTransAlphaReferenceShader(driver));
    driver->addFixedShader(EMT_TRANS_VERTEX_ALPHA, new CTransVertexAlphaShader(driver));
    driver->addFixedShader(EMT_TRANS_REFLECTION_2LAYER, new CReflection2LayerShader(driver, true));
    driver->addFixedShader(EMT_ONETEXTURE_BLEND, new COneTextureBlendShader(driver));
    driver->addFixedShader(EMT_SPRITE_COLOR_MODULATE, new CSpriteShader(driver, GL_MODULATE, 1));
    driver->addFixedShader(EMT_SPRITE_COLOR_ADD, new CSpriteShader(driver, GL_ADD, 1));
    driver->addFixedShader(EMT_SPRITE_2T_ALPHA_MODULATE_COLOR_MODULATE,
                           new CSpriteShader(driver, GL_MODULATE, 2));
}

} // namespace krv::video
