/*
 * Matches the extension "ogg" and leaves probing and decoding to COggSoundData, turning data
 * without frames into null.
 */
#include "engine/audio/SoundLoaderOgg.h"

#include "engine/audio/OggSoundData.h"

namespace krv::sound
{

bool CSoundLoaderOgg::isExtensionSupported(const core::CStringW& extension)
{
    return extension == u"ogg";
}

bool CSoundLoaderOgg::probe(io::IInputFile* file)
{
    return COggSoundData::probe(file);
}

ISoundData* CSoundLoaderOgg::open(io::IInputFile* file, const content::SContentKey&)
{
    return openUsable(new COggSoundData(file));
}

} // namespace krv::sound
