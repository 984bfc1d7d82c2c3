/*
 * Gives the OpenGL driver one place to ask what the current context can do and to call functions
 * that have to be looked up at run time. An extension is a plain number that serves both as its
 * position in the name table and as its index in the flag array. Until detectCapabilities() has
 * run, the limits hold modest defaults and the function pointers are null, so detection has to
 * come before the queries and wrappers are of use. Afterwards callers read the public fields, ask
 * the has... methods, and make GL calls through the const wrappers, which hide the private
 * pointers.
 */
#pragma once

#include "engine/core/Types.h"
#include "engine/video/opengl/GLHeaders.h"

namespace krv::video
{

// The extensions the driver knows, one flag each, in the order of the name table.
enum EGLExtension : u32
{
    // Numbering starts at 0 and rises by one, so this value is the first index of the flag array.
    // A new name put in the middle shifts the number of each later one, so the name table has to
    // change at the same place.
    GLE_3DFX_multisample,
    GLE_3DFX_tbuffer,
    GLE_3DFX_texture_compression_FXT1,
    GLE_AMD_draw_buffers_blend,
    GLE_AMD_performance_monitor,
    GLE_AMD_texture_texture4,
    GLE_AMD_vertex_shader_tesselator,
    GLE_APPLE_aux_depth_stencil,
    GLE_APPLE_client_storage,
    GLE_APPLE_element_array,
    GLE_APPLE_fence,
    GLE_APPLE_float_pixels,
    GLE_APPLE_flush_buffer_range,
    GLE_APPLE_object_purgeable,
    GLE_APPLE_row_bytes,
    GLE_APPLE_specular_vector,
    GLE_APPLE_texture_range,
    GLE_APPLE_transform_hint,
    GLE_APPLE_vertex_array_object,
    GLE_APPLE_vertex_array_range,
    GLE_APPLE_vertex_program_evaluators,
    GLE_APPLE_ycbcr_422,
    GLE_ARB_color_buffer_float,
    GLE_ARB_compatibility,
    GLE_ARB_copy_buffer,
    GLE_ARB_depth_buffer_float,
    GLE_ARB_depth_clamp,
    GLE_ARB_depth_texture,
    GLE_ARB_draw_buffers,
    GLE_ARB_draw_buffers_blend,
    GLE_ARB_draw_elements_base_vertex,
    GLE_ARB_draw_instanced,
    GLE_ARB_fragment_coord_conventions,
    GLE_ARB_fragment_program,
    GLE_ARB_fragment_program_shadow,
    GLE_ARB_fragment_shader,
    GLE_ARB_framebuffer_object,
    GLE_ARB_framebuffer_sRGB,
    GLE_ARB_geometry_shader4,
    GLE_ARB_half_float_pixel,
    GLE_ARB_half_float_vertex,
    GLE_ARB_imaging,
    GLE_ARB_instanced_arrays,
    GLE_ARB_map_buffer_range,
    GLE_ARB_matrix_palette,
    GLE_ARB_multisample,
    GLE_ARB_multitexture,
    GLE_ARB_occlusion_query,
    GLE_ARB_pixel_buffer_object,
    GLE_ARB_point_parameters,
    GLE_ARB_point_sprite,
    // The same feature can be listed under more than one prefix, each with its own flag: this one
    // and GLE_EXT_provoking_vertex are separate, and hasExtension() on one says nothing about the
    // other.
    GLE_ARB_provoking_vertex,
    GLE_ARB_sample_shading,
    GLE_ARB_seamless_cube_map,
    GLE_ARB_shader_objects,
    GLE_ARB_shader_texture_lod,
    GLE_ARB_shading_language_100,
    GLE_ARB_shadow,
    GLE_ARB_shadow_ambient,
    GLE_ARB_sync,
    GLE_ARB_texture_border_clamp,
    GLE_ARB_texture_buffer_object,
    GLE_ARB_texture_compression,
    GLE_ARB_texture_compression_rgtc,
    GLE_ARB_texture_cube_map,
    GLE_ARB_texture_cube_map_array,
    GLE_ARB_texture_env_add,
    GLE_ARB_texture_env_combine,
    GLE_ARB_texture_env_crossbar,
    GLE_ARB_texture_env_dot3,
    GLE_ARB_texture_float,
    GLE_ARB_texture_gather,
    GLE_ARB_texture_mirrored_repeat,
    GLE_ARB_texture_multisample,
    GLE_ARB_texture_non_power_of_two,
    GLE_ARB_texture_query_lod,
    GLE_ARB_texture_rectangle,
    GLE_ARB_texture_rg,
    GLE_ARB_transpose_matrix,
    GLE_ARB_uniform_buffer_object,
    GLE_ARB_vertex_array_bgra,
    GLE_ARB_vertex_array_object,
    GLE_ARB_vertex_blend,
    GLE_ARB_vertex_buffer_object,
    GLE_ARB_vertex_program,
    GLE_ARB_vertex_shader,
    GLE_ARB_window_pos,
    GLE_ATI_draw_buffers,
    GLE_ATI_element_array,
    GLE_ATI_envmap_bumpmap,
    GLE_ATI_fragment_shader,
    GLE_ATI_map_object_buffer,
    GLE_ATI_meminfo,
    GLE_ATI_pixel_format_float,
    GLE_ATI_pn_triangles,
    GLE_ATI_separate_stencil,
    GLE_ATI_text_fragment_shader,
    GLE_ATI_texture_env_combine3,
    GLE_ATI_texture_float,
    GLE_ATI_texture_mirror_once,
    GLE_ATI_vertex_array_object,
    GLE_ATI_vertex_attrib_array_object,
    GLE_ATI_vertex_streams,
    GLE_EXT_422_pixels,
    GLE_EXT_abgr,
    GLE_EXT_bgra,
    GLE_EXT_bindable_uniform,
    GLE_EXT_blend_color,
    GLE_EXT_blend_equation_separate,
    GLE_EXT_blend_func_separate,
    GLE_EXT_blend_logic_op,
    GLE_EXT_blend_minmax,
    GLE_EXT_blend_subtract,
    GLE_EXT_clip_volume_hint,
    GLE_EXT_cmyka,
    GLE_EXT_color_subtable,
    GLE_EXT_compiled_vertex_array,
    GLE_EXT_convolution,
    GLE_EXT_coordinate_frame,
    GLE_EXT_copy_texture,
    GLE_EXT_cull_vertex,
    GLE_EXT_depth_bounds_test,
    GLE_EXT_direct_state_access,
    GLE_EXT_draw_buffers2,
    GLE_EXT_draw_instanced,
    GLE_EXT_draw_range_elements,
    GLE_EXT_fog_coord,
    GLE_EXT_framebuffer_blit,
    GLE_EXT_framebuffer_multisample,
    GLE_EXT_framebuffer_object,
    GLE_EXT_framebuffer_sRGB,
    GLE_EXT_geometry_shader4,
    GLE_EXT_gpu_program_parameters,
    GLE_EXT_gpu_shader4,
    GLE_EXT_histogram,
    GLE_EXT_index_array_formats,
    GLE_EXT_index_func,
    GLE_EXT_index_material,
    GLE_EXT_index_texture,
    GLE_EXT_light_texture,
    GLE_EXT_misc_attribute,
    GLE_EXT_multi_draw_arrays,
    GLE_EXT_multisample,
    GLE_EXT_packed_depth_stencil,
    GLE_EXT_packed_float,
    GLE_EXT_packed_pixels,
    GLE_EXT_paletted_texture,
    GLE_EXT_pixel_buffer_object,
    GLE_EXT_pixel_transform,
    GLE_EXT_pixel_transform_color_table,
    GLE_EXT_point_parameters,
    GLE_EXT_polygon_offset,
    GLE_EXT_provoking_vertex,
    GLE_EXT_rescale_normal,
    GLE_EXT_secondary_color,
    GLE_EXT_separate_specular_color,
    GLE_EXT_shadow_funcs,
    GLE_EXT_shared_texture_palette,
    GLE_EXT_stencil_clear_tag,
    GLE_EXT_stencil_two_side,
    GLE_EXT_stencil_wrap,
    GLE_EXT_subtexture,
    GLE_EXT_texture,
    GLE_EXT_texture3D,
    GLE_EXT_texture_array,
    GLE_EXT_texture_buffer_object,
    GLE_EXT_texture_compression_latc,
    GLE_EXT_texture_compression_rgtc,
    GLE_EXT_texture_compression_s3tc,
    GLE_EXT_texture_cube_map,
    GLE_EXT_texture_env_add,
    GLE_EXT_texture_env_combine,
    GLE_EXT_texture_env_dot3,
    GLE_EXT_texture_filter_anisotropic,
    GLE_EXT_texture_integer,
    GLE_EXT_texture_lod_bias,
    GLE_EXT_texture_mirror_clamp,
    GLE_EXT_texture_object,
    GLE_EXT_texture_perturb_normal,
    GLE_EXT_texture_shared_exponent,
    GLE_EXT_texture_snorm,
    GLE_EXT_texture_sRGB,
    GLE_EXT_texture_swizzle,
    GLE_EXT_timer_query,
    GLE_EXT_transform_feedback,
    GLE_EXT_vertex_array,
    GLE_EXT_vertex_array_bgra,
    GLE_EXT_vertex_shader,
    GLE_EXT_vertex_weighting,
    GLE_FfdMaskSGIX,
    GLE_GREMEDY_frame_terminator,
    GLE_GREMEDY_string_marker,
    GLE_HP_convolution_border_modes,
    GLE_HP_image_transform,
    GLE_HP_occlusion_test,
    GLE_HP_texture_lighting,
    GLE_IBM_cull_vertex,
    GLE_IBM_multimode_draw_arrays,
    GLE_IBM_rasterpos_clip,
    GLE_IBM_texture_mirrored_repeat,
    GLE_IBM_vertex_array_lists,
    GLE_INGR_blend_func_separate,
    GLE_INGR_color_clamp,
    GLE_INGR_interlace_read,
    GLE_INGR_palette_buffer,
    GLE_INTEL_parallel_arrays,
    GLE_INTEL_texture_scissor,
    GLE_MESA_pack_invert,
    GLE_MESA_resize_buffers,
    GLE_MESA_window_pos,
    // The list is sorted as if underscores were absent and case did not matter: "mesawindowpos",
    // "mesaxtexturestack", "mesaycbcrtexture". Plain byte order would differ, because 'X' (88)
    // comes before '_' (95), so a binary search using strcmp would miss names here.
    GLE_MESAX_texture_stack,
    GLE_MESA_ycbcr_texture,
    GLE_NV_blend_square,
    GLE_NV_conditional_render,
    GLE_NV_copy_depth_to_color,
    GLE_NV_depth_buffer_float,
    GLE_NV_depth_clamp,
    GLE_NV_evaluators,
    GLE_NV_explicit_multisample,
    GLE_NV_fence,
    GLE_NV_float_buffer,
    GLE_NV_fog_distance,
    GLE_NV_fragment_program,
    GLE_NV_fragment_program2,
    GLE_NV_fragment_program4,
    GLE_NV_fragment_program_option,
    GLE_NV_framebuffer_multisample_coverage,
    GLE_NV_geometry_program4,
    GLE_NV_geometry_shader4,
    GLE_NV_gpu_program4,
    GLE_NV_half_float,
    GLE_NV_light_max_exponent,
    GLE_NV_multisample_filter_hint,
    GLE_NV_occlusion_query,
    GLE_NV_packed_depth_stencil,
    GLE_NV_parameter_buffer_object,
    GLE_NV_pixel_data_range,
    GLE_NV_point_sprite,
    GLE_NV_present_video,
    GLE_NV_primitive_restart,
    GLE_NV_register_combiners,
    GLE_NV_register_combiners2,
    GLE_NV_texgen_emboss,
    GLE_NV_texgen_reflection,
    GLE_NV_texture_compression_vtc,
    GLE_NV_texture_env_combine4,
    GLE_NV_texture_expand_normal,
    GLE_NV_texture_rectangle,
    GLE_NV_texture_shader,
    GLE_NV_texture_shader2,
    GLE_NV_texture_shader3,
    GLE_NV_transform_feedback,
    GLE_NV_transform_feedback2,
    GLE_NV_vertex_array_range,
    GLE_NV_vertex_array_range2,
    GLE_NV_vertex_program,
    GLE_NV_vertex_program1_1,
    GLE_NV_vertex_program2,
    GLE_NV_vertex_program2_option,
    GLE_NV_vertex_program3,
    GLE_NV_vertex_program4,
    GLE_OES_read_format,
    GLE_OML_interlace,
    GLE_OML_resample,
    GLE_OML_subsample,
    GLE_PGI_misc_hints,
    GLE_PGI_vertex_hints,
    GLE_REND_screen_coordinates,
    GLE_S3_s3tc,
    GLE_SGI_color_matrix,
    GLE_SGI_color_table,
    GLE_SGI_depth_pass_instrument,
    GLE_SGIS_detail_texture,
    GLE_SGIS_fog_function,
    GLE_SGIS_generate_mipmap,
    GLE_SGIS_multisample,
    GLE_SGIS_pixel_texture,
    GLE_SGIS_point_line_texgen,
    GLE_SGIS_point_parameters,
    GLE_SGIS_sharpen_texture,
    GLE_SGIS_texture4D,
    GLE_SGIS_texture_border_clamp,
    GLE_SGIS_texture_color_mask,
    GLE_SGIS_texture_edge_clamp,
    GLE_SGIS_texture_filter4,
    GLE_SGIS_texture_lod,
    GLE_SGIS_texture_select,
    // Stands after the SGIS names by the same rule that ignores underscores: "sgistexture..."
    // sorts before "sgitexture...", which sorts before "sgixasync".
    GLE_SGI_texture_color_table,
    GLE_SGIX_async,
    GLE_SGIX_async_histogram,
    GLE_SGIX_async_pixel,
    GLE_SGIX_blend_alpha_minmax,
    GLE_SGIX_calligraphic_fragment,
    GLE_SGIX_clipmap,
    GLE_SGIX_convolution_accuracy,
    GLE_SGIX_depth_pass_instrument,
    GLE_SGIX_depth_texture,
    GLE_SGIX_flush_raster,
    GLE_SGIX_fog_offset,
    GLE_SGIX_fog_scale,
    GLE_SGIX_fragment_lighting,
    GLE_SGIX_framezoom,
    GLE_SGIX_igloo_interface,
    GLE_SGIX_impact_pixel_texture,
    GLE_SGIX_instruments,
    GLE_SGIX_interlace,
    GLE_SGIX_ir_instrument1,
    GLE_SGIX_list_priority,
    GLE_SGIX_pixel_texture,
    GLE_SGIX_pixel_tiles,
    GLE_SGIX_polynomial_ffd,
    GLE_SGIX_reference_plane,
    GLE_SGIX_resample,
    GLE_SGIX_scalebias_hint,
    GLE_SGIX_shadow,
    GLE_SGIX_shadow_ambient,
    GLE_SGIX_sprite,
    GLE_SGIX_subsample,
    GLE_SGIX_tag_sample_buffer,
    GLE_SGIX_texture_add_env,
    GLE_SGIX_texture_coordinate_clamp,
    GLE_SGIX_texture_lod_bias,
    GLE_SGIX_texture_multi_buffer,
    GLE_SGIX_texture_scale_bias,
    GLE_SGIX_texture_select,
    GLE_SGIX_vertex_preclip,
    GLE_SGIX_ycrcb,
    GLE_SGIX_ycrcba,
    GLE_SGIX_ycrcb_subsample,
    GLE_SUN_convolution_border_modes,
    GLE_SUN_global_alpha,
    GLE_SUN_mesh_array,
    GLE_SUN_slice_accum,
    GLE_SUN_triangle_list,
    GLE_SUN_vertex,
    GLE_SUNX_constant_data,
    GLE_WIN_phong_shading,
    GLE_WIN_specular_fog,
    // Not an extension but the number of them, since the numbering starts at 0. The last valid
    // value is 337 (GLE_WIN_specular_fog), and 338 is already out of range. It has to stay last,
    // because it sizes the flag array and bounds hasExtension().
    GLE_COUNT
};
// Stops the build when a name is added or dropped without changing this number. Two swapped names
// keep the count at 338 and pass, so the order still has to be compared with the name table by
// hand.
static_assert(GLE_COUNT == 338);

// The name of an extension of the table ("GL_ARB_multitexture"); null out of range.
const char* getGLExtensionName(u32 extension);

// OpenGL's version text read as major * 100 + minor ("1.2" -> 102, "2.1.2 vendor" -> 201); 0 when
// the text does not begin with a number.
u16 parseGLVersion(const char* text);

// Sets the flag of every table name that occurs in the space-separated extension list (the last
// name counts with or without a space after it).
void parseGLExtensions(const char* text, u8* flags);

// What the OpenGL context offers: version, extensions, entry points and limits, found once right
// after the context has become current. Every call through an entry point goes through a wrapper
// that does nothing (and gives 0) when the entry point is missing.
class COpenGLCapabilities
{
public:
    // The default member initializers below apply here: version 0, one texture unit, one light and
    // null entry points. An object that has not run detection therefore describes a very small
    // context.
    COpenGLCapabilities();

