/*
 * Recognises WAV files by parsing their header and opens them as CWavSoundData, or as null without
 * frames.
 */
#include "engine/audio/SoundLoaderWav.h"

#include "engine/audio/WavHeader.h"
#include "engine/audio/WavSoundData.h"

namespace krv::sound
{

bool CSoundLoaderWav::isExtensionSupported(const core::CStringW& extension)
{
    return extension == u"wav";
}

bool CSoundLoaderWav::probe(io::IInputFile* file)
{
    // Only the parse result matters here; the header is thrown away.
    SWavHeader header;
    return parseWavHeader(file, header);
}

ISoundData* CSoundLoaderWav::open(io::IInputFile* file, const content::SContentKey&)
{
    return openUsable(new CWavSoundData(file));
}

} // namespace krv::sound
