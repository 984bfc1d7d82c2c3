#pragma once

#include "engine/audio/SoundData.h"

namespace krv::io
{
class IInputFile;
}

namespace krv::sound
{

// Ogg Vorbis decoded through libvorbisfile into signed 16-bit little-endian frames, mono or
// stereo. The decoder reads the engine's input file through callbacks.
class COggSoundData : public ISoundData
{
public:
    // Opens the stream; the length stays 0 when it is not Ogg Vorbis, has other than one or two
    // channels, or holds no frames. A chained stream whose later links change the channel count or
    // the sample rate is heard as its first link only: one format cannot tell the others.
    explicit COggSoundData(io::IInputFile* file);
    ~COggSoundData() override;

    COggSoundData(const COggSoundData&) = delete;
    COggSoundData& operator=(const COggSoundData&) = delete;

    bool rewind() override;
    // Holes in a damaged stream are passed over; another decoding error ends the read with the
    // frames delivered so far.
    s32 read(void* destination, s32 frameCount) override;

    // True when the file opens as Ogg Vorbis and tells its stream information.
    static bool probe(io::IInputFile* file);

private:
    struct SDecoder;

    io::IInputFile* m_file;
    SDecoder* m_decoder;
    bool m_open = false;
    bool m_firstLinkOnly = false;
};

} // namespace krv::sound
