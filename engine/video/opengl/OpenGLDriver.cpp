/*
 * Implements an OpenGL video driver on top of the null driver: it creates the context, keeps the
 * engine's state and turns it into GL calls. The factory constructs the driver and then calls
 * init, which makes the context current before any GL call is issued. Materials are only stored
 * when set; entering the 2D or 3D mode applies them by comparing with the last applied one. That
 * scheme, like the cached texture of each unit, holds only while GL and the cached values agree,
 * so code that changes GL behind them has to update the cache or set m_resetStates. Matrices,
 * render targets, lights and clip planes are tracked in a similar way.
 */
#include "engine/video/opengl/OpenGLDriver.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/Logger.h"
#include "engine/platform/GlContext.h"
#include "engine/video/QuadBatcher.h"
#include "engine/video/SoftwareImage.h"
#include "engine/video/TextureContent.h"
#include "engine/video/VideoParameters.h"
#include "engine/video/opengl/GLAsmShader.h"
#include "engine/video/opengl/GLFixedShader.h"
#include "engine/video/opengl/GLGlslShader.h"
#include "engine/video/opengl/GLTexture.h"

namespace krv::video
{

namespace
{

// Divides each channel by 255, so 0 maps to 0.0 and 255 to exactly 1.0, in the red, green, blue,
// alpha order that the GL vector calls expect.
void colourToFloats(core::CColor colour, GLfloat* out)
{
    out[0] = static_cast<GLfloat>(colour.getRed()) / 255.0f;
    out[1] = static_cast<GLfloat>(colour.getGreen()) / 255.0f;
    out[2] = static_cast<GLfloat>(colour.getBlue()) / 255.0f;
    out[3] = static_cast<GLfloat>(colour.getAlpha()) / 255.0f;
}

// A missing or negative side becomes 0, which init later takes as the sign to use the drawable
// size of the context.
core::CDimension2d sizeOfParameters(const SVideoParameters& parameters)
{
    return core::CDimension2d(parameters.Width > 0 ? parameters.Width : 0,
                              parameters.Height > 0 ? parameters.Height : 0);
}

GLenum depthFunctionOf(u8 test)
{
    switch (test)
    {
        case DEPTH_TEST_EQUAL:
            return GL_EQUAL;
        case DEPTH_TEST_LESS:
            return GL_LESS;
        case DEPTH_TEST_NOT_EQUAL:
            return GL_NOTEQUAL;
        case DEPTH_TEST_GREATER_EQUAL:
            return GL_GEQUAL;
        case DEPTH_TEST_GREATER:
            return GL_GREATER;
        case DEPTH_TEST_ALWAYS:
            return GL_ALWAYS;
        // Unlisted values compare with less or equal, the same function initialise sets up.
        // DEPTH_TEST_OFF needs no case, as applyCommonStates handles it before asking.
        default:
            return GL_LEQUAL;
    }
}

void setEnabled(GLenum capability, bool on)
{
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

// A material type of programs on top of a base type: the shader registers itself at the index
// when its programs compile. The index, or -1 when it did not register.
template <class TShader>
s32 addProgramMaterial(COpenGLDriver* driver, s32 index, const char* vertexProgram, const char* pixelProgram,
                       IShaderConstantCallback* callback, s32 baseMaterial, s32 userData)
{
    auto* shader = new TShader(driver, index, vertexProgram, pixelProgram, callback,
                               driver->getMaterialShader(baseMaterial), userData);
    // The comparison comes before the release, because a shader that did not register may be gone
    // after it. A registered one lives on through the driver's table.
    const bool registered = driver->getMaterialShader(index) == shader;
    shader->release();
    return registered ? index : -1;
}

} // namespace

// No GL call is possible here, as the context is not created before init. m_antiAlias holds the
// number of samples asked for until init replaces it with the number granted.
COpenGLDriver::COpenGLDriver(const SVideoParameters& parameters, io::IVirtualFileSystem* fileSystem)
    : CNullVideoDriver(sizeOfParameters(parameters), parameters.ColorBits, fileSystem),
      m_antiAlias(parameters.AntiAlias), m_windowHandle(parameters.WindowHandle), m_vsync(parameters.VSync)
{
}

COpenGLDriver::~COpenGLDriver()
{
    // The shaders and the batcher may still reach the context while they go.
    for (u32 i = 0; i < m_materialShaders.size(); ++i)
        safeDrop(m_materialShaders[i].shader);
    m_materialShaders.clear();
    // The context is null when init failed, and then there is nothing to release. A failed release
    // is logged and the context is deleted all the same.
    if (m_context)
    {
        if (!m_context->releaseCurrent())
            core::logLine(core::LogWarning, "Release of dc and rc failed.");
        delete m_context;
        m_context = nullptr;
    }
}

// Takes the version text up to its first blank, so "2.1.0 Build 7" gives "OpenGL 2.1.0". A null
// text, which GL returns on failure, leaves just the prefix.
core::CStringW COpenGLDriver::makeDriverName(const char* versionText)
{
    core::CStringW name(u"OpenGL ");
    // The step through u8 keeps a byte above 127 from being sign-extended when it is widened to a
    // wide character.
    for (u32 i = 0; versionText && versionText[i] && versionText[i] != ' '; ++i)
        name.append(static_cast<wchar>(static_cast<u8>(versionText[i])));
    return name;
}

// Brings up the context and hands over to initialise. On failure the driver is left without a
// context and false is returned, so that the factory can drop it.
bool COpenGLDriver::init(const SVideoParameters& parameters)
{
    SDL_Window* window = platform::findGlWindow(parameters.WindowHandle);
    if (!window)
    {
        core::logLine(core::LogError, "Cannot create a GL device context.");
        return false;
    }

    // The pixel format: the multisample formats from the asked sample count down, then the plain
    // format with fewer and fewer buffers.
    platform::SGlContextRequest request;
    request.colorBits = parameters.ColorBits;
    request.depthBits = 24;
    request.stencilBits = parameters.StencilBuffer ? 1 : 0;
    if (m_antiAlias > 0)
    {
        // More than 16 samples are not tried. A request for 4 tries 4, 3 and 2; a request for 1
        // never enters the loop and ends with antialiasing set to 0.
        s32 samples = m_antiAlias > 16 ? 16 : m_antiAlias;
        while (!m_context && samples > 1)
        {
            // Each attempt works on a copy, so the plain request used as the fallback keeps its
            // own colour and depth settings.
            platform::SGlContextRequest multisample = request;
            multisample.colorBits = parameters.ColorBits == 32 ? 32 : 16;
            multisample.depthBits = parameters.DepthBits;
            multisample.samples = samples;
            m_context = platform::CGlContext::create(window, multisample);
            if (m_context)
                m_antiAlias = static_cast<u8>(samples);
            else
                --samples;
        }
        if (!m_context)
            m_antiAlias = 0;
    }
    // The demands are lowered step by step and each change stays for the later attempts: once the
    // stencil buffer is given up it is not asked for again. An attempt that would change nothing
    // useful is skipped, which still counts as one of the four.
    for (s32 attempt = 0; !m_context && attempt < 4; ++attempt)
    {
        if (attempt == 1)
        {
            // Without a stencil buffer in the request this attempt would repeat the one before it.
            if (!request.stencilBits)
                continue;
            core::logLine(core::LogWarning,
                          "Cannot create a GL device with stencil buffer, disabling stencil shadows.");
            request.stencilBits = 0;
        }
        else if (attempt == 2)
        {
            request.depthBits = 24;
        }
        else if (attempt == 3)
        {
            if (parameters.ColorBits == 16)
                continue;
            request.depthBits = 16;
        }
        m_context = platform::CGlContext::create(window, request);
    }
    if (!m_context)
    {
        core::logLine(core::LogError, "Cannot create a GL device context: No suitable format.");
        core::logLine(core::LogError, "SDL: %s", platform::getLastGlError());
        return false;
    }
    // GL functions work on the current context, so this has to succeed before initialise asks for
    // the version and the extensions. If it fails, the context is deleted here and the destructor
    // finds null.
    if (!m_context->makeCurrent())
    {
        core::logLine(core::LogError, "Cannot activate GL rendering context");
        core::logLine(core::LogError, "SDL: %s", platform::getLastGlError());
        delete m_context;
        m_context = nullptr;
        return false;
    }

    // One missing side is enough to take both from the context. It is done before initialise,
    // which uses the screen size for the viewport.
    if (m_screenSize.width == 0 || m_screenSize.height == 0)
    {
        s32 width = 0, height = 0;
        m_context->getDrawableSize(width, height);
        m_screenSize = core::CDimension2d(width, height);
        m_viewport = core::CRect<s32>(0, 0, width, height);
    }

    // The format actually received can differ from the one requested, so the back buffer format
    // and the stencil support are read from the context and not from the parameters.
    const platform::SGlPixelFormat format = m_context->getPixelFormat();
    if (format.alphaBits > 0)
        m_backBufferFormat = format.redBits == 8 ? ECF_A8R8G8B8 : ECF_A1R5G5B5;
    else
        m_backBufferFormat = format.redBits == 8 ? ECF_R8G8B8 : ECF_R5G6B5;

    initialise(format.stencilBits > 0);

    m_context->setSwapInterval(parameters.VSync ? 1 : 0);
    m_nativeHandles.handles[0] = window;
    m_nativeHandles.handles[1] = m_context->getNativeContext();
    m_nativeHandles.handles[2] = m_windowHandle;
    return true;
}

// Puts a fresh context and the driver's cached state on common ground. The order matters:
// capabilities are read before anything depends on them, the clip planes exist before the
// transforms are set, and the fixed shaders are registered before the 3D mode applies a material.
void COpenGLDriver::initialise(bool contextHasStencil)
{
    m_name = makeDriverName(reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    core::CStringW line(u"Using renderer: ");
    line.append(m_name);
    core::CLogger::instance()->log(line, core::LogInfo);

    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    if (renderer && vendor)
    {
        core::CString text(renderer);
        text.append(vendor);
        core::logLine(core::LogInfo, "%s", text.cStr());
        m_vendor = vendor;
    }

    // Nothing is bound in a new context, and the null entries say so. A stale pointer here would
    // make setActiveTexture skip a bind that is needed.
    for (u32 unit = 0; unit < COpenGLCapabilities::MAX_TEXTURE_UNITS; ++unit)
        m_boundTextures[unit] = nullptr;
    m_capabilities.detectCapabilities(contextHasStencil);

    if (hasFeature(EDF_ARB_GLSL))
    {
        // The version is kept as one number, so 120 is printed as 1.20.
        core::logLine(core::LogInfo, "GLSL version: %u.%u", m_capabilities.glslVersion / 100u,
                      m_capabilities.glslVersion % 100u);
    }
    else
    {
        core::logLine(core::LogInfo, "GLSL not available.");
    }

    glReadBuffer(GL_BACK);
    // Rows read back are packed without padding by default; captureScreen changes this for its
    // read and sets it to 1 again.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glViewport(0, 0, m_screenSize.width, m_screenSize.height);
    setAmbientLight(core::CColorf(0.0f, 0.0f, 0.0f, 0.0f));
    if (m_capabilities.hasExtension(GLE_EXT_separate_specular_color))
        glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
    // Depth is cleared to the far end of the range, and with less or equal as the test a fragment
    // lying exactly there still passes.
    glClearDepth(1.0);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CW);
    // Flat shading then takes its colour from the first vertex of a primitive and not from the
    // last, which is GL's own default.
    if (m_capabilities.hasProvokingVertex())
        m_capabilities.provokingVertex(GL_FIRST_VERTEX_CONVENTION_EXT);
    if (m_antiAlias > 1)
    {
        if (m_capabilities.hasExtension(GLE_ARB_multisample))
            glEnable(GL_MULTISAMPLE_ARB);
        glEnable(GL_LINE_SMOOTH);
    }
    glHint(GL_POINT_SMOOTH_HINT, GL_FASTEST);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);

