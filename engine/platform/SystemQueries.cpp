/*
 * Gathers facts about the running Linux system and keeps reading apart from parsing. The parse and
 * compose functions work only on strings passed to them, while the get functions fetch
 * /etc/os-release, /proc/cpuinfo, uname or sysinfo and hand the text on. An unreadable file
 * arrives at the parsers as empty text, so it ends in the same result as a file without the wanted
 * entry. No state is kept between calls.
 */
#include "engine/platform/SystemQueries.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

namespace krv::platform
{

namespace
{

// A whole small text file; empty when it cannot be read. Files under /proc report no size, so
// it is read to its end.
std::string readTextFile(const char* path, std::size_t limit)
{
    std::string text;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
    {
        return text;
    }
    char buffer[4096];
    std::size_t got = 0;
    // The limit is tested before each read, not within it, so the result can pass it by less than
    // one buffer.
    while (text.size() < limit && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    {
        text.append(buffer, got);
    }
    std::fclose(file);
    return text;
}

std::string trim(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t' || text[begin] == '\r'))
    {
        ++begin;
    }
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r'))
    {
        --end;
    }
    return text.substr(begin, end - begin);
}

// An os-release value: shell-style quotes and backslash escapes taken off.
std::string unquote(const std::string& raw)
{
    std::string value = trim(raw);
    std::string result;
    // Holds the quote character that is open, or 0 outside quotes. The other kind of quote inside
    // an open pair is ordinary text, so "it's" keeps its apostrophe.
    char quote = 0;
    for (std::size_t i = 0; i < value.size(); ++i)
    {
        const char c = value[i];
        if (quote == 0 && (c == '"' || c == '\''))
        {
            quote = c;
            continue;
        }
        if (quote != 0 && c == quote)
        {
            quote = 0;
            continue;
        }
        // Single quotes keep a backslash literally, as in a shell. A backslash at the very end has
        // nothing to escape and is kept too.
        if (c == '\\' && quote != '\'' && i + 1 < value.size())
        {
            result += value[++i];
            continue;
        }
        result += c;
    }
    return result;
}

} // namespace

std::string parseOsReleaseName(const std::string& text)
{
    // Lines may come in any order, so all three values are collected before one is chosen; a
    // repeated key overwrites the earlier value. VERSION without NAME gives an empty result.
    std::string pretty, name, version;
    std::size_t start = 0;
    while (start < text.size())
    {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
        {
            end = text.size();
        }
        const std::string line = trim(text.substr(start, end - start));
        start = end + 1;
        const std::size_t equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos)
        {
            continue;
        }
        const std::string key = line.substr(0, equals);
        const std::string value = unquote(line.substr(equals + 1));
        if (key == "PRETTY_NAME")
        {
            pretty = value;
        }
        else if (key == "NAME")
        {
            name = value;
        }
        else if (key == "VERSION")
        {
            version = value;
        }
    }
    if (!pretty.empty())
    {
        return pretty;
    }
    if (!name.empty() && !version.empty())
    {
        return name + " " + version;
    }
    return name;
}

std::string composeSystemVersionText(const std::string& distribution, const std::string& kernel,
                                     const std::string& release, const std::string& machine)
{
    std::string kernelText = kernel;
    // Spaces go only between parts that exist: "Linux", "6.1" and "x86_64" give "Linux 6.1
    // x86_64", and an empty release gives "Linux x86_64".
    for (const std::string* part : {&release, &machine})
    {
        if (!part->empty())
        {
            if (!kernelText.empty())
            {
                kernelText += ' ';
            }
            kernelText += *part;
        }
    }
    if (distribution.empty())
    {
        return kernelText;
    }
    if (kernelText.empty())
    {
        return distribution;
    }
    return distribution + " (" + kernelText + ")";
}

std::string getSystemVersionText()
{
    std::string distribution = parseOsReleaseName(readTextFile("/etc/os-release", 64 * 1024));
    // The second location is tried when the first file names nothing, not only when it is missing.
    if (distribution.empty())
    {
        distribution = parseOsReleaseName(readTextFile("/usr/lib/os-release", 64 * 1024));
    }
    utsname names{};
    if (uname(&names) != 0)
    {
        return distribution;
    }
    return composeSystemVersionText(distribution, names.sysname, names.release, names.machine);
}

bool parseCpuInfoMHz(const std::string& text, u32& megahertz)
{
    std::size_t start = 0;
    while (start < text.size())
    {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
        {
            end = text.size();
        }
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const std::size_t colon = line.find(':');
        // The key is trimmed because cpuinfo pads it with tabs before the colon.
        if (colon == std::string::npos || trim(line.substr(0, colon)) != "cpu MHz")
        {
            continue;
        }
        const std::string value = trim(line.substr(colon + 1));
        char* stop = nullptr;
        const double mhz = std::strtod(value.c_str(), &stop);
        // Written as a negated comparison so that NaN, which strtod accepts, is refused as well.
        // The upper bound is the largest u32. A bad value on the first matching line ends the
        // search, and megahertz stays untouched.
        if (stop == value.c_str() || !(mhz >= 0.0) || mhz > 4294967295.0)
        {
            return false;
        }
        // Rounds to nearest: "2893.202" gives 2893 and "2893.500" gives 2894.
        megahertz = static_cast<u32>(std::lround(mhz));
        return true;
    }
    return false;
}

bool getProcessorMHz(u32& megahertz)
{
    return parseCpuInfoMHz(readTextFile("/proc/cpuinfo", 1024 * 1024), megahertz);
}

bool getPhysicalMemory(u64& totalKB, u64& availableKB)
{
    // The struct keyword is needed because a function of the same name hides the type.
    struct sysinfo info
    {
    };
    if (sysinfo(&info) != 0)
    {
        return false;
    }
    // The counts are in units of mem_unit bytes. They are widened before multiplying so that large
    // memories don't overflow where unsigned long has 32 bits; 2097152 units of 4096 bytes become
    // 8388608 KB.
    const u64 unit = info.mem_unit != 0 ? info.mem_unit : 1;
    totalKB = (static_cast<u64>(info.totalram) * unit) >> 10;
    availableKB = (static_cast<u64>(info.freeram) * unit) >> 10;
    return true;
}

} // namespace krv::platform
