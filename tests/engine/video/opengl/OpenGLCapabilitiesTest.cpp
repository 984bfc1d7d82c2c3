/*
 * Checks how text and numbers reported by OpenGL become decisions the driver can act on, with no
 * window or context opened here. The parsers turn plain strings into a version number or an array
 * of flags, and the capability record answers feature queries from fields that the tests set by
 * hand. Further tests cover OpenGL functions that were never loaded, the driver's display name and
 * the unpacking of a packed blend parameter.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "engine/video/VideoDriver.h"
#include "engine/video/opengl/GLFixedShader.h"
#include "engine/video/opengl/OpenGLCapabilities.h"
#include "engine/video/opengl/OpenGLDriver.h"

using namespace krv;
using namespace krv::video;

// Only the first digit after the point counts as the minor version, so "4.50" gives 4 * 100 + 5 =
// 405, and "2.1.2" gives 201. A missing minor counts as 0. Text that does not start with a digit
// gives 0, as null does.
TEST(OpenGLCapabilities, VersionTextsAsMajorTimesHundredPlusMinor)
{
    const struct
    {
        const char* text;
        u16 version;
    } cases[] = {
        {"1.1", 101},
        {"1.2", 102},
        {"2.1", 201},
        {"2.1.2 NVIDIA 190.53", 201},
        {"4.5 (Compatibility Profile) Mesa 22.3.6", 405},
        {"4.50", 405},
        {"3", 300},
        {"", 0},
        {"OpenGL ES 2.0", 0},
        {nullptr, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseGLVersion(c.text), c.version) << (c.text ? c.text : "(null)");
}

TEST(OpenGLCapabilities, ExtensionListSetsTheFlagsOfKnownNames)
{
    u8 flags[GLE_COUNT] = {};
    // The double space must not end the list early, and "GL_ARB_multi", a mere prefix of a known
    // name, must not match it: names count only as a whole.
    parseGLExtensions("GL_ARB_multitexture  GL_UNKNOWN_thing GL_ARB_multi GL_EXT_bgra", flags);
    EXPECT_EQ(flags[GLE_ARB_multitexture], 1);
    // The last name counts without a space after it.
    EXPECT_EQ(flags[GLE_EXT_bgra], 1);
    // Summing the whole array shows that the unknown name and the prefix set nothing: two known
    // names, each flag 1, make exactly 2.
    u32 set = 0;
    for (u32 i = 0; i < GLE_COUNT; ++i)
        set += flags[i];
    EXPECT_EQ(set, 2u);

    u8 trailing[GLE_COUNT] = {};
    parseGLExtensions("GL_EXT_framebuffer_object ", trailing);
    EXPECT_EQ(trailing[GLE_EXT_framebuffer_object], 1);
    // A null list has to be accepted; the call returning is the whole check.
    parseGLExtensions(nullptr, trailing);
}

TEST(OpenGLCapabilities, TableNamesMatchTheirFlags)
{
    EXPECT_STREQ(getGLExtensionName(GLE_3DFX_multisample), "GL_3DFX_multisample");
    EXPECT_STREQ(getGLExtensionName(GLE_ARB_multitexture), "GL_ARB_multitexture");
    EXPECT_STREQ(getGLExtensionName(GLE_FfdMaskSGIX), "GL_FfdMaskSGIX");
    EXPECT_STREQ(getGLExtensionName(GLE_WIN_specular_fog), "GL_WIN_specular_fog");
    EXPECT_EQ(getGLExtensionName(GLE_COUNT), nullptr);
    // Every table name finds its own flag.
    for (u32 i = 0; i < GLE_COUNT; ++i)
    {
        // A new array for each name, so that a flag set in an earlier round cannot hide a table
        // entry standing at the wrong index.
        u8 flags[GLE_COUNT] = {};
        parseGLExtensions(getGLExtensionName(i), flags);
        ASSERT_EQ(flags[i], 1) << getGLExtensionName(i);
    }
}

TEST(OpenGLCapabilities, FeaturesFromVersionExtensionsAndLimits)
{
    COpenGLCapabilities caps;
    EXPECT_EQ(caps.textureUnits, 1);
    EXPECT_EQ(caps.indexLimit, 0xFFFFu);
    for (s32 always :
         {EDF_RENDER_TO_TARGET, EDF_BILINEAR_FILTER, EDF_MIP_MAP, EDF_TEXTURE_NSQUARE, EDF_COLOR_MASK})
        EXPECT_TRUE(caps.hasCapability(always)) << always;
    // The element type is spelled out because deduction from a braced list needs all elements to
    // have one type, and this list adds plain s32 values.
    for (s32 feature : std::initializer_list<s32>{
             EDF_MULTITEXTURE, EDF_MIP_MAP_AUTO_UPDATE, EDF_STENCIL_BUFFER, EDF_ARB_GLSL, EDF_TEXTURE_NPOT,
             EDF_FRAMEBUFFER_OBJECT, EDF_HARDWARE_TL, EDF_HLSL, s32(26), s32(-1)})
        EXPECT_FALSE(caps.hasCapability(feature)) << feature;

    caps.multitextureUsable = 1;
    caps.hasStencil = 1;
    caps.extensions[GLE_SGIS_generate_mipmap] = 1;
    caps.extensions[GLE_ARB_vertex_program] = 1;
    caps.extensions[GLE_ARB_fragment_program] = 1;
    caps.extensions[GLE_ARB_texture_non_power_of_two] = 1;
    caps.extensions[GLE_EXT_framebuffer_object] = 1;
    caps.extensions[GLE_ARB_vertex_buffer_object] = 1;
    caps.extensions[GLE_ARB_multisample] = 1;
    for (s32 feature : {EDF_MULTITEXTURE, EDF_MIP_MAP_AUTO_UPDATE, EDF_STENCIL_BUFFER,
                        EDF_ARB_VERTEX_PROGRAM_1, EDF_ARB_FRAGMENT_PROGRAM_1, EDF_TEXTURE_NPOT,
                        EDF_FRAMEBUFFER_OBJECT, EDF_VERTEX_BUFFER_OBJECT, EDF_ALPHA_TO_COVERAGE})
        EXPECT_TRUE(caps.hasCapability(feature)) << feature;

    // The shading language from the extension or from OpenGL 2.0 on.
    EXPECT_FALSE(caps.hasCapability(EDF_ARB_GLSL));
    // In the major * 100 + minor form, 200 is OpenGL 2.0, which is enough without the extension.
    caps.glVersion = 200;
    EXPECT_TRUE(caps.hasCapability(EDF_ARB_GLSL));
    // Going back below 200 leaves the extension as the only reason for the next answer to be true.
    caps.glVersion = 105;
    caps.extensions[GLE_ARB_shading_language_100] = 1;
    EXPECT_TRUE(caps.hasCapability(EDF_ARB_GLSL));
}

TEST(OpenGLCapabilities, MissingEntryPointsAreQuietNoOps)
{
    COpenGLCapabilities caps;
    // The start value 7 would change if the call wrote a name.
    GLuint name = 7;
    caps.genFramebuffers(1, &name);
    EXPECT_EQ(name, 7u);
    EXPECT_EQ(caps.checkFramebufferStatus(GL_FRAMEBUFFER_EXT), 0u);
    EXPECT_EQ(caps.createProgramObject(), GLhandleARB(0));
    EXPECT_EQ(caps.mapBuffer(GL_ARRAY_BUFFER_ARB, GL_READ_ONLY_ARB), nullptr);
    EXPECT_FALSE(caps.hasMultitextureEntryPoints());
}

// Without a space the whole text is kept, and null leaves just the prefix with its trailing space.
TEST(OpenGLDriverName, VersionTextIsCutAtItsFirstSpace)
{
    EXPECT_TRUE(COpenGLDriver::makeDriverName("2.1.2 NVIDIA 190.53") == core::CStringW(u"OpenGL 2.1.2"));
    EXPECT_TRUE(COpenGLDriver::makeDriverName("4.5 (Compatibility Profile) Mesa") ==
                core::CStringW(u"OpenGL 4.5"));
    EXPECT_TRUE(COpenGLDriver::makeDriverName("1.2") == core::CStringW(u"OpenGL 1.2"));
    EXPECT_TRUE(COpenGLDriver::makeDriverName(nullptr) == core::CStringW(u"OpenGL "));
}

TEST(OneTextureBlend, PackedParameterGivesFactorsAndScale)
{
    // The scale sits from bit 16 up, the source code in bits 8 to 15 and the destination code in
    // bits 0 to 7. Here that is 131072 + 1536 + 7 = 132615, a whole number that a 32-bit float
    // holds exactly, so no bits are lost on the way.
    const SOneTextureBlend blend = unpackOneTextureBlend(static_cast<f32>((2 << 16) | (6 << 8) | 7));
    EXPECT_EQ(blend.source, static_cast<GLenum>(GL_SRC_ALPHA));
    EXPECT_EQ(blend.destination, static_cast<GLenum>(GL_ONE_MINUS_SRC_ALPHA));
    EXPECT_EQ(blend.rgbScale, 2.0f);
    EXPECT_TRUE(blend.usesAlpha);

    // Neither GL_DST_COLOR nor GL_ZERO reads the source alpha, hence usesAlpha is false.
    const SOneTextureBlend colours = unpackOneTextureBlend(static_cast<f32>((1 << 16) | (2 << 8) | 0));
    EXPECT_EQ(colours.source, static_cast<GLenum>(GL_DST_COLOR));
    EXPECT_EQ(colours.destination, static_cast<GLenum>(GL_ZERO));
    EXPECT_FALSE(colours.usesAlpha);

    // The position in this array is the code, so the order matters: code 6 is GL_SRC_ALPHA.
    const GLenum factors[] = {GL_ZERO,
                              GL_ONE,
                              GL_DST_COLOR,
                              GL_ONE_MINUS_DST_COLOR,
                              GL_SRC_COLOR,
                              GL_ONE_MINUS_SRC_COLOR,
                              GL_SRC_ALPHA,
                              GL_ONE_MINUS_SRC_ALPHA,
                              GL_DST_ALPHA,
                              GL_ONE_MINUS_DST_ALPHA,
                              GL_SRC_ALPHA_SATURATE};
    for (u32 code = 0; code < 11; ++code)
        EXPECT_EQ(blendFactorOf(code), factors[code]) << code;
    // Codes run from 0 to 10; larger ones fall back to GL_ZERO.
    EXPECT_EQ(blendFactorOf(11), static_cast<GLenum>(GL_ZERO));
    EXPECT_EQ(blendFactorOf(255), static_cast<GLenum>(GL_ZERO));
}