    m_clipPlanes.clear();
    // One entry for each plane the context offers. The size of this list is what setClipPlane
    // checks its index against.
    for (u32 i = 0; i < m_capabilities.clipPlaneCount; ++i)
        m_clipPlanes.pushBack(SUserClipPlane());

    const core::CMatrix4 identity;
    // The loop goes through setTransform so that the stored matrices and those in GL agree from
    // the start, for the texture units as well.
    for (s32 state = 0; state < ETS_COUNT; ++state)
        setTransform(state, identity);

    registerFixedShaders(this);
    // The material has not reached GL yet, so begin3DMode must send every state and not just the
    // differences.
    m_resetStates = 1;
    begin3DMode();
    // The values come from the base class, which already holds the fog settings; this call carries
    // them over to GL.
    setFog(core::CColor(m_fog.color), m_fog.linear != 0, m_fog.start, m_fog.end, m_fog.density,
           m_fog.pixelFog != 0, m_fog.rangeFog != 0);
    m_flipMatrix.makeIdentity();
    m_flipMatrix.setTranslation(core::CVector3d(0.0f, 1.0f, 0.0f));
    m_flipMatrix.setScale(core::CVector3d(1.0f, -1.0f, 1.0f));
}

s32 COpenGLDriver::addFixedShader(s32 type, IMaterialShader* shader)
{
    return addAndDropMaterialShader(type, shader);
}

// Removes a texture from the driver's cache. setActiveTexture compares pointers alone, so a new
// texture at the address of a deleted one would otherwise pass as already bound. Clearing the
// render target entries also keeps setRenderTarget from unbinding a texture that is gone.
void COpenGLDriver::forgetTexture(const ITexture* texture)
{
    for (u32 unit = 0; unit < COpenGLCapabilities::MAX_TEXTURE_UNITS; ++unit)
    {
        if (m_boundTextures[unit] == texture)
            m_boundTextures[unit] = nullptr;
    }
    if (m_renderTexture == texture)
    {
        m_renderTexture = nullptr;
        // A zero size makes getRenderTargetSize fall back to the screen size.
        m_renderTargetSize = core::CDimension2d(0, 0);
        m_renderTargetKind = ERT_FRAME_BUFFER;
    }
}

const ITexture* COpenGLDriver::getLayerTexture(const SMaterialLayer& layer)
{
    return layer.texture ? layer.texture->getTexture() : nullptr;
}

// Units beyond the material's used layers receive null, which switches their texturing off, so
// nothing of an earlier material with more layers shows through.
void COpenGLDriver::setLayerTextures(const SRenderMaterial& material, u32 count)
{
    for (u32 unit = 0; unit < count; ++unit)
    {
        const ITexture* texture =
            unit < material.getUsedLayerCount() ? getLayerTexture(material.layers[unit]) : nullptr;
        setActiveTexture(unit, texture);
    }
}

bool COpenGLDriver::beginScene(bool clearBackBuffer, bool clearZBuffer, core::CColor colour,
                               void* windowHandle, const core::CRect<s32>* sourceRect)
{
    // The base class gets the call first so that its own bookkeeping for the frame is done before
    // the buffers are cleared.
    CNullVideoDriver::beginScene(clearBackBuffer, clearZBuffer, colour, windowHandle, sourceRect);
    clear(clearBackBuffer, clearZBuffer, false, colour);
    return true;
}

bool COpenGLDriver::endScene()
{
    // The base class goes first here too, then the pending commands are flushed and the buffers
    // swapped. Without a context the swap is left out.
    CNullVideoDriver::endScene();
    glFlush();
    if (m_context)
        m_context->swapBuffers();
    return true;
}

// A feature counts as present only when its index is valid, it has not been switched off in
// m_featureEnabled and the context supports it.
bool COpenGLDriver::hasFeature(s32 feature) const
{
    if (feature < 0 || feature >= EDF_COUNT || !m_featureEnabled[feature])
        return false;
    return m_capabilities.hasCapability(feature);
}

void COpenGLDriver::clear(bool clearBackBuffer, bool clearZBuffer, bool clearStencil, core::CColor colour)
{
    GLbitfield mask = 0;
    if (clearBackBuffer)
    {
        GLfloat c[4];
        colourToFloats(colour, c);
        glClearColor(c[0], c[1], c[2], c[3]);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (clearZBuffer)
    {
        // glClear obeys the depth mask, so a material that had depth writes off would turn the
        // clear into nothing. The new mask is noted in m_lastMaterial, so the next such material
        // sees a difference and switches writing off again.
        glDepthMask(GL_TRUE);
        m_lastMaterial.depthWrite = 1;
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (clearStencil)
        mask |= GL_STENCIL_BUFFER_BIT;
    if (mask)
        glClear(mask);
}

void COpenGLDriver::clearZBuffer()
{
    glDepthMask(GL_TRUE);
    m_lastMaterial.depthWrite = 1;
    glClear(GL_DEPTH_BUFFER_BIT);
}

// Binds a texture to a unit, or switches the unit off for null, and skips the GL calls when the
// cache says it is already so. The result is false for a unit the context does not have and for a
// texture of another driver.
bool COpenGLDriver::setActiveTexture(u32 unit, const ITexture* texture)
{
    if (unit >= m_capabilities.textureUnits)
        return false;
    // On this shortcut the unit is not made active. Code that goes on to set states of the unit
    // has to select it itself, as applyTextureFilters does.
    if (m_boundTextures[unit] == texture)
        return true;
    if (m_capabilities.multitextureUsable)
        m_capabilities.activeTexture(GL_TEXTURE0_ARB + unit);
    m_boundTextures[unit] = texture;
    if (!texture)
    {
        glDisable(GL_TEXTURE_2D);
        return true;
    }
    // The cast below is valid only for textures of this driver. A foreign one leaves the unit
    // switched off, with null in the cache to match.
    if (texture->getDriverType() != EDT_OPENGL)
    {
        m_boundTextures[unit] = nullptr;
        glDisable(GL_TEXTURE_2D);
        core::logLine(core::LogError, "Fatal Error: Tried to set a texture not owned by this driver.");
        return false;
    }
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, static_cast<const CGLTexture*>(texture)->getName());
    return true;
}

// Units that hold null are skipped, so calling this before each 2D operation costs little.
// Texturing is switched off but the GL binding itself stays; a later setActiveTexture enables the
// unit and binds anew.
bool COpenGLDriver::disableTextures(u32 fromUnit)
{
    for (u32 unit = fromUnit; unit < COpenGLCapabilities::MAX_TEXTURE_UNITS; ++unit)
    {
        if (!m_boundTextures[unit])
            continue;
        if (m_capabilities.multitextureUsable)
            m_capabilities.activeTexture(GL_TEXTURE0_ARB + unit);
        m_boundTextures[unit] = nullptr;
        glDisable(GL_TEXTURE_2D);
    }
    return true;
}

// Only a copy is stored and GL stays untouched; the change takes effect when applyCurrentMaterial
// runs on entering a mode.
void COpenGLDriver::setMaterial(const SRenderMaterial& material)
{
    m_material = material;
}

// Brings GL from the last material to the current one. The full step runs when they differ or a
// reset is pending, while beforeDraw runs on each call because it depends on the vertex type.
void COpenGLDriver::applyCurrentMaterial(s32 vertexType)
{
    if (m_resetStates || m_material != m_lastMaterial)
    {
        if (m_lastMaterial.type != m_material.type)
        {
            // The outgoing shader has to clean up before the incoming one sets its states,
            // otherwise the clean-up would undo some of the new ones.
            if (IMaterialShader* last = getMaterialShader(m_lastMaterial.type))
                last->leaveMaterial();
        }
        if (IMaterialShader* shader = getMaterialShader(m_material.type))
            shader->applyMaterial(m_material, m_lastMaterial, m_resetStates != 0, this);
        // This has to follow applyMaterial, which needs the old values to find out what changed.
        m_lastMaterial = m_material;
        m_resetStates = 0;
    }
    if (IMaterialShader* shader = getMaterialShader(m_material.type))
        shader->beforeDraw(this, vertexType);
}

// Maps pixels to GL's range for the current target: the negative height turns y downward and the
// translation puts the origin in the upper-left corner, so pixel (0, 0) lands on (-1, 1). The
// matrix mode is left at the projection, and callers switch it back themselves.
void COpenGLDriver::load2DProjection()
{
    const core::CDimension2d& target = getRenderTargetSize();
    core::CMatrix4 projection;
    projection.makeOrthoProjection(static_cast<f32>(target.width), static_cast<f32>(-target.height),
                                   -10000.0f, 10000.0f);
    projection.setTranslation(core::CVector3d(-1.0f, 1.0f, 0.0f));
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(&projection[0]);
}

// GL has one matrix for world and view together. In 2D mode the view plays no part, so the world
// matrix goes alone; otherwise the world is applied first and the view after it.
void COpenGLDriver::uploadModelview()
{
    glMatrixMode(GL_MODELVIEW);
    if (m_renderMode == ERM_2D)
    {
        const core::CMatrix4& world = m_matrices[ETS_WORLD];
        glLoadMatrixf(&world[0]);
    }
    else
    {
        const core::CMatrix4 modelview = m_matrices[ETS_VIEW] * m_matrices[ETS_WORLD];
        glLoadMatrixf(&modelview[0]);
    }
}

bool COpenGLDriver::begin2DMode()
{
    if (m_renderMode != ERM_2D)
    {
        if (m_capabilities.hasExtension(GLE_ARB_texture_env_combine))
        {
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, GL_MODULATE);
        }
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // A change of mode forces both a full material and new matrices, since the other mode has
        // left its own projection and states behind.
        m_renderMode = ERM_2D;
        m_resetStates = 1;
        m_transformationChanged = 1;
    }
    // Also reached without a change of mode: a new transform, a resize or another render target
    // sets the flag, and the pixel projection has to be loaded again.
    if (m_transformationChanged)
    {
        load2DProjection();
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(&m_matrices[ETS_WORLD][0]);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        m_transformationChanged = 0;
    }
    applyCurrentMaterial(EVT_NORMAL);
    return true;
}

bool COpenGLDriver::begin3DMode()
{
    if (m_renderMode != ERM_3D)
    {
        if (m_capabilities.hasExtension(GLE_ARB_texture_env_combine))
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, GL_MODULATE);
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // The 2D mode has replaced both matrices, so they are rebuilt here from the stored
        // transforms. While the 3D mode lasts this is not repeated, because setTransform sends
        // each change to GL at once.
        glMatrixMode(GL_MODELVIEW);
        const core::CMatrix4 modelview = m_matrices[ETS_VIEW] * m_matrices[ETS_WORLD];
        glLoadMatrixf(&modelview[0]);
        core::CMatrix4 projection = m_matrices[ETS_PROJECTION];
        // Element 12 is the x translation in the column order GL uses. setTransform changes the
        // same sign, and the two have to stay alike or the picture would shift with the mode.
        projection[12] = -projection[12];
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(&projection[0]);
        glMatrixMode(GL_MODELVIEW);
        m_resetStates = 1;
    }
    applyCurrentMaterial(EVT_NORMAL);
    m_renderMode = ERM_3D;
    return true;
}

