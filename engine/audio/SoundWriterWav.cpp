/*
 * Writes sound data as a PCM WAV file: one header, then the samples, copied in steps through a
 * stack buffer. The write method first puts the length the data promises into the header; if the
 * data ends early, patchSizes goes back and corrects both size fields. The put helpers store the
 * low byte first whatever the machine's byte order, as RIFF requires.
 */
#include "engine/audio/SoundWriterWav.h"

#include "engine/audio/SoundData.h"
#include "engine/io/OutputFile.h"

namespace krv::sound
{

namespace
{

constexpr s32 HEADER_SIZE = 44;
constexpr s32 STEP_BYTES = 4096;

void putU16(u8* at, u32 value)
{
    at[0] = static_cast<u8>(value);
    at[1] = static_cast<u8>(value >> 8);
}

void putU32(u8* at, u32 value)
{
    putU16(at, value);
    putU16(at + 2, value >> 16);
}

void putTag(u8* at, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<u8>(tag[i]);
}

bool writeAll(io::IOutputFile* file, const void* bytes, s32 count)
{
    return file->write(bytes, count) == count;
}

// Sets the RIFF size and the "data" size for dataBytes bytes of samples.
bool patchSizes(io::IOutputFile* file, s32 start, u32 dataBytes)
{
    u8 size[4];
    // The RIFF size counts what follows its own field: the 44 header bytes less the first 8 make
    // 36, so 1000 bytes of samples store 1036.
    putU32(size, dataBytes + 36);
    if (!file->seek(start + 4) || !writeAll(file, size, 4))
        return false;
    putU32(size, dataBytes);
    if (!file->seek(start + 40) || !writeAll(file, size, 4))
        return false;
    // Leaves the file behind the last sample, where it would stand had no correction been needed.
    return file->seek(start + HEADER_SIZE + static_cast<s32>(dataBytes));
}

} // namespace

bool CSoundWriterWav::isExtensionSupported(const core::CStringW& path)
{
    return path.find(".wav") >= 0;
}

bool CSoundWriterWav::write(io::IOutputFile* file, ISoundData* data)
{
    if (file == nullptr || data == nullptr)
        return false;
    const s32 bytesPerSample = getBytesPerSample(data->getSampleFormat());
    const s32 bytesPerFrame = data->getBytesPerFrame();
    if (bytesPerSample == 0 || bytesPerFrame <= 0 || data->getLength() < 0 || data->getSampleRate() < 0)
        return false;
    const u64 promised = data->getDecodedSize();
    // The RIFF size field has 32 bits and must hold the samples plus 36, so a longer sound is
    // refused before anything is written.
    if (promised > 0xFFFFFFFFull - 36)
        return false;
    const u32 channels = static_cast<u32>(data->getChannels());
    const u32 rate = static_cast<u32>(data->getSampleRate());

    u8 header[HEADER_SIZE];
    putTag(header, "RIFF");
    putU32(header + 4, static_cast<u32>(promised) + 36);
    putTag(header + 8, "WAVE");
    putTag(header + 12, "fmt ");
    putU32(header + 16, 16);
    putU16(header + 20, 1);
    putU16(header + 22, channels);
    putU32(header + 24, rate);
    // Bytes per second: 16-bit stereo at 44100 gives 2 * 44100 * 2 = 176400.
    putU32(header + 28, static_cast<u32>(bytesPerSample) * rate * channels);
    putU16(header + 32, static_cast<u32>(bytesPerSample) * channels);
    putU16(header + 34, static_cast<u32>(bytesPerSample) * 8);
    putTag(header + 36, "data");
    putU32(header + 40, static_cast<u32>(promised));
    // The size fields are found relative to this position, so the WAV need not begin at the start
    // of the file.
    const s32 start = file->getPos();
    if (!writeAll(file, header, HEADER_SIZE))
        return false;

    u8 buffer[STEP_BYTES];
    // Whole frames only: frames of 4 bytes give 1024 per step.
    const s32 framesPerStep = STEP_BYTES / bytesPerFrame;
    u64 written = 0;
    // Never more than the header promised, whatever the data delivers.
    while (written < promised)
    {
        const u64 left = (promised - written) / static_cast<u64>(bytesPerFrame);
        const s32 asked = left < static_cast<u64>(framesPerStep) ? static_cast<s32>(left) : framesPerStep;
        const s32 frames = data->read(buffer, asked);
        if (frames <= 0)
            break;
        const s32 bytes = (frames > asked ? asked : frames) * bytesPerFrame;
        if (!writeAll(file, buffer, bytes))
            return false;
        written += static_cast<u64>(bytes);
    }
    return written == promised || patchSizes(file, start, static_cast<u32>(written));
}

} // namespace krv::sound
