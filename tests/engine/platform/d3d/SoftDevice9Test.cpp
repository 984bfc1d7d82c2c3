// The software Direct3D 9 device: finding it by its built-in name only, its rasterisation rules,
// the per-pixel tests and the lost-device protocol.

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/d3d/BuiltInLibraries.h"
#include "engine/platform/d3d/SoftDevice9.h"
#include "engine/platform/d3d/SoftDirect3D9.h"
#include "engine/platform/d3d/SoftSurface9.h"

using namespace krv::platform::d3d;

namespace
{

// Side of the square back buffer, in pixels. at() divides by it, so pixel positions in the tests
// run from 0 to 16 and (8, 8) is the centre of the target.
constexpr UINT SIZE = 16;

// SetRenderState takes a DWORD, so a float state such as the fog end has to travel as its bit
// pattern: 2.0f goes in as 0x40000000. A plain cast would pass the integer 2, which reads back as
// a float close to zero. The memcpy copies the bits without breaking the aliasing rules.
DWORD floatBits(float value)
{
    DWORD bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Position in clip space and a colour.
struct SVertex
{
    // The order and sizes must match the FVF set in SetUp, D3DFVF_XYZ then D3DFVF_DIFFUSE: three
    // floats and one 32-bit colour, 16 bytes without padding. The draws pass sizeof(SVertex) as
    // the stride, so a new field needs a matching FVF flag.
    float x, y, z;
    DWORD colour;
};

// Gives each test its own 16 x 16 windowed device with an open scene, a black target, depth 1 and
// stencil 0. Lighting, culling and the depth test are off, so a drawn pixel shows its vertex
// colour until a test switches on the state it examines.
class SoftDevice9 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The settings are shared by the whole process, so they go back to their defaults both
        // here and in TearDown; a test that changes them can't affect the next one.
        softDirect3D9Settings() = SSoftDirect3D9Settings();
        auto create = reinterpret_cast<PFN_Direct3DCreate9>(
            getBuiltInProcAddress(loadBuiltInLibrary("d3d9.dll"), "Direct3DCreate9"));
        // A failed ASSERT leaves SetUp at once with the member pointers still null, which is why
        // TearDown checks them before releasing.
        ASSERT_NE(create, nullptr);
        m_direct3D = create(D3D_SDK_VERSION);
        ASSERT_NE(m_direct3D, nullptr);
        D3DPRESENT_PARAMETERS parameters;
        parameters.BackBufferWidth = SIZE;
        parameters.BackBufferHeight = SIZE;
        parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
        parameters.Windowed = 1;
        parameters.EnableAutoDepthStencil = 1;
        parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
        IDirect3DDevice9* device = nullptr;
        ASSERT_EQ(m_direct3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                           &parameters, &device),
                  D3D_OK);
        // The tests need the concrete class for getBackBufferPixel, loseDevice and
        // getPresentParameters. The cast holds only because the device comes from the built-in
        // library.
        m_device = static_cast<CSoftDevice9*>(device);
        // The vertices carry no normals, so lighting must be off for their diffuse colour to reach
        // the pixels.
        m_device->SetRenderState(D3DRS_LIGHTING, 0);
        m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        // With an automatic depth buffer Direct3D 9 starts with the depth test on. Here draws at
        // the same depth must not depend on the compare function.
        m_device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        m_device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        // Untextured: the stage takes the vertex colour.
        m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        // Alpha is routed from the vertex as well, since the alpha test compares the alpha that
        // leaves the stage.
        m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        m_device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        // The stencil has to start at 0 here: later clears in the tests leave it out, and the
        // stencil test counts up from this value.
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000u, 1.0f,
                        0);
        // Tests draw straight away inside this scene. One that presents has to call EndScene
        // first.
        ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    }

    void TearDown() override
    {
        // The device goes before the Direct3D object that created it, the reverse of the order in
        // SetUp.
        if (m_device)
            m_device->Release();
        if (m_direct3D)
            m_direct3D->Release();
        softDirect3D9Settings() = SSoftDirect3D9Settings();
    }

    // A vertex at pixel position (x, y) of the 16 x 16 target (identity transforms).
    static SVertex at(float x, float y, DWORD colour, float z = 0.5f)
    {
        // Maps x from 0..16 to -1..1 and flips y, because clip space points up while rows count
        // down: at(0, 0) gives (-1, 1), at(8, 8) gives (0, 0) and at(16, 16) gives (1, -1). The z
        // value passes through unchanged.
        return SVertex{2.0f * x / SIZE - 1.0f, 1.0f - 2.0f * y / SIZE, z, colour};
    }

    // Draws a list of separate triangles, three vertices each; one or two left over would be cut
    // off by the division. A failed ASSERT ends only this helper and the calling test goes on.
    void triangles(const std::vector<SVertex>& vertices)
    {
        ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(vertices.size() / 3),
                                            vertices.data(), sizeof(SVertex)),
                  D3D_OK);
    }

    // Drops the top byte, which carries no colour in X8R8G8B8, so expected values are written as
    // 0xRRGGBB.
    DWORD pixel(UINT x, UINT y) const { return m_device->getBackBufferPixel(x, y) & 0xFFFFFFu; }

    IDirect3D9* m_direct3D = nullptr;
    CSoftDevice9* m_device = nullptr;
};

} // namespace

