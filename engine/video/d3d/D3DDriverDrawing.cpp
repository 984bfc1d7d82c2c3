// Primitive and 2-D drawing and the stencil shadows, as both Direct3D drivers draw them.

#include <cstring>

#include "engine/core/Logger.h"
#include "engine/video/QuadBatcher.h"
#include "engine/video/d3d/D3D8Driver.h"
#include "engine/video/d3d/D3D9Driver.h"

namespace krv::video
{

using namespace platform::d3d;

namespace
{

// The vertex the driver builds itself, in the component order of its vertex format (type 2).
struct SDeviceVertex
{
    // Position, normal, colour and texture coordinate must stay in this order, because the
    // driver's own vertices go to the device without passing through reorderVertices.
    f32 x, y, z;
    f32 nx, ny, nz;
    u32 color;
    f32 u, v;
};
// 12 bytes of position, 12 of normal, 4 of colour and 8 of texture coordinate make 36. The size is
// also the stride of the draws, so padding would shift every vertex after the first.
static_assert(sizeof(SDeviceVertex) == 36);

// Two triangles sharing the diagonal from corner 0 to corner 2. The corners must run upper-left,
// upper-right, lower-right, lower-left: that is clockwise on screen, which D3DCULL_CCW keeps.
const u16 QUAD_INDICES[6] = {0, 1, 2, 0, 2, 3};

// Types 2 to 4 hold the normal after the texture coordinate; the device reads it right after the
// position. Reorders count vertices of the type into out; false for types that need no change.
bool reorderVertices(const void* vertices, u32 count, s32 vertexType, std::vector<u8>& out)
{
    // For other types out is left as it was, and the caller goes on with its own vertices.
    if (vertexType < EVT_NORMAL || vertexType > EVT_TANGENTS)
        return false;
    const u32 size = getVertexSize(vertexType);
    // The count is widened before the multiplication, so the product is not cut to 32 bits where
    // size_t is larger. A vector keeps its capacity when it shrinks, so a buffer reused between
    // draws seldom allocates.
    out.resize(static_cast<std::size_t>(size) * count);
    const auto* in = static_cast<const u8*>(vertices);
    for (u32 i = 0; i < count; ++i)
    {
        const u8* source = in + static_cast<std::size_t>(i) * size;
        u8* target = out.data() + static_cast<std::size_t>(i) * size;
        // Engine: position 0, colour 12, uv 16, normal 24, rest 36. Device: position, normal, colour, uv,
        // rest.
        std::memcpy(target, source, 12);
        // The normal moves from 24 to 12, which pushes the colour to 24 and the texture coordinate
        // to 28. Reading from source and writing to a separate target means no field is
        // overwritten before it has been copied.
        std::memcpy(target + 12, source + 24, 12);
        std::memcpy(target + 24, source + 12, 4);
        std::memcpy(target + 28, source + 16, 8);
        // The first 36 bytes are placed by now. A type of exactly 36 bytes has no rest to copy,
        // and whatever a longer type carries after them keeps its offset.
        if (size > 36)
            std::memcpy(target + 36, source + 36, size - 36);
    }
    return true;
}

} // namespace

// Draws caller-supplied vertices in the current mode. The mode is entered again for each call, so
// that pending state changes reach the device before the draw, and the engine's primitive type is
// then mapped to one or two device draws.
template <class TApi>
void CD3DDriverBase<TApi>::drawPrimitives(const void* vertices, u32 vertexCount, const void* indices,
                                          u32 primitiveCount, s32 vertexType, s32 indexType,
                                          s32 primitiveType)
{
    if (!checkPrimitiveLimit(primitiveCount))
        return;
    // The base class is called before the test for empty input, so it also sees draws that are
    // dropped by that test.
    CNullVideoDriver::drawPrimitives(vertices, vertexCount, indices, primitiveCount, vertexType, indexType,
                                     primitiveType);
    if (vertexCount == 0 || primitiveCount == 0 || vertices == nullptr || m_device == nullptr)
        return;
    setVertexType(vertexType);
    const UINT stride = getVertexSize(vertexType);
    // Only 2-D and 3-D mode draw here. In the none and shadow modes the call ends without drawing,
    // so the caller must have entered one of the two modes first.
    if (m_renderMode == ED3D_MODE_2D)
    {
        if (!begin2DMode())
            return;
    }
    else if (m_renderMode == ED3D_MODE_3D)
    {
        if (!begin3DMode())
            return;
    }
    else
        return;
    // The reordered copy has the same vertex size, so the stride stays valid. m_reordered is
    // overwritten by the next draw that needs it, which is fine because the UP draws are done with
    // the caller's memory when they return.
    if (reorderVertices(vertices, vertexCount, vertexType, m_reordered))
        vertices = m_reordered.data();
    // Every index type other than EIT_16BIT is read as 32-bit indices.
    const D3DFORMAT indexFormat = indexType == EIT_16BIT ? D3DFMT_INDEX16 : D3DFMT_INDEX32;
    // Without indices the vertices are taken in sequence and vertexCount is not passed on, so the
    // array must be long enough for the count: a triangle list of 2 reads 6 vertices, a strip of 2
    // reads 4.
    auto drawAs = [&](D3DPRIMITIVETYPE type, UINT count)
    {
        if (indices)
            m_device->DrawIndexedPrimitiveUP(type, 0, vertexCount, count, indices, indexFormat, vertices,
                                             stride);
        else
            m_device->DrawPrimitiveUP(type, count, vertices, stride);
    };
    switch (primitiveType)
    {
        case EPT_POINTS:
        case EPT_POINT_SPRITES:
        {
            // Points are drawn in the order of the indices; a point list without indices is drawn in
            // vertex order.
            if (primitiveType == EPT_POINT_SPRITES)
                setRenderState(D3DRS_POINTSPRITEENABLE, 1);
            // With scaling on, Direct3D computes the size on screen as viewport height * size /
            // sqrt(A + B*d + C*d*d). A and B of 0 and C of 1 leave height * size / d, so points
            // shrink with distance: size 2 at distance 10 in a viewport 600 high gives 120 pixels.
            setRenderState(D3DRS_POINTSCALEENABLE, 1);
            f32 size = m_material.lineWidth;
            DWORD bits = 0;
            // Render states travel as DWORDs, so the float's bit pattern is copied. A cast would
            // convert the value instead and send 1 where the device expects the bits of 1.0f.
            std::memcpy(&bits, &size, sizeof bits);
            setRenderState(D3DRS_POINTSIZE, bits);
            const f32 one = 1.0f;
            const f32 zero = 0.0f;
            std::memcpy(&bits, &one, sizeof bits);
            setRenderState(D3DRS_POINTSCALE_C, bits);
            std::memcpy(&bits, &zero, sizeof bits);
            setRenderState(D3DRS_POINTSIZE_MIN, bits);
            setRenderState(D3DRS_POINTSCALE_A, bits);
            setRenderState(D3DRS_POINTSCALE_B, bits);
            drawAs(D3DPT_POINTLIST, primitiveCount);
            // Only the two switches are turned off again. The point size and the scale factors
            // stay on the device, and the next point draw sets them anew.
            setRenderState(D3DRS_POINTSCALEENABLE, 0);
            if (primitiveType == EPT_POINT_SPRITES)
                setRenderState(D3DRS_POINTSPRITEENABLE, 0);
            break;
        }
        case EPT_LINE_STRIP:
            drawAs(D3DPT_LINESTRIP, primitiveCount);
            break;
        case EPT_LINE_LOOP:
        {
            // The count includes the closing line. A loop of 4 becomes a strip of 3 lines over
            // vertices 0, 1, 2 and 3, then one line from 3 to 0. With a count of 1 nothing is left
            // for the strip, so it is skipped.
            if (primitiveCount > 1)
                drawAs(D3DPT_LINESTRIP, primitiveCount - 1);
            // The closing line runs from the last vertex of the loop back to its first.
            if (indices)
            {
                // The two indices are widened to 32 bits whatever the caller's format, so a single
                // draw call with D3DFMT_INDEX32 serves both.
                u32 pair[2];
                if (indexType == EIT_16BIT)
                {
                    pair[0] = static_cast<const u16*>(indices)[primitiveCount - 1];
                    pair[1] = static_cast<const u16*>(indices)[0];
                }
                else
                {
                    pair[0] = static_cast<const u32*>(indices)[primitiveCount - 1];
                    pair[1] = static_cast<const u32*>(indices)[0];
                }
                m_device->DrawIndexedPrimitiveUP(D3DPT_LINELIST, 0, vertexCount, 1, pair, D3DFMT_INDEX32,
                                                 vertices, stride);
            }
            else
            {
                // With no index list, positions in the vertex array serve as indices: a loop of 4
                // gives the pair 3 and 0.
                const u16 pair[2] = {static_cast<u16>(primitiveCount - 1), 0};
                m_device->DrawIndexedPrimitiveUP(D3DPT_LINELIST, 0, vertexCount, 1, pair, D3DFMT_INDEX16,
                                                 vertices, stride);
            }
            break;
        }
        case EPT_LINES:
            drawAs(D3DPT_LINELIST, primitiveCount);
            break;
        case EPT_TRIANGLE_STRIP:
            drawAs(D3DPT_TRIANGLESTRIP, primitiveCount);
            break;
        case EPT_TRIANGLE_FAN:
            drawAs(D3DPT_TRIANGLEFAN, primitiveCount);
            break;
        case EPT_TRIANGLES:
            drawAs(D3DPT_TRIANGLELIST, primitiveCount);
            break;
        // An unknown primitive type draws nothing, although the mode has been entered and the
        // vertex type set by then.
        default:
            break;
    }
}

// Brings the device to a known state for quads given in clip space, whatever mode was active
// before. It sends everything on each call and compares nothing with the last state; filters,
// blending and the operations of stage 0 are left to apply2DImageStates.
template <class TApi>
void CD3DDriverBase<TApi>::apply2DBaseStates()
{
    if (m_device == nullptr)
        return;
    // Image corners are given in clip space: identity transforms, also right after 2-D mode
    // (sprites, rectangles) has put its pixel projection and a material's stages on the device.
    m_device->SetTransform(D3DTS_VIEW, &identity());
    m_device->SetTransform(D3DTS_WORLD, &identity());
    m_device->SetTransform(D3DTS_PROJECTION, &identity());
    // The 2-D mode's own projection is no longer on the device.
    m_transformationChanged = 1;
    {
        setRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        setRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
        setRenderState(D3DRS_LIGHTING, 0);
        setRenderState(D3DRS_FOGENABLE, 0);
        if constexpr (TApi::DRIVER_TYPE == EDT_DIRECT3D9)
            setRenderState(D3DRS_SPECULARENABLE, 0);
        // A material may have used several stages. Their colour and alpha operations are switched
        // off, so that the result of stage 0 is the final one.
        for (DWORD stage = 1; stage < 4; ++stage)
        {
            setStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
            setStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        }
        // Drawing shadow volumes turns the stencil test on and can leave clockwise culling behind.
        // Either would drop parts of an image, whose triangles run clockwise.
        setRenderState(D3DRS_STENCILENABLE, 0);
        setRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        // Direct3D 8 keeps addressing per stage: every stage wraps.
        const DWORD wrappedStages = TApi::DRIVER_TYPE == EDT_DIRECT3D9 ? 1 : 4;
        for (DWORD stage = 0; stage < wrappedStages; ++stage)
        {
            TApi::setSamplerState(m_device, stage, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
            TApi::setSamplerState(m_device, stage, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
        }
        // A material may have left a texture matrix or generated coordinates on stage 0. These
        // three calls make it use the first coordinate set of the vertices unchanged.
        setStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
        setStageState(0, D3DTSS_TEXCOORDINDEX, 0);
        m_device->SetTransform(D3DTS_TEXTURE0, &identity());
        // This reads the mode being left, so it must run before m_renderMode is changed below.
        // Coming from any other mode, there is no material to leave here; a type without a shader
        // is skipped.
        if (m_renderMode == ED3D_MODE_3D)
            if (IMaterialShader* shader = getMaterialShader(m_material.type))
                shader->leaveMaterial();
    }
    m_renderMode = ED3D_MODE_2D;
}

// Adds to the base states what depends on the image. The flag alpha says that the vertex colour is
// translucent, and alphaChannel that the texture's own alpha counts; together they choose where
// the blending alpha comes from.
template <class TApi>
void CD3DDriverBase<TApi>::apply2DImageStates(bool alpha, bool texture, bool alphaChannel)
{
    apply2DBaseStates();
    // The material's states no longer hold: the next mode entry applies them all.
    m_resetAllStates = true;
    // Filters matter only when a texture is sampled; otherwise those of the previous draw stay.
    if (texture)
    {
        TApi::setSamplerState(m_device, 0, D3DSAMP_MINFILTER, TApi::IMAGE_FILTER);
        TApi::setSamplerState(m_device, 0, D3DSAMP_MIPFILTER, TApi::IMAGE_MIP_FILTER);
        TApi::setSamplerState(m_device, 0, D3DSAMP_MAGFILTER, TApi::IMAGE_FILTER);
    }
    // The texel is multiplied by the vertex colour, so white vertices show the texture unchanged
    // and others tint it.
    auto modulateColour = [&]()
    {
        setStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        setStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        setStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    };
    bool blend = true;
    if (texture && alphaChannel)
    {
        modulateColour();
        // Both alphas count, so they are multiplied: a texel alpha of 128 under a vertex alpha of
        // 128 gives about 64.
        if (alpha)
        {
            setStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
            setStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
            setStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        }
        else
        {
            // The vertex colour is opaque here, so multiplying by it would change nothing and the
            // texture's alpha is taken alone.
            setStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
            setStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        }
    }
    else if (texture && alpha)
    {
        setStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
        setStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    }
    else if (!texture && alpha)
    {
        modulateColour();
        setStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        setStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    }
    else
    {
        // Neither a translucent colour nor an alpha channel in use: the image replaces what is
        // behind it, and blending is turned off.
        modulateColour();
        setStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        blend = false;
    }
    if (blend)
    {
        // The usual blend: source * alpha + target * (1 - alpha). A source alpha of 0.25 keeps
        // three quarters of what was there.
        setRenderState(D3DRS_ALPHABLENDENABLE, 1);
        setRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        setRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    }
    else
        setRenderState(D3DRS_ALPHABLENDENABLE, 0);
}

// The checks run in order and the first that fails logs its reason. The texture must not be null,
// as it is used without a test.
template <class TApi>
bool CD3DDriverBase<TApi>::canBeRenderTarget(const ITexture* texture, const core::CDimension2d& screen) const
{
    if (texture->getDriverType() != TApi::DRIVER_TYPE)
    {
        core::CLogger::instance()->log("Fatal Error: Tried to set a texture not owned by this driver.",
                                       core::LogError);
        return false;
    }
    if (!texture->isRenderTexture())
    {
        core::CLogger::instance()->log(
            "Fatal Error: Tried to set a non render target texture as render target.", core::LogError);
        return false;
    }
    const core::CDimension2d& size = texture->getSize();
    // Each side is compared on its own, and an equal size passes. On a screen of 800 by 600, a
    // texture of 1024 by 512 is refused for its width alone.
    if (size.width > screen.width || size.height > screen.height)
    {
        core::CLogger::instance()->log(
            "Error: Tried to set a render target texture which is bigger than the screen.", core::LogError);
        return false;
    }
    return true;
}

// Builds the corners in clip space without touching the device. Clipping is done on the integer
// rectangle first, then texture coordinates and colours are interpolated to the cut corners. The
// quad is written only at the end, apart from its alpha flag, so on false its contents must not be
// used.
template <class TApi>
bool CD3DDriverBase<TApi>::makeImageQuad(const ITexture* texture, const core::CRect<s32>& destRect,
                                         const core::CRect<s32>& sourceRect, const core::CColor* colours,
                                         const core::CRect<s32>* cut, SImageQuad& quad) const
{
    const core::CDimension2d& original = texture->getSourceSize();
    // The source size divides the texture coordinates below, so it must not be zero.
    if (original.width <= 0 || original.height <= 0)
        return false;
    const core::CColor white(0xFFFFFFFFu);
    // Given for upper-left, lower-left, lower-right, upper-right.
    const core::CColor given[4] = {colours ? colours[0] : white, colours ? colours[1] : white,
                                   colours ? colours[2] : white, colours ? colours[3] : white};
    // Taken from the colours as given, before any cut, so it may be true although the visible part
    // happens to be opaque.
    quad.alpha = given[0].getAlpha() < 255 || given[1].getAlpha() < 255 || given[2].getAlpha() < 255 ||
                 given[3].getAlpha() < 255;
    const f32 ow = static_cast<f32>(original.width);
    const f32 oh = static_cast<f32>(original.height);
    // The source rectangle is in pixels of the source image: x1 = 64 in an image 256 wide gives
    // 0.25.
    f32 u1 = static_cast<f32>(sourceRect.x1) / ow, v1 = static_cast<f32>(sourceRect.y1) / oh;
    f32 u2 = static_cast<f32>(sourceRect.x2) / ow, v2 = static_cast<f32>(sourceRect.y2) / oh;
    core::CRect<s32> dest = destRect;
    // The given order runs down the left side first, while the quad runs along the top first.
    // Entries 1 and 3 therefore change places.
    core::CColor corners[4] = {given[0], given[3], given[2], given[1]};
    if (cut)
    {
        // The size before the cut, since the fractions below are relative to the whole image.
        const s32 width = destRect.x2 - destRect.x1;
        const s32 height = destRect.y2 - destRect.y1;
        dest.x1 = dest.x1 > cut->x1 ? dest.x1 : cut->x1;
        dest.y1 = dest.y1 > cut->y1 ? dest.y1 : cut->y1;
        dest.x2 = dest.x2 < cut->x2 ? dest.x2 : cut->x2;
        dest.y2 = dest.y2 < cut->y2 ? dest.y2 : cut->y2;
        // Rejects an empty or reversed destination, which would also break the divisions below,
        // and a cut that leaves no overlap.
        if (width <= 0 || height <= 0 || dest.x2 <= dest.x1 || dest.y2 <= dest.y1)
            return false;
        // The cut corners take the texture coordinates and colours found there on the whole image.
        const f32 fx[2] = {static_cast<f32>(dest.x1 - destRect.x1) / static_cast<f32>(width),
                           static_cast<f32>(dest.x2 - destRect.x1) / static_cast<f32>(width)};
        const f32 fy[2] = {static_cast<f32>(dest.y1 - destRect.y1) / static_cast<f32>(height),
                           static_cast<f32>(dest.y2 - destRect.y1) / static_cast<f32>(height)};
        const f32 du = u2 - u1, dv = v2 - v1;
        // The far edge is computed first, because it needs the old near edge that the next line
        // overwrites. With a destination of 0 to 100 cut to 25 to 75 and coordinates from 0 to 1,
        // the result is 0.25 to 0.75.
        u2 = u1 + du * fx[1];
        u1 = u1 + du * fx[0];
        v2 = v1 + dv * fy[1];
        v1 = v1 + dv * fy[0];
        auto mix = [](core::CColor a, core::CColor b, f32 t)
        {
            // The difference is taken in floats, as unsigned subtraction would wrap when y is
            // below x. Adding 0.5 rounds to the nearest value: halfway from 0 to 255 gives 128.
            auto channel = [t](u32 x, u32 y) {
                return static_cast<u32>(static_cast<f32>(x) +
                                        (static_cast<f32>(y) - static_cast<f32>(x)) * t + 0.5f);
            };
            return core::CColor(channel(a.getAlpha(), b.getAlpha()) << 24 |
                                channel(a.getRed(), b.getRed()) << 16 |
                                channel(a.getGreen(), b.getGreen()) << 8 | channel(a.getBlue(), b.getBlue()));
        };
        // A copy of the uncut corners, because corners is overwritten one by one while at still
        // needs all four.
        const core::CColor whole[4] = {corners[0], corners[1], corners[2], corners[3]};
        // Blends along the top edge and along the bottom edge by x, then between the two results
        // by y.
        auto at = [&](f32 x, f32 y)
        { return mix(mix(whole[0], whole[1], x), mix(whole[3], whole[2], x), y); };
        corners[0] = at(fx[0], fy[0]);
        corners[1] = at(fx[1], fy[0]);
        corners[2] = at(fx[1], fy[1]);
        corners[3] = at(fx[0], fy[1]);
    }
    const f32 w = static_cast<f32>(getRenderTargetSize().width);
    const f32 h = static_cast<f32>(getRenderTargetSize().height);
    // Half a pixel to the upper left, as the 2-D projection does: the pixel centres then sample the
    // texel centres, where the corners taken as they are would blend every texel with its neighbour.
    const f32 x1 = 2.0f * (static_cast<f32>(dest.x1) - 0.5f) / w - 1.0f;
    // Clip space points up and pixels count down, hence the subtraction from 1. On a target 600
    // high, y = 0 becomes about 1.0017, half a pixel above the upper edge.
    const f32 y1 = 1.0f - 2.0f * (static_cast<f32>(dest.y1) - 0.5f) / h;
    const f32 x2 = 2.0f * (static_cast<f32>(dest.x2) - 0.5f) / w - 1.0f;
    const f32 y2 = 1.0f - 2.0f * (static_cast<f32>(dest.y2) - 0.5f) / h;
    const f32 positions[8] = {x1, y1, x2, y1, x2, y2, x1, y2};
    const f32 uvs[8] = {u1, v1, u2, v1, u2, v2, u1, v2};
    for (int i = 0; i < 8; ++i)
    {
        quad.positions[i] = positions[i];
        quad.uvs[i] = uvs[i];
    }
    for (int i = 0; i < 4; ++i)
        quad.colours[i] = corners[i];
    return true;
}

// Expects a device, the states of apply2DImageStates and vertex type 2 to be in place already. The
// normals are zero, since lighting is off for images.
template <class TApi>
void CD3DDriverBase<TApi>::drawImageQuad(const f32* positions, const core::CColor* colours, const f32* uvs)
{
    // Corners upper-left, upper-right, lower-right, lower-left.
    SDeviceVertex quad[4];
    for (int i = 0; i < 4; ++i)
        quad[i] = SDeviceVertex{positions[2 * i], positions[2 * i + 1], 0.0f,          0.0f, 0.0f, 0.0f,
                                colours[i].color, uvs[2 * i],           uvs[2 * i + 1]};
    m_device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, QUAD_INDICES, D3DFMT_INDEX16, quad,
                                     sizeof(SDeviceVertex));
}

// Draws the source rectangle unscaled at the position. It is clipped here on whole pixels, first
// to the clip rectangle and then to the render target, so that the device gets only the visible
// part.
template <class TApi>
void CD3DDriverBase<TApi>::drawImage2D(ITexture* texture, const SPosition2d& position,
                                       const core::CRect<s32>& sourceRect, const core::CRect<s32>* clipRect,
                                       core::CColor colour, bool useAlphaChannel)
{
    // Reversed source rectangles end here. One of zero width or height goes on and is dropped by
    // cut, which wants at least one pixel each way.
    if (texture == nullptr || m_device == nullptr || sourceRect.x2 < sourceRect.x1 ||
        sourceRect.y2 < sourceRect.y1)
        return;
    // The binding comes before the clipping, so an image that turns out to be invisible still
    // leaves its texture on stage 0.
    if (!bindTexture(0, texture))
        return;
    core::CRect<s32> source = sourceRect;
    core::CRect<s32> target(position.x, position.y, position.x + (source.x2 - source.x1),
                            position.y + (source.y2 - source.y1));
    // Cutting left or top moves the source by the same amount, or the image would slide instead of
    // being cut: a target starting at -10 with source x1 = 0 becomes target 0 and source 10. Right
    // and bottom shorten only the target, because the source's far edge is derived from the
    // target's size later.
    auto cut = [&](s32 left, s32 top, s32 right, s32 bottom)
    {
        if (target.x1 < left)
        {
            source.x1 += left - target.x1;
            target.x1 = left;
        }
        if (target.x2 > right)
            target.x2 = right;
        if (target.y1 < top)
        {
            source.y1 += top - target.y1;
            target.y1 = top;
        }
        if (target.y2 > bottom)
            target.y2 = bottom;
        return target.x2 - target.x1 >= 1 && target.y2 - target.y1 >= 1;
    };
    if (clipRect && !cut(clipRect->x1, clipRect->y1, clipRect->x2, clipRect->y2))
        return;
    const core::CDimension2d& targetSize = getRenderTargetSize();
    if (!cut(0, 0, targetSize.width, targetSize.height))
        return;
    const core::CDimension2d& original = texture->getSourceSize();
    if (original.width <= 0 || original.height <= 0)
        return;
    const f32 ow = static_cast<f32>(original.width);
    const f32 oh = static_cast<f32>(original.height);
    const s32 width = target.x2 - target.x1;
    const s32 height = target.y2 - target.y1;
    // Here the half pixel goes into the texture coordinates and the positions stay unshifted, the
    // reverse of makeImageQuad. Pixel 0 of an image 256 wide is read at 0.5 / 256, the centre of
    // its texel.
    const f32 u1 = (static_cast<f32>(source.x1) + 0.5f) / ow;
    const f32 v1 = (static_cast<f32>(source.y1) + 0.5f) / oh;
    const f32 u2 = (static_cast<f32>(source.x1) + 0.5f + static_cast<f32>(width)) / ow;
    const f32 v2 = (static_cast<f32>(source.y1) + 0.5f + static_cast<f32>(height)) / oh;
    const s32 halfW = targetSize.width / 2;
    const s32 halfH = targetSize.height / 2;
    const f32 sx = 2.0f / static_cast<f32>(targetSize.width);
    const f32 sy = 2.0f / static_cast<f32>(targetSize.height);
    // Pixels are counted from the middle of the target and scaled to the range -1 to 1, with y
    // turned upwards. On a target 800 wide, x = 200 gives (200 - 400) * 2 / 800 = -0.5.
    const f32 x1 = static_cast<f32>(target.x1 - halfW) * sx, y1 = static_cast<f32>(halfH - target.y1) * sy;
    const f32 x2 = static_cast<f32>(target.x2 - halfW) * sx, y2 = static_cast<f32>(halfH - target.y2) * sy;
    apply2DImageStates(colour.getAlpha() < 255, true, useAlphaChannel);
    setVertexType(EVT_NORMAL);
    const f32 positions[8] = {x1, y1, x2, y1, x2, y2, x1, y2};
    const core::CColor corners[4] = {colour, colour, colour, colour};
    const f32 uvs[8] = {u1, v1, u2, v1, u2, v2, u1, v2};
    drawImageQuad(positions, corners, uvs);
}

// The record in m_boundTextures and the device change together, so a later bindTexture does not
// rely on a texture that is gone. The device must exist; the callers test for it.
template <class TApi>
void CD3DDriverBase<TApi>::unbindStage0()
{
    if (m_boundTextures[0] != nullptr)
    {
        m_boundTextures[0] = nullptr;
        m_device->SetTexture(0, nullptr);
        setStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    }
}

// Draws in pixel coordinates through the projection of 2-D mode, unlike the images, which bring
// their own clip-space corners. When clipped, the corner colours apply to the corners of the
// remaining part and are not interpolated.
template <class TApi>
void CD3DDriverBase<TApi>::drawRectangle2D(const core::CRect<s32>& area, core::CColor upperLeft,
                                           core::CColor upperRight, core::CColor lowerLeft,
                                           core::CColor lowerRight, const core::CRect<s32>* clipRect)
{
    if (m_device == nullptr)
        return;
    core::CRect<s32> r = area;
    if (clipRect)
    {
        r.x2 = r.x2 < clipRect->x2 ? r.x2 : clipRect->x2;
        r.y2 = r.y2 < clipRect->y2 ? r.y2 : clipRect->y2;
        r.x1 = r.x1 > clipRect->x1 ? r.x1 : clipRect->x1;
        r.y1 = r.y1 > clipRect->y1 ? r.y1 : clipRect->y1;
        // Without overlap the rectangle collapses to zero size instead of turning inside out: 0 to
        // 50 clipped to 60 to 100 becomes 50 to 50. The draw still runs but covers no pixel.
        if (r.x1 > r.x2)
            r.x1 = r.x2;
        if (r.y1 > r.y2)
            r.y1 = r.y2;
    }
    else if (r.x2 < r.x1 || r.y2 < r.y1)
        return;
    if (!begin2DMode())
        return;
    // Done after the mode entry, so that a texture which the entry may have bound does not colour
    // the rectangle.
    unbindStage0();
    setVertexType(EVT_STANDARD);
    const f32 x1 = static_cast<f32>(r.x1), y1 = static_cast<f32>(r.y1);
    const f32 x2 = static_cast<f32>(r.x2), y2 = static_cast<f32>(r.y2);
    // The order follows QUAD_INDICES, so the lower right corner comes before the lower left one,
    // against the order of the parameters.
    const SQuadVertex quad[4] = {{x1, y1, 0.0f, upperLeft.color, 0.0f, 0.0f},
                                 {x2, y1, 0.0f, upperRight.color, 0.0f, 0.0f},
                                 {x2, y2, 0.0f, lowerRight.color, 0.0f, 0.0f},
                                 {x1, y2, 0.0f, lowerLeft.color, 0.0f, 0.0f}};
    m_device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, QUAD_INDICES, D3DFMT_INDEX16, quad,
                                     sizeof(SQuadVertex));
}

// Takes pixel coordinates and follows the same steps as drawRectangle2D: mode entry, no texture,
// vertex type, draw. The line is not clipped here.
template <class TApi>
void CD3DDriverBase<TApi>::drawLine2D(const core::CVector2d& start, const core::CVector2d& end,
                                      core::CColor colour)
{
    if (m_device == nullptr || !begin2DMode())
        return;
    unbindStage0();
    setVertexType(EVT_STANDARD);
    const SQuadVertex line[2] = {{start.x, start.y, 0.0f, colour.color, 0.0f, 0.0f},
                                 {end.x, end.y, 0.0f, colour.color, 0.0f, 0.0f}};
    m_device->DrawPrimitiveUP(D3DPT_LINELIST, 1, line, sizeof(SQuadVertex));
}

template <class TApi>
void CD3DDriverBase<TApi>::drawPixel(u32 x, u32 y, core::CColor colour)
{
    // A pixel at the width or height is already outside the target.
    const core::CDimension2d& target = getRenderTargetSize();
    // On a target 800 wide the last valid x is 799. Coordinates are unsigned, so a negative value
    // converted by the caller becomes huge and is refused too.
    if (m_device == nullptr || x >= static_cast<u32>(target.width) || y >= static_cast<u32>(target.height))
        return;
    if (!begin2DMode())
        return;
    unbindStage0();
    setVertexType(EVT_STANDARD);
    const SQuadVertex point{static_cast<f32>(x), static_cast<f32>(y), 0.0f, colour.color, 0.0f, 0.0f};
    m_device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof(SQuadVertex));
}

