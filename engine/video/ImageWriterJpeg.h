#pragma once

#include "engine/video/ImageCodec.h"

namespace krv::video
{

// Writes baseline JPEG files from A1R5G5B5, R5G6B5, R8G8B8 and A8R8G8B8 images.
class CJpegImageEncoder : public IImageEncoder
{
public:
    bool isWriteableFileExtension(const core::CStringW& fileName) const override;
    // Quality 1 to 100; 0 means 75. The compressed stream must fit in the size of the
    // uncompressed RGB image, else nothing is written and the result is false.
    bool writeImage(io::IOutputFile* file, CSoftwareImage* image, u32 quality) const override;
};

} // namespace krv::video
