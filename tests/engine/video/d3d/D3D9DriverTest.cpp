// The Direct3D 9 driver's set-up, frames, lost device and reset, features and render-state caching,
// on the software device with no window.

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "engine/video/QuadBatcher.h"
#include "tests/engine/video/d3d/D3D9TestSupport.h"
#include "tests/support/StdoutCapture.h"

using namespace krv;
using namespace krv::video;
using namespace krv::video::d3dtest;
using namespace krv::platform::d3d;
using scenes::BLUE;

using D3D9Driver = D3D9DriverTest;

// A software device without a window backs the fixture's driver, so the checks read the state left
// by set-up alone. Nothing is drawn here.
TEST_F(D3D9Driver, StartsInThreeDModeWithTheFixedShadersAndNoShaderVersions)
{
    EXPECT_EQ(m_driver->getDriverType(), EDT_DIRECT3D9);
    EXPECT_EQ(core::CStringW(m_driver->getName()), core::CStringW(u"Direct3D 9.0"));
    EXPECT_EQ(m_driver->getRenderMode(), ED3D_MODE_3D);
    EXPECT_EQ(m_driver->getRenderTargetSize(), core::CDimension2d(TARGET_SIZE, TARGET_SIZE));
    EXPECT_EQ(m_driver->getBackBufferFormat(), ECF_A8R8G8B8);
    // The driver is its own shader program factory, so both pointers must compare equal after the
    // cast to the interface.
    EXPECT_EQ(m_driver->getShaderProgramFactory(), static_cast<IShaderProgramFactory*>(m_driver));
    EXPECT_EQ(m_driver->getNativeHandles()->handles[1], m_driver->getDevice());
    // Types in this list have a shader, and its name must agree with the shared name table at the
    // same index. The type is streamed into the message because the loop would otherwise hide
    // which one failed.
    for (s32 type : {0, 1, 9, 10, 11, 12, 13, 14, 15, 16, 23, 24, 25, 26})
    {
        EXPECT_NE(m_driver->getMaterialShader(type), nullptr) << type;
        EXPECT_STREQ(m_driver->getMaterialShaderName(type), MATERIAL_TYPE_NAMES[type]);
    }
    // These types have no shader. The lookup answers null for them, so a caller has to check
    // before using the result.
    for (s32 type : {2, 8, 17, 22, 27, 28})
        EXPECT_EQ(m_driver->getMaterialShader(type), nullptr) << type;
    // Translucency belongs to the shader object: the sprite type counts as translucent, while the
    // alpha-reference type does not, although its name also begins with "TRANS".
    EXPECT_TRUE(m_driver->getMaterialShader(EMT_SPRITE_COLOR_MODULATE)->isTranslucent());
    EXPECT_FALSE(m_driver->getMaterialShader(EMT_TRANS_ALPHACH_REF)->isTranslucent());

    // The software device reports what it really does: fixed-function stages, mip filtering, no
    // shaders.
    for (s32 feature : std::initializer_list<s32>{EDF_RENDER_TO_TARGET, EDF_HARDWARE_TL, EDF_MULTITEXTURE,
                                                  EDF_BILINEAR_FILTER, EDF_MIP_MAP, EDF_TEXTURE_NSQUARE,
                                                  EDF_TEXTURE_NPOT, EDF_COLOR_MASK})
        EXPECT_TRUE(m_driver->hasFeature(feature)) << feature;
    // The last two entries test the lookup itself: -1 can never be a feature, and EDF_COUNT must
    // be answered with false as well.
    for (s32 feature :
         std::initializer_list<s32>{EDF_STENCIL_BUFFER, EDF_VERTEX_SHADER_1_1, EDF_PIXEL_SHADER_1_1, EDF_HLSL,
                                    EDF_ARB_GLSL, EDF_FRAMEBUFFER_OBJECT, EDF_COUNT, -1})
        EXPECT_FALSE(m_driver->hasFeature(feature)) << feature;
    // Switching a feature off overrides what the device can do: the same feature answered true in
    // the loop above and must now answer false.
    m_driver->setFeatureEnabled(EDF_TEXTURE_NPOT, false);
    EXPECT_FALSE(m_driver->hasFeature(EDF_TEXTURE_NPOT));
    EXPECT_TRUE(m_driver->getTextureFlag(ETF_CREATE_MIP_MAPS));
}

