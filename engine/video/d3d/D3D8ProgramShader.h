#pragma once

#include "engine/platform/d3d/D3D8Types.h"
#include "engine/video/d3d/D3DMaterialShaders.h"

namespace krv::video
{

class CD3D8Driver;
class IShaderConstantCallback;

// A material type of the Direct3D 8 driver drawn with a vertex and a pixel shader made from
// shader assembly text, on top of the states of a base material type. Either program may be
// missing: that stage stays the fixed function's.
class CD3D8ProgramShader : public CD3DMaterialShader
{
public:
    // The callback and the base shader (either may be null) gain references.
    CD3D8ProgramShader(CD3D8Driver* driver, IShaderConstantCallback* callback, IMaterialShader* baseShader,
                       s32 userData);
    ~CD3D8ProgramShader() override;
    CD3D8ProgramShader(const CD3D8ProgramShader&) = delete;
    CD3D8ProgramShader& operator=(const CD3D8ProgramShader&) = delete;

    // Assembles and creates both shaders (null text: none); false after the log line.
    bool create(const char* vertexProgram, const char* pixelProgram);

    void applyMaterial(const SRenderMaterial& material, const SRenderMaterial& lastMaterial,
                       bool resetAllStates, IShaderServices* services) override;
    void leaveMaterial() override;
    bool beforeDraw(IShaderServices* services, s32 vertexType) override;
    bool isTranslucent() const override;
    // Assembly programs have no named variables.
    bool setShaderVariable(bool vertex, const char* name, const f32* floats, s32 count) override;

    platform::d3d::DWORD getVertexShader() const { return m_vertexShader; }
    platform::d3d::DWORD getPixelShader() const { return m_pixelShader; }

private:
    CD3D8Driver* m_driver;
    platform::d3d8::IDirect3DDevice8* m_device;
    IShaderConstantCallback* m_callback;
    IMaterialShader* m_baseShader;
    // Direct3D 8 shader handles, 0 for none.
    platform::d3d::DWORD m_vertexShader = 0;
    platform::d3d::DWORD m_pixelShader = 0;
    s32 m_userData;
};

} // namespace krv::video