// The points go through the transforms and the material of 3-D mode. SDeviceVertex already has the
// device's order, so nothing is reordered.
template <class TApi>
void CD3DDriverBase<TApi>::drawLine3D(const core::CVector3d& start, const core::CVector3d& end,
                                      core::CColor colour)
{
    if (m_device == nullptr)
        return;
    // Set before the mode entry, as in drawPrimitives, so the type is already the current one when
    // the material is applied.
    setVertexType(EVT_NORMAL);
    if (!begin3DMode())
        return;
    const SDeviceVertex line[2] = {{start.x, start.y, start.z, 0.0f, 0.0f, 0.0f, colour.color, 0.0f, 0.0f},
                                   {end.x, end.y, end.z, 0.0f, 0.0f, 0.0f, colour.color, 0.0f, 0.0f}};
    m_device->DrawPrimitiveUP(D3DPT_LINELIST, 1, line, sizeof(SDeviceVertex));
}

// Works in two steps: what both counting methods share is sent when coming from another mode or
// after a transform change, and the stencil set-up only when the method changes. Several volumes
// in a row with one method thus send little. Culling and the counting operation are left to
// drawShadowVolume.
template <class TApi>
void CD3DDriverBase<TApi>::applyShadowVolumeStates(bool zFail)
{
    if ((m_renderMode != ED3D_MODE_SHADOW_VOLUME_ZFAIL && m_renderMode != ED3D_MODE_SHADOW_VOLUME_ZPASS) ||
        m_transformationChanged)
    {
        // The volume is drawn with the engine's own matrices, which a 2-D mode may have replaced
        // on the device. Once they are sent, the change flag can be cleared.
        setTransformOnDevice(D3DTS_VIEW, m_matrices[ETS_VIEW]);
        setTransformOnDevice(D3DTS_WORLD, m_matrices[ETS_WORLD]);
        setTransformOnDevice(D3DTS_PROJECTION, m_matrices[ETS_PROJECTION]);
        m_transformationChanged = 0;
        for (u32 stage = 0; stage < 4; ++stage)
        {
            if (m_boundTextures[stage])
            {
                m_boundTextures[stage] = nullptr;
                m_device->SetTexture(stage, nullptr);
            }
            setStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
            setStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        }
        // Volume vertices are bare positions. This bypasses setVertexType, so its cached type is
        // invalidated to make the next call send the format again.
        TApi::setVertexFormat(m_device, D3DFVF_XYZ);
        m_lastVertexType = -1;
        // The volume must be tested against the depth of the scene but not add to it, or its faces
        // would hide one another and spoil the count.
        setRenderState(D3DRS_ZWRITEENABLE, 0);
        setRenderState(D3DRS_STENCILENABLE, 1);
        setRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
        if (m_renderMode == ED3D_MODE_3D)
            if (IMaterialShader* shader = getMaterialShader(m_material.type))
                shader->leaveMaterial();
    }
    const bool enter =
        zFail ? m_renderMode != ED3D_MODE_SHADOW_VOLUME_ZFAIL : m_renderMode != ED3D_MODE_SHADOW_VOLUME_ZPASS;
    if (enter)
    {
        setRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
        // Volumes counted the other way leave a decrement on the depth-fail or the pass operation.
        // Each method resets the one it does not use, so that only its own operation counts.
        setRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
        setRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
        if (zFail)
        {
            setRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
            setRenderState(D3DRS_STENCILREF, 0);
        }
        else
            setRenderState(D3DRS_STENCILREF, 1);
        setRenderState(D3DRS_STENCILMASK, 0xFFFFFFFFu);
        setRenderState(D3DRS_STENCILWRITEMASK, 0xFFFFFFFFu);
        setRenderState(D3DRS_ALPHABLENDENABLE, 1);
        // Factors 0 for the source and 1 for the target leave the colours as they are, so the
        // volume shows only in the stencil buffer.
        setRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
        setRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    }
    // Depth writing, shading, stencil and blending now differ from the material's, so the next
    // mode entry must send everything.
    m_resetAllStates = true;
    m_renderMode = zFail ? ED3D_MODE_SHADOW_VOLUME_ZFAIL : ED3D_MODE_SHADOW_VOLUME_ZPASS;
}

