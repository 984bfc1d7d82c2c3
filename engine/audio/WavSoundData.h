#pragma once

#include "engine/audio/SoundData.h"
#include "engine/audio/WavHeader.h"

namespace krv::io
{
class IInputFile;
}

namespace krv::sound
{

// PCM frames of a RIFF WAVE file, read straight from the file's "data" chunk.
class CWavSoundData : public ISoundData
{
public:
    // Parses the file's header; when it gives a usable format, the data stands at its first frame.
    // Otherwise the length stays 0.
    explicit CWavSoundData(io::IInputFile* file);
    ~CWavSoundData() override;

    CWavSoundData(const CWavSoundData&) = delete;
    CWavSoundData& operator=(const CWavSoundData&) = delete;

    // Seeks to the start of the "data" chunk.
    bool rewind() override;
    // Never reads past the end of the "data" chunk.
    s32 read(void* destination, s32 frameCount) override;

    const SWavHeader& getHeader() const { return *m_header; }

private:
    io::IInputFile* m_file;
    SWavHeader* m_header;
};

} // namespace krv::sound
