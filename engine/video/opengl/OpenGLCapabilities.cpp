/*
 * Finds out what the OpenGL driver behind the current context can do, and routes extension calls
 * through function pointers that may be null. detectCapabilities comes first: it turns the version
 * and extension strings into numbers and flags, loads the entry points, reads the limits and
 * settles last whether multitexturing can be used. hasCapability then answers from these stored
 * results. The wrapper methods forward to the loaded pointers; where a pointer is null they do
 * nothing or return a fixed value, and they report no error. Callers therefore have to ask for the
 * capability before they rely on the effect of a call.
 */
#include "engine/video/opengl/OpenGLCapabilities.h"

#include <cmath>
#include <cstring>

#include "engine/core/Logger.h"
#include "engine/platform/GlContext.h"
#include "engine/video/VideoDriver.h"

namespace krv::video
{

namespace
{

// Indexed by the GLE_ constants, so the order here must follow that enumeration exactly; an entry
// out of place makes the parser raise the flag of another extension. The compiler rejects too many
// names, but with too few the remaining slots are null pointers, which parseGLExtensions would
// hand to strncmp. Add a name and its constant together, at the same position.
const char* const EXTENSION_NAMES[GLE_COUNT] = {
    "GL_3DFX_multisample",
    "GL_3DFX_tbuffer",
    "GL_3DFX_texture_compression_FXT1",
    "GL_AMD_draw_buffers_blend",
    "GL_AMD_performance_monitor",
    "GL_AMD_texture_texture4",
    "GL_AMD_vertex_shader_tesselator",
    "GL_APPLE_aux_depth_stencil",
    "GL_APPLE_client_storage",
    "GL_APPLE_element_array",
    "GL_APPLE_fence",
    "GL_APPLE_float_pixels",
    "GL_APPLE_flush_buffer_range",
    "GL_APPLE_object_purgeable",
    "GL_APPLE_row_bytes",
    "GL_APPLE_specular_vector",
    "GL_APPLE_texture_range",
    "GL_APPLE_transform_hint",
    "GL_APPLE_vertex_array_object",
    "GL_APPLE_vertex_array_range",
    "GL_APPLE_vertex_program_evaluators",
    "GL_APPLE_ycbcr_422",
    "GL_ARB_color_buffer_float",
    "GL_ARB_compatibility",
    "GL_ARB_copy_buffer",
    "GL_ARB_depth_buffer_float",
    "GL_ARB_depth_clamp",
    "GL_ARB_depth_texture",
    "GL_ARB_draw_buffers",
    "GL_ARB_draw_buffers_blend",
    "GL_ARB_draw_elements_base_vertex",
    "GL_ARB_draw_instanced",
    "GL_ARB_fragment_coord_conventions",
    "GL_ARB_fragment_program",
    "GL_ARB_fragment_program_shadow",
    "GL_ARB_fragment_shader",
    "GL_ARB_framebuffer_object",
    "GL_ARB_framebuffer_sRGB",
    "GL_ARB_geometry_shader4",
    "GL_ARB_half_float_pixel",
    "GL_ARB_half_float_vertex",
    "GL_ARB_imaging",
    "GL_ARB_instanced_arrays",
    "GL_ARB_map_buffer_range",
    "GL_ARB_matrix_palette",
    "GL_ARB_multisample",
    "GL_ARB_multitexture",
    "GL_ARB_occlusion_query",
    "GL_ARB_pixel_buffer_object",
    "GL_ARB_point_parameters",
    "GL_ARB_point_sprite",
    "GL_ARB_provoking_vertex",
    "GL_ARB_sample_shading",
    "GL_ARB_seamless_cube_map",
    "GL_ARB_shader_objects",
    "GL_ARB_shader_texture_lod",
    "GL_ARB_shading_language_100",
    "GL_ARB_shadow",
    "GL_ARB_shadow_ambient",
    "GL_ARB_sync",
    "GL_ARB_texture_border_clamp",
    "GL_ARB_texture_buffer_object",
    "GL_ARB_texture_compression",
    "GL_ARB_texture_compression_rgtc",
    "GL_ARB_texture_cube_map",
    "GL_ARB_texture_cube_map_array",
    "GL_ARB_texture_env_add",
    "GL_ARB_texture_env_combine",
    "GL_ARB_texture_env_crossbar",
    "GL_ARB_texture_env_dot3",
    "GL_ARB_texture_float",
    "GL_ARB_texture_gather",
    "GL_ARB_texture_mirrored_repeat",
    "GL_ARB_texture_multisample",
    "GL_ARB_texture_non_power_of_two",
    "GL_ARB_texture_query_lod",
    "GL_ARB_texture_rectangle",
    "GL_ARB_texture_rg",
    "GL_ARB_transpose_matrix",
    "GL_ARB_uniform_buffer_object",
    "GL_ARB_vertex_array_bgra",
    "GL_ARB_vertex_array_object",
    "GL_ARB_vertex_blend",
    "GL_ARB_vertex_buffer_object",
    "GL_ARB_vertex_program",
    "GL_ARB_vertex_shader",
    "GL_ARB_window_pos",
    "GL_ATI_draw_buffers",
    "GL_ATI_element_array",
    "GL_ATI_envmap_bumpmap",
    "GL_ATI_fragment_shader",
    "GL_ATI_map_object_buffer",
    "GL_ATI_meminfo",
    "GL_ATI_pixel_format_float",
    "GL_ATI_pn_triangles",
    "GL_ATI_separate_stencil",
    "GL_ATI_text_fragment_shader",
    "GL_ATI_texture_env_combine3",
    "GL_ATI_texture_float",
    "GL_ATI_texture_mirror_once",
    "GL_ATI_vertex_array_object",
    "GL_ATI_vertex_attrib_array_object",
    "GL_ATI_vertex_streams",
    "GL_EXT_422_pixels",
    "GL_EXT_abgr",
    "GL_EXT_bgra",
    "GL_EXT_bindable_uniform",
    "GL_EXT_blend_color",
    "GL_EXT_blend_equation_separate",
    "GL_EXT_blend_func_separate",
    "GL_EXT_blend_logic_op",
    "GL_EXT_blend_minmax",
    "GL_EXT_blend_subtract",
    "GL_EXT_clip_volume_hint",
    "GL_EXT_cmyka",
    "GL_EXT_color_subtable",
    "GL_EXT_compiled_vertex_array",
    "GL_EXT_convolution",
    "GL_EXT_coordinate_frame",
    "GL_EXT_copy_texture",
    "GL_EXT_cull_vertex",
    "GL_EXT_depth_bounds_test",
    "GL_EXT_direct_state_access",
    "GL_EXT_draw_buffers2",
    "GL_EXT_draw_instanced",
    "GL_EXT_draw_range_elements",
    "GL_EXT_fog_coord",
    "GL_EXT_framebuffer_blit",
    "GL_EXT_framebuffer_multisample",
    "GL_EXT_framebuffer_object",
    "GL_EXT_framebuffer_sRGB",
    "GL_EXT_geometry_shader4",
    "GL_EXT_gpu_program_parameters",
    "GL_EXT_gpu_shader4",
    "GL_EXT_histogram",
    "GL_EXT_index_array_formats",
    "GL_EXT_index_func",
    "GL_EXT_index_material",
    "GL_EXT_index_texture",
    "GL_EXT_light_texture",
    "GL_EXT_misc_attribute",
    "GL_EXT_multi_draw_arrays",
    "GL_EXT_multisample",
    "GL_EXT_packed_depth_stencil",
    "GL_EXT_packed_float",
    "GL_EXT_packed_pixels",
    "GL_EXT_paletted_texture",
    "GL_EXT_pixel_buffer_object",
    "GL_EXT_pixel_transform",
    "GL_EXT_pixel_transform_color_table",
    "GL_EXT_point_parameters",
    "GL_EXT_polygon_offset",
    "GL_EXT_provoking_vertex",
    "GL_EXT_rescale_normal",
    "GL_EXT_secondary_color",
    "GL_EXT_separate_specular_color",
    "GL_EXT_shadow_funcs",
    "GL_EXT_shared_texture_palette",
    "GL_EXT_stencil_clear_tag",
    "GL_EXT_stencil_two_side",
    "GL_EXT_stencil_wrap",
    "GL_EXT_subtexture",
    "GL_EXT_texture",
    "GL_EXT_texture3D",
    "GL_EXT_texture_array",
    "GL_EXT_texture_buffer_object",
    "GL_EXT_texture_compression_latc",
    "GL_EXT_texture_compression_rgtc",
    "GL_EXT_texture_compression_s3tc",
    "GL_EXT_texture_cube_map",
    "GL_EXT_texture_env_add",
    "GL_EXT_texture_env_combine",
    "GL_EXT_texture_env_dot3",
    "GL_EXT_texture_filter_anisotropic",
    "GL_EXT_texture_integer",
    "GL_EXT_texture_lod_bias",
    "GL_EXT_texture_mirror_clamp",
    "GL_EXT_texture_object",
    "GL_EXT_texture_perturb_normal",
    "GL_EXT_texture_shared_exponent",
    "GL_EXT_texture_snorm",
    "GL_EXT_texture_sRGB",
    "GL_EXT_texture_swizzle",
    "GL_EXT_timer_query",
    "GL_EXT_transform_feedback",
    "GL_EXT_vertex_array",
    "GL_EXT_vertex_array_bgra",
    "GL_EXT_vertex_shader",
    "GL_EXT_vertex_weighting",
    "GL_FfdMaskSGIX",
    "GL_GREMEDY_frame_terminator",
    "GL_GREMEDY_string_marker",
    "GL_HP_convolution_border_modes",
    "GL_HP_image_transform",
    "GL_HP_occlusion_test",
    "GL_HP_texture_lighting",
    "GL_IBM_cull_vertex",
    "GL_IBM_multimode_draw_arrays",
    "GL_IBM_rasterpos_clip",
    "GL_IBM_texture_mirrored_repeat",
    "GL_IBM_vertex_array_lists",
    "GL_INGR_blend_func_separate",
    "GL_INGR_color_clamp",
    "GL_INGR_interlace_read",
    "GL_INGR_palette_buffer",
    "GL_INTEL_parallel_arrays",
    "GL_INTEL_texture_scissor",
    "GL_MESA_pack_invert",
    "GL_MESA_resize_buffers",
    "GL_MESA_window_pos",
    "GL_MESAX_texture_stack",
    "GL_MESA_ycbcr_texture",
    "GL_NV_blend_square",
    "GL_NV_conditional_render",
    "GL_NV_copy_depth_to_color",
    "GL_NV_depth_buffer_float",
    "GL_NV_depth_clamp",
    "GL_NV_evaluators",
    "GL_NV_explicit_multisample",
    "GL_NV_fence",
    "GL_NV_float_buffer",
    "GL_NV_fog_distance",
    "GL_NV_fragment_program",
    "GL_NV_fragment_program2",
    "GL_NV_fragment_program4",
    "GL_NV_fragment_program_option",
    "GL_NV_framebuffer_multisample_coverage",
    "GL_NV_geometry_program4",
    "GL_NV_geometry_shader4",
    "GL_NV_gpu_program4",
    "GL_NV_half_float",
    "GL_NV_light_max_exponent",
    "GL_NV_multisample_filter_hint",
    "GL_NV_occlusion_query",
    "GL_NV_packed_depth_stencil",
    "GL_NV_parameter_buffer_object",
    "GL_NV_pixel_data_range",
    "GL_NV_point_sprite",
    "GL_NV_present_video",
    "GL_NV_primitive_restart",
    "GL_NV_register_combiners",
    "GL_NV_register_combiners2",
    "GL_NV_texgen_emboss",
    "GL_NV_texgen_reflection",
    "GL_NV_texture_compression_vtc",
    "GL_NV_texture_env_combine4",
    "GL_NV_texture_expand_normal",
    "GL_NV_texture_rectangle",
    "GL_NV_texture_shader",
    "GL_NV_texture_shader2",
    "GL_NV_texture_shader3",
    "GL_NV_transform_feedback",
    "GL_NV_transform_feedback2",
    "GL_NV_vertex_array_range",
    "GL_NV_vertex_array_range2",
    "GL_NV_vertex_program",
    "GL_NV_vertex_program1_1",
    "GL_NV_vertex_program2",
    "GL_NV_vertex_program2_option",
    "GL_NV_vertex_program3",
    "GL_NV_vertex_program4",
    "GL_OES_read_format",
    "GL_OML_interlace",
    "GL_OML_resample",
    "GL_OML_subsample",
    "GL_PGI_misc_hints",
    "GL_PGI_vertex_hints",
    "GL_REND_screen_coordinates",
    "GL_S3_s3tc",
    "GL_SGI_color_matrix",
    "GL_SGI_color_table",
    "GL_SGI_depth_pass_instrument",
    "GL_SGIS_detail_texture",
    "GL_SGIS_fog_function",
    "GL_SGIS_generate_mipmap",
    "GL_SGIS_multisample",
    "GL_SGIS_pixel_texture",
    "GL_SGIS_point_line_texgen",
    "GL_SGIS_point_parameters",
    "GL_SGIS_sharpen_texture",
    "GL_SGIS_texture4D",
    "GL_SGIS_texture_border_clamp",
    "GL_SGIS_texture_color_mask",
    "GL_SGIS_texture_edge_clamp",
    "GL_SGIS_texture_filter4",
    "GL_SGIS_texture_lod",
    "GL_SGIS_texture_select",
    "GL_SGI_texture_color_table",
    "GL_SGIX_async",
    "GL_SGIX_async_histogram",
    "GL_SGIX_async_pixel",
    "GL_SGIX_blend_alpha_minmax",
    "GL_SGIX_calligraphic_fragment",
    "GL_SGIX_clipmap",
    "GL_SGIX_convolution_accuracy",
    "GL_SGIX_depth_pass_instrument",
    "GL_SGIX_depth_texture",
    "GL_SGIX_flush_raster",
    "GL_SGIX_fog_offset",
    "GL_SGIX_fog_scale",
    "GL_SGIX_fragment_lighting",
    "GL_SGIX_framezoom",
    "GL_SGIX_igloo_interface",
    "GL_SGIX_impact_pixel_texture",
    "GL_SGIX_instruments",
    "GL_SGIX_interlace",
    "GL_SGIX_ir_instrument1",
    "GL_SGIX_list_priority",
    "GL_SGIX_pixel_texture",
    "GL_SGIX_pixel_tiles",
    "GL_SGIX_polynomial_ffd",
    "GL_SGIX_reference_plane",
    "GL_SGIX_resample",
    "GL_SGIX_scalebias_hint",
    "GL_SGIX_shadow",
    "GL_SGIX_shadow_ambient",
    "GL_SGIX_sprite",
    "GL_SGIX_subsample",
    "GL_SGIX_tag_sample_buffer",
    "GL_SGIX_texture_add_env",
    "GL_SGIX_texture_coordinate_clamp",
    "GL_SGIX_texture_lod_bias",
    "GL_SGIX_texture_multi_buffer",
    "GL_SGIX_texture_scale_bias",
    "GL_SGIX_texture_select",
    "GL_SGIX_vertex_preclip",
    "GL_SGIX_ycrcb",
    "GL_SGIX_ycrcba",
    "GL_SGIX_ycrcb_subsample",
    "GL_SUN_convolution_border_modes",
    "GL_SUN_global_alpha",
    "GL_SUN_mesh_array",
    "GL_SUN_slice_accum",
    "GL_SUN_triangle_list",
    "GL_SUN_vertex",
    "GL_SUNX_constant_data",
    "GL_WIN_phong_shading",
    "GL_WIN_specular_fog",
};

// The pointer type is deduced from the member passed in, so the name must belong to a function of
// that very signature; the cast hides a mismatch from the compiler. The member is overwritten even
// when the lookup gives null, and that null is what the wrappers test.
template <typename T>
void fetch(T& entryPoint, const char* name)
{
    entryPoint = reinterpret_cast<T>(platform::getGlProcAddress(name));
}

// Compares against plain ASCII. The standard isdigit would be undefined for a negative char, which
// a driver string could contain where char is signed.
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Saturates instead of wrapping: 300 gives 255 and -1 gives 0. A bare cast would turn a limit of
// 256 into 0, as if the driver offered nothing.
u8 clampToByte(GLint value)
{
    return static_cast<u8>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

} // namespace

// Gives a pointer into the static table, which the caller must not free, or null for an index at
// or beyond GLE_COUNT.
const char* getGLExtensionName(u32 extension)
{
    return extension < GLE_COUNT ? EXTENSION_NAMES[extension] : nullptr;
}

u16 parseGLVersion(const char* text)
{
    if (!text)
        return 0;
    // The leading number, read without the locale's help: "4.5 (Compatibility Profile)" is 4.5.
    const char* p = text;
    // Only spaces are skipped. A text that starts with a word yields 0, because no number is
    // searched for further on.
    while (*p == ' ')
        ++p;
    if (!isDigit(*p))
        return 0;
    // Whole digits build up from the left: "12" goes from 1 to 1 * 10 + 2.
    f64 value = 0.0;
    while (isDigit(*p))
        value = value * 10.0 + (*p++ - '0');
    // Only the first dot counts. The loop below stops at a second one, so the release number in
    // "1.2.1" has no influence.
    if (*p == '.')
    {
        ++p;
        // Each further digit weighs a tenth of the one before. "3.30" adds 3 * 0.1 and 0 * 0.01,
        // so it comes out like "3.3".
        f64 scale = 0.1;
        while (isDigit(*p))
        {
            value += (*p++ - '0') * scale;
            scale *= 0.1;
        }
    }
    const f32 v = static_cast<f32>(value);
    const f32 major = std::floor(v);
    // The added half rounds to the nearest digit. In single precision 1.3 is stored slightly below
    // 1.3, so the difference times ten is about 2.9999995; without the half, floor would make it 2
    // and report 102 instead of 103.
    const f32 minor = std::floor((v - major) * 10.0f + 0.5f);
    // Minor can reach 10 through the rounding: "1.96" gives 1 * 100 + 10 = 110.
    const f32 result = major * 100.0f + minor;
    // The bounds come before the cast because converting a float outside the range of u16 is
    // undefined. A leading number of 700 would make 70000 and is held at 65535.
    return static_cast<u16>(result < 0.0f ? 0.0f : (result > 65535.0f ? 65535.0f : result));
}

// Splits the space-separated list and sets flags[i] to 1 for each name found in EXTENSION_NAMES;
// flags must hold GLE_COUNT entries. Nothing is ever set back to 0, so the array has to be cleared
// beforehand, which the constructor does. A null text leaves the flags untouched, names not in the
// table are ignored, and a repeated name just sets its flag again.
void parseGLExtensions(const char* text, u8* flags)
{
    if (!text || !flags)
        return;
    const char* p = text;
    while (*p)
    {
        // Swallows runs of several spaces as well, so that the scan below starts on a name or on
        // the end of the text.
        while (*p == ' ')
            ++p;
        const char* start = p;
        while (*p && *p != ' ')
            ++p;
        // The list's last name is recognised also when no space follows it.
        const std::size_t length = static_cast<std::size_t>(p - start);
        // Happens only when the text ends in spaces. An empty name must not reach the comparison,
        // since strncmp with length 0 reports a match with any entry.
        if (length == 0)
            continue;
        // A linear search for each name in the list; that is affordable because it runs at
        // detection and not while drawing.
        for (u32 i = 0; i < GLE_COUNT; ++i)
        {
            // Both tests are needed. The text's name is not null-terminated, so strncmp compares
            // length characters only, and "GL_EXT_texture" would then also match the entry
            // "GL_EXT_texture3D"; the check for the terminator at position length demands that the
            // entry ends there too. That read stays inside the entry, because the match has shown
            // it to have at least length characters.
            if (std::strncmp(EXTENSION_NAMES[i], start, length) == 0 && EXTENSION_NAMES[i][length] == 0)
            {
                flags[i] = 1;
                break;
            }
        }
    }
}

// Clears the extension flags, because parseGLExtensions only ever sets them. Until detection has
// run, no extension is marked as present.
COpenGLCapabilities::COpenGLCapabilities()
{
    std::memset(extensions, 0, sizeof extensions);
}

// Needs the context to be current on this thread, as it asks OpenGL from the first line on. The
// order matters: the version and the extension flags decide which limits may be queried, and the
// multitexture decision at the end needs both the loaded entry points and the number of units. The
// stencil answer is taken from the caller instead of being queried here.
void COpenGLCapabilities::detectCapabilities(bool contextHasStencil)
{
    // A null string becomes version 0, which leads to the warning below. Detection goes on all the
    // same, with the queries that depend on a version skipped.
    glVersion = parseGLVersion(reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    if (glVersion < 102)
        core::logLine(core::LogWarning, "OpenGL driver version is not 1.2 or better.");
    else
        core::logLine(core::LogInfo, "OpenGL driver version is 1.2 or better.");

    // Must precede the extension checks that follow. When the driver gives no string, the flags
    // stay as they are.
    parseGLExtensions(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), extensions);

    // Provisional: this only says that the driver lists the extension. The end of this method
    // withdraws it when the entry points or a second texture unit are lacking.
    multitextureUsable = hasExtension(GLE_ARB_multitexture) ? 1 : 0;
    compressionAvailable = hasExtension(GLE_ARB_texture_compression) ? 1 : 0;
    hasStencil = contextHasStencil ? 1 : 0;

    // Loaded before the limits are read, and in any case before the multitexture check below,
    // which looks at the pointers.
    fetchEntryPoints();

    GLint value = 0;
    // Multitexturing became part of OpenGL in 1.3, so either sign allows the query. Otherwise
    // textureUnits keeps the value it had.
    if (glVersion >= 103 || hasExtension(GLE_ARB_multitexture))
    {
        glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &value);
        textureUnits = clampToByte(value);
    }
    glGetIntegerv(GL_MAX_LIGHTS, &value);
    lightCount = clampToByte(value);
    if (hasExtension(GLE_EXT_texture_filter_anisotropic))
    {
        // Set before the query because OpenGL leaves the variable alone when a query fails. A
        // limit of 1 means no anisotropic filtering, so a failure ends in that harmless answer and
        // not in a leftover number.
        value = 1;
        glGetIntegerv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &value);
        anisotropyLimit = clampToByte(value);
    }
    // This query belongs to OpenGL 1.2; on an older driver it would only raise an error, and
    // indexLimit stays as it was.
    if (glVersion >= 102)
    {
        value = 0;
        glGetIntegerv(GL_MAX_ELEMENTS_INDICES, &value);
        indexLimit = static_cast<u32>(value);
    }
    // Again a fallback for a failed query: the largest texture is then taken to be one texel wide,
    // and never zero.
    value = 1;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
    textureSizeLimit = static_cast<u32>(value);
    value = 0;
    glGetIntegerv(GL_MAX_CLIP_PLANES, &value);
    clipPlaneCount = clampToByte(value);
    value = 0;
    glGetIntegerv(GL_AUX_BUFFERS, &value);
    auxBufferCount = clampToByte(value);
    // Each of these four queries writes two floats, the smallest and the largest size, so the
    // arrays need room for both.
    glGetFloatv(GL_ALIASED_LINE_WIDTH_RANGE, aliasedLineWidth);
    glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, aliasedPointSize);
    glGetFloatv(GL_SMOOTH_LINE_WIDTH_RANGE, smoothLineWidth);
    glGetFloatv(GL_SMOOTH_POINT_SIZE_RANGE, smoothPointSize);

    // The same condition as for EDF_ARB_GLSL in hasCapability; change them together, or the
    // feature would be reported without a language version. When it does not hold, glslVersion is
    // not touched.
    if (hasExtension(GLE_ARB_shading_language_100) || glVersion >= 200)
    {
        // OpenGL keeps errors until somebody reads them. Older ones are drained here, or the check
        // after the query could blame the version string for a mistake made earlier.
        while (glGetError() != GL_NO_ERROR)
        {
        }
        const GLubyte* text = glGetString(GL_SHADING_LANGUAGE_VERSION);
        // A driver that knows the extension but not this query answers with GL_INVALID_ENUM and is
        // taken as version 1.00. The parsed numbers have the same form as glVersion, so "1.20" is
        // stored as 102 and "3.30" as 303, not as 120 or 330.
        if (glGetError() == GL_INVALID_ENUM)
            glslVersion = 100;
        else
            glslVersion = parseGLVersion(reinterpret_cast<const char*>(text));
    }

    // Listing the extension is not enough: its functions must have been found too. Otherwise the
    // wrappers would ignore the choice of unit, and state meant for a second unit would land on
    // the first.
    if (!hasMultitextureEntryPoints())
    {
        core::logLine(core::LogWarning,
                      "Failed to load OpenGL's multitexture extension, proceeding without.");
        multitextureUsable = 0;
    }
    else if (textureUnits < 2)
    {
        // With a single unit there is nothing to combine, so the feature is withdrawn even though
        // the driver supports the calls.
        core::logLine(core::LogWarning,
                      "Warning: OpenGL device only has one texture unit. Disabling multitexturing.");
        multitextureUsable = 0;
    }
    // Cut down only after the check above, which judges the count read from the driver. From here
    // on textureUnits does not exceed MAX_TEXTURE_UNITS.
    if (textureUnits > MAX_TEXTURE_UNITS)
        textureUnits = MAX_TEXTURE_UNITS;
}