// Each case limits the software device in one way, creates a driver on it and checks three results
// together: whether creation succeeded, which message was logged, and which depth format and
// stencil state were settled on.
TEST_F(D3D9Driver, InitialisationFallsBackAsTheDeviceAllows)
{
    struct SCase
    {
        const char* name;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*configure)(SSoftDirect3D9Settings&);
        SVideoParameters parameters;
        bool created;
        const char* message; // expected in the log, or null
        // Compared only when a driver was created, so the failing cases carry D3DFMT_UNKNOWN as a
        // filler.
        D3DFORMAT depthFormat;
        // Expected both from hasStencilBuffer() and from the stencil feature, which must agree.
        bool stencil;
    };
    SVideoParameters stencil = parameters(true);
    SVideoParameters plain = parameters();
    SVideoParameters antialias = parameters();
    // More samples than the default settings accept, so the last case ends with the warning and a
    // working driver without antialiasing.
    antialias.AntiAlias = 20;
    // The first two rows show the order of choice. With D15S1 added to the default formats D24S8
    // still wins; with only D15S1 and D16 on offer D15S1 is taken, and a failing match test does
    // not cost it the stencil. In "no match" the same failing test makes the driver leave D24S8
    // for D32. In "stencil operations missing" the format stays D24S8 and only the stencil flag is
    // dropped.
    const SCase cases[] = {
        {"stencil", [](SSoftDirect3D9Settings& s) { s.depthFormats.push_back(D3DFMT_D15S1); }, stencil, true,
         nullptr, D3DFMT_D24S8, true},
        {"D15S1 only, no match test",
         [](SSoftDirect3D9Settings& s)
         {
             s.depthFormats = {D3DFMT_D15S1, D3DFMT_D16};
             s.depthStencilMatches = false;
         },
         stencil, true, nullptr, D3DFMT_D15S1, true},
        {"no stencil format", [](SSoftDirect3D9Settings& s) { s.depthFormats = {D3DFMT_D24X8}; }, stencil,
         true, "WRN: Device does not support stencilbuffer, disabling stencil buffer.", D3DFMT_D24X8, false},
        {"no match", [](SSoftDirect3D9Settings& s) { s.depthStencilMatches = false; }, stencil, true,
         "WRN: Depth-stencil format is not compatible with display format, disabling stencil buffer.",
         D3DFMT_D32, false},
        {"stencil operations missing", [](SSoftDirect3D9Settings& s) { s.stencilCaps = D3DSTENCILCAPS_KEEP; },
         stencil, true, "WRN: Device not able to use stencil buffer, disabling stencil buffer.", D3DFMT_D24S8,
         false},
        {"no depth format", [](SSoftDirect3D9Settings& s) { s.depthFormats.clear(); }, plain, false,
         "WRN: Device does not support required depth buffer.", D3DFMT_UNKNOWN, false},
        {"no hardware processing",
         [](SSoftDirect3D9Settings& s) { s.acceptedVertexProcessing = D3DCREATE_SOFTWARE_VERTEXPROCESSING; },
         plain, true, nullptr, D3DFMT_D32, false},
        {"no device", [](SSoftDirect3D9Settings& s) { s.acceptedVertexProcessing = 0; }, plain, false,
         "ERR: Was not able to create DIRECT3D9 device.", D3DFMT_UNKNOWN, false},
        {"no display mode", [](SSoftDirect3D9Settings& s) { s.displayModeFails = true; }, plain, false,
         "ERR: Could not get Adapter Display mode.", D3DFMT_UNKNOWN, false},
        {"antialias refused", [](SSoftDirect3D9Settings&) {}, antialias, true,
         "WRN: Anti aliasing disabled because hardware/driver lacks necessary caps.", D3DFMT_D32, false},
    };
    for (const SCase& c : cases)
    {
        // Start from the defaults again, or the limits of one case would carry over into the next.
        softDirect3D9Settings() = SSoftDirect3D9Settings();
        // The settings must be in place before makeDriver(), because they decide how creation
        // goes.
        c.configure(softDirect3D9Settings());
        // Capturing starts before the driver is made, since the messages are written during
        // creation.
        test::CStdoutCapture capture;
        CD3D9Driver* driver = makeDriver(c.parameters);
        const std::string log = capture.text();
        // Creation reports failure by a null driver, so everything that reads the driver below
        // stands behind a check.
        EXPECT_EQ(driver != nullptr, c.created) << c.name;
        if (c.message)
            EXPECT_TRUE(contains(log, c.message)) << c.name << "\n" << log;
        if (driver)
        {
            EXPECT_EQ(driver->getPresentParameters().AutoDepthStencilFormat, c.depthFormat) << c.name;
            EXPECT_EQ(driver->hasStencilBuffer(), c.stencil) << c.name;
            EXPECT_EQ(driver->hasFeature(EDF_STENCIL_BUFFER), c.stencil) << c.name;
            driver->release();
        }
        // A case without a message also promises silence: a driver created with no fallback worth
        // reporting must not log a warning.
        if (!c.message && driver)
            EXPECT_FALSE(contains(log, "WRN: ")) << c.name << "\n" << log;
    }
    // The fixture's own driver was not asked for antialiasing and reports 0 samples.
    if (m_driver)
        EXPECT_EQ(m_driver->getAntiAlias(), 0);
}

