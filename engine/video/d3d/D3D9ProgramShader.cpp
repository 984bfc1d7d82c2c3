#include "engine/video/d3d/D3D9ProgramShader.h"

#include <cstring>
#include <string>

#include "engine/core/Logger.h"
#include "engine/video/d3d/D3DX9Functions.h"

namespace krv::video
{

using namespace platform::d3d;

namespace
{

void logText(const char* text, s32 level)
{
    core::CLogger::instance()->log(text, level);
}

std::string bufferText(ID3DXBuffer* buffer)
{
    const auto* text = static_cast<const char*>(buffer->GetBufferPointer());
    return std::string(text, strnlen(text, buffer->GetBufferSize()));
}

void releaseBuffer(ID3DXBuffer*& buffer)
{
    if (buffer)
        buffer->Release();
    buffer = nullptr;
}

} // namespace

CD3D9ProgramShader::CD3D9ProgramShader(IDirect3DDevice9* device, ID3DFixedStates* states,
                                       IShaderConstantCallback* callback, IMaterialShader* baseShader,
                                       s32 userData)
    : CD3DMaterialShader(states), m_device(device), m_callback(callback), m_baseShader(baseShader),
      m_userData(userData)
{
    IReferenceCounted::addReferenceIfNotNull(m_callback);
    IReferenceCounted::addReferenceIfNotNull(m_baseShader);
}

CD3D9ProgramShader::~CD3D9ProgramShader()
{
    if (m_vertexShader)
        m_vertexShader->Release();
    if (m_savedVertexShader)
        m_savedVertexShader->Release();
    if (m_pixelShader)
        m_pixelShader->Release();
    safeDrop(m_callback);
    safeDrop(m_baseShader);
}

bool CD3D9ProgramShader::createVertexShader(ID3DXBuffer* code)
{
    if (code == nullptr || FAILED(m_device->CreateVertexShader(
                               static_cast<const DWORD*>(code->GetBufferPointer()), &m_vertexShader)))
    {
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

bool CD3D9ProgramShader::create(const char* vertexProgram, const char* pixelProgram)
{
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    if (vertexProgram)
    {
        d3dxAssembleShader(vertexProgram, static_cast<UINT>(std::strlen(vertexProgram)), &code, &errors);
        if (errors)
        {
            const std::string line = "Vertex shader compilation failed: " + bufferText(errors);
            logText(line.c_str(), core::LogWarning);
            releaseBuffer(errors);
            releaseBuffer(code);
            return false;
        }
        const bool created = createVertexShader(code);
        releaseBuffer(code);
        if (!created)
        {
            logText("Could not create vertex shader.", core::LogInfo);
            return false;
        }
    }
    if (pixelProgram)
    {
        d3dxAssembleShader(pixelProgram, static_cast<UINT>(std::strlen(pixelProgram)), &code, &errors);
        if (errors)
        {
            logText("Pixel shader compilation failed:", core::LogInfo);
            logText(bufferText(errors).c_str(), core::LogInfo);
            releaseBuffer(errors);
            releaseBuffer(code);
            return false;
        }
        const bool created = createPixelShader(code);
        releaseBuffer(code);
        if (!created)
        {
            logText("Could not create pixel shader.", core::LogInfo);
            return false;
        }
    }
    return true;
}

void CD3D9ProgramShader::applyMaterial(const SRenderMaterial& material, const SRenderMaterial& lastMaterial,
                                       bool resetAllStates, IShaderServices* services)
{
    if (material.type != lastMaterial.type || resetAllStates)
    {
        if (m_vertexShader)
        {
            if (m_savedVertexShader == nullptr && FAILED(m_device->GetVertexShader(&m_savedVertexShader)))
                m_savedVertexShader = nullptr;
            if (FAILED(m_device->SetVertexShader(m_vertexShader)))
                logText("Could not set vertex shader.", core::LogInfo);
        }
        if (m_pixelShader && FAILED(m_device->SetPixelShader(m_pixelShader)))
            logText("Could not set pixel shader.", core::LogInfo);
        if (m_baseShader)
            m_baseShader->applyMaterial(material, material, true, services);
    }
    if (m_callback)
        m_callback->materialApplied(material);
    services->applyCommonStates(material, lastMaterial, resetAllStates);
}

void CD3D9ProgramShader::leaveMaterial()
{
    if (m_vertexShader)
    {
        m_device->SetVertexShader(m_savedVertexShader);
        if (m_savedVertexShader)
            m_savedVertexShader->Release();
        m_savedVertexShader = nullptr;
    }
    if (m_pixelShader)
        m_device->SetPixelShader(nullptr);
    if (m_baseShader)
        m_baseShader->leaveMaterial();
}

bool CD3D9ProgramShader::beforeDraw(IShaderServices* services, s32 vertexType)
{
    (void)vertexType;
    if (m_callback && (m_vertexShader || m_pixelShader))
        m_callback->updateConstants(services, m_userData);
    return true;
}

bool CD3D9ProgramShader::isTranslucent() const
{
    return m_baseShader ? m_baseShader->isTranslucent() : false;
}

bool CD3D9ProgramShader::setShaderVariable(bool vertex, const char* name, const f32* floats, s32 count)
{
    (void)vertex;
    (void)name;
    (void)floats;
    (void)count;
    return false;
}

} // namespace krv::video
