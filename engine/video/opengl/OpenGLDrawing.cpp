// The drawing operations of the OpenGL driver: the general primitive draw, the immediate 2D
// operations and the stencil shadows.

#include <cstring>

#include "engine/video/opengl/GLTexture.h"
#include "engine/video/opengl/OpenGLDriver.h"

namespace krv::video
{

namespace
{

// GL keeps the colour as current state and each glVertex call picks it up, so callers set it ahead
// of the vertex it belongs to.
void setColour(core::CColor colour)
{
    glColor4ub(static_cast<GLubyte>(colour.getRed()), static_cast<GLubyte>(colour.getGreen()),
               static_cast<GLubyte>(colour.getBlue()), static_cast<GLubyte>(colour.getAlpha()));
}

// How many indices or vertices the primitives use.
GLsizei elementCount(s32 primitiveType, u32 primitiveCount)
{
    // Strips and fans share vertices between neighbours and lists do not: 10 triangles take 12
    // elements as a strip and 30 as a list, and 3 quads take 8 as a quad strip and 12 as a list. A
    // line loop closes itself, so its lines and vertices are equal in number.
    switch (primitiveType)
    {
        case EPT_LINE_STRIP:
            return static_cast<GLsizei>(primitiveCount + 1);
        case EPT_LINE_LOOP:
            return static_cast<GLsizei>(primitiveCount);
        case EPT_LINES:
            return static_cast<GLsizei>(primitiveCount * 2);
        case EPT_TRIANGLE_STRIP:
        case EPT_TRIANGLE_FAN:
            return static_cast<GLsizei>(primitiveCount + 2);
        case EPT_TRIANGLES:
            return static_cast<GLsizei>(primitiveCount * 3);
        case EPT_QUAD_STRIP:
            return static_cast<GLsizei>(primitiveCount * 2 + 2);
        case EPT_QUADS:
            return static_cast<GLsizei>(primitiveCount * 4);
        // Polygons, points and point sprites end up here, so for them the caller's primitive count
        // already has to be the number of vertices.
        default:
            return static_cast<GLsizei>(primitiveCount);
    }
}

// A type without a case, EPT_TRIANGLES among them, is drawn as separate triangles. A type added
// here also needs its rule in elementCount, or the mode and the number of elements handed to GL no
// longer agree.
GLenum glPrimitiveOf(s32 primitiveType)
{
    switch (primitiveType)
    {
        case EPT_LINE_STRIP:
            return GL_LINE_STRIP;
        case EPT_LINE_LOOP:
            return GL_LINE_LOOP;
        case EPT_LINES:
            return GL_LINES;
        case EPT_TRIANGLE_STRIP:
            return GL_TRIANGLE_STRIP;
        case EPT_TRIANGLE_FAN:
            return GL_TRIANGLE_FAN;
        case EPT_QUAD_STRIP:
            return GL_QUAD_STRIP;
        case EPT_QUADS:
            return GL_QUADS;
        case EPT_POLYGON:
            return GL_POLYGON;
        case EPT_POINTS:
        case EPT_POINT_SPRITES:
            return GL_POINTS;
        default:
            return GL_TRIANGLES;
    }
}

// Offsets into the vertex: into client memory, or into the bound vertex buffer when there is no
// client pointer.
const void* at(const void* base, std::size_t offset)
{
    return static_cast<const u8*>(base) + offset;
}

// Cuts the area to the clipping rectangle when there is one; false when nothing is left to draw.
bool clipArea(core::CRect<s32>& r, const core::CRect<s32>* clipRect)
{
    if (clipRect)
    {
        // The far edges are pulled in first, then the near ones are pushed out, each on its own.
        // The two checks that follow rely on this order to repair an area that lies beside the
        // clipping rectangle.
        if (r.x2 > clipRect->x2)
            r.x2 = clipRect->x2;
        if (r.y2 > clipRect->y2)
            r.y2 = clipRect->y2;
        if (r.x1 < clipRect->x1)
            r.x1 = clipRect->x1;
        if (r.y1 < clipRect->y1)
            r.y1 = clipRect->y1;
        // An area from 10 to 50 against a clip from 60 to 100 keeps x2 at 50 while x1 moves to 60.
        // Pulling x1 back to 50 gives a width of zero instead of a negative one.
        if (r.x1 > r.x2)
            r.x1 = r.x2;
        if (r.y1 > r.y2)
            r.y1 = r.y2;
    }
    else if (r.x2 < r.x1)
    {
        return false;
    }
    return r.y2 >= r.y1;
}

// The corners of an area as x, y pairs: upper-left, upper-right, lower-right, lower-left.
void quadCorners(s32 x1, s32 y1, s32 x2, s32 y2, f32 (&corners)[8])
{
    const f32 left = static_cast<f32>(x1);
    const f32 top = static_cast<f32>(y1);
    const f32 right = static_cast<f32>(x2);
    const f32 bottom = static_cast<f32>(y2);
    // With y running downward this order is clockwise on the screen, which initialise makes the
    // front face. Colours and texture coordinates handed to drawColouredQuad have to follow the
    // same order.
    const f32 values[8] = {left, top, right, top, right, bottom, left, bottom};
    std::memcpy(corners, values, sizeof values);
}

// The texture coordinates of a source area in texels, in the corners' order: over the texture
// itself, so a texture larger than its image keeps the image in its upper-left corner.
void textureCorners(const ITexture* texture, s32 x1, s32 y1, s32 x2, s32 y2, f32 (&corners)[8])
{
    // Both sides of the texture must be non-zero, because the texel positions are scaled by their
    // reciprocals.
    const core::CDimension2d& size = texture->getSize();
    const f32 invW = 1.0f / static_cast<f32>(size.width);
    const f32 invH = 1.0f / static_cast<f32>(size.height);
    const f32 u1 = static_cast<f32>(x1) * invW;
    const f32 u2 = static_cast<f32>(x2) * invW;
    // A render texture holds its rows bottom first.
    const bool flip = texture->isRenderTexture();
    // On a 256 texel high texture a source from row 0 to row 64 gives v from 0 to 0.25. For a
    // render texture the same rows give 1 to 0.75, so the picture comes out upright.
    const f32 v1 = static_cast<f32>(flip ? size.height - y1 : y1) * invH;
    const f32 v2 = static_cast<f32>(flip ? size.height - y2 : y2) * invH;
    const f32 values[8] = {u1, v1, u2, v1, u2, v2, u1, v2};
    std::memcpy(corners, values, sizeof values);
}

} // namespace

// The vertices come from client memory or, when the pointer is null, from the vertex buffer the
// caller has bound. The method converts the colours if needed, enters the current render mode,
// points the arrays into the interleaved vertices, draws, and switches the arrays off again so
// that the next user of client state starts from nothing enabled.
void COpenGLDriver::drawPrimitives(const void* vertices, u32 vertexCount, const void* indices,
                                   u32 primitiveCount, s32 vertexType, s32 indexType, s32 primitiveType)
{
    if (primitiveCount == 0 || vertexCount == 0 || !checkPrimitiveLimit(primitiveCount))
        return;
    // The counter goes up only for draws that pass the checks above, and by primitives, not by
    // vertices.
    m_primitivesDrawn += primitiveCount;

    const u32 stride = getVertexSize(vertexType);
    const bool fromClient = vertices != nullptr;
    if (fromClient)
    {
        // Vertices in client memory store a colour as one packed 32-bit value, while the pointer
        // format used for them below wants the bytes as red, green, blue, alpha. The conversion
        // goes to a separate tightly packed buffer, so the caller's vertices stay untouched.
        m_colorBuffer.setUsed(vertexCount * 4);
        u8* out = m_colorBuffer.getData();
        // The colour sits 12 bytes into the vertex, right after the three floats of the position.
        const u8* in = static_cast<const u8*>(vertices) + 12;
        for (u32 i = 0; i < vertexCount; ++i, in += stride, out += 4)
        {
            // Copying the four bytes avoids an unaligned or wrongly typed read. The value
            // 0x80FF4020 then becomes the bytes FF, 40, 20, 80: the top byte is alpha and goes
            // last.
            u32 argb;
            std::memcpy(&argb, in, 4);
            out[0] = static_cast<u8>(argb >> 16);
            out[1] = static_cast<u8>(argb >> 8);
            out[2] = static_cast<u8>(argb);
            out[3] = static_cast<u8>(argb >> 24);
        }
    }

    // Entering the mode applies the current material and lets its shader prepare the draw, so it
    // has to come before the draw call. While no mode has been chosen yet, neither branch runs.
    if (m_renderMode == ERM_2D)
        begin2DMode();
    else if (m_renderMode == ERM_3D)
        begin3DMode();

    const bool multitexture = m_capabilities.multitextureUsable != 0;
    // The texture coordinate pointer and its enable flag belong to the selected client unit. Unit
    // 0 is chosen here so that the calls for the first set of coordinates reach it and not a unit
    // picked earlier.
    if (multitexture)
        m_capabilities.clientActiveTexture(GL_TEXTURE0_ARB);
    const bool points = primitiveType == EPT_POINTS || primitiveType == EPT_POINT_SPRITES;
    const bool hasNormals =
        vertexType == EVT_NORMAL || vertexType == EVT_NORMAL_2TCOORDS || vertexType == EVT_TANGENTS;

    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    // Points are drawn without coordinate or normal arrays. A point sprite gets its coordinates
    // generated across the point instead.
    if (!points)
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    if (hasNormals && !points)
        glEnableClientState(GL_NORMAL_ARRAY);

    // Without client vertices the arrays point into the bound vertex buffer, with the colours as
    // stored in the vertices (BGRA) and the same layout otherwise.
    const void* base = fromClient ? vertices : nullptr;
    if (fromClient)
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, m_colorBuffer.getData());
    else
        glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, static_cast<GLsizei>(stride), at(base, 12));
    // The start of the layout is common to the vertex types: position at 0, colour at 12, first
    // coordinates at 16. From byte 24 on the types differ, which the switch below takes care of.
    glTexCoordPointer(2, GL_FLOAT, static_cast<GLsizei>(stride), at(base, 16));
    glVertexPointer(3, GL_FLOAT, static_cast<GLsizei>(stride), at(base, 0));

    // These flags remember which extra units had their array enabled, so that exactly those are
    // switched off after the draw.
    bool unit1Array = false;
    bool unit2Array = false;
    // Points another unit's texture coordinates into the vertex.
    const auto unitCoords = [&](GLenum unit, GLint components, std::size_t offset)
    {
        // The selected client unit stays changed after this call. Anything meant for unit 0 has to
        // be set before it, or the unit selected again.
        m_capabilities.clientActiveTexture(unit);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(components, GL_FLOAT, static_cast<GLsizei>(stride), at(base, offset));
    };
    if (hasNormals)
        glNormalPointer(GL_FLOAT, static_cast<GLsizei>(stride), at(base, 24));
    switch (vertexType)
    {
        case EVT_STANDARD:
        case EVT_NORMAL:
            // The one set of coordinates serves a second bound texture too.
            if (multitexture && m_boundTextures[1])
            {
                unitCoords(GL_TEXTURE1_ARB, 2, 16);
                unit1Array = true;
            }
            break;
        case EVT_2TCOORDS:
            if (multitexture)
            {
                // Without a normal, the second coordinates follow the first directly: 16 plus two
                // floats is 24. With a normal of 12 bytes in between, as in the next case, they
                // move to 36.
                unitCoords(GL_TEXTURE1_ARB, 2, 24);
                unit1Array = true;
            }
            break;
        case EVT_NORMAL_2TCOORDS:
            if (multitexture)
            {
                unitCoords(GL_TEXTURE1_ARB, 2, 36);
                unit1Array = true;
            }
            break;
        case EVT_TANGENTS:
            if (multitexture)
            {
                // The two vectors after the normal travel as three-component texture coordinates
                // on units 1 and 2. They start at 36 and 48, one vector of three floats apart.
                unitCoords(GL_TEXTURE1_ARB, 3, 36);
                unitCoords(GL_TEXTURE2_ARB, 3, 48);
                unit1Array = true;
                unit2Array = true;
            }
            break;
        default:
            break;
    }

    if (points)
    {
        // The material's line width doubles as the point size. It is held to the range the context
        // reports for aliased points, so a width below the lower limit is raised to it and one
        // above the upper limit is cut.
        f32 size = m_material.lineWidth;
        if (size < m_capabilities.aliasedPointSize[0])
            size = m_capabilities.aliasedPointSize[0];
        if (size > m_capabilities.aliasedPointSize[1])
            size = m_capabilities.aliasedPointSize[1];
        if (m_capabilities.hasPointParameters())
        {
            // GL scales the size by the square root of 1 / (a + b * d + c * d * d), where d is the
            // eye distance. With 1, 1, 0 a point of size 10 at distance 3 shrinks to 10 * sqrt(1 /
            // 4) = 5.
            const GLfloat attenuation[3] = {1.0f, 1.0f, 0.0f};
            m_capabilities.pointParameterfv(GL_POINT_DISTANCE_ATTENUATION_ARB, attenuation);
            m_capabilities.pointParameterf(GL_POINT_SIZE_MAX_ARB, size);
            m_capabilities.pointParameterf(GL_POINT_FADE_THRESHOLD_SIZE_ARB, 1.0f);
        }
        glPointSize(size);
        // Without the extension, point sprites are still drawn, but as plain points.
        const bool sprites =
            primitiveType == EPT_POINT_SPRITES && m_capabilities.hasExtension(GLE_ARB_point_sprite);
        if (sprites)
        {
            glEnable(GL_POINT_SPRITE_ARB);
            glTexEnvf(GL_POINT_SPRITE_ARB, GL_COORD_REPLACE_ARB, GL_TRUE);
        }
        // Points ignore the index list: the first primitiveCount vertices are drawn in the order
        // they are stored.
        glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(primitiveCount));
        if (sprites)
        {
            // Coordinate replacement and sprite mode outlive the draw in GL, so both are taken
            // back here, or later points would be drawn as sprites too.
            glTexEnvf(GL_POINT_SPRITE_ARB, GL_COORD_REPLACE_ARB, GL_FALSE);
            glDisable(GL_POINT_SPRITE_ARB);
        }
    }
    else
    {
        const GLenum mode = glPrimitiveOf(primitiveType);
        const GLsizei count = elementCount(primitiveType, primitiveCount);
        // A null index pointer means the vertices are used in stored order. With indices, whatever
        // is not EIT_32BIT is read as 16-bit.
        if (indices)
            glDrawElements(mode, count, indexType == EIT_32BIT ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                           indices);
        else
            glDrawArrays(mode, 0, count);
    }

    if (multitexture)
    {
        // The extra units are switched off first and unit 0 is selected last, because the disable
        // calls after this block act on the selected unit and are meant for unit 0.
        if (unit2Array)
        {
            m_capabilities.clientActiveTexture(GL_TEXTURE2_ARB);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        if (unit1Array)
        {
            m_capabilities.clientActiveTexture(GL_TEXTURE1_ARB);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        m_capabilities.clientActiveTexture(GL_TEXTURE0_ARB);
    }
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    // Switching off an array that was never enabled does nothing in GL, so no check of the vertex
    // type is needed here.
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

// Sets up the fixed states and pixel matrices for images, without applying the current material as
// begin2DMode does. Both methods test and clear m_transformationChanged, so the matrices loaded by
// whichever runs first stay until a transform changes or the mode is left.
void COpenGLDriver::enter2DImageMode()
{
    if (m_renderMode != ERM_2D || m_transformationChanged)
    {
        if (m_renderMode == ERM_3D)
        {
            // The shader of the 3D material gets the chance to undo its own states before plain
            // ones replace them. The plain material becomes m_lastMaterial, so later comparisons
            // start from what GL really has.
            if (IMaterialShader* shader = getMaterialShader(m_material.type))
                shader->leaveMaterial();
            SRenderMaterial plain;
            plain.depthTest = DEPTH_TEST_OFF;
            plain.lighting = 0;
            applyCommonStates(plain, plain, true);
            m_lastMaterial = plain;
        }
        load2DProjection();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Integer pixel coordinates lie on the borders between pixels, where rounding could go
        // either way. The shift by 0.375 moves them off the borders, so filled areas and lines hit
        // the expected pixels.
        glTranslatef(0.375f, 0.375f, 0.0f);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        m_transformationChanged = 0;
        // These are set directly and not only through the plain material, since this block also
        // runs when the driver was in 2D mode already and just a transform changed.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_FOG);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glDisable(GL_ALPHA_TEST);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glCullFace(GL_BACK);
    }
    m_renderMode = ERM_2D;
}

// Chooses how a 2D draw gets its opacity. The flag alpha says that a vertex colour is translucent,
// alphaChannel that the alpha of the texture counts, and the two together select one of four
// setups.
void COpenGLDriver::setImageStates2D(bool alpha, bool texture, bool alphaChannel)
{
    enter2DImageMode();
    if (m_capabilities.multitextureUsable)
        m_capabilities.activeTexture(GL_TEXTURE0_ARB);
    if (texture)
    {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        if (alphaChannel)
        {
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_MODULATE);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_TEXTURE);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, GL_PRIMARY_COLOR_ARB);
            // With both sources the alphas multiply: a half transparent texel under a half
            // transparent colour ends at a quarter. With the texture alone, its alpha passes
            // through unchanged.
            if (alpha)
            {
                glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, GL_MODULATE);
                glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_ARB, GL_TEXTURE);
                glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA_ARB, GL_PRIMARY_COLOR_ARB);
            }
            else
            {
                glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, GL_REPLACE);
                glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_ARB, GL_TEXTURE);
            }
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glEnable(GL_BLEND);
        }
        else if (alpha)
        {
            // Here the opacity comes from the vertex colour alone. The texture's own alpha is left
            // out of the combine, while its colour is still tinted.
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_MODULATE);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_TEXTURE);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, GL_PRIMARY_COLOR_ARB);
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, GL_REPLACE);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_ARB, GL_PRIMARY_COLOR_ARB);
            glDisable(GL_ALPHA_TEST);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glEnable(GL_BLEND);
        }
        else
        {
            // With no source of transparency the texture is tinted by the vertex colour and
            // blending stays off, so the quad replaces what lies beneath it.
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
            glDisable(GL_ALPHA_TEST);
            glDisable(GL_BLEND);
        }
    }
    else
    {
        if (alpha)
        {
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, GL_REPLACE);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_ARB, GL_PRIMARY_COLOR_ARB);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glEnable(GL_BLEND);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        }
        else
        {
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
            glDisable(GL_BLEND);
        }
        glDisable(GL_ALPHA_TEST);
    }
    // The immediate operations set their own states; the next material is applied in full.
    m_resetStates = 1;
}

