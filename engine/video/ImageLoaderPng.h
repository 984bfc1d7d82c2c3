#pragma once

#include "engine/video/ImageCodec.h"

struct png_struct_def;

namespace krv::video
{

// Reads PNG images: with an alpha channel (or a transparency chunk) as A8R8G8B8, else R8G8B8.
class CPngImageDecoder : public IImageDecoder
{
public:
    bool isLoadableFileExtension(const core::CStringW& extension) const override;
    bool isLoadableFile(io::IInputFile* file) const override;
    CSoftwareImage* loadImage(io::IInputFile* file, const content::SContentKey& key) const override;
};

namespace detail
{
// libpng's fatal-error callback of the reader and the writer: logs the message and returns
// control to the point the caller armed.
void onPngFatalError(png_struct_def* png, const char* message);
} // namespace detail

} // namespace krv::video