// A request above what the device accepts is lowered, not refused: 20 samples are wanted, the
// device takes at most 4, and the driver ends with 4.
TEST_F(D3D9Driver, AntialiasingTriesFromSixteenDown)
{
    softDirect3D9Settings().maxSamples = 4;
    SVideoParameters wanted = parameters();
    wanted.AntiAlias = 20;
    CD3D9Driver* driver = makeDriver(wanted);
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->getAntiAlias(), 4);
    // The multisample types of Direct3D 9 have the sample count as their value, so 4 samples can
    // be cast directly.
    EXPECT_EQ(driver->getPresentParameters().MultiSampleType, static_cast<D3DMULTISAMPLE_TYPE>(4));
    EXPECT_EQ(driver->getPresentParameters().MultiSampleQuality, 0u);
    driver->release();
}

// Each row is a full-screen driver on an adapter with its own vendor number. Of the three colour
// depths tried, only 32 bits gives the 32-bit back buffer; 16 and 24 both end as R5G6B5.
TEST_F(D3D9Driver, FullScreenDepthsAndVendors)
{
    struct SCase
    {
        s32 bits;
        DWORD vendor;
        // What the device answers when asked about alpha to coverage. It is an input of the case,
        // while the field "coverage" is the expected result.
        bool acceptsCoverage;
        D3DFORMAT backBuffer;
        const char* vendorName;
        bool coverage;
    };
    // The device's answer decides only for some vendors. For 4318 the result follows it, false
    // then true. For 4098 coverage is usable though the device said no, and for 32902 it is not
    // usable though the device said yes.
    const SCase cases[] = {
        {32, 4318, false, D3DFMT_X8R8G8B8, "NVIDIA Corporation", false},
        {32, 4318, true, D3DFMT_X8R8G8B8, "NVIDIA Corporation", true},
        {16, 4098, false, D3DFMT_R5G6B5, "ATI Technologies Inc.", true},
        {24, 32902, true, D3DFMT_R5G6B5, "Intel Corporation", false},
        {32, 77, false, D3DFMT_X8R8G8B8, "Unknown VendorId: 77", false},
    };
    for (const SCase& c : cases)
    {
        softDirect3D9Settings() = SSoftDirect3D9Settings();
        softDirect3D9Settings().vendorId = c.vendor;
        softDirect3D9Settings().acceptsAlphaToCoverage = c.acceptsCoverage;
        SVideoParameters fullscreen = parameters();
        fullscreen.Fullscreen = 1;
        fullscreen.ColorBits = c.bits;
        CD3D9Driver* driver = makeDriver(fullscreen);
        // An assertion, because the lines below dereference the driver.
        ASSERT_NE(driver, nullptr);
        EXPECT_EQ(driver->getPresentParameters().BackBufferFormat, c.backBuffer) << c.bits;
        EXPECT_EQ(driver->getPresentParameters().Windowed, 0);
        // The engine has one 32-bit name here: a back buffer of X8R8G8B8 is reported as
        // ECF_A8R8G8B8, although the device format has no alpha.
        EXPECT_EQ(driver->getBackBufferFormat(), c.backBuffer == D3DFMT_R5G6B5 ? ECF_R5G6B5 : ECF_A8R8G8B8);
        EXPECT_EQ(driver->getVendorInfo(), core::CString(c.vendorName));
        EXPECT_EQ(driver->isAlphaToCoverageUsable(), c.coverage) << c.vendor;
        driver->release();
    }
}

