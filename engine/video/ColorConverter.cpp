/*
 * Converts runs of pixels from one colour format to another, with one function per supported pair
 * and a table that picks the function from two format codes. Pairs of equal formats copy bytes;
 * the others apply a rule pixel by pixel. A run has no pitch, so rows with padding must be
 * converted one at a time. Only the table-driven entry point checks for null pointers; with the
 * direct functions that is up to the caller.
 */
#include "engine/video/ColorConverter.h"

#include <cstring>

namespace krv::video
{

namespace
{

// Runs one per-pixel rule over count pixels of SourceBytes and TargetBytes each.
template <int SourceBytes, int TargetBytes, typename Rule>
void convertRun(const void* source, s32 count, void* target, Rule rule)
{
    const u8* s = static_cast<const u8*>(source);
    u8* t = static_cast<u8*>(target);
    for (s32 i = 0; i < count; ++i, s += SourceBytes, t += TargetBytes)
        rule(s, t);
}

void copyRun(const void* source, s32 count, void* target, s32 bytesPerPixel)
{
    // A negative count would turn into a huge size in the cast, so it must be stopped here.
    if (count > 0)
        std::memcpy(target, source,
                    static_cast<std::size_t>(count) * static_cast<std::size_t>(bytesPerPixel));
}

// Writes red, green, blue in memory order whatever the machine's byte order, and drops the alpha.
void storeRgb(u8* t, u32 argb)
{
    t[0] = static_cast<u8>(argb >> 16);
    t[1] = static_cast<u8>(argb >> 8);
    t[2] = static_cast<u8>(argb);
}

} // namespace

void convertA1R5G5B5toA1R5G5B5(const void* source, s32 count, void* target)
{
    copyRun(source, count, target, 2);
}

void convertA1R5G5B5toR5G6B5(const void* source, s32 count, void* target)
{
    convertRun<2, 2>(source, count, target,
                     [](const u8* s, u8* t)
                     {
                         const u16 c = loadU16(s);
                         // Red and green move up one bit together, which pushes out the alpha bit
                         // and leaves green's new lowest bit 0. White, 0x7FFF, becomes 0xFFDF.
                         storeU16(t, static_cast<u16>(((c & 0x7FE0) << 1) | (c & 0x1F)));
                     });
}

void convertA1R5G5B5toR8G8B8(const void* source, s32 count, void* target)
{
    // Plain shifts, no low-bit fill: the writers have always produced these bytes.
    convertRun<2, 3>(source, count, target,
                     [](const u8* s, u8* t)
                     {
                         const u16 c = loadU16(s);
                         // Full red, 31, becomes 248 here, where a1r5g5b5ToA8r8g8b8 would give
                         // 255.
                         t[0] = static_cast<u8>(((c >> 10) & 0x1F) << 3);
                         t[1] = static_cast<u8>(((c >> 5) & 0x1F) << 3);
                         t[2] = static_cast<u8>((c & 0x1F) << 3);
                     });
}

void convertA1R5G5B5toA8R8G8B8(const void* source, s32 count, void* target)
{
    // The low bits are filled from the top ones, so 31 becomes 255, and the alpha bit becomes 0 or
    // 255.
    convertRun<2, 4>(source, count, target,
                     [](const u8* s, u8* t) { storeU32(t, a1r5g5b5ToA8r8g8b8(loadU16(s))); });
}

void convertA4R4G4B4toA4R4G4B4(const void* source, s32 count, void* target)
{
    copyRun(source, count, target, 2);
}

void convertR5G6B5toA1R5G5B5(const void* source, s32 count, void* target)
{
    convertRun<2, 2>(source, count, target,
                     [](const u8* s, u8* t) { storeU16(t, r5g6b5ToA1r5g5b5(loadU16(s))); });
}

void convertR5G6B5toR5G6B5(const void* source, s32 count, void* target)
{
    copyRun(source, count, target, 2);
}

void convertR5G6B5toR8G8B8(const void* source, s32 count, void* target)
{
    // The helper leaves the low bits 0, so white, 0xFFFF, becomes the bytes 248, 252, 248.
    convertRun<2, 3>(source, count, target,
                     [](const u8* s, u8* t) { storeRgb(t, r5g6b5ToA8r8g8b8(loadU16(s))); });
}

void convertR5G6B5toA8R8G8B8(const void* source, s32 count, void* target)
{
    convertRun<2, 4>(source, count, target,
                     [](const u8* s, u8* t) { storeU32(t, r5g6b5ToA8r8g8b8(loadU16(s))); });
}

void convertR8G8B8toA1R5G5B5(const void* source, s32 count, void* target)
{
    // With no alpha in the source, each pixel is made opaque.
    convertRun<3, 2>(
        source, count, target,
        [](const u8* s, u8* t)
        { storeU16(t, static_cast<u16>(0x8000 | ((s[0] >> 3) << 10) | ((s[1] >> 3) << 5) | (s[2] >> 3))); });
}

void convertR8G8B8toR5G6B5(const void* source, s32 count, void* target)
{
    // Green keeps six bits, red and blue five: the bytes 255, 4, 8 become 0xF821.
    convertRun<3, 2>(
        source, count, target,
        [](const u8* s, u8* t)
        { storeU16(t, static_cast<u16>(((s[0] >> 3) << 11) | ((s[1] >> 2) << 5) | (s[2] >> 3))); });
}

void convertR8G8B8toR8G8B8(const void* source, s32 count, void* target)
{
    copyRun(source, count, target, 3);
}

void convertR8G8B8toA8R8G8B8(const void* source, s32 count, void* target)
{
    // Builds the value by shifts so red lands in bits 16 to 23 on either byte order: the bytes 16,
    // 32, 48 become 0xFF102030.
    convertRun<3, 4>(source, count, target,
                     [](const u8* s, u8* t)
                     { storeU32(t, 0xFF000000u | (u32(s[0]) << 16) | (u32(s[1]) << 8) | u32(s[2])); });
}

void convertA8R8G8B8toA1R5G5B5(const void* source, s32 count, void* target)
{
    // Alpha shrinks to one bit, set from 128 upwards.
    convertRun<4, 2>(source, count, target,
                     [](const u8* s, u8* t) { storeU16(t, a8r8g8b8ToA1r5g5b5(loadU32(s))); });
}

void convertA8R8G8B8toA4R4G4B4(const void* source, s32 count, void* target)
{
    // Each channel keeps its top four bits without rounding, so 0x80FF7F10 becomes 0x8F71.
    convertRun<4, 2>(source, count, target,
                     [](const u8* s, u8* t) { storeU16(t, a8r8g8b8ToA4r4g4b4(loadU32(s))); });
}

void convertA8R8G8B8toR5G6B5(const void* source, s32 count, void* target)
{
    // The alpha is lost, and a conversion back gives opaque pixels.
    convertRun<4, 2>(source, count, target,
                     [](const u8* s, u8* t) { storeU16(t, a8r8g8b8ToR5g6b5(loadU32(s))); });
}

void convertA8R8G8B8toR8G8B8(const void* source, s32 count, void* target)
{
    convertRun<4, 3>(source, count, target, [](const u8* s, u8* t) { storeRgb(t, loadU32(s)); });
}

void convertA8R8G8B8toA8R8G8B8(const void* source, s32 count, void* target)
{
    copyRun(source, count, target, 4);
}

// The table is indexed by the format values themselves, so its rows and columns must follow the
// order of EColorFormat. A new format needs a row, a column and a wider range check.
void convertColorFormat(const void* source, EColorFormat sourceFormat, s32 count, void* target,
                        EColorFormat targetFormat)
{
    using Converter = void (*)(const void*, s32, void*);
    // Rows: source format, columns: target format; null where there is no conversion.
    static const Converter table[5][5] = {
        {convertA1R5G5B5toA1R5G5B5, nullptr, convertA1R5G5B5toR5G6B5, convertA1R5G5B5toR8G8B8,
         convertA1R5G5B5toA8R8G8B8},
        {nullptr, convertA4R4G4B4toA4R4G4B4, nullptr, nullptr, nullptr},
        {convertR5G6B5toA1R5G5B5, nullptr, convertR5G6B5toR5G6B5, convertR5G6B5toR8G8B8,
         convertR5G6B5toA8R8G8B8},
        {convertR8G8B8toA1R5G5B5, nullptr, convertR8G8B8toR5G6B5, convertR8G8B8toR8G8B8,
         convertR8G8B8toA8R8G8B8},
        {convertA8R8G8B8toA1R5G5B5, convertA8R8G8B8toA4R4G4B4, convertA8R8G8B8toR5G6B5,
         convertA8R8G8B8toR8G8B8, convertA8R8G8B8toA8R8G8B8},
    };
    if (!source || !target || count <= 0)
        return;
    // The enum is stored as a plain s32 and can hold other codes, so both are checked before they
    // index the table.
    if (sourceFormat < 0 || sourceFormat > 4 || targetFormat < 0 || targetFormat > 4)
        return;
    // A null entry, such as A4R4G4B4 to anything but itself, ends here without writing.
    if (Converter c = table[sourceFormat][targetFormat])
        c(source, count, target);
}

} // namespace krv::video
