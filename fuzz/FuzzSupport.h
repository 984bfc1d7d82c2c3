#pragma once

// What several fuzz targets share: the input as an engine memory file or as several files, a quiet
// logger, a check that stops the run, reading every pixel of a decoded image or every frame of
// decoded sound, and reading every entry of a mounted archive.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/audio/SoundData.h"
#include "engine/audio/SoundLoader.h"
#include "engine/core/Logger.h"
#include "engine/io/ArchiveLoader.h"
#include "engine/io/MemoryFile.h"
#include "engine/video/SoftwareImage.h"

namespace krv::fuzz
{

// The fuzzer's bytes as a memory file the caller holds its one reference to. The file does not own
// the bytes and is only read, so they are not copied.
inline io::CMemoryFile* inputFile(const uint8_t* data, size_t size, const char16_t* name = u"")
{
    return new io::CMemoryFile(const_cast<uint8_t*>(data), static_cast<s32>(size), core::CStringW(name),
                               false);
}

// A memory file that owns a copy of the fuzzer's bytes, for readers that keep the file past the
// call or hand parts of it out.
inline io::CMemoryFile* ownedInputFile(const uint8_t* data, size_t size, const char16_t* name)
{
    u8* copy = new u8[size == 0 ? 1 : size];
    std::memcpy(copy, data, size);
    return new io::CMemoryFile(copy, static_cast<s32>(size), core::CStringW(name), true);
}

// The input cut at each line "#FILE#" into at most `most` files, the last taking all the rest.
inline std::vector<std::string> splitFiles(const uint8_t* data, size_t size, size_t most)
{
    static const std::string separator("\n#FILE#\n");
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> files;
    std::size_t begin = 0;
    while (files.size() + 1 < most)
    {
        const std::size_t end = input.find(separator, begin);
        if (end == std::string::npos)
            break;
        files.push_back(input.substr(begin, end - begin));
        begin = end + separator.size();
    }
    files.push_back(input.substr(begin));
    return files;
}

// Damaged input is the normal case in fuzzing; the warnings it logs would only flood the output.
inline void quietLogger(s32 minLevel = core::LogUser)
{
    core::CLogger::instance()->setMinLevel(minLevel);
}

// Ends the run when a property the target checks does not hold, so that the fuzzer keeps the input.
inline void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Reads pixels of a decoded image across its whole extent, the last row and column included, so
// a wrong size or a short buffer shows, then releases it. At most about 256 x 256 pixels are
// read: small inputs may decode to huge images, and reading all of them would leave the fuzzer
// a few runs a second. What the decoder accepts stays as it is.
inline void touchPixels(video::CSoftwareImage* image)
{
    if (image == nullptr)
        return;
    const s32 width = image->getSize().width;
    const s32 height = image->getSize().height;
    const s32 stepX = width > 256 ? width / 256 : 1;
    const s32 stepY = height > 256 ? height / 256 : 1;
    // The next position after at: a step on, but never past the last one, which is always read.
    const auto next = [](s32 at, s32 step, s32 size)
    { return at == size - 1 ? size : std::min(at + step, size - 1); };
    u32 sum = 0;
    for (s32 y = 0; y < height; y = next(y, stepY, height))
        for (s32 x = 0; x < width; x = next(x, stepX, width))
            sum += image->getPixel(x, y).color;
    volatile u32 sink = sum;
    (void)sink;
    image->release();
}

// Feeds the bytes to one decoder the way the codec registry does: the content probe first, then
// loading from position 0, and reads every pixel of what comes out.
template <typename Decoder>
int fuzzImageDecoder(const uint8_t* data, size_t size, const char16_t* name)
{
    quietLogger();
    if (size > 0x7FFFFFFF)
        return 0;
    io::CMemoryFile* file = inputFile(data, size, name);
    const Decoder decoder;
    decoder.isLoadableFile(file);
    file->seek(0);
    touchPixels(decoder.loadImage(file, content::SContentKey()));
    static_cast<io::IInputFile*>(file)->release();
    return 0;
}

// Reads every frame of decoded sound in uneven steps, rewinds and reads again, so a wrong frame
// size or count shows, then releases it.
inline void touchFrames(sound::ISoundData* sound)
{
    if (sound == nullptr)
        return;
    // Room for the largest step in the largest frame (4 bytes), so a wrong size shows as an overflow.
    static u8 buffer[4 * 1500];
    s32 steps = 0;
    for (int pass = 0; pass < 2; ++pass)
    {
        s32 step = 1;
        // Enough steps to cover the small inputs fuzzing makes; long streams are not read through.
        while (steps++ < 4096)
        {
            const s32 got = sound->read(buffer, step);
            if (got < 0 || got > step)
                __builtin_trap();
            if (got == 0)
                break;
            step = step * 3 % 1499 + 1;
        }
        sound->rewind();
    }
    sound->release();
}

// Feeds the bytes to one sound loader the way the sound decoder registry does: the probe first,
// then opening from position 0, and reads every frame of what comes out.
template <typename Loader>
int fuzzSoundLoader(const uint8_t* data, size_t size, const char16_t* name)
{
    quietLogger();
    if (size > 0x7FFFFFFF)
        return 0;
    io::CMemoryFile* file = inputFile(data, size, name);
    Loader* loader = new Loader();
    loader->probe(file);
    file->seek(0);
    touchFrames(loader->open(file, content::SContentKey()));
    loader->release();
    static_cast<io::IInputFile*>(file)->release();
    return 0;
}

// Lists, finds and reads to its end every entry of a mounted archive; `name` is the entry's member
// that findFile looks up.
template <typename Entry>
void readEveryEntry(io::IVirtualFilesReader* reader, core::CStringW Entry::*name)
{
    char buffer[4096];
    for (u32 i = 0; i < reader->getFileCount(); ++i)
    {
        const auto* entry = static_cast<const Entry*>(reader->getFileEntry(i));
        reader->findFile(entry->*name);
        if (io::IInputFile* opened = reader->openFileByIndex(i))
        {
            while (opened->read(buffer, sizeof buffer) > 0)
            {
            }
            opened->release();
        }
    }
}

} // namespace krv::fuzz
