// The Direct3D 8 view of the software device: found by its built-in name only, drawing through
// the one rasteriser, the stage states that the other interface keeps as sampler states, render
// targets with image surfaces and whole-surface copies, and what it refuses.

#include <cstdint>

#include <gtest/gtest.h>

#include "engine/platform/d3d/BuiltInLibraries.h"
#include "engine/platform/d3d/SoftDevice8.h"
#include "engine/platform/d3d/SoftDevice9.h"
#include "engine/platform/d3d/SoftDirect3D8.h"
#include "engine/platform/d3d/SoftDirect3D9.h"

using namespace krv::platform::d3d8;
namespace d3d = krv::platform::d3d;

namespace
{

// Width and height of the back buffer, so its last pixel is at SIZE - 1.
constexpr UINT SIZE = 16;

// Position in clip space and a colour.
struct SVertex
{
    // The order must match the vertex format set in SetUp: three position floats, then the diffuse
    // colour, with no gap between them.
    float x, y, z;
    DWORD colour;
};

// A triangle pair covering clip space in the colour.
void drawFullQuad(IDirect3DDevice8* device, DWORD colour)
{
    // Corners run top left, top right, bottom left, bottom right. A depth of 0.5 lies inside
    // Direct3D's clip range of 0 to 1.
    const SVertex quad[4] = {{-1.0f, 1.0f, 0.5f, colour},
                             {1.0f, 1.0f, 0.5f, colour},
                             {-1.0f, -1.0f, 0.5f, colour},
                             {1.0f, -1.0f, 0.5f, colour}};
    // Both triangles share the edge between corners 1 and 2 and wind the same way.
    const std::uint16_t indices[6] = {0, 1, 2, 1, 3, 2};
    // Four vertices and two triangles, hence six indices. A failed assertion here leaves only this
    // helper; the calling test goes on.
    ASSERT_EQ(device->DrawIndexedPrimitiveUP(d3d::D3DPT_TRIANGLELIST, 0, 4, 2, indices, d3d::D3DFMT_INDEX16,
                                             quad, sizeof(SVertex)),
              d3d::D3D_OK);
}

// Reads one pixel of a lockable surface with 32-bit pixels; x and y are not checked against its
// size. A failed lock gives 0, so a test should expect a colour other than 0 to tell the two
// apart.
std::uint32_t pixelOf(IDirect3DSurface8* surface, UINT x, UINT y)
{
    d3d::D3DLOCKED_RECT locked;
    if (d3d::FAILED(surface->LockRect(&locked, nullptr, d3d::D3DLOCK_READONLY)))
        return 0;
    // Rows are Pitch bytes apart, which may be more than the width needs. Pixel (3, 5) starts 5 *
    // Pitch + 12 bytes into the surface.
    const auto* row =
        static_cast<const std::uint8_t*>(locked.pBits) + static_cast<std::size_t>(y) * locked.Pitch;
    const std::uint32_t pixel = reinterpret_cast<const std::uint32_t*>(row)[x];
    surface->UnlockRect();
    return pixel;
}

// Gives each test a fresh 16 by 16 device, created through the built-in library lookup and set up
// so that a vertex colour reaches the target unchanged.
class SoftDevice8 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The settings outlive a single test, so both sets return to their defaults before
        // anything is created from them.
        d3d::softDirect3D9Settings() = d3d::SSoftDirect3D9Settings();
        softDirect3D8Settings() = SSoftDirect3D8Settings();
        auto create = reinterpret_cast<PFN_Direct3DCreate8>(
            d3d::getBuiltInProcAddress(d3d::loadBuiltInLibrary("d3d8.dll"), "Direct3DCreate8"));
        ASSERT_NE(create, nullptr);
        m_direct3D = create(D3D_SDK_VERSION);
        ASSERT_NE(m_direct3D, nullptr);
        D3DPRESENT_PARAMETERS parameters;
        parameters.BackBufferWidth = SIZE;
        parameters.BackBufferHeight = SIZE;
        parameters.BackBufferFormat = d3d::D3DFMT_X8R8G8B8;
        parameters.Windowed = 1;
        parameters.EnableAutoDepthStencil = 1;
        parameters.AutoDepthStencilFormat = d3d::D3DFMT_D24S8;
        IDirect3DDevice8* device = nullptr;
        ASSERT_EQ(m_direct3D->CreateDevice(0, d3d::D3DDEVTYPE_HAL, nullptr,
                                           d3d::D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &device),
                  d3d::D3D_OK);
        // The cast gives access to getInner, through which tests look at the Direct3D 9 device
        // underneath. It holds only because the device comes from the built-in library.
        m_device = static_cast<CSoftDevice8*>(device);
        // Without lighting the vertex colour is used as given, without culling the winding does
        // not matter, and without the depth test the tests can clear the colour target alone.
        m_device->SetRenderState(d3d::D3DRS_LIGHTING, 0);
        m_device->SetRenderState(d3d::D3DRS_CULLMODE, d3d::D3DCULL_NONE);
        m_device->SetRenderState(d3d::D3DRS_ZENABLE, d3d::D3DZB_FALSE);
        // In Direct3D 8 a vertex format code is passed to SetVertexShader to choose fixed-function
        // drawing.
        ASSERT_EQ(m_device->SetVertexShader(d3d::D3DFVF_XYZ | d3d::D3DFVF_DIFFUSE), d3d::D3D_OK);
        // Stage 0 passes on the diffuse colour and alpha, so no texture needs to be bound.
        m_device->SetTextureStageState(0, D3DTSS_COLOROP, d3d::D3DTOP_SELECTARG1);
        m_device->SetTextureStageState(0, D3DTSS_COLORARG1, d3d::D3DTA_DIFFUSE);
        m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, d3d::D3DTOP_SELECTARG1);
        m_device->SetTextureStageState(0, D3DTSS_ALPHAARG1, d3d::D3DTA_DIFFUSE);
    }

    void TearDown() override
    {
        // TearDown also runs after a failed assertion in SetUp, when either pointer may still be
        // null.
        if (m_device)
            m_device->Release();
        if (m_direct3D)
            m_direct3D->Release();
        // Keeps the switches thrown by the scan line test from reaching later tests.
        softDirect3D8Settings() = SSoftDirect3D8Settings();
    }

    IDirect3D8* m_direct3D = nullptr;
    CSoftDevice8* m_device = nullptr;
};

} // namespace

