// Shader materials of the Direct3D 9 driver. The software device has no shader versions and no
// shader library is ours, so creation takes the refusal paths; a stand-in for the library's
// functions reaches the compiler's messages and the constant table.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/d3d/SoftObject.h"
#include "engine/video/d3d/D3D9HlslShader.h"
#include "engine/video/d3d/D3DX9Functions.h"
#include "tests/engine/video/d3d/D3D9TestSupport.h"
#include "tests/support/StdoutCapture.h"

using namespace krv;
using namespace krv::video;
using namespace krv::video::d3dtest;
using namespace krv::platform::d3d;

namespace
{

// Wraps a text as the buffer type through which the shader library returns code and messages. The
// bytes are copied, so the text passed in need not outlive the constructor.
class CBuffer : public CSoftObject<ID3DXBuffer>
{
public:
    explicit CBuffer(const std::string& text) : m_bytes(text.begin(), text.end()) {}
    void* GetBufferPointer() override { return m_bytes.data(); }
    DWORD GetBufferSize() override { return static_cast<DWORD>(m_bytes.size()); }

private:
    std::vector<char> m_bytes;
};

// Two float constants; setting one records its name.
class CConstantTable : public CSoftObject<ID3DXConstantTable>
{
public:
    // The number of constants bounds the walk through GetConstant() when the available variables
    // are listed.
    HRESULT GetDesc(D3DXCONSTANTTABLE_DESC* desc) override
    {
        desc->Constants = 2;
        return D3D_OK;
    }
    // A handle is the constant's name itself, which D3DX allows because its handles are strings.
    // "mWorld" takes registers 0 to 3, so "vTint" follows at 4.
    HRESULT GetConstantDesc(D3DXHANDLE constant, D3DXCONSTANT_DESC* desc, UINT* count) override
    {
        const bool first = std::strcmp(constant, "mWorld") == 0;
        desc->Name = constant;
        desc->RegisterIndex = first ? 0 : 4;
        desc->RegisterCount = first ? 4 : 1;
        *count = 1;
        return D3D_OK;
    }
    // Constants exist only at the top level: with a parent, or from index 2 on, there is none.
    D3DXHANDLE GetConstant(D3DXHANDLE parent, UINT index) override
    {
        return parent == nullptr && index < 2 ? (index == 0 ? "mWorld" : "vTint") : nullptr;
    }
    D3DXHANDLE GetConstantByName(D3DXHANDLE parent, const char* name) override
    {
        for (UINT i = 0; i < 2; ++i)
            if (std::strcmp(GetConstant(parent, i), name) == 0)
                return GetConstant(parent, i);
        return nullptr;
    }
    HRESULT SetDefaults(IDirect3DDevice9*) override
    {
        ++defaults;
        return D3D_OK;
    }
    // The name is recorded even when the call fails. More than four floats are refused, which
    // gives the test a failing call: 16 values for "mWorld" fail, 4 for "vTint" pass.
    HRESULT SetFloatArray(IDirect3DDevice9*, D3DXHANDLE constant, const float*, UINT count) override
    {
        lastSet = constant;
        return count > 4 ? D3DERR_INVALIDCALL : D3D_OK;
    }

