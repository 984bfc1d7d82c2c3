/*
 * Decodes a JPEG through libjpeg into one tightly packed block of RGB bytes and wraps it in an
 * image. loadImage sets up the error handling, decode does the libjpeg calls, and the source
 * callbacks feed it from the engine's file in blocks. A fatal error jumps from deep inside libjpeg
 * back to the setjmp in decode, so whatever must be freed afterwards lives in SJpegReadState,
 * which loadImage owns and clears up on success and failure alike.
 */
#include "engine/video/ImageLoaderJpeg.h"

#include <cstdio>
// libjpeg's header needs size_t and FILE declared first.
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>
#include <new>

#include "engine/io/InputFile.h"
#include "engine/video/SoftwareImage.h"

namespace krv::video
{

namespace
{

constexpr s32 INPUT_BUFFER_SIZE = 4096;
const JOCTET END_OF_IMAGE[2] = {0xFF, 0xD9};

// The libjpeg struct must stay the first member: errorExit casts cinfo->err back to this type to
// reach the jump buffer.
struct SErrorManager
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// Here too the libjpeg struct must come first, as the callbacks cast cinfo->src back to this type.
struct SSourceManager
{
    jpeg_source_mgr manager;
    io::IInputFile* file;
    JOCTET* buffer;
    bool startOfFile;
};

void logJpegMessage(j_common_ptr cinfo, s32 level, const char* prefix)
{
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    core::CStringW none;
    logImageMessage(level, (core::CString(prefix) + text).cStr(), none);
}

// Every message libjpeg outputs carries the one prefix, the warning of a truncated file too
// (decoding goes on after a warning; only the error exit returns to the loader).
void outputMessage(j_common_ptr cinfo)
{
    logJpegMessage(cinfo, EILL_ERROR, "JPEG FATAL ERROR: ");
}

// libjpeg requires that this handler does not return. The message is logged before the jump, so
// the strings built for it are already destroyed when the stack is cut.
void errorExit(j_common_ptr cinfo)
{
    outputMessage(cinfo);
    std::longjmp(reinterpret_cast<SErrorManager*>(cinfo->err)->jump, 1);
}

void initSource(j_decompress_ptr cinfo)
{
    reinterpret_cast<SSourceManager*>(cinfo->src)->startOfFile = true;
}

boolean fillInputBuffer(j_decompress_ptr cinfo)
{
    SSourceManager* source = reinterpret_cast<SSourceManager*>(cinfo->src);
    // A short read is fine: libjpeg is told the count that came and calls again when it is used
    // up.
    const s32 count = source->file->read(source->buffer, INPUT_BUFFER_SIZE);
    if (count <= 0)
    {
        // The file ended: an end-of-image marker lets libjpeg finish the image itself.
        source->buffer[0] = END_OF_IMAGE[0];
        source->buffer[1] = END_OF_IMAGE[1];
        source->manager.bytes_in_buffer = 2;
    }
    else
    {
        source->manager.bytes_in_buffer = static_cast<std::size_t>(count);
    }
    source->manager.next_input_byte = source->buffer;
    source->startOfFile = false;
    return TRUE;
}

void skipInputData(j_decompress_ptr cinfo, long count)
{
    SSourceManager* source = reinterpret_cast<SSourceManager*>(cinfo->src);
    if (count <= 0)
        return;
    // Skips across refills: with 4096 bytes buffered and 5000 to skip, 904 remain after the first
    // round and are taken from the next block. Past the end of the file each refill supplies two
    // bytes, so the loop still ends.
    while (count > static_cast<long>(source->manager.bytes_in_buffer))
    {
        count -= static_cast<long>(source->manager.bytes_in_buffer);
        fillInputBuffer(cinfo);
    }
    source->manager.next_input_byte += count;
    source->manager.bytes_in_buffer -= static_cast<std::size_t>(count);
}

// Nothing to close: the file belongs to the caller, and the buffer to libjpeg's pool.
void termSource(j_decompress_ptr) {}

struct SJpegReadState
{
    jpeg_decompress_struct cinfo;
    SErrorManager error;
    io::IInputFile* file = nullptr;
    u8* pixels = nullptr;
    JSAMPROW* rows = nullptr;
    s32 width = 0;
    s32 height = 0;
};

// False after a fatal error; the caller destroys the decompressor and frees the buffers.
bool decode(SJpegReadState& state)
{
    // Returns 0 when set and 1 when errorExit jumps back. It must precede the first libjpeg call,
    // since creating the decompressor can fail as well.
    if (setjmp(state.error.jump))
        return false;
    jpeg_create_decompress(&state.cinfo);

    // Memory from the permanent pool lasts until jpeg_destroy_decompress, which frees the source
    // and its buffer on each way out.
    SSourceManager* source = static_cast<SSourceManager*>((*state.cinfo.mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(&state.cinfo), JPOOL_PERMANENT, sizeof(SSourceManager)));
    source->buffer = static_cast<JOCTET*>((*state.cinfo.mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(&state.cinfo), JPOOL_PERMANENT, INPUT_BUFFER_SIZE));
    source->file = state.file;
    source->startOfFile = true;
    source->manager.init_source = initSource;
    source->manager.fill_input_buffer = fillInputBuffer;
    source->manager.skip_input_data = skipInputData;
    source->manager.resync_to_restart = jpeg_resync_to_restart;
    source->manager.term_source = termSource;
    // An empty buffer makes libjpeg call fillInputBuffer before it reads its first byte.
    source->manager.bytes_in_buffer = 0;
    source->manager.next_input_byte = nullptr;
    state.cinfo.src = &source->manager;

    jpeg_read_header(&state.cinfo, TRUE);
    // jpeg_read_header sets the defaults for these fields, so they are changed after it and before
    // jpeg_start_decompress, which acts on them.
    state.cinfo.out_color_space = JCS_RGB;
    state.cinfo.out_color_components = 3;
    state.cinfo.do_fancy_upsampling = FALSE;

    // The size comes from the file: refuse it before anything of that size is allocated.
    const core::CDimension2d size(static_cast<s32>(state.cinfo.image_width),
                                  static_cast<s32>(state.cinfo.image_height));
    if (state.cinfo.image_width == 0 || state.cinfo.image_height == 0 ||
        !CSoftwareImage::isSizeAllowed(ECF_R8G8B8, size))
    {
        logImageMessage(EILL_ERROR, "JPEG image too large: ", state.file->getFileName());
        return false;
    }
    jpeg_start_decompress(&state.cinfo);
    // The buffer and the image rely on three bytes per pixel and the size checked above.
    if (state.cinfo.output_components != 3 || state.cinfo.output_width != state.cinfo.image_width ||
        state.cinfo.output_height != state.cinfo.image_height)
        return false;

    state.width = static_cast<s32>(state.cinfo.output_width);
    state.height = static_cast<s32>(state.cinfo.output_height);
    // Rows follow each other without padding: at width 5 the pitch is 15, and row 2 starts at byte
    // 30.
    const std::size_t pitch = std::size_t(state.width) * 3;
    state.pixels = new (std::nothrow) u8[pitch * static_cast<u32>(state.height)];
    state.rows = new (std::nothrow) JSAMPROW[static_cast<u32>(state.height)];
    if (!state.pixels || !state.rows)
        return false;
    for (s32 y = 0; y < state.height; ++y)
        state.rows[y] = state.pixels + pitch * static_cast<u32>(y);
    while (state.cinfo.output_scanline < state.cinfo.output_height)
    {
        const JDIMENSION done = state.cinfo.output_scanline;
        // One call may give fewer rows than asked for, so each round goes on from the first row
        // still missing.
        if (jpeg_read_scanlines(&state.cinfo, &state.rows[done], state.cinfo.output_height - done) == 0)
            return false; // the source never suspends; guard against a stall all the same
    }
    delete[] state.rows;
    // Cleared because jpeg_finish_decompress can still jump out, and loadImage deletes the rows
    // again.
    state.rows = nullptr;
    jpeg_finish_decompress(&state.cinfo);
    return true;
}

} // namespace

bool CJpegImageDecoder::isLoadableFileExtension(const core::CStringW& extension) const
{
    return extension == u"jpg" || extension == u"jpeg";
}

bool CJpegImageDecoder::isLoadableFile(io::IInputFile* file) const
{
    // Every JPEG file starts with the start-of-image marker and the next marker's 0xFF, whatever
    // segment follows: JFIF, Exif (as cameras and many editors write) or none.
    if (!file || !file->seek(0))
        return false;
    u8 start[3];
    return file->read(start, 3) == 3 && start[0] == 0xFF && start[1] == 0xD8 && start[2] == 0xFF;
}

// Decoding starts at the file's current position, as nothing here rewinds it.
CSoftwareImage* CJpegImageDecoder::loadImage(io::IInputFile* file, const content::SContentKey& key) const
{
    if (!file)
        return nullptr;
    SJpegReadState* state = new (std::nothrow) SJpegReadState();
    if (!state)
        return nullptr;
    state->file = file;
    // Fills in libjpeg's standard handlers, so the two replacements must follow. The error manager
    // must be in place before decode creates the decompressor.
    state->cinfo.err = jpeg_std_error(&state->error.manager);
    state->error.manager.error_exit = errorExit;
    state->error.manager.output_message = outputMessage;

    const bool ok = decode(*state);
    jpeg_destroy_decompress(&state->cinfo);
    delete[] state->rows;
    CSoftwareImage* image = nullptr;
    if (ok)
    {
        image = new (std::nothrow) CSoftwareImage(
            key, ECF_R8G8B8, core::CDimension2d(state->width, state->height), state->pixels, true, true);
        // Once made, the image has the pixels; only when it could not be allocated are they freed
        // here.
        if (!image)
            delete[] state->pixels;
    }
    else
    {
        delete[] state->pixels;
    }
    delete state;
    return image;
}

} // namespace krv::video