TEST(BuiltInLibraries8, OnlyOurOwnNameAndVersionAreFound)
{
    const void* library = d3d::loadBuiltInLibrary("d3d8.dll");
    ASSERT_NE(library, nullptr);
    // Each library has its own handle, and a handle finds only the entry point of its own version.
    EXPECT_NE(library, d3d::loadBuiltInLibrary("d3d9.dll"));
    EXPECT_NE(d3d::getBuiltInProcAddress(library, "Direct3DCreate8"), nullptr);
    EXPECT_EQ(d3d::getBuiltInProcAddress(library, "Direct3DCreate9"), nullptr);
    // The name must match exactly: another case, a path in front, a missing extension or a similar
    // name finds nothing.
    for (const char* name : {"D3D8.DLL", "./d3d8.dll", "/tmp/d3d8.dll", "d3d8", "libd3d8.so", "d3dx8.dll"})
        EXPECT_EQ(d3d::loadBuiltInLibrary(name), nullptr) << name;
    // Version numbers other than D3D_SDK_VERSION give no object.
    EXPECT_EQ(softDirect3DCreate8(32), nullptr);
    EXPECT_EQ(softDirect3DCreate8(119), nullptr);
}

TEST_F(SoftDevice8, DrawsThroughTheOneRasteriserWithSamplerSettingsAsStageStates)
{
    ASSERT_EQ(m_device->Clear(0, nullptr, d3d::D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), d3d::D3D_OK);
    ASSERT_EQ(m_device->BeginScene(), d3d::D3D_OK);
    drawFullQuad(m_device, 0xFF20A040u);
    ASSERT_EQ(m_device->EndScene(), d3d::D3D_OK);
    // The mask drops the top byte, which carries no colour in X8R8G8B8, so 0xFF20A040 is compared
    // as 0x20A040. Opposite corners together show that the quad reaches across the whole buffer.
    EXPECT_EQ(m_device->getInner()->getBackBufferPixel(0, 0) & 0xFFFFFFu, 0x20A040u);
    EXPECT_EQ(m_device->getInner()->getBackBufferPixel(SIZE - 1, SIZE - 1) & 0xFFFFFFu, 0x20A040u);
    EXPECT_EQ(m_device->getInner()->getFVF(), d3d::D3DFVF_XYZ | d3d::D3DFVF_DIFFUSE);

    struct SCase
    {
        D3DTEXTURESTAGESTATETYPE stage;
        d3d::D3DSAMPLERSTATETYPE sampler;
        DWORD value;
    };
    // Each value is set as a stage state, then read from the inner device as a sampler state and
    // back as a stage state. The LOD bias is a float's bits in a DWORD, so it must pass through
    // unconverted.
    const SCase cases[] = {
        {D3DTSS_ADDRESSU, d3d::D3DSAMP_ADDRESSU, d3d::D3DTADDRESS_CLAMP},
        {D3DTSS_ADDRESSV, d3d::D3DSAMP_ADDRESSV, d3d::D3DTADDRESS_MIRROR},
        {D3DTSS_MAGFILTER, d3d::D3DSAMP_MAGFILTER, d3d::D3DTEXF_LINEAR},
        {D3DTSS_MINFILTER, d3d::D3DSAMP_MINFILTER, d3d::D3DTEXF_POINT},
        {D3DTSS_MIPFILTER, d3d::D3DSAMP_MIPFILTER, d3d::D3DTEXF_LINEAR},
        {D3DTSS_MIPMAPLODBIAS, d3d::D3DSAMP_MIPMAPLODBIAS, 0x3F000000u},
        {D3DTSS_MAXANISOTROPY, d3d::D3DSAMP_MAXANISOTROPY, 4},
    };
    for (const SCase& c : cases)
    {
        // Stage 2 rather than 0, so a stage number lost on the way would show.
        ASSERT_EQ(m_device->SetTextureStageState(2, c.stage, c.value), d3d::D3D_OK) << c.stage;
        EXPECT_EQ(m_device->getInner()->getSamplerState(2, c.sampler), c.value) << c.stage;
        EXPECT_EQ(m_device->getTextureStageState(2, c.stage), c.value) << c.stage;
    }
    // The states both interfaces keep per stage stay stage states.
    m_device->SetTextureStageState(1, D3DTSS_COLOROP, d3d::D3DTOP_MODULATE);
    EXPECT_EQ(m_device->getInner()->getTextureStageState(1, d3d::D3DTSS_COLOROP), d3d::D3DTOP_MODULATE);
}

