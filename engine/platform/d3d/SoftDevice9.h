#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/platform/d3d/D3D9Types.h"
#include "engine/platform/d3d/SoftObject.h"

namespace krv::platform::d3d
{

class CSoftSurface9;
class CSoftTexture9;

// The software Direct3D 9 device. It keeps the device state the driver sets, transforms, lights and
// clips vertices, and rasterises triangles, lines and points through the fixed-function texture
// stages, fog, alpha test, stencil and depth tests, scissoring and blending into a back buffer in
// memory. Present copies the back buffer to the front buffer and, when the device window is one
// of our SDL windows, into it; without a display it only keeps the frame.
//
// Sample positions are the integer pixel coordinates (a pixel's centre), with the top-left fill
// rule. Lines light the pixels whose centre lies on the half-open span of their major axis; points
// light the pixels around their position rounded to the nearest pixel.
//
// Beside the interface, tests can make the device lost, count the state calls and read the
// buffers.
class CSoftDevice9 : public CSoftObject<IDirect3DDevice9>
{
public:
    CSoftDevice9(IDirect3D9* direct3D, void* focusWindow, DWORD behaviourFlags,
                 const D3DPRESENT_PARAMETERS& parameters);

    HRESULT TestCooperativeLevel() override;
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
    HRESULT GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, void* overrideWindow,
                    const void* dirtyRegion) override;
    HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type,
                          IDirect3DSurface9** surface) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z,
                  DWORD stencil) override;
    HRESULT GetFrontBufferData(UINT swapChain, IDirect3DSurface9* surface) override;
    HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DSurface9** surface, void* sharedHandle) override;
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, void* sharedHandle) override;
    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override;
    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
    HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination) override;

    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT SetMaterial(const D3DMATERIAL9* material) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT SetClipPlane(DWORD index, const float* plane) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT SetScissorRect(const RECT* rect) override;
    HRESULT SetFVF(DWORD fvf) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                            UINT stride) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                   UINT primitiveCount, const void* indices, D3DFORMAT indexFormat,
                                   const void* vertices, UINT stride) override;
    HRESULT CreateVertexShader(const DWORD* code, IDirect3DVertexShader9** shader) override;
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
    HRESULT GetVertexShader(IDirect3DVertexShader9** shader) override;
    HRESULT SetVertexShaderConstantF(UINT first, const float* data, UINT count) override;
    HRESULT CreatePixelShader(const DWORD* code, IDirect3DPixelShader9** shader) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
    HRESULT SetPixelShaderConstantF(UINT first, const float* data, UINT count) override;

    // Fault injection: the device is lost from now on. TestCooperativeLevel answers
    // D3DERR_DEVICELOST for the next lostChecks calls and D3DERR_DEVICENOTRESET after them, until a
    // Reset brings the device back.
    void loseDevice(UINT lostChecks);
    // The next Reset fails with that code (once).
    void failNextReset(HRESULT code) { m_nextResetFailure = code; }

    // Calls that changed device state (render, stage, sampler states, transforms, textures and the
    // vertex format), counted since construction; what the driver's caching is tested by.
    std::uint64_t getStateCallCount() const { return m_stateCalls; }
    UINT getResetCount() const { return m_resets; }
    DWORD getFVF() const { return m_fvf; }
    DWORD getTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) const;
    DWORD getSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type) const;
    IDirect3DBaseTexture9* getTexture(DWORD stage) const
    {
        return stage < MAX_STAGES ? m_textures[stage] : nullptr;
    }
    const D3DMATRIX& getTransform(D3DTRANSFORMSTATETYPE state) const;
    const D3DVIEWPORT9& getViewport() const { return m_viewport; }
    const RECT& getScissorRect() const { return m_scissor; }
    const D3DLIGHT9* getLight(DWORD index) const
    {
        return index < m_lights.size() ? &m_lights[index].light : nullptr;
    }
    bool isLightEnabled(DWORD index) const { return index < m_lights.size() && m_lights[index].enabled; }
    const D3DPRESENT_PARAMETERS& getPresentParameters() const { return m_parameters; }
    UINT getPresentCount() const { return m_presents; }
    // The back buffer's pixel at (x, y) as A8R8G8B8 (0 outside).
    std::uint32_t getBackBufferPixel(UINT x, UINT y) const;

    static constexpr DWORD MAX_STAGES = 8;
    static constexpr DWORD MAX_SAMPLERS = 8;
    static constexpr DWORD MAX_TEXTURES = 4;
    static constexpr DWORD MAX_LIGHTS = 8;
    static constexpr DWORD MAX_CLIP_PLANES = 6;

