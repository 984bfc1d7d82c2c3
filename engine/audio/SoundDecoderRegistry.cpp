/*
 * Keeps the lists of sound loaders and writers and picks from them by file. Reading goes through
 * chooseLoader, which is given the extension check, the probe and the open call as functions;
 * writing walks the writers in order until one succeeds. Both lists hold references that the
 * destructor gives back.
 */
#include "engine/audio/SoundDecoderRegistry.h"

#include "engine/audio/SoundData.h"
#include "engine/audio/SoundLoader.h"
#include "engine/audio/SoundLoaderOgg.h"
#include "engine/audio/SoundLoaderWav.h"
#include "engine/audio/SoundWriterWav.h"
#include "engine/content/CodecList.h"
#include "engine/core/Logger.h"
#include "engine/io/OutputFile.h"

namespace krv
{

using content::addCodec;
using content::adoptCodec;
using content::chooseLoader;
using content::releaseAll;

CSoundDecoderRegistry::CSoundDecoderRegistry()
{
    // List order is the order of trial, so codecs added later through addLoader or addWriter come
    // after these.
    adoptCodec<sound::ISoundLoader>(m_loaders, new sound::CSoundLoaderWav());
    adoptCodec<sound::ISoundLoader>(m_loaders, new sound::CSoundLoaderOgg());
    adoptCodec<sound::ISoundWriter>(m_writers, new sound::CSoundWriterWav());
}

CSoundDecoderRegistry::~CSoundDecoderRegistry()
{
    releaseAll(m_loaders);
    releaseAll(m_writers);
}

sound::ISoundData* CSoundDecoderRegistry::createDecoder(io::IInputFile* file,
                                                        const content::SContentKey& key) const
{
    sound::ISoundData* data = chooseLoader<sound::ISoundLoader, sound::ISoundData>(
        m_loaders, file,
        [](sound::ISoundLoader* loader, const core::CStringW& extension)
        { return loader->isExtensionSupported(extension); },
        [](sound::ISoundLoader* loader, io::IInputFile* input) { return loader->probe(input); },
        [&key](sound::ISoundLoader* loader, io::IInputFile* input) { return loader->open(input, key); });
    // A null file gives null without a log line, as there is no name to report.
    if (data == nullptr && file != nullptr)
    {
        core::CStringW line(u"Sound file not usable (not WAV PCM or Ogg Vorbis of one or two channels): ");
        line.append(file->getFileName());
        core::CLogger::instance()->log(line, core::LogWarning);
    }
    return data;
}

bool CSoundDecoderRegistry::writeSound(sound::ISoundData* data, io::IOutputFile* file, void*) const
{
    if (file == nullptr)
    {
        return false;
    }
    for (u32 i = 0; i < m_writers.size(); ++i)
    {
        // Writers are asked with the whole file name, unlike loaders, which get the bare
        // extension. One that accepts the name but fails to write does not end the search.
        if (m_writers[i]->isExtensionSupported(file->getFileName()) && m_writers[i]->write(file, data))
        {
            return true;
        }
    }
    return false;
}

void CSoundDecoderRegistry::addLoader(sound::ISoundLoader* loader)
{
    addCodec(m_loaders, loader);
}

void CSoundDecoderRegistry::addWriter(sound::ISoundWriter* writer)
{
    addCodec(m_writers, writer);
}

} // namespace krv
