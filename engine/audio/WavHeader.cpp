/*
 * Walks the chunks of a RIFF/WAVE file, collecting the format fields and the place of the samples,
 * and maps the result to a sample format of the engine. parseWavHeader starts at the file's
 * current position and needs both a usable format and a non-empty data chunk, in either order. It
 * leaves the file wherever the walk ended, so samples have to be located through dataOffset.
 * getWavSampleFormat looks at the filled header alone and is stricter: a header can parse and
 * still give ESSF_NONE.
 */
#include "engine/audio/WavHeader.h"

#include "engine/audio/SoundData.h"
#include "engine/io/InputFile.h"

namespace krv::sound
{

namespace
{

constexpr u16 TAG_PCM = 1;
constexpr u16 TAG_EXTENSIBLE = 0xFFFE;
constexpr u32 PCM_BODY = 16;
constexpr u32 EXTENSIBLE_BODY = 40;
// KSDATAFORMAT_SUBTYPE_PCM. Encoders also write A-law, mu-law and float samples as extensible
// files, told apart only by this identifier; those samples are not PCM and would play as noise.
constexpr u8 PCM_SUB_FORMAT[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                   0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

bool hasPcmSubFormat(const SWavHeader& header)
{
    for (int i = 0; i < 16; ++i)
        if (header.subFormat[i] != PCM_SUB_FORMAT[i])
            return false;
    return true;
}

u16 readU16(const u8* bytes)
{
    return static_cast<u16>(bytes[0] | (bytes[1] << 8));
}

u32 readU32(const u8* bytes)
{
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return static_cast<u32>(bytes[0]) | (static_cast<u32>(bytes[1]) << 8) |
           (static_cast<u32>(bytes[2]) << 16) | (static_cast<u32>(bytes[3]) << 24);
}

// Compares four bytes with an identifier, ignoring ASCII letter case.
bool sameIdentifier(const u8* bytes, const char* identifier)
{
    for (int i = 0; i < 4; ++i)
    {
        u8 c = bytes[i];
        u8 d = static_cast<u8>(identifier[i]);
        if (c >= 'A' && c <= 'Z')
            c = static_cast<u8>(c - 'A' + 'a');
        if (d >= 'A' && d <= 'Z')
            d = static_cast<u8>(d - 'A' + 'a');
        if (c != d)
            return false;
    }
    return true;
}

// Moves over count bytes; false when the file cannot go that far.
bool skip(io::IInputFile* file, u64 count)
{
    // Summed in 64 bits, because a chunk size from the file can reach 4294967295 and would
    // overflow a 32-bit position.
    const s64 target = static_cast<s64>(file->getPos()) + static_cast<s64>(count);
    if (target > file->getSize())
        return false;
    return count == 0 || file->seek(static_cast<s32>(count), true);
}

void takeFormat(SWavHeader& header, const u8* body, u32 size)
{
    const u16 tag = readU16(body);
    if (tag == TAG_PCM && size >= PCM_BODY)
    {
        header.kind = SWavHeader::KIND_PCM;
    }
    else if (tag == TAG_EXTENSIBLE && size >= EXTENSIBLE_BODY)
    {
        header.kind = SWavHeader::KIND_EXTENSIBLE;
        header.extensionSize = readU16(body + 16);
        header.validBitsPerSample = readU16(body + 18);
        header.channelMask = readU32(body + 20);
        for (int i = 0; i < 16; ++i)
            header.subFormat[i] = body[24 + i];
    }
    else
    {
        // Other tags, and bodies too short for their tag's fields, change nothing.
        return;
    }
    // Reached for the two accepted formats only, which share the layout of their first 16 bytes.
    header.formatTag = tag;
    header.channels = readU16(body + 2);
    header.sampleRate = readU32(body + 4);
    header.averageBytesPerSecond = readU32(body + 8);
    header.blockAlign = readU16(body + 12);
    header.bitsPerSample = readU16(body + 14);
}

} // namespace

bool parseWavHeader(io::IInputFile* file, SWavHeader& header)
{
    header = SWavHeader();
    if (file == nullptr)
        return false;

    u8 riff[12];
    if (file->read(riff, 12) != 12 || !sameIdentifier(riff, "RIFF") || !sameIdentifier(riff + 8, "WAVE"))
        return false;

    u8 chunk[8];
    while (file->read(chunk, 8) == 8)
    {
        // The size leaves out the 8 bytes just read and the pad byte after a body of odd length: a
        // size of 5 moves the walk on by 6.
        const u32 size = readU32(chunk + 4);
        bool skipped = true;
        if (sameIdentifier(chunk, "fmt "))
        {
            // A longer format body is passed over unread, which keeps the read below within its
            // 40-byte buffer; unless another "fmt " chunk supplies a format, the parse then fails.
            if (size > EXTENSIBLE_BODY)
            {
                skipped = skip(file, size);
            }
            else
            {
                // Zeroed and full length whatever the size, so takeFormat can read a tag even from
                // an empty body; it finds 0 there, which matches neither format.
                u8 body[EXTENSIBLE_BODY] = {};
                if (size > 0 && file->read(body, static_cast<s32>(size)) != static_cast<s32>(size))
                    break;
                takeFormat(header, body, size);
            }
        }
        else if (sameIdentifier(chunk, "data"))
        {
            const s32 position = file->getPos();
            header.dataOffset = static_cast<u32>(position);
            const u32 held = static_cast<u32>(file->getSize() - position);
            // A size beyond the end of the file is cut to what is there: 5000 claimed with 3000
            // left gives 3000. The skip below still uses the claimed size, fails and so ends the
            // walk.
            header.dataSize = size < held ? size : held;
            skipped = skip(file, size);
        }
        else
        {
            skipped = skip(file, size);
        }
        // A chunk that runs past the end of the file ends the walk; nothing can follow it.
        if (!skipped || ((size & 1) != 0 && !skip(file, 1)))
            break;
    }

    // What the walk found decides, not how it ended, so a file cut off within its samples is still
    // accepted.
    if (header.dataSize != 0 && header.dataOffset != 0 &&
        (header.kind == SWavHeader::KIND_PCM || header.kind == SWavHeader::KIND_EXTENSIBLE))
        return true;
    // A failed parse hands back a default header, never a half-filled one.
    header = SWavHeader();
    return false;
}

s32 getWavSampleFormat(const SWavHeader& header)
{
    const bool sixteen = header.bitsPerSample == 16;
    if (!sixteen && header.bitsPerSample != 8)
        return ESSF_NONE;
    if (header.kind == SWavHeader::KIND_PCM)
    {
        if (header.channels == 1)
            return sixteen ? ESSF_MONO16 : ESSF_MONO8;
        if (header.channels == 2)
            return sixteen ? ESSF_STEREO16 : ESSF_STEREO8;
    }
    else if (header.kind == SWavHeader::KIND_EXTENSIBLE && hasPcmSubFormat(header))
    {
        // An extensible header must also carry the one channel mask accepted for its channel
        // count, 4 for mono or 3 for stereo; two channels with a mask of 0 give ESSF_NONE.
        if (header.channels == 1 && header.channelMask == 4)
            return sixteen ? ESSF_MONO16 : ESSF_MONO8;
        if (header.channels == 2 && header.channelMask == 3)
            return sixteen ? ESSF_STEREO16 : ESSF_STEREO8;
    }
    return ESSF_NONE;
}

} // namespace krv::sound
