// Feeds arbitrary bytes to the image codec registry the way the image content processor does, so
// every decoder sees them through the registry's choice: by the name's extension first, then by
// probing. The extension is picked from the input's size, so the fuzzer reaches each first pass
// and the probe-only path with the same bytes. Every pixel of what comes out is read.
#include <cstddef>
#include <cstdint>

#include "engine/core/EngineServices.h"
#include "engine/video/ImageCodecRegistry.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace krv;
    fuzz::quietLogger();
    if (size > 0x7FFFFFFF)
        return 0;
    static const char16_t* const names[] = {u"image", u"image.png", u"image.JPG", u"image.kimg",
                                            u"image.jpga"};
    io::CMemoryFile* file = fuzz::inputFile(data, size, names[size % 5]);
    const CImageCodecRegistry* registry = CEngineServices::instance().getImageCodecRegistry();
    fuzz::touchPixels(registry->loadImage(file, nullptr, content::SContentKey(), nullptr));
    static_cast<io::IInputFile*>(file)->release();
    return 0;
}
