// Vertex processing, clipping and rasterisation of the software device.

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/platform/d3d/SoftDevice9.h"
#include "engine/platform/d3d/SoftSurface9.h"
#include "engine/platform/d3d/SoftTexture9.h"

namespace krv::platform::d3d
{

namespace
{

// Layout of the interpolated attribute array. Colour takes slots 0 to 3 on a 0 to 255 scale and
// fog slot 4 as a factor from 0 to 1. Slots 5 to 7 are filler, and from slot 8 on each texture
// stage has a u, v pair, so stage 2 sits at 12 and 13. The flat shading loop in drawTriangle
// relies on the four colour slots being the first four.
constexpr int ATTR_R = 0, ATTR_G = 1, ATTR_B = 2, ATTR_A = 3, ATTR_FOG = 4, ATTR_UV = 8;

// Row-major product for row vectors: the result applies a first and then b. The output is written
// while both inputs are still being read, so out must not overlap a or b.
void multiply(const float* a, const float* b, float* out)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r * 4 + c] = a[r * 4] * b[c] + a[r * 4 + 1] * b[4 + c] + a[r * 4 + 2] * b[8 + c] +
                             a[r * 4 + 3] * b[12 + c];
}

// Render states are stored as DWORDs, and some carry the bit pattern of a float: 0x3F800000 comes
// back as 1.0. Copying the bytes reads the pattern without converting the number or breaking the
// aliasing rules.
float asFloat(DWORD bits)
{
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// x * y / 255, rounded.
inline std::uint32_t mul255(std::uint32_t x, std::uint32_t y)
{
    // Exact for 8-bit inputs without a division. 255 * 255 gives t = 65153, then (65153 + 254) >>
    // 8 = 255; 128 * 128 gives 16512, then (16512 + 64) >> 8 = 64. Multiplying by 255 returns the
    // other operand unchanged, which the shortcuts in spriteSpan depend on.
    const std::uint32_t t = x * y + 128;
    return (t + (t >> 8)) >> 8;
}

// Takes a signed value so that differences below zero land on 0 before the conversion to unsigned.
inline std::uint32_t clamp255(int v)
{
    return static_cast<std::uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Division rounding towards minus infinity, where the built-in one rounds towards zero: -1 / 256
// is 0 but floorDiv(-1, 256) is -1. Pixel bounds and span limits left of or above the origin would
// be off by one without it. b must not be zero.
inline long long floorDiv(long long a, long long b)
{
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// The value is the left operand, so the order of the arguments matters for the less and greater
// tests. D3DCMP_ALWAYS and unknown codes fall to the default and pass.
inline bool compare(DWORD func, float value, float reference)
{
    switch (func)
    {
        case D3DCMP_NEVER:
            return false;
        case D3DCMP_LESS:
            return value < reference;
        case D3DCMP_EQUAL:
            return value == reference;
        case D3DCMP_LESSEQUAL:
            return value <= reference;
        case D3DCMP_GREATER:
            return value > reference;
        case D3DCMP_NOTEQUAL:
            return value != reference;
        case D3DCMP_GREATEREQUAL:
            return value >= reference;
        default:
            return true;
    }
}

// Computes the new stencil value only; the caller applies the write mask. The saturating forms
// stop at 255 and 0, while INCR and DECR wrap through the cast to 8 bits, 255 becoming 0 and 0
// becoming 255. D3DSTENCILOP_KEEP and unknown codes keep the value.
inline std::uint8_t stencilOp(DWORD op, std::uint8_t value, std::uint8_t reference)
{
    switch (op)
    {
        case D3DSTENCILOP_ZERO:
            return 0;
        case D3DSTENCILOP_REPLACE:
            return reference;
        case D3DSTENCILOP_INCRSAT:
            return value == 255 ? 255 : static_cast<std::uint8_t>(value + 1);
        case D3DSTENCILOP_DECRSAT:
            return value == 0 ? 0 : static_cast<std::uint8_t>(value - 1);
        case D3DSTENCILOP_INVERT:
            return static_cast<std::uint8_t>(~value);
        case D3DSTENCILOP_INCR:
            return static_cast<std::uint8_t>(value + 1);
        case D3DSTENCILOP_DECR:
            return static_cast<std::uint8_t>(value - 1);
        default:
            return value;
    }
}

// Channels are signed ints rather than bytes so that sums and differences in the texture stages
// can leave 0 to 255 before they are clamped.
struct SColor
{
    int r, g, b, a;
};

// Splits a colour packed as 0xAARRGGBB: 0x80FF4000 gives r 255, g 64, b 0 and a 128. Alpha needs
// no mask because the shift of an unsigned value brings in zeros.
inline SColor unpack(std::uint32_t c)
{
    return SColor{static_cast<int>(c >> 16 & 0xFF), static_cast<int>(c >> 8 & 0xFF),
                  static_cast<int>(c & 0xFF), static_cast<int>(c >> 24)};
}

// Gives the blend factor per channel, with 255 standing for one, so that mul255 can apply it
// directly. Unknown factors count as one.
inline SColor blendFactor(DWORD factor, const SColor& src, const SColor& dst)
{
    switch (factor)
    {
        case D3DBLEND_ZERO:
            return SColor{0, 0, 0, 0};
        case D3DBLEND_ONE:
            return SColor{255, 255, 255, 255};
        case D3DBLEND_SRCCOLOR:
            return src;
        case D3DBLEND_INVSRCCOLOR:
            return SColor{255 - src.r, 255 - src.g, 255 - src.b, 255 - src.a};
        case D3DBLEND_SRCALPHA:
            return SColor{src.a, src.a, src.a, src.a};
        case D3DBLEND_INVSRCALPHA:
            return SColor{255 - src.a, 255 - src.a, 255 - src.a, 255 - src.a};
        case D3DBLEND_DESTALPHA:
            return SColor{dst.a, dst.a, dst.a, dst.a};
        case D3DBLEND_INVDESTALPHA:
            return SColor{255 - dst.a, 255 - dst.a, 255 - dst.a, 255 - dst.a};
        case D3DBLEND_DESTCOLOR:
            return dst;
        case D3DBLEND_INVDESTCOLOR:
            return SColor{255 - dst.r, 255 - dst.g, 255 - dst.b, 255 - dst.a};
        case D3DBLEND_SRCALPHASAT:
        {
            // The source alpha, limited to the room left in the destination alpha: source 200 over
            // destination 100 gives min(200, 155) = 155. The alpha channel itself uses a factor of
            // one.
            const int f = std::min(src.a, 255 - dst.a);
            return SColor{f, f, f, 255};
        }
        default:
            return SColor{255, 255, 255, 255};
    }
}

// Maps a texel index onto 0 to size - 1 according to the address mode, or returns -1 in border
// mode, which callers must turn into the border colour before indexing. Indices already in range
// return at once, whatever the mode.
inline int wrapCoordinate(int i, int size, DWORD mode)
{
    if (i >= 0 && i < size)
        return i;
    switch (mode)
    {
        case D3DTADDRESS_CLAMP:
            return i < 0 ? 0 : size - 1;
        case D3DTADDRESS_BORDER:
            return -1;
        case D3DTADDRESS_MIRROR:
        {
            // The pattern repeats every two sizes, the second half reversed. With size 4, index 4
            // gives 7 - 4 = 3, and index -1 becomes 7 and then 0, so the edge texel appears twice
            // in a row.
            const int period = 2 * size;
            int m = i % period;
            if (m < 0)
                m += period;
            return m < size ? m : period - 1 - m;
        }
        default:
        {
            // The remainder takes the sign of i, so negative indices need the size added: with
            // size 4, -1 becomes 3.
            int m = i % size;
            return m < 0 ? m + size : m;
        }
    }
}

// Components of the texture coordinate set i of the format (1 to 4).
int texCoordSize(DWORD fvf, int set)
{
    // Each set has two bits from bit 16 up. The code is not the count: 0 means two floats, 1
    // three, 2 four and 3 one, so a format that says nothing about sizes has two floats per set.
    switch ((fvf >> (set * 2 + 16)) & 3)
    {
        case 1:
            return 3;
        case 2:
            return 4;
        case 3:
            return 1;
        default:
            return 2;
    }
}

} // namespace

// The rectangle is half-open: left and top belong to it, right and bottom do not. Lines and points
// ask this per pixel, whereas rasterTriangle cuts its bounds to the same rectangle once.
bool CSoftDevice9::clipRectContains(int x, int y) const
{
    return x >= m_clipLeft && x < m_clipRight && y >= m_clipTop && y < m_clipBottom;
}

// Derives everything a draw needs from the current device state: matrices, samplers, the clip
// rectangle and the set of user planes. draw calls it once, after its checks and before the first
// vertex, because processVertex and the rasteriser read these results and not the states behind
// them.
void CSoftDevice9::prepareFrameState()
{
    // With row vectors the transforms apply left to right: world, view, projection. The world-view
    // product is kept as well, since fog and generated texture coordinates work in eye space.
    multiply(m_world.m, m_view.m, m_worldView);
    multiply(m_worldView, m_projection.m, m_worldViewProjection);
    m_activeStages = 0;
    for (DWORD stage = 0; stage < MAX_TEXTURES; ++stage)
    {
        SSampler& sampler = m_samplers[stage];
        // Starting afresh drops the texture and the mip choice of the previous draw. A stage
        // without a usable texture keeps this blank sampler, and sample answers opaque white when
        // texels is null.
        sampler = SSampler();
        if (m_stageStates[stage][D3DTSS_COLOROP] == D3DTOP_DISABLE)
            break;
        // The first disabled stage ends the chain, so later samplers may hold old data, but
        // nothing reads beyond m_activeStages. A stage without a texture still counts, as its
        // operation can work on the diffuse colour or the texture factor.
        m_activeStages = static_cast<int>(stage) + 1;
        auto* texture = static_cast<CSoftTexture9*>(static_cast<IDirect3DTexture9*>(m_textures[stage]));
        if (texture == nullptr || texture->getLevel0() == nullptr)
            continue;
        sampler.mipFilter = m_samplerStates[stage][D3DSAMP_MIPFILTER];
        // Without a mip filter one level is loaded, and a levelCount of 1 makes chooseMipLevels
        // leave the stage alone.
        const int levels = sampler.mipFilter == D3DTEXF_NONE ? 1 : static_cast<int>(texture->GetLevelCount());
        for (int i = 0; i < levels && i < MAX_LEVELS; ++i)
        {
            CSoftSurface9* level = texture->getLevel(static_cast<UINT>(i));
            sampler.levels[i] = SLevel{level->getArgb(), static_cast<int>(level->getWidth()),
                                       static_cast<int>(level->getHeight())};
            sampler.levelCount = i + 1;
        }
        // Level 0 is the starting choice. chooseMipLevels replaces it for each filled triangle;
        // lines and points do not call it and so read level 0.
        sampler.texels = sampler.levels[0].texels;
        sampler.width = sampler.levels[0].width;
        sampler.height = sampler.levels[0].height;
        sampler.addressU = m_samplerStates[stage][D3DSAMP_ADDRESSU];
        sampler.addressV = m_samplerStates[stage][D3DSAMP_ADDRESSV];
        sampler.border = m_samplerStates[stage][D3DSAMP_BORDERCOLOR];
        // Magnification and minification are not told apart: linear when either asks for it.
        sampler.linear = m_samplerStates[stage][D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR ||
                         m_samplerStates[stage][D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR;
    }
    const int width = static_cast<int>(m_renderTarget->getWidth());
    const int height = static_cast<int>(m_renderTarget->getHeight());
    // The drawing area is the overlap of viewport, target, scissor rectangle and depth buffer. If
    // they do not overlap, left reaches or passes right (or top bottom), and both the triangle
    // bounds and clipRectContains then reject every pixel.
    m_clipLeft = std::max(0, static_cast<int>(m_viewport.X));
    m_clipTop = std::max(0, static_cast<int>(m_viewport.Y));
    m_clipRight = std::min(width, static_cast<int>(m_viewport.X + m_viewport.Width));
    m_clipBottom = std::min(height, static_cast<int>(m_viewport.Y + m_viewport.Height));
    if (m_renderStates[D3DRS_SCISSORTESTENABLE])
    {
        m_clipLeft = std::max(m_clipLeft, static_cast<int>(m_scissor.left));
        m_clipTop = std::max(m_clipTop, static_cast<int>(m_scissor.top));
        m_clipRight = std::min(m_clipRight, static_cast<int>(m_scissor.right));
        m_clipBottom = std::min(m_clipBottom, static_cast<int>(m_scissor.bottom));
    }
    // The depth and stencil buffers are the screen's: nothing is drawn beyond them.
    m_clipRight = std::min(m_clipRight, static_cast<int>(m_depthWidth));
    // shadePixel finds its depth and stencil entry at y * m_depthWidth + x, so an x at or beyond
    // m_depthWidth would land in the next row.
    m_clipBottom = std::min(m_clipBottom, static_cast<int>(m_depthHeight));
    m_userPlanes = static_cast<int>(m_renderStates[D3DRS_CLIPPLANEENABLE] & ((1u << MAX_CLIP_PLANES) - 1));
}

// Reads one vertex in the order the FVF prescribes and writes clip-space position, colour on a 0
// to 255 scale, fog factor, one u, v pair per stage and the distances to the user planes. It needs
// the matrices of prepareFrameState. Nothing is divided by w here, so that drawTriangle can clip
// first.
void CSoftDevice9::processVertex(const std::uint8_t* source, SVertex& out) const
{
    float position[3];
    // The stride is the caller's choice and need not keep floats aligned, so every field is copied
    // out rather than read through a cast pointer.
    std::memcpy(position, source, sizeof position);
    // Running position behind the fields read so far. Each optional field has to advance it, used
    // or not, or all fields after it would be read from the wrong place.
    std::size_t offset = 12;
    float normal[3] = {0.0f, 0.0f, 0.0f};
    const bool hasNormal = (m_fvf & D3DFVF_NORMAL) != 0;
    if (hasNormal)
    {
        std::memcpy(normal, source + offset, sizeof normal);
        offset += 12;
    }
    // A format without a diffuse colour behaves as opaque white, which leaves a texture unchanged
    // under modulation.
    std::uint32_t diffuse = 0xFFFFFFFFu;
    if (m_fvf & D3DFVF_DIFFUSE)
    {
        std::memcpy(&diffuse, source + offset, 4);
        offset += 4;
    }
    if (m_fvf & D3DFVF_SPECULAR)
        offset += 4;
    const int sets = static_cast<int>((m_fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
    float coords[8][4] = {};
    for (int set = 0; set < sets; ++set)
    {
        const int size = texCoordSize(m_fvf, set);
        std::memcpy(coords[set], source + offset, static_cast<std::size_t>(size) * 4);
        offset += static_cast<std::size_t>(size) * 4;
    }

    // Row vector times matrix with an implied w of 1, so elements 12 to 15 are the translation.
    const float* m = m_worldViewProjection;
    const float x = position[0], y = position[1], z = position[2];
    out.x = x * m[0] + y * m[4] + z * m[8] + m[12];
    out.y = x * m[1] + y * m[5] + z * m[9] + m[13];
    out.z = x * m[2] + y * m[6] + z * m[10] + m[14];
    out.w = x * m[3] + y * m[7] + z * m[11] + m[15];
    const float* wv = m_worldView;
    const float eye[3] = {x * wv[0] + y * wv[4] + z * wv[8] + wv[12],
                          x * wv[1] + y * wv[5] + z * wv[9] + wv[13],
                          x * wv[2] + y * wv[6] + z * wv[10] + wv[14]};
    // A normal is a direction, so the translation row is left out.
    float eyeNormal[3] = {normal[0] * wv[0] + normal[1] * wv[4] + normal[2] * wv[8],
                          normal[0] * wv[1] + normal[1] * wv[5] + normal[2] * wv[9],
                          normal[0] * wv[2] + normal[1] * wv[6] + normal[2] * wv[10]};
    if (m_renderStates[D3DRS_NORMALIZENORMALS])
    {
        const float length = std::sqrt(eyeNormal[0] * eyeNormal[0] + eyeNormal[1] * eyeNormal[1] +
                                       eyeNormal[2] * eyeNormal[2]);
        // A vertex without a normal has length 0 here; it stays zero instead of turning into NaN.
        if (length > 0.0f)
            for (float& c : eyeNormal)
                c /= length;
    }

    const SColor vertexColour = unpack(diffuse);
    if (m_renderStates[D3DRS_LIGHTING])
    {
        // Colours of the material, or of the vertex where the material sources say so.
        const bool useVertex = m_renderStates[D3DRS_COLORVERTEX] && (m_fvf & D3DFVF_DIFFUSE);
        // Lighting is worked out on a 0 to 1 scale and goes back to 0 to 255 when the sum is
        // stored.
        const D3DCOLORVALUE vc{vertexColour.r / 255.0f, vertexColour.g / 255.0f, vertexColour.b / 255.0f,
                               vertexColour.a / 255.0f};
        // The vertex colour is used if COLORVERTEX is on, the format has a diffuse colour and the
        // source state says COLOR1. In all other cases the material's own colour applies.
        auto source = [&](D3DRENDERSTATETYPE state, const D3DCOLORVALUE& material)
        { return useVertex && m_renderStates[state] == D3DMCS_COLOR1 ? vc : material; };
        const D3DCOLORVALUE matDiffuse = source(D3DRS_DIFFUSEMATERIALSOURCE, m_material.Diffuse);
        const D3DCOLORVALUE matAmbient = source(D3DRS_AMBIENTMATERIALSOURCE, m_material.Ambient);
        const D3DCOLORVALUE matEmissive = source(D3DRS_EMISSIVEMATERIALSOURCE, m_material.Emissive);
        const SColor ambient = unpack(m_renderStates[D3DRS_AMBIENT]);
        // The sum starts with the light that needs no source: emission plus the global ambient
        // scaled by the material. With lighting on and no light enabled, this is the final colour.
        float r = matEmissive.r + matAmbient.r * ambient.r / 255.0f;
        float g = matEmissive.g + matAmbient.g * ambient.g / 255.0f;
        float b = matEmissive.b + matAmbient.b * ambient.b / 255.0f;
        // World-space vertex and normal for the lights, which are given in world space.
        const float* w = m_world.m;
        const float wp[3] = {x * w[0] + y * w[4] + z * w[8] + w[12], x * w[1] + y * w[5] + z * w[9] + w[13],
                             x * w[2] + y * w[6] + z * w[10] + w[14]};
        // Normalised whatever NORMALIZENORMALS says, since the dot product below is meant as a
        // cosine; a world matrix that scales would otherwise brighten or darken the result.
        float wn[3] = {normal[0] * w[0] + normal[1] * w[4] + normal[2] * w[8],
                       normal[0] * w[1] + normal[1] * w[5] + normal[2] * w[9],
                       normal[0] * w[2] + normal[1] * w[6] + normal[2] * w[10]};
        const float nl = std::sqrt(wn[0] * wn[0] + wn[1] * wn[1] + wn[2] * wn[2]);
        if (nl > 0.0f)
            for (float& c : wn)
                c /= nl;
        for (const SLightSlot& slot : m_lights)
        {
            if (!slot.enabled)
                continue;
            const D3DLIGHT9& light = slot.light;
            float l[3];
            float attenuation = 1.0f;
            if (light.Type == D3DLIGHT_DIRECTIONAL)
            {
                // The direction points away from the light, while the dot product needs the vector
                // from the vertex towards it. Such a light has no position, hence no range test
                // and an attenuation of 1.
                l[0] = -light.Direction.x;
                l[1] = -light.Direction.y;
                l[2] = -light.Direction.z;
            }
            else
            {
                l[0] = light.Position.x - wp[0];
                l[1] = light.Position.y - wp[1];
                l[2] = light.Position.z - wp[2];
                // Beyond its range a light is skipped altogether, including its ambient part.
                const float distance = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
                if (distance > light.Range)
                    continue;
                // With constants 1, 0 and 0.01 at distance 10 the divisor is 1 + 0 + 1 = 2, which
                // halves the light. A divisor of zero or less counts as no attenuation, so the
                // division stays finite.
                const float divisor = light.Attenuation0 + light.Attenuation1 * distance +
                                      light.Attenuation2 * distance * distance;
                attenuation = divisor > 0.0f ? 1.0f / divisor : 1.0f;
            }
            const float ll = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
            // Negative cosines are cut to 0 so that a light behind the surface takes nothing away
            // from the sum. A vertex lying exactly on the light has no direction to it and gets no
            // diffuse part.
            const float dot =
                ll > 0.0f ? std::max(0.0f, (wn[0] * l[0] + wn[1] * l[1] + wn[2] * l[2]) / ll) : 0.0f;
            r += attenuation * (matAmbient.r * light.Ambient.r + matDiffuse.r * light.Diffuse.r * dot);
            g += attenuation * (matAmbient.g * light.Ambient.g + matDiffuse.g * light.Diffuse.g * dot);
            b += attenuation * (matAmbient.b * light.Ambient.b + matDiffuse.b * light.Diffuse.b * dot);
        }
        // Clamped after all lights are added, so several weak lights can build up to full
        // brightness. Alpha comes from the diffuse material colour alone; lights do not affect it.
        out.r = std::clamp(r, 0.0f, 1.0f) * 255.0f;
        out.g = std::clamp(g, 0.0f, 1.0f) * 255.0f;
        out.b = std::clamp(b, 0.0f, 1.0f) * 255.0f;
        out.a = std::clamp(matDiffuse.a, 0.0f, 1.0f) * 255.0f;
    }
    else
    {
        out.r = static_cast<float>(vertexColour.r);
        out.g = static_cast<float>(vertexColour.g);
        out.b = static_cast<float>(vertexColour.b);
        out.a = static_cast<float>(vertexColour.a);
    }

    // A factor of 1 means no fog and 0 means fog colour only, as the mix in shadePixel reads it.
    out.fog = 1.0f;
    if (m_renderStates[D3DRS_FOGENABLE])
    {
        // The table mode takes precedence over the vertex mode. Either way the factor is computed
        // here per vertex and interpolated across the primitive.
        const DWORD mode = m_renderStates[D3DRS_FOGTABLEMODE] != D3DFOG_NONE
                               ? m_renderStates[D3DRS_FOGTABLEMODE]
                               : m_renderStates[D3DRS_FOGVERTEXMODE];
        // True distance from the eye applies to vertex fog with RANGEFOGENABLE; otherwise depth
        // along the view axis is used. The absolute value lets views that look down negative z
        // work as well.
        const float distance =
            m_renderStates[D3DRS_RANGEFOGENABLE] && m_renderStates[D3DRS_FOGTABLEMODE] == D3DFOG_NONE
                ? std::sqrt(eye[0] * eye[0] + eye[1] * eye[1] + eye[2] * eye[2])
                : std::fabs(eye[2]);
        const float start = asFloat(m_renderStates[D3DRS_FOGSTART]);
        const float end = asFloat(m_renderStates[D3DRS_FOGEND]);
        const float density = asFloat(m_renderStates[D3DRS_FOGDENSITY]);
        // Stays 1 for a mode not listed below. Linear fog from 10 to 50 at distance 20 gives (50 -
        // 20) / (50 - 10) = 0.75; equal start and end would divide by zero and give 1 instead.
        float f = 1.0f;
        if (mode == D3DFOG_LINEAR)
            f = end != start ? (end - distance) / (end - start) : 1.0f;
        else if (mode == D3DFOG_EXP)
            f = std::exp(-density * distance);
        else if (mode == D3DFOG_EXP2)
            f = std::exp(-(density * distance) * (density * distance));
        out.fog = std::clamp(f, 0.0f, 1.0f);
    }

    // Runs over all stages, not just the active ones, because toScreen copies the coordinates of
    // every stage and drawLine interpolates them all.
    for (int stage = 0; stage < static_cast<int>(MAX_TEXTURES); ++stage)
    {
        // The state packs two things: the upper 16 bits select generated coordinates and the lower
        // 16 bits name the coordinate set of the vertex.
        const DWORD index = m_stageStates[stage][D3DTSS_TEXCOORDINDEX];
        float t[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        const DWORD generation = index & 0xFFFF0000u;
        if (generation == D3DTSS_TCI_CAMERASPACENORMAL)
        {
            t[0] = eyeNormal[0];
            t[1] = eyeNormal[1];
            t[2] = eyeNormal[2];
            t[3] = 1.0f;
        }
        else if (generation == D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR)
        {
            // Reflects the unit vector from the eye to the vertex about the normal, r = e -
            // 2(e.n)n. Looking along (0, 0, 1) at a surface facing (0, 0, -1), e.n is -1, d is -2
            // and the result is (0, 0, -1), straight back.
            float e[3] = {eye[0], eye[1], eye[2]};
            const float el = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
            if (el > 0.0f)
                for (float& c : e)
                    c /= el;
            const float d = 2.0f * (e[0] * eyeNormal[0] + e[1] * eyeNormal[1] + e[2] * eyeNormal[2]);
            t[0] = e[0] - d * eyeNormal[0];
            t[1] = e[1] - d * eyeNormal[1];
            t[2] = e[2] - d * eyeNormal[2];
            t[3] = 1.0f;
        }
        else
        {
            // A set the vertex does not carry leaves the coordinates at 0, 0 instead of reading
            // another set.
            const DWORD set = index & 0xFFFFu;
            if (set < static_cast<DWORD>(sets))
            {
                const int size = texCoordSize(m_fvf, static_cast<int>(set));
                for (int i = 0; i < size; ++i)
                    t[i] = coords[set][i];
                // The component after the last given one is 1.
                if (size < 4)
                    t[size] = 1.0f;
            }
        }
        if (m_stageStates[stage][D3DTSS_TEXTURETRANSFORMFLAGS] != D3DTTFF_DISABLE)
        {
            // The 1 placed behind the last given component turns a matrix row into the
            // translation. For a two-float set that is the third row: u = 0.25 with tm[0] = 1,
            // tm[4] = 0 and tm[8] = 0.5 gives 0.75. For four-component input it is the fourth row,
            // tm[12] and tm[13].
            const float* tm = m_textureMatrices[stage].m;
            const float u = t[0] * tm[0] + t[1] * tm[4] + t[2] * tm[8] + t[3] * tm[12];
            const float v = t[0] * tm[1] + t[1] * tm[5] + t[2] * tm[9] + t[3] * tm[13];
            t[0] = u;
            t[1] = v;
        }
        out.u[stage] = t[0];
        out.v[stage] = t[1];
    }

    const float* w = m_world.m;
    const float wp[3] = {x * w[0] + y * w[4] + z * w[8] + w[12], x * w[1] + y * w[5] + z * w[9] + w[13],
                         x * w[2] + y * w[6] + z * w[10] + w[14]};
    // Signed distances to the planes in world space, zero or more being the kept side. They are
    // linear in position, so clipping can interpolate them like any other field. Disabled planes
    // are computed too; m_userPlanes decides later which ones count.
    for (DWORD i = 0; i < MAX_CLIP_PLANES; ++i)
    {
        const float* p = m_clipPlanes[i];
        out.clip[i] = p[0] * wp[0] + p[1] * wp[1] + p[2] * wp[2] + p[3];
    }
}

// Without indices the vertices are taken in order and their number follows from the primitive
// count, so the vertexCount of 0 passed on is not used.
HRESULT CSoftDevice9::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                                      UINT stride)
{
    return draw(type, primitiveCount, vertices, stride, nullptr, false, 0);
}

// Here vertexCount matters: draw checks every index against it and sizes its vertex cache by it.
HRESULT CSoftDevice9::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                             UINT primitiveCount, const void* indices, D3DFORMAT indexFormat,
                                             const void* vertices, UINT stride)
{
    (void)minIndex;
    if (indices == nullptr || (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    return draw(type, primitiveCount, vertices, stride, indices, indexFormat == D3DFMT_INDEX32, vertexCount);
}

// Common path of both draw calls: check the arguments, work out how many vertices are consumed,
// freeze the state with prepareFrameState, then transform vertices on demand and pass each
// primitive to drawTriangle, drawLine or drawPoint. Invalid arguments are reported even on a lost
// device, because that test comes first.
HRESULT CSoftDevice9::draw(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride,
                           const void* indices, bool indices32, UINT vertexCount)
{
    if (vertices == nullptr || stride == 0 || primitiveCount == 0 || !m_inScene)
        return D3DERR_INVALIDCALL;
    // A lost device accepts drawing and draws nothing.
    if (m_lost)
        return D3D_OK;
    // Vertices or indices consumed: five separate triangles take 15, a strip or fan of five takes
    // 7, and a strip of five lines takes 6.
    UINT count = 0;
    switch (type)
    {
        case D3DPT_POINTLIST:
            count = primitiveCount;
            break;
        case D3DPT_LINELIST:
            count = primitiveCount * 2;
            break;
        case D3DPT_LINESTRIP:
            count = primitiveCount + 1;
            break;
        case D3DPT_TRIANGLELIST:
            count = primitiveCount * 3;
            break;
        case D3DPT_TRIANGLESTRIP:
        case D3DPT_TRIANGLEFAN:
            count = primitiveCount + 2;
            break;
        default:
            return D3DERR_INVALIDCALL;
    }
    // Indices must stay within the vertices they are given with.
    auto indexAt = [&](UINT i) -> UINT
    {
        // Without indices the position in the list is the vertex number itself, so the code below
        // needs no separate path.
        if (indices == nullptr)
            return i;
        return indices32 ? static_cast<const std::uint32_t*>(indices)[i]
                         : static_cast<const std::uint16_t*>(indices)[i];
    };
    // The whole index list is checked before anything is drawn, so a bad index fails the call with
    // the target untouched. The check also keeps each access to the vertex cache inside its
    // bounds.
    const UINT available = indices ? vertexCount : count;
    if (indices)
        for (UINT i = 0; i < count; ++i)
            if (indexAt(i) >= available)
                return D3DERR_INVALIDCALL;

    prepareFrameState();
    // Both vectors get their full size here and must not grow afterwards: the loop below holds
    // references to up to three cached vertices at a time, and a reallocation would leave them
    // dangling.
    std::vector<SVertex> processed(available);
    std::vector<bool> done(available, false);
    const auto* bytes = static_cast<const std::uint8_t*>(vertices);
    // Transforms a vertex the first time it is asked for and returns the stored result after that.
    // Neighbouring triangles of a strip thus share the work, and vertices no index names cost
    // nothing.
    auto vertex = [&](UINT i) -> const SVertex&
    {
        const UINT index = indexAt(i);
        if (!done[index])
        {
            processVertex(bytes + static_cast<std::size_t>(index) * stride, processed[index]);
            done[index] = true;
        }
        return processed[index];
    };
    // Fill mode affects triangles alone; point and line primitives are drawn the same way under
    // any value.
    const DWORD fill = m_renderStates[D3DRS_FILLMODE];
    for (UINT p = 0; p < primitiveCount; ++p)
    {
        switch (type)
        {
            case D3DPT_POINTLIST:
                drawPoint(vertex(p));
                break;
            case D3DPT_LINELIST:
                drawLine(vertex(2 * p), vertex(2 * p + 1));
                break;
            case D3DPT_LINESTRIP:
                drawLine(vertex(p), vertex(p + 1));
                break;
            default:
            {
                UINT i0 = 0, i1 = 0, i2 = 0;
                if (type == D3DPT_TRIANGLELIST)
                {
                    i0 = 3 * p;
                    i1 = 3 * p + 1;
                    i2 = 3 * p + 2;
                }
                else if (type == D3DPT_TRIANGLESTRIP)
                {
                    // Every second triangle of a strip turns the other way: keep the winding.
                    i0 = p;
                    // Triangle 1 becomes vertices 1, 3, 2. The swap is between the last two, so
                    // the first vertex stays p and flat shading picks its colour from the same
                    // place in even and odd triangles.
                    i1 = (p & 1) ? p + 2 : p + 1;
                    i2 = (p & 1) ? p + 1 : p + 2;
                }
                else
                {
                    // All triangles of a fan share vertex 0, which is therefore also the one that
                    // gives the colour under flat shading.
                    i0 = 0;
                    i1 = p + 1;
                    i2 = p + 2;
                }
                const SVertex& a = vertex(i0);
                const SVertex& b = vertex(i1);
                const SVertex& c = vertex(i2);
                if (fill == D3DFILL_SOLID)
                    drawTriangle(a, b, c);
                else if (fill == D3DFILL_WIREFRAME)
                {
                    drawLine(a, b);
                    drawLine(b, c);
                    drawLine(c, a);
                }
                else
                {
                    drawPoint(a);
                    drawPoint(b);
                    drawPoint(c);
                }
                break;
            }
        }
    }
    // Called once for the whole draw, since the pixel writers store straight into the surface's
    // bits.
    m_renderTarget->touch();
    return D3D_OK;
}

// Divides by w and maps to the viewport: x / w = 0 in a viewport 640 wide at X = 0 lands on 320. y
// is flipped, as clip space points up and rows count down. m_perspective must already be set for
// the primitive, because it decides how the attributes are scaled. w must not be zero.
void CSoftDevice9::toScreen(const SVertex& in, SScreenVertex& out) const
{
    const float invW = 1.0f / in.w;
    out.invW = invW;
    out.x =
        static_cast<float>(m_viewport.X) + (in.x * invW + 1.0f) * 0.5f * static_cast<float>(m_viewport.Width);
    out.y = static_cast<float>(m_viewport.Y) +
            (1.0f - in.y * invW) * 0.5f * static_cast<float>(m_viewport.Height);
    out.z = m_viewport.MinZ + in.z * invW * (m_viewport.MaxZ - m_viewport.MinZ);
    // Attributes divided by w vary linearly over the screen, the attributes themselves do not.
    // rasterTriangle undoes the division per pixel under the same flag, so the flag may not change
    // between the two steps.
    const float scale = m_perspective ? invW : 1.0f;
    out.attr[ATTR_R] = in.r * scale;
    out.attr[ATTR_G] = in.g * scale;
    out.attr[ATTR_B] = in.b * scale;
    out.attr[ATTR_A] = in.a * scale;
    out.attr[ATTR_FOG] = in.fog * scale;
    // The filler slots are interpolated together with the rest, so they need a defined value.
    out.attr[5] = out.attr[6] = out.attr[7] = 0.0f;
    for (DWORD i = 0; i < MAX_TEXTURES; ++i)
    {
        out.attr[ATTR_UV + 2 * i] = in.u[i] * scale;
        out.attr[ATTR_UV + 2 * i + 1] = in.v[i] * scale;
    }
}

// Clips a triangle, projects it, culls it, picks the mip levels and hands the remaining convex
// polygon to rasterTriangle as a fan. Clipping has to come before the division by w, which means
// nothing for points behind the eye.
void CSoftDevice9::drawTriangle(const SVertex& a, const SVertex& b, const SVertex& c)
{
    // Clipping in clip space: near and far planes, a guard band around the screen, and the enabled
    // user clip planes. The guard band keeps screen coordinates small; the rasteriser cuts to the
    // pixels of the target.
    constexpr int MAX_POLYGON = 24;
    // Two buffers that swap roles on each clip, one read and one written. A plane adds at most one
    // vertex to a convex polygon, so the six fixed planes turn a triangle into nine vertices at
    // most; the remaining room is for user planes.
    SVertex polygon[2][MAX_POLYGON];
    int count = 3;
    polygon[0][0] = a;
    polygon[0][1] = b;
    polygon[0][2] = c;
    int current = 0;
    // With equal w in all three corners, as for sprites and other screen-aligned shapes,
    // attributes are already linear on the screen and the division per pixel can be dropped.
    // Clipping cannot change this, because interpolating between equal values gives the same
    // value.
    const bool perspective = a.w != b.w || a.w != c.w;
    // Cuts the polygon by one plane, given as a function that is zero or more on the kept side.
    // Walking the edges, it keeps each inside corner and adds a new one wherever an edge changes
    // sides. A polygon entirely outside ends with a count of 0.
    auto clipBy = [&](auto distance)
    {
        SVertex* in = polygon[current];
        SVertex* out = polygon[1 - current];
        int written = 0;
        for (int i = 0; i < count; ++i)
        {
            const SVertex& p = in[i];
            const SVertex& q = in[(i + 1) % count];
            const float dp = distance(p);
            const float dq = distance(q);
            if (dp >= 0.0f && written < MAX_POLYGON)
                out[written++] = p;
            if ((dp >= 0.0f) != (dq >= 0.0f) && written < MAX_POLYGON)
            {
                // The two distances lie on different sides, so the divisor cannot be zero. With dp
                // = 3 and dq = -1, t is 0.75, the point where the distance reaches 0.
                const float t = dp / (dp - dq);
                SVertex& r = out[written++];
                // Treats the vertex as a plain run of floats so that position, colour, fog,
                // coordinates and plane distances are all interpolated in one loop. This holds as
                // long as SVertex has nothing but float members; a member of another type would be
                // blended as if it were a float.
                const float* fp = reinterpret_cast<const float*>(&p);
                const float* fq = reinterpret_cast<const float*>(&q);
                float* fr = reinterpret_cast<float*>(&r);
                for (std::size_t k = 0; k < sizeof(SVertex) / sizeof(float); ++k)
                    fr[k] = fp[k] + (fq[k] - fp[k]) * t;
            }
        }
        count = written;
        current = 1 - current;
    };
    // Lets the usual triangle, which crosses no plane, skip the copying in clipBy.
    auto outside = [&](auto distance)
    {
        for (int i = 0; i < count; ++i)
            if (distance(polygon[current][i]) < 0.0f)
                return true;
        return false;
    };
    // The band lets x / w and y / w run from -4 to 4 before any cutting. For a viewport 640 wide
    // at X = 0 that is -960 to 1600 on the screen, so triangles slightly off the edge need no new
    // corners.
    constexpr float GUARD = 4.0f;
    // Depth in clip space runs from 0 to w, hence z for the near plane and w - z for the far one.
    // Together they leave w >= z >= 0 for the division in toScreen.
    auto nearPlane = [](const SVertex& v) { return v.z; };
    auto farPlane = [](const SVertex& v) { return v.w - v.z; };
    auto left = [](const SVertex& v) { return v.x + GUARD * v.w; };
    auto right = [](const SVertex& v) { return GUARD * v.w - v.x; };
    auto top = [](const SVertex& v) { return GUARD * v.w - v.y; };
    auto bottom = [](const SVertex& v) { return v.y + GUARD * v.w; };
    if (outside(nearPlane))
        clipBy(nearPlane);
    if (count >= 3 && outside(farPlane))
        clipBy(farPlane);
    if (count >= 3 && outside(left))
        clipBy(left);
    if (count >= 3 && outside(right))
        clipBy(right);
    if (count >= 3 && outside(top))
        clipBy(top);
    if (count >= 3 && outside(bottom))
        clipBy(bottom);
    // The plane distances were carried through the earlier cuts as vertex fields, so they are
    // valid for corners made by those cuts too.
    for (DWORD plane = 0; plane < MAX_CLIP_PLANES && count >= 3; ++plane)
    {
        if (!(m_userPlanes & (1 << plane)))
            continue;
        auto user = [plane](const SVertex& v) { return v.clip[plane]; };
        if (outside(user))
            clipBy(user);
    }
    if (count < 3)
        return;
    // Set before toScreen, which reads it. It is a member because rasterTriangle needs the same
    // answer later.
    m_perspective = perspective;
    SScreenVertex screen[MAX_POLYGON];
    for (int i = 0; i < count; ++i)
        toScreen(polygon[current][i], screen[i]);
    // Culling by the winding of the whole polygon on the screen (y down: positive is clockwise).
    float area = 0.0f;
    // Twice the signed area by the shoelace sum. Corners (0, 0), (10, 0), (0, 10) add up to 100,
    // which is positive and so clockwise on the screen. Summing over the whole polygon gives one
    // answer even if a triangle of the fan is degenerate.
    for (int i = 0; i < count; ++i)
    {
        const SScreenVertex& p = screen[i];
        const SScreenVertex& q = screen[(i + 1) % count];
        area += p.x * q.y - q.x * p.y;
    }
    // A polygon seen edge-on has no area and is dropped under any cull mode. D3DCULL_CCW removes
    // negative areas and D3DCULL_CW positive ones.
    const DWORD cull = m_renderStates[D3DRS_CULLMODE];
    if (area == 0.0f || (cull == D3DCULL_CCW && area < 0.0f) || (cull == D3DCULL_CW && area > 0.0f))
        return;
    // Flat shading takes the first vertex's colour.
    if (m_renderStates[D3DRS_SHADEMODE] == D3DSHADE_FLAT)
        for (int i = 1; i < count; ++i)
            for (int k = 0; k < 4; ++k)
                screen[i].attr[k] =
                    screen[0].attr[k] * (m_perspective ? screen[i].invW / screen[0].invW : 1.0f);
    // Takes the clip-space vertices because their u and v are not divided by w. The shoelace sum
    // is twice the area, hence the half.
    chooseMipLevels(polygon[current], count, std::fabs(area) * 0.5f);
    // The clipped polygon is convex, so a fan from its first corner covers it without overlap.
    for (int i = 1; i + 1 < count; ++i)
        rasterTriangle(screen[0], screen[i], screen[i + 1]);
}

// Picks, for each active stage, the level or pair of levels that sample will read for this
// polygon, and stores the choice in the sampler. It must run before the polygon is rasterised, and
// it overwrites the choice made for the previous one.
void CSoftDevice9::chooseMipLevels(const SVertex* polygon, int count, float screenArea)
{
    for (int stage = 0; stage < m_activeStages; ++stage)
    {
        SSampler& sampler = m_samplers[stage];
        if (sampler.levelCount <= 1)
            continue;
        // The level of detail of the whole polygon: log2 of how many texels of level 0 one pixel
        // covers along a side. Sprites and screen-aligned quads are minified evenly, so one level
        // serves the polygon.
        float texelArea = 0.0f;
        // The shoelace sum again, this time in texture space. It uses the clipped corners so that
        // it measures the same piece as screenArea.
        for (int i = 0; i < count; ++i)
        {
            const SVertex& p = polygon[i];
            const SVertex& q = polygon[(i + 1) % count];
            texelArea += p.u[stage] * q.v[stage] - q.u[stage] * p.v[stage];
        }
        texelArea = std::fabs(texelArea) * 0.5f * static_cast<float>(sampler.levels[0].width) *
                    static_cast<float>(sampler.levels[0].height);
        // The ratio is one of areas, so half its log2 gives the level. A 256 by 256 texture shown
        // whole on 64 by 64 pixels has ratio 16, log2 4 and level 2, which is the 64 by 64 one.
        // Enlarged textures and empty areas stay on level 0.
        float lod =
            screenArea > 0.0f && texelArea > screenArea ? 0.5f * std::log2(texelArea / screenArea) : 0.0f;
        const float last = static_cast<float>(sampler.levelCount - 1);
        lod = std::min(lod, last);
        int chosen = 0;
        // Cleared for each polygon, or a weight left by the previous one would still mix in its
        // second level.
        sampler.nextWeight = 0;
        if (sampler.mipFilter == D3DTEXF_LINEAR)
        {
            // Splits the level of detail into a base level and a weight in 256ths: 1.25 gives
            // level 1 and weight 64 for level 2. At the last level there is no next one, so the
            // weight goes back to 0 and sample reads a single level.
            chosen = static_cast<int>(std::floor(lod));
            sampler.nextWeight =
                static_cast<std::uint32_t>((lod - static_cast<float>(chosen)) * 256.0f + 0.5f);
            if (chosen + 1 < sampler.levelCount && sampler.nextWeight > 0)
                sampler.next = sampler.levels[chosen + 1];
            else
                sampler.nextWeight = 0;
        }
        else
            chosen = static_cast<int>(std::floor(lod + 0.5f));
        // Without linear mip filtering the nearest level was taken, 1.5 going up to 2. As lod was
        // limited to the last level beforehand, the index stays within the loaded ones.
        sampler.texels = sampler.levels[chosen].texels;
        sampler.width = sampler.levels[chosen].width;
        sampler.height = sampler.levels[chosen].height;
    }
}

// Fills one triangle row by row. The integer edge functions give the exact run of covered pixels
// in a row, and plane equations give depth and attributes along it. Pixel centres lie on whole
// coordinates, so pixel 3 is sampled at x = 3.0.
void CSoftDevice9::rasterTriangle(const SScreenVertex& v0, const SScreenVertex& v1In,
                                  const SScreenVertex& v2In)
{
    const SScreenVertex* p0 = &v0;
    const SScreenVertex* p1 = &v1In;
    const SScreenVertex* p2 = &v2In;
    // Fixed point with 8 bits below the pixel; the edge tests are then exact.
    auto fixed = [](float value) { return static_cast<long long>(std::lround(value * 256.0f)); };
    long long x0 = fixed(p0->x), y0 = fixed(p0->y), x1 = fixed(p1->x), y1 = fixed(p1->y), x2 = fixed(p2->x),
              y2 = fixed(p2->y);
    // Twice the signed area in fixed-point units. A thin triangle can collapse to zero through the
    // rounding and then covers nothing.
    long long area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
    if (area == 0)
        return;
    if (area < 0)
    {
        // Puts the corners in one orientation so that inside is the positive side of each edge.
        // Pointers and fixed-point corners must be swapped together, or the attributes would
        // belong to other corners than the edges do.
        std::swap(p1, p2);
        std::swap(x1, x2);
        std::swap(y1, y2);
        area = -area;
    }
    const long long xs[3] = {x0, x1, x2};
    const long long ys[3] = {y0, y1, y2};
    // Floor, not truncation, because corners may lie left of or above the screen. The upper bounds
    // are inclusive and one pixel generous, as the edge tests decide the exact coverage.
    int minX = static_cast<int>(floorDiv(std::min({x0, x1, x2}), 256));
    int maxX = static_cast<int>(floorDiv(std::max({x0, x1, x2}), 256)) + 1;
    int minY = static_cast<int>(floorDiv(std::min({y0, y1, y2}), 256));
    int maxY = static_cast<int>(floorDiv(std::max({y0, y1, y2}), 256)) + 1;
    minX = std::max(minX, m_clipLeft);
    minY = std::max(minY, m_clipTop);
    maxX = std::min(maxX, m_clipRight - 1);
    maxY = std::min(maxY, m_clipBottom - 1);
    if (minX > maxX || minY > maxY)
        return;

    // Edge i runs from vertex i to vertex i + 1; inside means E >= bias (0 on top and left edges).
    long long ea[3], eb[3], bias[3];
    for (int i = 0; i < 3; ++i)
    {
        const int j = (i + 1) % 3;
        const long long dx = xs[j] - xs[i];
        const long long dy = ys[j] - ys[i];
        // E(px, py) = dx * (py - yi) - dy * (px - xi), with px, py in fixed point.
        ea[i] = -dy * 256; // change per pixel step in x
        // Edge values are linear in x and y, so a step per axis describes the edge completely.
        eb[i] = dx;        // times py
        // With y down and this orientation, an edge going up is a left edge and a level edge going
        // right is a top edge. A pixel exactly on an edge has E = 0. Two triangles sharing the
        // edge run along it in opposite directions, so one has bias 0 and takes the pixel and the
        // other has bias 1 and leaves it: no gap and no pixel blended twice.
        const bool topLeft = dy < 0 || (dy == 0 && dx > 0);
        bias[i] = topLeft ? 0 : 1;
    }

    // Attribute planes.
    const float fx1 = p1->x - p0->x, fy1 = p1->y - p0->y, fx2 = p2->x - p0->x, fy2 = p2->y - p0->y;
    // Computed from the unrounded corners, so it can be zero when the integer area is not. It
    // needs its own test because plane divides by it.
    const float det = fx1 * fy2 - fx2 * fy1;
    if (det == 0.0f)
        return;
    // Coordinates of inactive stages are not interpolated, as shadePixel does not read them. At
    // least one stage is included.
    const int attrCount = ATTR_UV + 2 * std::max(1, m_activeStages);
    // Slot 0 holds depth, slot 1 holds 1 / w and the attributes follow from slot 2, hence the 2 in
    // the size and in the index arithmetic below.
    float values[2 + 8 + 2 * MAX_TEXTURES];
    float ddx[2 + 8 + 2 * MAX_TEXTURES];
    float ddy[2 + 8 + 2 * MAX_TEXTURES];
    // Finds the change per pixel in x and y for a value given at the three corners. With corners
    // 10 pixels apart along x and along y and values 0, 10 and 0, det is 100, ddx is 100 / 100 = 1
    // and ddy is 0.
    auto plane = [&](int k, float a0, float a1, float a2)
    {
        const float d1 = a1 - a0, d2 = a2 - a0;
        ddx[k] = (d1 * fy2 - d2 * fy1) / det;
        ddy[k] = (d2 * fx1 - d1 * fx2) / det;
        values[k] = a0;
    };
    // Depth was divided by w in toScreen and is linear on the screen as it stands, so it is not
    // multiplied back per pixel.
    plane(0, p0->z, p1->z, p2->z);
    plane(1, p0->invW, p1->invW, p2->invW);
    for (int k = 0; k < attrCount; ++k)
        plane(2 + k, p0->attr[k], p1->attr[k], p2->attr[k]);
    const int total = 2 + attrCount;

    float attr[8 + 2 * MAX_TEXTURES];
    float row[2 + 8 + 2 * MAX_TEXTURES];
    // Decided once per triangle, as the states cannot change within it.
    const bool fast = !m_perspective && isSpritePipeline();
    for (int y = minY; y <= maxY; ++y)
    {
        const long long py = static_cast<long long>(y) * 256;
        // The span starts as the full clipped width and each edge narrows it. The covered part of
        // a row is one unbroken run, so no pixel needs an edge test of its own.
        int spanStart = minX;
        int spanEnd = maxX;
        // Solves ea * x + c >= bias for whole x. A rising edge sets the start to the quotient
        // rounded up: ea = 512, c = -700 and bias 0 give -floorDiv(-700, 512) = 2, as 2 * 512 -
        // 700 is positive and 512 - 700 is not. A falling edge sets the end, and a level edge
        // keeps or rejects the whole row. ea / 256 is exact because ea was built as a multiple of
        // 256.
        for (int i = 0; i < 3 && spanStart <= spanEnd; ++i)
        {
            // E(x) = ea * x + c, with c the part independent of x.
            const long long c = eb[i] * (py - ys[i]) + (-ea[i] / 256) * xs[i];
            // ea * x + c >= bias
            if (ea[i] > 0)
                spanStart = static_cast<int>(std::max<long long>(spanStart, -floorDiv(c - bias[i], ea[i])));
            else if (ea[i] < 0)
                spanEnd = static_cast<int>(std::min<long long>(spanEnd, floorDiv(c - bias[i], -ea[i])));
            else if (c < bias[i])
                spanEnd = spanStart - 1;
        }
        if (spanStart > spanEnd)
            continue;
        // Each row starts from the plane equations, not from the row above, so rounding errors
        // from stepping do not build up down the triangle.
        const float dxs = static_cast<float>(spanStart) - p0->x;
        const float dys = static_cast<float>(y) - p0->y;
        for (int k = 0; k < total; ++k)
            row[k] = values[k] + ddx[k] * dxs + ddy[k] * dys;
        if (fast)
        {
            // Skips depth and 1 / w, so that the arrays can be indexed with the ATTR constants.
            spriteSpan(y, spanStart, spanEnd, row + 2, ddx + 2);
            continue;
        }
        for (int x = spanStart; x <= spanEnd; ++x)
        {
            if (m_perspective)
            {
                // The interpolated 1 / w gives back this pixel's w, which undoes the scaling from
                // toScreen. row itself stays in divided form, because that is what steps linearly.
                const float w = 1.0f / row[1];
                for (int k = 0; k < attrCount; ++k)
                    attr[k] = row[2 + k] * w;
            }
            else
            {
                for (int k = 0; k < attrCount; ++k)
                    attr[k] = row[2 + k];
            }
            shadePixel(x, y, row[0], attr);
            for (int k = 0; k < total; ++k)
                row[k] += ddx[k];
        }
    }
}

// Draws one pixel per step along the longer axis, without antialiasing. The line is not cut
// beforehand: pixels outside the clip rectangle are passed over one by one.
void CSoftDevice9::drawLine(const SVertex& a, const SVertex& b)
{
    // A line with an end at or behind the eye is dropped whole, since dividing by such a w would
    // mirror that end.
    if (a.w <= 0.0f || b.w <= 0.0f)
        return;
    // Must come before toScreen so that the attributes stay undivided; the loop below mixes them
    // linearly on the screen.
    m_perspective = false;
    SScreenVertex s0, s1;
    toScreen(a, s0);
    toScreen(b, s1);
    const float dx = s1.x - s0.x;
    const float dy = s1.y - s0.y;
    // Stepping along the longer axis leaves no holes in steep lines.
    const bool xMajor = std::fabs(dx) >= std::fabs(dy);
    const float length = xMajor ? dx : dy;
    if (length == 0.0f)
        return;
    const float start = xMajor ? s0.x : s0.y;
    const float end = xMajor ? s1.x : s1.y;
    // The pixels whose centre lies on the half-open span from start to end of the major axis.
    const int first = static_cast<int>(std::ceil(std::min(start, end)));
    // A line from 2.0 to 5.0 covers pixels 2, 3 and 4, and the next line of a strip starts with 5,
    // so joints are not drawn twice. Using the smaller and larger end gives the same span in
    // either direction.
    const int last = static_cast<int>(std::ceil(std::max(start, end))) - 1;
    const int attrCount = ATTR_UV + 2 * static_cast<int>(MAX_TEXTURES);
    float attr[8 + 2 * MAX_TEXTURES];
    for (int i = first; i <= last; ++i)
    {
        // start and length keep the line's own direction, so this is right for reversed lines too:
        // from 5 to 2, pixel 4 gives -1 / -3 = 1/3.
        const float t = (static_cast<float>(i) - start) / length;
        const float minor = xMajor ? s0.y + dy * t : s0.x + dx * t;
        const int m = static_cast<int>(std::floor(minor + 0.5f));
        const int x = xMajor ? i : m;
        const int y = xMajor ? m : i;
        // Beyond cutting the line, this keeps shadePixel within the target and the depth buffer,
        // as it does no bounds check itself.
        if (!clipRectContains(x, y))
            continue;
        for (int k = 0; k < attrCount; ++k)
            attr[k] = s0.attr[k] + (s1.attr[k] - s0.attr[k]) * t;
        shadePixel(x, y, s0.z + (s1.z - s0.z) * t, attr);
    }
}

// Draws a square of one colour: all its pixels get the same depth and attributes, texture
// coordinates included.
void CSoftDevice9::drawPoint(const SVertex& a)
{
    if (a.w <= 0.0f)
        return;
    // The vertex alone decides: the square is kept or dropped as a whole.
    for (DWORD plane = 0; plane < MAX_CLIP_PLANES; ++plane)
        if ((m_userPlanes & (1 << plane)) && a.clip[plane] < 0.0f)
            return;
    m_perspective = false;
    SScreenVertex s;
    toScreen(a, s);
    float size = asFloat(m_renderStates[D3DRS_POINTSIZE]);
    // The limits keep even a size of 0 visible and bound the work to 64 pixels a side.
    size = std::clamp(size, 1.0f, 64.0f);
    // The square of the point's size around its position rounded to the nearest pixel.
    const float half = size * 0.5f;
    const int x1 = static_cast<int>(std::ceil(s.x + 0.5f - half));
    const int y1 = static_cast<int>(std::ceil(s.y + 0.5f - half));
    const int x2 = static_cast<int>(std::ceil(s.x + 0.5f + half));
    const int y2 = static_cast<int>(std::ceil(s.y + 0.5f + half));
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x)
            if (clipRectContains(x, y))
                shadePixel(x, y, s.z, s.attr);
}

// Says whether spriteSpan would give the same pixels as shadePixel under the current states. Any
// state that shadePixel honours and spriteSpan does not has to be excluded here, so a new feature
// in shadePixel needs a test in this method as well. Needs the samplers from prepareFrameState.
bool CSoftDevice9::isSpritePipeline() const
{
    const DWORD* rs = m_renderStates;
    const DWORD* stage = m_stageStates[0];
    // Depth and stencil states have no effect without a depth buffer, just as in shadePixel.
    const bool depth = m_parameters.EnableAutoDepthStencil && (rs[D3DRS_ZENABLE] || rs[D3DRS_STENCILENABLE]);
    if (m_activeStages != 1 || depth || rs[D3DRS_FOGENABLE] || rs[D3DRS_ALPHATESTENABLE] ||
        (rs[D3DRS_COLORWRITEENABLE] & 0x0F) != 0x0F || m_samplers[0].texels == nullptr)
        return false;
    // Either order will do, as the product is the same. Comparing the full argument also rules out
    // the complement and alpha replicate flags, which spriteSpan does not apply.
    auto texAndDiffuse = [](DWORD a, DWORD b)
    { return (a == D3DTA_TEXTURE && b == D3DTA_DIFFUSE) || (a == D3DTA_DIFFUSE && b == D3DTA_TEXTURE); };
    if (stage[D3DTSS_COLOROP] != D3DTOP_MODULATE ||
        !texAndDiffuse(stage[D3DTSS_COLORARG1], stage[D3DTSS_COLORARG2]))
        return false;
    const bool alphaModulate = stage[D3DTSS_ALPHAOP] == D3DTOP_MODULATE &&
                               texAndDiffuse(stage[D3DTSS_ALPHAARG1], stage[D3DTSS_ALPHAARG2]);
    if (!alphaModulate)
        return false;
    // Without blending the pixel is replaced and the blend factors do not matter.
    if (!rs[D3DRS_ALPHABLENDENABLE])
        return true;
    return rs[D3DRS_SRCBLEND] == D3DBLEND_SRCALPHA &&
           (rs[D3DRS_DESTBLEND] == D3DBLEND_INVSRCALPHA || rs[D3DRS_DESTBLEND] == D3DBLEND_ONE);
}

// Writes pixels x1 to x2, both included, of row y. start holds the attributes at x1 and step their
// change per pixel. The span must already be cut to the target, which rasterTriangle has done.
void CSoftDevice9::spriteSpan(int y, int x1, int x2, const float* start, const float* step)
{
    // The common sprite: texture times diffuse in colour and alpha, blended by its alpha, no tests.
    // Same arithmetic as shadePixel, without its general stages.
    const SSampler& sampler = m_samplers[0];
    const bool blend = m_renderStates[D3DRS_ALPHABLENDENABLE] != 0;
    const bool additive = m_renderStates[D3DRS_DESTBLEND] == D3DBLEND_ONE;
    auto* pixel = reinterpret_cast<std::uint32_t*>(m_renderTarget->getBits() +
                                                   static_cast<std::size_t>(y) * m_renderTarget->getPitch());
    float r = start[ATTR_R], g = start[ATTR_G], b = start[ATTR_B], a = start[ATTR_A];
    float u = start[ATTR_UV], v = start[ATTR_UV + 1];
    const float dr = step[ATTR_R], dg = step[ATTR_G], db = step[ATTR_B], da = step[ATTR_A];
    const float du = step[ATTR_UV], dv = step[ATTR_UV + 1];
    // With one colour across the span, the rounded values computed once below serve all its
    // pixels.
    const bool constantColour = dr == 0.0f && dg == 0.0f && db == 0.0f && da == 0.0f;
    std::uint32_t cr = static_cast<std::uint32_t>(r + 0.5f), cg = static_cast<std::uint32_t>(g + 0.5f),
                  cb = static_cast<std::uint32_t>(b + 0.5f), ca = static_cast<std::uint32_t>(a + 0.5f);
    // mul255 by 255 changes nothing, so the multiplication can be left out with an identical
    // result.
    const bool white = constantColour && cr == 255 && cg == 255 && cb == 255 && ca == 255;
    // A span that steps one texel per pixel along a row and samples texel centres reads the texels
    // in order: no filtering arithmetic is needed.
    const float texelU = u * static_cast<float>(sampler.width) - (sampler.linear ? 0.5f : 0.0f);
    // Position in texels. For linear filtering half a texel is taken off so that whole numbers
    // fall on texel centres, as in sampleLevel.
    const float texelV = v * static_cast<float>(sampler.height) - (sampler.linear ? 0.5f : 0.0f);
    const float roundU = std::floor(texelU + 0.5f);
    const float roundV = std::floor(texelV + 0.5f);
    // sampleLevel rounds its weights to 256ths, so within 1/512 of a centre the weight rounds to
    // that one texel and copying it gives the same result. With point sampling the distance is
    // kept from the lower texel edge instead, where a tiny error would select the neighbour.
    constexpr float EXACT = 1.0f / 512.0f;
    // The step may differ from one texel by less than 0.00001, which adds up to about 0.04 texel
    // over 4096 pixels.
    const bool aligned =
        dv == 0.0f && std::fabs(du * static_cast<float>(sampler.width) - 1.0f) < 1e-5f &&
        (sampler.linear ? std::fabs(texelU - roundU) < EXACT && std::fabs(texelV - roundV) < EXACT
                        : texelU - std::floor(texelU) > EXACT && texelV - std::floor(texelV) > EXACT);
    const int spanU = sampler.linear ? static_cast<int>(roundU) : static_cast<int>(std::floor(texelU));
    const int spanV = sampler.linear ? static_cast<int>(roundV) : static_cast<int>(std::floor(texelV));
    // In border mode a row outside the texture gives -1. texelRow is then null while aligned stays
    // true, and the loop below uses the border colour for the whole span.
    const int rowV = aligned ? wrapCoordinate(spanV, sampler.height, sampler.addressV) : 0;
    const std::uint32_t* texelRow =
        aligned && rowV >= 0
            ? sampler.texels + static_cast<std::size_t>(rowV) * static_cast<std::size_t>(sampler.width)
            : nullptr;
    int x = x1;
#if defined(__SSE2__)
    // Four pixels at a time where the span reads its texels in a row inside the texture and blends
    // one colour: the same rounding in 16-bit lanes. A texel of alpha 0 leaves its pixel as it is,
    // as the pixel-by-pixel path does: times 255 rounds back to itself.
    if (texelRow != nullptr && constantColour && blend && cr <= 255 && cg <= 255 && cb <= 255 && ca <= 255 &&
        spanU >= 0 && spanU + (x2 - x1) < sampler.width)
    {
        const __m128i zero = _mm_setzero_si128();
        const __m128i half = _mm_set1_epi16(128);
        const __m128i full = _mm_set1_epi16(255);
        // Blue comes first because a 0xAARRGGBB pixel lies in memory as B, G, R, A on this
        // little-endian platform.
        const __m128i colour = _mm_setr_epi16(
            static_cast<short>(cb), static_cast<short>(cg), static_cast<short>(cr), static_cast<short>(ca),
            static_cast<short>(cb), static_cast<short>(cg), static_cast<short>(cr), static_cast<short>(ca));
        // x * y / 255 rounded, as mul255, lane by lane.
        const auto times = [&](__m128i a, __m128i b)
        {
            // The largest sum is 255 * 255 + 128 = 65153, and 65407 after the second addition,
            // which just fits an unsigned 16-bit lane. This is why the path requires colours of at
            // most 255, and why the shifts must be the unsigned ones.
            const __m128i t = _mm_add_epi16(_mm_mullo_epi16(a, b), half);
            return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
        };
        // Two pixels as B, G, R, A lanes each.
        const auto blendPair = [&](__m128i source, __m128i target)
        {
            if (!white)
                source = times(source, colour);
            // Copies lane 3, the alpha, into all four lanes of each pixel.
            const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(source, 0xFF), 0xFF);
            const __m128i inverse = additive ? full : _mm_sub_epi16(full, alpha);
            // Both products are at most 255, so the sum of up to 510 fits a signed lane and the
            // signed minimum can cap it: 200 + 100 additive becomes 255.
            return _mm_min_epi16(full, _mm_add_epi16(times(source, alpha), times(target, inverse)));
        };
        // Runs while four whole pixels remain. The loop after it carries on from the same x with
        // the last one to three.
        for (; x + 3 <= x2; x += 4)
        {
            const __m128i texels =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(texelRow + spanU + (x - x1)));
            // Skips the group when all four texels have alpha 0, which saves reading and writing
            // the target in the empty margins of a sprite.
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(texels, 24), zero)) == 0xFFFF)
                continue;
            auto* target = reinterpret_cast<__m128i*>(pixel + x);
            const __m128i old = _mm_loadu_si128(target);
            const __m128i low = blendPair(_mm_unpacklo_epi8(texels, zero), _mm_unpacklo_epi8(old, zero));
            const __m128i high = blendPair(_mm_unpackhi_epi8(texels, zero), _mm_unpackhi_epi8(old, zero));
            _mm_storeu_si128(target, _mm_packus_epi16(low, high));
        }
    }
#endif
    // Finishes what the four-pixel loop left, or does the whole span where that path did not
    // apply.
    for (; x <= x2; ++x)
    {
        std::uint32_t t;
        if (texelRow != nullptr)
        {
            // Taken from x rather than stepped, so it is right whether or not the four-pixel loop
            // advanced x. A span running past the texture's edge is wrapped texel by texel.
            const int tu = spanU + (x - x1);
            const int wrapped =
                tu >= 0 && tu < sampler.width ? tu : wrapCoordinate(tu, sampler.width, sampler.addressU);
            t = wrapped >= 0 ? texelRow[wrapped] : sampler.border;
        }
        else if (aligned)
            t = sampler.border;
        else
        {
            // u and v move in this branch alone; the aligned branches do not use them.
            t = sample(sampler, u, v);
            u += du;
            v += dv;
        }
        std::uint32_t sr = t >> 16 & 0xFF, sg = t >> 8 & 0xFF, sb = t & 0xFF, sa = t >> 24;
        if (!constantColour)
        {
            // Rounds first and steps afterwards, so that the first pixel gets the value at x1.
            cr = static_cast<std::uint32_t>(r + 0.5f);
            cg = static_cast<std::uint32_t>(g + 0.5f);
            cb = static_cast<std::uint32_t>(b + 0.5f);
            ca = static_cast<std::uint32_t>(a + 0.5f);
            r += dr;
            g += dg;
            b += db;
            a += da;
        }
        if (!white)
        {
            sr = mul255(sr, cr);
            sg = mul255(sg, cg);
            sb = mul255(sb, cb);
            sa = mul255(sa, ca);
        }
        if (!blend)
        {
            pixel[x] = sa << 24 | sr << 16 | sg << 8 | sb;
            continue;
        }
        // Source times zero plus destination times one leaves the pixel as it is.
        if (sa == 0)
            continue;
        const std::uint32_t old = pixel[x];
        const std::uint32_t dr8 = old >> 16 & 0xFF, dg8 = old >> 8 & 0xFF, db8 = old & 0xFF, da8 = old >> 24;
        // Additive blending keeps the whole destination; otherwise it is weighted by what the
        // source alpha leaves.
        const std::uint32_t inverse = additive ? 255 : 255 - sa;
        const std::uint32_t outR = std::min<std::uint32_t>(255, mul255(sr, sa) + mul255(dr8, inverse));
        const std::uint32_t outG = std::min<std::uint32_t>(255, mul255(sg, sa) + mul255(dg8, inverse));
        const std::uint32_t outB = std::min<std::uint32_t>(255, mul255(sb, sa) + mul255(db8, inverse));
        // Alpha is blended with the same factors as colour. Source alpha 128 over an opaque pixel
        // gives 64 + 127 = 191, so the target's alpha can fall below 255.
        const std::uint32_t outA = std::min<std::uint32_t>(255, mul255(sa, sa) + mul255(da8, inverse));
        pixel[x] = outA << 24 | outR << 16 | outG << 8 | outB;
    }
}

// Returns the filtered texel as 0xAARRGGBB. A stage without a texture reads as opaque white, so
// modulating with it changes nothing.
std::uint32_t CSoftDevice9::sample(const SSampler& sampler, float u, float v) const
{
    if (sampler.texels == nullptr)
        return 0xFFFFFFFFu;
    const std::uint32_t first =
        sampleLevel(sampler, SLevel{sampler.texels, sampler.width, sampler.height}, u, v);
    // A weight of 0 means a single level was chosen; next may then hold nothing usable and must
    // not be read.
    if (sampler.nextWeight == 0)
        return first;
    const std::uint32_t second = sampleLevel(sampler, sampler.next, u, v);
    std::uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const std::uint32_t a = first >> shift & 0xFF, b = second >> shift & 0xFF;
        // Mixes one channel in 256ths with rounding: 100 and 200 at weight 64 give (19200 + 12800
        // + 128) >> 8 = 125. The weights add up to 256, so the result cannot pass 255.
        result |= ((a * (256 - sampler.nextWeight) + b * sampler.nextWeight + 128) >> 8) << shift;
    }
    return result;
}

