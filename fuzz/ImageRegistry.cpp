// Feeds arbitrary bytes to the image codec registry the way the image content processor does, so
// every decoder sees them through the registry's choice: by the name's extension first, then by
// probing. The extension is picked from the input's size, so the fuzzer reaches each first pass
// and the probe-only path with the same bytes. Every pixel of what comes out is read.
#include <cstddef>
#include <cstdint>

#include "engine/content/CodecRegistry.h"
#include "engine/core/EngineServices.h"
#include "engine/core/Logger.h"
#include "engine/io/MemoryFile.h"
#include "engine/video/SoftwareImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace krv;
    static const bool quiet = []
    {
        core::CLogger::instance()->setMinLevel(core::LogUser);
        return true;
    }();
    (void)quiet;
    if (size > 0x7FFFFFFF)
        return 0;
    static const char16_t* const names[] = {u"image", u"image.png", u"image.JPG", u"image.kimg",
                                            u"image.jpga"};
    io::CMemoryFile* file = new io::CMemoryFile(const_cast<uint8_t*>(data), static_cast<s32>(size),
                                                core::CStringW(names[size % 5]), false);
    const CImageCodecRegistry* registry = CEngineServices::instance().getImageCodecRegistry();
    if (video::CSoftwareImage* image = registry->loadImage(file, nullptr, content::SContentKey(), nullptr))
    {
        u32 sum = 0;
        for (s32 y = 0; y < image->getSize().height; ++y)
            for (s32 x = 0; x < image->getSize().width; ++x)
                sum += image->getPixel(x, y).color;
        volatile u32 sink = sum;
        (void)sink;
        image->release();
    }
    static_cast<io::IInputFile*>(file)->release();
    return 0;
}
