#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/io/ArchiveLoader.h"

namespace krv::io
{

// The packed archive format: a 16-byte header ("KCA\0", directory offset, entry count, reserved),
// the entries' bytes, and a directory of (name length, name, data offset, data size) records.
// Everything after the header is scrambled with the archive key: the byte at file position P is
// its plain value XOR key[(P - 16) mod L]. An empty key leaves the bytes as stored.
struct SKcaHeader
{
    static constexpr u32 Size = 16;
    // Where the scrambled part starts.
    static constexpr u32 DataStart = 16;

    u32 directoryOffset = 0;
    u32 entryCount = 0;

    // Decodes 16 header bytes; false when the magic is not "KCA\0".
    static bool parse(const u8* bytes, SKcaHeader& header);
};

// XORs `count` bytes read from file position `position` (at least 16) with the key, in place.
// Nothing happens for an empty key.
void unscrambleKca(u8* bytes, u32 count, u32 position, const u8* key, u32 keyLength);

struct SKcaEntry
{
    core::CStringW name;
    u32 dataOffset = 0;
    u32 dataSize = 0;

    bool operator<(const SKcaEntry& other) const { return name < other.name; }
};

// Reads a packed archive: the directory once at construction, each entry when it is opened, as an
// independent memory file.
class CVirtualFilesReaderKca : public IVirtualFilesReader
{
public:
    // Takes a reference on the file. The key is the caller's setting (null for none); it is kept
    // only to unscramble and never written anywhere.
    CVirtualFilesReaderKca(IInputFile* file, const char* key);
    ~CVirtualFilesReaderKca() override;

    const core::CStringW& getArchivePath() const override { return m_archivePath; }
    const core::CStringW& getTypeName() const override { return m_typeName; }
    u32 getFileCount() const override { return m_entries.size(); }
    IInputFile* openFileByIndex(u32 index) override;
    IInputFile* openFile(const core::CStringW& name) override;
    s32 findFile(const core::CStringW& name) override;
    const void* getFileEntry(u32 index) const override;

private:
    bool readDirectory();
    void unscramble(u8* bytes, u32 count, u32 position) const;

    core::CArray<SKcaEntry> m_entries;
    core::CString m_key;
    // The key position while the directory is read.
    u32 m_keyIndex = 0;
    IInputFile* m_file;
    core::CStringW m_typeName;
    core::CStringW m_archivePath;
};

class CVirtualFilesLoaderKca : public IVirtualFilesLoader
{
public:
    explicit CVirtualFilesLoaderKca(IVirtualFileSystem* fileSystem) : m_fileSystem(fileSystem) {}

    // True when the file starts with the magic; the file is left at 0.
    bool isLoadableFile(IInputFile* file) override;
    // The extension "kca", in any case.
    bool isLoadableFileName(const core::CStringW& path) override;
    IVirtualFilesReader* createReader(IInputFile* file, const char* key) override;
    IVirtualFilesReader* createReader(const core::CStringW& path, const char* key) override;

private:
    IVirtualFileSystem* m_fileSystem;
};

} // namespace krv::io