    // Reads everything from the current context.
    void detectCapabilities(bool contextHasStencil);
    // A driver feature (EDriverFeature) as far as the context can give it.
    bool hasCapability(s32 feature) const;
    // The range test comes first and short-circuits, so GLE_COUNT or a larger number gives false
    // without reading past the array. A negative value converted to u32 becomes huge and fails the
    // same way. Any nonzero flag counts as present.
    bool hasExtension(u32 extension) const { return extension < GLE_COUNT && extensions[extension] != 0; }
    // OpenGL at least major.minor.
    bool hasVersion(u16 version) const { return glVersion >= version; }

    // Entry-point wrappers.
    void activeTexture(GLenum unit) const;
    // Selects the unit for client-side texture coordinate arrays. OpenGL keeps it apart from the
    // unit set by activeTexture(), so code that sets up both textures and coordinate arrays has to
    // switch both.
    void clientActiveTexture(GLenum unit) const;
    // Starts the path for assembly programs: reserve names here, bind one to a target with
    // bindProgram(), then load its text with programString(), which acts on whatever is bound to
    // that target.
    void genPrograms(GLsizei count, GLuint* names) const;
    void bindProgram(GLenum target, GLuint name) const;
    // The length is passed explicitly in bytes, so the text needs no terminating zero, and a
    // terminator should not be counted.
    void programString(GLenum target, GLenum format, GLsizei length, const void* text) const;
    void deletePrograms(GLsizei count, const GLuint* names) const;
    // Reads four floats from values and stores them in the program now bound to the target, so
    // bindProgram() has to come first. Local parameters belong to that program and stay with it
    // when another is bound.
    void programLocalParameter4fv(GLenum target, GLuint index, const GLfloat* values) const;
    // Starts the GLSL path: create, shaderSource(), compileShader(), attachObject() to a program
    // object, linkProgram(), useProgramObject(). OpenGL gives handle 0 when it cannot create the
    // object.
    GLhandleARB createShaderObject(GLenum type) const;
    // A null lengths array tells OpenGL that each text ends with a zero. The call replaces any
    // earlier source of the shader but compiles nothing.
    void shaderSource(GLhandleARB shader, GLsizei count, const GLcharARB** texts, const GLint* lengths) const;
    // Returns no result. Success has to be read with getObjectParameteriv(), and the messages with
    // getInfoLog(); the same holds for linkProgram().
    void compileShader(GLhandleARB shader) const;
    GLhandleARB createProgramObject() const;
    void attachObject(GLhandleARB program, GLhandleARB shader) const;
    void linkProgram(GLhandleARB program) const;
    // Handle 0 takes the GLSL program out of use. The uniform setters below write to the program
    // in use, so this call has to precede them.
    void useProgramObject(GLhandleARB program) const;
    // Takes shader and program handles alike. A shader still attached to a program is only marked
    // and goes away once it is detached, so it may be deleted right after linking.
    void deleteObject(GLhandleARB object) const;
    // maxLength includes the terminating zero, while the length written back leaves it out.
    void getInfoLog(GLhandleARB object, GLsizei maxLength, GLsizei* length, GLcharARB* text) const;
    void getObjectParameteriv(GLhandleARB object, GLenum name, GLint* values) const;
    // OpenGL answers -1 for a name that is not an active uniform, which includes one the linker
    // removed as unused. Locations exist only after a successful link and may change with the next
    // one.
    GLint getUniformLocation(GLhandleARB program, const GLcharARB* name) const;
    // count is the number of four-float vectors, not of floats: a count of 2 reads 8 floats. The
    // other vector setters count in the same way.
    void uniform4fv(GLint location, GLsizei count, const GLfloat* values) const;
    // Also sets samplers, which take the unit's index (0, 1, ...) and not the GL_TEXTURE0
    // constants.
    void uniform1iv(GLint location, GLsizei count, const GLint* values) const;
    void uniform1fv(GLint location, GLsizei count, const GLfloat* values) const;
    void uniform2fv(GLint location, GLsizei count, const GLfloat* values) const;
    void uniform3fv(GLint location, GLsizei count, const GLfloat* values) const;
    // count is the number of matrices, at 4 floats each here, 9 for uniformMatrix3fv() and 16 for
    // uniformMatrix4fv(). With transpose false, OpenGL reads the values column by column.
    void uniformMatrix2fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* values) const;
    void uniformMatrix3fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* values) const;
    void uniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* values) const;
    // index runs from 0 to the number of active uniforms minus one and is not a location; that has
    // to be asked for with getUniformLocation() using the name returned here. size counts array
    // elements, so it is 1 for a plain uniform.
    void getActiveUniform(GLhandleARB program, GLuint index, GLsizei maxLength, GLsizei* length, GLint* size,
                          GLenum* type, GLcharARB* name) const;
    void pointParameterf(GLenum name, GLfloat value) const;
    // Needed beside the single-value form because distance attenuation takes three coefficients at
    // once.
    void pointParameterfv(GLenum name, const GLfloat* values) const;
    // Takes the face first, as OpenGL 2.0 does. The ATI entry point takes a front and a back
    // function in one call instead, so these arguments cannot be passed straight on to it.
    void stencilFuncSeparate(GLenum face, GLenum func, GLint ref, GLuint mask) const;
    void stencilOpSeparate(GLenum face, GLenum fail, GLenum depthFail, GLenum depthPass) const;
    // size is the byte count of the compressed blocks and has to agree with format, width and
    // height, or OpenGL rejects the image.
    void compressedTexImage2D(GLenum target, GLint level, GLenum format, GLsizei width, GLsizei height,
                              GLint border, GLsizei size, const void* data) const;
    // Name 0 goes back to the window's own framebuffer.
    void bindFramebuffer(GLenum target, GLuint name) const;
    void deleteFramebuffers(GLsizei count, const GLuint* names) const;
    void genFramebuffers(GLsizei count, GLuint* names) const;
    // Rendering is valid only when the answer is GL_FRAMEBUFFER_COMPLETE_EXT. An answer of 0 is
    // not that value, so comparing with the constant also treats it as a failure.
    GLenum checkFramebufferStatus(GLenum target) const;
    // Works on the framebuffer bound to target. Texture 0 detaches what was at the attachment
    // point.
    void framebufferTexture2D(GLenum target, GLenum attachment, GLenum textureTarget, GLuint texture,
                              GLint level) const;
    void bindRenderbuffer(GLenum target, GLuint name) const;
    void deleteRenderbuffers(GLsizei count, const GLuint* names) const;
    void genRenderbuffers(GLsizei count, GLuint* names) const;
    // Allocates memory for the renderbuffer now bound, so bindRenderbuffer() comes first.
    // Attachments of one framebuffer need equal sizes under the EXT extension.
    void renderbufferStorage(GLenum target, GLenum format, GLsizei width, GLsizei height) const;
    void framebufferRenderbuffer(GLenum target, GLenum attachment, GLenum renderbufferTarget,
                                 GLuint renderbuffer) const;
    // Two pointers, ARB and ATI, exist for this call. Their parameters are the same, so callers
    // need not know which one the driver offers.
    void drawBuffers(GLsizei count, const GLenum* buffers) const;
    void genBuffers(GLsizei count, GLuint* names) const;
    // Name 0 unbinds. While a buffer is bound, the vertex array pointer calls take their pointer
    // as a byte offset into it, so a forgotten binding makes later client-memory arrays read from
    // the wrong place.
    void bindBuffer(GLenum target, GLuint name) const;
    // Replaces the whole storage of the bound buffer. Null data reserves size bytes with undefined
    // contents, to be filled by bufferSubData() or mapBuffer().
    void bufferData(GLenum target, GLsizeiptrARB size, const void* data, GLenum usage) const;
    void deleteBuffers(GLsizei count, const GLuint* names) const;
    // offset and size are in bytes and have to stay inside the storage made by bufferData(); this
    // call cannot enlarge it.
    void bufferSubData(GLenum target, GLintptrARB offset, GLsizeiptrARB size, const void* data) const;
    void getBufferSubData(GLenum target, GLintptrARB offset, GLsizeiptrARB size, void* data) const;
    // Null means the mapping failed, so test the result before writing. The pointer is valid until
    // unmapBuffer(), which has to come before the buffer is used for drawing.
    void* mapBuffer(GLenum target, GLenum access) const;
    // False can mean that the contents were lost while mapped, for example on a display mode
    // change; the data then has to be uploaded again.
    GLboolean unmapBuffer(GLenum target) const;
    // A name fresh from genBuffers() is not yet a buffer to OpenGL; it becomes one when first
    // bound.
    GLboolean isBuffer(GLuint name) const;
    void getBufferParameteriv(GLenum target, GLenum name, GLint* values) const;
    void getBufferPointerv(GLenum target, GLenum name, void** values) const;
    void provokingVertex(GLenum mode) const;

    // Both are required: with one alone, texture state and coordinate arrays could not be moved to
    // the same unit.
    bool hasMultitextureEntryPoints() const { return m_activeTexture && m_clientActiveTexture; }
    bool hasPointParameters() const { return m_pointParameterf && m_pointParameterfv; }
    // Either pointer is enough, since the core and EXT functions take the same mode argument.
    bool hasProvokingVertex() const { return m_provokingVertex || m_provokingVertexEXT; }

    u8 hasStencil = 0;
    // Kept apart from hasMultitextureEntryPoints(), which looks at the pointers alone.
    u8 multitextureUsable = 0;
    u8 compressionAvailable = 0;
    // Texture units used, at most MAX_TEXTURE_UNITS.
    u8 textureUnits = 1;
    // One byte wide like the counts beside it, so a larger number from OpenGL would wrap (256
    // becomes 0) unless limited before it is stored.
    u8 lightCount = 1;
    // 1 means no anisotropic filtering.
    u8 anisotropyLimit = 1;
    u8 clipPlaneCount = 0;
    u8 auxBufferCount = 0;
    // 65535 is the largest value a 16-bit index can hold.
    u32 indexLimit = 0xFFFF;
    u32 textureSizeLimit = 1;
    // Minimum and maximum of each.
    f32 aliasedLineWidth[2] = {1.0f, 1.0f};
    f32 aliasedPointSize[2] = {1.0f, 1.0f};
    f32 smoothLineWidth[2] = {1.0f, 1.0f};
    f32 smoothPointSize[2] = {1.0f, 1.0f};
    // In the form parseGLVersion() gives, so versions compare as plain numbers: 2.1 is 201 and
    // passes hasVersion(105). The initial 0 fails every test for a real version.
    u16 glVersion = 0;
    u16 glslVersion = 0;
    // Indexed by EGLExtension. This field has no initializer, unlike the others, so it has to be
    // written before hasExtension() reads it. An array handed to parseGLExtensions() needs
    // GLE_COUNT bytes, as here.
    u8 extensions[GLE_COUNT];

    static constexpr u8 MAX_TEXTURE_UNITS = 4;

