/*
 * Keeps ordered lists of codecs and picks one for a given file, for images and for sounds. Both
 * registries load through chooseLoader(), with lambdas that adapt the codec interface: a first
 * round goes by extension, a second by content. For writing, the first encoder that accepts the
 * output name and reports success ends the search. Order of registration is order of trial, and
 * each list entry stands for one reference, which the destructors give back.
 */
#include "engine/content/CodecRegistry.h"

#include <cwctype>

#include "engine/audio/SoundData.h"
#include "engine/audio/SoundLoader.h"
#include "engine/io/InputFile.h"
#include "engine/io/OutputFile.h"
#include "engine/io/Path.h"
#include "engine/video/ImageCodec.h"
#include "engine/video/ImageLoaderJpeg.h"
#include "engine/video/ImageLoaderKimg.h"
#include "engine/video/ImageLoaderPng.h"
#include "engine/video/ImageWriterJpeg.h"
#include "engine/video/ImageWriterPng.h"
#include "engine/video/SoftwareImage.h"

namespace krv
{

namespace
{

// The extension of the file's name without its dot, lower-cased unit by unit.
core::CStringW lowerCaseExtension(const io::IInputFile* file)
{
    const core::CStringW extension = io::getFileExtension(file->getFileName());
    core::CStringW lower;
    for (u32 i = 0; i < extension.length(); ++i)
    {
        lower.append(static_cast<wchar>(std::towlower(static_cast<wint_t>(extension.cStr()[i]))));
    }
    return lower;
}

// Tries the loaders by extension, then every loader by its probe; each attempt starts at the
// file's beginning. A loader that accepts the extension but fails does not end the search.
template <typename Loader, typename Result, typename Accepts, typename Probe, typename Open>
Result* chooseLoader(const core::CArray<Loader*>& loaders, io::IInputFile* file, Accepts accepts, Probe probe,
                     Open open)
{
    // The file is only borrowed: no path here releases it, and after a failure its position is
    // wherever the last attempt left it.
    if (file == nullptr)
    {
        return nullptr;
    }
    const core::CStringW extension = lowerCaseExtension(file);
    for (u32 i = 0; i < loaders.size(); ++i)
    {
        if (accepts(loaders[i], extension))
        {
            file->seek(0);
            if (Result* result = open(loaders[i], file))
            {
                return result;
            }
        }
    }
    // A loader that failed above is asked again here if its probe accepts the file. With PNG data
    // named "a.jpg", the JPEG loader is tried first and, once it returns null, the probes can lead
    // to the PNG loader.
    for (u32 i = 0; i < loaders.size(); ++i)
    {
        file->seek(0);
        if (probe(loaders[i], file))
        {
            // The probe may have read some bytes, so the loader gets the file back at its start.
            file->seek(0);
            if (Result* result = open(loaders[i], file))
            {
                return result;
            }
        }
    }
    return nullptr;
}

// Gives up the list's reference on each codec; one still held elsewhere lives on. Clearing the
// list makes a second call do nothing.
template <typename T>
void releaseAll(core::CArray<T*>& codecs)
{
    for (u32 i = 0; i < codecs.size(); ++i)
    {
        codecs[i]->release();
    }
    codecs.clear();
}

// For a codec the caller owns: the list takes a reference of its own, so the caller still has to
// release the one it holds.
template <typename T>
void addCodec(core::CArray<T*>& codecs, T* codec)
{
    if (codec != nullptr)
    {
        codec->addReference();
        codecs.pushBack(codec);
    }
}

// Registers a codec made here: the list takes over the creation reference.
template <typename T>
void adoptCodec(core::CArray<T*>& codecs, T* codec)
{
    codecs.pushBack(codec);
}

} // namespace

CImageCodecRegistry::CImageCodecRegistry()
{
    // The template argument is spelled out because T would otherwise be deduced both as the
    // interface and as the concrete class, which does not compile.
    adoptCodec<video::IImageDecoder>(m_decoders, new video::CJpegImageDecoder());
    adoptCodec<video::IImageDecoder>(m_decoders, new video::CJpgaImageDecoder());
    adoptCodec<video::IImageDecoder>(m_decoders, new video::CPngImageDecoder());
    adoptCodec<video::IImageDecoder>(m_decoders, new video::CKimgImageDecoder());
    adoptCodec<video::IImageEncoder>(m_encoders, new video::CJpegImageEncoder());
    adoptCodec<video::IImageEncoder>(m_encoders, new video::CPngImageEncoder());
}

CImageCodecRegistry::~CImageCodecRegistry()
{
    releaseAll(m_decoders);
    releaseAll(m_encoders);
}

video::CSoftwareImage* CImageCodecRegistry::loadImage(io::IInputFile* file, content::IContentManager*,
                                                      const content::SContentKey& key, void*) const
{
    // The lambda may capture key by reference because chooseLoader() calls it before returning and
    // keeps no copy.
    return chooseLoader<video::IImageDecoder, video::CSoftwareImage>(
        m_decoders, file,
        [](video::IImageDecoder* decoder, const core::CStringW& extension)
        { return decoder->isLoadableFileExtension(extension); },
        [](video::IImageDecoder* decoder, io::IInputFile* input) { return decoder->isLoadableFile(input); },
        [&key](video::IImageDecoder* decoder, io::IInputFile* input)
        { return decoder->loadImage(input, key); });
}

bool CImageCodecRegistry::writeImage(video::CSoftwareImage* image, io::IOutputFile* file,
                                     const u32* quality) const
{
    if (file == nullptr)
    {
        return false;
    }
    const u32 value = quality ? *quality : 100;
    for (u32 i = 0; i < m_encoders.size(); ++i)
    {
        // The encoder is given the whole file name, not the lower-cased extension that decoders
        // get. A name it refuses never reaches writeImage(), and a failed write moves on to the
        // next encoder.
        if (m_encoders[i]->isWriteableFileExtension(file->getFileName()) &&
            m_encoders[i]->writeImage(file, image, value))
        {
            return true;
        }
    }
    return false;
}

void CImageCodecRegistry::addDecoder(video::IImageDecoder* decoder)
{
    addCodec(m_decoders, decoder);
}

void CImageCodecRegistry::addEncoder(video::IImageEncoder* encoder)
{
    addCodec(m_encoders, encoder);
}

CSoundDecoderRegistry::CSoundDecoderRegistry()
{
    // The WAV and Ogg Vorbis loaders and the WAV writer are registered here, in that order, once
    // the audio code provides them.
}

CSoundDecoderRegistry::~CSoundDecoderRegistry()
{
    releaseAll(m_loaders);
    releaseAll(m_writers);
}

// Data that streams, such as CWavSoundData, holds its own reference on the file, so the caller can
// release the file after this returns.
sound::ISoundData* CSoundDecoderRegistry::createDecoder(io::IInputFile* file,
                                                        const content::SContentKey& key) const
{
    return chooseLoader<sound::ISoundLoader, sound::ISoundData>(
        m_loaders, file,
        [](sound::ISoundLoader* loader, const core::CStringW& extension)
        { return loader->isExtensionSupported(extension); },
        [](sound::ISoundLoader* loader, io::IInputFile* input) { return loader->probe(input); },
        [&key](sound::ISoundLoader* loader, io::IInputFile* input) { return loader->open(input, key); });
}

bool CSoundDecoderRegistry::writeSound(sound::ISoundData* data, io::IOutputFile* file, void*) const
{
    if (file == nullptr)
    {
        return false;
    }
    for (u32 i = 0; i < m_writers.size(); ++i)
    {
        // As with images, the name is checked first, and a false result from write() tries the
        // next writer.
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