// Counts volume faces per pixel in two passes over the same triangles. Pixels inside the volume
// end above zero, and drawShadowOverlay darkens those.
template <class TApi>
void CD3DDriverBase<TApi>::drawShadowVolume(const core::CVector3d* trianglePositions, s32 count, bool zFail)
{
    if (!m_stencilBuffer || count <= 0 || trianglePositions == nullptr || m_device == nullptr)
        return;
    applyShadowVolumeStates(zFail);
    // The count is in positions, three to a triangle. Positions left over are ignored: 7 give 2
    // triangles.
    const UINT triangles = static_cast<UINT>(count) / 3;
    if (triangles == 0)
        return;
    if (zFail)
    {
        // Faces turned away are drawn first and add 1 where the scene hides them; faces turned to
        // the viewer then subtract 1 where hidden. A surface inside the volume hides only the far
        // face and keeps 1. The operations saturate, so adding must come first: a decrement at 0
        // would be lost.
        setRenderState(D3DRS_CULLMODE, D3DCULL_CW);
        setRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_INCRSAT);
        m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, triangles, trianglePositions, 12);
        setRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        setRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_DECRSAT);
        m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, triangles, trianglePositions, 12);
    }
    else
    {
        // Here visible faces count, with the near side first. A surface inside the volume lies
        // behind the near face only and keeps 1; one behind the whole volume gets +1 and -1 and
        // returns to 0.
        setRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        setRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCRSAT);
        m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, triangles, trianglePositions, 12);
        setRenderState(D3DRS_CULLMODE, D3DCULL_CW);
        setRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_DECRSAT);
        m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, triangles, trianglePositions, 12);
    }
}

