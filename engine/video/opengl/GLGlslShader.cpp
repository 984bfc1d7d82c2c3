/*
 * Builds a GLSL program from source text and runs it as a material type of the driver. The
 * constructor compiles, links and, if all went well, registers the shader, and link() also fills
 * the table of active uniforms. When the material changes, applyMaterial makes the program current
 * and lets the base shader set its states, and beforeDraw then asks the callback for its
 * constants. The callback reaches back through this object's shader services, where the setters
 * find a uniform by name in that table. Uniforms go to whichever program is current, so constants
 * must be set between applyMaterial and leaveMaterial.
 */
#include "engine/video/opengl/GLGlslShader.h"

#include "engine/core/Logger.h"
#include "engine/video/opengl/OpenGLDriver.h"

namespace krv::video
{

namespace
{

// The information log of a shader or program object.
void logInfoLog(const COpenGLCapabilities& caps, GLhandleARB object)
{
    GLint length = 0;
    caps.getObjectParameteriv(object, GL_OBJECT_INFO_LOG_LENGTH_ARB, &length);
    if (length <= 0)
    {
        core::logLine(core::LogInfo, "%s", "");
        return;
    }
    // One character more than the reported length, so the terminator below always has room.
    GLcharARB* text = new GLcharARB[static_cast<std::size_t>(length) + 1];
    GLsizei written = 0;
    caps.getInfoLog(object, length, &written, text);
    text[written >= 0 && written <= length ? written : 0] = 0;
    core::logLine(core::LogInfo, "%s", text);
    delete[] text;
}

} // namespace

CGLGlslShader::CGLGlslShader(COpenGLDriver* driver, s32 index, const char* vertexProgram,
                             const char* pixelProgram, IShaderConstantCallback* callback,
                             IMaterialShader* baseShader, s32 userData)
    : m_driver(driver), m_callback(callback), m_baseShader(baseShader), m_userData(userData)
{
    // Both references are taken before the early returns, since the destructor drops them however
    // far construction got.
    IReferenceCounted::addReferenceIfNotNull(m_callback);
    IReferenceCounted::addReferenceIfNotNull(m_baseShader);
    // This return and those below leave the shader unregistered. After a failed compile or link
    // m_program still holds a name, so a non-zero program alone does not mean a usable one.
    if (!m_driver->hasFeature(EDF_ARB_GLSL))
        return;
    m_program = m_driver->getCapabilities().createProgramObject();
    // A null text skips its stage, which then stays with the fixed-function pipeline.
    if (vertexProgram && !compile(GL_VERTEX_SHADER_ARB, vertexProgram))
        return;
    if (pixelProgram && !compile(GL_FRAGMENT_SHADER_ARB, pixelProgram))
        return;
    if (!link())
        return;
    m_driver->setMaterialShader(index, this, nullptr);
}

CGLGlslShader::~CGLGlslShader()
{
    safeDrop(m_callback);
    // OpenGL puts off deleting a program that is still current until another one is made current.
    if (m_program)
        m_driver->getCapabilities().deleteObject(m_program);
    m_uniforms.clear();
    safeDrop(m_baseShader);
}

bool CGLGlslShader::compile(GLenum shaderType, const char* text)
{
    const COpenGLCapabilities& caps = m_driver->getCapabilities();
    GLhandleARB shader = caps.createShaderObject(shaderType);
    // The null length array tells OpenGL that the text ends at its terminating zero.
    caps.shaderSource(shader, 1, &text, nullptr);
    caps.compileShader(shader);
    GLint status = 0;
    caps.getObjectParameteriv(shader, GL_OBJECT_COMPILE_STATUS_ARB, &status);
    if (status)
    {
        caps.attachObject(m_program, shader);
        // The program keeps the attached shader; the name can go.
        caps.deleteObject(shader);
        return true;
    }
    core::logLine(core::LogInfo, "GLSL shader failed to compile");
    // The log belongs to the shader object and has to be read before the object is deleted.
    logInfoLog(caps, shader);
    caps.deleteObject(shader);
    return false;
}

bool CGLGlslShader::link()
{
    const COpenGLCapabilities& caps = m_driver->getCapabilities();
    caps.linkProgram(m_program);
    GLint status = 0;
    caps.getObjectParameteriv(m_program, GL_OBJECT_LINK_STATUS_ARB, &status);
    if (!status)
    {
        core::logLine(core::LogInfo, "GLSL shader program failed to link");
        logInfoLog(caps, m_program);
        return false;
    }
    GLint count = 0;
    caps.getObjectParameteriv(m_program, GL_OBJECT_ACTIVE_UNIFORMS_ARB, &count);
    // A program without active uniforms is a success with an empty table, so the later name
    // lookups simply find nothing.
    if (count <= 0)
        return true;
    GLint longest = 0;
    caps.getObjectParameteriv(m_program, GL_OBJECT_ACTIVE_UNIFORM_MAX_LENGTH_ARB, &longest);
    if (longest <= 0)
    {
        core::logLine(core::LogInfo, "GLSL: failed to retrieve uniform information");
        return false;
    }
    m_uniforms.clear();
    GLcharARB* name = new GLcharARB[static_cast<std::size_t>(longest) + 1];
    for (GLint i = 0; i < count; ++i)
    {
        GLint size = 0;
        GLenum type = 0;
        GLsizei length = 0;
        name[0] = 0;
        caps.getActiveUniform(m_program, static_cast<GLuint>(i), longest, &length, &size, &type, name);
        // Ends the name at the reported length. A length out of range gives an empty name instead
        // of a read past the buffer.
        name[length >= 0 && length <= longest ? length : 0] = 0;
        SUniform uniform;
        uniform.name = name;
        uniform.type = type;
        m_uniforms.pushBack(uniform);
    }
    delete[] name;
    return true;
}

void CGLGlslShader::applyMaterial(const SRenderMaterial& material, const SRenderMaterial& lastMaterial,
                                  bool resetAllStates, IShaderServices* services)
{
    (void)services;
    if (material.type != lastMaterial.type || resetAllStates)
    {
        if (m_program)
            m_driver->getCapabilities().useProgramObject(m_program);
        // Passing the material as its own predecessor with a full reset makes the base set all its
        // states, whatever was drawn before. It gets this object as its services.
        if (m_baseShader)
            m_baseShader->applyMaterial(material, material, true, this);
    }
    if (m_callback)
        m_callback->materialApplied(material);
    // The layers are bound after the base shader, because a fixed-function base unbinds the units
    // beyond the layers it uses and the program may sample those.
    m_driver->setLayerTextures(material, MATERIAL_LAYER_COUNT);
    m_driver->applyCommonStates(material, lastMaterial, resetAllStates);
}

void CGLGlslShader::leaveMaterial()
{
    // Program 0 gives drawing back to the fixed-function pipeline before the base shader cleans
    // up.
    m_driver->getCapabilities().useProgramObject(0);
    if (m_baseShader)
        m_baseShader->leaveMaterial();
}

bool CGLGlslShader::beforeDraw(IShaderServices* services, s32 vertexType)
{
    (void)services;
    (void)vertexType;
    // The callback gets this object rather than the services passed in, so that its constants
    // reach the uniforms of this program.
    if (m_callback && m_program)
        m_callback->updateConstants(this, m_userData);
    return true;
}

bool CGLGlslShader::isTranslucent() const
{
    return m_baseShader ? m_baseShader->isTranslucent() : false;
}

void CGLGlslShader::applyCommonStates(const SRenderMaterial& material, const SRenderMaterial& lastMaterial,
                                      bool resetAllStates)
{
    m_driver->applyCommonStates(material, lastMaterial, resetAllStates);
}

void CGLGlslShader::setVertexShaderConstant(const f32* data, s32 startRegister, s32 count)
{
    (void)data;
    (void)startRegister;
    (void)count;
    core::logLine(core::LogInfo, "Cannot set constant, please use high level shader call instead.");
}

bool CGLGlslShader::setVertexShaderConstant(const char* name, const f32* floats, s32 count)
{
    // Both stages are linked into one program and share its uniforms, so one lookup serves both.
    return setPixelShaderConstant(name, floats, count);
}

void CGLGlslShader::setPixelShaderConstant(const f32* data, s32 startRegister, s32 count)
{
    (void)data;
    (void)startRegister;
    (void)count;
    core::logLine(core::LogInfo, "Cannot set constant, use high level shader call.");
}

// Sets an active uniform by name and returns false when the name is not in the table, which also
// happens to a uniform that the linker dropped as unused. count is the number of floats, not of
// elements: 16 floats for a mat4 give 16 / 16 = 1 matrix, and 12 for a vec4 give 12 / 4 = 3 array
// elements. The division drops a remainder, so 7 floats for a vec3 set 2 elements.
bool CGLGlslShader::setPixelShaderConstant(const char* name, const f32* floats, s32 count)
{
    if (!name || !m_program)
        return false;
    const SUniform* uniform = nullptr;
    for (u32 i = 0; i < m_uniforms.size(); ++i)
    {
        if (m_uniforms[i].name == core::CString(name))
        {
            uniform = &m_uniforms[i];
            break;
        }
    }
    if (!uniform)
        return false;
    const COpenGLCapabilities& caps = m_driver->getCapabilities();
    const GLint location = caps.getUniformLocation(m_program, name);
    switch (uniform->type)
    {
        case GL_FLOAT:
            caps.uniform1fv(location, count, floats);
            break;
        case GL_FLOAT_VEC2_ARB:
            caps.uniform2fv(location, count / 2, floats);
            break;
        case GL_FLOAT_VEC3_ARB:
            caps.uniform3fv(location, count / 3, floats);
            break;
        case GL_FLOAT_VEC4_ARB:
            caps.uniform4fv(location, count / 4, floats);
            break;
        case GL_FLOAT_MAT2_ARB:
            // GL_FALSE means no transposing: matrices are expected column by column.
            caps.uniformMatrix2fv(location, count / 4, GL_FALSE, floats);
            break;
        case GL_FLOAT_MAT3_ARB:
            caps.uniformMatrix3fv(location, count / 9, GL_FALSE, floats);
            break;
        case GL_FLOAT_MAT4_ARB:
            caps.uniformMatrix4fv(location, count / 16, GL_FALSE, floats);
            break;
        default:
            // Integers and samplers end here, and their bits are taken as they are. The caller
            // must pass a pointer to integers cast to floats; a real 1.0f would arrive as
            // 1065353216.
            caps.uniform1iv(location, count, reinterpret_cast<const GLint*>(floats));
            break;
    }
    return true;
}

IVideoDriver* CGLGlslShader::getDriver()
{
    return m_driver;
}

} // namespace krv::video
