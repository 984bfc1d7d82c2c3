/*
 * Draws a material with OpenGL assembly programs laid over the states of a base material. The
 * constructor compiles both programs and registers the object only if neither fails. After that,
 * applyMaterial binds and enables the programs when the material type changes, beforeDraw lets the
 * callback set its constants, and leaveMaterial switches the programs off again. The base shader
 * is applied and left along with them, and a program name of 0 stands for a stage without a
 * program.
 */
#include "engine/video/opengl/GLAsmShader.h"

#include <cstdio>
#include <cstring>

#include "engine/core/Logger.h"
#include "engine/video/opengl/OpenGLDriver.h"

namespace krv::video
{

CGLAsmShader::CGLAsmShader(COpenGLDriver* driver, s32 index, const char* vertexProgram,
                           const char* pixelProgram, IShaderConstantCallback* callback,
                           IMaterialShader* baseShader, s32 userData)
    : m_driver(driver), m_callback(callback), m_baseShader(baseShader), m_userData(userData)
{
    IReferenceCounted::addReferenceIfNotNull(m_callback);
    IReferenceCounted::addReferenceIfNotNull(m_baseShader);
    // A failure ends the constructor before the registration; a program name generated by then
    // stays in its member for the destructor to delete.
    if (!compile(m_vertexProgram, GL_VERTEX_PROGRAM_ARB, vertexProgram,
                 "Vertex shader compilation failed at position %d:\n%s"))
        return;
    if (!compile(m_pixelProgram, GL_FRAGMENT_PROGRAM_ARB, pixelProgram,
                 "Pixel shader compilation failed at position %d:\n%s"))
        return;
    m_driver->setMaterialShader(index, this, nullptr);
}

CGLAsmShader::~CGLAsmShader()
{
    const COpenGLCapabilities& caps = m_driver->getCapabilities();
    if (m_vertexProgram)
        caps.deletePrograms(1, &m_vertexProgram);
    if (m_pixelProgram)
        caps.deletePrograms(1, &m_pixelProgram);
    safeDrop(m_callback);
    safeDrop(m_baseShader);
}

bool CGLAsmShader::compile(GLuint& program, GLenum target, const char* text, const char* failureFormat)
{
    // The name stays 0, which the other methods read as leaving this stage to the fixed function.
    if (!text)
        return true;
    const COpenGLCapabilities& caps = m_driver->getCapabilities();
    caps.genPrograms(1, &program);
    caps.bindProgram(target, program);
    // Errors left over from earlier calls are drained first, or the check after programString
    // would take them for a failure of this program.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    caps.programString(target, GL_PROGRAM_FORMAT_ASCII_ARB, static_cast<GLsizei>(std::strlen(text)), text);
    if (glGetError() == GL_NO_ERROR)
        return true;
    GLint position = -1;
    glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
    const GLubyte* error = glGetString(GL_PROGRAM_ERROR_STRING_ARB);
    // The text goes to a %s in the failure format, so a null error string becomes an empty one.
    const char* errorText = error ? reinterpret_cast<const char*>(error) : "";
    core::logLine(core::LogInfo, failureFormat, static_cast<int>(position), errorText);
    return false;
}

void CGLAsmShader::applyMaterial(const SRenderMaterial& material, const SRenderMaterial& lastMaterial,
                                 bool resetAllStates, IShaderServices* services)
{
    const COpenGLCapabilities& caps = m_driver->getCapabilities();
    // Programs stay bound and enabled between materials of the same type, so this work is needed
    // only on a change or a full reset.
    if (material.type != lastMaterial.type || resetAllStates)
    {
        if (m_vertexProgram)
        {
            caps.bindProgram(GL_VERTEX_PROGRAM_ARB, m_vertexProgram);
            glEnable(GL_VERTEX_PROGRAM_ARB);
        }
        if (m_pixelProgram)
        {
            caps.bindProgram(GL_FRAGMENT_PROGRAM_ARB, m_pixelProgram);
            glEnable(GL_FRAGMENT_PROGRAM_ARB);
        }
        // The material is passed as its own predecessor, which would show no change, so the reset
        // flag is forced to true to make the base shader set all its states.
        if (m_baseShader)
            m_baseShader->applyMaterial(material, material, true, services);
    }
    // Called on each apply, since two materials of one type can still differ in their other
    // values.
    if (m_callback)
        m_callback->materialApplied(material);
    m_driver->setLayerTextures(material, MATERIAL_LAYER_COUNT);
    m_driver->applyCommonStates(material, lastMaterial, resetAllStates);
}

void CGLAsmShader::leaveMaterial()
{
    if (m_vertexProgram)
        glDisable(GL_VERTEX_PROGRAM_ARB);
    if (m_pixelProgram)
        glDisable(GL_FRAGMENT_PROGRAM_ARB);
    if (m_baseShader)
        m_baseShader->leaveMaterial();
}

bool CGLAsmShader::beforeDraw(IShaderServices* services, s32 vertexType)
{
    (void)vertexType;
    // Without a program there is nothing that could receive the constants.
    if (m_callback && (m_vertexProgram || m_pixelProgram))
        m_callback->updateConstants(services, m_userData);
    return true;
}

bool CGLAsmShader::isTranslucent() const
{
    return m_baseShader ? m_baseShader->isTranslucent() : false;
}

} // namespace krv::video
