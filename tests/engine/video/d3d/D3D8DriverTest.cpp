// The Direct3D 8 driver's set-up, frames with the vertical-blank wait, lost device and reset,
// features and what it does differently from the Direct3D 9 driver, on the software device.

#include <chrono>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "engine/video/QuadBatcher.h"
#include "tests/engine/video/d3d/D3D8TestSupport.h"
#include "tests/support/StdoutCapture.h"

using namespace krv;
using namespace krv::video;
using namespace krv::video::d3dtest;
using namespace krv::platform::d3d8;
using platform::d3d::softDirect3D9Settings;
using platform::d3d::SSoftDirect3D9Settings;
using scenes::BLUE;

using D3D8Driver = D3D8DriverTest;

TEST_F(D3D8Driver, StartsInThreeDModeWithTheFixedShadersAndWithoutWhatDirect3D8Lacks)
{
    EXPECT_EQ(m_driver->getDriverType(), EDT_DIRECT3D8);
    EXPECT_EQ(core::CStringW(m_driver->getName()), core::CStringW(u"Direct3D 8.1"));
    EXPECT_EQ(m_driver->getRenderMode(), ED3D_MODE_3D);
    EXPECT_EQ(m_driver->getRenderTargetSize(), core::CDimension2d(TARGET_SIZE, TARGET_SIZE));
    // Code outside the driver reaches the device through this array, so its place at index 1 has
    // to stay.
    EXPECT_EQ(m_driver->getNativeHandles()->handles[1], m_driver->getDevice());
    for (s32 type : {0, 1, 9, 10, 11, 12, 13, 14, 15, 16, 23, 24, 25, 26})
        EXPECT_NE(m_driver->getMaterialShader(type), nullptr) << type;
    // The core's answers where this driver has none of its own.
    EXPECT_EQ(m_driver->getBackBufferFormat(), ECF_R5G6B5);
    EXPECT_EQ(m_driver->getVendorInfo(), core::CString("Not available on this driver."));
    // Render targets always, high-level shaders never.
    EXPECT_TRUE(m_driver->hasFeature(EDF_RENDER_TO_TARGET));
    EXPECT_TRUE(m_driver->hasFeature(EDF_MIP_MAP));
    EXPECT_FALSE(m_driver->hasFeature(EDF_HLSL));
    EXPECT_FALSE(m_driver->hasFeature(EDF_VERTEX_SHADER_1_1));
    // The vertex format of type 0 and the anisotropy limit on every stage.
    EXPECT_EQ(device()->getVertexShader(), 0x142u);
    // The smaller of the device's limit and 16: a limit of 4 gives 4, a limit of 32 gives 16.
    const DWORD anisotropy = m_driver->getCaps().MaxAnisotropy < 16 ? m_driver->getCaps().MaxAnisotropy : 16;
    for (DWORD stage = 0; stage < 4; ++stage)
        EXPECT_EQ(device()->getTextureStageState(stage, D3DTSS_MAXANISOTROPY), anisotropy) << stage;
    // Named shader constants need high-level shaders.
    test::CStdoutCapture capture;
    // The capture already runs at this point, because the calls themselves only return false; the
    // reason for the refusal goes to the log.
    const f32 values[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    EXPECT_FALSE(m_driver->setVertexShaderConstant("tint", values, 4));
    EXPECT_FALSE(m_driver->setPixelShaderConstant("tint", values, 4));
    EXPECT_TRUE(contains(capture.text(), "INF: Cannot set constant, no HLSL supported in D3D8"));
}

TEST_F(D3D8Driver, InitialisationFallsBackAsTheDeviceAllows)
{
    struct SCase
    {
        const char* name;
        // The lambdas in the table capture nothing, so they convert to a plain function pointer.
        // Each changes the software device's shared settings before the driver is made.
        void (*configure)(SSoftDirect3D9Settings&);
        u8 antiAlias;
        bool created;
        const char* message; // expected in the log, or null for no warning at all
        // The sample count expected in the present parameters, where 0 stands for no
        // multisampling. It is read only if a driver was created.
        DWORD samples;
    };
    // The table separates what the driver can do without from what it can't. Refused antialiasing
    // costs a warning, a request for 20 samples settles quietly on the 4 the device has, and
    // missing hardware vertex processing is replaced by software processing. Without a depth
    // format, a display mode or any accepted way of processing vertices, no driver is made.
    const SCase cases[] = {
        // One sample is no antialiasing: nothing is tried and nothing logged.
        {"antialias 1", [](SSoftDirect3D9Settings&) {}, 1, true, nullptr, 0},
        {"antialias 2 refused", [](SSoftDirect3D9Settings&) {}, 2, true,
         "WRN: Anti aliasing disabled because hardware/driver lacks necessary caps.", 0},
        {"antialias 20 down to 4", [](SSoftDirect3D9Settings& s) { s.maxSamples = 4; }, 20, true, nullptr, 4},
        {"no depth format", [](SSoftDirect3D9Settings& s) { s.depthFormats.clear(); }, 0, false,
         "WRN: Device does not support required depth buffer.", 0},
        {"no hardware processing",
         [](SSoftDirect3D9Settings& s)
         { s.acceptedVertexProcessing = platform::d3d::D3DCREATE_SOFTWARE_VERTEXPROCESSING; },
         0, true, nullptr, 0},
        {"no device", [](SSoftDirect3D9Settings& s) { s.acceptedVertexProcessing = 0; }, 0, false,
         "ERR: Was not able to create Direct3D8 device.", 0},
        {"no display mode", [](SSoftDirect3D9Settings& s) { s.displayModeFails = true; }, 0, false,
         "ERR: Error: Could not get Adapter Display mode.", 0},
    };
    for (const SCase& c : cases)
    {
        // The settings are shared by all devices, so each case starts by undoing the one before;
        // otherwise the emptied depth formats, for instance, would make the later cases fail for
        // the wrong reason.
        resetSettings();
        c.configure(softDirect3D9Settings());
        SVideoParameters wanted = parameters();
        wanted.AntiAlias = c.antiAlias;
        test::CStdoutCapture capture;
        CD3D8Driver* driver = makeDriver(wanted);
        // The log is read right after the creation, so it holds the messages of this one attempt
        // and nothing from the release further down.
        const std::string log = capture.text();
        EXPECT_EQ(driver != nullptr, c.created) << c.name;
        if (c.message)
            EXPECT_TRUE(contains(log, c.message)) << c.name << "\n" << log;
        else
            EXPECT_FALSE(contains(log, "WRN: ")) << c.name << "\n" << log;
        // A failed creation returns null, which several cases expect, so there is nothing to
        // inspect or release then.
        if (driver)
        {
            EXPECT_EQ(static_cast<DWORD>(driver->getPresentParameters().MultiSampleType), c.samples)
                << c.name;
            driver->release();
        }
    }
}

TEST_F(D3D8Driver, FullScreenAndWindowedVerticalSync)
{
    struct SCase
    {
        s32 fullscreen;
        s32 bits;
        D3DFORMAT backBuffer;
        UINT interval;
        // Whether the driver itself has to wait for the vertical blank before presenting.
        bool windowedWait;
    };
    // Full screen leaves the waiting to the device through the presentation interval. Direct3D 8
    // wants that interval left at 0 in a window, so there the driver waits by itself. The 16-bit
    // case shows that the colour depth picks the back buffer format in full screen.
    const SCase cases[] = {
        {1, 32, platform::d3d::D3DFMT_X8R8G8B8, platform::d3d::D3DPRESENT_INTERVAL_ONE, false},
        {1, 16, platform::d3d::D3DFMT_R5G6B5, platform::d3d::D3DPRESENT_INTERVAL_ONE, false},
        {0, 32, platform::d3d::D3DFMT_X8R8G8B8, 0, true},
    };
    for (const SCase& c : cases)
    {
        SVideoParameters wanted = parameters();
        wanted.Fullscreen = c.fullscreen;
        wanted.ColorBits = c.bits;
        wanted.VSync = 1;
        CD3D8Driver* driver = makeDriver(wanted);
        ASSERT_NE(driver, nullptr);
        EXPECT_EQ(driver->getPresentParameters().BackBufferFormat, c.backBuffer);
        EXPECT_EQ(driver->getPresentParameters().Windowed, c.fullscreen ? 0 : 1);
        EXPECT_EQ(driver->getPresentParameters().FullScreen_PresentationInterval, c.interval);
        EXPECT_EQ(driver->waitsForVerticalBlank(), c.windowedWait);
        driver->release();
    }
}

TEST_F(D3D8Driver, TheVerticalBlankWaitEndsWithoutScanLineStatusOrBlank)
{
    struct SCase
    {
        const char* name;
        bool readsScanLine;
        bool vblankNeverComes;
        bool statusFails;
    };
    // Four ways the wait can go: the blank is there, the scan line can't be read, the status call
    // fails, or the blank never comes. Only the last may use up the time limit.
    const SCase cases[] = {
        {"blank at once", true, false, false},
        // A device that cannot read the scan line presents without waiting.
        {"no scan line", false, true, false},
        {"status unreadable", true, true, true},
        // A blank that never comes holds the frame no longer than the limit.
        {"blank never comes", true, true, false},
    };
    for (const SCase& c : cases)
    {
        resetSettings();
        // All three switches are set in every case, so none keeps its value from the case before.
        softDirect3D8Settings().readsScanLine = c.readsScanLine;
        softDirect3D8Settings().vblankNeverComes = c.vblankNeverComes;
        softDirect3D8Settings().rasterStatusFails = c.statusFails;
        SVideoParameters wanted = parameters();
        wanted.VSync = 1;
        CD3D8Driver* driver = makeDriver(wanted);
        ASSERT_NE(driver, nullptr);
        auto* soft = static_cast<CSoftDevice8*>(driver->getDevice());
        // Taken before the frame, so the check below counts this frame's present alone. The frame
        // must be shown exactly once however the wait ended.
        const UINT presents = soft->getInner()->getPresentCount();
        ASSERT_TRUE(driver->beginScene(true, true, BLUE, nullptr, nullptr));
        // Started after beginScene, so only endScene is timed, which is where the driver waits and
        // presents.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(driver->endScene()) << c.name;
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                .count();
        EXPECT_EQ(soft->getInner()->getPresentCount(), presents + 1) << c.name;
        // The extra 500 ms leave room for a busy machine, as the thread may be resumed late after
        // the limit has passed.
        EXPECT_LT(waited, CD3D8Driver::VBLANK_WAIT_LIMIT_MS + 500) << c.name;
        // True for the first three cases, which have a reason to stop early and so must stay below
        // the limit itself. Only the blank that never comes is left to the looser check above.
        if (!c.vblankNeverComes || !c.readsScanLine || c.statusFails)
        {
            EXPECT_LT(waited, CD3D8Driver::VBLANK_WAIT_LIMIT_MS) << c.name;
        }
        driver->release();
    }
}

TEST_F(D3D8Driver, ALostDeviceComesBackThroughAResetWithTheDriversState)
{
    content::CTextureContent* stripes = makeTextureContent(addStripesTexture());
    const SRenderMaterial sprite = scenes::spriteMaterial(EMT_SPRITE_COLOR_MODULATE, stripes);
    // Set once, before the device is lost, and not repeated later. The fog colour read back after
    // the reset can therefore come only from what the driver remembered.
    m_driver->setFog(core::CColor(0xFF102030u), true, 5.0f, 50.0f, 0.1f, false, false);
    // Draws one whole frame and tells whether it was shown. If beginScene refuses, endScene must
    // not be called, so it returns at once.
    auto drawFrame = [&]()
    {
        if (!m_driver->beginScene(true, true, BLUE, nullptr, nullptr))
            return false;
        CQuadBatcher* batcher = m_driver->getQuadBatcher();
        batcher->begin();
        scenes::addSprite(batcher, sprite, 4.0f, 4.0f, 12.0f, 4.0f, 0xFFFFFFFFu);
        batcher->end();
        return m_driver->endScene();
    };
    ASSERT_TRUE(drawFrame());
    ASSERT_TRUE(m_driver->beginScene(true, true, BLUE, nullptr, nullptr));
    // The device is lost between beginScene and endScene, so the scene has started normally and it
    // is endScene that discovers the loss, logs it and returns false.
    inner()->loseDevice(2);
    {
        test::CStdoutCapture capture;
        EXPECT_FALSE(m_driver->endScene());
        EXPECT_TRUE(contains(capture.text(), "WRN: DIRECT3D8 device lost."));
    }
    EXPECT_TRUE(m_driver->isDeviceLost());
    // The device isn't ready to be reset yet, so the frame is refused and the driver stays in the
    // lost state. The next frame succeeds without the test asking for a reset: the driver does it
    // on its own.
    EXPECT_FALSE(m_driver->beginScene(true, true, BLUE, nullptr, nullptr));
    {
        test::CStdoutCapture capture;
        ASSERT_TRUE(drawFrame());
        EXPECT_TRUE(contains(capture.text(), "INF: Resetting D3D8 device."));
    }
    EXPECT_FALSE(m_driver->isDeviceLost());
    // The two pixels lie on differently coloured stripes of the sprite, so the texture's contents
    // must be usable again after the reset and not merely its size.
    EXPECT_EQ(inner()->getBackBufferPixel(5, 5) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(inner()->getBackBufferPixel(13, 5) & 0xFFFFFF, 0x4040FFu);
    EXPECT_EQ(device()->getVertexShader(), 0x142u);
    // Starts at a value other than the expected colour, so a read that fails can't pass as a
    // match.
    DWORD value = 0;
    device()->GetRenderState(platform::d3d::D3DRS_FOGCOLOR, &value);
    EXPECT_EQ(value, 0xFF102030u);

    // Failed resets by their code.
    const std::pair<HRESULT, const char*> failures[] = {
        {platform::d3d::D3DERR_DEVICELOST, "WRN: Resetting failed due to device lost."},
        {platform::d3d::E_FAIL, "WRN: Resetting failed."},
    };
    for (const auto& [code, message] : failures)
    {
        // Arms a failure for one reset only, so it is set again for each code. The resize further
        // down isn't armed and can succeed.
        inner()->failNextReset(code);
        test::CStdoutCapture capture;
        EXPECT_FALSE(m_driver->resetDevice());
        EXPECT_TRUE(contains(capture.text(), message)) << message;
    }
    EXPECT_TRUE(m_driver->isDeviceLost());
    // A resize resets with the new size: the back buffer is the screen's.
    m_driver->onScreenResize(core::CDimension2d(32, 16));
    EXPECT_FALSE(m_driver->isDeviceLost());
    EXPECT_EQ(m_driver->getPresentParameters().BackBufferWidth, 32u);
    EXPECT_EQ(m_driver->getPresentParameters().BackBufferHeight, 16u);
    EXPECT_EQ(m_driver->getScreenSize(), core::CDimension2d(32, 16));
    EXPECT_EQ(m_driver->getRenderTargetSize(), core::CDimension2d(32, 16));
    platform::d3d::IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(inner()->GetBackBuffer(0, 0, platform::d3d::D3DBACKBUFFER_TYPE_MONO, &back),
              platform::d3d::D3D_OK);
    platform::d3d::D3DSURFACE_DESC description = {};
    back->GetDesc(&description);
    // GetBackBuffer handed out a reference, which has to be given back: Direct3D 9 refuses a reset
    // while one is held on the back buffer. The description is a copy and stays valid afterwards.
    back->Release();
    EXPECT_EQ(description.Width, 32u);
    EXPECT_EQ(description.Height, 16u);
}

TEST_F(D3D8Driver, DepthWritingComesBackAfterEveryTransparentType)
{
    checkDepthWritingAfterTransparentTypes(m_driver, inner());
}

TEST_F(D3D8Driver, TexturesAndTargetsOfOtherDriversAreRefused)
{
    SVideoParameters otherParameters = parameters();
    otherParameters.DriverType = VIDEO_DRIVER_DIRECT3D9;
    // A real second driver is needed here, because the refusal depends on which driver a texture
    // belongs to and not on the texture being damaged or null.
    IVideoDriver* other = createDirect3D9Driver(otherParameters, nullptr);
    ASSERT_NE(other, nullptr);
    ITexture* foreign = scenes::addStripesTexture(other);
    ITexture* foreignTarget = other->addRenderTarget(core::CDimension2d(8, 8), ECF_A8R8G8B8);
    {
        test::CStdoutCapture capture;
        EXPECT_FALSE(m_driver->bindTexture(0, foreign));
        EXPECT_FALSE(m_driver->setRenderTarget(foreignTarget, false, false, core::CColor(0u)));
        EXPECT_TRUE(
            contains(capture.text(), "ERR: Fatal Error: Tried to set a texture not owned by this driver."));
    }
    // A refused texture must leave the stage as it was, which here is empty, rather than half
    // bound.
    EXPECT_EQ(m_driver->getBoundTexture(0), nullptr);
    // Both textures are released before the driver that created them.
    foreign->release();
    foreignTarget->release();
    other->release();
}