// The test follows one driver through a drawn frame, the loss during present, a skipped frame, and
// the frame that resets the device. The order matters, since each step relies on the device state
// left by the one before.
TEST_F(D3D9Driver, ALostDeviceSkipsFramesUntilItCanBeResetThenRestoresTheDriversState)
{
    content::CTextureContent* stripes = makeTextureContent(addStripesTexture());
    const SRenderMaterial sprite = scenes::spriteMaterial(EMT_SPRITE_COLOR_MODULATE, stripes);
    // Fog and ambient light are set once, before the loss. If they are on the device at the end,
    // the driver must have kept them and sent them again.
    m_driver->setFog(core::CColor(0xFF102030u), true, 5.0f, 50.0f, 0.1f, false, false);
    m_driver->setAmbientLight(core::CColorf(1.0f, 0.0f, 0.0f, 1.0f));
    auto drawFrame = [&]()
    {
        // A skipped frame returns before the batcher is touched, so no geometry is queued outside
        // a scene.
        if (!m_driver->beginScene(true, true, BLUE, nullptr, nullptr))
            return false;
        CQuadBatcher* batcher = m_driver->getQuadBatcher();
        batcher->begin();
        scenes::addSprite(batcher, sprite, 4.0f, 4.0f, 12.0f, 4.0f, 0xFFFFFFFFu);
        batcher->end();
        return m_driver->endScene();
    };
    ASSERT_TRUE(drawFrame());
    EXPECT_FALSE(m_driver->wasReset());
    // The mask drops the top byte, so only red, green and blue are compared.
    EXPECT_EQ(device()->getBackBufferPixel(13, 5) & 0xFFFFFF, 0x4040FFu);

    // Lost while presenting; the first look at the device still finds it lost, so the frame is
    // skipped (after the 100 ms wait and a second look).
    ASSERT_TRUE(m_driver->beginScene(true, true, BLUE, nullptr, nullptr));
    // With 2 the next beginScene() still fails without a reset, and the one after that finds the
    // device ready for it.
    device()->loseDevice(2);
    {
        test::CStdoutCapture capture;
        // The loss shows up as a failed present, so it is endScene() that returns false and sets
        // the lost flag.
        EXPECT_FALSE(m_driver->endScene());
        EXPECT_TRUE(contains(capture.text(), "WRN: Present failed: DIRECT3D9 device lost."));
    }
    EXPECT_TRUE(m_driver->isDeviceLost());
    EXPECT_FALSE(m_driver->beginScene(true, true, BLUE, nullptr, nullptr));
    // The skipped frame must not have tried a reset while the device was still lost.
    EXPECT_EQ(device()->getResetCount(), 0u);

    // Now it can be reset: the next frame resets it and draws as before.
    {
        test::CStdoutCapture capture;
        // The reset happens inside beginScene(), so the caller only sees a normal frame that
        // succeeds.
        ASSERT_TRUE(drawFrame());
        EXPECT_TRUE(contains(capture.text(), "INF: Resetting D3D9 device."));
    }
    EXPECT_EQ(device()->getResetCount(), 1u);
    EXPECT_FALSE(m_driver->isDeviceLost());
    EXPECT_EQ(device()->getBackBufferPixel(13, 5) & 0xFFFFFF, 0x4040FFu);
    EXPECT_EQ(device()->getBackBufferPixel(5, 5) & 0xFFFFFF, 0xFF0000u);
    // The fog and the ambient light are on the device again, the texture is bound again.
    DWORD value = 0;
    // The values are read from the device, not from the driver, because a reset returns render
    // states to their defaults and a stale cache in the driver would hide that. The ambient colour
    // (1, 0, 0, 1) becomes 0xFFFF0000 as ARGB.
    device()->GetRenderState(D3DRS_FOGCOLOR, &value);
    EXPECT_EQ(value, 0xFF102030u);
    device()->GetRenderState(D3DRS_AMBIENT, &value);
    EXPECT_EQ(value, 0xFFFF0000u);
    EXPECT_NE(device()->getTexture(0), nullptr);
}

