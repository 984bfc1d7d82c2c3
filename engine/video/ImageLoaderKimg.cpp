#include "engine/video/ImageLoaderKimg.h"

#include <cstring>
#include <new>

#include "engine/core/ReferenceHolder.h"
#include "engine/io/FileSliceInputFile.h"
#include "engine/io/InputFile.h"
#include "engine/video/ImageLoaderJpeg.h"
#include "engine/video/ImageLoaderPng.h"
#include "engine/video/SoftwareImage.h"

namespace krv::video
{

namespace
{

// "KIMG" as a 32-bit value with "K" in the highest byte: the file ends in "G", "M", "I", "K".
constexpr u32 KIMG_TAG = 0x4B494D47u;
// The bytes "A", "G", "P", "J".
constexpr u32 JPGA_TAG = 0x4A504741u;
constexpr u32 JPGA_VERSION = 256;
constexpr s32 KIMG_FOOTER_SIZE = 24;
constexpr u16 KIMG_MAX_VERSION = 0x102;

enum EKimgCodec : u8
{
    EKC_NONE = 0,
    EKC_RAW = 1,
    EKC_PNG = 2,
    EKC_JPEG = 3,
};

u32 readU32(const u8* p)
{
    return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24);
}
u16 readU16(const u8* p)
{
    return static_cast<u16>(p[0] | (p[1] << 8));
}

// One part of a ".kimg" file in the given codec; raw parts are in the footer's format.
CSoftwareImage* readKimgPart(io::IInputFile* part, u8 codec, EColorFormat format,
                             const content::SContentKey& key)
{
    switch (codec)
    {
        case EKC_RAW:
        {
            u8 header[8];
            if (part->read(header, 8) != 8)
                return nullptr;
            const u32 width = readU32(header), height = readU32(header + 4);
            const core::CDimension2d size(static_cast<s32>(width), static_cast<s32>(height));
            // The size comes from the file: it must fit before anything is allocated.
            if (width > 0x7FFFFFFF || height > 0x7FFFFFFF || !CSoftwareImage::isSizeAllowed(format, size))
                return nullptr;
            CSoftwareImage* image = new (std::nothrow) CSoftwareImage(key, format, size);
            if (!image)
                return nullptr;
            if (image->getSize() == core::CDimension2d(0, 0) && (width || height))
            {
                image->release();
                return nullptr;
            }
            const s32 wanted = static_cast<s32>(image->getDataSize());
            const s32 got = wanted ? part->read(image->getData(), wanted) : 0;
            if (got < wanted)
            {
                // The bytes that came are kept; the missing ones are cleared rather than left
                // as whatever the memory held.
                const s32 kept = got < 0 ? 0 : got;
                std::memset(image->getData() + kept, 0, static_cast<std::size_t>(wanted - kept));
                logImageMessage(EILL_WARNING, "", part->getFileName() + " RAW data size mismatch!");
            }
            return image;
        }
        case EKC_PNG:
            return CPngImageDecoder().loadImage(part, key);
        case EKC_JPEG:
            return CJpegImageDecoder().loadImage(part, key);
        default:
            return nullptr;
    }
}

// The image in the format, converted when it has another; consumes the caller's reference.
CSoftwareImage* toFormat(CSoftwareImage* image, EColorFormat format, const content::SContentKey& key)
{
    if (!image || image->getColorFormat() == format)
        return image;
    CSoftwareImage* copy = new (std::nothrow) CSoftwareImage(key, format, image);
    image->release();
    return copy;
}

// Sets each pixel's alpha byte to the first byte in memory of the alpha image's pixel.
void mergeAlpha(CSoftwareImage* colour, const CSoftwareImage* alpha)
{
    const s32 w = colour->getSize().width, h = colour->getSize().height;
    for (s32 y = 0; y < h; ++y)
    {
        u8* c = colour->getData() + std::size_t(y) * colour->getPitch();
        const u8* a = alpha->getData() + std::size_t(y) * alpha->getPitch();
        for (s32 x = 0; x < w; ++x)
            c[4 * std::size_t(x) + 3] = a[std::size_t(x) * alpha->getBytesPerPixel()];
    }
}

bool sameSize(const CSoftwareImage* a, const CSoftwareImage* b)
{
    return a->getSize() == b->getSize() && a->getData() && b->getData();
}

} // namespace

bool CKimgImageDecoder::isLoadableFileExtension(const core::CStringW& extension) const
{
    return extension == u"kimg";
}

bool CKimgImageDecoder::isLoadableFile(io::IInputFile* file) const
{
    if (!file || file->getSize() < 4 || !file->seek(file->getSize() - 4))
        return false;
    u8 tag[4];
    return file->read(tag, 4) == 4 && readU32(tag) == KIMG_TAG;
}