void COpenGLDriver::loadTextureMatrix(u32 unit, const core::CMatrix4& matrix)
{
    // Whether the extra flip is needed depends on the texture in this layer of m_material, the
    // material being applied, and not on the matrix.
    const bool renderTexture = unit < m_material.getUsedLayerCount() &&
                               getLayerTexture(m_material.layers[unit]) &&
                               getLayerTexture(m_material.layers[unit])->isRenderTexture();
    if (m_capabilities.multitextureUsable)
        m_capabilities.activeTexture(GL_TEXTURE0_ARB + unit);
    glMatrixMode(GL_TEXTURE);
    const bool identity = matrix.checkIdentity();
    // The shortcut is valid only without a render texture, since the flip turns even an identity
    // into something else.
    if (identity && !renderTexture)
    {
        glLoadIdentity();
    }
    else
    {
        const core::CMatrix4 m = renderTexture ? matrix * m_flipMatrix : matrix;
        // The engine's 2D texture matrix in OpenGL's 4 x 4 layout.
        const GLfloat gl[16] = {m[0], m[1], 0.0f, 0.0f, m[4], m[5], 0.0f, 0.0f,
                                0.0f, 0.0f, 1.0f, 0.0f, m[8], m[9], 0.0f, 1.0f};
        glLoadMatrixf(gl);
    }
    glMatrixMode(GL_MODELVIEW);
}

