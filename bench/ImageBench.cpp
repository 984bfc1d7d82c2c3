// Decoding generated PNG and JPEG files through the engine's decoders beside libpng's and
// libjpeg's simplest memory APIs, and blitting and converting images beside a plain memcpy of
// the same bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <png.h>
#include <vector>

#include "engine/core/Logger.h"
#include "engine/io/MemoryFile.h"
#include "engine/video/ColorConverter.h"
#include "engine/video/ImageLoaderJpeg.h"
#include "engine/video/ImageLoaderPng.h"
#include "engine/video/ImageWriterJpeg.h"
#include "engine/video/ImageWriterPng.h"
#include "engine/video/SoftwareImage.h"
#include "tests/engine/video/ImageTestFiles.h"

using namespace krv;
using namespace krv::video;

namespace
{

// Each image has 512 x 512 = 262,144 pixels, which is 1,048,576 bytes at four bytes a pixel.
constexpr s32 SIZE = 512;

// A picture with smooth areas and some texture, like game art.
CSoftwareImage* makePicture(EColorFormat format)
{
    auto* image = new CSoftwareImage(content::SContentKey(), format, core::CDimension2d(SIZE, SIZE));
    // The noise starts from the same value on each call, so every format gets the same picture.
    u32 noise = 12345;
    for (s32 y = 0; y < SIZE; ++y)
        for (s32 x = 0; x < SIZE; ++x)
        {
            noise = noise * 1103515245u + 12345u;
            // Takes four of the generator's upper bits, a disturbance from 0 to 15 that keeps the
            // picture from compressing too easily.
            const u32 n = (noise >> 24) & 0x0F;
            // The mask makes alpha wrap, so the picture runs through all degrees of transparency
            // many times: x = 100, y = 50 and n = 3 give 625 + 3 = 628, which becomes 116.
            const u32 alpha = (x * y / 8 + n) & 0xFF;
            image->setPixel(
                x, y, core::CColor(alpha, (x / 2 + n) & 0xFF, (y / 2 + n) & 0xFF, ((x + y) / 4) & 0xFF));
        }
    return image;
}

// Encodes the picture once into three files in memory, so that the engine and the reference
// library decode exactly the same bytes and no disk access is measured.
struct SFiles
{
    SFiles()
    {
        core::CLogger::instance()->setMinLevel(core::LogUser);
        CSoftwareImage* rgba = makePicture(ECF_A8R8G8B8);
        CSoftwareImage* rgb = makePicture(ECF_R8G8B8);
        test::CBufferOutputFile a(u"bench.bin"), b(u"bench.bin"), c(u"bench.bin");
        CPngImageEncoder().writeImage(&a, rgba, 0);
        CPngImageEncoder().writeImage(&b, rgb, 0);
        CJpegImageEncoder().writeImage(&c, rgb, 85);
        // The bytes are copied out because the output files are local to this constructor.
        pngRgba = a.bytes;
        pngRgb = b.bytes;
        jpeg = c.bytes;
        rgba->release();
        rgb->release();
    }
    std::vector<u8> pngRgba, pngRgb, jpeg;
};

const SFiles& files()
{
    // Built on first use. The callers fetch it before their timed loop, so encoding is not
    // measured.
    static const SFiles f;
    return f;
}

void decodeEngine(benchmark::State& state, const std::vector<u8>& bytes, const IImageDecoder& decoder)
{
    for (auto _ : state)
    {
        // A new file object for each pass starts reading at the beginning again; its small cost is
        // part of the measured time, as is allocating the decoded image.
        io::CMemoryFile* file = new io::CMemoryFile(
            const_cast<u8*>(bytes.data()), static_cast<s32>(bytes.size()), core::CStringW(u"bench"), false);
        CSoftwareImage* image = decoder.loadImage(file, content::SContentKey());
        benchmark::DoNotOptimize(image->getData());
        image->release();
        static_cast<io::IInputFile*>(file)->release();
    }
    // Counts four bytes per pixel whatever the file's format, as the libpng and libjpeg runs do,
    // so that the rates can be compared directly.
    state.SetBytesProcessed(state.iterations() * SIZE * SIZE * 4);
}

void decodeLibpng(benchmark::State& state, const std::vector<u8>& bytes, png_uint_32 format)
{
    // Allocated once outside the loop and large enough for the four-byte format; the three-byte
    // one leaves the rest unused.
    std::vector<u8> out(SIZE * SIZE * 4);
    for (auto _ : state)
    {
        png_image image;
        // libpng's simplified interface requires a cleared structure with its version set before
        // reading begins.
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, bytes.data(), bytes.size());
        // Reading the header fills in the file's own format, so the wanted one is set after it and
        // before the finish call, which converts to it.
        image.format = format;
        // A row stride of 0 means tightly packed rows. This call also frees what libpng allocated
        // for the image.
        png_image_finish_read(&image, nullptr, out.data(), 0, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * SIZE * SIZE * 4);
}

void BM_PngRgbaEngine(benchmark::State& state)
{
    decodeEngine(state, files().pngRgba, CPngImageDecoder());
}
void BM_PngRgbaLibpng(benchmark::State& state)
{
    // Blue, green, red, alpha is the byte order of an A8R8G8B8 pixel in little-endian memory.
    decodeLibpng(state, files().pngRgba, PNG_FORMAT_BGRA);
}
void BM_PngRgbEngine(benchmark::State& state)
{
    decodeEngine(state, files().pngRgb, CPngImageDecoder());
}
void BM_PngRgbLibpng(benchmark::State& state)
{
    decodeLibpng(state, files().pngRgb, PNG_FORMAT_RGB);
}
void BM_JpegEngine(benchmark::State& state)
{
    decodeEngine(state, files().jpeg, CJpegImageDecoder());
}

void BM_JpegLibjpeg(benchmark::State& state)
{
    const std::vector<u8>& bytes = files().jpeg;
    std::vector<u8> out(SIZE * SIZE * 3);
    for (auto _ : state)
    {
        jpeg_decompress_struct cinfo;
        jpeg_error_mgr err;
        // The error handler must be in place before the decompressor is created, since creation
        // can already report errors. The standard handler ends the process on a fatal error.
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, bytes.data(), bytes.size());
        jpeg_read_header(&cinfo, TRUE);
        // Reading the header sets a default output colour space, so the choice comes after it, and
        // before decompression starts, which fixes it.
        cinfo.out_color_space = JCS_RGB;
        jpeg_start_decompress(&cinfo);
        while (cinfo.output_scanline < cinfo.output_height)
        {
            JSAMPROW row = out.data() + std::size_t(cinfo.output_scanline) * cinfo.output_width * 3;
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * SIZE * SIZE * 4);
}

// Images shared by the blit and conversion runs. a8 is only read and a8Target, a1 and r5 only
// written, while rgb is the source of one run and the target of another. a1 and r5 need no
// picture, as they are overwritten.
struct SImages
{
    SImages()
        : a8(makePicture(ECF_A8R8G8B8)), a8Target(makePicture(ECF_A8R8G8B8)), rgb(makePicture(ECF_R8G8B8)),
          a1(new CSoftwareImage(content::SContentKey(), ECF_A1R5G5B5, core::CDimension2d(SIZE, SIZE))),
          r5(new CSoftwareImage(content::SContentKey(), ECF_R5G6B5, core::CDimension2d(SIZE, SIZE)))
    {
    }
    CSoftwareImage *a8, *a8Target, *rgb, *a1, *r5;
};

SImages& images()
{
    static SImages i;
    return i;
}

// Each benchmark reports the bytes of the source image it reads.
void BM_BlitCopyA8R8G8B8(benchmark::State& state)
{
    // Fetched before the loop, so that building the images on first use is not timed.
    SImages& im = images();
    for (auto _ : state)
        benchmark::DoNotOptimize(blit(EBO_COPY, im.a8Target, nullptr, nullptr, im.a8, nullptr, 0));
    state.SetBytesProcessed(state.iterations() * im.a8->getDataSize());
}

void BM_BlitAlphaA8R8G8B8(benchmark::State& state)
{
    // The target is not reset between passes, so each pass blends onto the result of the one
    // before.
    SImages& im = images();
    for (auto _ : state)
        benchmark::DoNotOptimize(blit(EBO_COPY_ALPHA, im.a8Target, nullptr, nullptr, im.a8, nullptr, 0));
    state.SetBytesProcessed(state.iterations() * im.a8->getDataSize());
}

void BM_BlitTintedAlphaA8R8G8B8(benchmark::State& state)
{
    SImages& im = images();
    // The tint is neither white nor opaque: alpha 0xC0, green 0x80 and blue 0x40 all have to be
    // multiplied in.
    for (auto _ : state)
        benchmark::DoNotOptimize(
            blit(EBO_COPY_ALPHA_COLOR, im.a8Target, nullptr, nullptr, im.a8, nullptr, 0xC0FF8040));
    state.SetBytesProcessed(state.iterations() * im.a8->getDataSize());
}

void BM_BlitFillBlendA8R8G8B8(benchmark::State& state)
{
    SImages& im = images();
    // A fill has no source image to take its area from, so the rectangle names the whole target.
    const core::CRect<s32> all(0, 0, SIZE, SIZE);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            blit(EBO_FILL_BLEND, im.a8Target, nullptr, nullptr, nullptr, &all, 0x80FF8040));
    // No source is read here; a8 has the size and format of the target, so its data size equals
    // the bytes filled.
    state.SetBytesProcessed(state.iterations() * im.a8->getDataSize());
}