// The level comes separately from the sampler so that one routine serves both mip levels; address
// modes, border colour and filter are taken from the sampler.
std::uint32_t CSoftDevice9::sampleLevel(const SSampler& sampler, const SLevel& level, float u, float v) const
{
    const int w = level.width;
    const int h = level.height;
    auto texel = [&](int x, int y) -> std::uint32_t
    {
        // Each axis wraps by its own mode, and a single axis falling on the border is enough to
        // give the border colour.
        x = wrapCoordinate(x, w, sampler.addressU);
        y = wrapCoordinate(y, h, sampler.addressV);
        if (x < 0 || y < 0)
            return sampler.border;
        return level
            .texels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
    };
    // Texel centres lie at (i + 0.5) / size.
    const float fu = u * static_cast<float>(w);
    const float fv = v * static_cast<float>(h);
    // Floor sends a coordinate of -0.3 to texel -1, which wrapping takes to the far edge. A plain
    // cast would give 0 and make texel 0 twice as wide.
    if (!sampler.linear)
        return texel(static_cast<int>(std::floor(fu)), static_cast<int>(std::floor(fv)));
    const float su = fu - 0.5f;
    const float sv = fv - 0.5f;
    const float bu = std::floor(su);
    const float bv = std::floor(sv);
    const int x0 = static_cast<int>(bu);
    const int y0 = static_cast<int>(bv);
    // Weights in 256ths, from 0 to 256 inclusive: a fraction close to 1 rounds up to 256 and
    // selects the next texel entirely.
    const std::uint32_t wu = static_cast<std::uint32_t>((su - bu) * 256.0f + 0.5f);
    const std::uint32_t wv = static_cast<std::uint32_t>((sv - bv) * 256.0f + 0.5f);
    // Exactly on a texel centre the full formula would return this texel, so three fetches are
    // saved without changing the result.
    if (wu == 0 && wv == 0)
        return texel(x0, y0);
    const std::uint32_t c00 = texel(x0, y0), c10 = texel(x0 + 1, y0), c01 = texel(x0, y0 + 1),
                        c11 = texel(x0 + 1, y0 + 1);
    std::uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const std::uint32_t a = c00 >> shift & 0xFF, b = c10 >> shift & 0xFF, c = c01 >> shift & 0xFF,
                            d = c11 >> shift & 0xFF;
        const std::uint32_t top = a * (256 - wu) + b * wu;
        const std::uint32_t bottom = c * (256 - wu) + d * wu;
        // Both weightings together scale by 65536, and 32768 rounds. Halfway between 0 and 255 in
        // a row, with wv = 0, this is (255 * 128 * 256 + 32768) >> 16 = 128. The largest sum, 255
        // * 65536 + 32768, fits 32 bits.
        const std::uint32_t value = (top * (256 - wv) + bottom * wv + 32768) >> 16;
        result |= std::min<std::uint32_t>(value, 255) << shift;
    }
    return result;
}