// Takes four corners as x, y pairs, one colour for each corner, and optional texture coordinates,
// all in the order of quadCorners. Null texCoords are for untextured quads. The colour and
// coordinates go before the vertex because glVertex2f is what emits the corner with the current
// values.
void COpenGLDriver::drawColouredQuad(const f32* positions, const core::CColor* colours, const f32* texCoords)
{
    glBegin(GL_QUADS);
    for (int i = 0; i < 4; ++i)
    {
        setColour(colours[i]);
        if (texCoords)
            glTexCoord2f(texCoords[2 * i], texCoords[2 * i + 1]);
        glVertex2f(positions[2 * i], positions[2 * i + 1]);
    }
    glEnd();
}

// Draws a piece of the texture unscaled, one texel to a pixel. That is what allows clipping by
// plain arithmetic: cutting pixels from the target means cutting the same number of texels from
// the source.
void COpenGLDriver::drawImage2D(ITexture* texture, const SPosition2d& position,
                                const core::CRect<s32>& sourceRect, const core::CRect<s32>* clipRect,
                                core::CColor colour, bool useAlphaChannel)
{
    // A source with no width or height passes this check and is stopped by the cut to the render
    // target, which asks for at least one pixel each way.
    if (!texture || sourceRect.x2 < sourceRect.x1 || sourceRect.y2 < sourceRect.y1)
        return;
    s32 x = position.x;
    s32 y = position.y;
    s32 w = sourceRect.x2 - sourceRect.x1;
    s32 h = sourceRect.y2 - sourceRect.y1;
    s32 sx = sourceRect.x1;
    s32 sy = sourceRect.y1;
    // Trims the image to a box and moves the source along. For x = -10 and w = 64 against a left
    // edge of 0, w becomes 54, sx moves on by 10 and x becomes 0. The left side goes first so that
    // the right side is tested with the shortened width; an image wholly outside ends with w below
    // 1 and the result is false.
    const auto cut = [&](s32 left, s32 top, s32 right, s32 bottom)
    {
        if (x < left)
        {
            w -= left - x;
            sx += left - x;
            x = left;
        }
        if (x + w > right)
            w = right - x;
        if (y < top)
        {
            h -= top - y;
            sy += top - y;
            y = top;
        }
        if (y + h > bottom)
            h = bottom - y;
        return w >= 1 && h >= 1;
    };
    if (clipRect && !cut(clipRect->x1, clipRect->y1, clipRect->x2, clipRect->y2))
        return;
    // The second cut works on what the first one left, so the image is limited to the clipping
    // rectangle and the target together.
    const core::CDimension2d& target = getRenderTargetSize();
    if (!cut(0, 0, target.width, target.height))
        return;

    setImageStates2D(colour.getAlpha() < 255, true, useAlphaChannel);
    // Units above 0 may still hold textures of an earlier draw, which would be blended into the
    // image.
    disableTextures(1);
    if (!setActiveTexture(0, texture))
        return;

    f32 texCoords[8];
    textureCorners(texture, sx, sy, sx + w, sy + h, texCoords);
    f32 positions[8];
    quadCorners(x, y, x + w, y + h, positions);
    const core::CColor colours[4] = {colour, colour, colour, colour};
    drawColouredQuad(positions, colours, texCoords);
}

