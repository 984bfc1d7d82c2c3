#pragma once

#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace krv::io
{

class IInputFile;
class IVirtualFileSystem;

// One mounted folder or archive: lists its entries and opens them. Names inside a reader are
// compared exactly (case-sensitive), with '/' as the separator.
class IVirtualFilesReader : public IReferenceCounted
{
public:
    ~IVirtualFilesReader() override = default;
    // The archive's path with every '\\' turned into '/'.
    virtual const core::CStringW& getArchivePath() const = 0;
    // "zip", "mount" or "kca".
    virtual const core::CStringW& getTypeName() const = 0;
    virtual u32 getFileCount() const = 0;
    // A new file (one reference for the caller) or null.
    virtual IInputFile* openFileByIndex(u32 index) = 0;
    virtual IInputFile* openFile(const core::CStringW& name) = 0;
    // The entry's index, or -1 when there is none of that name.
    virtual s32 findFile(const core::CStringW& name) = 0;
    // The kind's own entry record; null when index >= count.
    virtual const void* getFileEntry(u32 index) const = 0;
};

// Recognises one kind of archive and makes readers for it. The key is an 8-bit text that may be
// null; only the packed archive uses it. Loaders hold the file system that made them (not counted).
class IVirtualFilesLoader : public IReferenceCounted
{
public:
    ~IVirtualFilesLoader() override = default;
    // The caller positions the file at 0 first.
    virtual bool isLoadableFile(IInputFile* file) = 0;
    virtual bool isLoadableFileName(const core::CStringW& path) = 0;
    virtual IVirtualFilesReader* createReader(IInputFile* file, const char* key) = 0;
    virtual IVirtualFilesReader* createReader(const core::CStringW& path, const char* key) = 0;
};

// Opens the path a loader was asked to mount, through the file system when there is one (so that
// its lookup order applies) and as a plain disk file when there is none, and has the loader read
// it; null when the path does not open or the loader refuses the file.
IVirtualFilesReader* createReaderForPath(IVirtualFilesLoader* loader, IVirtualFileSystem* fileSystem,
                                         const core::CStringW& path, const char* key);

// The path with every '\\' turned into '/'.
core::CStringW toForwardSlashes(const core::CStringW& path);

// True when the path's extension equals `extension` (lower case), ignoring the case of 'A'..'Z'.
bool hasExtension(const core::CStringW& path, const char* extension);

// Little-endian integers as archives store them.
inline u16 readLittleEndian16(const u8* bytes)
{
    return static_cast<u16>(bytes[0] | (bytes[1] << 8));
}

inline u32 readLittleEndian32(const u8* bytes)
{
    return static_cast<u32>(bytes[0]) | (static_cast<u32>(bytes[1]) << 8) |
           (static_cast<u32>(bytes[2]) << 16) | (static_cast<u32>(bytes[3]) << 24);
}

// Bisection over entries sorted by name (each entry's `name(i)` gives its key): the index of the
// entry equal to `name`, or -1. The steps are those every reader uses, so that duplicate names
// resolve the same way in each kind.
template <typename NameOf>
s32 findSortedName(u32 count, const core::CStringW& name, NameOf nameOf)
{
    if (count == 0)
    {
        return -1;
    }
    s32 lo = 0;
    s32 hi = static_cast<s32>(count) - 1;
    s32 mid = 0;
    do
    {
        mid = (lo + hi) / 2;
        if (name < nameOf(static_cast<u32>(mid)))
        {
            hi = mid - 1;
        }
        else
        {
            lo = mid + 1;
        }
    } while (nameOf(static_cast<u32>(mid)) != name && hi >= lo);
    return nameOf(static_cast<u32>(mid)) == name ? mid : -1;
}

} // namespace krv::io
