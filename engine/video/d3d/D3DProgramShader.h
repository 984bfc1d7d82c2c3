#pragma once

#include "engine/platform/d3d/D3DX9Types.h"
#include "engine/video/d3d/D3DMaterialShaders.h"

namespace krv::video
{

class IShaderConstantCallback;

// A material type drawn with a vertex and a pixel shader made from shader assembly text, on top of
// the states of a base material type, as both Direct3D drivers make and apply them; what the
// device generations do with their shaders is left to the driver's own class. Either program may
// be missing: that stage stays the fixed function's.
class CD3DProgramShader : public CD3DMaterialShader
{
public:
    // The callback and the base shader (either may be null) gain references.
    CD3DProgramShader(ID3DFixedStates* states, IShaderConstantCallback* callback, IMaterialShader* baseShader,
                      s32 userData);
    ~CD3DProgramShader() override;
    CD3DProgramShader(const CD3DProgramShader&) = delete;
    CD3DProgramShader& operator=(const CD3DProgramShader&) = delete;

    // Assembles and creates both shaders (null text: none); false after the log line.
    bool create(const char* vertexProgram, const char* pixelProgram);

    void applyMaterial(const SRenderMaterial& material, const SRenderMaterial& lastMaterial,
                       bool resetAllStates, IShaderServices* services) override;
    void leaveMaterial() override;
    bool beforeDraw(IShaderServices* services, s32 vertexType) override;
    bool isTranslucent() const override;
    // Assembly programs have no named variables.
    bool setShaderVariable(bool vertex, const char* name, const f32* floats, s32 count) override;

protected:
    // The assembler of the driver's generation.
    virtual platform::d3d::HRESULT assemble(const char* text, platform::d3d::UINT length,
                                            platform::d3d::ID3DXBuffer** code,
                                            platform::d3d::ID3DXBuffer** errors) = 0;
    // Creates the shader from compiled code; false when there is no code or the device refuses it.
    virtual bool createVertexShader(platform::d3d::ID3DXBuffer* code) = 0;
    virtual bool createPixelShader(platform::d3d::ID3DXBuffer* code) = 0;
    // Puts the shaders on the device, and takes them off again.
    virtual void setShaders() = 0;
    virtual void unsetShaders() = 0;
    virtual bool hasShaders() const = 0;

    IShaderConstantCallback* m_callback;
    IMaterialShader* m_baseShader;
    s32 m_userData;
};

} // namespace krv::video