// Stores the matrix and sends it to GL at once. In 2D mode a new projection thereby replaces the
// pixel projection for a moment, and the flag set here makes the next 2D operation load its own
// again. An unknown state is ignored.
void COpenGLDriver::setTransform(s32 state, const core::CMatrix4& matrix)
{
    if (state < 0 || state >= ETS_COUNT)
        return;
    m_matrices[state] = matrix;
    m_transformationChanged = 1;
    switch (state)
    {
        case ETS_VIEW:
        case ETS_WORLD:
            uploadModelview();
            for (u32 i = 0; i < m_clipPlanes.size(); ++i)
            {
                if (m_clipPlanes[i].enabled)
                {
                    // GL transforms a plane by the modelview matrix in force when the plane is
                    // given, so active planes are sent again after that matrix changes. The flag
                    // is cleared first because setClipPlaneEnabled sends nothing for a plane that
                    // is already on.
                    m_clipPlanes[i].enabled = 0;
                    setClipPlaneEnabled(i, true);
                }
            }
            break;
        case ETS_PROJECTION:
        {
            core::CMatrix4 projection = matrix;
            projection[12] = -projection[12];
            glMatrixMode(GL_PROJECTION);
            glLoadMatrixf(&projection[0]);
            glMatrixMode(GL_MODELVIEW);
            break;
        }
        default:
        {
            // The remaining states are texture matrices, one for each unit. Those of units the
            // context lacks are stored above but not sent.
            const u32 unit = static_cast<u32>(state - ETS_TEXTURE_0);
            if (unit < m_capabilities.textureUnits)
                loadTextureMatrix(unit, matrix);
            break;
        }
    }
}

// The area counts rows from the top and GL from the bottom: on a target 600 high, an area ending
// at row 200 starts at 400 for GL. An area that is empty after clamping is stored, but GL keeps
// its old viewport.
void COpenGLDriver::setViewport(const core::CRect<s32>& area)
{
    const core::CDimension2d& target = getRenderTargetSize();
    const core::CRect<s32> clamped = clampViewport(area, target);
    const s32 width = clamped.x2 - clamped.x1;
    const s32 height = clamped.y2 - clamped.y1;
    if (width > 0 && height > 0)
        glViewport(clamped.x1, target.height - clamped.y2, width, height);
    m_viewport = clamped;
}

const core::CDimension2d& COpenGLDriver::getRenderTargetSize() const
{
    // A width of zero is the mark for drawing into the window and not into a texture.
    return m_renderTargetSize.width != 0 ? m_renderTargetSize : m_screenSize;
}

void COpenGLDriver::onScreenResize(const core::CDimension2d& size)
{
    CNullVideoDriver::onScreenResize(size);
    glViewport(0, 0, size.width, size.height);
    // The 2D projection is built from the target size, so the next 2D operation has to compute it
    // again.
    m_transformationChanged = 1;
}

ITexture* COpenGLDriver::createNativeTexture(CSoftwareImage* image)
{
    if (!image)
        return nullptr;
    auto* texture = new CGLTexture(image, this);
    // A texture whose upload failed has nothing to draw: the caller gets no texture rather than
    // one that looks valid.
    if (!texture->isValid())
    {
        texture->release();
        return nullptr;
    }
    return texture;
}

