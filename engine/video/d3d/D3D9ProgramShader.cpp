/*
 * Creates, installs and removes the shader objects of a Direct3D 9 material. The two create
 * methods turn bytecode into device objects, which the destructor releases. setShaders() and
 * unsetShaders() work as a pair: the first saves the device's vertex shader with a reference, the
 * second puts it back and gives that reference up.
 */
#include "engine/video/d3d/D3D9ProgramShader.h"

#include "engine/core/Logger.h"
#include "engine/video/d3d/D3DX9Functions.h"

namespace krv::video
{

using namespace platform::d3d;

CD3D9ProgramShader::CD3D9ProgramShader(IDirect3DDevice9* device, ID3DFixedStates* states,
                                       IShaderConstantCallback* callback, IMaterialShader* baseShader,
                                       s32 userData)
    : CD3DProgramShader(states, callback, baseShader, userData), m_device(device)
{
}

CD3D9ProgramShader::~CD3D9ProgramShader()
{
    if (m_vertexShader)
        m_vertexShader->Release();
    if (m_savedVertexShader)
        m_savedVertexShader->Release();
    if (m_pixelShader)
        m_pixelShader->Release();
}

HRESULT CD3D9ProgramShader::assemble(const char* text, UINT length, ID3DXBuffer** code, ID3DXBuffer** errors)
{
    return d3dxAssembleShader(text, length, code, errors);
}

bool CD3D9ProgramShader::createVertexShader(ID3DXBuffer* code)
{
    if (code == nullptr || FAILED(m_device->CreateVertexShader(
                               static_cast<const DWORD*>(code->GetBufferPointer()), &m_vertexShader)))
    {
        // Null marks the stage as absent for hasShaders(), setShaders() and the destructor.
        m_vertexShader = nullptr;
        return false;
    }
    return true;
}

bool CD3D9ProgramShader::createPixelShader(ID3DXBuffer* code)
{
    if (code == nullptr || FAILED(m_device->CreatePixelShader(
                               static_cast<const DWORD*>(code->GetBufferPointer()), &m_pixelShader)))
    {
        m_pixelShader = nullptr;
        return false;
    }
    return true;
}

void CD3D9ProgramShader::setShaders()
{
    if (m_vertexShader)
    {
        // While a saved shader is held the device is not asked again; a second query would
        // overwrite the pointer and lose its reference.
        if (m_savedVertexShader == nullptr && FAILED(m_device->GetVertexShader(&m_savedVertexShader)))
            m_savedVertexShader = nullptr;
        if (FAILED(m_device->SetVertexShader(m_vertexShader)))
            core::CLogger::instance()->log("Could not set vertex shader.", core::LogInfo);
    }
    if (m_pixelShader && FAILED(m_device->SetPixelShader(m_pixelShader)))
        core::CLogger::instance()->log("Could not set pixel shader.", core::LogInfo);
}

void CD3D9ProgramShader::unsetShaders()
{
    if (m_vertexShader)
    {
        // Set first, released after: the device takes its own reference before ours goes. A null
        // pointer here returns the device to having no vertex shader.
        m_device->SetVertexShader(m_savedVertexShader);
        if (m_savedVertexShader)
            m_savedVertexShader->Release();
        m_savedVertexShader = nullptr;
    }
    // The pixel stage has no saved shader; it goes back to none.
    if (m_pixelShader)
        m_device->SetPixelShader(nullptr);
}

} // namespace krv::video