// The lookup compares names exactly and answers null for whatever it does not know, null arguments
// included, so a caller can test the result instead of guarding the input.
TEST(BuiltInLibraries, OnlyOurOwnNamesAreFound)
{
    const void* library = loadBuiltInLibrary("d3d9.dll");
    ASSERT_NE(library, nullptr);
    EXPECT_NE(getBuiltInProcAddress(library, "Direct3DCreate9"), nullptr);
    EXPECT_EQ(getBuiltInProcAddress(library, "Direct3DCreate9Ex"), nullptr);
    EXPECT_EQ(getBuiltInProcAddress(library, nullptr), nullptr);
    EXPECT_EQ(getBuiltInProcAddress(nullptr, "Direct3DCreate9"), nullptr);
    // No path, other spelling or other library leads anywhere: nothing is loaded from disk.
    for (const char* name :
         {"D3D9.DLL", "./d3d9.dll", "/tmp/d3d9.dll", "d3d9", "libd3d9.so", "d3dx9_30.dll", ""})
        EXPECT_EQ(loadBuiltInLibrary(name), nullptr) << name;
    EXPECT_EQ(loadBuiltInLibrary(nullptr), nullptr);
    // The SDK version is checked too: 31 gives no object, while the D3D_SDK_VERSION passed in
    // SetUp does.
    EXPECT_EQ(softDirect3DCreate9(31), nullptr);
}

TEST_F(SoftDevice9, NeighbouringTrianglesCoverEveryPixelOnce)
{
    // Adding 0x40 per cover: a pixel drawn twice along the shared diagonal would show 0x80.
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    // Source and destination factors of one make the blend a plain sum, so over the cleared black
    // each channel holds 0x40 times the number of covers.
    m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    const DWORD c = 0xFF404040u;
    // Both triangles contain the edge from (0.5, 0.5) to (9.1, 13.9). The fractional corners make
    // it run between and across samples at an uneven slope.
    triangles({at(0.5f, 0.5f, c), at(12.3f, 1.7f, c), at(9.1f, 13.9f, c), at(0.5f, 0.5f, c),
               at(9.1f, 13.9f, c), at(1.2f, 15.5f, c)});
    // Quads on whole pixel edges: their edges fall on sample points, which belong to one side.
    triangles({at(13, 0, c), at(16, 0, c), at(16, 8, c), at(13, 0, c), at(16, 8, c), at(13, 8, c)});
    // The lower quad shares row 8 with the upper one, so the samples at y = 8 lie exactly on an
    // edge of both.
    triangles({at(13, 8, c), at(16, 8, c), at(16, 16, c), at(13, 8, c), at(16, 16, c), at(13, 16, c)});
    // Counting guards against an empty picture, which would pass the check of each pixel. The
    // slanted shape has an area of about 134 pixels and the strip at the right adds 3 x 16 = 48,
    // well above 100.
    unsigned covered = 0;
    for (UINT y = 0; y < SIZE; ++y)
        for (UINT x = 0; x < SIZE; ++x)
        {
            const DWORD value = pixel(x, y) & 0xFF;
            EXPECT_TRUE(value == 0 || value == 0x40) << x << "," << y << ": " << value;
            covered += value == 0x40;
        }
    EXPECT_GT(covered, 100u);
    // The quad from 13 to 16 covers columns 13 to 15 and rows 0 to 15 exactly.
    EXPECT_EQ(pixel(13, 0), 0x404040u);
    EXPECT_EQ(pixel(15, 15), 0x404040u);
    // Pixel (13, 8) is a corner of both quads: 0 would mean neither claimed it, 0x80 that both
    // did.
    EXPECT_EQ(pixel(13, 8), 0x404040u);
}

