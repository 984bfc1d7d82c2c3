/*
 * Takes a snapshot of the working directory when the object is constructed, sorts it once, and
 * then answers lookups by index from memory. Later changes on disk or of the working directory do
 * not show. Full names are the exception to the work done up front: each is joined from the stored
 * folder path on first request and kept in its entry.
 */
#include "engine/io/DirectoryListing.h"

#include <climits>

#include "engine/platform/Files.h"

namespace krv::io
{

bool SFileListEntry::operator<(const SFileListEntry& other) const
{
    // The kind decides before any name is looked at, so a folder "z" sorts before a file "a".
    if (isDirectory != other.isDirectory)
    {
        return isDirectory;
    }
    const wchar* a = name.cStr();
    const wchar* b = other.name.cStr();
    const u32 common = name.length() < other.name.length() ? name.length() : other.name.length();
    for (u32 i = 0; i < common; ++i)
    {
        const wchar ua = core::toLower(a[i]);
        const wchar ub = core::toLower(b[i]);
        if (ua != ub)
        {
            return ua < ub;
        }
    }
    // Reached when the shared part matches: "Data" against "data.bin" compares 4 units, then 4 < 8
    // puts "Data" first. Names that differ only in case are equivalent, neither being less.
    return name.length() < other.name.length();
}

CDirectoryListing::CDirectoryListing()
{
    platform::getCurrentDirectory(m_path);
    core::CArray<platform::SDirectoryEntry> found;
    if (!m_path.empty())
    {
        platform::listDirectory(m_path.cStr(), found);
    }
    for (u32 i = 0; i < found.size(); ++i)
    {
        SFileListEntry entry;
        entry.name = found[i].name;
        // The entry's size is 32 bits wide, so larger files are held at UINT_MAX instead of
        // wrapping to a small number.
        entry.size = found[i].size > UINT_MAX ? UINT_MAX : static_cast<u32>(found[i].size);
        entry.isDirectory = found[i].isDirectory;
        m_entries.pushBack(entry);
    }
    m_entries.sort();
}

const core::CStringW* CDirectoryListing::getFileName(u32 index) const
{
    return index < m_entries.size() ? &m_entries[index].name : nullptr;
}

const core::CStringW* CDirectoryListing::getFullFileName(u32 index)
{
    if (index >= m_entries.size())
    {
        return nullptr;
    }
    SFileListEntry& entry = m_entries[index];
    // An empty full name marks one not built yet. The pointer returned below leads into the entry
    // itself and stays good while the listing lives, since the array does not change after
    // construction.
    if (entry.fullName.empty())
    {
        entry.fullName = m_path;
        // The root already ends in a separator.
        const wchar last = m_path.empty() ? 0 : m_path.cStr()[m_path.length() - 1];
        if (last != u'/' && last != u'\\')
        {
            entry.fullName.append(u"/");
        }
        entry.fullName.append(entry.name);
    }
    return &entry.fullName;
}

bool CDirectoryListing::isDirectory(u32 index) const
{
    return index < m_entries.size() && m_entries[index].isDirectory;
}

IFileList* createDirectoryListing()
{
    return new CDirectoryListing();
}

} // namespace krv::io
