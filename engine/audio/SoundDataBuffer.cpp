/*
 * Decodes a whole sound into one owned block, all or nothing: the members are filled only after
 * every check and the full read have succeeded.
 */
#include "engine/audio/SoundDataBuffer.h"

#include <new>

#include "engine/audio/SoundData.h"

namespace krv::sound
{

CSoundDataBuffer::CSoundDataBuffer(ISoundData* data)
{
    if (data == nullptr || data->getLength() <= 0 || data->getSampleFormat() == ESSF_NONE ||
        data->getSampleRate() == 0 || data->getChannels() <= 0)
        return;
    const u64 size = data->getDecodedSize();
    // The upper bound is the largest s32, which keeps the product in getSize() in range.
    if (size == 0 || size > 0x7FFFFFFFu || !data->rewind())
        return;
    u8* samples = new (std::nothrow) u8[static_cast<size_t>(size)];
    if (samples == nullptr)
        return;
    // A short read would leave the tail of the block uninitialised, so the block is discarded.
    if (data->read(samples, data->getLength()) != data->getLength())
    {
        delete[] samples;
        return;
    }
    m_samples = samples;
    m_channels = data->getChannels();
    m_sampleRate = data->getSampleRate();
    m_sampleFormat = data->getSampleFormat();
    m_length = data->getLength();
    m_name = data->getName();
}

CSoundDataBuffer::~CSoundDataBuffer()
{
    delete[] m_samples;
}

s32 CSoundDataBuffer::getSize() const
{
    return getBytesPerSample(m_sampleFormat) * m_length * m_channels;
}

} // namespace krv::sound