TEST_F(SoftDevice8, RenderTargetsAreReadThroughImageSurfaceCopies)
{
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(m_device->CreateTexture(8, 8, 1, d3d::D3DUSAGE_RENDERTARGET, d3d::D3DFMT_A8R8G8B8,
                                      d3d::D3DPOOL_DEFAULT, &texture),
              d3d::D3D_OK);
    D3DSURFACE_DESC desc;
    ASSERT_EQ(texture->GetLevelDesc(0, &desc), d3d::D3D_OK);
    EXPECT_EQ(desc.Width, 8u);
    // 8 by 8 pixels of 4 bytes make 256.
    EXPECT_EQ(desc.Size, 8u * 8u * 4u);
    IDirect3DSurface8* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &level), d3d::D3D_OK);
    // A level is one surface, kept by the texture: asked again it is the same, and a reference
    // given back leaves it standing.
    IDirect3DSurface8* again = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &again), d3d::D3D_OK);
    EXPECT_EQ(again, level);
    again->Release();
    IDirect3DSurface8* screen = nullptr;
    IDirect3DSurface8* depth = nullptr;
    // Fetched before the switch so that the same pair can be set again afterwards. Each getter
    // adds a reference, released at the end.
    ASSERT_EQ(m_device->GetRenderTarget(&screen), d3d::D3D_OK);
    ASSERT_EQ(m_device->GetDepthStencilSurface(&depth), d3d::D3D_OK);

    // The depth buffer is 16 by 16 and the target 8 by 8; a larger depth buffer is accepted.
    ASSERT_EQ(m_device->SetRenderTarget(level, depth), d3d::D3D_OK);
    // Cleared to blue and then drawn in red, so reading red proves that the quad, not just the
    // clear, reached the texture.
    m_device->Clear(0, nullptr, d3d::D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
    m_device->BeginScene();
    drawFullQuad(m_device, 0xFFFF0000u);
    m_device->EndScene();
    ASSERT_EQ(m_device->SetRenderTarget(screen, depth), d3d::D3D_OK);

    IDirect3DSurface8* image = nullptr;
    ASSERT_EQ(m_device->CreateImageSurface(8, 8, d3d::D3DFMT_A8R8G8B8, &image), d3d::D3D_OK);
    // A null rectangle list with a count of 0 stands for the whole surface.
    ASSERT_EQ(m_device->CopyRects(level, nullptr, 0, image, nullptr), d3d::D3D_OK);
    EXPECT_EQ(pixelOf(image, 3, 5), 0xFFFF0000u);

    // Only whole surfaces of one size and format are copied; only the device's depth buffer can
    // go with a target.
    const RECT part{0, 0, 2, 2};
    EXPECT_EQ(m_device->CopyRects(level, &part, 1, image, nullptr), d3d::D3DERR_INVALIDCALL);
    // The screen differs from the image in both size, 16 against 8, and format, X8R8G8B8 against
    // A8R8G8B8.
    EXPECT_EQ(m_device->CopyRects(screen, nullptr, 0, image, nullptr), d3d::D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->SetRenderTarget(level, image), d3d::D3DERR_INVALIDCALL);
    // No colour surface keeps the current one.
    EXPECT_EQ(m_device->SetRenderTarget(nullptr, depth), d3d::D3D_OK);

    // One release for each reference still held; the extra one on the level was given back
    // earlier.
    image->Release();
    depth->Release();
    screen->Release();
    level->Release();
    texture->Release();
}