// Draws the source area stretched to the destination. Because of the scaling, the clipping is left
// to the scissor test, which needs no matching change of the texture coordinates.
void COpenGLDriver::drawImage2D(ITexture* texture, const core::CRect<s32>& destRect,
                                const core::CRect<s32>& sourceRect, const core::CRect<s32>* clipRect,
                                const core::CColor* colours, bool useAlphaChannel)
{
    if (!texture)
        return;
    // GL refuses a scissor box of negative size, so an inverted clipping rectangle ends the call.
    // One of zero size goes through and lets no pixel pass.
    if (clipRect && (clipRect->x2 < clipRect->x1 || clipRect->y2 < clipRect->y1))
        return;
    f32 texCoords[8];
    textureCorners(texture, sourceRect.x1, sourceRect.y1, sourceRect.x2, sourceRect.y2, texCoords);
    const core::CColor white(0xFFFFFFFFu);
    // Given as upper-left, lower-left, lower-right, upper-right.
    const core::CColor ul = colours ? colours[0] : white;
    const core::CColor ll = colours ? colours[1] : white;
    const core::CColor lr = colours ? colours[2] : white;
    const core::CColor ur = colours ? colours[3] : white;
    // One translucent corner is enough to need blending, as the colours are interpolated over the
    // whole quad.
    const bool alpha =
        ul.getAlpha() < 255 || ll.getAlpha() < 255 || lr.getAlpha() < 255 || ur.getAlpha() < 255;
    setImageStates2D(alpha, true, useAlphaChannel);
    disableTextures(1);
    if (!setActiveTexture(0, texture))
        return;
    if (clipRect)
    {
        glEnable(GL_SCISSOR_TEST);
        const s32 targetHeight = getRenderTargetSize().height;
        // GL counts the scissor box from the bottom edge. On a target 600 high, a clip from row
        // 100 to 200 starts at 600 - 200 = 400 and is 100 high.
        glScissor(clipRect->x1, targetHeight - clipRect->y2, clipRect->x2 - clipRect->x1,
                  clipRect->y2 - clipRect->y1);
    }
    f32 positions[8];
    quadCorners(destRect.x1, destRect.y1, destRect.x2, destRect.y2, positions);
    // The caller's order runs the other way round the quad, so the second and the fourth colour
    // change places to match the positions.
    const core::CColor quadColours[4] = {ul, ur, lr, ll};
    drawColouredQuad(positions, quadColours, texCoords);
    if (clipRect)
        glDisable(GL_SCISSOR_TEST);
}