// One driver goes through all the codes in turn, so a failed reset must leave it able to try
// again.
TEST_F(D3D9Driver, ResetFailuresAreLoggedByTheirCode)
{
    struct SCase
    {
        HRESULT code;
        const char* message;
    };
    const SCase cases[] = {
        {D3DERR_OUTOFVIDEOMEMORY, "WRN: Resetting failed due to out of memory."},
        {D3DERR_DRIVERINTERNALERROR, "WRN: Resetting failed due to internal error."},
        {D3DERR_DEVICELOST, "WRN: Resetting failed due to device lost."},
        {D3DERR_DEVICENOTRESET, "WRN: Resetting failed due to not reset."},
        {D3DERR_INVALIDCALL, "WRN: Resetting failed due to invalid call."},
        {D3DERR_DEVICEREMOVED, "WRN: Resetting failed due to device removed."},
        {E_FAIL, "WRN: Resetting failed due to unknown reason: -2147467259"},
    };
    for (const SCase& c : cases)
    {
        // The failure applies to the next reset only and has to be set again for each code.
        device()->failNextReset(c.code);
        test::CStdoutCapture capture;
        EXPECT_FALSE(m_driver->resetDevice());
        EXPECT_TRUE(contains(capture.text(), c.message)) << c.message;
        // The reset flag is up even though the reset failed, so it tells of an attempt and not of
        // success; isDeviceLost() gives the outcome.
        EXPECT_TRUE(m_driver->wasReset());
    }
    EXPECT_TRUE(m_driver->isDeviceLost());
    // A resize resets with the new size.
    m_driver->onScreenResize(core::CDimension2d(32, 16));
    // The resize performs a reset that succeeds, which clears the lost state left by the failures
    // above.
    EXPECT_FALSE(m_driver->isDeviceLost());
    EXPECT_EQ(device()->getPresentParameters().BackBufferWidth, 32u);
    EXPECT_EQ(device()->getPresentParameters().BackBufferHeight, 16u);
    EXPECT_EQ(m_driver->getRenderTargetSize(), core::CDimension2d(32, 16));
}

