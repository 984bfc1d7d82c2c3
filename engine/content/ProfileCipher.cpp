/*
 * Copies files in pieces of 4096 bytes, XORing them with a repeating key and storing a CRC-32
 * behind them when a key is set. Both directions carry the key position and the running CRC from
 * piece to piece, so the piece size has no effect on the result. The CRC covers the plain bytes:
 * writing takes it before the XOR, reading after it.
 */
#include "engine/content/ProfileCipher.h"

#include <array>

#include "engine/io/InputFile.h"
#include "engine/io/OutputFile.h"

namespace krv
{

namespace
{

// Profiles are processed in pieces of this size.
constexpr s32 kChunkSize = 4096;
// The stored checksum after the enciphered document.
constexpr s32 kCrcSize = 4;

const std::array<u32, 256>& crcTable()
{
    // Built on the first call; the language runs the initialiser of a local static once, even when
    // several threads arrive together.
    static const std::array<u32, 256> table = []
    {
        std::array<u32, 256> entries{};
        for (u32 n = 0; n < 256; ++n)
        {
            u32 c = n;
            for (int bit = 0; bit < 8; ++bit)
            {
                c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
            }
            entries[n] = c;
        }
        return entries;
    }();
    return table;
}

} // namespace

u32 CProfileCipher::crc32Update(u32 crc, const void* bytes, u32 count)
{
    const std::array<u32, 256>& table = crcTable();
    const u8* data = static_cast<const u8*>(bytes);
    // Undoes the final XOR of the previous call, which is what lets calls be chained; a start of 0
    // becomes the initial value 0xFFFFFFFF.
    u32 c = crc ^ 0xFFFFFFFFu;
    for (u32 i = 0; i < count; ++i)
    {
        c = (c >> 8) ^ table[(c ^ data[i]) & 0xFF];
    }
    return c ^ 0xFFFFFFFFu;
}

void CProfileCipher::applyKey(u8* bytes, s32 count, u32& keyPos) const
{
    const u8* key = reinterpret_cast<const u8*>(m_key.cStr());
    const u32 keyLength = m_key.length();
    for (s32 i = 0; i < count; ++i)
    {
        // Needs a key that is not empty; both callers check hasKey first. With a key of 3 bytes a
        // piece of 4096 leaves keyPos at 1, and the next piece goes on from there.
        bytes[i] ^= key[keyPos];
        if (++keyPos >= keyLength)
        {
            keyPos = 0;
        }
    }
}

bool CProfileCipher::writeEnciphered(io::IInputFile* input, io::IOutputFile* output) const
{
    if (!input || !output)
    {
        return false;
    }
    const bool encipher = hasKey();
    u8 buffer[kChunkSize];
    u32 crc = 0;
    u32 keyPos = 0;
    bool complete = true;
    for (;;)
    {
        const s32 count = input->read(buffer, kChunkSize);
        if (count <= 0)
        {
            break;
        }
        if (encipher)
        {
            crc = crc32Update(crc, buffer, static_cast<u32>(count));
            applyKey(buffer, count, keyPos);
        }
        // The write stands left of the &&, so it still happens after an earlier one fell short.
        complete = (output->write(buffer, count) == count) && complete;
    }
    if (encipher)
    {
        // A CRC of 0x12345678 is stored as the bytes 78 56 34 12.
        const u8 stored[kCrcSize] = {static_cast<u8>(crc), static_cast<u8>(crc >> 8),
                                     static_cast<u8>(crc >> 16), static_cast<u8>(crc >> 24)};
        complete = (output->write(stored, kCrcSize) == kCrcSize) && complete;
    }
    return complete;
}

void CProfileCipher::readDeciphered(io::IInputFile* input, io::IOutputFile* output, bool plain,
                                    bool& checksumValid) const
{
    if (!input || !output)
    {
        return;
    }
    const bool decipher = !plain && hasKey();
    // This is the size of the whole file, so an input to be deciphered must stand at its start.
    const s64 size = input->getSize();
    u8 buffer[kChunkSize];
    s64 done = 0;
    u32 crc = 0;
    u32 keyPos = 0;
    for (;;)
    {
        s64 wanted = kChunkSize;
        // With a size of 5000 the first piece is 4096 bytes and the second 5000 - 4 - 4096 = 900;
        // then wanted is 0 and the last 4 bytes are left for the checksum.
        if (decipher && done + kChunkSize + kCrcSize >= size)
        {
            // The last piece: everything up to the stored checksum.
            wanted = size - kCrcSize - done;
        }
        if (wanted <= 0)
        {
            break;
        }
        const s32 count = input->read(buffer, static_cast<s32>(wanted));
        if (count <= 0)
        {
            break;
        }
        done += count;
        if (decipher)
        {
            applyKey(buffer, count, keyPos);
            crc = crc32Update(crc, buffer, static_cast<u32>(count));
        }
        output->write(buffer, count);
    }
    if (decipher)
    {
        u8 stored[kCrcSize];
        u32 storedCrc = 0;
        // A file too short to hold a checksum is never valid, though the CRC of nothing is 0.
        const bool complete = input->read(stored, kCrcSize) == kCrcSize;
        if (complete)
        {
            storedCrc = static_cast<u32>(stored[0]) | (static_cast<u32>(stored[1]) << 8) |
                        (static_cast<u32>(stored[2]) << 16) | (static_cast<u32>(stored[3]) << 24);
        }
        checksumValid = complete && storedCrc == crc;
    }
}

} // namespace krv
