/*
 * Runs materials through assembled vertex and pixel programs on top of an optional base material
 * shader. Creation assembles the source texts and makes the device shaders; after that, applying a
 * material binds them, lets the base shader set its stages and blending, and then applies the
 * common states. Before each draw the callback refreshes the shader constants, and leaving the
 * material unbinds the programs and lets the base shader undo its own states.
 */
#include "engine/video/d3d/D3DProgramShader.h"

#include <cstring>
#include <string>

#include "engine/core/Logger.h"

namespace krv::video
{

using namespace platform::d3d;

namespace
{

void logText(const char* text, s32 level)
{
    core::CLogger::instance()->log(text, level);
}

// The length is capped at the buffer's size, so text without a terminator is not read past its
// end. The buffer must not be null.
std::string bufferText(ID3DXBuffer* buffer)
{
    const auto* text = static_cast<const char*>(buffer->GetBufferPointer());
    return std::string(text, strnlen(text, buffer->GetBufferSize()));
}

// Takes the pointer by reference and clears it, so the same variable can serve the next program.
// Null is accepted.
void releaseBuffer(ID3DXBuffer*& buffer)
{
    if (buffer)
        buffer->Release();
    buffer = nullptr;
}

} // namespace

// Callback and base shader are both optional. Each one given is referenced here and dropped in the
// destructor, so they live at least as long as this shader.
CD3DProgramShader::CD3DProgramShader(ID3DFixedStates* states, IShaderConstantCallback* callback,
                                     IMaterialShader* baseShader, s32 userData)
    : CD3DMaterialShader(states), m_callback(callback), m_baseShader(baseShader), m_userData(userData)
{
    IReferenceCounted::addReferenceIfNotNull(m_callback);
    IReferenceCounted::addReferenceIfNotNull(m_baseShader);
}

CD3DProgramShader::~CD3DProgramShader()
{
    safeDrop(m_callback);
    safeDrop(m_baseShader);
}

// A null program is skipped, so either half may be left to the fixed pipeline. Any text in the
// error buffer counts as failure, and a failed vertex program ends the call before the pixel
// program is tried.
bool CD3DProgramShader::create(const char* vertexProgram, const char* pixelProgram)
{
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    if (vertexProgram)
    {
        assemble(vertexProgram, static_cast<UINT>(std::strlen(vertexProgram)), &code, &errors);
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
        assemble(pixelProgram, static_cast<UINT>(std::strlen(pixelProgram)), &code, &errors);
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

void CD3DProgramShader::applyMaterial(const SRenderMaterial& material, const SRenderMaterial& lastMaterial,
                                      bool resetAllStates, IShaderServices* services)
{
    if (material.type != lastMaterial.type || resetAllStates)
    {
        setShaders();
        // Passing the material as its own predecessor with a full reset makes the base shader send
        // all its settings, whatever was active before.
        if (m_baseShader)
            m_baseShader->applyMaterial(material, material, true, services);
    }
    // Runs on each apply, not only when the type changes, so the callback sees changes within one
    // type too.
    if (m_callback)
        m_callback->materialApplied(material);
    services->applyCommonStates(material, lastMaterial, resetAllStates);
}

void CD3DProgramShader::leaveMaterial()
{
    unsetShaders();
    if (m_baseShader)
        m_baseShader->leaveMaterial();
}

bool CD3DProgramShader::beforeDraw(IShaderServices* services, s32 vertexType)
{
    (void)vertexType;
    // Constants are refreshed per draw, as they may differ between objects sharing a material. The
    // user data tells the callback which material it serves.
    if (m_callback && hasShaders())
        m_callback->updateConstants(services, m_userData);
    return true;
}

// The programs say nothing about blending, so the base shader decides; without one the material
// counts as opaque.
bool CD3DProgramShader::isTranslucent() const
{
    return m_baseShader ? m_baseShader->isTranslucent() : false;
}

// Refuses quietly, without the log line the base class writes.
bool CD3DProgramShader::setShaderVariable(bool, const char*, const f32*, s32)
{
    return false;
}

} // namespace krv::video