// The software device counts the state calls it receives, which makes the driver's caching
// measurable: equal materials must cost no calls, and a single change exactly one.
TEST_F(D3D9Driver, MaterialStatesReachTheDeviceOnlyWhenTheyChange)
{
    content::CTextureContent* stripes = makeTextureContent(addStripesTexture());
    SRenderMaterial material = scenes::spriteMaterial(EMT_SPRITE_COLOR_MODULATE, stripes);
    m_driver->setMaterial(material);
    ASSERT_TRUE(m_driver->begin2DMode());
    // The baseline is taken after material and 2D mode have both been applied once, so the
    // first-time states are not counted.
    const std::uint64_t settled = device()->getStateCallCount();
    m_driver->setMaterial(material);
    ASSERT_TRUE(m_driver->begin2DMode());
    EXPECT_EQ(device()->getStateCallCount(), settled);

    // Only the changed sampler state is sent.
    material.layers[0].lodBias = 4;
    // Each change is followed by begin2DMode() before the device is read, so that the material has
    // been applied by then.
    m_driver->setMaterial(material);
    m_driver->begin2DMode();
    EXPECT_EQ(device()->getStateCallCount(), settled + 1);
    // The device stores this state as the bit pattern of a float in a DWORD, so the bytes are
    // copied back instead of converting the number. A record value of 4 arrives as 0.5, an eighth
    // for each unit.
    DWORD bias = device()->getSamplerState(0, D3DSAMP_MIPMAPLODBIAS);
    f32 value = 0.0f;
    std::memcpy(&value, &bias, sizeof value);
    EXPECT_EQ(value, 0.5f);

    // Depth comparison 0 turns the test off; 8 and above leave the depth states as they were.
    material.depthTest = 3;
    m_driver->setMaterial(material);
    m_driver->begin2DMode();
    DWORD z = 0;
    device()->GetRenderState(D3DRS_ZFUNC, &z);
    // The record has its own numbering: its 3 becomes D3DCMP_LESS, whose value in Direct3D 9 is 2,
    // so the number cannot be passed through.
    EXPECT_EQ(z, static_cast<DWORD>(D3DCMP_LESS));
    material.depthTest = 0;
    m_driver->setMaterial(material);
    m_driver->begin2DMode();
    device()->GetRenderState(D3DRS_ZENABLE, &z);
    EXPECT_EQ(z, D3DZB_FALSE);
    // With 9 the device keeps what earlier steps left: the test still off from 0, and the
    // comparison still LESS from 3.
    material.depthTest = 9;
    m_driver->setMaterial(material);
    m_driver->begin2DMode();
    device()->GetRenderState(D3DRS_ZENABLE, &z);
    EXPECT_EQ(z, D3DZB_FALSE);
    device()->GetRenderState(D3DRS_ZFUNC, &z);
    EXPECT_EQ(z, static_cast<DWORD>(D3DCMP_LESS));

    // A transparent type keeps depth writing off whatever its record says; sprites do not.
    device()->GetRenderState(D3DRS_ZWRITEENABLE, &z);
    // The material is still the sprite type here, which gives the value to compare with before the
    // type changes.
    EXPECT_EQ(z, 1u);
    material.type = EMT_TRANS_VERTEX_ALPHA;
    m_driver->setMaterial(material);
    m_driver->begin2DMode();
    device()->GetRenderState(D3DRS_ZWRITEENABLE, &z);
    EXPECT_EQ(z, 0u);
    // Transparent, then solid: the solid material writes depth again.
    material.type = EMT_SOLID;
    m_driver->setMaterial(material);
    m_driver->begin2DMode();
    device()->GetRenderState(D3DRS_ZWRITEENABLE, &z);
    EXPECT_EQ(z, 1u);
}

// The shared helper gets both the driver and the device, so that what the driver sets can be
// compared with what has arrived.
TEST_F(D3D9Driver, DepthWritingComesBackAfterEveryTransparentType)
{
    checkDepthWritingAfterTransparentTypes(m_driver, device());
}

// Binding is checked on both sides, the driver's record of bound textures and the device's own
// stages, because the two must not drift apart.
TEST_F(D3D9Driver, TexturesOfOtherDriversAreRefusedAndAGoneTextureIsUnbound)
{
    // One image feeds both textures. The test holds its reference until addTexture() has returned.
    auto* image = new CSoftwareImage(content::SContentKey(), ECF_A8R8G8B8, core::CDimension2d(2, 2));
    CNullTexture foreign(image, nullptr);
    {
        test::CStdoutCapture capture;
        EXPECT_FALSE(m_driver->bindTexture(0, &foreign));
        EXPECT_TRUE(
            contains(capture.text(), "ERR: Fatal Error: Tried to set a texture not owned by this driver."));
    }
    // A refused texture leaves the stage empty.
    EXPECT_EQ(m_driver->getBoundTexture(0), nullptr);
    ITexture* texture = m_driver->addTexture(image);
    image->release();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getDriverType(), EDT_DIRECT3D9);
    EXPECT_EQ(texture->getSize(), core::CDimension2d(2, 2));
    EXPECT_TRUE(m_driver->bindTexture(1, texture));
    EXPECT_NE(device()->getTexture(1), nullptr);
    // The texture is released while still bound to stage 1. The driver must clear its record and
    // the device's stage, or both would keep pointing at a texture that is gone. The pointer is
    // not used after this.
    texture->release();
    EXPECT_EQ(m_driver->getBoundTexture(1), nullptr);
    EXPECT_EQ(device()->getTexture(1), nullptr);
}