// Answers from what detectCapabilities stored, so it has to run after it. Most extension answers
// rest on the driver's list alone and not on whether the entry points were found; only
// multitexturing takes both into account. An unknown feature number gives false.
bool COpenGLCapabilities::hasCapability(s32 feature) const
{
    switch (feature)
    {
        // These are reported for every driver, without looking at anything detected.
        case EDF_RENDER_TO_TARGET:
        case EDF_BILINEAR_FILTER:
        case EDF_MIP_MAP:
        case EDF_TEXTURE_NSQUARE:
        case EDF_COLOR_MASK:
            return true;
        // Uses the settled flag and not the extension, because the extension may be listed while
        // the entry points or a second unit are lacking.
        case EDF_MULTITEXTURE:
            return multitextureUsable != 0;
        // Concerns mip maps that the driver regenerates itself; EDF_MIP_MAP above is true without
        // it.
        case EDF_MIP_MAP_AUTO_UPDATE:
            return hasExtension(GLE_SGIS_generate_mipmap);
        case EDF_STENCIL_BUFFER:
            return hasStencil != 0;
        case EDF_ARB_VERTEX_PROGRAM_1:
            return hasExtension(GLE_ARB_vertex_program);
        case EDF_ARB_FRAGMENT_PROGRAM_1:
            return hasExtension(GLE_ARB_fragment_program);
        case EDF_ARB_GLSL:
            return hasExtension(GLE_ARB_shading_language_100) || glVersion >= 200;
        case EDF_TEXTURE_NPOT:
            return hasExtension(GLE_ARB_texture_non_power_of_two);
        // Asks for the EXT extension because the frame-buffer functions are loaded under their EXT
        // names. The ARB extension on its own does not count.
        case EDF_FRAMEBUFFER_OBJECT:
            return hasExtension(GLE_EXT_framebuffer_object);
        case EDF_VERTEX_BUFFER_OBJECT:
            return hasExtension(GLE_ARB_vertex_buffer_object);
        case EDF_ALPHA_TO_COVERAGE:
            return hasExtension(GLE_ARB_multisample);
        default:
            return false;
    }
}

