/*
 * Compresses an image to JPEG in memory and writes the result to the file in one piece. writeImage
 * converts the pixels to a temporary RGB image, allocates an output buffer as large as that image
 * and calls compress, which runs libjpeg. Errors and a full buffer jump back to the setjmp in
 * compress, which then returns false. writeImage frees everything on one common path, and nothing
 * reaches the file unless compression succeeded.
 */
#include "engine/video/ImageWriterJpeg.h"

#include <cstdio>
// libjpeg's header needs size_t and FILE declared first.
#include <jpeglib.h>

#include <csetjmp>
#include <new>

#include "engine/io/OutputFile.h"
#include "engine/io/Path.h"
#include "engine/video/ColorConverter.h"
#include "engine/video/SoftwareImage.h"

namespace krv::video
{

namespace
{

// libjpeg only knows the address of manager. It must stay the first member, because errorExit and
// emptyOutputBuffer cast that address back to the whole structure to reach jump.
struct SErrorManager
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// Replaces libjpeg's default handler, which would end the program. The inner block destroys the
// strings before longjmp, which runs no destructors.
void errorExit(j_common_ptr cinfo)
{
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    {
        core::CStringW none;
        logImageMessage(EILL_ERROR, (core::CString("JPEG FATAL ERROR: ") + text).cStr(), none);
    }
    std::longjmp(reinterpret_cast<SErrorManager*>(cinfo->err)->jump, 1);
}

void initDestination(j_compress_ptr) {}

// The buffer does not grow: a stream that does not fit is a failure, not a program exit.
boolean emptyOutputBuffer(j_compress_ptr cinfo)
{
    {
        core::CStringW none;
        logImageMessage(EILL_ERROR, "JPEG FATAL ERROR: output buffer too small", none);
    }
    std::longjmp(reinterpret_cast<SErrorManager*>(cinfo->err)->jump, 1);
}

void termDestination(j_compress_ptr) {}

struct SJpegWriteState
{
    jpeg_compress_struct cinfo;
    SErrorManager error;
    jpeg_destination_mgr destination;
    CSoftwareImage* rgb = nullptr;
    u8* buffer = nullptr;
    std::size_t bufferSize = 0;
    s32 quality = 75;
};

bool compress(SJpegWriteState& state)
{
    if (setjmp(state.error.jump))
        return false;
    jpeg_create_compress(&state.cinfo);
    state.destination.init_destination = initDestination;
    state.destination.empty_output_buffer = emptyOutputBuffer;
    state.destination.term_destination = termDestination;
    state.destination.next_output_byte = state.buffer;
    state.destination.free_in_buffer = state.bufferSize;
    state.cinfo.dest = &state.destination;

    state.cinfo.image_width = static_cast<JDIMENSION>(state.rgb->getSize().width);
    state.cinfo.image_height = static_cast<JDIMENSION>(state.rgb->getSize().height);
    state.cinfo.input_components = 3;
    state.cinfo.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first; they also set a
    // quality, so jpeg_set_quality has to follow.
    jpeg_set_defaults(&state.cinfo);
    jpeg_set_quality(&state.cinfo, state.quality, TRUE);
    jpeg_start_compress(&state.cinfo, TRUE);
    while (state.cinfo.next_scanline < state.cinfo.image_height)
    {
        JSAMPROW row = state.rgb->getData() + std::size_t(state.cinfo.next_scanline) * state.rgb->getPitch();
        jpeg_write_scanlines(&state.cinfo, &row, 1);
    }
    jpeg_finish_compress(&state.cinfo);
    return true;
}

} // namespace

bool CJpegImageEncoder::isWriteableFileExtension(const core::CStringW& fileName) const
{
    const core::CStringW extension = io::getFileExtension(fileName);
    return equalsIgnoreAsciiCase(extension, "jpg") || equalsIgnoreAsciiCase(extension, "jpeg");
}

bool CJpegImageEncoder::writeImage(io::IOutputFile* file, CSoftwareImage* image, u32 quality) const
{
    if (!file || !image || !image->getData())
        return false;
    const EColorFormat format = image->getColorFormat();
    if (format != ECF_A1R5G5B5 && format != ECF_R5G6B5 && format != ECF_R8G8B8 && format != ECF_A8R8G8B8)
        return false;

    SJpegWriteState* state = new (std::nothrow) SJpegWriteState();
    if (!state)
        return false;
    state->rgb = new (std::nothrow) CSoftwareImage(content::SContentKey(), ECF_R8G8B8, image->getSize());
    bool ok = state->rgb && state->rgb->getData();
    if (ok)
    {
        // Goes row by row, since the pitches of the two images may differ.
        for (s32 y = 0; y < image->getSize().height; ++y)
            convertColorFormat(image->getData() + std::size_t(y) * image->getPitch(), format,
                               image->getSize().width,
                               state->rgb->getData() + std::size_t(y) * state->rgb->getPitch(), ECF_R8G8B8);
        state->bufferSize = state->rgb->getDataSize();
        state->buffer = new (std::nothrow) u8[state->bufferSize ? state->bufferSize : 1];
        ok = state->buffer != nullptr;
    }
    if (ok)
    {
        // 0 becomes 75, and 150 is cut to 100.
        state->quality = quality == 0 ? 75 : (quality > 100 ? 100 : static_cast<s32>(quality));
        // The error manager must be in place before compress creates the libjpeg object, since
        // creation can already report errors.
        state->cinfo.err = jpeg_std_error(&state->error.manager);
        state->error.manager.error_exit = errorExit;
        ok = compress(*state);
        jpeg_destroy_compress(&state->cinfo);
    }
    // free_in_buffer shrinks as libjpeg fills the buffer: with a buffer of 15000 bytes and 11000
    // still free, 4000 bytes go to the file.
    if (ok)
    {
        // A short write is a failed write.
        const std::size_t written = state->bufferSize - state->destination.free_in_buffer;
        ok = file->write(state->buffer, static_cast<s32>(written)) == static_cast<s32>(written);
    }
    if (state->rgb)
        state->rgb->release();
    delete[] state->buffer;
    delete state;
    return ok;
}

} // namespace krv::video
