#pragma once

#include "engine/audio/SoundLoader.h"

namespace krv::sound
{

// Opens "ogg" files as COggSoundData.
class CSoundLoaderOgg : public ISoundLoader
{
public:
    bool isExtensionSupported(const core::CStringW& extension) override;
    bool probe(io::IInputFile* file) override;
    // Null when the data's length is 0. The content key is not used.
    ISoundData* open(io::IInputFile* file, const content::SContentKey& key) override;
};

} // namespace krv::sound
