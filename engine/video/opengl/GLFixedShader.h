#pragma once

#include "engine/video/Material.h"
#include "engine/video/opengl/GLHeaders.h"

namespace krv::video
{

class COpenGLDriver;

// The base of the fixed-function material shaders of the OpenGL driver: each binds the textures of
// the layers it uses, lets the driver apply the common states and then sets its own texture
// combining and blending.
class CGLFixedShader : public IMaterialShader
{
public:
    // The driver is not counted: its table holds the shaders.
    explicit CGLFixedShader(COpenGLDriver* driver) : m_driver(driver) {}

protected:
    // Unbinds the units from textureCount on, binds the layers 0 .. textureCount - 1 (within the
    // material's layerCount) and applies the common states.
    void bindLayersAndApplyCommon(const SRenderMaterial& material, const SRenderMaterial& lastMaterial,
                                  bool resetAllStates, u32 textureCount);
    bool typeChanged(const SRenderMaterial& material, const SRenderMaterial& lastMaterial,
                     bool resetAllStates) const
    {
        return resetAllStates || material.type != lastMaterial.type;
    }
    // Selects the texture unit when multitexturing is usable.
    void selectUnit(u32 unit) const;
    bool hasMultitexture() const;
    bool hasCombine() const;

    COpenGLDriver* m_driver;
};

// Registers the 14 fixed-function shaders of the driver at their material types.
void registerFixedShaders(COpenGLDriver* driver);

// The blend factor of a packed onetexture_blend code (0 zero ... 10 source-alpha-saturate; any
// other code is zero).
GLenum blendFactorOf(u32 code);

// The blend parameter of onetexture_blend unpacked: destination factor in bits 0-7, source factor
// in 8-15, RGB scale in 16-23.
struct SOneTextureBlend
{
    GLenum source = GL_ZERO;
    GLenum destination = GL_ZERO;
    f32 rgbScale = 0.0f;
    // Either factor uses an alpha (codes 6 to 10): the alpha comes from the texture.
    bool usesAlpha = false;
};
SOneTextureBlend unpackOneTextureBlend(f32 blendParameter);

} // namespace krv::video
