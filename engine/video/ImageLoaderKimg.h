#pragma once

#include "engine/video/ImageCodec.h"

namespace krv::video
{

// Reads the engine's ".kimg" container: a colour part and an optional alpha part, each raw, PNG
// or JPEG, followed by a 24-byte footer that gives the codecs, the colour part's size and the
// colour format of the result.
class CKimgImageDecoder : public IImageDecoder
{
public:
    bool isLoadableFileExtension(const core::CStringW& extension) const override;
    bool isLoadableFile(io::IInputFile* file) const override;
    CSoftwareImage* loadImage(io::IInputFile* file, const content::SContentKey& key) const override;
};

// Reads the engine's ".jpga" container: a 12-byte header, a JPEG colour image and a JPEG alpha
// image whose red channel becomes the alpha of the A8R8G8B8 result.
class CJpgaImageDecoder : public IImageDecoder
{
public:
    bool isLoadableFileExtension(const core::CStringW& extension) const override;
    bool isLoadableFile(io::IInputFile* file) const override;
    CSoftwareImage* loadImage(io::IInputFile* file, const content::SContentKey& key) const override;
};

} // namespace krv::video