// Creates a texture that can be drawn into, by a framebuffer object where the feature is there and
// by an ordinary texture otherwise. Mip maps are switched off while it is created and the caller's
// setting is put back at the end, on failure too.
ITexture* COpenGLDriver::addRenderTarget(const core::CDimension2d& size, s32 colorFormat)
{
    const bool mipMaps = getTextureFlag(ETF_CREATE_MIP_MAPS);
    setTextureFlag(ETF_CREATE_MIP_MAPS, false);
    ITexture* result = nullptr;
    if (hasFeature(EDF_FRAMEBUFFER_OBJECT))
    {
        auto* renderTexture = new CGLRenderTexture(size, this, colorFormat);
        auto* depthTexture = new CGLDepthTexture(size, this, false);
        // A colour texture without its depth buffer is of no use here, so a failed attachment
        // drops it and null is returned. The creating reference to the depth texture is given up
        // in both cases.
        if (!depthTexture->attach(renderTexture))
        {
            renderTexture->release();
            renderTexture = nullptr;
        }
        depthTexture->release();
        result = renderTexture;
    }
    else
    {
        // Without framebuffer objects the target is never larger than the screen, and the
        // requested colour format gives way to ECF_A8R8G8B8.
        core::CDimension2d clamped = size;
        if (clamped.width > m_screenSize.width)
            clamped.width = m_screenSize.width;
        if (clamped.height > m_screenSize.height)
            clamped.height = m_screenSize.height;
        const auto isPowerOfTwo = [](s32 v) { return v > 0 && (v & (v - 1)) == 0; };
        const auto largestPowerOfTwo = [](s32 v)
        {
            s32 p = 1;
            while (p * 2 <= v)
                p *= 2;
            return p;
        };
        // Clamping can spoil a power of two, which a caller asking for one may rely on. A request
        // for 1024 x 1024 on an 800 x 600 screen is first cut to 800 x 600 and then lowered to 512
        // x 512.
        if (isPowerOfTwo(size.width) && isPowerOfTwo(size.height))
        {
            clamped.width = largestPowerOfTwo(clamped.width);
            clamped.height = largestPowerOfTwo(clamped.height);
        }
        ITexture* texture = addTexture(clamped, ECF_A8R8G8B8);
        if (texture)
            static_cast<CGLTexture*>(texture)->setRenderTexture(true);
        result = texture;
    }
    setTextureFlag(ETF_CREATE_MIP_MAPS, mipMaps);
    return result;
}

// Selects the window's back buffer or an auxiliary buffer. Changing the kind first goes through
// the texture overload with null, which unbinds a render texture and restores the screen's
// viewport and size.
bool COpenGLDriver::setRenderTarget(s32 kind, bool clearBackBuffer, bool clearZBuffer, core::CColor colour)
{
    if (kind != m_renderTargetKind)
        setRenderTarget(static_cast<ITexture*>(nullptr), false, false, core::CColor(0u));
    if (kind == ERT_RENDER_TEXTURE)
    {
        core::logLine(
            core::LogError,
            "Fatal Error: For render textures call setRenderTarget with the actual texture as first "
            "parameter.");
        return false;
    }
    bool result = true;
    if (kind >= ERT_AUX_BUFFER_0 && kind - ERT_AUX_BUFFER_0 < m_capabilities.auxBufferCount)
    {
        glDrawBuffer(static_cast<GLenum>(GL_AUX0 + (kind - ERT_AUX_BUFFER_0)));
    }
    else
    {
        // An auxiliary buffer the context does not have also ends here: drawing goes to the back
        // buffer, false is returned, and neither the stored kind is changed nor anything cleared.
        glDrawBuffer(GL_BACK_LEFT);
        if (kind != ERT_FRAME_BUFFER)
            result = false;
    }
    if (!result)
        return false;
    m_renderTargetKind = kind;
    clear(clearBackBuffer, clearZBuffer, false, colour);
    return true;
}

// Makes a texture the target, or the window again for null. The old target is unbound before the
// new one is bound, and the clear comes last so that it reaches the new target.
bool COpenGLDriver::setRenderTarget(ITexture* texture, bool clearBackBuffer, bool clearZBuffer,
                                    core::CColor colour)
{
    if (texture && texture->getDriverType() != EDT_OPENGL)
    {
        core::logLine(core::LogError, "Fatal Error: Tried to set a texture not owned by this driver.");
        return false;
    }
    // The texture on unit 0 may be the very one about to be drawn into, and GL leaves reading and
    // writing the same texture undefined. The cache entry is cleared with it so that a later use
    // binds it again.
    if (m_capabilities.textureUnits > 0 && m_boundTextures[0])
    {
        if (m_capabilities.multitextureUsable)
            m_capabilities.activeTexture(GL_TEXTURE0_ARB);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
        m_boundTextures[0] = nullptr;
    }
    m_resetStates = 1;
    if (m_renderTexture)
        static_cast<CGLTexture*>(m_renderTexture)->unbindRenderTarget();
    if (texture)
    {
        const core::CDimension2d& size = texture->getSize();
        glViewport(0, 0, size.width, size.height);
        m_renderTexture = texture;
        static_cast<CGLTexture*>(texture)->bindRenderTarget();
        m_renderTargetSize = size;
        m_renderTargetKind = ERT_RENDER_TEXTURE;
    }
    else
    {
        glViewport(0, 0, m_screenSize.width, m_screenSize.height);
        m_renderTexture = nullptr;
        m_renderTargetSize = core::CDimension2d(0, 0);
        m_renderTargetKind = ERT_FRAME_BUFFER;
    }
    // The pixel projection depends on the target's size, so it has to be rebuilt for the next 2D
    // operation.
    m_transformationChanged = 1;
    clear(clearBackBuffer, clearZBuffer, false, colour);
    return true;
}

void COpenGLDriver::setFog(core::CColor colour, bool linear, f32 start, f32 end, f32 density, bool pixelFog,
                           bool rangeFog)
{
    // The base class keeps the values, rangeFog among them; only the others are turned into GL
    // states below.
    CNullVideoDriver::setFog(colour, linear, start, end, density, pixelFog, rangeFog);
    glFogi(GL_FOG_MODE, linear ? GL_LINEAR : GL_EXP);
    // The fog distance is taken from the depth of the fragment and not from coordinates supplied
    // with the vertices.
    if (m_capabilities.hasExtension(GLE_EXT_fog_coord))
        glFogi(GL_FOG_COORDINATE_SOURCE_EXT, GL_FRAGMENT_DEPTH_EXT);
    if (linear)
    {
        glFogf(GL_FOG_START, start);
        glFogf(GL_FOG_END, end);
    }
    else
    {
        glFogf(GL_FOG_DENSITY, density);
    }
    glHint(GL_FOG_HINT, pixelFog ? GL_NICEST : GL_FASTEST);
    GLfloat c[4];
    colourToFloats(colour, c);
    glFogfv(GL_FOG_COLOR, c);
}

