#include "engine/video/d3d/D3D8ProgramShader.h"

#include <cstring>
#include <string>

#include "engine/core/Logger.h"
#include "engine/platform/d3d/D3DX8Assembler.h"
#include "engine/video/d3d/D3D8Driver.h"

namespace krv::video
{

using namespace platform::d3d8;
using platform::d3d::FAILED;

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
    : CD3DMaterialShader(driver), m_driver(driver), m_device(driver->getDevice()), m_callback(callback),
      m_baseShader(baseShader), m_userData(userData)
{
    IReferenceCounted::addReferenceIfNotNull(m_callback);
    IReferenceCounted::addReferenceIfNotNull(m_baseShader);
}

CD3D8ProgramShader::~CD3D8ProgramShader()
{
    if (m_vertexShader)
        m_device->DeleteVertexShader(m_vertexShader);
    if (m_pixelShader)
        m_device->DeletePixelShader(m_pixelShader);
    safeDrop(m_callback);
    safeDrop(m_baseShader);
}

bool CD3D8ProgramShader::create(const char* vertexProgram, const char* pixelProgram)
{
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    if (vertexProgram)
    {
        D3DXAssembleShader(vertexProgram, static_cast<UINT>(std::strlen(vertexProgram)), 0, nullptr, &code,
                           &errors);
        if (errors)
        {
            const std::string line = "Vertex shader compilation failed: " + bufferText(errors);
            logText(line.c_str(), core::LogWarning);
            releaseBuffer(errors);
            releaseBuffer(code);
            return false;
        }
        if (FAILED(m_device->CreateVertexShader(VERTEX_DECLARATION, codeOf(code), &m_vertexShader, 0)))
            m_vertexShader = 0;
        releaseBuffer(code);
        if (m_vertexShader == 0)
        {
            logText("Could not create vertex shader.", core::LogInfo);
            return false;
        }
    }
    if (pixelProgram)
    {
        D3DXAssembleShader(pixelProgram, static_cast<UINT>(std::strlen(pixelProgram)), 0, nullptr, &code,
                           &errors);
        if (errors)
        {
            logText("Pixel shader compilation failed:", core::LogInfo);
            logText(bufferText(errors).c_str(), core::LogInfo);
            releaseBuffer(errors);
            releaseBuffer(code);
            return false;
        }
        if (FAILED(m_device->CreatePixelShader(codeOf(code), &m_pixelShader)))
            m_pixelShader = 0;
        releaseBuffer(code);
        if (m_pixelShader == 0)
        {
            logText("Could not create pixel shader.", core::LogInfo);
            return false;
        }
    }
    return true;
}

void CD3D8ProgramShader::applyMaterial(const SRenderMaterial& material, const SRenderMaterial& lastMaterial,
                                       bool resetAllStates, IShaderServices* services)
{
    if (material.type != lastMaterial.type || resetAllStates)
    {
        if (m_vertexShader && FAILED(m_device->SetVertexShader(m_vertexShader)))
            logText("Could not set vertex shader.", core::LogInfo);
        if (m_pixelShader && FAILED(m_device->SetPixelShader(m_pixelShader)))
            logText("Could not set pixel shader.", core::LogInfo);
        if (m_baseShader)
            m_baseShader->applyMaterial(material, material, true, services);
    }
    if (m_callback)
        m_callback->materialApplied(material);
    services->applyCommonStates(material, lastMaterial, resetAllStates);
}

void CD3D8ProgramShader::leaveMaterial()
{
    if (m_pixelShader)
        m_device->SetPixelShader(0);
    if (m_baseShader)
        m_baseShader->leaveMaterial();
    // The device would go on drawing with the program while the driver believes its vertex format
    // set: the format of the driver's vertex type goes back on the device.
    if (m_vertexShader)
        m_driver->reapplyVertexType();
}

bool CD3D8ProgramShader::beforeDraw(IShaderServices* services, s32 vertexType)
{
    (void)vertexType;
    if (m_callback && (m_vertexShader || m_pixelShader))
        m_callback->updateConstants(services, m_userData);
    return true;
}

bool CD3D8ProgramShader::isTranslucent() const
{
    return m_baseShader ? m_baseShader->isTranslucent() : false;
}

bool CD3D8ProgramShader::setShaderVariable(bool, const char*, const f32*, s32)
{
    return false;
}

} // namespace krv::video
