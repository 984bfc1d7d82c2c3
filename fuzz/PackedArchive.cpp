// Mounts the input as a packed archive from a memory file, without a key and with the key the
// seeds were scrambled with, then lists, finds and reads every entry.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/core/Logger.h"
#include "engine/io/MemoryFile.h"
#include "engine/io/PackedArchive.h"

using namespace krv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0x7FFFFFFF)
    {
        return 0;
    }
    core::CLogger::instance()->setMinLevel(core::LogUser);
    u8* copy = new u8[size == 0 ? 1 : size];
    std::memcpy(copy, data, size);
    io::IInputFile* file =
        new io::CMemoryFile(copy, static_cast<s32>(size), core::CStringW(u"fuzz.kca"), true);
    io::CVirtualFilesLoaderKca loader(nullptr);
    char buffer[4096];
    for (const char* key : {static_cast<const char*>(nullptr), "fuzz key"})
    {
        io::IVirtualFilesReader* reader = loader.createReader(file, key);
        for (u32 i = 0; i < reader->getFileCount(); ++i)
        {
            const auto* entry = static_cast<const io::SKcaEntry*>(reader->getFileEntry(i));
            reader->findFile(entry->name);
            if (io::IInputFile* opened = reader->openFileByIndex(i))
            {
                while (opened->read(buffer, sizeof buffer) > 0)
                {
                }
                opened->release();
            }
        }
        reader->release();
    }
    file->release();
    return 0;
}