// Fills an area with a colour for each corner. The states come from the current material, which
// begin2DMode applies; textures are switched off after that step, so that none it binds is left on
// for the fill.
void COpenGLDriver::drawRectangle2D(const core::CRect<s32>& area, core::CColor upperLeft,
                                    core::CColor upperRight, core::CColor lowerLeft, core::CColor lowerRight,
                                    const core::CRect<s32>* clipRect)
{
    core::CRect<s32> r = area;
    if (!clipArea(r, clipRect))
        return;
    begin2DMode();
    disableTextures(0);
    f32 positions[8];
    quadCorners(r.x1, r.y1, r.x2, r.y2, positions);
    // The parameters name the lower-left colour before the lower-right one, while the corners go
    // round the quad, so the last two are swapped.
    const core::CColor colours[4] = {upperLeft, upperRight, lowerRight, lowerLeft};
    drawColouredQuad(positions, colours, nullptr);
}

void COpenGLDriver::drawRectangle2D(core::CColor colour, const core::CRect<s32>& area,
                                    const core::CRect<s32>* clipRect)
{
    core::CRect<s32> r = area;
    if (!clipArea(r, clipRect))
        return;
    begin2DMode();
    disableTextures(0);
    setColour(colour);
    // glRectf emits its corners in the order quadCorners uses, so both rectangle fills have the
    // same winding and are treated alike by face culling.
    glRectf(static_cast<f32>(r.x1), static_cast<f32>(r.y1), static_cast<f32>(r.x2), static_cast<f32>(r.y2));
}

