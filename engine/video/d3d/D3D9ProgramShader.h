#pragma once

#include "engine/platform/d3d/D3DX9Types.h"
#include "engine/video/d3d/D3DProgramShader.h"

namespace krv::video
{

// An assembly shader material of the Direct3D 9 driver: shader objects made with the D3DX 9
// assembler found at run time; the device's vertex shader is saved while the material is applied
// and put back when it is left.
class CD3D9ProgramShader : public CD3DProgramShader
{
public:
    // The callback and the base shader (either may be null) gain references.
    CD3D9ProgramShader(platform::d3d::IDirect3DDevice9* device, ID3DFixedStates* states,
                       IShaderConstantCallback* callback, IMaterialShader* baseShader, s32 userData);
    ~CD3D9ProgramShader() override;

    platform::d3d::IDirect3DVertexShader9* getVertexShader() const { return m_vertexShader; }
    platform::d3d::IDirect3DPixelShader9* getPixelShader() const { return m_pixelShader; }

protected:
    platform::d3d::HRESULT assemble(const char* text, platform::d3d::UINT length,
                                    platform::d3d::ID3DXBuffer** code,
                                    platform::d3d::ID3DXBuffer** errors) override;
    bool createVertexShader(platform::d3d::ID3DXBuffer* code) override;
    bool createPixelShader(platform::d3d::ID3DXBuffer* code) override;
    void setShaders() override;
    void unsetShaders() override;
    bool hasShaders() const override { return m_vertexShader || m_pixelShader; }

    platform::d3d::IDirect3DDevice9* m_device;
    platform::d3d::IDirect3DVertexShader9* m_vertexShader = nullptr;
    // The device's vertex shader before this material was applied, with a reference.
    platform::d3d::IDirect3DVertexShader9* m_savedVertexShader = nullptr;
    platform::d3d::IDirect3DPixelShader9* m_pixelShader = nullptr;
};

} // namespace krv::video