TEST_F(SoftDevice8, OffersNoShadersAndReportsTheScanAsSet)
{
    D3DCAPS8 caps;
    ASSERT_EQ(m_device->GetDeviceCaps(&caps), d3d::D3D_OK);
    EXPECT_EQ(caps.VertexShaderVersion, 0u);
    EXPECT_EQ(caps.PixelShaderVersion, 0u);
    EXPECT_NE(caps.Caps & D3DCAPS_READ_SCANLINE, 0u);

    const DWORD declaration[] = {vsdStream(0), vsdRegister(0, D3DVSDT_FLOAT3), D3DVSD_END};
    const DWORD code[] = {0xFFFE0101u, 0x0000FFFFu};
    // Starts at a value other than 0 to show that a refused call clears the handle instead of
    // leaving it alone.
    DWORD handle = 7;
    EXPECT_TRUE(d3d::FAILED(m_device->CreateVertexShader(declaration, code, &handle, 0)));
    EXPECT_EQ(handle, 0u);
    handle = 7;
    EXPECT_TRUE(d3d::FAILED(m_device->CreatePixelShader(code, &handle)));
    EXPECT_EQ(handle, 0u);
    // Handle 0 means no pixel shader and is accepted; 1 was never handed out, so it is refused.
    EXPECT_EQ(m_device->SetPixelShader(0), d3d::D3D_OK);
    EXPECT_TRUE(d3d::FAILED(m_device->SetPixelShader(1)));

    D3DRASTER_STATUS status;
    ASSERT_EQ(m_device->GetRasterStatus(&status), d3d::D3D_OK);
    EXPECT_NE(status.InVBlank, 0);
    // The switches take effect on the existing device at the next call, with no need to create it
    // again. They add up: the vertical blank stays off when the query is later made to fail.
    softDirect3D8Settings().vblankNeverComes = true;
    ASSERT_EQ(m_device->GetRasterStatus(&status), d3d::D3D_OK);
    EXPECT_EQ(status.InVBlank, 0);
    softDirect3D8Settings().rasterStatusFails = true;
    EXPECT_TRUE(d3d::FAILED(m_device->GetRasterStatus(&status)));
    softDirect3D8Settings().readsScanLine = false;
    ASSERT_EQ(m_device->GetDeviceCaps(&caps), d3d::D3D_OK);
    EXPECT_EQ(caps.Caps & D3DCAPS_READ_SCANLINE, 0u);
}

TEST_F(SoftDevice8, ALostDeviceComesBackThroughReset)
{
    // With 1 the device answers lost once, then reports that it can be reset.
    m_device->getInner()->loseDevice(1);
    EXPECT_EQ(m_device->TestCooperativeLevel(), d3d::D3DERR_DEVICELOST);
    EXPECT_EQ(m_device->TestCooperativeLevel(), d3d::D3DERR_DEVICENOTRESET);
    D3DPRESENT_PARAMETERS parameters;
    // Size and depth format all differ from those in SetUp, and width differs from height, so an
    // old surface or swapped sides would be noticed.
    parameters.BackBufferWidth = 32;
    parameters.BackBufferHeight = 24;
    parameters.Windowed = 1;
    parameters.EnableAutoDepthStencil = 1;
    parameters.AutoDepthStencilFormat = d3d::D3DFMT_D16;
    // Direct3D accepts a reset only once the device reports that it is ready for one, so both
    // answers above come first.
    ASSERT_EQ(m_device->Reset(&parameters), d3d::D3D_OK);
    EXPECT_EQ(m_device->TestCooperativeLevel(), d3d::D3D_OK);
    // The depth-stencil surface follows the new back buffer.
    IDirect3DSurface8* depth = nullptr;
    ASSERT_EQ(m_device->GetDepthStencilSurface(&depth), d3d::D3D_OK);
    D3DSURFACE_DESC desc;
    ASSERT_EQ(depth->GetDesc(&desc), d3d::D3D_OK);
    EXPECT_EQ(desc.Width, 32u);
    EXPECT_EQ(desc.Height, 24u);
    EXPECT_EQ(desc.Format, d3d::D3DFMT_D16);
    depth->Release();
}