    // Static, because the tables are created inside compile() and the test never holds one. The
    // count runs on between uses, so compare differences and not totals.
    static inline int defaults = 0;
    static inline std::string lastSet;
};

// Assembly: programs starting with "bad" fail with an error text; the others give code.
HRESULT assemble(const char* data, UINT, const void*, void*, DWORD, ID3DXBuffer** shader,
                 ID3DXBuffer** errors)
{
    // Even a failing program returns D3D_OK here. The error buffer, with the code pointer left
    // unset, is the only sign, so the caller has to look at it and not just at the result.
    if (std::strncmp(data, "bad", 3) == 0)
        *errors = new CBuffer("line 1: unknown opcode");
    else
        *shader = new CBuffer("code");
    return D3D_OK;
}

// Compilation: programs starting with "bad" fail with an error text; the others give a constant
// table but no code.
HRESULT compile(const char* source, UINT, const void*, void*, const char*, const char*, DWORD, ID3DXBuffer**,
                ID3DXBuffer** errors, ID3DXConstantTable** constants)
{
    // Unlike assemble(), this reports failure by its result as well as by the text.
    if (std::strncmp(source, "bad", 3) == 0)
    {
        *errors = new CBuffer("error X3000: syntax error");
        return D3DERR_INVALIDCALL;
    }
    *constants = new CConstantTable();
    // Success without code: the code buffer is not written, so creating a shader still fails
    // later, while the constant table is there to be kept.
    return D3D_OK;
}

// Records the calls a material makes: how often it was applied, and the user number passed when
// constants were requested.
class CCountingCallback : public IShaderConstantCallback
{
public:
    void materialApplied(const SRenderMaterial&) override { ++applied; }
    void updateConstants(IShaderServices*, s32 userData) override { lastUserData = userData; }
    int applied = 0;
    s32 lastUserData = 0;
};

// A null with the type const char*, which a bare nullptr does not have.
constexpr const char* NO_PROGRAM = nullptr;

} // namespace

// The outcome of looking up the shader library's functions is remembered between calls, so it is
// forgotten on both sides of each test. Otherwise the expected messages would depend on which test
// ran before.
class D3D9ShaderMaterial : public D3D9DriverTest
{
protected:
    void SetUp() override
    {
        // Before the base set-up, so that the driver starts with nothing looked up.
        forgetD3DX9Lookups();
        D3D9DriverTest::SetUp();
    }
    void TearDown() override
    {
        // Also drops the functions installed by useD3DX9Functions(), which later tests must not
        // find.
        forgetD3DX9Lookups();
        D3D9DriverTest::TearDown();
    }
};

TEST_F(D3D9ShaderMaterial, WithoutTheShaderLibraryProgramsAreRefusedAndTheLibraryNamedOnce)
{
    EXPECT_STREQ(d3dx9LibraryName(), "d3dx9_30.dll");
    // Compared at the end: a refused program must not leave an entry in the table.
    const u32 count = m_driver->getMaterialShaderCount();
    {
        test::CStdoutCapture capture;
        EXPECT_EQ(m_driver->addAssemblyMaterial("vs.1.1\nmov oPos, v0", nullptr, nullptr, EMT_SOLID, 0), -1);
        const std::string log = capture.text();
        EXPECT_TRUE(contains(log, "ERR: Could not load shader function D3DXAssembleShader from dll, shaders "
                                  "disabled: d3dx9_30.dll"))
            << log;
        EXPECT_TRUE(contains(log, "INF: Could not create vertex shader.")) << log;
    }
    {
        test::CStdoutCapture capture;
        // A second assembly program, this time for pixels. The failed lookup is remembered, so the
        // library is not named again, and only the failure of the shader itself is logged.
        EXPECT_EQ(m_driver->addAssemblyMaterial(nullptr, "ps.1.1\nmov r0, v0", nullptr, EMT_SOLID, 0), -1);
        // The compiler is a different function with a lookup of its own, hence one more error in
        // the same log.
        EXPECT_EQ(m_driver->addShadingLanguageMaterial("float4 main() : POSITION { return 0; }", "main", 0,
                                                       nullptr, "main", 0, nullptr, EMT_SOLID, 0),
                  -1);
        const std::string log = capture.text();
        EXPECT_FALSE(contains(log, "D3DXAssembleShader")) << log;
        EXPECT_TRUE(contains(log, "INF: Could not create pixel shader.")) << log;
        // The compiler's lookup fails once too, and then the program fails with no code, silently.
        EXPECT_TRUE(contains(log, "ERR: Could not load shader function D3DXCompileShader from dll")) << log;
        EXPECT_FALSE(contains(log, "HLSL vertex shader compilation failed")) << log;
    }
    {
        // By now both lookups have failed once, so another program is refused with no word about
        // the library.
        test::CStdoutCapture capture;
        EXPECT_EQ(m_driver->addShadingLanguageMaterial(nullptr, "main", 0,
                                                       "float4 main() : COLOR { return 1; }", "main", 0,
                                                       nullptr, EMT_SOLID, 0),
                  -1);
        EXPECT_FALSE(contains(capture.text(), "from dll")) << capture.text();
    }
    EXPECT_EQ(m_driver->getMaterialShaderCount(), count);
}