// With y pointing down, (0,0), (8,0), (0,8) runs clockwise on the screen and (8,8), (8,16), (16,8)
// runs counter-clockwise. The cull mode names the winding that is dropped, so D3DCULL_CCW keeps
// the first triangle and D3DCULL_CW the second.
TEST_F(SoftDevice9, CullingFollowsTheWindingOnTheScreen)
{
    struct SCase
    {
        DWORD cull;
        bool clockwiseDrawn;
        bool counterDrawn;
    };
    const SCase cases[] = {{D3DCULL_NONE, true, true}, {D3DCULL_CCW, true, false}, {D3DCULL_CW, false, true}};
    for (const SCase& c : cases)
    {
        // Without this clear the colours of the previous case would still be there and a culled
        // triangle would look drawn.
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        m_device->SetRenderState(D3DRS_CULLMODE, c.cull);
        triangles({at(0, 0, 0xFFFF0000u), at(8, 0, 0xFFFF0000u), at(0, 8, 0xFFFF0000u)});
        triangles({at(8, 8, 0xFF00FF00u), at(8, 16, 0xFF00FF00u), at(16, 8, 0xFF00FF00u)});
        EXPECT_EQ(pixel(1, 1) != 0, c.clockwiseDrawn) << c.cull;
        EXPECT_EQ(pixel(9, 9) != 0, c.counterDrawn) << c.cull;
    }
}

