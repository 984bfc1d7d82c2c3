/*
 * Compiles high-level shader text into Direct3D 9 shader objects and sets their variables by name.
 * create() checks both target indices, then runs compile() for the vertex program and after it for
 * the pixel program. compile() hands the bytecode to the base class to make the shader object and
 * leaves the constant table in the member for that stage. setShaderVariable() looks names up in
 * those tables, so a stage that was not compiled has no variables to set.
 */
#include "engine/video/d3d/D3D9HlslShader.h"

#include <cstring>
#include <string>

#include "engine/core/Logger.h"
#include "engine/video/d3d/D3DX9Functions.h"

namespace krv::video
{

using namespace platform::d3d;

namespace
{

// The position in the table is the target number given to create(), so the order matters and the
// count below has to follow a change.
const char* const VERTEX_TARGETS[] = {"vs_1_1", "vs_2_0", "vs_2_a", "vs_3_0"};
const char* const PIXEL_TARGETS[] = {"ps_1_1", "ps_1_2", "ps_1_3", "ps_1_4",
                                     "ps_2_0", "ps_2_a", "ps_2_b", "ps_3_0"};
constexpr s32 VERTEX_TARGET_COUNT = 4;
constexpr s32 PIXEL_TARGET_COUNT = 8;

void logText(const char* text, s32 level)
{
    core::CLogger::instance()->log(text, level);
}

} // namespace

CD3D9HlslShader::~CD3D9HlslShader()
{
    if (m_vertexConstants)
        m_vertexConstants->Release();
    if (m_pixelConstants)
        m_pixelConstants->Release();
}

bool CD3D9HlslShader::create(const char* vertexProgram, const char* vertexEntry, s32 vertexTarget,
                             const char* pixelProgram, const char* pixelEntry, s32 pixelTarget)
{
    // Both numbers are checked even when a program is null: a caller without a pixel shader still
    // has to pass 0 to 7 for it.
    if (vertexTarget < 0 || vertexTarget >= VERTEX_TARGET_COUNT)
    {
        logText("Invalid HLSL vertex shader compilation target", core::LogInfo);
        return false;
    }
    // The pixel target names a row of the same kind of table: one outside it is refused alike.
    if (pixelTarget < 0 || pixelTarget >= PIXEL_TARGET_COUNT)
    {
        logText("Invalid HLSL pixel shader compilation target", core::LogInfo);
        return false;
    }
    if (vertexProgram && !compile(vertexProgram, vertexEntry, VERTEX_TARGETS[vertexTarget], true))
        return false;
    return pixelProgram == nullptr || compile(pixelProgram, pixelEntry, PIXEL_TARGETS[pixelTarget], false);
}

bool CD3D9HlslShader::compile(const char* program, const char* entry, const char* target, bool vertex)
{
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    // A reference to the member pointer, so the compiler call stores the new table straight in the
    // member of the chosen stage.
    ID3DXConstantTable*& constants = vertex ? m_vertexConstants : m_pixelConstants;
    const HRESULT result = d3dxCompileShader(program, static_cast<UINT>(std::strlen(program)), entry, target,
                                             &code, &errors, &constants);
    // A message buffer counts as failure even when the result is a success, so a program that
    // compiles with warnings is refused.
    if (FAILED(result) || errors)
    {
        logText(vertex ? "HLSL vertex shader compilation failed:" : "HLSL pixel shader compilation failed:",
                core::LogInfo);
        if (errors)
        {
            const auto* text = static_cast<const char*>(errors->GetBufferPointer());
            // The length is bounded by the buffer size, and the copy supplies the terminator that
            // the logger's C string needs.
            logText(std::string(text, strnlen(text, errors->GetBufferSize())).c_str(), core::LogInfo);
            errors->Release();
        }
        if (code)
            code->Release();
        return false;
    }
    if (code == nullptr)
        return false;
    const bool created = vertex ? createVertexShader(code) : createPixelShader(code);
    code->Release();
    if (!created)
        logText(vertex ? "Could not create hlsl vertex shader." : "Could not create hlsl pixel shader.",
                core::LogInfo);
    return created;
}

bool CD3D9HlslShader::beforeDraw(IShaderServices* services, s32 vertexType)
{
    // The defaults go in before the base class step, so that they cannot overwrite constants set
    // during it.
    if (m_vertexConstants)
        m_vertexConstants->SetDefaults(m_device);
    return CD3DProgramShader::beforeDraw(services, vertexType);
}

bool CD3D9HlslShader::setShaderVariable(bool vertex, const char* name, const f32* floats, s32 count)
{
    ID3DXConstantTable* table = vertex ? m_vertexConstants : m_pixelConstants;
    if (table == nullptr || name == nullptr)
        return false;
    const D3DXHANDLE constant = table->GetConstantByName(nullptr, name);
    if (constant)
    {
        if (FAILED(table->SetFloatArray(m_device, constant, floats, static_cast<UINT>(count))))
        {
            logText("Error setting float array for HLSL variable", core::LogWarning);
            return false;
        }
        return true;
    }
    // An unknown name costs a walk over the whole table: the constants are logged with their
    // registers, for example "Registers:[begin:4, count:2]" for registers 4 and 5.
    const std::string warning =
        std::string("HLSL Variable to set not found: '") + name + "'. Available variables are:";
    logText(warning.c_str(), core::LogWarning);
    D3DXCONSTANTTABLE_DESC tableDesc;
    if (FAILED(table->GetDesc(&tableDesc)))
        return false;
    for (UINT i = 0; i < tableDesc.Constants; ++i)
    {
        const D3DXHANDLE handle = table->GetConstant(nullptr, i);
        D3DXCONSTANT_DESC desc;
        // On input this is the room at desc: one description.
        UINT descCount = 1;
        if (handle == nullptr || FAILED(table->GetConstantDesc(handle, &desc, &descCount)))
            continue;
        const std::string line = std::string("  '") + (desc.Name ? desc.Name : "") +
                                 "' Registers:[begin:" + std::to_string(desc.RegisterIndex) +
                                 ", count:" + std::to_string(desc.RegisterCount) + "]";
        logText(line.c_str(), core::LogInfo);
    }
    return false;
}

} // namespace krv::video
