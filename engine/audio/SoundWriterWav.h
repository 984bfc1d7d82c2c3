#pragma once

#include "engine/audio/SoundLoader.h"

namespace krv::sound
{

// Writes sound data as a 44-byte PCM WAV header and the samples.
class CSoundWriterWav : public ISoundWriter
{
public:
    // The path contains ".wav", in that letter case.
    bool isExtensionSupported(const core::CStringW& path) override;
    // Reads the data from where it stands to its end. The header is written for the whole length
    // first and corrected afterwards when fewer frames came, so it always tells what the file
    // holds. False when the data has no usable format or a write or seek falls short.
    bool write(io::IOutputFile* file, ISoundData* data) override;
};

} // namespace krv::sound
