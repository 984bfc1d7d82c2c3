#pragma once

#include "engine/video/ImageCodec.h"

namespace krv::video
{

// Reads JPEG images as R8G8B8. Probing recognises any file that starts with the start-of-image
// marker; the extensions are "jpg" and "jpeg".
class CJpegImageDecoder : public IImageDecoder
{
public:
    bool isLoadableFileExtension(const core::CStringW& extension) const override;
    bool isLoadableFile(io::IInputFile* file) const override;
    CSoftwareImage* loadImage(io::IInputFile* file, const content::SContentKey& key) const override;
};

} // namespace krv::video
