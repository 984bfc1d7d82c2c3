#pragma once

#include "engine/video/ImageCodec.h"

namespace krv::video
{

// Writes PNG files: RGB with alpha for A1R5G5B5 and A8R8G8B8 images, RGB for R5G6B5 and R8G8B8.
// A4R4G4B4 images have no PNG form and are refused.
class CPngImageEncoder : public IImageEncoder
{
public:
    bool isWriteableFileExtension(const core::CStringW& fileName) const override;
    // The quality is ignored.
    bool writeImage(io::IOutputFile* file, CSoftwareImage* image, u32 quality) const override;
};

} // namespace krv::video
