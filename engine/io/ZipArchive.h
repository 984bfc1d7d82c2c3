#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/io/ArchiveLoader.h"

namespace krv::io
{

// The 30-byte local file header of a zip entry, as read (little-endian on disk).
struct SZipLocalHeader
{
    static constexpr u32 Signature = 0x04034B50;
    static constexpr u32 Size = 30;
    // General purpose flag bit 3: the sizes and CRC follow the data in a data descriptor.
    static constexpr u16 FlagDataDescriptor = 0x0008;

    u32 signature = 0;
    u16 versionToExtract = 0;
    u16 flags = 0;
    u16 compressionMethod = 0;
    u16 lastModTime = 0;
    u16 lastModDate = 0;
    u32 crc32 = 0;
    u32 compressedSize = 0;
    u32 uncompressedSize = 0;
    u16 fileNameLength = 0;
    u16 extraFieldLength = 0;

    // Decodes the 30 bytes at `bytes`.
    static SZipLocalHeader parse(const u8* bytes);
};

// What the central directory says of one entry: the sizes an entry with a data descriptor leaves
// out of its local header.
struct SZipCentralEntry
{
    u32 localHeaderOffset = 0;
    u32 crc32 = 0;
    u32 compressedSize = 0;
    u32 uncompressedSize = 0;

    bool operator<(const SZipCentralEntry& other) const
    {
        return localHeaderOffset < other.localHeaderOffset;
    }
};

// Finds the end-of-central-directory record in the last bytes of an archive (`tail`, `tailSize`
// bytes that end at the end of a file of `fileSize` bytes) and gives the central directory's offset
// and size. False when there is no record or it points outside the file.
bool findZipCentralDirectory(const u8* tail, u32 tailSize, u32 fileSize, u32& offset, u32& size);

// Decodes the central directory records in `bytes`; stops quietly at the first record that does
// not fit. The result is sorted by local header offset.
void parseZipCentralDirectory(const u8* bytes, u32 size, core::CArray<SZipCentralEntry>& entries);

// Inflates a raw deflate stream into exactly `outSize` bytes and checks them against the CRC-32.
// False when the stream is broken, ends early, holds more, or the CRC differs.
bool inflateZipEntry(const u8* in, u32 inSize, u8* out, u32 outSize, u32 crc32);

// One entry of a zip archive.
struct SZipEntry
{
    // The stored name including its folders: the sort and search key.
    core::CStringW lookupName;
    // The stored name up to and including its last '/', empty when it has none.
    core::CStringW folder;
    core::CStringW storedName;
    // File position of the entry's data.
    u32 dataOffset = 0;
    // As read; for an entry with a data descriptor the CRC and sizes are the real ones.
    SZipLocalHeader localHeader;

    bool operator<(const SZipEntry& other) const { return lookupName < other.lookupName; }
};

// Reads the stored and deflated entries of a zip archive, found by walking its local headers.
class CVirtualFilesReaderZip : public IVirtualFilesReader
{
public:
    // Takes a reference on the file and reads the entries from its current position.
    explicit CVirtualFilesReaderZip(IInputFile* file);
    ~CVirtualFilesReaderZip() override;

    const core::CStringW& getArchivePath() const override { return m_archivePath; }
    const core::CStringW& getTypeName() const override { return m_typeName; }
    u32 getFileCount() const override { return m_entries.size(); }
    IInputFile* openFileByIndex(u32 index) override;
    IInputFile* openFile(const core::CStringW& name) override;
    s32 findFile(const core::CStringW& name) override;
    const void* getFileEntry(u32 index) const override;

protected:
    // For kinds built on this one that have no archive file.
    CVirtualFilesReaderZip(const core::CStringW& typeName, const core::CStringW& archivePath);

private:
    void scanLocalHeaders();
    bool loadCentralDirectory(core::CArray<SZipCentralEntry>& central);
    // Whether a stored entry's bytes are all there and match its CRC-32.
    bool storedEntryIsIntact(const SZipEntry& entry);

    IInputFile* m_file = nullptr;
    core::CArray<SZipEntry> m_entries;
    core::CStringW m_typeName;
    core::CStringW m_archivePath;
};

class CVirtualFilesLoaderZip : public IVirtualFilesLoader
{
public:
    explicit CVirtualFilesLoaderZip(IVirtualFileSystem* fileSystem) : m_fileSystem(fileSystem) {}

    // True when the file starts with a local header signature.
    bool isLoadableFile(IInputFile* file) override;
    // Extensions "zip" and "pk3", in any case.
    bool isLoadableFileName(const core::CStringW& path) override;
    IVirtualFilesReader* createReader(IInputFile* file, const char* key) override;
    IVirtualFilesReader* createReader(const core::CStringW& path, const char* key) override;

private:
    IVirtualFileSystem* m_fileSystem;
};

} // namespace krv::io
