#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/video/Material.h"
#include "engine/video/opengl/GLHeaders.h"

namespace krv::video
{

class COpenGLDriver;

// A material type drawn with a high-level (GLSL) program on top of the states of a base material
// type. It offers its own shader services, through which the constant callback sets uniforms by
// name.
class CGLGlslShader : public IMaterialShader, public IShaderServices
{
public:
    // Compiles the given programs and links them (only when the driver has GLSL) and, when all of
    // that succeeds, registers itself with the driver at index.
    CGLGlslShader(COpenGLDriver* driver, s32 index, const char* vertexProgram, const char* pixelProgram,
                  IShaderConstantCallback* callback, IMaterialShader* baseShader, s32 userData);
    ~CGLGlslShader() override;
    CGLGlslShader(const CGLGlslShader&) = delete;
    CGLGlslShader& operator=(const CGLGlslShader&) = delete;

    void applyMaterial(const SRenderMaterial& material, const SRenderMaterial& lastMaterial,
                       bool resetAllStates, IShaderServices* services) override;
    void leaveMaterial() override;
    bool beforeDraw(IShaderServices* services, s32 vertexType) override;
    bool isTranslucent() const override;

    void applyCommonStates(const SRenderMaterial& material, const SRenderMaterial& lastMaterial,
                           bool resetAllStates) override;
    void setVertexShaderConstant(const f32* data, s32 startRegister, s32 count) override;
    bool setVertexShaderConstant(const char* name, const f32* floats, s32 count) override;
    void setPixelShaderConstant(const f32* data, s32 startRegister, s32 count) override;
    bool setPixelShaderConstant(const char* name, const f32* floats, s32 count) override;
    IVideoDriver* getDriver() override;

    GLhandleARB getProgram() const { return m_program; }
    u32 getUniformCount() const { return m_uniforms.size(); }

private:
    struct SUniform
    {
        core::CString name;
        GLenum type = 0;
    };

    bool compile(GLenum shaderType, const char* text);
    bool link();

    COpenGLDriver* m_driver;
    IShaderConstantCallback* m_callback;
    IMaterialShader* m_baseShader;
    GLhandleARB m_program = 0;
    core::CArray<SUniform> m_uniforms;
    s32 m_userData;
};

} // namespace krv::video
