/*
 * Turns a PNG stream into a software image with libpng. loadImage checks the signature, creates
 * the libpng structures and passes them to decode in an SPngReadState; decode chooses the
 * transformations, creates the image and has libpng write the pixels straight into its rows. A
 * fatal error goes through onPngFatalError, which jumps back to the setjmp in decode. loadImage
 * then frees the working state either way and returns the image or drops it.
 */
#include "engine/video/ImageLoaderPng.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>

#include "engine/io/InputFile.h"
#include "engine/video/SoftwareImage.h"

namespace krv::video
{

namespace
{

const u8 PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Everything a fatal error must clean up; it lives in the caller of the function that arms the
// error point, so nothing it holds is lost by the jump.
struct SPngReadState
{
    io::IInputFile* file = nullptr;
    const content::SContentKey* key = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_bytep* rows = nullptr;
    CSoftwareImage* image = nullptr;
};

// libpng expects the full length or no return at all: png_error does not come back but jumps to
// decode, so a truncated file ends the decoding here.
void readFromFile(png_structp png, png_bytep data, png_size_t length)
{
    io::IInputFile* file = static_cast<io::IInputFile*>(png_get_io_ptr(png));
    // Lengths beyond the file's 32-bit counts cannot be satisfied anyway.
    if (length > 0x7FFFFFFF || file->read(data, static_cast<s32>(length)) != static_cast<s32>(length))
        png_error(png, "Read Error");
}

// Leaves the image alone, because on success it is the result; loadImage drops it after a failure.
// Also works while info or rows are still null.
void releaseState(SPngReadState& state)
{
    if (state.png)
        png_destroy_read_struct(&state.png, state.info ? &state.info : nullptr, nullptr);
    state.png = nullptr;
    state.info = nullptr;
    delete[] state.rows;
    state.rows = nullptr;
}

// Returns false when libpng reported a fatal error; state.image is then still to be released.
bool decode(SPngReadState& state)
{
    if (setjmp(png_jmpbuf(state.png)))
        return false;

    png_set_read_fn(state.png, state.file, readFromFile);
    // loadImage has already consumed the signature; without this call libpng would look for it in
    // the bytes that follow.
    png_set_sig_bytes(state.png, 8);
    png_read_info(state.png, state.info);

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0;
    png_get_IHDR(state.png, state.info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);

    // The goal is 8 bits per channel and three or four channels. A 4-bit palette image, for
    // instance, is unpacked and expanded to RGB, and gains alpha if it has a tRNS chunk; 16-bit
    // grey is cut to 8 bits and spread over three channels.
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(state.png);
    if (bitDepth < 8)
    {
        if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_expand_gray_1_2_4_to_8(state.png);
        else
            png_set_packing(state.png);
    }
    const bool transparency = png_get_valid(state.png, state.info, PNG_INFO_tRNS) != 0;
    if (transparency)
        png_set_tRNS_to_alpha(state.png);
    if (bitDepth == 16)
        png_set_strip_16(state.png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(state.png);
    // Blue first, so the bytes match A8R8G8B8 in memory. libpng 1.6 wants every transformation
    // before the update, so the outcome is foreseen from the header.
    const bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || transparency;
    if (alpha)
        png_set_bgr(state.png);
    png_set_interlace_handling(state.png);
    png_read_update_info(state.png, state.info);
    // Read again because the update changed the values: a palette image now reports RGB or RGB
    // with alpha, and the format is chosen from that.
    png_get_IHDR(state.png, state.info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);

    const EColorFormat format = colorType == PNG_COLOR_TYPE_RGB_ALPHA ? ECF_A8R8G8B8 : ECF_R8G8B8;
    const core::CDimension2d size(static_cast<s32>(width), static_cast<s32>(height));
    const u32 pixelBytes = format == ECF_A8R8G8B8 ? 4 : 3;
    // The size must fit the signed dimensions, and a row must be exactly as long as the format
    // needs, such as 20 bytes for 5 pixels of A8R8G8B8; a longer one would run past its pixels.
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF ||
        !CSoftwareImage::isSizeAllowed(format, size) || bitDepth != 8 ||
        png_get_rowbytes(state.png, state.info) != png_size_t(width) * pixelBytes)
    {
        logImageMessage(EILL_ERROR, "Internal PNG create image struct failure: ", state.file->getFileName());
        return false;
    }
    state.image = new (std::nothrow) CSoftwareImage(*state.key, format, size);
    if (!state.image || !state.image->getData())
    {
        logImageMessage(EILL_ERROR, "Internal PNG create image struct failure: ", state.file->getFileName());
        return false;
    }
    state.rows = new (std::nothrow) png_bytep[height];
    if (!state.rows)
    {
        logImageMessage(EILL_ERROR, "Internal PNG create row pointers failure: ", state.file->getFileName());
        return false;
    }
    for (png_uint_32 y = 0; y < height; ++y)
        state.rows[y] = state.image->getData() + std::size_t(y) * state.image->getPitch();

    png_read_image(state.png, state.rows);
    png_read_end(state.png, nullptr);
    return true;
}

} // namespace

namespace detail
{

// The strings live in an inner block so that their destructors run before png_longjmp, which would
// skip them. libpng must not get control back from this function.
void onPngFatalError(png_struct_def* png, const char* message)
{
    {
        core::CStringW none;
        logImageMessage(EILL_ERROR, (core::CString("PNG FATAL ERROR: ") + (message ? message : "")).cStr(),
                        none);
    }
    png_longjmp(png, 1);
}

} // namespace detail

bool CPngImageDecoder::isLoadableFileExtension(const core::CStringW& extension) const
{
    return extension == u"png";
}

// Moves the file position on by eight bytes and does not restore it; loadImage reads the signature
// again, so it needs the file back at the start of the PNG data.
bool CPngImageDecoder::isLoadableFile(io::IInputFile* file) const
{
    if (!file)
        return false;
    u8 header[8];
    return file->read(header, 8) == 8 && std::memcmp(header, PNG_SIGNATURE, 8) == 0;
}

CSoftwareImage* CPngImageDecoder::loadImage(io::IInputFile* file, const content::SContentKey& key) const
{
    if (!file)
        return nullptr;
    u8 header[8];
    if (file->read(header, 8) != 8)
    {
        logImageMessage(EILL_ERROR, "Can't read png file: ", file->getFileName());
        return nullptr;
    }
    if (std::memcmp(header, PNG_SIGNATURE, 8) != 0)
    {
        logImageMessage(EILL_ERROR, "Not really a png: ", file->getFileName());
        return nullptr;
    }

    SPngReadState state;
    state.file = file;
    state.key = &key;
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, detail::onPngFatalError, nullptr);
    if (!state.png)
    {
        logImageMessage(EILL_ERROR, "Internal PNG create read struct failure: ", file->getFileName());
        return nullptr;
    }
    state.info = png_create_info_struct(state.png);
    if (!state.info)
    {
        logImageMessage(EILL_ERROR, "Internal PNG create info struct failure: ", file->getFileName());
        releaseState(state);
        return nullptr;
    }

    const bool ok = decode(state);
    releaseState(state);
    if (!ok)
    {
        safeDrop(state.image);
        return nullptr;
    }
    return state.image;
}

} // namespace krv::video
