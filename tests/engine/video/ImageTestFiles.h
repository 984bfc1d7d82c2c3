#pragma once

// Small builders of image files for the tests: in-memory files, PNG and JPEG bytes, and the
// engine's .kimg and .jpga containers, which have no writer of their own.

#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/io/InputFile.h"
#include "engine/io/MemoryFile.h"
#include "engine/io/OutputFile.h"
#include "engine/video/ImageWriterJpeg.h"
#include "engine/video/ImageWriterPng.h"
#include "engine/video/SoftwareImage.h"
#include "tests/support/TestFiles.h"

namespace krv::test
{

using Bytes = std::vector<u8>;

// A growing output file over a byte vector.
class CBufferOutputFile : public io::IOutputFile
{
public:
    explicit CBufferOutputFile(const char16_t* name = u"out.bin") : m_name(name) {}
    s32 write(const void* buffer, s32 count) override
    {
        if (count <= 0)
            return 0;
        if (limit >= 0 && s32(bytes.size()) + count > limit)
            count = limit - s32(bytes.size());
        const u8* p = static_cast<const u8*>(buffer);
        bytes.insert(bytes.end(), p, p + count);
        return count;
    }
    bool seek(s32, bool) override { return false; }
    s32 getPos() const override { return s32(bytes.size()); }
    const core::CStringW& getFileName() const override { return m_name; }

    Bytes bytes;
    s32 limit = -1; // bytes accepted before writes come up short; -1 for no limit
private:
    core::CStringW m_name;
};

// A memory file owning a copy of the bytes; the caller holds its one reference.
inline io::IInputFile* memoryFile(const Bytes& bytes, const char16_t* name = u"image.bin")
{
    return memoryFileCopy(bytes.data(), bytes.size(), core::CStringW(name));
}

// An image filled by a function of (x, y) giving A8R8G8B8.
template <typename F>
video::CSoftwareImage* makeImage(video::EColorFormat format, s32 w, s32 h, F colourAt)
{
    auto* image = new video::CSoftwareImage(content::SContentKey(), format, core::CDimension2d(w, h));
    for (s32 y = 0; y < h; ++y)
        for (s32 x = 0; x < w; ++x)
            image->setPixel(x, y, core::CColor(u32(colourAt(x, y))));
    return image;
}

inline Bytes encodePng(video::CSoftwareImage* image)
{
    CBufferOutputFile out(u"out.png");
    video::CPngImageEncoder().writeImage(&out, image, 0);
    return out.bytes;
}

inline Bytes encodeJpeg(video::CSoftwareImage* image, u32 quality = 95)
{
    CBufferOutputFile out(u"out.jpg");
    video::CJpegImageEncoder().writeImage(&out, image, quality);
    return out.bytes;
}

// A PNG of any colour type and bit depth straight from libpng; rows hold packed samples.
inline Bytes rawPng(u32 width, u32 height, int bitDepth, int colorType, const std::vector<Bytes>& rows,
                    const std::vector<png_color>& palette = {}, const Bytes& transparency = {})
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length)
        {
            auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
            o->insert(o->end(), data, data + length);
        },
        [](png_structp) {});
    png_set_IHDR(png, info, width, height, bitDepth, colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (!transparency.empty())
        png_set_tRNS(png, info, transparency.data(), int(transparency.size()), nullptr);
    png_write_info(png, info);
    for (const Bytes& row : rows)
        png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

inline void putU32(Bytes& b, u32 v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(u8(v >> (8 * i)));
}
inline void putU16(Bytes& b, u16 v)
{
    b.push_back(u8(v));
    b.push_back(u8(v >> 8));
}

// A raw .kimg part: width, height, then the pixel bytes as given.
inline Bytes kimgRawPart(u32 width, u32 height, const Bytes& pixels)
{
    Bytes b;
    putU32(b, width);
    putU32(b, height);
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

struct SKimgFooter
{
    u8 colourCodec = 1;
    u8 alphaCodec = 0;
    u8 flag = 0;
    u16 format = 4;
    u16 version = 0x102;
    s64 colourSize = -1; // -1: the colour part's real size
};

// Colour part, alpha part, then the 24-byte footer.
inline Bytes buildKimg(const Bytes& colour, const Bytes& alpha, const SKimgFooter& footer)
{
    Bytes b = colour;
    b.insert(b.end(), alpha.begin(), alpha.end());
    for (int i = 0; i < 8; ++i)
        b.push_back(0);
    putU32(b, footer.colourSize < 0 ? u32(colour.size()) : u32(footer.colourSize));
    b.push_back(footer.alphaCodec);
    b.push_back(footer.colourCodec);
    b.push_back(footer.flag);
    b.push_back(0);
    putU16(b, footer.format);
    putU16(b, footer.version);
    for (char c : std::string("GMIK"))
        b.push_back(u8(c));
    return b;
}

// Tag, second word, alpha offset, colour JPEG, alpha JPEG.
inline Bytes buildJpga(const Bytes& colour, const Bytes& alpha, u32 secondWord = 256, s64 alphaOffset = -1)
{
    Bytes b;
    for (char c : std::string("AGPJ"))
        b.push_back(u8(c));
    putU32(b, secondWord);
    putU32(b, alphaOffset < 0 ? u32(12 + colour.size()) : u32(alphaOffset));
    b.insert(b.end(), colour.begin(), colour.end());
    b.insert(b.end(), alpha.begin(), alpha.end());
    return b;
}

// Holds one reference for the length of a test.
struct ImageRef
{
    explicit ImageRef(video::CSoftwareImage* i) : image(i) {}
    ~ImageRef()
    {
        if (image)
            image->release();
    }
    ImageRef(const ImageRef&) = delete;
    ImageRef& operator=(const ImageRef&) = delete;
    video::CSoftwareImage* operator->() const { return image; }
    video::CSoftwareImage* get() const { return image; }
    explicit operator bool() const { return image != nullptr; }
    video::CSoftwareImage* image;
};

} // namespace krv::test
