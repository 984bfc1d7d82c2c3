// Shader materials of the Direct3D 8 driver. The software device has no assembler and makes no
// shaders, so creation takes the refusal paths; a stand-in assembler and a device that hands out
// shader handles reach the rest: applying, reverting and deleting the shaders.

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "engine/platform/d3d/D3DX8Assembler.h"
#include "engine/video/d3d/D3D8ProgramShader.h"
#include "tests/engine/video/d3d/D3D8TestSupport.h"
#include "tests/support/StdoutCapture.h"

using namespace krv;
using namespace krv::video;
using namespace krv::video::d3dtest;
using namespace krv::platform::d3d8;
using platform::d3d::D3D_OK;

namespace
{

// Programs starting with "bad" fail with an error text; the others give code.
HRESULT assemble(const char* text, UINT, ID3DXBuffer** code, ID3DXBuffer** errors)
{
    static const char error[] = "line 1: unknown opcode";
    static const char bytes[] = "code";
    if (std::strncmp(text, "bad", 3) == 0)
        *errors = makeD3DXBuffer(error, sizeof error);
    else
        *code = makeD3DXBuffer(bytes, sizeof bytes);
    return D3D_OK;
}

class CCountingCallback : public IShaderConstantCallback
{
public:
    void materialApplied(const SRenderMaterial&) override { ++applied; }
    void updateConstants(IShaderServices*, s32 userData) override { lastUserData = userData; }
    int applied = 0;
    s32 lastUserData = 0;
};

constexpr const char* VERTEX = "vs.1.1\nmov oPos, v0";
constexpr const char* PIXEL = "ps.1.1\nmov r0, v0";

} // namespace

using D3D8ShaderMaterial = D3D8DriverTest;

TEST_F(D3D8ShaderMaterial, WithoutAnAssemblerOrShadersEveryProgramIsRefused)
{
    const u32 count = m_driver->getMaterialShaderCount();
    struct SCase
    {
        const char* vertex;
        const char* pixel;
        bool assembler;
        const char* messages[2];
    };
    const SCase cases[] = {
        {VERTEX,
         nullptr,
         false,
         {"WRN: Vertex shader compilation failed: the software device has no shader assembler", nullptr}},
        {nullptr,
         PIXEL,
         false,
         {"INF: Pixel shader compilation failed:", "INF: the software device has no shader assembler"}},
        {"bad vertex",
         nullptr,
         true,
         {"WRN: Vertex shader compilation failed: line 1: unknown opcode", nullptr}},
        {nullptr,
         "bad pixel",
         true,
         {"INF: Pixel shader compilation failed:", "INF: line 1: unknown opcode"}},
        // Assembled, but the device makes no shaders.
        {VERTEX, nullptr, true, {"INF: Could not create vertex shader.", nullptr}},
        {nullptr, PIXEL, true, {"INF: Could not create pixel shader.", nullptr}},
    };
    for (const SCase& c : cases)
    {
        softDirect3D8Settings().assembler = c.assembler ? &assemble : nullptr;
        test::CStdoutCapture capture;
        EXPECT_EQ(m_driver->addAssemblyMaterial(c.vertex, c.pixel, nullptr, EMT_SOLID, 0), -1);
        const std::string log = capture.text();
        for (const char* message : c.messages)
        {
            if (message)
            {
                EXPECT_TRUE(contains(log, message)) << log;
            }
        }
    }
    // High-level programs do not exist for this driver.
    test::CStdoutCapture capture;
    EXPECT_EQ(m_driver->addShadingLanguageMaterial("float4 main() : POSITION { return 0; }", "main", 0,
                                                   nullptr, "main", 0, nullptr, EMT_SOLID, 0),
              -1);
    EXPECT_TRUE(contains(capture.text(),
                         "INF: High level shader materials not available (yet) in this driver, sorry"));
    EXPECT_EQ(m_driver->getMaterialShaderCount(), count);
}

TEST_F(D3D8ShaderMaterial, ARevertedMaterialGivesTheDeviceItsVertexFormatBack)
{
    softDirect3D8Settings().assembler = &assemble;
    softDirect3D8Settings().makesShaders = true;
    auto* callback = new CCountingCallback();
    const s32 type = m_driver->addAssemblyMaterial(VERTEX, PIXEL, callback, EMT_SOLID, 7);
    ASSERT_EQ(type, BUILT_IN_MATERIAL_TYPE_COUNT);
    auto* shader = static_cast<CD3D8ProgramShader*>(m_driver->getMaterialShader(type));
    ASSERT_NE(shader->getVertexShader(), 0u);
    ASSERT_NE(shader->getPixelShader(), 0u);
    EXPECT_EQ(device()->getShaderCount(), 2u);

    ASSERT_TRUE(m_driver->beginScene(true, true, scenes::BLUE, nullptr, nullptr));
    m_driver->setMaterial(scenes::spriteMaterial(type, nullptr));
    m_driver->drawRectangle2D(core::CColor(0xFFFF0000u), core::CRect<s32>(0, 0, 4, 4), nullptr);
    EXPECT_EQ(device()->getVertexShader(), shader->getVertexShader());
    EXPECT_GE(callback->applied, 1);
    EXPECT_EQ(callback->lastUserData, 7);

    // The next material of the same vertex type draws with its vertex format, not the program.
    m_driver->setMaterial(scenes::spriteMaterial(EMT_SOLID, nullptr));
    m_driver->drawRectangle2D(core::CColor(0xFF00FF00u), core::CRect<s32>(8, 0, 12, 4), nullptr);
    EXPECT_EQ(device()->getVertexShader(), 0x142u);
    EXPECT_EQ(m_driver->getLastVertexType(), EVT_STANDARD);
    EXPECT_TRUE(m_driver->endScene());
    EXPECT_EQ(inner()->getBackBufferPixel(9, 1) & 0xFFFFFF, 0x00FF00u);
    callback->release();

    // The shaders go with the material, when the driver goes.
    CSoftDevice8* soft = device();
    soft->AddRef();
    m_driver->release();
    m_driver = nullptr;
    EXPECT_EQ(soft->getShaderCount(), 0u);
    soft->Release();
}
