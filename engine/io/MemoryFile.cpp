/*
 * Reads and writes a caller's memory block of fixed size as a file, with one position shared by
 * both directions. Transfers are cut at the end of the block, so writing never makes it grow.
 */
#include "engine/io/MemoryFile.h"

#include <cstring>

namespace krv::io
{

CMemoryFile::CMemoryFile(void* data, s32 size, const core::CStringW& name, bool ownsData)
    : m_data(static_cast<u8*>(data)), m_size(size), m_name(name), m_ownsData(ownsData)
{
}

CMemoryFile::~CMemoryFile()
{
    if (m_ownsData)
    {
        // An owned block must have been allocated with new[] as bytes to match this.
        delete[] m_data;
    }
}

s32 CMemoryFile::clampCount(s32 byteCount) const
{
    // In 64 bits, so that a large count cannot overflow the sum.
    s64 count = byteCount;
    if (static_cast<s64>(m_position) + count > m_size)
    {
        count = static_cast<s64>(m_size) - m_position;
    }
    // At position 8 of 10, a request for 5 bytes becomes 2. At the end, or for a negative request,
    // the count is 0.
    return count < 1 ? 0 : static_cast<s32>(count);
}

s32 CMemoryFile::read(void* buffer, s32 byteCount)
{
    const s32 count = clampCount(byteCount);
    if (count == 0 || !buffer)
    {
        return 0;
    }
    std::memcpy(buffer, m_data + m_position, static_cast<std::size_t>(count));
    m_position += count;
    return count;
}

s32 CMemoryFile::write(const void* buffer, s32 byteCount)
{
    const s32 count = clampCount(byteCount);
    if (count == 0 || !buffer)
    {
        return 0;
    }
    std::memcpy(m_data + m_position, buffer, static_cast<std::size_t>(count));
    m_position += count;
    return count;
}

bool CMemoryFile::seek(s32 position, bool relative)
{
    const s64 target = relative ? static_cast<s64>(m_position) + position : position;
    // The end itself is a valid target, where reads give 0. A refused seek leaves the position
    // unchanged.
    if (target < 0 || target > m_size)
    {
        return false;
    }
    m_position = static_cast<s32>(target);
    return true;
}

} // namespace krv::io
