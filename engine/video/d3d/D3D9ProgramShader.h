#pragma once

#include "engine/platform/d3d/D3DX9Types.h"
#include "engine/video/d3d/D3DMaterialShaders.h"

namespace krv::video
{

class IShaderConstantCallback;

// A material type drawn with a vertex and a pixel shader made from shader assembly text, on top of
// the states of a base material type. Either program may be missing: that stage stays the fixed
// function's.
class CD3D9ProgramShader : public CD3DMaterialShader
{
public:
    // The callback and the base shader (either may be null) gain references.
    CD3D9ProgramShader(platform::d3d::IDirect3DDevice9* device, ID3DFixedStates* states,
                       IShaderConstantCallback* callback, IMaterialShader* baseShader, s32 userData);
    ~CD3D9ProgramShader() override;
    CD3D9ProgramShader(const CD3D9ProgramShader&) = delete;
    CD3D9ProgramShader& operator=(const CD3D9ProgramShader&) = delete;

    // Assembles and creates both shaders (null text: none); false after the log line.
    bool create(const char* vertexProgram, const char* pixelProgram);

    void applyMaterial(const SRenderMaterial& material, const SRenderMaterial& lastMaterial,
                       bool resetAllStates, IShaderServices* services) override;
    void leaveMaterial() override;
    bool beforeDraw(IShaderServices* services, s32 vertexType) override;
    bool isTranslucent() const override;
    // Assembly programs have no named variables.
    bool setShaderVariable(bool vertex, const char* name, const f32* floats, s32 count) override;

    platform::d3d::IDirect3DVertexShader9* getVertexShader() const { return m_vertexShader; }
    platform::d3d::IDirect3DPixelShader9* getPixelShader() const { return m_pixelShader; }

protected:
    // Creates the shader from compiled code; false when there is no code or the device refuses it.
    bool createVertexShader(platform::d3d::ID3DXBuffer* code);
    bool createPixelShader(platform::d3d::ID3DXBuffer* code);

    platform::d3d::IDirect3DDevice9* m_device;
    IShaderConstantCallback* m_callback;
    IMaterialShader* m_baseShader;
    platform::d3d::IDirect3DVertexShader9* m_vertexShader = nullptr;
    // The device's vertex shader before this material was applied, with a reference.
    platform::d3d::IDirect3DVertexShader9* m_savedVertexShader = nullptr;
    platform::d3d::IDirect3DPixelShader9* m_pixelShader = nullptr;
    s32 m_userData;
};

} // namespace krv::video
