/*
 * Backs a texture with plain memory instead of a device: the constructor takes size and format
 * from the image, and the first lock builds the pixel buffer that later locks hand out again.
 */
#include "engine/video/Texture.h"

#include <cstring>

#include "engine/video/NullVideoDriver.h"
#include "engine/video/SoftwareImage.h"

namespace krv::video
{

CNullTexture::CNullTexture(CSoftwareImage* image, const CNullVideoDriver* driver)
{
    if (!image)
        return;
    m_sourceSize = image->getSize();
    m_size = m_sourceSize;
    m_format = driver ? driver->chooseTextureFormat(image->getColorFormat()) : image->getColorFormat();
    if (!driver || !driver->getTextureFlag(ETF_RELEASE_IMAGE))
    {
        m_image = image;
        m_image->addReference();
    }
}

CNullTexture::~CNullTexture()
{
    safeDrop(m_pixels);
    safeDrop(m_image);
}

void* CNullTexture::lock(bool readOnly)
{
    (void)readOnly;
    if (!m_pixels)
    {
        // Once the image is released, or if it was never kept, a first lock starts from zeroed
        // pixels; after that lock, releasing the image changes nothing here.
        if (m_image && m_image->getData())
        {
            m_pixels = new CSoftwareImage(content::SContentKey(), m_format, m_image);
        }
        else
        {
            m_pixels = new CSoftwareImage(content::SContentKey(), m_format, m_size);
            if (m_pixels->getData())
                std::memset(m_pixels->getData(), 0, m_pixels->getDataSize());
        }
        if (!(m_pixels->getSize() == m_size))
        {
            // The copy could not be made as large as the texture.
            safeDrop(m_pixels);
            return nullptr;
        }
    }
    return m_pixels->getData();
}

u32 CNullTexture::getPitch() const
{
    // Rows are unpadded, as in the software image: 100 pixels at 32 bits give 4 * 100 = 400 bytes.
    return (bitsPerPixelOfFormat(m_format) / 8) * static_cast<u32>(m_size.width);
}

void CNullTexture::releaseImage()
{
    safeDrop(m_image);
}

} // namespace krv::video