TEST_F(D3D9ShaderMaterial, MaterialsWithoutProgramsApplyTheirBaseAndGoBehindTheTable)
{
    auto* callback = new CCountingCallback();
    // The number 7 is the user data for constant requests; it comes back in the check of
    // lastUserData below. New materials get the next free index, so the first one equals the
    // number of built-in types.
    const s32 first = m_driver->addAssemblyMaterial(NO_PROGRAM, NO_PROGRAM, callback, EMT_TRANS_ALPHACH, 7);
    ASSERT_EQ(first, BUILT_IN_MATERIAL_TYPE_COUNT);
    // Targets 3 and 7 are the last ones accepted; one more in either place is refused.
    const s32 second = m_driver->addShadingLanguageMaterial(NO_PROGRAM, "main", 3, NO_PROGRAM, "main", 7,
                                                            nullptr, EMT_SOLID, 0);
    EXPECT_EQ(second, first + 1);
    IMaterialShader* shader = m_driver->getMaterialShader(first);
    ASSERT_NE(shader, nullptr);
    // Translucency comes from the base type: the first material is based on an alpha type, the
    // second on a solid one.
    EXPECT_TRUE(shader->isTranslucent());
    EXPECT_FALSE(m_driver->getMaterialShader(second)->isTranslucent());
    EXPECT_STREQ(m_driver->getMaterialShaderName(first), "");

    // Drawn like its base: the alpha test of "trans_alphach" comes on, and the callback hears of it.
    SRenderMaterial material = scenes::spriteMaterial(first, nullptr);
    // The alpha test of the base type works with this parameter.
    material.blendParameter = 0.5f;
    m_driver->setMaterial(material);
    ASSERT_TRUE(m_driver->beginScene(true, true, scenes::BLUE, nullptr, nullptr));
    m_driver->drawRectangle2D(core::CColor(0xFFFF0000u), core::CRect<s32>(0, 0, 4, 4), nullptr);
    ASSERT_TRUE(m_driver->begin3DMode());
    DWORD alphaTest = 0;
    device()->GetRenderState(D3DRS_ALPHATESTENABLE, &alphaTest);
    EXPECT_EQ(alphaTest, 1u);
    // At least once, because the material may be applied again when the mode changes.
    EXPECT_GE(callback->applied, 1);
    // No shaders: no constants are asked for.
    EXPECT_TRUE(shader->beforeDraw(m_driver, EVT_STANDARD));
    // Still 0 and not 7, which shows that updateConstants() was never called.
    EXPECT_EQ(callback->lastUserData, 0);
    EXPECT_TRUE(m_driver->endScene());
    // The test gives up its own reference only after the last look at the callback's fields.
    callback->release();
}

TEST_F(D3D9ShaderMaterial, TargetsOutsideTheirTablesAreRefused)
{
    // Pairs of vertex and pixel target. The vertex target must be 0 to 3 and the pixel target 0 to
    // 7. Each pair has one wrong value just outside its range and 0 for the other.
    const s32 targets[][2] = {{4, 0}, {-1, 0}, {0, 8}, {0, -1}};
    for (const auto& target : targets)
    {
        test::CStdoutCapture capture;
        EXPECT_EQ(m_driver->addShadingLanguageMaterial(NO_PROGRAM, "main", target[0], NO_PROGRAM, "main",
                                                       target[1], nullptr, EMT_SOLID, 0),
                  -1);
        // A non-zero first value marks the pairs whose vertex target is the wrong one, and so
        // selects the message to expect.
        EXPECT_TRUE(contains(capture.text(), target[0] != 0
                                                 ? "INF: Invalid HLSL vertex shader compilation target"
                                                 : "INF: Invalid HLSL pixel shader compilation target"))
            << target[0] << " " << target[1];
    }
}

