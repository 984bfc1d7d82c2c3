/*
 * Presents a byte range of another file as a file of its own. The slice keeps its own position,
 * relative to the start of the range, and translates it to the source's on each read. The source's
 * position is left wherever the last read ended.
 */
#include "engine/io/FileSliceInputFile.h"

#include <algorithm>
#include <climits>

namespace krv::io
{

CFileSliceInputFile::CFileSliceInputFile(const core::CStringW& name, IInputFile* source, s32 start, s32 size)
    : m_name(name), m_source(source)
{
    // Without a source both bounds stay 0, which gives size 0 and pins every seek to 0.
    if (m_source)
    {
        m_source->addReference();
        m_start = start;
        // The end must stay a valid position.
        const s64 end = static_cast<s64>(start) + std::max(size, 0);
        m_end = static_cast<s32>(std::min<s64>(end, INT_MAX));
    }
}

CFileSliceInputFile::~CFileSliceInputFile()
{
    safeDrop(m_source);
}

s32 CFileSliceInputFile::read(void* buffer, s32 byteCount)
{
    if (!m_source || !buffer)
    {
        return 0;
    }
    const s64 absolute = static_cast<s64>(m_start) + m_position;
    // Cuts the request to the window. With start 100, size 50 and position 40, asking for 20 bytes
    // gives min(160, 150) - 140 = 10. At the end of the window, or for a negative count, the
    // result is not positive and nothing is read.
    const s64 count = std::min<s64>(absolute + byteCount, m_end) - std::max<s64>(absolute, m_start);
    if (count <= 0)
    {
        return 0;
    }
    // Reading where the source happens to stand would leave the window.
    if (!m_source->seek(static_cast<s32>(absolute), false))
    {
        return 0;
    }
    const s32 delivered = m_source->read(buffer, static_cast<s32>(count));
    if (delivered <= 0)
    {
        return 0;
    }
    // Advances by what arrived, not by what was asked, so a short read can be continued from the
    // right byte.
    m_position += delivered;
    return delivered;
}

bool CFileSliceInputFile::seek(s32 position, bool relative)
{
    const s64 target = relative ? static_cast<s64>(m_position) + position : position;
    m_position = static_cast<s32>(std::clamp<s64>(target, 0, static_cast<s64>(m_end) - m_start));
    return true;
}

IInputFile* createFileSliceInputFile(const core::CStringW& name, IInputFile* source, s32 start, s32 size)
{
    return new CFileSliceInputFile(name, source, start, size);
}

} // namespace krv::io
