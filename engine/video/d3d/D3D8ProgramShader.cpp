#include "engine/video/d3d/D3D8ProgramShader.h"

#include "engine/core/Logger.h"
#include "engine/platform/d3d/D3DX8Assembler.h"
#include "engine/video/d3d/D3D8Driver.h"

namespace krv::video
{

using namespace platform::d3d8;
using platform::d3d::FAILED;

namespace
{

// The vertex registers the programs read: position, normal, colour and two texture coordinates.
const DWORD VERTEX_DECLARATION[] = {vsdStream(0),
                                    vsdRegister(0, D3DVSDT_FLOAT3),
                                    vsdRegister(1, D3DVSDT_FLOAT3),
                                    vsdRegister(2, D3DVSDT_D3DCOLOR),
                                    vsdRegister(3, D3DVSDT_FLOAT2),
                                    vsdRegister(4, D3DVSDT_FLOAT2),
                                    D3DVSD_END};

const DWORD* codeOf(ID3DXBuffer* code)
{
    return code ? static_cast<const DWORD*>(code->GetBufferPointer()) : nullptr;
}

} // namespace

CD3D8ProgramShader::CD3D8ProgramShader(CD3D8Driver* driver, IShaderConstantCallback* callback,
                                       IMaterialShader* baseShader, s32 userData)
    : CD3DProgramShader(driver, callback, baseShader, userData), m_driver(driver),
      m_device(driver->getDevice())
{
}

CD3D8ProgramShader::~CD3D8ProgramShader()
{
    if (m_vertexShader)
        m_device->DeleteVertexShader(m_vertexShader);
    if (m_pixelShader)
        m_device->DeletePixelShader(m_pixelShader);
}

HRESULT CD3D8ProgramShader::assemble(const char* text, UINT length, ID3DXBuffer** code, ID3DXBuffer** errors)
{
    // No constant declarations are asked for.
    return D3DXAssembleShader(text, length, 0, nullptr, code, errors);
}

bool CD3D8ProgramShader::createVertexShader(ID3DXBuffer* code)
{
    if (FAILED(m_device->CreateVertexShader(VERTEX_DECLARATION, codeOf(code), &m_vertexShader, 0)))
        m_vertexShader = 0;
    return m_vertexShader != 0;
}

bool CD3D8ProgramShader::createPixelShader(ID3DXBuffer* code)
{
    if (FAILED(m_device->CreatePixelShader(codeOf(code), &m_pixelShader)))
        m_pixelShader = 0;
    return m_pixelShader != 0;
}

void CD3D8ProgramShader::setShaders()
{
    // The device's vertex shader is not saved: leaving puts the driver's vertex format back.
    if (m_vertexShader && FAILED(m_device->SetVertexShader(m_vertexShader)))
        core::CLogger::instance()->log("Could not set vertex shader.", core::LogInfo);
    if (m_pixelShader && FAILED(m_device->SetPixelShader(m_pixelShader)))
        core::CLogger::instance()->log("Could not set pixel shader.", core::LogInfo);
}

void CD3D8ProgramShader::unsetShaders()
{
    if (m_pixelShader)
        m_device->SetPixelShader(0);
    // The device would go on drawing with the program while the driver believes its vertex format
    // set: the format of the driver's vertex type goes back on the device.
    if (m_vertexShader)
        m_driver->reapplyVertexType();
}

} // namespace krv::video
