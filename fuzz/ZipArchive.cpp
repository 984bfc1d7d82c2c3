// Mounts the input as a zip archive from a memory file, then lists, finds and reads every entry.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/core/Logger.h"
#include "engine/io/MemoryFile.h"
#include "engine/io/ZipArchive.h"

using namespace krv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0x7FFFFFFF)
    {
        return 0;
    }
    // Broken archives are logged; the fuzzer needs no console output.
    core::CLogger::instance()->setMinLevel(core::LogUser);
    u8* copy = new u8[size == 0 ? 1 : size];
    std::memcpy(copy, data, size);
    io::IInputFile* file =
        new io::CMemoryFile(copy, static_cast<s32>(size), core::CStringW(u"fuzz.zip"), true);
    io::CVirtualFilesLoaderZip loader(nullptr);
    io::IVirtualFilesReader* reader = loader.createReader(file, nullptr);
    file->release();
    char buffer[4096];
    for (u32 i = 0; i < reader->getFileCount(); ++i)
    {
        const auto* entry = static_cast<const io::SZipEntry*>(reader->getFileEntry(i));
        reader->findFile(entry->lookupName);
        if (io::IInputFile* opened = reader->openFileByIndex(i))
        {
            while (opened->read(buffer, sizeof buffer) > 0)
            {
            }
            opened->release();
        }
    }
    reader->release();
    return 0;
}
