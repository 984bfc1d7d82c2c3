#pragma once

#include "engine/video/d3d/D3D9ProgramShader.h"

namespace krv::video
{

// A material type drawn with shaders compiled from high-level shader text. Beside the assembly
// material it keeps the constant tables of both programs, so that shader variables can be set by
// name.
class CD3D9HlslShader : public CD3D9ProgramShader
{
public:
    using CD3D9ProgramShader::CD3D9ProgramShader;
    ~CD3D9HlslShader() override;

    // Compiles and creates both shaders (null text: none) for the targets, vertex 0 to 3
    // ("vs_1_1" to "vs_3_0") and pixel 0 to 7 ("ps_1_1" to "ps_3_0"); false after the log line.
    bool create(const char* vertexProgram, const char* vertexEntry, s32 vertexTarget,
                const char* pixelProgram, const char* pixelEntry, s32 pixelTarget);

    bool beforeDraw(IShaderServices* services, s32 vertexType) override;
    bool setShaderVariable(bool vertex, const char* name, const f32* floats, s32 count) override;

private:
    // Compiles one program; false after the log line (or silently when no code came out).
    bool compile(const char* program, const char* entry, const char* target, bool vertex);

    platform::d3d::ID3DXConstantTable* m_vertexConstants = nullptr;
    platform::d3d::ID3DXConstantTable* m_pixelConstants = nullptr;
};

} // namespace krv::video
