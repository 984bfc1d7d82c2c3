#pragma once

#include "engine/video/Material.h"
#include "engine/video/opengl/GLHeaders.h"

namespace krv::video
{

class COpenGLDriver;

// A material type drawn with assembly programs (GL_ARB_vertex_program, GL_ARB_fragment_program)
// on top of the states of a base material type.
class CGLAsmShader : public IMaterialShader
{
public:
    // Compiles both programs (a missing text counts as compiled) and, when both compile,
    // registers itself with the driver at index. The callback and the base shader gain references.
    CGLAsmShader(COpenGLDriver* driver, s32 index, const char* vertexProgram, const char* pixelProgram,
                 IShaderConstantCallback* callback, IMaterialShader* baseShader, s32 userData);
    ~CGLAsmShader() override;
    CGLAsmShader(const CGLAsmShader&) = delete;
    CGLAsmShader& operator=(const CGLAsmShader&) = delete;

    void applyMaterial(const SRenderMaterial& material, const SRenderMaterial& lastMaterial,
                       bool resetAllStates, IShaderServices* services) override;
    void leaveMaterial() override;
    bool beforeDraw(IShaderServices* services, s32 vertexType) override;
    bool isTranslucent() const override;

    GLuint getVertexProgram() const { return m_vertexProgram; }
    GLuint getPixelProgram() const { return m_pixelProgram; }

private:
    bool compile(GLuint& program, GLenum target, const char* text, const char* failureFormat);

    COpenGLDriver* m_driver;
    IShaderConstantCallback* m_callback;
    IMaterialShader* m_baseShader;
    GLuint m_vertexProgram = 0;
    GLuint m_pixelProgram = 0;
    s32 m_userData;
};

} // namespace krv::video
