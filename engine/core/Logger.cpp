/*
 * Builds a prefixed UTF-16 line from each message and writes it to standard output as UTF-8 and,
 * while a log file is open, to that file as 16-bit units. The other log overloads convert their
 * text and end in the CStringW one, which filters by level; logLine formats first and gets there
 * through the singleton. The mutex covers the file handle that log and openLogFile share, not the
 * console write. writeUnits takes no lock and needs an open file, so its callers see to both.
 */
#include "engine/core/Logger.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <string>

namespace krv::core
{

namespace
{

// Indexed by level, so the order must follow ELogLevel.
const char* const Prefixes[] = {"DBG: ", "INF: ", "WRN: ", "ERR: ", "USR: "};

// Appends UTF-16 units as UTF-8; an unpaired surrogate becomes U+FFFD. For the console, units
// 0xFF80..0xFFFF are written back as the byte 0x80..0xFF whose widening made them, so 8-bit
// messages (UTF-8 paths, say) come out as they were given while real wide text comes out as UTF-8.
void appendUtf8(std::string& out, const wchar* units, u32 count, bool restoreWidenedBytes)
{
    for (u32 i = 0; i < count; ++i)
    {
        u32 code = units[i];
        // Has to come before the encoding below: byte 0xC3 widened to 0xFFC3 goes out as 0xC3
        // again instead of as three bytes.
        if (restoreWidenedBytes && code >= 0xFF80u)
        {
            out.push_back(static_cast<char>(code & 0xFFu));
            continue;
        }
        if (code >= 0xD800u && code <= 0xDBFFu && i + 1 < count && units[i + 1] >= 0xDC00u &&
            units[i + 1] <= 0xDFFFu)
        {
            // Each half of the pair gives ten bits: 0xD83D, 0xDE00 becomes 0x10000 + 0xF400 +
            // 0x200 = 0x1F600. The extra step of i then skips the low half.
            code = 0x10000u + ((code - 0xD800u) << 10) + (units[i + 1] - 0xDC00u);
            ++i;
        }
        else if (code >= 0xD800u && code <= 0xDFFFu)
        {
            code = 0xFFFDu;
        }
        if (code < 0x80u)
        {
            out.push_back(static_cast<char>(code));
        }
        else if (code < 0x800u)
        {
            // Two bytes carry 5 + 6 bits: 0xE9 becomes 0xC3 0xA9.
            out.push_back(static_cast<char>(0xC0u | (code >> 6)));
            out.push_back(static_cast<char>(0x80u | (code & 0x3Fu)));
        }
        else if (code < 0x10000u)
        {
            // Three bytes carry 4 + 6 + 6 bits: 0x20AC becomes 0xE2 0x82 0xAC.
            out.push_back(static_cast<char>(0xE0u | (code >> 12)));
            out.push_back(static_cast<char>(0x80u | ((code >> 6) & 0x3Fu)));
            out.push_back(static_cast<char>(0x80u | (code & 0x3Fu)));
        }
        else
        {
            out.push_back(static_cast<char>(0xF0u | (code >> 18)));
            out.push_back(static_cast<char>(0x80u | ((code >> 12) & 0x3Fu)));
            out.push_back(static_cast<char>(0x80u | ((code >> 6) & 0x3Fu)));
            out.push_back(static_cast<char>(0x80u | (code & 0x3Fu)));
        }
    }
}

} // namespace

CLogger* CLogger::instance()
{
    return CSingletonHolder<CLogger>::instance();
}

CLogger::CLogger() : m_mutex(new CMutex()) {}

CLogger::~CLogger()
{
    if (m_file)
    {
        std::fclose(m_file);
        m_file = nullptr;
    }
    safeDrop(m_mutex);
}

void CLogger::log(const CStringW& text, s32 level)
{
    if (level < m_minLevel)
    {
        return;
    }
    // Only the five levels are used; anything else takes the nearest one's prefix rather than
    // reading past the table.
    const s32 prefix = level < LogDebug ? LogDebug : (level > LogUser ? LogUser : level);
    CStringW line(Prefixes[prefix]);
    line += text;
    // The carriage return is part of the line for both outputs; the line feed further down is
    // added for the console only.
    line += CStringW(u"\r");

    std::string console;
    appendUtf8(console, line.cStr(), line.length(), true);
    // Written literally: a '%' in a message is just a character.
    console.push_back('\n');
    std::fwrite(console.data(), 1, console.size(), stdout);
    std::fflush(stdout);

    m_mutex->lock();
    if (m_file)
    {
        writeUnits(line.cStr(), line.length());
        std::fflush(m_file);
    }
    m_mutex->unlock();
}

void CLogger::log(const char* text, s32 level)
{
    log(CStringW(text), level);
}

void CLogger::log(const CString& text, s32 level)
{
    log(CStringW(text), level);
}

void CLogger::log(const wchar* text, s32 level)
{
    log(CStringW(text), level);
}

void CLogger::setMinLevel(s32 level)
{
    // Keeps the minimum at LogUser or below, so lines of that level can't be filtered out.
    if (level < 5)
    {
        m_minLevel = level;
    }
}

void CLogger::writeUnits(const wchar* units, u32 count)
{
    // Little-endian 16-bit units, whatever the machine's byte order.
    for (u32 i = 0; i < count; ++i)
    {
        // Low byte first: the mark 0xFEFF is stored as 0xFF 0xFE.
        const unsigned char bytes[2] = {static_cast<unsigned char>(units[i] & 0xFFu),
                                        static_cast<unsigned char>(units[i] >> 8)};
        std::fwrite(bytes, 1, 2, m_file);
    }
}

void CLogger::openLogFile(const CStringW& path, bool append)
{
    m_mutex->lock();
    if (m_file)
    {
        // Closed under the lock, so log can't be writing to the old file meanwhile. If the open
        // below fails, m_file is null and only the console gets lines.
        std::fclose(m_file);
        m_file = nullptr;
    }
    std::string utf8Path;
    // No byte restoring here: a path unit of 0xFF80 or more is taken as a real character and
    // encoded.
    appendUtf8(utf8Path, path.cStr(), path.length(), false);
    // Binary mode keeps the library from translating a 0x0A byte inside a 16-bit unit as a line
    // end.
    m_file = std::fopen(utf8Path.c_str(), append ? "ab" : "wb");
    if (m_file)
    {
        // setvbuf has to precede any other operation on the stream, hence before the mark.
        std::setvbuf(m_file, nullptr, _IONBF, 0);
        const wchar mark = 0xFEFFu;
        writeUnits(&mark, 1);

        char stamp[32] = {};
        const std::time_t now = std::time(nullptr);
        // Without a local time the stamp stays an empty string and the header is written without
        // it.
        if (const std::tm* local = std::localtime(&now))
        {
            std::strftime(stamp, sizeof stamp, "%m/%d/%y %H:%M:%S", local);
        }
        std::string header = "\r";
        header.append(63, '-');
        header += "\rLogging started, ";
        header += stamp;
        header += "\r";
        header.append(63, '-');
        header += "\r";
        for (char c : header)
        {
            const wchar unit = static_cast<unsigned char>(c);
            writeUnits(&unit, 1);
        }
    }
    m_mutex->unlock();
}

void logLine(s32 level, const char* format, ...)
{
    char small[256];
    std::va_list arguments;
    va_start(arguments, format);
    std::va_list again;
    // The first vsnprintf uses up its argument list, so a second pass needs this copy; each return
    // path ends it.
    va_copy(again, arguments);
    const int length = std::vsnprintf(small, sizeof small, format, arguments);
    va_end(arguments);
    if (length < 0)
    {
        va_end(again);
        return;
    }
    // The length excludes the terminator: 255 characters still fit the buffer, 256 take the second
    // pass.
    if (static_cast<std::size_t>(length) < sizeof small)
    {
        va_end(again);
        CLogger::instance()->log(small, level);
        return;
    }
    // One more than the length makes room for the terminator that vsnprintf writes.
    std::string line(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(line.data(), line.size(), format, again);
    va_end(again);
    CLogger::instance()->log(line.c_str(), level);
}

} // namespace krv::core
