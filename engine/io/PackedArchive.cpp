/*
 * Reads packed archives whose directory and entry bytes are XORed with a repeating key. A loader
 * recognises the format by its magic or extension and builds a reader, which unscrambles the
 * directory once, sorts the entries by name and then serves them by name or index. Opening an
 * entry moves the shared archive file, copies the bytes into a new buffer, unscrambles them there
 * and wraps them in a memory file. The key phase depends only on the file position, so a range can
 * be unscrambled by itself as long as the position it was read from is passed along.
 */
#include "engine/io/PackedArchive.h"

#include <cstring>
#include <new>

#include "engine/core/Logger.h"
#include "engine/io/InputFile.h"
#include "engine/io/MemoryFile.h"

namespace krv::io
{

namespace
{

// Length field and the two 32-bit values of a directory record with an empty name.
constexpr u32 MinDirectoryRecord = 10;
// Keys up to this length are unscrambled through a stream of the repeated key.
constexpr u32 MaxExpandedKey = 256;
constexpr u32 ExpandedKeyBytes = 4096;

// bytes[i] ^= mask[i], eight bytes at a time where it can.
void xorBytes(u8* bytes, const u8* mask, u32 count)
{
    // The words go through locals with memcpy because the pointers need not be aligned:
    // unscrambleKca passes a mask that starts at an arbitrary key index. XOR treats each byte
    // alone, so the machine's byte order does not matter. A count of 19 takes two words here and 3
    // single bytes in the second loop.
    u32 i = 0;
    for (; i + 8 <= count; i += 8)
    {
        u64 word;
        u64 maskWord;
        std::memcpy(&word, bytes + i, 8);
        std::memcpy(&maskWord, mask + i, 8);
        word ^= maskWord;
        std::memcpy(bytes + i, &word, 8);
    }
    for (; i < count; ++i)
    {
        bytes[i] ^= mask[i];
    }
}

void logWarning(const char* text, const core::CStringW& name)
{
    core::CLogger::instance()->log(core::CStringW(text) + name, core::LogWarning);
}

} // namespace

bool SKcaHeader::parse(const u8* bytes, SKcaHeader& header)
{
    if (bytes[0] != 'K' || bytes[1] != 'C' || bytes[2] != 'A' || bytes[3] != 0)
    {
        return false;
    }
    // The values are taken as stored; readDirectory checks them against the file size. Bytes 12 to
    // 15 are not looked at.
    header.directoryOffset = readLittleEndian32(bytes + 4);
    header.entryCount = readLittleEndian32(bytes + 8);
    return true;
}

void unscrambleKca(u8* bytes, u32 count, u32 position, const u8* key, u32 keyLength)
{
    if (keyLength == 0)
    {
        return;
    }
    // With a 5-byte key, position 30 starts at key byte (30 - 16) % 5 = 4. A position below 16
    // would wrap the unsigned subtraction, which is why readDirectory and openFileByIndex refuse
    // such offsets first.
    u32 index = (position - SKcaHeader::DataStart) % keyLength;
    if (keyLength <= MaxExpandedKey)
    {
        // The key repeated into a stream a whole number of keys long, so that long runs are XORed
        // against contiguous bytes a word at a time; the key position is the same after every run.
        u8 stream[ExpandedKeyBytes + MaxExpandedKey];
        // A 5-byte key gives a run of 5 * 819 = 4095 bytes.
        const u32 run = keyLength * (ExpandedKeyBytes / keyLength);
        // The extra key length leaves room for the starting index, which is always smaller than
        // it. A short request builds only what it reads: 10 bytes from index 4 need 14 stream
        // bytes.
        const u32 streamLength = count < run ? count + index : run + keyLength;
        // Filled by doubling what is already there: a division a byte would cost more than the
        // XOR of a small entry.
        std::memcpy(stream, key, keyLength < streamLength ? keyLength : streamLength);
        // filled is a whole number of keys at each copy, so the copied part continues the key in
        // phase. For 14 stream bytes and a 5-byte key the stream grows from 5 to 10, and then by
        // the last 4.
        for (u32 filled = keyLength; filled < streamLength; filled *= 2)
        {
            std::memcpy(stream + filled, stream,
                        filled < streamLength - filled ? filled : streamLength - filled);
        }
        while (count > 0)
        {
            const u32 length = count < run ? count : run;
            xorBytes(bytes, stream + index, length);
            bytes += length;
            count -= length;
        }
        return;
    }
    // A longer key is used in place: the first piece runs from index to the key's end and later
    // ones start at key byte 0. With 300 key bytes and index 290 the pieces are 10, 300, 300 and
    // so on.
    while (count > 0)
    {
        const u32 length = count < keyLength - index ? count : keyLength - index;
        xorBytes(bytes, key + index, length);
        bytes += length;
        count -= length;
        index = 0;
    }
}

CVirtualFilesReaderKca::CVirtualFilesReaderKca(IInputFile* file, const char* key)
    : m_key(key ? key : ""), m_file(file), m_typeName(u"kca"),
      m_archivePath(toForwardSlashes(file->getFileName()))
{
    // The reference keeps the archive file alive for later entry reads; the destructor gives it
    // back.
    m_file->addReference();
    if (!readDirectory())
    {
        // Records read before the failure go too, so the reader is left with no entries and not
        // with part of a list.
        m_entries.clear();
        logWarning("Not a readable kca archive: ", m_archivePath);
    }
    // findFile searches by name in this order, and indices refer to it, not to the order of the
    // directory.
    m_entries.sort();
}

CVirtualFilesReaderKca::~CVirtualFilesReaderKca()
{
    safeDrop(m_file);
}

void CVirtualFilesReaderKca::unscramble(u8* bytes, u32 count, u32 position) const
{
    unscrambleKca(bytes, count, position, reinterpret_cast<const u8*>(m_key.cStr()), m_key.length());
}

bool CVirtualFilesReaderKca::readDirectory()
{
    // A negative size counts as 0, which makes the directory check below fail.
    const u32 fileSize = static_cast<u32>(m_file->getSize() < 0 ? 0 : m_file->getSize());
    u8 bytes[SKcaHeader::Size];
    SKcaHeader header;
    if (!m_file->seek(0) || m_file->read(bytes, SKcaHeader::Size) != static_cast<s32>(SKcaHeader::Size) ||
        !SKcaHeader::parse(bytes, header))
    {
        return false;
    }
    // The directory and its records must lie inside the file before anything is reserved for them.
    if (header.directoryOffset < SKcaHeader::DataStart || header.directoryOffset > fileSize ||
        header.entryCount > (fileSize - header.directoryOffset) / MinDirectoryRecord ||
        !m_file->seek(static_cast<s32>(header.directoryOffset)))
    {
        // The offset tests come first so that the subtraction cannot wrap. Dividing avoids a
        // product that could overflow: with 1000 bytes and a directory at 900, at most 100 / 10 =
        // 10 records are accepted.
        return false;
    }
    const u32 keyLength = m_key.length();
    m_keyIndex = keyLength == 0 ? 0 : (header.directoryOffset - SKcaHeader::DataStart) % keyLength;
    // Tracks the file position by hand, because the key phase of each piece is derived from it; it
    // must advance by exactly what was read, and only after that piece is unscrambled.
    u32 position = header.directoryOffset;
    core::CArray<u8> record;
    for (u32 i = 0; i < header.entryCount; ++i)
    {
        u8 lengthBytes[2];
        if (m_file->read(lengthBytes, 2) != 2)
        {
            core::CLogger::instance()->debug("Unable to read file description", core::LogDebug);
            return false;
        }
        unscramble(lengthBytes, 2, position);
        position += 2;
        const u32 nameLength = readLittleEndian16(lengthBytes);
        const u32 recordSize = nameLength + 8;
        // Tested before the buffer is sized, so a length that runs past the end of the file
        // reserves nothing. A name of 5 bytes leaves 13 bytes to read.
        if (recordSize > fileSize - position)
        {
            core::CLogger::instance()->debug("Unable to read file description", core::LogDebug);
            return false;
        }
        record.setUsed(recordSize);
        if (m_file->read(record.getData(), static_cast<s32>(recordSize)) != static_cast<s32>(recordSize))
        {
            core::CLogger::instance()->debug("Unable to read file description", core::LogDebug);
            return false;
        }
        unscramble(record.getData(), recordSize, position);
        position += recordSize;
        m_keyIndex = keyLength == 0 ? 0 : (position - SKcaHeader::DataStart) % keyLength;

        SKcaEntry entry;
        // Name bytes are character codes 0 to 255: widened without sign.
        for (u32 c = 0; c < nameLength; ++c)
        {
            entry.name.append(static_cast<wchar>(record[c]));
        }
        // Offset and size are only stored here. openFileByIndex checks them, so one bad entry does
        // not make the others unreachable.
        entry.dataOffset = readLittleEndian32(record.getData() + nameLength);
        entry.dataSize = readLittleEndian32(record.getData() + nameLength + 4);
        m_entries.pushBack(entry);
    }
    m_keyIndex = 0;
    return true;
}

IInputFile* CVirtualFilesReaderKca::openFileByIndex(u32 index)
{
    if (index >= m_entries.size())
    {
        return nullptr;
    }
    const SKcaEntry& entry = m_entries[index];
    // An empty entry can be found by name but not opened.
    if (entry.dataSize == 0)
    {
        return nullptr;
    }
    // The sum below is formed in 64 bits, since two 32-bit values could wrap: 0xFFFFFFF0 + 0x20
    // would come out as 0x10 and pass.
    const s32 fileSize = m_file->getSize();
    if (entry.dataOffset < SKcaHeader::DataStart || fileSize < 0 ||
        static_cast<u64>(entry.dataOffset) + entry.dataSize > static_cast<u64>(fileSize))
    {
        logWarning("Archive entry lies outside its archive: ", entry.name);
        return nullptr;
    }
    u8* data = new (std::nothrow) u8[entry.dataSize];
    if (!data)
    {
        core::CLogger::instance()->debug(core::CStringW("Not enough memory for decompressing ") + entry.name,
                                         core::LogDebug);
        return nullptr;
    }
    if (!m_file->seek(static_cast<s32>(entry.dataOffset)) ||
        m_file->read(data, static_cast<s32>(entry.dataSize)) != static_cast<s32>(entry.dataSize))
    {
        // The buffer belongs to this function until a memory file takes it over.
        delete[] data;
        return nullptr;
    }
    unscramble(data, entry.dataSize, entry.dataOffset);
    // The true hands over the buffer, which the file frees with the array delete that matches the
    // new above. The size fits a signed value because it was checked against fileSize.
    return new CMemoryFile(data, static_cast<s32>(entry.dataSize), entry.name, true);
}

IInputFile* CVirtualFilesReaderKca::openFile(const core::CStringW& name)
{
    const s32 index = findFile(name);
    return index < 0 ? nullptr : openFileByIndex(static_cast<u32>(index));
}

s32 CVirtualFilesReaderKca::findFile(const core::CStringW& name)
{
    return findSortedName(m_entries.size(), name,
                          [this](u32 i) -> const core::CStringW& { return m_entries[i].name; });
}

const void* CVirtualFilesReaderKca::getFileEntry(u32 index) const
{
    // The pointer leads to an SKcaEntry inside this reader's array and must not be used after the
    // reader is gone.
    return index < m_entries.size() ? &m_entries[index] : nullptr;
}

bool CVirtualFilesLoaderKca::isLoadableFile(IInputFile* file)
{
    if (!file)
    {
        return false;
    }
    u8 bytes[SKcaHeader::Size];
    file->seek(0);
    const s32 got = file->read(bytes, SKcaHeader::Size);
    file->seek(0);
    // The count is tested first because bytes that were not read hold no defined value.
    return got >= 4 && bytes[0] == 'K' && bytes[1] == 'C' && bytes[2] == 'A' && bytes[3] == 0;
}

bool CVirtualFilesLoaderKca::isLoadableFileName(const core::CStringW& path)
{
    return hasExtension(path, "kca");
}

IVirtualFilesReader* CVirtualFilesLoaderKca::createReader(IInputFile* file, const char* key)
{
    if (!file)
    {
        return nullptr;
    }
    file->seek(0);
    // The reader adds its own reference, so the caller still releases the one it holds.
    return new CVirtualFilesReaderKca(file, key);
}

IVirtualFilesReader* CVirtualFilesLoaderKca::createReader(const core::CStringW& path, const char* key)
{
    return createReaderForPath(this, m_fileSystem, path, key);
}

} // namespace krv::io