// The sections run one after another on the same device, so each switches its own test off again
// before the next begins.
TEST_F(SoftDevice9, AlphaStencilAndDepthTestsAndFog)
{
    const std::vector<SVertex> quad = {at(0, 0, 0xFFFFFFFFu, 0.5f), at(8, 0, 0xFFFFFFFFu, 0.5f),
                                       at(8, 8, 0xFFFFFFFFu, 0.5f), at(0, 0, 0xFFFFFFFFu, 0.5f),
                                       at(8, 8, 0xFFFFFFFFu, 0.5f), at(0, 8, 0xFFFFFFFFu, 0.5f)};
    // Alpha test: 0x80 fails against a reference of 0x90.
    m_device->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    m_device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    m_device->SetRenderState(D3DRS_ALPHAREF, 0x90);
    triangles({at(0, 0, 0x80FFFFFFu), at(8, 0, 0x80FFFFFFu), at(0, 8, 0x80FFFFFFu)});
    EXPECT_EQ(pixel(1, 1), 0u);
    m_device->SetRenderState(D3DRS_ALPHATESTENABLE, 0);

    // Stencil: the first pass counts up, the second draws only where the count is 1.
    m_device->SetRenderState(D3DRS_STENCILENABLE, 1);
    m_device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    // Each covered pixel goes from 0 to 1. The two triangles of the strip share a diagonal, and a
    // pixel counted twice would hold 2 and fail the equality test below.
    m_device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCRSAT);
    // The counting pass must leave no colour: a white strip would make pixel (1, 1) pass even if
    // the second draw did nothing.
    m_device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    triangles({at(0, 0, 0xFFFFFFFFu), at(4, 0, 0xFFFFFFFFu), at(4, 16, 0xFFFFFFFFu), at(0, 0, 0xFFFFFFFFu),
               at(4, 16, 0xFFFFFFFFu), at(0, 16, 0xFFFFFFFFu)});
    m_device->SetRenderState(D3DRS_COLORWRITEENABLE, 0x0F);
    m_device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    m_device->SetRenderState(D3DRS_STENCILREF, 1);
    m_device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    triangles(quad);
    // Pixel (1, 1) lies in the strip of columns 0 to 3 and has count 1. Pixel (6, 1) is inside the
    // quad but outside the strip, so its count is 0 and it stays black.
    EXPECT_EQ(pixel(1, 1), 0xFFFFFFu);
    EXPECT_EQ(pixel(6, 1), 0u);
    m_device->SetRenderState(D3DRS_STENCILENABLE, 0);

    // Depth: a farther quad behind a nearer one stays hidden.
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    m_device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    m_device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    // The near triangle passes as 0.2 < 1.0 and leaves 0.2 in the depth buffer; the red one then
    // fails as 0.6 < 0.2 is false.
    triangles({at(0, 0, 0xFF00FF00u, 0.2f), at(16, 0, 0xFF00FF00u, 0.2f), at(0, 16, 0xFF00FF00u, 0.2f)});
    triangles({at(0, 0, 0xFFFF0000u, 0.6f), at(16, 0, 0xFFFF0000u, 0.6f), at(0, 16, 0xFFFF0000u, 0.6f)});
    EXPECT_EQ(pixel(2, 2), 0x00FF00u);
    m_device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);

    // Linear vertex fog over the eye distance: z 1 halfway between 0 and 2 takes half the fog colour.
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    D3DMATRIX view{};
    // An identity view makes the eye distance equal to the vertex z, so the fog input can be read
    // off the vertices.
    view.m[0] = view.m[5] = view.m[10] = view.m[15] = 1.0f;
    m_device->SetRenderState(D3DRS_FOGENABLE, 1);
    m_device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    m_device->SetRenderState(D3DRS_FOGSTART, floatBits(0.0f));
    m_device->SetRenderState(D3DRS_FOGEND, floatBits(2.0f));
    m_device->SetRenderState(D3DRS_FOGCOLOR, 0xFF0000FFu);
    m_device->SetTransform(D3DTS_VIEW, &view);
    D3DMATRIX projection = view;
    projection.m[10] = 0.5f; // z 1 stays inside the clip volume
    m_device->SetTransform(D3DTS_PROJECTION, &projection);
    triangles({at(0, 0, 0xFFFF0000u, 1.0f), at(16, 0, 0xFFFF0000u, 1.0f), at(0, 16, 0xFFFF0000u, 1.0f)});
    const DWORD fogged = pixel(2, 2);
    // The fog factor is (2 - 1) / (2 - 0) = 0.5, so red falls from 255 to about 128 and blue rises
    // from 0 to about 128. The tolerance of 2 leaves room for rounding.
    EXPECT_NEAR(static_cast<int>(fogged >> 16), 128, 2);
    EXPECT_NEAR(static_cast<int>(fogged & 0xFF), 128, 2);
}

// Walks the protocol in its required order: lost, ready for a reset, reset, working again. The
// blend state set first shows that the reset restores defaults.
TEST_F(SoftDevice9, ALostDeviceIsResetIntoItsDefaultState)
{
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    ASSERT_EQ(m_device->EndScene(), D3D_OK);
    // After loseDevice(1) one TestCooperativeLevel call reports the loss and the next says that a
    // reset is possible. The Present in between does not use up that one answer.
    m_device->loseDevice(1);
    EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // Drawing while lost is accepted and draws nothing.
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    triangles({at(0, 0, 0xFFFFFFFFu), at(16, 0, 0xFFFFFFFFu), at(0, 16, 0xFFFFFFFFu)});
    EXPECT_EQ(pixel(1, 1), 0u);
    ASSERT_EQ(m_device->EndScene(), D3D_OK);
    // Passing the device's own parameters back keeps the size and formats it was created with.
    D3DPRESENT_PARAMETERS parameters = m_device->getPresentParameters();
    EXPECT_EQ(m_device->Reset(&parameters), D3D_OK);
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3D_OK);
    // Starts at 1 so that a GetRenderState which leaves it untouched can't pass for the default of
    // 0.
    DWORD value = 1;
    m_device->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