// Values from outside are cut to what the target and the device allow before they arrive there;
// each block reads back both ends where it can.
TEST_F(D3D9Driver, ViewportLightsAndClipPlanesWithinTheDevicesLimits)
{
    {
        test::CStdoutCapture capture;
        // This rectangle lies wholly to the left of the target. Cutting it leaves no width, so x1
        // equals x2 while the height of 10 survives, and setting it is reported as failed.
        m_driver->setViewport(core::CRect<s32>(-20, 0, -10, 10));
        EXPECT_TRUE(contains(capture.text(), "WRN: Failed setting the viewport."));
    }
    EXPECT_EQ(m_driver->getViewport().x1, m_driver->getViewport().x2);
    EXPECT_EQ(m_driver->getViewport().y2, 10);
    // Partly outside: the left edge -5 becomes 0, and right and bottom stop at the target size, so
    // the height is the target size less the top edge of 10.
    m_driver->setViewport(core::CRect<s32>(-5, 10, 100, 200));
    EXPECT_EQ(m_driver->getViewport(), core::CRect<s32>(0, 10, TARGET_SIZE, TARGET_SIZE));
    EXPECT_EQ(device()->getViewport().Y, 10u);
    EXPECT_EQ(device()->getViewport().Height, static_cast<DWORD>(TARGET_SIZE - 10));

    SLight light;
    light.unused1 = INFINITY; // the radius
    // Half the cone's angle, in degrees. The device wants the full angle in radians: 30 * 2 *
    // 0.0174532924 is about 1.0472.
    light.outerCone = 30.0f;
    const s32 index = m_driver->addLight(light);
    EXPECT_EQ(index, 0);
    ASSERT_NE(device()->getLight(0), nullptr);
    // An infinite radius is cut to the square root of FLT_MAX, the largest range Direct3D 9 allows
    // for a light.
    EXPECT_EQ(device()->getLight(0)->Range, std::sqrt(FLT_MAX));
    EXPECT_FLOAT_EQ(device()->getLight(0)->Phi, 30.0f * 2.0f * 0.0174532924f);
    // Adding a light also switches it on.
    EXPECT_TRUE(device()->isLightEnabled(0));
    m_driver->setLightEnabled(0, false);
    EXPECT_FALSE(device()->isLightEnabled(0));
    m_driver->setLightEnabled(0, true);
    // The light is switched on again first, so clearing has something to switch off on the device.
    m_driver->clearLights();
    EXPECT_FALSE(device()->isLightEnabled(0));
    EXPECT_EQ(m_driver->getLightCount(), 0u);
    EXPECT_EQ(m_driver->getMaxLights(), CSoftDevice9::MAX_LIGHTS);

    SPlane plane;
    EXPECT_TRUE(m_driver->setClipPlane(0, plane, true));
    DWORD bits = 0;
    device()->GetRenderState(D3DRS_CLIPPLANEENABLE, &bits);
    // The state is a bit mask with one bit for each plane, so plane 0 alone gives 1.
    EXPECT_EQ(bits, 1u);
    m_driver->setClipPlaneEnabled(0, false);
    device()->GetRenderState(D3DRS_CLIPPLANEENABLE, &bits);
    EXPECT_EQ(bits, 0u);
    // Indices start at 0, so the limit itself is the first index that is refused.
    EXPECT_FALSE(m_driver->setClipPlane(CSoftDevice9::MAX_CLIP_PLANES, plane, true));
    // The negative edges are cut to 0, while the bottom edge inside the target stays 12.
    m_driver->setScissorRect(core::CRect<s32>(-4, -4, 10, 12));
    EXPECT_EQ(device()->getScissorRect().left, 0);
    EXPECT_EQ(device()->getScissorRect().bottom, 12);
}