// Looks for a GL light that is switched off and loads the entry's values into it. When all are in
// use the method returns and the entry goes without, until setLightEnabled frees a light and calls
// again.
void COpenGLDriver::assignHardwareLight(u32 index)
{
    // GL transforms light positions and directions by the modelview matrix at the moment they are
    // given. Light data is in world coordinates, so the world matrix must be identity. It stays
    // that way afterwards, and callers have to set their own again.
    setTransform(ETS_WORLD, core::CMatrix4());
    s32 free = -1;
    for (s32 candidate = 0; candidate < static_cast<s32>(m_capabilities.lightCount); ++candidate)
    {
        if (!glIsEnabled(static_cast<GLenum>(GL_LIGHT0 + candidate)))
        {
            free = candidate;
            break;
        }
    }
    if (free < 0)
        return;
    SHardwareLight& entry = m_hardwareLights[index];
    const SLight& light = entry.light;
    const GLenum glLight = static_cast<GLenum>(GL_LIGHT0 + free);
    GLfloat data[4];
    switch (light.kind)
    {
        case ELK_SPOT:
            data[0] = light.direction.x;
            data[1] = light.direction.y;
            data[2] = light.direction.z;
            data[3] = 0.0f;
            glLightfv(glLight, GL_SPOT_DIRECTION, data);
            data[0] = light.position.x;
            data[1] = light.position.y;
            data[2] = light.position.z;
            data[3] = 1.0f;
            glLightfv(glLight, GL_POSITION, data);
            glLightf(glLight, GL_SPOT_EXPONENT, light.falloff);
            glLightf(glLight, GL_SPOT_CUTOFF, light.outerCone);
            break;
        case ELK_DIRECTIONAL:
            // For a directional light GL wants the vector towards the light, hence the opposite
            // sign. The fourth component of 0 marks it as a direction; position lights use 1.
            data[0] = -light.direction.x;
            data[1] = -light.direction.y;
            data[2] = -light.direction.z;
            data[3] = 0.0f;
            glLightfv(glLight, GL_POSITION, data);
            glLightf(glLight, GL_SPOT_EXPONENT, 0.0f);
            glLightf(glLight, GL_SPOT_CUTOFF, 180.0f);
            break;
        default:
            data[0] = light.position.x;
            data[1] = light.position.y;
            data[2] = light.position.z;
            data[3] = 1.0f;
            glLightfv(glLight, GL_POSITION, data);
            glLightf(glLight, GL_SPOT_EXPONENT, 0.0f);
            // A cutoff of 180 degrees is GL's value for no cone at all. It is set explicitly
            // because the same GL light may have served as a spot before.
            glLightf(glLight, GL_SPOT_CUTOFF, 180.0f);
            break;
    }
    const GLfloat diffuse[4] = {light.diffuseColor.r, light.diffuseColor.g, light.diffuseColor.b,
                                light.diffuseColor.a};
    const GLfloat specular[4] = {light.specularColor.r, light.specularColor.g, light.specularColor.b,
                                 light.specularColor.a};
    const GLfloat ambient[4] = {light.ambientColor.r, light.ambientColor.g, light.ambientColor.b,
                                light.ambientColor.a};
    glLightfv(glLight, GL_DIFFUSE, diffuse);
    glLightfv(glLight, GL_SPECULAR, specular);
    glLightfv(glLight, GL_AMBIENT, ambient);
    glLightf(glLight, GL_CONSTANT_ATTENUATION, light.constantAttenuation);
    glLightf(glLight, GL_LINEAR_ATTENUATION, light.linearAttenuation);
    glLightf(glLight, GL_QUADRATIC_ATTENUATION, light.quadraticAttenuation);
    glEnable(glLight);
    entry.glLight = free;
}

// The entry goes to the end of m_hardwareLights just as the base class adds the light to its list.
// The returned index is used for both, so the two must grow and be cleared together.
s32 COpenGLDriver::addLight(const SLight& light)
{
    const s32 index = CNullVideoDriver::addLight(light);
    SHardwareLight entry;
    entry.light = light;
    m_hardwareLights.pushBack(entry);
    assignHardwareLight(m_hardwareLights.size() - 1);
    return index;
}

void COpenGLDriver::setLightEnabled(s32 index, bool enabled)
{
    if (index < 0 || static_cast<u32>(index) >= m_hardwareLights.size())
        return;
    SHardwareLight& entry = m_hardwareLights[static_cast<u32>(index)];
    entry.enabled = enabled ? 1 : 0;
    if (enabled)
    {
        // A light that already has its GL light needs nothing more; giving it a second one would
        // make it count twice.
        if (entry.glLight < 0)
            assignHardwareLight(static_cast<u32>(index));
        return;
    }
    if (entry.glLight >= 0)
    {
        glDisable(static_cast<GLenum>(GL_LIGHT0 + entry.glLight));
        entry.glLight = -1;
        // The freed GL light goes to the first entry that is enabled but has none. The light just
        // switched off is not picked again, as its enabled flag was cleared above.
        for (u32 i = 0; i < m_hardwareLights.size(); ++i)
        {
            if (m_hardwareLights[i].enabled && m_hardwareLights[i].glLight < 0)
            {
                assignHardwareLight(i);
                break;
            }
        }
    }
}

void COpenGLDriver::clearLights()
{
    // The GL lights are switched off before the list goes, because the list holds the record of
    // which were in use, and assignHardwareLight takes a light that is still on as occupied.
    for (s32 i = 0; i < static_cast<s32>(m_capabilities.lightCount); ++i)
        glDisable(static_cast<GLenum>(GL_LIGHT0 + i));
    m_hardwareLights.clear();
    CNullVideoDriver::clearLights();
}

bool COpenGLDriver::setClipPlane(u32 index, const SPlane& plane, bool enable)
{
    if (index >= m_clipPlanes.size())
        return false;
    m_clipPlanes[index].plane = plane;
    setClipPlaneEnabled(index, enable);
    return true;
}

// The equation is sent when a plane goes from off to on, not on each call, which is why
// setTransform resets the flag before it asks for the plane again.
void COpenGLDriver::setClipPlaneEnabled(u32 index, bool enable)
{
    if (index >= m_clipPlanes.size())
        return;
    SUserClipPlane& entry = m_clipPlanes[index];
    const GLenum glPlane = static_cast<GLenum>(GL_CLIP_PLANE0 + index);
    if (!enable)
    {
        glDisable(glPlane);
    }
    else if (!entry.enabled)
    {
        const GLdouble equation[4] = {entry.plane.a, entry.plane.b, entry.plane.c, entry.plane.d};
        glClipPlane(glPlane, equation);
        glEnable(glPlane);
    }
    entry.enabled = enable ? 1 : 0;
}

void COpenGLDriver::setScissorRect(const core::CRect<s32>& area)
{
    // The scissor box counts from the bottom of the target being drawn into: a render texture's
    // own height while one is bound.
    const s32 targetHeight = getRenderTargetSize().height;
    glScissor(area.x1, targetHeight - area.y2, area.x2 - area.x1, area.y2 - area.y1);
}

void COpenGLDriver::setScissorEnabled(bool enable)
{
    setEnabled(GL_SCISSOR_TEST, enable);
}

void COpenGLDriver::setAmbientLight(const core::CColorf& colour)
{
    const GLfloat data[4] = {colour.r, colour.g, colour.b, colour.a};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, data);
}