// Looks up every function without asking the extension flags first, so a null pointer here is
// normal and no failure. The context must be current, since on Windows such addresses may depend
// on it. A non-null address is no proof of support either, as GLX can return one for functions the
// driver does not implement; the extension flags still have the last word.
void COpenGLCapabilities::fetchEntryPoints()
{
    // The suffix belongs to the name: ARB, EXT and unsuffixed functions are separate entries, and
    // a driver may offer one without the other.
    fetch(m_activeTexture, "glActiveTextureARB");
    fetch(m_clientActiveTexture, "glClientActiveTextureARB");
    fetch(m_genPrograms, "glGenProgramsARB");
    fetch(m_bindProgram, "glBindProgramARB");
    fetch(m_programString, "glProgramStringARB");
    fetch(m_deletePrograms, "glDeleteProgramsARB");
    fetch(m_programLocalParameter4fv, "glProgramLocalParameter4fvARB");
    fetch(m_createShaderObject, "glCreateShaderObjectARB");
    fetch(m_shaderSource, "glShaderSourceARB");
    fetch(m_compileShader, "glCompileShaderARB");
    fetch(m_createProgramObject, "glCreateProgramObjectARB");
    fetch(m_attachObject, "glAttachObjectARB");
    fetch(m_linkProgram, "glLinkProgramARB");
    fetch(m_useProgramObject, "glUseProgramObjectARB");
    fetch(m_deleteObject, "glDeleteObjectARB");
    fetch(m_getInfoLog, "glGetInfoLogARB");
    fetch(m_getObjectParameteriv, "glGetObjectParameterivARB");
    fetch(m_getUniformLocation, "glGetUniformLocationARB");
    fetch(m_uniform4fv, "glUniform4fvARB");
    fetch(m_uniform1iv, "glUniform1ivARB");
    fetch(m_uniform1fv, "glUniform1fvARB");
    fetch(m_uniform2fv, "glUniform2fvARB");
    fetch(m_uniform3fv, "glUniform3fvARB");
    fetch(m_uniformMatrix2fv, "glUniformMatrix2fvARB");
    fetch(m_uniformMatrix3fv, "glUniformMatrix3fvARB");
    fetch(m_uniformMatrix4fv, "glUniformMatrix4fvARB");
    fetch(m_getActiveUniform, "glGetActiveUniformARB");
    fetch(m_pointParameterf, "glPointParameterfARB");
    fetch(m_pointParameterfv, "glPointParameterfvARB");
    // Both the standard and the ATI functions are loaded, and the wrappers choose between them at
    // each call.
    fetch(m_stencilFuncSeparate, "glStencilFuncSeparate");
    fetch(m_stencilOpSeparate, "glStencilOpSeparate");
    fetch(m_stencilFuncSeparateATI, "glStencilFuncSeparateATI");
    fetch(m_stencilOpSeparateATI, "glStencilOpSeparateATI");
    fetch(m_compressedTexImage2D, "glCompressedTexImage2D");
    fetch(m_bindFramebuffer, "glBindFramebufferEXT");
    fetch(m_deleteFramebuffers, "glDeleteFramebuffersEXT");
    fetch(m_genFramebuffers, "glGenFramebuffersEXT");
    fetch(m_checkFramebufferStatus, "glCheckFramebufferStatusEXT");
    fetch(m_framebufferTexture2D, "glFramebufferTexture2DEXT");
    fetch(m_bindRenderbuffer, "glBindRenderbufferEXT");
    fetch(m_deleteRenderbuffers, "glDeleteRenderbuffersEXT");
    fetch(m_genRenderbuffers, "glGenRenderbuffersEXT");
    fetch(m_renderbufferStorage, "glRenderbufferStorageEXT");
    fetch(m_framebufferRenderbuffer, "glFramebufferRenderbufferEXT");
    // Two names for the same service with the same parameters; drawBuffers tries them in this
    // order.
    fetch(m_drawBuffersARB, "glDrawBuffersARB");
    fetch(m_drawBuffersATI, "glDrawBuffersATI");
    fetch(m_genBuffers, "glGenBuffersARB");
    fetch(m_bindBuffer, "glBindBufferARB");
    fetch(m_bufferData, "glBufferDataARB");
    fetch(m_deleteBuffers, "glDeleteBuffersARB");
    fetch(m_bufferSubData, "glBufferSubDataARB");
    fetch(m_getBufferSubData, "glGetBufferSubDataARB");
    fetch(m_mapBuffer, "glMapBufferARB");
    fetch(m_unmapBuffer, "glUnmapBufferARB");
    fetch(m_isBuffer, "glIsBufferARB");
    fetch(m_getBufferParameteriv, "glGetBufferParameterivARB");
    fetch(m_getBufferPointerv, "glGetBufferPointervARB");
    fetch(m_provokingVertex, "glProvokingVertex");
    fetch(m_provokingVertexEXT, "glProvokingVertexEXT");
}