void COpenGLDriver::drawLine2D(const core::CVector2d& start, const core::CVector2d& end, core::CColor colour)
{
    begin2DMode();
    disableTextures(0);
    glBegin(GL_LINES);
    setColour(colour);
    glVertex2f(start.x, start.y);
    glVertex2f(end.x, end.y);
    glEnd();
}

void COpenGLDriver::drawPixel(u32 x, u32 y, core::CColor colour)
{
    const core::CDimension2d& target = getRenderTargetSize();
    if (x > static_cast<u32>(target.width) || y > static_cast<u32>(target.height))
        return;
    begin2DMode();
    disableTextures(0);
    glBegin(GL_POINTS);
    setColour(colour);
    glVertex2i(static_cast<GLint>(x), static_cast<GLint>(y));
    glEnd();
}

// Counts in the stencil buffer how often the volume's faces cover each pixel, in two passes over
// the same triangles, one raising and one lowering the count. A pixel left with a non-zero count
// is in shadow, which drawShadowOverlay then darkens. The count parameter is in vertices, three
// for each triangle.
void COpenGLDriver::drawShadowVolume(const core::CVector3d* trianglePositions, s32 count, bool zFail)
{
    if (!m_capabilities.hasStencil || count <= 0 || !trianglePositions)
        return;
    if (m_renderMode == ERM_3D)
    {
        // The shader leaves its states before the volume is drawn, so the next material has to be
        // applied in full even when it equals the last one.
        if (IMaterialShader* shader = getMaterialShader(m_material.type))
            shader->leaveMaterial();
        m_resetStates = 1;
    }
    // The saved groups cover the server states changed below, so after the pop GL again matches
    // what m_lastMaterial says about depth, colour mask and culling.
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_ENABLE_BIT | GL_FOG_BIT | GL_POLYGON_BIT |
                 GL_LIGHTING_BIT | GL_STENCIL_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDepthFunc(GL_LEQUAL);
    // The volume must leave no trace but its stencil counts: neither colour nor depth is written,
    // while the depth test still compares against the scene.
    glDepthMask(GL_FALSE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnable(GL_STENCIL_TEST);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(0.0f, 1.0f);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(core::CVector3d), trianglePositions);
    glStencilMask(~0u);
    glStencilFunc(GL_ALWAYS, 0, ~0u);
    glEnable(GL_CULL_FACE);
    // Plain GL_INCR and GL_DECR stop at the ends of the range, so a count lowered before it is
    // raised would be lost at zero. The wrapping forms keep the sum right in any order of faces.
    const bool wrap = m_capabilities.hasExtension(GLE_EXT_stencil_wrap);
    const GLenum increment = wrap ? GL_INCR_WRAP_EXT : GL_INCR;
    const GLenum decrement = wrap ? GL_DECR_WRAP_EXT : GL_DECR;
    if (zFail)
    {
        // This way counts where the volume lies behind the scene: back faces that fail the depth
        // test add one, front faces that fail take one away. A surface inside the volume hides
        // just the back face and ends at 1; one in front of the whole volume hides both and ends
        // at 0.
        glCullFace(GL_FRONT);
        glStencilOp(GL_KEEP, increment, GL_KEEP);
        glDrawArrays(GL_TRIANGLES, 0, count);
        glCullFace(GL_BACK);
        glStencilOp(GL_KEEP, decrement, GL_KEEP);
    }
    else
    {
        // This way counts faces in front of the scene: visible front faces add one, visible back
        // faces take one away. A surface inside the volume has just the front face before it and
        // ends at 1.
        glCullFace(GL_BACK);
        glStencilOp(GL_KEEP, GL_KEEP, increment);
        glDrawArrays(GL_TRIANGLES, 0, count);
        glCullFace(GL_FRONT);
        glStencilOp(GL_KEEP, GL_KEEP, decrement);
    }
    // Both ways share this second pass, with the culling and stencil operation their branch set
    // last.
    glDrawArrays(GL_TRIANGLES, 0, count);
    // glPushAttrib does not save client states, so the vertex array is switched off by hand.
    glDisableClientState(GL_VERTEX_ARRAY);
    glPopAttrib();
}