TEST_F(D3D9ShaderMaterial, CompilerMessagesAndShaderVariables)
{
    // Installed before any program is created, so that the driver uses these functions instead of
    // looking for the library.
    useD3DX9Functions(&assemble, &compile);
    struct SCase
    {
        const char* vertex;
        const char* pixel;
        bool hlsl;
        // Every one of these must be found in the log; other lines may be there too.
        std::vector<const char*> lines;
    };
    // Assembly errors differ by stage: a vertex error is one warning with the text behind it, a
    // pixel error is a heading and then the text on a line of its own. The compiler's errors use
    // the two-line form for both stages.
    const SCase cases[] = {
        {"bad", nullptr, false, {"WRN: Vertex shader compilation failed: line 1: unknown opcode"}},
        {nullptr, "bad", false, {"INF: Pixel shader compilation failed:", "INF: line 1: unknown opcode"}},
        // Assembled code the device cannot run.
        {"vs.1.1", nullptr, false, {"INF: Could not create vertex shader."}},
        {"bad",
         nullptr,
         true,
         {"INF: HLSL vertex shader compilation failed:", "INF: error X3000: syntax error"}},
        {nullptr,
         "bad",
         true,
         {"INF: HLSL pixel shader compilation failed:", "INF: error X3000: syntax error"}},
    };
    for (const SCase& c : cases)
    {
        test::CStdoutCapture capture;
        const s32 type = c.hlsl ? m_driver->addShadingLanguageMaterial(c.vertex, "main", 0, c.pixel, "main",
                                                                       0, nullptr, EMT_SOLID, 0)
                                : m_driver->addAssemblyMaterial(c.vertex, c.pixel, nullptr, EMT_SOLID, 0);
        // Each program in the table ends in a refusal, whether the text, the code or the device is
        // the cause.
        EXPECT_EQ(type, -1);
        const std::string log = capture.text();
        for (const char* line : c.lines)
            EXPECT_TRUE(contains(log, line)) << line << "\n" << log;
    }

    // The constant tables of compiled programs are kept: variables are set by name, and an unknown
    // name lists what there is.
    auto* shader = new CD3D9HlslShader(m_driver->getDevice(), m_driver, nullptr, nullptr, 0);
    // Creation fails because compile() gives no code, but the object stays usable and keeps the
    // constant table, on which the checks below depend.
    EXPECT_FALSE(shader->create("float4 main() : POSITION { return 0; }", "main", 1, nullptr, "main", 0));
    const f32 values[4] = {1.0f, 0.5f, 0.25f, 1.0f};
    // The first argument selects the stage: true is the vertex program, false the pixel program.
    EXPECT_TRUE(shader->setShaderVariable(true, "vTint", values, 4));
    EXPECT_EQ(CConstantTable::lastSet, "vTint");
    {
        test::CStdoutCapture capture;
        // The name is found, but 16 floats are more than the table accepts, so the error comes
        // from setting the value and not from the search.
        EXPECT_FALSE(shader->setShaderVariable(true, "mWorld", values, 16));
        EXPECT_TRUE(contains(capture.text(), "WRN: Error setting float array for HLSL variable"));
    }
    {
        test::CStdoutCapture capture;
        // The list in the message is built from the table's own descriptions, with the first
        // register and the count of each constant.
        EXPECT_FALSE(shader->setShaderVariable(true, "colour", values, 4));
        const std::string log = capture.text();
        EXPECT_TRUE(contains(log, "WRN: HLSL Variable to set not found: 'colour'. Available variables are:"));
        EXPECT_TRUE(contains(log, "INF:   'mWorld' Registers:[begin:0, count:4]")) << log;
        EXPECT_TRUE(contains(log, "INF:   'vTint' Registers:[begin:4, count:1]")) << log;
    }
    // No pixel program: no pixel table.
    EXPECT_FALSE(shader->setShaderVariable(false, "vTint", values, 4));
    const int defaults = CConstantTable::defaults;
    EXPECT_TRUE(shader->beforeDraw(m_driver, EVT_STANDARD));
    // One more and not two: only the vertex program has a table, and its defaults are set once
    // before drawing.
    EXPECT_EQ(CConstantTable::defaults, defaults + 1);
    shader->release();
}