// clang-format off
#define KRV_CALL(entry, ...) do { if (entry) entry(__VA_ARGS__); } while (0)
// Contains the return itself, so it must be the last statement of a method with a result. The
// fallback is what the caller receives when the pointer is null.
#define KRV_CALL_RESULT(entry, fallback, ...) return entry ? entry(__VA_ARGS__) : (fallback)
// clang-format on

void COpenGLCapabilities::activeTexture(GLenum unit) const
{
    KRV_CALL(m_activeTexture, unit);
}
// Texture coordinate arrays have their own unit selection, separate from activeTexture. Changing
// one does not change the other.
void COpenGLCapabilities::clientActiveTexture(GLenum unit) const
{
    KRV_CALL(m_clientActiveTexture, unit);
}
// Without the entry point the names are not written. Callers that want to detect this should set
// them to 0 beforehand, as 0 is never a generated name.
void COpenGLCapabilities::genPrograms(GLsizei count, GLuint* names) const
{
    KRV_CALL(m_genPrograms, count, names);
}
void COpenGLCapabilities::bindProgram(GLenum target, GLuint name) const
{
    KRV_CALL(m_bindProgram, target, name);
}
// The length is passed explicitly and counts the characters of the text without a terminator. The
// text goes to the program currently bound to target.
void COpenGLCapabilities::programString(GLenum target, GLenum format, GLsizei length, const void* text) const
{
    KRV_CALL(m_programString, target, format, length, text);
}
void COpenGLCapabilities::deletePrograms(GLsizei count, const GLuint* names) const
{
    KRV_CALL(m_deletePrograms, count, names);
}
void COpenGLCapabilities::programLocalParameter4fv(GLenum target, GLuint index, const GLfloat* values) const
{
    KRV_CALL(m_programLocalParameter4fv, target, index, values);
}
// Returns 0 without the entry point, the same value OpenGL uses for a failed creation, so one test
// by the caller covers both cases.
GLhandleARB COpenGLCapabilities::createShaderObject(GLenum type) const
{
    KRV_CALL_RESULT(m_createShaderObject, 0, type);
}
// A null lengths array tells OpenGL that the texts are null-terminated.
void COpenGLCapabilities::shaderSource(GLhandleARB shader, GLsizei count, const GLcharARB** texts,
                                       const GLint* lengths) const
{
    KRV_CALL(m_shaderSource, shader, count, texts, lengths);
}
void COpenGLCapabilities::compileShader(GLhandleARB shader) const
{
    KRV_CALL(m_compileShader, shader);
}
// Like createShaderObject, gives 0 both for a failed creation and for a null entry point.
GLhandleARB COpenGLCapabilities::createProgramObject() const
{
    KRV_CALL_RESULT(m_createProgramObject, 0);
}
void COpenGLCapabilities::attachObject(GLhandleARB program, GLhandleARB shader) const
{
    KRV_CALL(m_attachObject, program, shader);
}
void COpenGLCapabilities::linkProgram(GLhandleARB program) const
{
    KRV_CALL(m_linkProgram, program);
}
void COpenGLCapabilities::useProgramObject(GLhandleARB program) const
{
    KRV_CALL(m_useProgramObject, program);
}
void COpenGLCapabilities::deleteObject(GLhandleARB object) const
{
    KRV_CALL(m_deleteObject, object);
}
// Without the entry point neither length nor text is written, so a buffer that will be printed
// afterwards should start as an empty string.
void COpenGLCapabilities::getInfoLog(GLhandleARB object, GLsizei maxLength, GLsizei* length,
                                     GLcharARB* text) const
{
    KRV_CALL(m_getInfoLog, object, maxLength, length, text);
}
// The values stay as they were when the function is not available. A compile or link status should
// therefore be set to 0 before the call, or an uninitialised number may pass for success.
void COpenGLCapabilities::getObjectParameteriv(GLhandleARB object, GLenum name, GLint* values) const
{
    KRV_CALL(m_getObjectParameteriv, object, name, values);
}
GLint COpenGLCapabilities::getUniformLocation(GLhandleARB program, const GLcharARB* name) const
{
    KRV_CALL_RESULT(m_getUniformLocation, 0, program, name);
}
// The count is in vectors and not in floats: a count of 3 reads 12 floats. It applies to the
// program in use, not to a program passed in.
void COpenGLCapabilities::uniform4fv(GLint location, GLsizei count, const GLfloat* values) const
{
    KRV_CALL(m_uniform4fv, location, count, values);
}
// Samplers are set through this integer form, as OpenGL refuses the float calls for them.
void COpenGLCapabilities::uniform1iv(GLint location, GLsizei count, const GLint* values) const
{
    KRV_CALL(m_uniform1iv, location, count, values);
}
void COpenGLCapabilities::uniform1fv(GLint location, GLsizei count, const GLfloat* values) const
{
    KRV_CALL(m_uniform1fv, location, count, values);
}
void COpenGLCapabilities::uniform2fv(GLint location, GLsizei count, const GLfloat* values) const
{
    KRV_CALL(m_uniform2fv, location, count, values);
}
void COpenGLCapabilities::uniform3fv(GLint location, GLsizei count, const GLfloat* values) const
{
    KRV_CALL(m_uniform3fv, location, count, values);
}
void COpenGLCapabilities::uniformMatrix2fv(GLint location, GLsizei count, GLboolean transpose,
                                           const GLfloat* values) const
{
    KRV_CALL(m_uniformMatrix2fv, location, count, transpose, values);
}
void COpenGLCapabilities::uniformMatrix3fv(GLint location, GLsizei count, GLboolean transpose,
                                           const GLfloat* values) const
{
    KRV_CALL(m_uniformMatrix3fv, location, count, transpose, values);
}
// The count is in matrices, so a count of 2 reads 32 floats.
void COpenGLCapabilities::uniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose,
                                           const GLfloat* values) const
{
    KRV_CALL(m_uniformMatrix4fv, location, count, transpose, values);
}
// None of the output parameters is written without the entry point. A loop over uniforms must not
// use size, type or name unless they were given a value first.
void COpenGLCapabilities::getActiveUniform(GLhandleARB program, GLuint index, GLsizei maxLength,
                                           GLsizei* length, GLint* size, GLenum* type, GLcharARB* name) const
{
    KRV_CALL(m_getActiveUniform, program, index, maxLength, length, size, type, name);
}
void COpenGLCapabilities::pointParameterf(GLenum name, GLfloat value) const
{
    KRV_CALL(m_pointParameterf, name, value);
}
void COpenGLCapabilities::pointParameterfv(GLenum name, const GLfloat* values) const
{
    KRV_CALL(m_pointParameterfv, name, values);
}
void COpenGLCapabilities::stencilFuncSeparate(GLenum face, GLenum func, GLint ref, GLuint mask) const
{
    if (m_stencilFuncSeparate)
        m_stencilFuncSeparate(face, func, ref, mask);
    else if (m_stencilFuncSeparateATI)
        m_stencilFuncSeparateATI(func, func, ref, mask);
}
// Prefers the standard function and falls back to the ATI one, which takes the same parameters.
// With neither, the stencil operations stay as they were.
void COpenGLCapabilities::stencilOpSeparate(GLenum face, GLenum fail, GLenum depthFail,
                                            GLenum depthPass) const
{
    if (m_stencilOpSeparate)
        m_stencilOpSeparate(face, fail, depthFail, depthPass);
    else if (m_stencilOpSeparateATI)
        m_stencilOpSeparateATI(face, fail, depthFail, depthPass);
}
// The size is the number of bytes in data, which for compressed formats does not follow from width
// * height alone.
void COpenGLCapabilities::compressedTexImage2D(GLenum target, GLint level, GLenum format, GLsizei width,
                                               GLsizei height, GLint border, GLsizei size,
                                               const void* data) const
{
    KRV_CALL(m_compressedTexImage2D, target, level, format, width, height, border, size, data);
}
void COpenGLCapabilities::bindFramebuffer(GLenum target, GLuint name) const
{
    KRV_CALL(m_bindFramebuffer, target, name);
}
void COpenGLCapabilities::deleteFramebuffers(GLsizei count, const GLuint* names) const
{
    KRV_CALL(m_deleteFramebuffers, count, names);
}
void COpenGLCapabilities::genFramebuffers(GLsizei count, GLuint* names) const
{
    KRV_CALL(m_genFramebuffers, count, names);
}
// A result of 0 is not GL_FRAMEBUFFER_COMPLETE, so without the entry point a comparison with that
// constant fails as it should.
GLenum COpenGLCapabilities::checkFramebufferStatus(GLenum target) const
{
    KRV_CALL_RESULT(m_checkFramebufferStatus, 0, target);
}
// Acts on the frame buffer bound to target at this moment, so bindFramebuffer has to come first. A
// texture name of 0 detaches what was there.
void COpenGLCapabilities::framebufferTexture2D(GLenum target, GLenum attachment, GLenum textureTarget,
                                               GLuint texture, GLint level) const
{
    KRV_CALL(m_framebufferTexture2D, target, attachment, textureTarget, texture, level);
}
void COpenGLCapabilities::bindRenderbuffer(GLenum target, GLuint name) const
{
    KRV_CALL(m_bindRenderbuffer, target, name);
}
void COpenGLCapabilities::deleteRenderbuffers(GLsizei count, const GLuint* names) const
{
    KRV_CALL(m_deleteRenderbuffers, count, names);
}
void COpenGLCapabilities::genRenderbuffers(GLsizei count, GLuint* names) const
{
    KRV_CALL(m_genRenderbuffers, count, names);
}
void COpenGLCapabilities::renderbufferStorage(GLenum target, GLenum format, GLsizei width,
                                              GLsizei height) const
{
    KRV_CALL(m_renderbufferStorage, target, format, width, height);
}
void COpenGLCapabilities::framebufferRenderbuffer(GLenum target, GLenum attachment, GLenum renderbufferTarget,
                                                  GLuint renderbuffer) const
{
    KRV_CALL(m_framebufferRenderbuffer, target, attachment, renderbufferTarget, renderbuffer);
}
// The ARB function wins when both were found. With neither, the call is dropped and output keeps
// going to the buffers selected before.
void COpenGLCapabilities::drawBuffers(GLsizei count, const GLenum* buffers) const
{
    if (m_drawBuffersARB)
        m_drawBuffersARB(count, buffers);
    else if (m_drawBuffersATI)
        m_drawBuffersATI(count, buffers);
}
void COpenGLCapabilities::genBuffers(GLsizei count, GLuint* names) const
{
    KRV_CALL(m_genBuffers, count, names);
}
void COpenGLCapabilities::bindBuffer(GLenum target, GLuint name) const
{
    KRV_CALL(m_bindBuffer, target, name);
}
// Replaces the whole storage of the buffer bound to target. Null data reserves the size without
// filling it, for later bufferSubData or mapBuffer calls.
void COpenGLCapabilities::bufferData(GLenum target, GLsizeiptrARB size, const void* data, GLenum usage) const
{
    KRV_CALL(m_bufferData, target, size, data, usage);
}
void COpenGLCapabilities::deleteBuffers(GLsizei count, const GLuint* names) const
{
    KRV_CALL(m_deleteBuffers, count, names);
}
void COpenGLCapabilities::bufferSubData(GLenum target, GLintptrARB offset, GLsizeiptrARB size,
                                        const void* data) const
{
    KRV_CALL(m_bufferSubData, target, offset, size, data);
}
// Copies into the caller's memory, which must hold size bytes; it is left unchanged when the entry
// point is null.
void COpenGLCapabilities::getBufferSubData(GLenum target, GLintptrARB offset, GLsizeiptrARB size,
                                           void* data) const
{
    KRV_CALL(m_getBufferSubData, target, offset, size, data);
}
// Null stands for a failed mapping as well as for a null entry point, so the result must be tested
// before anything is written through it.
void* COpenGLCapabilities::mapBuffer(GLenum target, GLenum access) const
{
    KRV_CALL_RESULT(m_mapBuffer, nullptr, target, access);
}
// GL_FALSE from OpenGL means that the contents were lost while mapped and must be uploaded again.
// The fallback gives the same answer, so a caller never takes the data for stored when no call was
// made.
GLboolean COpenGLCapabilities::unmapBuffer(GLenum target) const
{
    KRV_CALL_RESULT(m_unmapBuffer, GL_FALSE, target);
}
GLboolean COpenGLCapabilities::isBuffer(GLuint name) const
{
    KRV_CALL_RESULT(m_isBuffer, GL_FALSE, name);
}
void COpenGLCapabilities::getBufferParameteriv(GLenum target, GLenum name, GLint* values) const
{
    KRV_CALL(m_getBufferParameteriv, target, name, values);
}
void COpenGLCapabilities::getBufferPointerv(GLenum target, GLenum name, void** values) const
{
    KRV_CALL(m_getBufferPointerv, target, name, values);
}
// The standard and the EXT function take the same mode. When neither was found the mode is
// ignored, and flat shading keeps the driver's default vertex.
void COpenGLCapabilities::provokingVertex(GLenum mode) const
{
    if (m_provokingVertex)
        m_provokingVertex(mode);
    else if (m_provokingVertexEXT)
        m_provokingVertexEXT(mode);
}

#undef KRV_CALL
#undef KRV_CALL_RESULT

} // namespace krv::video
