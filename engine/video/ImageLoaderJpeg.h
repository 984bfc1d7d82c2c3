#pragma once

#include "engine/video/ImageCodec.h"

namespace krv::video
{

// Reads JPEG images as R8G8B8. Probing recognises JFIF files only; other JPEG files are loaded by
// their "jpg" extension.
class CJpegImageDecoder : public IImageDecoder
{
public:
    bool isLoadableFileExtension(const core::CStringW& extension) const override;
    bool isLoadableFile(io::IInputFile* file) const override;
    CSoftwareImage* loadImage(io::IInputFile* file, const content::SContentKey& key) const override;
};

} // namespace krv::video