// Prepares a quad over the whole target that is drawn only where the stencil marks a shadow.
// Nothing is written to the stencil buffer by the quad itself.
template <class TApi>
void CD3DDriverBase<TApi>::applyShadowDrawStates(bool alpha)
{
    if (m_renderMode != ED3D_MODE_SHADOW || m_transformationChanged)
    {
        m_device->SetTransform(D3DTS_VIEW, &identity());
        m_device->SetTransform(D3DTS_WORLD, &identity());
        m_device->SetTransform(D3DTS_PROJECTION, &identity());
        setRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        setRenderState(D3DRS_LIGHTING, 0);
        setRenderState(D3DRS_FOGENABLE, 0);
        for (DWORD stage = 1; stage < 4; ++stage)
        {
            setStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
            setStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        }
        setRenderState(D3DRS_STENCILREF, 1);
        // The reference is compared with the stored value, so 1 <= stencil passes for every pixel
        // with a count of at least 1 and fails for 0.
        setRenderState(D3DRS_STENCILFUNC, D3DCMP_LESSEQUAL);
        setRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
        setRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
        setRenderState(D3DRS_STENCILMASK, 0xFFFFFFFFu);
        setRenderState(D3DRS_STENCILWRITEMASK, 0xFFFFFFFFu);
        setRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        setStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        setStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        setStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        if (alpha)
        {
            setStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
            setStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
            setRenderState(D3DRS_ALPHABLENDENABLE, 1);
            setRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            setRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        }
        else
        {
            setStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
            setRenderState(D3DRS_ALPHABLENDENABLE, 0);
        }
        // The identity matrices have replaced the engine's on the device, so the flag makes a
        // later mode send them again. While it stays set, the next overlay also runs through this
        // block and takes its own alpha choice.
        m_transformationChanged = 1;
    }
    m_resetAllStates = true;
    m_renderMode = ED3D_MODE_SHADOW;
}

