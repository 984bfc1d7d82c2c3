#pragma once

#include "engine/core/Types.h"

namespace krv::io
{
class IInputFile;
}

namespace krv::sound
{

// What a RIFF WAVE file's "fmt " and "data" chunks say. The fields from the format tag to the
// sub-format are the 40-byte body of an extensible "fmt " chunk; a PCM chunk fills its first 16.
struct SWavHeader
{
    enum EKind : u32
    {
        KIND_NONE = 0,
        KIND_PCM = 1,
        KIND_EXTENSIBLE = 2,
    };

    u32 kind = KIND_NONE;
    u16 formatTag = 0;
    u16 channels = 0;
    u32 sampleRate = 0;
    u32 averageBytesPerSecond = 0;
    u16 blockAlign = 0;
    u16 bitsPerSample = 0;
    u16 extensionSize = 0;
    u16 validBitsPerSample = 0;
    u32 channelMask = 0;
    u8 subFormat[16] = {};
    // Size in bytes and file position of the "data" chunk's body.
    u32 dataSize = 0;
    u32 dataOffset = 0;
};

// Reads the RIFF header and walks the chunks from the file's position to its end. True when a
// "data" chunk and a PCM or extensible "fmt " chunk were found; otherwise the header is all zeros.
// A "fmt " body shorter than the fields its tag needs is passed over like an unknown tag, and a
// "data" chunk that claims more bytes than the file holds is cut to what is there.
bool parseWavHeader(io::IInputFile* file, SWavHeader& header);

// The sample format the header gives (1 to 4, see ESoundSampleFormat), 0 when it is not usable:
// one or two channels of 8 or 16 bits; an extensible file's sub-format must be PCM and its channel
// mask must say centre, or left and right.
s32 getWavSampleFormat(const SWavHeader& header);

} // namespace krv::sound
