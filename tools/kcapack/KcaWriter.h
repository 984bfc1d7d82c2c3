#pragma once

// Writes packed archives (.kca): a 16-byte header ("KCA\0", directory offset, entry count, 0), the
// entries' bytes from offset 16, then the directory of (name length, name, offset, size) records.
// Everything after the header is XORed with the key: the byte at file position P with
// key[(P - 16) mod L]. The engine only reads this format; the packing tool, the tests and the
// benchmark write it through these functions. Header-only, so that each of them can include it.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace kcapack
{

struct SEntry
{
    // 8-bit name: each byte is one character code 0 to 255; '/' separates folders.
    std::string name;
    std::vector<std::uint8_t> data;
};

namespace detail
{

inline void putLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int width)
{
    for (int i = 0; i < width; ++i)
    {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// UTF-8 to one byte per character; false when a character is above 255 or the text is not UTF-8.
inline bool toLatin1(const std::string& utf8, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < utf8.size();)
    {
        const auto lead = static_cast<std::uint8_t>(utf8[i]);
        if (lead < 0x80)
        {
            out.push_back(static_cast<char>(lead));
            ++i;
        }
        else if ((lead & 0xE0) == 0xC0 && i + 1 < utf8.size() &&
                 (static_cast<std::uint8_t>(utf8[i + 1]) & 0xC0) == 0x80)
        {
            const unsigned code = ((lead & 0x1Fu) << 6) | (static_cast<std::uint8_t>(utf8[i + 1]) & 0x3Fu);
            if (code < 0x80 || code > 0xFF)
            {
                return false;
            }
            out.push_back(static_cast<char>(code));
            i += 2;
        }
        else
        {
            return false;
        }
    }
    return true;
}

} // namespace detail

// The largest archive the reader can address: its positions are signed 32-bit values.
constexpr std::uint64_t MaxArchiveSize = 0x7FFFFFFF;

// The whole archive in memory, entries in the order given. An empty key leaves it unscrambled.
// False (with a reason in error) when a name is too long, the key holds a zero byte (the engine
// takes the key as a C text) or the archive would be too large.
inline bool buildArchive(const std::vector<SEntry>& entries, const std::string& key,
                         std::vector<std::uint8_t>& out, std::string& error)
{
    if (key.find('\0') != std::string::npos)
    {
        error = "the key must not hold a zero byte";
        return false;
    }
    std::uint64_t total = 16;
    for (const SEntry& entry : entries)
    {
        if (entry.name.size() > 0xFFFF)
        {
            error = "name longer than 65535 bytes: " + entry.name.substr(0, 64) + "...";
            return false;
        }
        total += entry.data.size() + 10 + entry.name.size();
    }
    if (total > MaxArchiveSize || entries.size() > 0xFFFFFFFFu)
    {
        error = "archive larger than 2 GiB";
        return false;
    }
    out.reserve(static_cast<std::size_t>(total));
    out.assign(16, 0);
    out[0] = 'K';
    out[1] = 'C';
    out[2] = 'A';
    // The directory offset (bytes 4 to 7) is set below.
    for (int i = 0; i < 4; ++i)
    {
        out[8 + i] = static_cast<std::uint8_t>(entries.size() >> (8 * i));
    }
    std::vector<std::uint32_t> offsets;
    for (const SEntry& entry : entries)
    {
        offsets.push_back(static_cast<std::uint32_t>(out.size()));
        out.insert(out.end(), entry.data.begin(), entry.data.end());
    }
    const auto directory = static_cast<std::uint32_t>(out.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        detail::putLittleEndian(out, static_cast<std::uint32_t>(entries[i].name.size()), 2);
        out.insert(out.end(), entries[i].name.begin(), entries[i].name.end());
        detail::putLittleEndian(out, offsets[i], 4);
        detail::putLittleEndian(out, static_cast<std::uint32_t>(entries[i].data.size()), 4);
    }
    for (int i = 0; i < 4; ++i)
    {
        out[4 + i] = static_cast<std::uint8_t>(directory >> (8 * i));
    }
    if (!key.empty())
    {
        for (std::size_t p = 16; p < out.size(); ++p)
        {
            out[p] ^= static_cast<std::uint8_t>(key[(p - 16) % key.size()]);
        }
    }
    return true;
}

inline bool readWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& data)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        return false;
    }
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

inline bool writeWholeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    out.close();
    return !out.fail();
}

// Every regular file below the folder, named by its path relative to the folder with '/'
// separators, sorted by name. False (with a reason in error) when the folder cannot be read or a
// name cannot be stored as one byte per character.
inline bool collectFolder(const std::filesystem::path& folder, std::vector<SEntry>& entries,
                          std::string& error)
{
    std::error_code code;
    if (!std::filesystem::is_directory(folder, code))
    {
        error = "not a folder: " + folder.string();
        return false;
    }
    entries.clear();
    for (auto it = std::filesystem::recursive_directory_iterator(folder, code);
         !code && it != std::filesystem::recursive_directory_iterator(); it.increment(code))
    {
        if (!it->is_regular_file(code))
        {
            continue;
        }
        SEntry entry;
        const std::string relative = std::filesystem::relative(it->path(), folder, code).generic_string();
        if (code || !detail::toLatin1(relative, entry.name))
        {
            error = "cannot store the name: " + relative;
            return false;
        }
        if (!readWholeFile(it->path(), entry.data))
        {
            error = "cannot read: " + it->path().string();
            return false;
        }
        entries.push_back(std::move(entry));
    }
    if (code)
    {
        error = "cannot list " + folder.string() + ": " + code.message();
        return false;
    }
    std::sort(entries.begin(), entries.end(),
              [](const SEntry& a, const SEntry& b) { return a.name < b.name; });
    return true;
}

// Packs the folder into the archive file.
inline bool packFolder(const std::filesystem::path& folder, const std::filesystem::path& output,
                       const std::string& key, std::size_t& entryCount, std::string& error)
{
    std::vector<SEntry> entries;
    std::vector<std::uint8_t> archive;
    if (!collectFolder(folder, entries, error) || !buildArchive(entries, key, archive, error))
    {
        return false;
    }
    if (!writeWholeFile(output, archive))
    {
        error = "cannot write " + output.string();
        return false;
    }
    entryCount = entries.size();
    return true;
}

} // namespace kcapack