private:
    ~CSoftDevice9() override;

    // One vertex after transformation and lighting, in clip space.
    struct SVertex
    {
        float x, y, z, w;
        float r, g, b, a; // 0..255
        float fog;        // 1 no fog, 0 all fog
        float u[MAX_TEXTURES], v[MAX_TEXTURES];
        float clip[MAX_CLIP_PLANES];
    };
    // One vertex on the screen: x, y in pixels, z in 0..1, and 1 / w for perspective.
    struct SScreenVertex
    {
        float x, y, z, invW;
        float attr[8 + 2 * MAX_TEXTURES]; // r g b a fog pad pad pad, then u v per texture
    };
    struct SLightSlot
    {
        D3DLIGHT9 light;
        bool set = false;
        bool enabled = false;
    };
    static constexpr int MAX_LEVELS = 16;
    struct SLevel
    {
        const std::uint32_t* texels = nullptr;
        int width = 0;
        int height = 0;
    };
    // The texture of one stage as the rasteriser samples it: the level chosen for the primitive
    // being drawn, and with linear mip filtering the next smaller level and its weight (of 256).
    struct SSampler
    {
        const std::uint32_t* texels = nullptr;
        int width = 0;
        int height = 0;
        SLevel levels[MAX_LEVELS];
        int levelCount = 0;
        DWORD mipFilter = D3DTEXF_NONE;
        SLevel next;
        std::uint32_t nextWeight = 0;
        DWORD addressU = D3DTADDRESS_WRAP;
        DWORD addressV = D3DTADDRESS_WRAP;
        bool linear = false;
        DWORD border = 0;
    };

    void setDefaultStates();
    void createBuffers();
    bool isLost() const { return m_lost; }

    // Drawing (SoftDevice9Draw.cpp).
    HRESULT draw(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride,
                 const void* indices, bool indices32, UINT vertexCount);
    void prepareFrameState();
    void processVertex(const std::uint8_t* source, SVertex& out) const;
    void drawTriangle(const SVertex& a, const SVertex& b, const SVertex& c);
    void drawLine(const SVertex& a, const SVertex& b);
    void drawPoint(const SVertex& a);
    void toScreen(const SVertex& in, SScreenVertex& out) const;
    void rasterTriangle(const SScreenVertex& a, const SScreenVertex& b, const SScreenVertex& c);
    // Shades and writes one pixel from its interpolated attributes; z in 0..1.
    void shadePixel(int x, int y, float z, const float* attr);
    std::uint32_t sample(const SSampler& sampler, float u, float v) const;
    std::uint32_t sampleLevel(const SSampler& sampler, const SLevel& level, float u, float v) const;
    // Chooses each stage's mip level for a polygon from its texel area over its pixel area.
    void chooseMipLevels(const SVertex* polygon, int count, float screenArea);
    // The sprite pipeline (texture times diffuse, alpha-blended, no tests) and its fast span.
    bool isSpritePipeline() const;
    void spriteSpan(int y, int x1, int x2, const float* start, const float* step);
    bool clipRectContains(int x, int y) const;

    IDirect3D9* m_direct3D;
    void* m_focusWindow;
    DWORD m_behaviourFlags;
    D3DPRESENT_PARAMETERS m_parameters;
    CSoftSurface9* m_backBuffer = nullptr;
    CSoftSurface9* m_frontBuffer = nullptr;
    CSoftSurface9* m_renderTarget = nullptr; // with a reference
    std::vector<float> m_depth;
    std::vector<std::uint8_t> m_stencil;
    UINT m_depthWidth = 0;
    UINT m_depthHeight = 0;
    bool m_inScene = false;
    bool m_lost = false;
    UINT m_lostChecks = 0;
    HRESULT m_nextResetFailure = D3D_OK;
    std::uint64_t m_stateCalls = 0;
    UINT m_resets = 0;
    UINT m_presents = 0;

    DWORD m_renderStates[D3DRS_COUNT] = {};
    DWORD m_stageStates[MAX_STAGES][D3DTSS_COUNT] = {};
    DWORD m_samplerStates[MAX_SAMPLERS][D3DSAMP_COUNT] = {};
    IDirect3DBaseTexture9* m_textures[MAX_STAGES] = {};
    D3DMATRIX m_view{}, m_projection{}, m_world{};
    D3DMATRIX m_textureMatrices[MAX_TEXTURES]{};
    D3DVIEWPORT9 m_viewport;
    RECT m_scissor;
    D3DMATERIAL9 m_material;
    std::vector<SLightSlot> m_lights;
    float m_clipPlanes[MAX_CLIP_PLANES][4] = {};
    DWORD m_fvf = 0;

    // Per-draw state the rasteriser reads (prepareFrameState).
    float m_worldView[16] = {};
    float m_worldViewProjection[16] = {};
    SSampler m_samplers[MAX_TEXTURES];
    int m_activeStages = 0;
    int m_clipLeft = 0, m_clipTop = 0, m_clipRight = 0, m_clipBottom = 0;
    bool m_perspective = false;
    int m_userPlanes = 0;
};

} // namespace krv::platform::d3d
