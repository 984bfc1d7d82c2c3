// Feeds arbitrary bytes to the decoder the way the codec registry does: the content probe first,
// then loading from position 0, and reads every pixel of what comes out.
#include <cstddef>
#include <cstdint>

#include "engine/video/ImageLoaderKimg.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return krv::fuzz::fuzzImageDecoder<krv::video::CKimgImageDecoder>(data, size, u"image.kimg");
}
