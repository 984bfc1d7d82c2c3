// Mounts the input as a packed archive from a memory file, without a key and with the key the
// seeds were scrambled with, then lists, finds and reads every entry.
#include <cstddef>
#include <cstdint>

#include "engine/io/PackedArchive.h"
#include "fuzz/FuzzSupport.h"

using namespace krv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0x7FFFFFFF)
    {
        return 0;
    }
    fuzz::quietLogger();
    io::IInputFile* file = fuzz::ownedInputFile(data, size, u"fuzz.kca");
    io::CVirtualFilesLoaderKca loader(nullptr);
    for (const char* key : {static_cast<const char*>(nullptr), "fuzz key"})
    {
        io::IVirtualFilesReader* reader = loader.createReader(file, key);
        fuzz::readEveryEntry(reader, &io::SKcaEntry::name);
        reader->release();
    }
    file->release();
    return 0;
}
