/*
 * Encodes an image as an 8-bit PNG. writeImage converts the pixels into a tightly packed buffer,
 * with or without alpha, and points rows at its lines; encode then lets libpng compress them, and
 * the bytes leave through writeToFile. A fatal error, in libpng or in a write, jumps back to
 * encode through onPngFatalError, and writeImage releases everything afterwards.
 */
#include "engine/video/ImageWriterPng.h"

#include <png.h>

#include <csetjmp>
#include <new>

#include "engine/io/OutputFile.h"
#include "engine/io/Path.h"
#include "engine/video/ColorConverter.h"
#include "engine/video/ImageLoaderPng.h"
#include "engine/video/SoftwareImage.h"

namespace krv::video
{

namespace
{

// Lives in writeImage, outside the function that calls setjmp, so its pointers can still be freed
// after a jump.
struct SPngWriteState
{
    io::IOutputFile* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_bytep* rows = nullptr;
    u8* pixels = nullptr;
    s32 width = 0;
    s32 height = 0;
    bool alpha = false;
};

// png_error does not return, so a short write abandons the encoding; bytes written before it stay
// in the file.
void writeToFile(png_structp png, png_bytep data, png_size_t length)
{
    io::IOutputFile* file = static_cast<io::IOutputFile*>(png_get_io_ptr(png));
    if (length > 0x7FFFFFFF || file->write(data, static_cast<s32>(length)) != static_cast<s32>(length))
        png_error(png, "Write Error");
}

// The engine's files need no flushing; libpng's own flush would take the file for a C stream.
void flushFile(png_structp) {}

bool encode(SPngWriteState& state)
{
    if (setjmp(png_jmpbuf(state.png)))
        return false;
    png_set_write_fn(state.png, state.file, writeToFile, flushFile);
    png_set_IHDR(state.png, state.info, static_cast<png_uint_32>(state.width),
                 static_cast<png_uint_32>(state.height), 8,
                 state.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // libpng keeps only the pointers here, so rows and pixels must stay allocated until
    // png_write_png is done.
    png_set_rows(state.png, state.info, state.rows);
    // Writes header, pixels and end in one call. Rows with alpha are A8R8G8B8, blue first in
    // memory, and are swapped to PNG's red-first order; the 3-byte rows already have it.
    png_write_png(state.png, state.info, state.alpha ? PNG_TRANSFORM_BGR : PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

} // namespace

bool CPngImageEncoder::isWriteableFileExtension(const core::CStringW& fileName) const
{
    return equalsIgnoreAsciiCase(io::getFileExtension(fileName), "png");
}

bool CPngImageEncoder::writeImage(io::IOutputFile* file, CSoftwareImage* image, u32 quality) const
{
    if (!file || !image || !image->getData())
        return false;
    const EColorFormat format = image->getColorFormat();
    if (format != ECF_A1R5G5B5 && format != ECF_A8R8G8B8 && format != ECF_R5G6B5 && format != ECF_R8G8B8)
        return false;

    SPngWriteState state;
    state.file = file;
    state.width = image->getSize().width;
    state.height = image->getSize().height;
    state.alpha = format == ECF_A1R5G5B5 || format == ECF_A8R8G8B8;
    state.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, detail::onPngFatalError, nullptr);
    if (!state.png)
    {
        logImageMessage(EILL_ERROR, "Internal PNG create write struct failure: ", file->getFileName());
        return false;
    }
    state.info = png_create_info_struct(state.png);
    if (!state.info)
    {
        logImageMessage(EILL_ERROR, "Internal PNG create info struct failure: ", file->getFileName());
        png_destroy_write_struct(&state.png, nullptr);
        return false;
    }

    // The buffer has no padding: 5 pixels take 20 bytes with alpha and 15 without, whatever the
    // pitch of the source image.
    const u32 rowBytes = static_cast<u32>(state.width) * (state.alpha ? 4 : 3);
    const std::size_t bytes = std::size_t(rowBytes) * static_cast<u32>(state.height);
    state.pixels = new (std::nothrow) u8[bytes ? bytes : 1];
    if (!state.pixels)
        logImageMessage(EILL_ERROR, "Internal PNG create image failure: ", file->getFileName());
    else
    {
        state.rows = new (std::nothrow) png_bytep[state.height ? state.height : 1];
        if (!state.rows)
            logImageMessage(EILL_ERROR, "Internal PNG create row pointers failure: ", file->getFileName());
    }
    bool ok = false;
    if (state.pixels && state.rows)
    {
        const u8* source = image->getData();
        for (s32 y = 0; y < state.height; ++y)
        {
            u8* row = state.pixels + std::size_t(y) * rowBytes;
            state.rows[y] = row;
            const u8* in = source + std::size_t(y) * image->getPitch();
            // A1R5G5B5 is widened to A8R8G8B8 so that its alpha bit is kept; R5G6B5 has none and
            // becomes R8G8B8. Each target must agree with state.alpha, from which rowBytes was
            // derived.
            if (format == ECF_A1R5G5B5)
                convertA1R5G5B5toA8R8G8B8(in, state.width, row);
            else if (format == ECF_A8R8G8B8)
                convertA8R8G8B8toA8R8G8B8(in, state.width, row);
            else if (format == ECF_R5G6B5)
                convertR5G6B5toR8G8B8(in, state.width, row);
            else
                convertR8G8B8toR8G8B8(in, state.width, row);
        }
        ok = encode(state);
    }
    // Reached after a failed allocation too; delete[] accepts the pointers that are still null.
    png_destroy_write_struct(&state.png, &state.info);
    delete[] state.rows;
    delete[] state.pixels;
    return ok;
}

} // namespace krv::video
