// Feeds arbitrary bytes to the decoder the way the codec registry does: the content probe first,
// then loading from position 0, and reads every pixel of what comes out.
#include <cstddef>
#include <cstdint>

#include "engine/core/Logger.h"
#include "engine/io/MemoryFile.h"
#include "engine/video/ImageLoaderKimg.h"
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
    io::CMemoryFile* file = new io::CMemoryFile(const_cast<uint8_t*>(data), static_cast<s32>(size),
                                                core::CStringW(u"image.kimg"), false);
    const video::CKimgImageDecoder decoder;
    decoder.isLoadableFile(file);
    file->seek(0);
    if (video::CSoftwareImage* image = decoder.loadImage(file, content::SContentKey()))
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