// The general path for one pixel: texture stages, fog, alpha test, stencil and depth, then
// blending and the write mask. x and y must lie inside the clip rectangle. attr holds the
// attributes already multiplied back by w where perspective applies.
void CSoftDevice9::shadePixel(int x, int y, float z, const float* attr)
{
    const DWORD* rs = m_renderStates;
    const std::size_t index = static_cast<std::size_t>(y) * m_depthWidth + static_cast<std::size_t>(x);
    // Depth and stencil first where their outcome cannot depend on the colour.
    const SColor diffuse{static_cast<int>(attr[ATTR_R] + 0.5f), static_cast<int>(attr[ATTR_G] + 0.5f),
                         static_cast<int>(attr[ATTR_B] + 0.5f), static_cast<int>(attr[ATTR_A] + 0.5f)};
    // The running result starts as the diffuse colour, so D3DTA_CURRENT in stage 0 means diffuse,
    // and with no active stage the diffuse colour goes through as it is.
    SColor current = diffuse;
    const SColor factor = unpack(rs[D3DRS_TEXTUREFACTOR]);
    for (int stage = 0; stage < m_activeStages; ++stage)
    {
        const DWORD* ss = m_stageStates[stage];
        SColor texture{255, 255, 255, 255};
        // The texture is read at most once per stage, and not at all if no argument asks for it.
        bool sampled = false;
        auto argument = [&](DWORD arg) -> SColor
        {
            SColor c;
            switch (arg & D3DTA_SELECTMASK)
            {
                case D3DTA_DIFFUSE:
                    c = diffuse;
                    break;
                case D3DTA_TEXTURE:
                    if (!sampled)
                    {
                        texture = unpack(sample(m_samplers[stage], attr[ATTR_UV + 2 * stage],
                                                attr[ATTR_UV + 2 * stage + 1]));
                        sampled = true;
                    }
                    c = texture;
                    break;
                case D3DTA_TFACTOR:
                    c = factor;
                    break;
                case D3DTA_SPECULAR:
                    c = SColor{0, 0, 0, 0};
                    break;
                default:
                    c = current;
                    break;
            }
            // Complement is applied before alpha replicate, so with both flags an alpha of 200
            // becomes 55 in all four channels.
            if (arg & D3DTA_COMPLEMENT)
                c = SColor{255 - c.r, 255 - c.g, 255 - c.b, 255 - c.a};
            if (arg & D3DTA_ALPHAREPLICATE)
                c = SColor{c.a, c.a, c.a, c.a};
            return c;
        };
        // Works on one channel, and is called for red, green and blue with the colour operation
        // and for alpha with its own. Operands are 0 to 255 and results are clamped back:
        // MODULATE2X of 200 and 200 is 2 * 157 = 314, stored as 255, and ADDSIGNED of 200 and 100
        // is 172.
        auto operate = [&](DWORD op, int a, int b, int alphaA, int alphaB, int diffuseAlpha, int textureAlpha,
                           int currentAlpha) -> int
        {
            (void)alphaB;
            switch (op)
            {
                case D3DTOP_SELECTARG1:
                    return a;
                case D3DTOP_SELECTARG2:
                    return b;
                case D3DTOP_MODULATE:
                    return static_cast<int>(
                        mul255(static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b)));
                case D3DTOP_MODULATE2X:
                    return static_cast<int>(
                        clamp255(2 * static_cast<int>(mul255(static_cast<std::uint32_t>(a),
                                                             static_cast<std::uint32_t>(b)))));
                case D3DTOP_MODULATE4X:
                    return static_cast<int>(
                        clamp255(4 * static_cast<int>(mul255(static_cast<std::uint32_t>(a),
                                                             static_cast<std::uint32_t>(b)))));
                case D3DTOP_ADD:
                    return static_cast<int>(clamp255(a + b));
                case D3DTOP_ADDSIGNED:
                    return static_cast<int>(clamp255(a + b - 128));
                case D3DTOP_ADDSIGNED2X:
                    return static_cast<int>(clamp255(2 * (a + b - 128)));
                case D3DTOP_SUBTRACT:
                    return static_cast<int>(clamp255(a - b));
                case D3DTOP_ADDSMOOTH:
                    // a + b - a * b, which nears white without a hard cut: 128 and 128 give 256 -
                    // 64 = 192.
                    return static_cast<int>(
                        clamp255(a + b -
                                 static_cast<int>(
                                     mul255(static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b)))));
                case D3DTOP_BLENDDIFFUSEALPHA:
                    // Weights a by the alpha and b by the rest: 100 and 200 at alpha 51 give (5100
                    // + 40800 + 127) / 255 = 180.
                    return (a * diffuseAlpha + b * (255 - diffuseAlpha) + 127) / 255;
                case D3DTOP_BLENDTEXTUREALPHA:
                    return (a * textureAlpha + b * (255 - textureAlpha) + 127) / 255;
                default:
                    (void)alphaA;
                    (void)currentAlpha;
                    return a;
            }
        };
        const SColor c1 = argument(ss[D3DTSS_COLORARG1]);
        const SColor c2 = argument(ss[D3DTSS_COLORARG2]);
        const DWORD colorOp = ss[D3DTSS_COLOROP];
        const DWORD alphaOp = ss[D3DTSS_ALPHAOP];
        // Starts as a copy so that alpha passes through unchanged when the alpha operation is
        // disabled. Results are gathered here and not in current, because the alpha arguments
        // below may still refer to the value that came into the stage.
        SColor next = current;
        // The alpha of the blend operations is read before the stage changes anything.
        const int textureAlpha = (colorOp == D3DTOP_BLENDTEXTUREALPHA || alphaOp == D3DTOP_BLENDTEXTUREALPHA)
                                     ? argument(D3DTA_TEXTURE).a
                                     : 255;
        next.r = operate(colorOp, c1.r, c2.r, c1.a, c2.a, diffuse.a, textureAlpha, current.a);
        next.g = operate(colorOp, c1.g, c2.g, c1.a, c2.a, diffuse.a, textureAlpha, current.a);
        next.b = operate(colorOp, c1.b, c2.b, c1.a, c2.a, diffuse.a, textureAlpha, current.a);
        if (alphaOp != D3DTOP_DISABLE)
        {
            const SColor a1 = argument(ss[D3DTSS_ALPHAARG1]);
            const SColor a2 = argument(ss[D3DTSS_ALPHAARG2]);
            next.a = operate(alphaOp, a1.a, a2.a, a1.a, a2.a, diffuse.a, textureAlpha, current.a);
        }
        // The stage is complete, and its result becomes D3DTA_CURRENT for the next one.
        current = next;
    }
    if (rs[D3DRS_FOGENABLE])
    {
        // Interpolation can push the factor slightly outside 0 to 1, hence the clamp. At 0.75 a
        // channel of 200 with fog 100 becomes 150 + 25 = 175. Alpha is not fogged, so the alpha
        // test and blending see the value from the stages.
        const float f = std::clamp(attr[ATTR_FOG], 0.0f, 1.0f);
        const SColor fog = unpack(rs[D3DRS_FOGCOLOR]);
        current.r = static_cast<int>(static_cast<float>(current.r) * f +
                                     static_cast<float>(fog.r) * (1.0f - f) + 0.5f);
        current.g = static_cast<int>(static_cast<float>(current.g) * f +
                                     static_cast<float>(fog.g) * (1.0f - f) + 0.5f);
        current.b = static_cast<int>(static_cast<float>(current.b) * f +
                                     static_cast<float>(fog.b) * (1.0f - f) + 0.5f);
    }
    // Comes before stencil and depth, so a rejected pixel changes neither buffer. Cut-out textures
    // rely on this: their holes leave no depth behind.
    if (rs[D3DRS_ALPHATESTENABLE] && !compare(rs[D3DRS_ALPHAFUNC], static_cast<float>(current.a),
                                              static_cast<float>(rs[D3DRS_ALPHAREF] & 0xFF)))
        return;

    const bool depthBuffer = m_parameters.EnableAutoDepthStencil != 0;
    if (depthBuffer && rs[D3DRS_STENCILENABLE])
    {
        const std::uint8_t reference = static_cast<std::uint8_t>(rs[D3DRS_STENCILREF]);
        const std::uint8_t mask = static_cast<std::uint8_t>(rs[D3DRS_STENCILMASK]);
        const std::uint8_t writeMask = static_cast<std::uint8_t>(rs[D3DRS_STENCILWRITEMASK]);
        std::uint8_t& stored = m_stencil[index];
        // The reference is the left operand: D3DCMP_LESS passes when the masked reference is below
        // the masked stored value.
        const bool stencilPass = compare(rs[D3DRS_STENCILFUNC], static_cast<float>(reference & mask),
                                         static_cast<float>(stored & mask));
        // Depth is tested inside this branch because the stencil operation depends on its outcome.
        // With the depth test off it counts as passed.
        bool depthPass = true;
        if (rs[D3DRS_ZENABLE])
            depthPass = compare(rs[D3DRS_ZFUNC], z, m_depth[index]);
        const DWORD op = !stencilPass ? rs[D3DRS_STENCILFAIL]
                                      : (!depthPass ? rs[D3DRS_STENCILZFAIL] : rs[D3DRS_STENCILPASS]);
        const std::uint8_t updated = stencilOp(op, stored, reference);
        // Bits outside the write mask keep their old value: stored 0xF0, updated 0x0F and mask
        // 0x03 give 0xF3. This happens before the return below, since a failed test may still
        // change the stencil.
        stored = static_cast<std::uint8_t>((stored & ~writeMask) | (updated & writeMask));
        if (!stencilPass || !depthPass)
            return;
    }
    else if (depthBuffer && rs[D3DRS_ZENABLE])
    {
        if (!compare(rs[D3DRS_ZFUNC], z, m_depth[index]))
            return;
    }
    // Reached only by pixels that passed every test. Writing depth also needs the depth test
    // enabled, not just ZWRITEENABLE.
    if (depthBuffer && rs[D3DRS_ZENABLE] && rs[D3DRS_ZWRITEENABLE])
        m_depth[index] = z;

    auto* pixel = reinterpret_cast<std::uint32_t*>(m_renderTarget->getBits() +
                                                   static_cast<std::size_t>(y) * m_renderTarget->getPitch()) +
                  x;
    const std::uint32_t old = *pixel;
    // mul255 and the packing below expect 0 to 255, so the channels are clamped before either.
    SColor out{static_cast<int>(clamp255(current.r)), static_cast<int>(clamp255(current.g)),
               static_cast<int>(clamp255(current.b)), static_cast<int>(clamp255(current.a))};
    if (rs[D3DRS_ALPHABLENDENABLE])
    {
        const SColor dst = unpack(old);
        // Both factors are taken from the unblended source before out is overwritten.
        const SColor sf = blendFactor(rs[D3DRS_SRCBLEND], out, dst);
        const SColor df = blendFactor(rs[D3DRS_DESTBLEND], out, dst);
        auto mix = [](int s, int sfv, int d, int dfv)
        {
            // The two products can add up to 510, for instance with both factors one, so the sum
            // is capped at 255.
            return static_cast<int>(clamp255(
                static_cast<int>(mul255(static_cast<std::uint32_t>(s), static_cast<std::uint32_t>(sfv)) +
                                 mul255(static_cast<std::uint32_t>(d), static_cast<std::uint32_t>(dfv)))));
        };
        out = SColor{mix(out.r, sf.r, dst.r, df.r), mix(out.g, sf.g, dst.g, df.g),
                     mix(out.b, sf.b, dst.b, df.b), mix(out.a, sf.a, dst.a, df.a)};
    }
    std::uint32_t value = static_cast<std::uint32_t>(out.a) << 24 | static_cast<std::uint32_t>(out.r) << 16 |
                          static_cast<std::uint32_t>(out.g) << 8 | static_cast<std::uint32_t>(out.b);
    const DWORD writeMask = rs[D3DRS_COLORWRITEENABLE];
    if ((writeMask & 0x0F) != 0x0F)
    {
        // Gathers the bits of the channels that must not change. With everything but alpha
        // enabled, keep is 0xFF000000 and the old alpha goes back in unchanged.
        std::uint32_t keep = 0;
        if (!(writeMask & D3DCOLORWRITEENABLE_RED))
            keep |= 0x00FF0000u;
        if (!(writeMask & D3DCOLORWRITEENABLE_GREEN))
            keep |= 0x0000FF00u;
        if (!(writeMask & D3DCOLORWRITEENABLE_BLUE))
            keep |= 0x000000FFu;
        if (!(writeMask & D3DCOLORWRITEENABLE_ALPHA))
            keep |= 0xFF000000u;
        value = (value & ~keep) | (old & keep);
    }
    *pixel = value;
}

} // namespace krv::platform::d3d
