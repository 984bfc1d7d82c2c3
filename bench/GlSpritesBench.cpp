// N textured, alpha-blended 32 x 32 sprites from one atlas per frame: through the quad batcher and
// the OpenGL driver, through the Direct3D 9 driver's software device into memory, and beside them
// through SDL's own renderer on its OpenGL back end. The OpenGL runs need a display (run it under
// xvfb-run); "fps" is frames per second.

#include <cstdlib>
#include <vector>

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include "engine/platform/SdlVideo.h"
#include "engine/video/Material.h"
#include "engine/video/QuadBatcher.h"
#include "engine/video/SoftwareImage.h"
#include "engine/video/Texture.h"
#include "engine/video/TextureContent.h"
#include "engine/video/VideoParameters.h"
#include "engine/video/d3d/Direct3D9Driver.h"
#include "engine/video/opengl/OpenGLDriver.h"

using namespace krv;

namespace
{

constexpr s32 WIDTH = 640;
constexpr s32 HEIGHT = 480;
// ATLAS / SPRITE gives 8 cells per row and 64 in all. The literal 8 and 64 used for cells below
// depend on this, so change them together.
constexpr s32 ATLAS = 256;
constexpr s32 SPRITE = 32;

// An atlas of 8 x 8 sprites: discs of different colours on transparent ground.
video::CSoftwareImage* makeAtlas()
{
    auto* image = new video::CSoftwareImage(content::SContentKey(), video::ECF_A8R8G8B8,
                                            core::CDimension2d(ATLAS, ATLAS));
    for (s32 y = 0; y < ATLAS; ++y)
    {
        for (s32 x = 0; x < ATLAS; ++x)
        {
            // Offset from the centre of the cell, from -16 to 15: x = 40 lies in column 1 and
            // gives 40 % 32 - 16 = -8.
            const s32 cx = x % SPRITE - SPRITE / 2;
            const s32 cy = y % SPRITE - SPRITE / 2;
            // Cells are numbered row by row: pixel (40, 70) is in column 1 of row 2, so cell 17.
            const u32 cell = static_cast<u32>((y / SPRITE) * 8 + x / SPRITE);
            // Compares squared distances, 256 being the squared radius. An offset of -16 already
            // reaches 256 and fails, so the first row and column of each cell stay transparent and
            // keep neighbouring discs apart.
            const bool inside = cx * cx + cy * cy < (SPRITE / 2) * (SPRITE / 2);
            // Red and green vary with the cell and blue stays at 0x40, which is also ORed into the
            // others so that no disc is too dark. Cell 1 gives red 0x25 | 0x40 = 0x65 and green
            // 0x5B, so 0x00655B40.
            const u32 colour = 0x00404040u | ((cell * 37u) & 0xFFu) << 16 | ((cell * 91u) & 0xFFu) << 8;
            // Alpha 0xC0 is about 75 percent, so the discs have to be blended with what lies
            // beneath them.
            image->setPixel(x, y, core::CColor(inside ? (0xC0000000u | colour) : 0u));
        }
    }
    // The caller owns this reference and releases it once the pixels are in a texture.
    return image;
}

struct SSprite
{
    f32 x, y;
    s32 cell;
};

// The seed is fixed, so a given count yields the same sprites for every renderer and the runs draw
// identical scenes.
std::vector<SSprite> makeSprites(s64 count)
{
    std::vector<SSprite> sprites(static_cast<std::size_t>(count));
    u32 seed = 12345u;
    for (SSprite& sprite : sprites)
    {
        // The multiplication wraps at 32 bits by design. The low bits of such a generator repeat
        // after few steps, so the uses below shift them out.
        seed = seed * 1103515245u + 12345u;
        // x stays within 0 to 607 and y within 0 to 447, so a 32 pixel sprite always lies wholly
        // inside the 640 x 480 target and none is clipped.
        sprite.x = static_cast<f32>((seed >> 8) % static_cast<u32>(WIDTH - SPRITE));
        seed = seed * 1103515245u + 12345u;
        sprite.y = static_cast<f32>((seed >> 8) % static_cast<u32>(HEIGHT - SPRITE));
        sprite.cell = static_cast<s32>((seed >> 4) % 64u);
    }
    return sprites;
}

// Draws the benchmark's frames of state.range(0) sprites through the driver.
void drawSprites(benchmark::State& state, video::IVideoDriver* driver)
{
    // As SDL's renderer draws: one texture level, filtered bilinearly (SDL's renderer is told so).
    video::CSoftwareImage* atlas = makeAtlas();
    // Set before the texture is added, since the choice of levels belongs to its creation.
    driver->setTextureFlag(video::ETF_CREATE_MIP_MAPS, false);
    auto* texture = new content::CTextureContent(content::SContentKey(), core::CStringW(u"atlas"),
                                                 driver->addTexture(atlas));
    // Drops the creator's reference; from here the content object holds the texture, until its own
    // release after the loop.
    texture->getTexture()->release();
    atlas->release();
    video::SRenderMaterial material;
    material.type = video::EMT_SPRITE_COLOR_MODULATE;
    material.lighting = 0;
    material.depthTest = 0;
    material.layers[0].texture = texture;
    material.layerCount = 1;
    // Called after the last field is written. The material then stays the same for every quad of
    // every frame.
    material.markChanged();
    const std::vector<SSprite> sprites = makeSprites(state.range(0));
    const f32 step = static_cast<f32>(SPRITE) / static_cast<f32>(ATLAS);

    video::CQuadBatcher* batcher = driver->getQuadBatcher();
    for (auto _ : state)
    {
        driver->beginScene(true, true, core::CColor(0xFF000000u), nullptr, nullptr);
        batcher->begin();
        for (const SSprite& s : sprites)
        {
            // Cell 17 is column 1, row 2: with a step of 0.125 its square runs from (0.125, 0.25)
            // to (0.25, 0.375).
            const f32 u = static_cast<f32>(s.cell % 8) * step;
            const f32 v = static_cast<f32>(s.cell / 8) * step;
            // The corners run from top left to top right, bottom right and bottom left, and the
            // texture coordinates must follow in the same order.
            batcher->addQuad(&material, core::CVector2d(s.x, s.y), core::CVector2d(s.x + SPRITE, s.y),
                             core::CVector2d(s.x + SPRITE, s.y + SPRITE), core::CVector2d(s.x, s.y + SPRITE),
                             core::CVector2d(u, v), core::CVector2d(u + step, v),
                             core::CVector2d(u + step, v + step), core::CVector2d(u, v + step), 0.0f,
                             core::CColor(0xFFFFFFFFu));
        }
        // The batch has to be closed while the scene is still open.
        batcher->end();
        driver->endScene();
    }
    // One iteration is one frame, so the iteration count divided by the elapsed time is the frame
    // rate.
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    texture->release();
}

void BM_EngineOpenGL(benchmark::State& state)
{
    // Once this succeeds, each way out of the function has to call releaseVideo.
    if (!platform::acquireVideo())
    {
        state.SkipWithError("no display");
        return;
    }
    platform::CWindow* window = platform::CWindow::create("sprites", 0, 0, WIDTH, HEIGHT, false, false, true);
    SVideoParameters parameters;
    parameters.DriverType = VIDEO_DRIVER_OPENGL;
    parameters.Width = WIDTH;
    parameters.Height = HEIGHT;
    parameters.ColorBits = 32;
    parameters.WindowHandle = window ? reinterpret_cast<void*>(window->getNativeId()) : nullptr;
    video::IVideoDriver* driver = window ? video::createOpenGLDriver(parameters, nullptr) : nullptr;
    if (!driver)
    {
        state.SkipWithError("no OpenGL driver");
        // The window may be null here, which delete accepts.
        delete window;
        platform::releaseVideo();
        return;
    }
    drawSprites(state, driver);
    // Taken down in reverse order of creation, as the driver draws into the window.
    driver->release();
    delete window;
    platform::releaseVideo();
}

// The same frames through the Direct3D 9 driver on its software device, into memory (no window).
void BM_EngineDirect3D9(benchmark::State& state)
{
    // No window handle is set and no video subsystem acquired, so this run works without a
    // display.
    SVideoParameters parameters;
    parameters.DriverType = VIDEO_DRIVER_DIRECT3D9;
    parameters.Width = WIDTH;
    parameters.Height = HEIGHT;
    parameters.ColorBits = 32;
    video::IVideoDriver* driver = video::createDirect3D9Driver(parameters, nullptr);
    if (!driver)
    {
        state.SkipWithError("no Direct3D 9 driver");
        return;
    }
    drawSprites(state, driver);
    driver->release();
}

void BM_SdlRenderer(benchmark::State& state)
{
    if (!platform::acquireVideo())
    {
        state.SkipWithError("no display");
        return;
    }
    // Both hints must come first: SDL reads the driver hint when it creates the renderer and the
    // scale quality when it creates a texture.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    // Filtered as the engine's sprites are.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_Window* window = SDL_CreateWindow("sdl sprites", 0, 0, WIDTH, HEIGHT, SDL_WINDOW_OPENGL);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!renderer)
    {
        state.SkipWithError("no SDL renderer");
        if (window)
            SDL_DestroyWindow(window);
        platform::releaseVideo();
        return;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(renderer, &info);
    // The driver hint is only a preference, so the label records which back end SDL really chose.
    state.SetLabel(info.name);
    video::CSoftwareImage* atlas = makeAtlas();
    // ARGB8888 has the layout of the atlas's A8R8G8B8 pixels, so they are uploaded unconverted.
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, ATLAS, ATLAS);
    SDL_UpdateTexture(texture, nullptr, atlas->getData(), static_cast<int>(atlas->getPitch()));
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    atlas->release();
    const std::vector<SSprite> sprites = makeSprites(state.range(0));

    for (auto _ : state)
    {
        // SDL_RenderClear fills with the current draw colour; opaque black matches the clear of
        // the engine's runs.
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (const SSprite& s : sprites)
        {
            // SDL takes the source in pixels, not in fractions: cell 17 starts at (32, 64).
            const SDL_Rect source = {(s.cell % 8) * SPRITE, (s.cell / 8) * SPRITE, SPRITE, SPRITE};
            const SDL_FRect target = {s.x, s.y, static_cast<float>(SPRITE), static_cast<float>(SPRITE)};
            SDL_RenderCopyF(renderer, texture, &source, &target);
        }
        SDL_RenderPresent(renderer);
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    platform::releaseVideo();
}

} // namespace

// Real time is used because waiting for the driver or the graphics processor would not show in
// this thread's CPU time.
BENCHMARK(BM_EngineOpenGL)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EngineDirect3D9)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SdlRenderer)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
