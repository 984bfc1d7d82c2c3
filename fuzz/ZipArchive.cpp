// Mounts the input as a zip archive from a memory file, then lists, finds and reads every entry.
#include <cstddef>
#include <cstdint>

#include "engine/io/ZipArchive.h"
#include "fuzz/FuzzSupport.h"

using namespace krv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0x7FFFFFFF)
    {
        return 0;
    }
    fuzz::quietLogger();
    io::IInputFile* file = fuzz::ownedInputFile(data, size, u"fuzz.zip");
    io::CVirtualFilesLoaderZip loader(nullptr);
    io::IVirtualFilesReader* reader = loader.createReader(file, nullptr);
    file->release();
    fuzz::readEveryEntry(reader, &io::SZipEntry::lookupName);
    reader->release();
    return 0;
}
