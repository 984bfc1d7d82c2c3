/*
 * Serves the sample frames of a WAVE file straight from the open file, with no buffer of its own.
 * The constructor takes a file reference, parses the header and works out the length in frames.
 * read() continues from the file's current position, so whoever else moves the file moves this
 * data too.
 */
#include "engine/audio/WavSoundData.h"

#include "engine/io/InputFile.h"

namespace krv::sound
{

CWavSoundData::CWavSoundData(io::IInputFile* file) : m_file(file), m_header(new SWavHeader())
{
    if (m_file == nullptr)
        return;
    m_file->addReference();
    if (!parseWavHeader(m_file, *m_header))
        return;
    channels = m_header->channels;
    sampleRate = static_cast<s32>(m_header->sampleRate);
    sampleFormat = getWavSampleFormat(*m_header);
    if (sampleFormat == ESSF_NONE)
        return;
    // Sizes come from a file, so they fit in 32 signed bits.
    length = static_cast<s32>(m_header->dataSize / static_cast<u32>(getBytesPerFrame()));
    name = core::CString(m_file->getFileName());
    rewind();
}

CWavSoundData::~CWavSoundData()
{
    if (m_file != nullptr)
        m_file->release();
    delete m_header;
}

bool CWavSoundData::rewind()
{
    return m_file != nullptr && m_file->seek(static_cast<s32>(m_header->dataOffset));
}

s32 CWavSoundData::read(void* destination, s32 frameCount)
{
    if (m_file == nullptr || length == 0 || destination == nullptr || frameCount <= 0)
        return 0;
    const s32 bytesPerFrame = getBytesPerFrame();
    // Summed in 64 bits, since offset plus size can pass the 32-bit range. With 4-byte frames and
    // 10 bytes left, left is 2.
    const s64 end = static_cast<s64>(m_header->dataOffset) + m_header->dataSize;
    const s64 left = (end - m_file->getPos()) / bytesPerFrame;
    if (left <= 0)
        return 0;
    const s64 frames = frameCount < left ? frameCount : left;
    return m_file->read(destination, static_cast<s32>(frames * bytesPerFrame)) / bytesPerFrame;
}

} // namespace krv::sound