CSoftwareImage* CKimgImageDecoder::loadImage(io::IInputFile* file, const content::SContentKey& key) const
{
    if (!file)
        return nullptr;
    const s32 fileSize = file->getSize();
    if (fileSize < KIMG_FOOTER_SIZE || !file->seek(fileSize - KIMG_FOOTER_SIZE))
        return nullptr;
    // The footer over its defaults: what a short read leaves out keeps the default.
    u8 footer[KIMG_FOOTER_SIZE] = {};
    footer[12] = EKC_RAW;
    footer[13] = EKC_RAW;
    footer[16] = ECF_A8R8G8B8;
    footer[18] = KIMG_MAX_VERSION & 0xFF;
    footer[19] = KIMG_MAX_VERSION >> 8;
    std::memcpy(footer + 20, "GMIK", 4);
    file->read(footer, KIMG_FOOTER_SIZE);

    const u16 version = readU16(footer + 18);
    const u16 formatCode = readU16(footer + 16);
    if (version > KIMG_MAX_VERSION || bitsPerPixelOfFormat(formatCode) == 0)
        return nullptr;
    const EColorFormat format = static_cast<EColorFormat>(formatCode);
    const u8 alphaCodec = footer[12], colourCodec = footer[13], flag = footer[14];
    // The colour part cannot reach into the footer.
    const s32 partsSize = fileSize - KIMG_FOOTER_SIZE;
    const u32 announced = readU32(footer + 8);
    const s32 colourSize = announced > u32(partsSize) ? partsSize : static_cast<s32>(announced);

    io::IInputFile* slice = io::createFileSliceInputFile(u"rgb.kimg", file, 0, colourSize);
    if (!slice)
        return nullptr;
    CSoftwareImage* colour = readKimgPart(slice, colourCodec, format, key);
    slice->release();
    if (!colour)
        return nullptr;

    if (alphaCodec != EKC_NONE &&
        (format == ECF_A1R5G5B5 || format == ECF_A4R4G4B4 || format == ECF_A8R8G8B8))
    {
        CSoftwareImage* alpha = nullptr;
        slice = io::createFileSliceInputFile(u"alpha.kimg", file, colourSize, partsSize - colourSize);
        if (slice)
        {
            alpha = readKimgPart(slice, alphaCodec, format, key);
            slice->release();
        }
        if (alpha)
        {
            colour = toFormat(colour, ECF_A8R8G8B8, key);
            // An alpha image of another size is not merged: its pixels would not line up.
            const EColorFormat af = alpha->getColorFormat();
            if (colour && sameSize(colour, alpha) && (af == ECF_R8G8B8 || af == ECF_A8R8G8B8))
                mergeAlpha(colour, alpha);
            alpha->release();
            if (!colour)
                return nullptr;
        }
    }

    CSoftwareImage* result = toFormat(colour, format, key);
    if (result)
        result->setContainerFlag(flag != 0);
    return result;
}

bool CJpgaImageDecoder::isLoadableFileExtension(const core::CStringW& extension) const
{
    return extension == u"jpga";
}

bool CJpgaImageDecoder::isLoadableFile(io::IInputFile* file) const
{
    u8 tag[4];
    return file && file->read(tag, 4) == 4 && readU32(tag) == JPGA_TAG;
}

CSoftwareImage* CJpgaImageDecoder::loadImage(io::IInputFile* file, const content::SContentKey& key) const
{
    if (!file)
        return nullptr;
    u8 header[12];
    if (file->read(header, 12) != 12 || readU32(header + 4) != JPGA_VERSION)
        return nullptr;
    const u32 alphaOffset = readU32(header + 8);
    const s32 fileSize = file->getSize();
    // Both parts must lie inside the file.
    if (alphaOffset < 12 || alphaOffset > u32(fileSize))
        return nullptr;
    const s32 split = static_cast<s32>(alphaOffset);

    const CJpegImageDecoder jpeg;
    CReferenceHolder<CSoftwareImage> colour;
    CReferenceHolder<CSoftwareImage> alpha;
    if (const CReferenceHolder<io::IInputFile> slice{
            io::createFileSliceInputFile(u"rgb.jpga", file, 12, split - 12)})
        colour.reset(jpeg.loadImage(slice.get(), content::SContentKey()));
    if (const CReferenceHolder<io::IInputFile> slice{
            io::createFileSliceInputFile(u"alpha.jpga", file, split, fileSize - split)})
        alpha.reset(jpeg.loadImage(slice.get(), content::SContentKey()));

    // Parts of different sizes would not line up: such a file is refused.
    if (!colour || !alpha || !sameSize(colour.get(), alpha.get()))
        return nullptr;
    CReferenceHolder<CSoftwareImage> result(new (std::nothrow)
                                                CSoftwareImage(key, ECF_A8R8G8B8, colour.get()));
    if (!result || !sameSize(result.get(), alpha.get()))
        return nullptr;
    mergeAlpha(result.get(), alpha.get());
    return result.detach();
}

} // namespace krv::video
