/*
 * Keeps the decoders and encoders in two arrays whose order is the order of trial, and sends each
 * load or write through them. Loading hands the choice to chooseLoader with three small callbacks;
 * writing walks the encoders here until one succeeds. The arrays hold references that the
 * destructor gives back. Nothing here locks them, so codecs must not be added while another thread
 * loads.
 */
#include "engine/video/ImageCodecRegistry.h"

#include "engine/content/CodecList.h"
#include "engine/io/OutputFile.h"
#include "engine/video/ImageCodec.h"
#include "engine/video/ImageLoaderJpeg.h"
#include "engine/video/ImageLoaderKimg.h"
#include "engine/video/ImageLoaderPng.h"
#include "engine/video/ImageWriterJpeg.h"
#include "engine/video/ImageWriterPng.h"
#include "engine/video/SoftwareImage.h"

namespace krv
{

using content::addCodec;
using content::adoptCodec;
using content::chooseLoader;
using content::releaseAll;

CImageCodecRegistry::CImageCodecRegistry()
{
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
    // The callbacks are the extension test, the content probe and the load. The key is captured by
    // reference, so they must not outlive this call.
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
        // Refused up front, as the loop asks the file for its name.
        return false;
    }
    const u32 value = quality ? *quality : 100;
    for (u32 i = 0; i < m_encoders.size(); ++i)
    {
        // An encoder that accepts the name but fails to write does not end the search: the next
        // one is asked too.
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

} // namespace krv