// Reads the window's pixels into a new image with the top row first. The caller owns the image;
// null is returned when its memory could not be had.
CSoftwareImage* COpenGLDriver::captureScreen()
{
    auto* image = new CSoftwareImage(content::SContentKey(), ECF_R8G8B8, m_screenSize);
    if (!image->getData())
    {
        image->release();
        return nullptr;
    }
    // GL pads each row to this alignment. A width of 800 gives a pitch of 2400, which divides by
    // 4, but 801 gives 2403: with padding, rows would drift and the last one would run past the
    // buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, image->getPitch() % 4 != 0 ? 1 : 4);
    const bool invert = m_capabilities.hasExtension(GLE_MESA_pack_invert);
    if (invert)
        glPixelStorei(GL_PACK_INVERT_MESA, GL_TRUE);
    glReadPixels(0, 0, m_screenSize.width, m_screenSize.height, GL_RGB, GL_UNSIGNED_BYTE, image->getData());
    if (invert)
    {
        glPixelStorei(GL_PACK_INVERT_MESA, GL_FALSE);
    }
    else
    {
        const u32 pitch = image->getPitch();
        u8* data = image->getData();
        u8* line = new u8[pitch];
        // GL delivers the bottom row first, so rows are swapped in pairs from the outside in. With
        // an odd height the middle row stays where it is.
        for (s32 i = 0; i < m_screenSize.height / 2; ++i)
        {
            u8* a = data + static_cast<std::size_t>(i) * pitch;
            u8* b = data + static_cast<std::size_t>(m_screenSize.height - 1 - i) * pitch;
            std::memcpy(line, a, pitch);
            std::memcpy(a, b, pitch);
            std::memcpy(b, line, pitch);
        }
        delete[] line;
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    return image;
}

// Picks the closest wrap mode the context offers. Edge and border clamping fall back to plain
// clamping and mirroring to repeating, while a value outside 1 to 4 repeats.
GLint COpenGLDriver::wrapModeOf(u8 mode) const
{
    switch (mode)
    {
        case 1:
            return GL_CLAMP;
        case 2:
            if (m_capabilities.hasVersion(102) || m_capabilities.hasExtension(GLE_SGIS_texture_edge_clamp))
                return GL_CLAMP_TO_EDGE;
            return GL_CLAMP;
        case 3:
            if (m_capabilities.glVersion > 102 || m_capabilities.hasExtension(GLE_ARB_texture_border_clamp) ||
                m_capabilities.hasExtension(GLE_SGIS_texture_border_clamp))
                return GL_CLAMP_TO_BORDER;
            return GL_CLAMP;
        case 4:
            if (m_capabilities.hasVersion(104) ||
                m_capabilities.hasExtension(GLE_ARB_texture_mirrored_repeat))
                return GL_MIRRORED_REPEAT;
            return GL_REPEAT;
        default:
            return GL_REPEAT;
    }
}

// Sets the filters without comparing with the last material. In GL they belong to the texture and
// not to the unit, so a 2D draw or another material may have changed them in the meantime.
void COpenGLDriver::applyTextureFilters(const SRenderMaterial& material)
{
    const u32 layers = m_capabilities.multitextureUsable ? material.getUsedLayerCount()
                                                         : (material.getUsedLayerCount() > 0 ? 1u : 0u);
    for (u32 i = 0; i < layers && i < m_capabilities.textureUnits; ++i)
    {
        const SMaterialLayer& layer = material.layers[i];
        const ITexture* texture = getLayerTexture(layer);
        if (!texture)
            continue;
        if (m_capabilities.multitextureUsable)
            m_capabilities.activeTexture(GL_TEXTURE0_ARB + i);
        const bool linear = layer.bilinear || layer.trilinear;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
        GLint minFilter = linear ? GL_LINEAR : GL_NEAREST;
        if (texture->hasMipLevels())
        {
            // Trilinear wins when both flags are set. The mip map modes are used only for a
            // texture that has levels, because GL treats one without them as incomplete and does
            // not sample it.
            if (layer.trilinear)
                minFilter = GL_LINEAR_MIPMAP_LINEAR;
            else if (layer.bilinear)
                minFilter = GL_LINEAR_MIPMAP_NEAREST;
            else
                minFilter = GL_NEAREST_MIPMAP_NEAREST;
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
        if (m_capabilities.hasExtension(GLE_EXT_texture_filter_anisotropic))
        {
            // GL accepts no value below 1, so 0, meaning off, becomes 1. A request for 16 on a
            // context limited to 8 becomes 8.
            const u8 anisotropy = layer.anisotropy == 0 ? 1
                                                        : (layer.anisotropy > m_capabilities.anisotropyLimit
                                                               ? m_capabilities.anisotropyLimit
                                                               : layer.anisotropy);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
        }
    }
}

void COpenGLDriver::applyTextureWrap(const SRenderMaterial& material)
{
    const u32 units = m_capabilities.multitextureUsable ? m_capabilities.textureUnits : 1u;
    // Bounded twice: by the units of the context and by the layers a material has, as the loop
    // indexes both.
    for (u32 unit = 0; unit < units && unit < MATERIAL_LAYER_COUNT; ++unit)
    {
        if (m_capabilities.multitextureUsable)
            m_capabilities.activeTexture(GL_TEXTURE0_ARB + unit);
        const GLint mode = wrapModeOf(material.layers[unit].wrapMode);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, mode);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, mode);
    }
    // Unit 0 is left active, so texture calls that follow without choosing a unit reach the first
    // one.
    if (m_capabilities.multitextureUsable)
        m_capabilities.activeTexture(GL_TEXTURE0_ARB);
}