// A reset with a size of 0 sizes a windowed device as its creation does (the window's client
// size, 640 by 480 without a window) and keeps a full-screen device's size.
TEST_F(SoftDevice9, AResetWithoutASizeTakesTheWindowedSizeAsCreationDoes)
{
    const D3DPRESENT_PARAMETERS before = m_device->getPresentParameters();
    // The fixture's width is 16, so a width of 640 further down can only come from the reset.
    ASSERT_NE(before.BackBufferWidth, 640u);
    D3DPRESENT_PARAMETERS parameters = before;
    parameters.Windowed = 1;
    parameters.BackBufferWidth = 0;
    parameters.BackBufferHeight = 0;
    ASSERT_EQ(m_device->Reset(&parameters), D3D_OK);
    EXPECT_EQ(m_device->getPresentParameters().BackBufferWidth, 640u);
    EXPECT_EQ(m_device->getPresentParameters().BackBufferHeight, 480u);
    parameters.Windowed = 0;
    ASSERT_EQ(m_device->Reset(&parameters), D3D_OK);
    EXPECT_EQ(m_device->getPresentParameters().BackBufferWidth, 640u);
    EXPECT_EQ(m_device->getPresentParameters().BackBufferHeight, 480u);
}

TEST_F(SoftDevice9, ResourcesAreCheckedAtTheirLimits)
{
    IDirect3DTexture9* texture = nullptr;
    // A width of 8192 is beyond what the device accepts; the output pointer must still be null
    // afterwards.
    EXPECT_EQ(m_device->CreateTexture(8192, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(m_device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R5G6B5, D3DPOOL_DEFAULT,
                                      &texture, nullptr),
              D3DERR_INVALIDCALL);
    // Zero levels asks for the whole chain: 5 x 3, then 2 x 1, then 1 x 1, each side halved,
    // rounded down and kept at 1 or more.
    ASSERT_EQ(m_device->CreateTexture(5, 3, 0, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    // A full chain halves down to 1 x 1.
    EXPECT_EQ(texture->GetLevelCount(), 3u);
    D3DSURFACE_DESC desc;
    ASSERT_EQ(texture->GetLevelDesc(2, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 1u);
    EXPECT_EQ(desc.Height, 1u);
    D3DLOCKED_RECT locked;
    // The right edge of 6 lies past the width of 5, so the rectangle is refused as a whole and the
    // level stays unlocked, as the next lock shows.
    const RECT outside{2, 0, 6, 3};
    EXPECT_EQ(texture->LockRect(0, &locked, &outside, 0), D3DERR_INVALIDCALL);
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // Five texels of two bytes each, with no padding at the end of the row.
    EXPECT_EQ(locked.Pitch, 10);
    // A level can be locked only once at a time; it takes an UnlockRect before the next lock.
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
    texture->Release();

    // Indices beyond the vertices given are refused, not read.
    const SVertex vertices[3] = {at(0, 0, 0xFFFFFFFFu), at(16, 0, 0xFFFFFFFFu), at(0, 16, 0xFFFFFFFFu)};
    // Three vertices allow the indices 0 to 2, so 7 makes the whole call fail and not even part of
    // the triangle is drawn.
    const std::uint16_t indices[3] = {0, 1, 7};
    EXPECT_EQ(m_device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, indices, D3DFMT_INDEX16, vertices,
                                               sizeof(SVertex)),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(pixel(1, 1), 0u);
    // No shaders: creation is refused.
    IDirect3DVertexShader9* shader = nullptr;
    EXPECT_EQ(m_device->CreateVertexShader(nullptr, &shader), D3DERR_NOTAVAILABLE);
    D3DCAPS9 caps;
    m_device->GetDeviceCaps(&caps);
    EXPECT_EQ(caps.VertexShaderVersion, 0u);
    EXPECT_EQ(caps.PixelShaderVersion, 0u);
}
