/*
 * Lists the entries of a zip archive and opens them as input files. The reader's constructor walks
 * the local headers from the file's current position, uses the central directory to fill in or
 * cross-check CRCs and sizes, then sorts the entries by name so that lookups can search them.
 * Opening an entry verifies its CRC-32 first: stored data is handed out as a slice of the archive,
 * deflated data as a file in memory. Scanning, checking and reading share one archive file and
 * move its position, so each step seeks before it reads. The loader recognizes archives and
 * creates readers.
 */
#include "engine/io/ZipArchive.h"

#include <libdeflate.h>
#include <new>
#include <string>

#include "engine/core/Logger.h"
#include "engine/io/FileSliceInputFile.h"
#include "engine/io/InputFile.h"
#include "engine/io/MemoryFile.h"
#include "engine/platform/Utf8.h"

namespace krv::io
{

namespace
{

constexpr u32 CentralHeaderSignature = 0x02014B50;
// This and EndRecordSize cover just the fixed part of a record; names, extra fields and comments
// of variable length follow it.
constexpr u32 CentralHeaderSize = 46;
constexpr u32 EndRecordSignature = 0x06054B50;
constexpr u32 EndRecordSize = 22;
constexpr u32 DataDescriptorSignature = 0x08074B50;
// Deflate cannot expand a byte of input into more than 1032 bytes of output (258-byte matches
// coded in a little over 2 bits); a larger uncompressed size than that is a broken header.
constexpr u64 MaxDeflateRatio = 1032;
// General-purpose flags: the entry is encrypted; its name is UTF-8.
constexpr u16 FlagEncrypted = 0x0001;
constexpr u16 FlagUtf8Name = 0x0800;
// Stored entries are checked in pieces of this size.
constexpr u32 CrcChunkSize = 16384;

// The record of the local header at `offset`, or null.
const SZipCentralEntry* findCentralEntry(const core::CArray<SZipCentralEntry>& central, u32 offset)
{
    // Lower-bound search, which needs the order parseZipCentralDirectory leaves. With offsets 0,
    // 100 and 250, a search for 120 tries 100, then 250, and ends at index 2; 250 is not 120, so
    // the result is null.
    u32 lo = 0;
    u32 hi = central.size();
    while (lo < hi)
    {
        const u32 mid = lo + (hi - lo) / 2;
        if (central[mid].localHeaderOffset < offset)
        {
            lo = mid + 1;
        }
        else
        {
            hi = mid;
        }
    }
    return lo < central.size() && central[lo].localHeaderOffset == offset ? &central[lo] : nullptr;
}

void logError(const char* text, const core::CStringW& name)
{
    core::CLogger::instance()->log(core::CStringW(text) + name, core::LogError);
}

void logWarning(const char* text, const core::CStringW& name)
{
    core::CLogger::instance()->log(core::CStringW(text) + name, core::LogWarning);
}

} // namespace

// Fields are decoded one by one because the struct's layout differs from the disk's: the CRC sits
// at byte 14 there, while alignment normally moves it to 16 in memory. The signature is stored but
// not checked; the caller does that.
SZipLocalHeader SZipLocalHeader::parse(const u8* bytes)
{
    SZipLocalHeader header;
    header.signature = readLittleEndian32(bytes);
    header.versionToExtract = readLittleEndian16(bytes + 4);
    header.flags = readLittleEndian16(bytes + 6);
    header.compressionMethod = readLittleEndian16(bytes + 8);
    header.lastModTime = readLittleEndian16(bytes + 10);
    header.lastModDate = readLittleEndian16(bytes + 12);
    header.crc32 = readLittleEndian32(bytes + 14);
    header.compressedSize = readLittleEndian32(bytes + 18);
    header.uncompressedSize = readLittleEndian32(bytes + 22);
    header.fileNameLength = readLittleEndian16(bytes + 26);
    header.extraFieldLength = readLittleEndian16(bytes + 28);
    return header;
}

// The outputs are set just before returning true; on false they keep the caller's values.
bool findZipCentralDirectory(const u8* tail, u32 tailSize, u32 fileSize, u32& offset, u32& size)
{
    if (tailSize < EndRecordSize || tailSize > fileSize)
    {
        return false;
    }
    const u32 tailStart = fileSize - tailSize;
    // The record is followed by a comment of up to 65535 bytes; search from the end backwards.
    for (u32 at = tailSize - EndRecordSize + 1; at-- > 0;)
    {
        const u8* record = tail + at;
        if (readLittleEndian32(record) != EndRecordSignature)
        {
            continue;
        }
        const u32 commentLength = readLittleEndian16(record + 20);
        // The signature's bytes can also turn up by chance inside a comment or other data. A
        // candidate counts only if its comment fits in the tail and, below, its directory ends no
        // later than the record begins.
        if (at + EndRecordSize + commentLength > tailSize)
        {
            continue;
        }
        const u32 directorySize = readLittleEndian32(record + 12);
        const u32 directoryOffset = readLittleEndian32(record + 16);
        // Widened to 64 bits because offset plus size, both taken from the file, could wrap in 32
        // bits and pass the test.
        const u64 recordPosition = static_cast<u64>(tailStart) + at;
        if (static_cast<u64>(directoryOffset) + directorySize > recordPosition)
        {
            continue;
        }
        offset = directoryOffset;
        size = directorySize;
        return true;
    }
    return false;
}

void parseZipCentralDirectory(const u8* bytes, u32 size, core::CArray<SZipCentralEntry>& entries)
{
    // The offset never passes size, because a record larger than the remaining bytes ends the loop
    // before it is added; that keeps the unsigned size - at from wrapping.
    u32 at = 0;
    while (size - at >= CentralHeaderSize && readLittleEndian32(bytes + at) == CentralHeaderSignature)
    {
        const u8* record = bytes + at;
        SZipCentralEntry entry;
        entry.crc32 = readLittleEndian32(record + 16);
        entry.compressedSize = readLittleEndian32(record + 20);
        entry.uncompressedSize = readLittleEndian32(record + 24);
        entry.localHeaderOffset = readLittleEndian32(record + 42);
        // The lengths of name, extra field and comment come on top of the fixed part: a record
        // with an 8-byte name and nothing else takes 46 + 8 = 54 bytes.
        const u64 recordSize = static_cast<u64>(CentralHeaderSize) + readLittleEndian16(record + 28) +
                               readLittleEndian16(record + 30) + readLittleEndian16(record + 32);
        if (recordSize > size - at)
        {
            break;
        }
        entries.pushBack(entry);
        at += static_cast<u32>(recordSize);
    }
    // findCentralEntry does a binary search by local header offset, so this order is required even
    // when the loop stopped early.
    entries.sort();
}

bool inflateZipEntry(const u8* in, u32 inSize, u8* out, u32 outSize, u32 crc32)
{
    // libdeflate inflates a whole entry at once about twice as fast as zlib; one decompressor per
    // thread, made on first use (entries may be opened on the audio thread too).
    struct SDecompressor
    {
        libdeflate_decompressor* handle = libdeflate_alloc_decompressor();
        ~SDecompressor() { libdeflate_free_decompressor(handle); }
    };
    thread_local SDecompressor decompressor;
    // A failed allocation is not retried: the handle stays null, and later calls on this thread
    // fail as well.
    if (decompressor.handle == nullptr)
    {
        return false;
    }
    // Anything but a complete stream that fills the buffer exactly is a broken entry, never a
    // short file.
    std::size_t produced = 0;
    const libdeflate_result result =
        libdeflate_deflate_decompress(decompressor.handle, in, inSize, out, outSize, &produced);
    // Because the produced size is asked for, libdeflate reports success for a stream that ends
    // below outSize too; the comparison is what turns that into a failure.
    if (result != LIBDEFLATE_SUCCESS || produced != outSize)
    {
        return false;
    }
    return libdeflate_crc32(0, out, outSize) == crc32;
}

CVirtualFilesReaderZip::CVirtualFilesReaderZip(IInputFile* file)
    : m_file(file), m_typeName(u"zip"), m_archivePath(toForwardSlashes(file->getFileName()))
{
    // The reference comes before the scan and is given back in the destructor, so the archive
    // stays available for entries opened later.
    m_file->addReference();
    scanLocalHeaders();
    // findFile searches by lookupName and needs this order. It also fixes the public indices,
    // which therefore follow the names and not the positions in the archive.
    m_entries.sort();
    core::CLogger::instance()->debug(
        core::CString("CVirtualFilesReaderZip created with ").append(m_entries.size()).append(" files"),
        core::LogDebug);
}

// Leaves m_file null and m_entries empty, so openFileByIndex in this class refuses any index
// before it would touch the file.
CVirtualFilesReaderZip::CVirtualFilesReaderZip(const core::CStringW& typeName,
                                               const core::CStringW& archivePath)
    : m_typeName(typeName), m_archivePath(archivePath)
{
}

CVirtualFilesReaderZip::~CVirtualFilesReaderZip()
{
    safeDrop(m_file);
}

// Reads the end of the file to locate the directory, then the directory itself. It moves the file
// position, which scanLocalHeaders allows for by seeking again before its next read. On false,
// central is left as it was.
bool CVirtualFilesReaderZip::loadCentralDirectory(core::CArray<SZipCentralEntry>& central)
{
    const s32 fileSize = m_file->getSize();
    if (fileSize < static_cast<s32>(EndRecordSize))
    {
        return false;
    }
    // The longest possible end is the 22-byte record plus a 65535-byte comment, 65557 bytes; a
    // smaller file is read whole.
    const u32 tailSize = static_cast<u32>(fileSize) < EndRecordSize + 0xFFFF ? static_cast<u32>(fileSize)
                                                                             : EndRecordSize + 0xFFFF;
    u8* tail = new (std::nothrow) u8[tailSize];
    if (!tail)
    {
        return false;
    }
    u32 offset = 0;
    u32 size = 0;
    bool found = m_file->seek(fileSize - static_cast<s32>(tailSize)) &&
                 m_file->read(tail, static_cast<s32>(tailSize)) == static_cast<s32>(tailSize) &&
                 findZipCentralDirectory(tail, tailSize, static_cast<u32>(fileSize), offset, size);
    delete[] tail;
    if (!found)
    {
        return false;
    }
    // The size was checked against the file above.
    u8* directory = new (std::nothrow) u8[size == 0 ? 1 : size];
    if (!directory)
    {
        return false;
    }
    found = m_file->seek(static_cast<s32>(offset)) &&
            m_file->read(directory, static_cast<s32>(size)) == static_cast<s32>(size);
    if (found)
    {
        parseZipCentralDirectory(directory, size, central);
    }
    delete[] directory;
    return found;
}

// Hops from one local header to the next by adding up sizes. Reaching the end of the file or a
// directory signature returns quietly; a break leads to the warning at the bottom. Either way,
// entries collected so far remain usable.
void CVirtualFilesReaderZip::scanLocalHeaders()
{
    const s64 fileSize = m_file->getSize();
    s64 position = m_file->getPos();
    core::CArray<SZipCentralEntry> central;
    bool centralLoaded = false;
    u8 bytes[SZipLocalHeader::Size];
    std::string name;
    bool signatureSeen = false;

    for (;;)
    {
        if (position < 0 || position >= fileSize)
        {
            // The end of the file after the last entry: an archive without a central directory.
            return;
        }
        const s32 got = m_file->seek(static_cast<s32>(position)) ? m_file->read(bytes, sizeof bytes) : 0;
        // Stays true once a header signature was met, and later decides whether the warning says
        // damaged archive or no zip archive.
        signatureSeen =
            signatureSeen || (got >= 4 && readLittleEndian32(bytes) == SZipLocalHeader::Signature);
        const u32 signature = got >= 4 ? readLittleEndian32(bytes) : 0;
        if (signature != SZipLocalHeader::Signature || got != static_cast<s32>(sizeof bytes))
        {
            // The central directory follows the last entry. Anything else ends the list too, but is
            // not a zip archive, or a broken one.
            if (signature == CentralHeaderSignature || signature == EndRecordSignature)
            {
                return;
            }
            break;
        }
        SZipLocalHeader header = SZipLocalHeader::parse(bytes);
        // A header at 0 with a 5-byte name and no extra field puts the data at 35; with 100
        // compressed bytes, the next header is expected at 135.
        const s64 dataOffset =
            position + SZipLocalHeader::Size + header.fileNameLength + header.extraFieldLength;
        name.resize(header.fileNameLength);
        if (dataOffset > fileSize ||
            m_file->read(name.data(), header.fileNameLength) != static_cast<s32>(header.fileNameLength))
        {
            break;
        }

        // Names flagged as UTF-8 are decoded; others are widened byte by byte.
        const core::CStringW storedName = (header.flags & FlagUtf8Name)
                                              ? platform::fromUtf8(name.c_str())
                                              : core::CStringW().assign(name.data(), header.fileNameLength);
        // Loaded once, after the first complete local header and name, so a file that is no zip is
        // not searched for a directory. A failed load leaves central empty: entries with sizes in
        // their local header are still accepted, while one with a data descriptor ends the scan.
        if (!centralLoaded)
        {
            centralLoaded = true;
            loadCentralDirectory(central);
        }
        const SZipCentralEntry* sizes = findCentralEntry(central, static_cast<u32>(position));
        bool refused = false;
        if (!(header.flags & SZipLocalHeader::FlagDataDescriptor))
        {
            // Where the two headers disagree, one of them is damaged: the entry's bytes cannot be
            // trusted whichever is right.
            refused =
                sizes && (sizes->crc32 != header.crc32 || sizes->compressedSize != header.compressedSize ||
                          sizes->uncompressedSize != header.uncompressedSize);
            if (refused)
            {
                logError("Zip entry's local header disagrees with the central directory: ", storedName);
            }
        }
        else
        {
            // The local header carries no sizes; the central directory has them for this header.
            if (!sizes)
            {
                logError("Zip entry without sizes is not in the central directory: ", storedName);
                break;
            }
            header.crc32 = sizes->crc32;
            header.compressedSize = sizes->compressedSize;
            header.uncompressedSize = sizes->uncompressedSize;
        }
        // Data must end inside the file. openFileByIndex relies on this when it allocates and
        // reads compressedSize bytes.
        if (dataOffset + header.compressedSize > fileSize)
        {
            break;
        }

        // A refused entry is left out of the list, but the walk goes on behind it with the sizes
        // of its local header.
        if (!refused)
        {
            SZipEntry entry;
            entry.storedName = storedName;
            if (header.fileNameLength != 0)
            {
                // The slash stays in the folder: "a/b/c.txt" gives "a/b/". Without a slash the
                // folder is empty. Directory entries such as "a/" are listed like files.
                const s32 slash = entry.storedName.findLast(u'/');
                entry.folder = slash < 0 ? core::CStringW() : entry.storedName.subString(0, slash + 1);
                entry.lookupName = entry.storedName;
            }
            entry.dataOffset = static_cast<u32>(dataOffset);
            // This copy already holds the CRC and sizes from the central directory if the local
            // header lacked them, so opening needs no second lookup.
            entry.localHeader = header;
            m_entries.pushBack(entry);
        }

        position = dataOffset + header.compressedSize;
        if (header.flags & SZipLocalHeader::FlagDataDescriptor)
        {
            // CRC and sizes, after an optional signature.
            u8 descriptor[4];
            const bool signed_ = m_file->seek(static_cast<s32>(position)) &&
                                 m_file->read(descriptor, 4) == 4 &&
                                 readLittleEndian32(descriptor) == DataDescriptorSignature;
            // Three 4-byte fields make 12 bytes, 16 with the signature. Their values are skipped
            // because the central directory has supplied them.
            position += signed_ ? 16 : 12;
        }
    }
    if (!signatureSeen)
    {
        logWarning("Not a zip archive: ", m_archivePath);
    }
    else
    {
        core::CLogger::instance()->log(core::CStringW("Zip archive is damaged after ") +
                                           core::CStringW(m_entries.size()) + " entries: " + m_archivePath,
                                       core::LogWarning);
    }
}

IInputFile* CVirtualFilesReaderZip::openFileByIndex(u32 index)
{
    if (index >= m_entries.size())
    {
        return nullptr;
    }
    const SZipEntry& entry = m_entries[index];
    const SZipLocalHeader& header = entry.localHeader;
    // Encrypted entries are listed and can be found by name; the refusal comes only on opening.
    if (header.flags & FlagEncrypted)
    {
        // Handed out, its bytes would be the cipher text taken for the content.
        logError("Zip entry is encrypted, which is not supported: ", entry.lookupName);
        return nullptr;
    }
    switch (header.compressionMethod)
    {
        case 0:
            // Stored data is not transformed, so both sizes must agree. The CRC check reads the
            // whole entry on each open, before the slice is created.
            if (header.uncompressedSize != header.compressedSize || !storedEntryIsIntact(entry))
            {
                logError("Zip entry is damaged: ", entry.lookupName);
                return nullptr;
            }
            return createFileSliceInputFile(entry.lookupName, m_file, static_cast<s32>(entry.dataOffset),
                                            static_cast<s32>(header.compressedSize));
        case 8:
        {
            // The sizes come from the file: the compressed bytes were checked against it by the
            // scan, and the uncompressed size cannot exceed what deflate can make of them.
            if (header.uncompressedSize > 0x7FFFFFFFu ||
                header.uncompressedSize >
                    static_cast<u64>(header.compressedSize) * MaxDeflateRatio + MaxDeflateRatio)
            {
                logError("Error decompressing ", entry.lookupName);
                return nullptr;
            }
            // An empty entry still gets one byte, so a null pointer means just one thing here: the
            // allocation failed.
            u8* out = new (std::nothrow) u8[header.uncompressedSize == 0 ? 1 : header.uncompressedSize];
            u8* in = new (std::nothrow) u8[header.compressedSize == 0 ? 1 : header.compressedSize];
            if (!out || !in)
            {
                // One of the two may have succeeded; deleting the null one has no effect.
                delete[] out;
                delete[] in;
                core::CLogger::instance()->debug(core::CStringW("Not enough memory for decompressing ") +
                                                     entry.lookupName,
                                                 core::LogDebug);
                return nullptr;
            }
            const bool read = m_file->seek(static_cast<s32>(entry.dataOffset)) &&
                              m_file->read(in, static_cast<s32>(header.compressedSize)) ==
                                  static_cast<s32>(header.compressedSize);
            // A short read skips inflating, so leftover buffer contents are not taken for
            // compressed data.
            const bool inflated = read && inflateZipEntry(in, header.compressedSize, out,
                                                          header.uncompressedSize, header.crc32);
            delete[] in;
            if (!inflated)
            {
                delete[] out;
                logError("Error decompressing ", entry.lookupName);
                return nullptr;
            }
            // On success the output buffer is not freed here but passed on to the memory file; the
            // failure paths above delete it themselves.
            return new CMemoryFile(out, static_cast<s32>(header.uncompressedSize), entry.storedName, true);
        }
        default:
            logError("File has unsupported compression method: ", entry.lookupName);
            return nullptr;
    }
}

bool CVirtualFilesReaderZip::storedEntryIsIntact(const SZipEntry& entry)
{
    // Checked as a deflated entry is, but read in pieces: the entry itself stays a slice of the
    // archive, however large.
    u8* chunk = new (std::nothrow) u8[CrcChunkSize];
    if (!chunk || !m_file->seek(static_cast<s32>(entry.dataOffset)))
    {
        delete[] chunk;
        return false;
    }
    // The CRC is carried from piece to piece, which gives the same value as one pass over the
    // entry. 40000 bytes are read as 16384, 16384 and 7232. An empty entry skips the loop and
    // matches only a recorded CRC of 0.
    u32 crc = 0;
    u32 left = entry.localHeader.compressedSize;
    bool complete = true;
    while (left > 0 && complete)
    {
        const u32 wanted = left < CrcChunkSize ? left : CrcChunkSize;
        complete = m_file->read(chunk, static_cast<s32>(wanted)) == static_cast<s32>(wanted);
        crc = libdeflate_crc32(crc, chunk, wanted);
        left -= wanted;
    }
    delete[] chunk;
    // A short read ends the loop and fails the entry whatever the CRC came to.
    return complete && crc == entry.localHeader.crc32;
}

IInputFile* CVirtualFilesReaderZip::openFile(const core::CStringW& name)
{
    // A negative index means not found, so it has to be tested before the cast to unsigned.
    const s32 index = findFile(name);
    return index < 0 ? nullptr : openFileByIndex(static_cast<u32>(index));
}

s32 CVirtualFilesReaderZip::findFile(const core::CStringW& name)
{
    // The lambda hands out names by reference, which spares a string copy per comparison.
    return findSortedName(m_entries.size(), name,
                          [this](u32 i) -> const core::CStringW& { return m_entries[i].lookupName; });
}

const void* CVirtualFilesReaderZip::getFileEntry(u32 index) const
{
    // Points to an SZipEntry inside the array. The array does not change after construction, so
    // the pointer holds as long as the reader lives.
    return index < m_entries.size() ? &m_entries[index] : nullptr;
}

bool CVirtualFilesLoaderZip::isLoadableFile(IInputFile* file)
{
    u8 signature[4];
    // Reads from the current position and leaves the file four bytes further on. An archive
    // without entries begins with its end record and is therefore not recognized.
    return file && file->read(signature, 4) == 4 &&
           readLittleEndian32(signature) == SZipLocalHeader::Signature;
}

bool CVirtualFilesLoaderZip::isLoadableFileName(const core::CStringW& path)
{
    return hasExtension(path, "zip") || hasExtension(path, "pk3");
}

IVirtualFilesReader* CVirtualFilesLoaderZip::createReader(IInputFile* file, const char* key)
{
    if (!file)
    {
        return nullptr;
    }
    // The reader scans from the current position, and isLoadableFile may have moved it past the
    // first signature.
    file->seek(0);
    return new CVirtualFilesReaderZip(file);
}

IVirtualFilesReader* CVirtualFilesLoaderZip::createReader(const core::CStringW& path, const char* key)
{
    return createReaderForPath(this, m_fileSystem, path, key);
}

} // namespace krv::io
