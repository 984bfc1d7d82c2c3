/*
 * Converts null-terminated text between UTF-16 and UTF-8, going through whole code points in both
 * directions. Malformed input never stops a conversion: the bad unit or byte is replaced by U+FFFD
 * and reading goes on behind it. A null pointer gives an empty string.
 */
#include "engine/platform/Utf8.h"

namespace krv::platform
{

namespace
{

constexpr u32 kReplacement = 0xFFFD;

// The thresholds pick the shortest form, and each byte after the first carries six bits. U+20AC
// takes three bytes: E2 82 AC.
void appendCodePoint(std::string& out, u32 cp)
{
    if (cp < 0x80)
    {
        out.push_back(static_cast<char>(cp));
    }
    else if (cp < 0x800)
    {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    else if (cp < 0x10000)
    {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    else
    {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool isHighSurrogate(u32 unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(u32 unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

std::string toUtf8(const wchar* text)
{
    std::string out;
    if (!text)
    {
        return out;
    }
    for (const wchar* p = text; *p; ++p)
    {
        u32 unit = *p;
        // Looking at p[1] is in bounds, since at worst it is the terminator, which is no low
        // surrogate. The pair D83D DE00 gives 10000 + F400 + 200 = 1F600 in hexadecimal.
        if (isHighSurrogate(unit) && isLowSurrogate(p[1]))
        {
            appendCodePoint(out, 0x10000 + ((unit - 0xD800) << 10) + (static_cast<u32>(p[1]) - 0xDC00));
            ++p;
        }
        else if (isHighSurrogate(unit) || isLowSurrogate(unit))
        {
            appendCodePoint(out, kReplacement);
        }
        else
        {
            appendCodePoint(out, unit);
        }
    }
    return out;
}

core::CStringW fromUtf8(const char* text)
{
    core::CStringW out;
    if (!text)
    {
        return out;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p)
    {
        u32 lead = *p;
        u32 count = 0;
        u32 cp = 0;
        // The smallest code point that needs this length; anything below it is an overlong form.
        // C0 80 decodes to 0, below 0x80, and is refused.
        u32 minimum = 0;
        if (lead < 0x80)
        {
            out.append(static_cast<wchar>(lead));
            ++p;
            continue;
        }
        if ((lead & 0xE0) == 0xC0)
        {
            count = 1;
            cp = lead & 0x1F;
            minimum = 0x80;
        }
        else if ((lead & 0xF0) == 0xE0)
        {
            count = 2;
            cp = lead & 0x0F;
            minimum = 0x800;
        }
        else if ((lead & 0xF8) == 0xF0)
        {
            count = 3;
            cp = lead & 0x07;
            minimum = 0x10000;
        }
        // count is still 0 for a stray continuation byte or a lead byte of F8 and above.
        bool valid = count != 0;
        for (u32 i = 1; valid && i <= count; ++i)
        {
            // The terminator is not a continuation byte, so this never reads past it.
            if ((p[i] & 0xC0) != 0x80)
            {
                valid = false;
            }
            else
            {
                cp = (cp << 6) | (p[i] & 0x3F);
            }
        }
        if (valid && (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
        {
            valid = false;
        }
        if (!valid)
        {
            out.append(static_cast<wchar>(kReplacement));
            // Moves one byte only, so the bytes after a broken lead are examined afresh. E2 82
            // followed by "A" gives two replacements and then "A".
            ++p;
            continue;
        }
        if (cp >= 0x10000)
        {
            // Splits the 20 bits left into two halves of ten: 1F600 leaves F600, which gives D83D
            // and DE00.
            cp -= 0x10000;
            out.append(static_cast<wchar>(0xD800 + (cp >> 10)));
            out.append(static_cast<wchar>(0xDC00 + (cp & 0x3FF)));
        }
        else
        {
            out.append(static_cast<wchar>(cp));
        }
        p += count + 1;
    }
    return out;
}

} // namespace krv::platform