// Sends the states that material types have in common, each group only when it differs from the
// last material or a reset is asked for. A new field needs such a comparison here, or a change to
// it goes unnoticed between materials.
void COpenGLDriver::applyCommonStates(const SRenderMaterial& material, const SRenderMaterial& last,
                                      bool reset)
{
    const bool colourTargetChanged = reset || material.vertexColorTarget != last.vertexColorTarget;
    if (colourTargetChanged)
    {
        if (material.vertexColorTarget == 0)
        {
            glDisable(GL_COLOR_MATERIAL);
        }
        else
        {
            glEnable(GL_COLOR_MATERIAL);
            // Index 0 is never used, as target 0 switches tracking off above. From 1 on the
            // entries stand for diffuse, ambient, emission, specular, and ambient with diffuse.
            static const GLenum modes[6] = {GL_DIFFUSE,  GL_DIFFUSE,  GL_AMBIENT,
                                            GL_EMISSION, GL_SPECULAR, GL_AMBIENT_AND_DIFFUSE};
            glColorMaterial(GL_FRONT_AND_BACK,
                            modes[material.vertexColorTarget <= 5 ? material.vertexColorTarget : 1]);
        }
    }

    // While a property follows the vertex colours GL overwrites it, and the last vertex colour
    // remains when the tracking ends. A change of target therefore sends the colours again even if
    // the material's own are the same.
    if (reset || material.ambientColor != last.ambientColor || material.diffuseColor != last.diffuseColor ||
        material.emissiveColor != last.emissiveColor || colourTargetChanged)
    {
        GLfloat c[4];
        const u8 target = material.vertexColorTarget;
        // Tracked properties are left out because GL ignores glMaterial for them: target 5 covers
        // ambient and diffuse, the others one property each.
        if (target != 2 && target != 5)
        {
            colourToFloats(material.ambientColor, c);
            glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, c);
        }
        if (target != 1 && target != 5)
        {
            colourToFloats(material.diffuseColor, c);
            glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, c);
        }
        if (target != 3)
        {
            colourToFloats(material.emissiveColor, c);
            glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, c);
        }
    }

    if (reset || material.specularColor != last.specularColor ||
        material.specularPower != last.specularPower || colourTargetChanged)
    {
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, material.specularPower);
        const bool separate = m_capabilities.hasExtension(GLE_EXT_separate_specular_color);
        if (material.specularPower != 0.0f && material.vertexColorTarget != 4)
        {
            GLfloat c[4];
            colourToFloats(material.specularColor, c);
            glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, c);
            if (separate)
                glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
        }
        else
        {
            // A power of 0 means no highlight, and black removes it. The separate specular colour
            // goes off with it, so GL sums everything into one colour.
            const GLfloat none[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, none);
            if (separate)
                glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SINGLE_COLOR);
        }
    }

    applyTextureFilters(material);

    // Wireframe wins when both flags are set.
    if (reset || material.wireframe != last.wireframe || material.pointCloud != last.pointCloud)
        glPolygonMode(GL_FRONT_AND_BACK,
                      material.wireframe ? GL_LINE : (material.pointCloud ? GL_POINT : GL_FILL));
    if (reset || material.smoothShading != last.smoothShading)
        glShadeModel(material.smoothShading ? GL_SMOOTH : GL_FLAT);
    if (reset || material.lighting != last.lighting)
        setEnabled(GL_LIGHTING, material.lighting != 0);
    if (reset || material.depthTest != last.depthTest)
    {
        // In GL, switching the depth test off also stops depth writes, whatever the depth mask
        // says.
        if (material.depthTest == DEPTH_TEST_OFF)
        {
            glDisable(GL_DEPTH_TEST);
        }
        else
        {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(depthFunctionOf(material.depthTest));
        }
    }
    if (reset || material.depthWrite != last.depthWrite)
        glDepthMask(material.depthWrite ? GL_TRUE : GL_FALSE);
    if (reset || material.cullBack != last.cullBack)
        setEnabled(GL_CULL_FACE, material.cullBack != 0);
    if (reset || material.fog != last.fog)
        setEnabled(GL_FOG, material.fog != 0);
    if (reset || material.normalizeNormals != last.normalizeNormals)
        setEnabled(GL_NORMALIZE, material.normalizeNormals != 0);
    if (reset || material.colorWriteMask != last.colorWriteMask)
    {
        const u8 mask = material.colorWriteMask;
        // The bits are 1 for alpha, 2 for red, 4 for green and 8 for blue, so a mask of 14 writes
        // the colour and leaves the alpha alone.
        glColorMask((mask & 2) ? GL_TRUE : GL_FALSE, (mask & 4) ? GL_TRUE : GL_FALSE,
                    (mask & 8) ? GL_TRUE : GL_FALSE, (mask & 1) ? GL_TRUE : GL_FALSE);
    }
    if (reset || material.lineWidth != last.lineWidth)
    {
        glPointSize(material.lineWidth);
        glLineWidth(material.lineWidth);
    }

    if (m_capabilities.hasExtension(GLE_ARB_multisample) &&
        (reset || material.antiAliasMode != last.antiAliasMode))
    {
        // The mode is a set of bits: 1 or 2 for multisampling, 4 for smooth lines, 8 for smooth
        // points and 16 for alpha to coverage. With a multisampled context, 5 gives multisampling
        // and smooth lines but no smooth points.
        const u8 mode = material.antiAliasMode;
        if (mode & 16)
            glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE_ARB);
        else if (reset || (last.antiAliasMode & 16))
            glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE_ARB);
        // Multisampling needs both the material's wish and a context that was granted more than
        // one sample.
        if (m_antiAlias > 1 && (mode & 3))
        {
            glEnable(GL_MULTISAMPLE_ARB);
            if (m_capabilities.hasExtension(GLE_NV_multisample_filter_hint))
                glHint(GL_MULTISAMPLE_FILTER_HINT_NV, GL_NICEST);
        }
        else
        {
            glDisable(GL_MULTISAMPLE_ARB);
        }
        if (m_antiAlias > 1)
        {
            if (mode & 4)
                glEnable(GL_LINE_SMOOTH);
            else if (reset || (last.antiAliasMode & 4))
                glDisable(GL_LINE_SMOOTH);
            if (mode & 8)
                glEnable(GL_POINT_SMOOTH);
            else if (reset || (last.antiAliasMode & 8))
                glDisable(GL_POINT_SMOOTH);
        }
    }

    // The wrap modes go last, and this call also leaves unit 0 active for whoever comes next.
    applyTextureWrap(material);
}

// A register holds four floats, so data must have 4 * count of them. With startRegister 8 and
// count 2, floats 0 to 3 go to register 8 and 4 to 7 to register 9.
void COpenGLDriver::setVertexShaderConstant(const f32* data, s32 startRegister, s32 count)
{
    for (s32 i = 0; i < count; ++i)
        m_capabilities.programLocalParameter4fv(GL_VERTEX_PROGRAM_ARB, static_cast<GLuint>(startRegister + i),
                                                data + 4 * i);
}

bool COpenGLDriver::setVertexShaderConstant(const char* name, const f32* floats, s32 count)
{
    return setPixelShaderConstant(name, floats, count);
}

void COpenGLDriver::setPixelShaderConstant(const f32* data, s32 startRegister, s32 count)
{
    for (s32 i = 0; i < count; ++i)
        m_capabilities.programLocalParameter4fv(GL_FRAGMENT_PROGRAM_ARB,
                                                static_cast<GLuint>(startRegister + i), data + 4 * i);
}

// Constants cannot be set by name on the driver itself. The call logs a hint to use the services
// object and returns false, and the vertex variant above ends here as well.
bool COpenGLDriver::setPixelShaderConstant(const char* name, const f32* floats, s32 count)
{
    (void)name;
    (void)floats;
    (void)count;
    core::logLine(
        core::LogInfo,
        "Error: Please call services->setPixelShaderConstant(), not VideoDriver->setPixelShaderConstant().");
    return false;
}

// The entry points and targets are accepted for the common interface but have no effect here; just
// the two program texts are passed on. The result is the new material type, or -1.
s32 COpenGLDriver::addShadingLanguageMaterial(const char* vertexProgram, const char* vertexEntry,
                                              s32 vertexTarget, const char* pixelProgram,
                                              const char* pixelEntry, s32 pixelTarget,
                                              IShaderConstantCallback* callback, s32 baseMaterial,
                                              s32 userData)
{
    (void)vertexEntry;
    (void)vertexTarget;
    (void)pixelEntry;
    (void)pixelTarget;
    return addProgramMaterial<CGLGlslShader>(this, nextProgramMaterialType(), vertexProgram, pixelProgram,
                                             callback, baseMaterial, userData);
}

s32 COpenGLDriver::addAssemblyMaterial(const char* vertexProgram, const char* pixelProgram,
                                       IShaderConstantCallback* callback, s32 baseMaterial, s32 userData)
{
    return addProgramMaterial<CGLAsmShader>(this, nextProgramMaterialType(), vertexProgram, pixelProgram,
                                            callback, baseMaterial, userData);
}

// Construction and init are separate so that a failed start can be reported. The half-built driver
// is then released and null returned; otherwise the caller receives the reference.
IVideoDriver* createOpenGLDriver(const SVideoParameters& parameters, io::IVirtualFileSystem* fileSystem)
{
    auto* driver = new COpenGLDriver(parameters, fileSystem);
    if (!driver->init(parameters))
    {
        driver->release();
        return nullptr;
    }
    return driver;
}

} // namespace krv::video
