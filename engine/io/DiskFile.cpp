/*
 * Wraps C streams as input and output files with signed 32-bit positions. Both classes open in the
 * constructor through one helper that also measures the length, and close in the destructor, so
 * the object's lifetime is the stream's. A failed open shows only in isOpen; the create functions
 * test it and turn it into null. The stream helpers accept a null handle, which lets a closed
 * object answer calls without checks of its own.
 */
#include "engine/io/DiskFile.h"

#include <climits>

#include "engine/platform/Files.h"

namespace krv::io
{

namespace
{

// Positions beyond what a signed 32-bit value holds are reported as its largest value.
s32 toPosition(long value)
{
    // ftell reports failure as -1, which is passed on and must not be taken for an offset.
    if (value < 0)
    {
        return -1;
    }
    return value > INT_MAX ? INT_MAX : static_cast<s32>(value);
}

std::FILE* openAndMeasure(const core::CStringW& path, const char* mode, s32& size)
{
    size = 0;
    if (path.empty())
    {
        return nullptr;
    }
    std::FILE* handle = platform::openFile(path.cStr(), mode);
    if (handle)
    {
        // The length is found by moving to the end and asking for the position there. The stream
        // is then put back to the start, or the first read would find nothing.
        std::fseek(handle, 0, SEEK_END);
        size = toPosition(std::ftell(handle));
        if (size < 0)
        {
            size = 0;
        }
        std::fseek(handle, 0, SEEK_SET);
    }
    return handle;
}

bool seekStream(std::FILE* handle, s32 position, bool relative)
{
    // A null handle fails before fseek is reached. Success says only that the stream moved: fseek
    // also accepts a position past the end of the file.
    return handle && std::fseek(handle, position, relative ? SEEK_CUR : SEEK_SET) == 0;
}

s32 tellStream(std::FILE* handle)
{
    // A closed file stands at 0, while an open one whose position cannot be told gives -1.
    return handle ? toPosition(std::ftell(handle)) : 0;
}

} // namespace

CDiskInputFile::CDiskInputFile(const core::CStringW& path) : m_name(path)
{
    m_handle = openAndMeasure(m_name, "rb", m_size);
}

CDiskInputFile::~CDiskInputFile()
{
    if (m_handle)
    {
        std::fclose(m_handle);
    }
}

s32 CDiskInputFile::read(void* buffer, s32 byteCount)
{
    // A negative count would become a huge unsigned size for fread.
    if (!m_handle || byteCount <= 0 || !buffer)
    {
        return 0;
    }
    // With an element size of 1 the result of fread is a count of bytes, so a short read near the
    // end reports exactly what arrived.
    return static_cast<s32>(std::fread(buffer, 1, static_cast<std::size_t>(byteCount), m_handle));
}

bool CDiskInputFile::seek(s32 position, bool relative)
{
    return seekStream(m_handle, position, relative);
}

s32 CDiskInputFile::getPos() const
{
    return tellStream(m_handle);
}

CDiskOutputFile::CDiskOutputFile(const core::CStringW& path, bool append) : m_name(path)
{
    // Mode "wb" empties an existing file before it is measured, which makes the size 0; "ab" keeps
    // the contents.
    m_handle = openAndMeasure(m_name, append ? "ab" : "wb", m_size);
}

CDiskOutputFile::~CDiskOutputFile()
{
    if (m_handle)
    {
        // Closing also flushes what the stream still buffers, so written data may not reach the
        // file before this point.
        std::fclose(m_handle);
    }
}

s32 CDiskOutputFile::write(const void* buffer, s32 byteCount)
{
    if (!m_handle || byteCount <= 0 || !buffer)
    {
        return 0;
    }
    return static_cast<s32>(std::fwrite(buffer, 1, static_cast<std::size_t>(byteCount), m_handle));
}

bool CDiskOutputFile::seek(s32 position, bool relative)
{
    return seekStream(m_handle, position, relative);
}

s32 CDiskOutputFile::getPos() const
{
    return tellStream(m_handle);
}

IInputFile* createDiskInputFile(const core::CStringW& path)
{
    CDiskInputFile* file = new CDiskInputFile(path);
    if (!file->isOpen())
    {
        // Releasing the sole reference destroys the object, so the caller never holds a file that
        // is not open.
        file->release();
        return nullptr;
    }
    return file;
}

IOutputFile* createDiskOutputFile(const core::CStringW& path, bool append)
{
    CDiskOutputFile* file = new CDiskOutputFile(path, append);
    if (!file->isOpen())
    {
        file->release();
        return nullptr;
    }
    return file;
}

} // namespace krv::io