private:
    // Needs a current context, and on Windows the addresses belong to that context's pixel format.
    // A non-null address alone does not prove support, because GLX may return one for functions
    // the driver lacks.
    void fetchEntryPoints();

    // Null marks a function that was not found. The pointers are private so that outside code has
    // to go through the wrappers. The PFN types carry the platform's calling convention, which a
    // hand-written function type could get wrong.
    PFNGLACTIVETEXTUREARBPROC m_activeTexture = nullptr;
    PFNGLCLIENTACTIVETEXTUREARBPROC m_clientActiveTexture = nullptr;
    PFNGLGENPROGRAMSARBPROC m_genPrograms = nullptr;
    PFNGLBINDPROGRAMARBPROC m_bindProgram = nullptr;
    PFNGLPROGRAMSTRINGARBPROC m_programString = nullptr;
    PFNGLDELETEPROGRAMSARBPROC m_deletePrograms = nullptr;
    PFNGLPROGRAMLOCALPARAMETER4FVARBPROC m_programLocalParameter4fv = nullptr;
    // From here to m_getActiveUniform are the ARB shader object functions, which use GLhandleARB
    // and one shared set of delete, log and query calls, unlike the separate shader and program
    // calls of OpenGL 2.0.
    PFNGLCREATESHADEROBJECTARBPROC m_createShaderObject = nullptr;
    PFNGLSHADERSOURCEARBPROC m_shaderSource = nullptr;
    PFNGLCOMPILESHADERARBPROC m_compileShader = nullptr;
    PFNGLCREATEPROGRAMOBJECTARBPROC m_createProgramObject = nullptr;
    PFNGLATTACHOBJECTARBPROC m_attachObject = nullptr;
    PFNGLLINKPROGRAMARBPROC m_linkProgram = nullptr;
    PFNGLUSEPROGRAMOBJECTARBPROC m_useProgramObject = nullptr;
    PFNGLDELETEOBJECTARBPROC m_deleteObject = nullptr;
    PFNGLGETINFOLOGARBPROC m_getInfoLog = nullptr;
    PFNGLGETOBJECTPARAMETERIVARBPROC m_getObjectParameteriv = nullptr;
    PFNGLGETUNIFORMLOCATIONARBPROC m_getUniformLocation = nullptr;
    PFNGLUNIFORM4FVARBPROC m_uniform4fv = nullptr;
    PFNGLUNIFORM1IVARBPROC m_uniform1iv = nullptr;
    PFNGLUNIFORM1FVARBPROC m_uniform1fv = nullptr;
    PFNGLUNIFORM2FVARBPROC m_uniform2fv = nullptr;
    PFNGLUNIFORM3FVARBPROC m_uniform3fv = nullptr;
    PFNGLUNIFORMMATRIX2FVARBPROC m_uniformMatrix2fv = nullptr;
    PFNGLUNIFORMMATRIX3FVARBPROC m_uniformMatrix3fv = nullptr;
    PFNGLUNIFORMMATRIX4FVARBPROC m_uniformMatrix4fv = nullptr;
    PFNGLGETACTIVEUNIFORMARBPROC m_getActiveUniform = nullptr;
    PFNGLPOINTPARAMETERFARBPROC m_pointParameterf = nullptr;
    PFNGLPOINTPARAMETERFVARBPROC m_pointParameterfv = nullptr;
    PFNGLSTENCILFUNCSEPARATEPROC m_stencilFuncSeparate = nullptr;
    PFNGLSTENCILOPSEPARATEPROC m_stencilOpSeparate = nullptr;
    // Parameters are front function, back function, reference and mask, so it differs from the
    // core pointer above even though the types look alike: passing a face first would be taken as
    // a comparison function.
    PFNGLSTENCILFUNCSEPARATEATIPROC m_stencilFuncSeparateATI = nullptr;
    // Unlike the function pair, this one has the same parameters as its core counterpart, with the
    // face first.
    PFNGLSTENCILOPSEPARATEATIPROC m_stencilOpSeparateATI = nullptr;
    PFNGLCOMPRESSEDTEXIMAGE2DPROC m_compressedTexImage2D = nullptr;
    PFNGLBINDFRAMEBUFFEREXTPROC m_bindFramebuffer = nullptr;
    PFNGLDELETEFRAMEBUFFERSEXTPROC m_deleteFramebuffers = nullptr;
    PFNGLGENFRAMEBUFFERSEXTPROC m_genFramebuffers = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC m_checkFramebufferStatus = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DEXTPROC m_framebufferTexture2D = nullptr;
    PFNGLBINDRENDERBUFFEREXTPROC m_bindRenderbuffer = nullptr;
    PFNGLDELETERENDERBUFFERSEXTPROC m_deleteRenderbuffers = nullptr;
    PFNGLGENRENDERBUFFERSEXTPROC m_genRenderbuffers = nullptr;
    PFNGLRENDERBUFFERSTORAGEEXTPROC m_renderbufferStorage = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC m_framebufferRenderbuffer = nullptr;
    PFNGLDRAWBUFFERSARBPROC m_drawBuffersARB = nullptr;
    PFNGLDRAWBUFFERSATIPROC m_drawBuffersATI = nullptr;
    PFNGLGENBUFFERSARBPROC m_genBuffers = nullptr;
    PFNGLBINDBUFFERARBPROC m_bindBuffer = nullptr;
    PFNGLBUFFERDATAARBPROC m_bufferData = nullptr;
    PFNGLDELETEBUFFERSARBPROC m_deleteBuffers = nullptr;
    PFNGLBUFFERSUBDATAARBPROC m_bufferSubData = nullptr;
    PFNGLGETBUFFERSUBDATAARBPROC m_getBufferSubData = nullptr;
    PFNGLMAPBUFFERARBPROC m_mapBuffer = nullptr;
    PFNGLUNMAPBUFFERARBPROC m_unmapBuffer = nullptr;
    PFNGLISBUFFERARBPROC m_isBuffer = nullptr;
    PFNGLGETBUFFERPARAMETERIVARBPROC m_getBufferParameteriv = nullptr;
    PFNGLGETBUFFERPOINTERVARBPROC m_getBufferPointerv = nullptr;
    // The core and EXT names are looked up separately, as a context may export just one of them.
    PFNGLPROVOKINGVERTEXPROC m_provokingVertex = nullptr;
    PFNGLPROVOKINGVERTEXEXTPROC m_provokingVertexEXT = nullptr;
};

} // namespace krv::video
