#pragma once

#include "engine/core/Array.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"

namespace krv::io
{

struct SFileListEntry
{
    core::CStringW name;
    // Built on the first request for it.
    core::CStringW fullName;
    u32 size = 0;
    bool isDirectory = false;

    // Folders first; then names unit by unit with 'A' to 'Z' folded to lower case, a proper prefix
    // first.
    bool operator<(const SFileListEntry& other) const;
};

// A list of the entries of a folder.
class IFileList : public IReferenceCounted
{
public:
    virtual u32 getFileCount() const = 0;
    // Null when index is out of range.
    virtual const core::CStringW* getFileName(u32 index) const = 0;
    // The folder, a separator and the name; null when index is out of range.
    virtual const core::CStringW* getFullFileName(u32 index) = 0;
    // False when index is out of range.
    virtual bool isDirectory(u32 index) const = 0;
};

// The entries of the working directory, read once at creation ("." and ".." among them), folders
// first and then by name.
class CDirectoryListing : public IFileList
{
public:
    CDirectoryListing();

    u32 getFileCount() const override { return m_entries.size(); }
    const core::CStringW* getFileName(u32 index) const override;
    const core::CStringW* getFullFileName(u32 index) override;
    bool isDirectory(u32 index) const override;

    const core::CStringW& getPath() const { return m_path; }

private:
    core::CStringW m_path;
    core::CArray<SFileListEntry> m_entries;
};

// A new listing of the working directory with one reference for the caller.
IFileList* createDirectoryListing();

} // namespace krv::io