// Blends one large quad over the pixels whose stencil count is not zero, which drawShadowVolume
// has left behind.
void COpenGLDriver::drawShadowOverlay(bool clearStencil, core::CColor upperLeft, core::CColor upperRight,
                                      core::CColor lowerLeft, core::CColor lowerRight)
{
    if (!m_capabilities.hasStencil)
        return;
    // This has to come before the push. Texturing switched off inside it would be switched on
    // again by the pop, while m_boundTextures already said that nothing is bound.
    disableTextures(0);
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_ENABLE_BIT | GL_FOG_BIT | GL_POLYGON_BIT |
                 GL_LIGHTING_BIT | GL_STENCIL_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDepthMask(GL_FALSE);
    glShadeModel(GL_FLAT);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_STENCIL_TEST);
    // A zero count means lit, so those pixels are rejected. The counts stay as they are during the
    // draw, which lets a caller use them again when clearStencil is false.
    glStencilFunc(GL_NOTEQUAL, 0, ~0u);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    // Only the modelview matrix is replaced; the projection in force still applies to the quad.
    // The push and pop keep the driver's own modelview for whatever is drawn next.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glBegin(GL_QUADS);
    setColour(lowerLeft);
    glVertex3f(-1.1f, -1.1f, 0.9f);
    setColour(upperLeft);
    glVertex3f(-1.1f, 1.1f, 0.9f);
    setColour(upperRight);
    glVertex3f(1.1f, 1.1f, 0.9f);
    setColour(lowerRight);
    glVertex3f(1.1f, -1.1f, 0.9f);
    glEnd();
    if (clearStencil)
        glClear(GL_STENCIL_BUFFER_BIT);
    glPopMatrix();
    glPopAttrib();
}

} // namespace krv::video