void BM_BlitR8G8B8toA8R8G8B8(benchmark::State& state)
{
    SImages& im = images();
    for (auto _ : state)
        benchmark::DoNotOptimize(blit(EBO_COPY, im.a8Target, nullptr, nullptr, im.rgb, nullptr, 0));
    state.SetBytesProcessed(state.iterations() * im.rgb->getDataSize());
}

void BM_BlitA8R8G8B8toA1R5G5B5(benchmark::State& state)
{
    SImages& im = images();
    for (auto _ : state)
        benchmark::DoNotOptimize(blit(EBO_COPY, im.a1, nullptr, nullptr, im.a8, nullptr, 0));
    state.SetBytesProcessed(state.iterations() * im.a8->getDataSize());
}

void BM_ConvertA8R8G8B8toR5G6B5(benchmark::State& state)
{
    SImages& im = images();
    for (auto _ : state)
    {
        // Takes a count of pixels, not rows, and so treats the image as one run. This relies on
        // rows that follow each other without padding.
        convertColorFormat(im.a8->getData(), ECF_A8R8G8B8, SIZE * SIZE, im.r5->getData(), ECF_R5G6B5);
        // The result is only written through a pointer, so this makes the compiler treat the
        // memory as used and keep the writes.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * im.a8->getDataSize());
}

void BM_ConvertA8R8G8B8toR8G8B8(benchmark::State& state)
{
    SImages& im = images();
    for (auto _ : state)
    {
        convertColorFormat(im.a8->getData(), ECF_A8R8G8B8, SIZE * SIZE, im.rgb->getData(), ECF_R8G8B8);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * im.a8->getDataSize());
}

void BM_CopyToScalingHalf(benchmark::State& state)
{
    SImages& im = images();
    // Evaluated from left to right this is 256 * 512 / 2 * 4 = 262,144 bytes, a 256 x 256 image of
    // four bytes a pixel.
    std::vector<u8> out(SIZE / 2 * SIZE / 2 * 4);
    for (auto _ : state)
    {
        im.a8->copyToScaling(out.data(), SIZE / 2, SIZE / 2, ECF_A8R8G8B8);
        benchmark::ClobberMemory();
    }
    // Counts the bytes written, a quarter of those in the source image.
    state.SetBytesProcessed(state.iterations() * out.size());
}

// The upper bound for the others: the same bytes moved with no format or blending work.
void BM_MemcpyA8R8G8B8(benchmark::State& state)
{
    SImages& im = images();
    for (auto _ : state)
    {
        std::memcpy(im.a8Target->getData(), im.a8->getData(), im.a8->getDataSize());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * im.a8->getDataSize());
}

} // namespace

BENCHMARK(BM_PngRgbaEngine);
BENCHMARK(BM_PngRgbaLibpng);
BENCHMARK(BM_PngRgbEngine);
BENCHMARK(BM_PngRgbLibpng);
BENCHMARK(BM_JpegEngine);
BENCHMARK(BM_JpegLibjpeg);
// Benchmarks run in the order they are registered, so the memcpy rate is printed just above the
// blits and conversions measured against it.
BENCHMARK(BM_MemcpyA8R8G8B8);
BENCHMARK(BM_BlitCopyA8R8G8B8);
BENCHMARK(BM_BlitAlphaA8R8G8B8);
BENCHMARK(BM_BlitTintedAlphaA8R8G8B8);
BENCHMARK(BM_BlitFillBlendA8R8G8B8);
BENCHMARK(BM_BlitR8G8B8toA8R8G8B8);
BENCHMARK(BM_BlitA8R8G8B8toA1R5G5B5);
BENCHMARK(BM_ConvertA8R8G8B8toR5G6B5);
BENCHMARK(BM_ConvertA8R8G8B8toR8G8B8);
BENCHMARK(BM_CopyToScalingHalf);