// Meant to follow the volumes of a light: it lays the colours over the pixels that
// drawShadowVolume left above zero. Without a stencil buffer both methods do nothing.
template <class TApi>
void CD3DDriverBase<TApi>::drawShadowOverlay(bool clearStencil, core::CColor upperLeft,
                                             core::CColor upperRight, core::CColor lowerLeft,
                                             core::CColor lowerRight)
{
    if (!m_stencilBuffer || m_device == nullptr)
        return;
    // The colours in the order given go to the corners (1, 1), (1, -1), (-1, 1) and (-1, -1).
    const core::CColor colours[4] = {upperLeft, upperRight, lowerLeft, lowerRight};
    // One translucent corner is enough to need blending for the whole quad.
    const bool alpha = colours[0].getAlpha() < 255 || colours[1].getAlpha() < 255 ||
                       colours[2].getAlpha() < 255 || colours[3].getAlpha() < 255;
    applyShadowDrawStates(alpha);
    unbindStage0();
    setVertexType(EVT_NORMAL);
    const SDeviceVertex quad[4] = {{1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, colours[0].color, 0.0f, 0.0f},
                                   {1.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f, colours[1].color, 0.0f, 0.0f},
                                   {-1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, colours[2].color, 0.0f, 0.0f},
                                   {-1.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f, colours[3].color, 0.0f, 0.0f}};
    // The corners here run right side first, then left, so QUAD_INDICES would turn one triangle
    // the wrong way. These indices make both clockwise, as the culling needs.
    const u16 indices[6] = {0, 1, 2, 1, 3, 2};
    m_device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices, D3DFMT_INDEX16, quad,
                                     sizeof(SDeviceVertex));
    // Done after the quad, which still needs the counts. Only the stencil is reset to 0; the
    // colour and depth arguments have no effect without their flags.
    if (clearStencil)
        m_device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0);
}

// The member bodies above exist only in this source file, so both variants are instantiated here
// for the rest of the program to link against. A further API type would need its own line.
template class CD3DDriverBase<SD3D9Api>;
template class CD3DDriverBase<SD3D8Api>;

} // namespace krv::video
