/*
 * Keeps a file's bytes in a list of equally sized heap blocks, so growing never moves data already
 * written. Reads and writes turn the shared position into a block number and an offset, and copy
 * piece by piece across block borders. The position stays between 0 and the size, and the size
 * stays within the blocks' capacity; reading relies on both and does not check the block list. As
 * seek refuses targets beyond the size, no gap of unwritten bytes can arise below it.
 */
#include "engine/io/VirtualFile.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "engine/core/Logger.h"

namespace krv::io
{

CVirtualFile::CVirtualFile(const core::CStringW& name, u32 blockSize) : m_blockSize(blockSize), m_name(name)
{
}

CVirtualFile::~CVirtualFile()
{
    for (u32 i = 0; i < m_blocks.size(); ++i)
    {
        delete[] m_blocks[i];
    }
    m_blocks.clear();
}

s32 CVirtualFile::write(const void* buffer, s32 byteCount)
{
    // A file of zero-byte blocks can hold nothing (and would divide by zero below).
    if (byteCount <= 0 || !buffer || m_blockSize == 0)
    {
        return 0;
    }
    // Positions are signed 32-bit: what would pass the largest one is cut off.
    s64 length = byteCount;
    if (static_cast<s64>(m_position) + length > INT_MAX)
    {
        length = static_cast<s64>(INT_MAX) - m_position;
        if (length <= 0)
        {
            return 0;
        }
    }
    const u64 end = static_cast<u64>(m_position) + static_cast<u64>(length);
    const u64 capacity = static_cast<u64>(m_blocks.size()) * m_blockSize;
    // The needed blocks are all added before a byte is copied, so a failed allocation leaves
    // contents, size and position as they were.
    if (end >= capacity)
    {
        // With 16-byte blocks and none present, a write ending at 20 adds 20 / 16 - 0 + 1 = 2
        // blocks. The subtraction cannot wrap, because end is at least the capacity here.
        const u64 newBlocks = end / m_blockSize - m_blocks.size() + 1;
        for (u64 i = 0; i < newBlocks; ++i)
        {
            u8* block = new (std::nothrow) u8[m_blockSize];
            if (!block)
            {
                core::CStringW message(u"Not enough memory for write data in virtualFile ");
                message += m_name;
                core::CLogger::instance()->log(message, core::LogError);
                return 0;
            }
            m_blocks.pushBack(block);
        }
    }
    const u8* source = static_cast<const u8*>(buffer);
    u64 offset = static_cast<u64>(m_position);
    u64 remaining = static_cast<u64>(length);
    while (remaining > 0)
    {
        const u32 inBlock = static_cast<u32>(offset % m_blockSize);
        // Cuts each copy at the block's end: 20 bytes from position 10 in 16-byte blocks go as 6
        // and then 14.
        const u64 chunk = std::min<u64>(remaining, m_blockSize - inBlock);
        std::memcpy(m_blocks[static_cast<u32>(offset / m_blockSize)] + inBlock, source, chunk);
        source += chunk;
        offset += chunk;
        remaining -= chunk;
    }
    m_position = static_cast<s32>(offset);
    // Overwriting earlier bytes leaves the size alone; only passing the old end raises it.
    if (m_position > m_size)
    {
        m_size = m_position;
    }
    return static_cast<s32>(length);
}

s32 CVirtualFile::read(void* buffer, s32 byteCount)
{
    s64 length = byteCount;
    if (static_cast<s64>(m_position) + length > m_size)
    {
        length = static_cast<s64>(m_size) - m_position;
    }
    // A negative count ends here as well. So does every read of a file with zero-sized blocks,
    // whose size stays 0, before the division by the block size.
    if (length <= 0 || !buffer)
    {
        return 0;
    }
    u8* target = static_cast<u8*>(buffer);
    u64 offset = static_cast<u64>(m_position);
    u64 remaining = static_cast<u64>(length);
    while (remaining > 0)
    {
        const u32 inBlock = static_cast<u32>(offset % m_blockSize);
        const u64 chunk = std::min<u64>(remaining, m_blockSize - inBlock);
        std::memcpy(target, m_blocks[static_cast<u32>(offset / m_blockSize)] + inBlock, chunk);
        target += chunk;
        offset += chunk;
        remaining -= chunk;
    }
    m_position = static_cast<s32>(offset);
    return static_cast<s32>(length);
}

bool CVirtualFile::seek(s32 position, bool relative)
{
    // Added in 64 bits, so a large relative step cannot overflow before the range test.
    const s64 target = relative ? static_cast<s64>(m_position) + position : position;
    if (target < 0 || target > m_size)
    {
        return false;
    }
    m_position = static_cast<s32>(target);
    return true;
}

} // namespace krv::io
