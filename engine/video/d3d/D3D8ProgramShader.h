#pragma once

#include "engine/platform/d3d/D3D8Types.h"
#include "engine/video/d3d/D3DProgramShader.h"

namespace krv::video
{

class CD3D8Driver;

// An assembly shader material of the Direct3D 8 driver: shader handles made from the code of the
// Direct3D 8 assembler, the vertex shader with a declaration of the registers the programs read.
class CD3D8ProgramShader : public CD3DProgramShader
{
public:
    // The callback and the base shader (either may be null) gain references.
    CD3D8ProgramShader(CD3D8Driver* driver, IShaderConstantCallback* callback, IMaterialShader* baseShader,
                       s32 userData);
    ~CD3D8ProgramShader() override;

    platform::d3d::DWORD getVertexShader() const { return m_vertexShader; }
    platform::d3d::DWORD getPixelShader() const { return m_pixelShader; }

protected:
    platform::d3d::HRESULT assemble(const char* text, platform::d3d::UINT length,
                                    platform::d3d::ID3DXBuffer** code,
                                    platform::d3d::ID3DXBuffer** errors) override;
    bool createVertexShader(platform::d3d::ID3DXBuffer* code) override;
    bool createPixelShader(platform::d3d::ID3DXBuffer* code) override;
    void setShaders() override;
    void unsetShaders() override;
    bool hasShaders() const override { return m_vertexShader || m_pixelShader; }

private:
    CD3D8Driver* m_driver;
    platform::d3d8::IDirect3DDevice8* m_device;
    // Direct3D 8 shader handles, 0 for none.
    platform::d3d::DWORD m_vertexShader = 0;
    platform::d3d::DWORD m_pixelShader = 0;
};

} // namespace krv::video
