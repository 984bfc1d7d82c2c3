#pragma once

// Builds small zip archives for the tests, the fuzz seeds and the benchmark, with zlib's raw
// deflate. Deterministic: no time stamps, so the same entries give the same bytes.

#include <cstdint>
#include <string>
#include <vector>
#include <zlib.h>

namespace krv::test
{

struct SZipSource
{
    std::string name;
    std::string data;
    // 0 stored, 8 deflate; any other value is written as stored bytes under that method number.
    std::uint16_t method = 0;
    // Sizes and CRC left out of the local header and written in a data descriptor after the data.
    bool dataDescriptor = false;
    // The descriptor's optional signature.
    bool descriptorSignature = true;
    // More general-purpose flags, in both headers (1: encrypted, 0x800: the name is UTF-8).
    std::uint16_t flags = 0;
};

namespace detail
{

inline void put(std::vector<std::uint8_t>& out, std::uint32_t value, int width)
{
    for (int i = 0; i < width; ++i)
    {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

inline std::string deflateRaw(const std::string& data, int level = 6)
{
    z_stream stream{};
    deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

} // namespace detail

// A zip archive of the entries, with a central directory unless `centralDirectory` is false.
inline std::vector<std::uint8_t> buildZip(const std::vector<SZipSource>& entries,
                                          bool centralDirectory = true)
{
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> central;
    for (const SZipSource& entry : entries)
    {
        const std::string stored = entry.method == 8 ? detail::deflateRaw(entry.data) : entry.data;
        const auto crc = static_cast<std::uint32_t>(crc32(
            0, reinterpret_cast<const Bytef*>(entry.data.data()), static_cast<uInt>(entry.data.size())));
        const auto offset = static_cast<std::uint32_t>(out.size());
        const auto flags = static_cast<std::uint16_t>((entry.dataDescriptor ? 8 : 0) | entry.flags);
        const bool inHeader = !entry.dataDescriptor;
        detail::put(out, 0x04034B50, 4);
        detail::put(out, 20, 2);
        detail::put(out, flags, 2);
        detail::put(out, entry.method, 2);
        detail::put(out, 0, 4); // time and date
        detail::put(out, inHeader ? crc : 0, 4);
        detail::put(out, inHeader ? static_cast<std::uint32_t>(stored.size()) : 0, 4);
        detail::put(out, inHeader ? static_cast<std::uint32_t>(entry.data.size()) : 0, 4);
        detail::put(out, static_cast<std::uint32_t>(entry.name.size()), 2);
        detail::put(out, 0, 2);
        out.insert(out.end(), entry.name.begin(), entry.name.end());
        out.insert(out.end(), stored.begin(), stored.end());
        if (entry.dataDescriptor)
        {
            if (entry.descriptorSignature)
            {
                detail::put(out, 0x08074B50, 4);
            }
            detail::put(out, crc, 4);
            detail::put(out, static_cast<std::uint32_t>(stored.size()), 4);
            detail::put(out, static_cast<std::uint32_t>(entry.data.size()), 4);
        }
        detail::put(central, 0x02014B50, 4);
        detail::put(central, 20, 2);
        detail::put(central, 20, 2);
        detail::put(central, flags, 2);
        detail::put(central, entry.method, 2);
        detail::put(central, 0, 4);
        detail::put(central, crc, 4);
        detail::put(central, static_cast<std::uint32_t>(stored.size()), 4);
        detail::put(central, static_cast<std::uint32_t>(entry.data.size()), 4);
        detail::put(central, static_cast<std::uint32_t>(entry.name.size()), 2);
        detail::put(central, 0, 2); // extra
        detail::put(central, 0, 2); // comment
        detail::put(central, 0, 2); // disk
        detail::put(central, 0, 2); // internal attributes
        detail::put(central, 0, 4); // external attributes
        detail::put(central, offset, 4);
        central.insert(central.end(), entry.name.begin(), entry.name.end());
    }
    if (centralDirectory)
    {
        const auto centralOffset = static_cast<std::uint32_t>(out.size());
        out.insert(out.end(), central.begin(), central.end());
        detail::put(out, 0x06054B50, 4);
        detail::put(out, 0, 4); // disks
        detail::put(out, static_cast<std::uint32_t>(entries.size()), 2);
        detail::put(out, static_cast<std::uint32_t>(entries.size()), 2);
        detail::put(out, static_cast<std::uint32_t>(central.size()), 4);
        detail::put(out, centralOffset, 4);
        detail::put(out, 0, 2); // comment
    }
    return out;
}

} // namespace krv::test
