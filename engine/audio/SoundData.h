#pragma once

#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace krv::sound
{

// Sample formats of sound data; 0 means the data is not usable.
enum ESoundSampleFormat : s32
{
    ESSF_NONE = 0,
    ESSF_MONO8 = 1,
    ESSF_STEREO8 = 2,
    ESSF_MONO16 = 3,
    ESSF_STEREO16 = 4,
};

// 1 for the 8-bit formats, 2 for the 16-bit ones, 0 for anything else.
inline s32 getBytesPerSample(s32 sampleFormat)
{
    if (sampleFormat == ESSF_MONO8 || sampleFormat == ESSF_STEREO8)
        return 1;
    if (sampleFormat == ESSF_MONO16 || sampleFormat == ESSF_STEREO16)
        return 2;
    return 0;
}

// Decoded sound data over an open sound file: channels, sample rate, sample format and length in
// frames, and interleaved PCM frames on request (8-bit samples unsigned, 16-bit signed
// little-endian). A length of 0 means the data is unusable. The decoders set the fields.
class ISoundData : public IReferenceCounted
{
public:
    ~ISoundData() override = default;

    // True when the next read starts at the first frame.
    virtual bool rewind() { return true; }
    // Reads up to frameCount frames into destination; the frames delivered, 0 at the end.
    virtual s32 read(void* destination, s32 frameCount)
    {
        (void)destination;
        (void)frameCount;
        return 0;
    }

    // The file's name, each wide unit narrowed to its low byte.
    const core::CString& getName() const { return name; }
    s32 getChannels() const { return channels; }
    s32 getSampleRate() const { return sampleRate; }
    s32 getSampleFormat() const { return sampleFormat; }
    s32 getLength() const { return length; }
    s32 getBytesPerFrame() const { return getBytesPerSample(sampleFormat) * channels; }
    // Bytes per frame times the length, the size of the whole decoded sound.
    u64 getDecodedSize() const { return static_cast<u64>(getBytesPerFrame()) * static_cast<u64>(length); }

protected:
    core::CString name;
    s32 channels = 0;
    s32 sampleRate = 0;
    s32 sampleFormat = ESSF_NONE;
    s32 length = 0;
};

} // namespace krv::sound
