#include "engine/core/NumberText.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <type_traits>

#include "engine/core/Vector2d.h"
#include "engine/core/Vector3d.h"

namespace krv::core
{

namespace
{

// 10 to the power -k for k fraction digits, each rounded to float; index 0 is unused.
constexpr f32 fractionScale[17] = {0.0f,  1e-1f,  1e-2f,  1e-3f,  1e-4f,  1e-5f,  1e-6f,  1e-7f, 1e-8f,
                                   1e-9f, 1e-10f, 1e-11f, 1e-12f, 1e-13f, 1e-14f, 1e-15f, 1e-16f};
constexpr u32 maxScaledDigits = 16;

template <typename T>
bool isDigit(T c)
{
    return c >= T('0') && c <= T('9');
}

template <typename T>
u32 digitOf(T c)
{
    return static_cast<u32>(c - T('0'));
}

// Each byte's hexadecimal digit value, 0xFF for a byte that is none: one load per unit instead of
// three range tests, for the colour texts every scene file holds many of.
struct SHexTable
{
    u8 values[256];

    constexpr SHexTable() : values()
    {
        for (u32 c = 0; c < 256; ++c)
        {
            values[c] = c >= '0' && c <= '9'   ? static_cast<u8>(c - '0')
                        : c >= 'a' && c <= 'f' ? static_cast<u8>(c - 'a' + 10)
                        : c >= 'A' && c <= 'F' ? static_cast<u8>(c - 'A' + 10)
                                               : 0xFF;
        }
    }
};
constexpr SHexTable hexTable;

template <typename T>
u32 hexValue(T c)
{
    const auto unit = static_cast<std::make_unsigned_t<T>>(c);
    if (unit > 0xFF)
    {
        return 0xFFFFFFFFu;
    }
    const u32 value = hexTable.values[unit];
    return value != 0xFF ? value : 0xFFFFFFFFu;
}

// Inlined into the number readers: most numbers of a scene file are a few digits, for which the
// call would cost as much as the digits.
template <typename T>
[[gnu::always_inline]] inline f32 decimalAsFloat(const T* text, const T** end)
{
    if (text == nullptr)
    {
        return 0.0f;
    }
    const T* p = text;
    // Exact integer arithmetic while the next digit cannot overflow 32 bits.
    u32 whole = 0;
    while (isDigit(*p) && whole < 429496719u)
    {
        whole = whole * 10 + digitOf(*p);
        ++p;
    }
    f32 value = static_cast<f32>(whole);
    while (isDigit(*p))
    {
        value = value * 10.0f + static_cast<f32>(digitOf(*p));
        ++p;
        if (value > FLT_MAX)
        {
            break;
        }
    }
    if (end != nullptr)
    {
        *end = p;
    }
    return value;
}

template <typename T>
s32 integer(const T* text, const T** end)
{
    if (text == nullptr)
    {
        return 0;
    }
    const T* p = text;
    bool negative = false;
    if (*p == T('-'))
    {
        negative = true;
        ++p;
    }
    else if (*p == T('+'))
    {
        ++p;
    }
    s64 value = 0;
    while (isDigit(*p))
    {
        value = value * 10 + digitOf(*p);
        ++p;
        if (value > 2147483647)
        {
            value = 2147483647;
            break;
        }
    }
    if (end != nullptr)
    {
        *end = p;
    }
    const s32 result = static_cast<s32>(value);
    return negative ? -result : result;
}

template <typename T>
[[gnu::always_inline]] inline const T* floatNumber(const T* text, f32& out)
{
    out = 0.0f;
    if (text == nullptr)
    {
        return nullptr;
    }
    const T* p = text;
    const bool negative = *p == T('-');
    if (negative)
    {
        ++p;
    }
    f32 value = decimalAsFloat(p, &p);
    if (*p == T('.'))
    {
        ++p;
        const T* digits = p;
        const f32 fraction = decimalAsFloat(p, &p);
        const u32 count = static_cast<u32>(p - digits);
        if (count <= maxScaledDigits)
        {
            value = value + fraction * fractionScale[count];
        }
        else
        {
            // Beyond the scale table: only the first 16 digits carry any weight in a float.
            f64 leading = 0.0;
            for (u32 i = 0; i < maxScaledDigits; ++i)
            {
                leading = leading * 10.0 + digitOf(digits[i]);
            }
            value = value + static_cast<f32>(leading * 1e-16);
        }
    }
    if (*p == T('e') || *p == T('E'))
    {
        ++p;
        const s32 exponent = integer(p, &p);
        // Zero stays zero even for a huge exponent (0 times infinity would give NaN).
        if (value != 0.0f)
        {
            value = static_cast<f32>(static_cast<f64>(value) * std::pow(10.0, exponent));
        }
    }
    out = negative ? -value : value;
    return p;
}

template <typename T>
u32 hexNumber(const T* text, const T** end)
{
    if (text == nullptr)
    {
        return 0;
    }
    const T* p = text;
    u32 value = 0;
    // Eight digits always fit: only a ninth can overflow.
    u32 digit = hexValue(*p);
    for (u32 n = 0; n < 8 && digit != 0xFFFFFFFFu; ++n)
    {
        value = value * 16 + digit;
        digit = hexValue(*++p);
    }
    for (; digit != 0xFFFFFFFFu; digit = hexValue(*p))
    {
        if (value > 0x0FFFFFFFu)
        {
            value = 0xFFFFFFFFu;
            break;
        }
        value = value * 16 + digit;
        ++p;
    }
    if (end != nullptr)
    {
        *end = p;
    }
    return value;
}

// Reads up to `count` components of a lenient number list into `out`; those not reached are 0.
template <typename T>
void numberList(const T* text, f32* out, u32 count)
{
    u32 i = 0;
    const T* p = text;
    if (p != nullptr)
    {
        for (; i < count; ++i)
        {
            T unit = *p;
            while (unit != T('-') && !isDigit(unit))
            {
                if (unit == 0)
                {
                    break;
                }
                unit = *++p;
            }
            if (unit == 0)
            {
                break;
            }
            // Always moves on: a digit or the '-' is consumed.
            p = floatNumber(p, out[i]);
        }
    }
    for (; i < count; ++i)
    {
        out[i] = 0.0f;
    }
}

} // namespace

u32 hexDigitValue(char c)
{
    return hexValue(c);
}

u32 hexDigitValue(wchar c)
{
    return hexValue(c);
}

f32 parseDecimalAsFloat(const char* text, const char** end)
{
    return decimalAsFloat(text, end);
}

f32 parseDecimalAsFloat(const wchar* text, const wchar** end)
{
    return decimalAsFloat(text, end);
}

s32 parseInt(const char* text, const char** end)
{
    return integer(text, end);
}

s32 parseInt(const wchar* text, const wchar** end)
{
    return integer(text, end);
}

const char* parseFloat(const char* text, f32& out)
{
    return floatNumber(text, out);
}

const wchar* parseFloat(const wchar* text, f32& out)
{
    return floatNumber(text, out);
}

void parseFloatList(const char* text, f32* out, u32 count)
{
    numberList(text, out, count);
}

void parseFloatList(const wchar* text, f32* out, u32 count)
{
    numberList(text, out, count);
}

u32 parseHexUInt(const char* text, const char** end)
{
    return hexNumber(text, end);
}

u32 parseHexUInt(const wchar* text, const wchar** end)
{
    return hexNumber(text, end);
}

u32 parseHexUInt(const CStringW& text)
{
    if (text.length() == 8)
    {
        // The colour form, eight digits and nothing after them: every unit looked up at once, and
        // any that is no digit (a zero unit inside the text among them) leaves it to the reader
        // above, which stops where the digits do.
        const wchar* units = text.cStr();
        u32 value = 0;
        u32 invalid = 0;
        for (u32 n = 0; n < 8; ++n)
        {
            const u32 unit = units[n];
            const u32 digit = hexTable.values[unit & 0xFF];
            invalid |= digit | (unit & 0xFF00u);
            value = value << 4 | (digit & 0x0F);
        }
        // A digit is at most 15; the table's 0xFF or a unit past the byte range sets higher bits.
        if (invalid <= 0x0F)
        {
            return value;
        }
    }
    return hexNumber(text.cStr(), static_cast<const wchar**>(nullptr));
}

CString formatHex8(u32 value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%08x", value);
    return CString(buffer);
}

CVector2d parseVector2d(const wchar* text)
{
    f32 values[2] = {0.0f, 0.0f};
    numberList(text, values, 2);
    return CVector2d(values[0], values[1]);
}

CVector3d parseVector3d(const wchar* text)
{
    f32 values[3] = {0.0f, 0.0f, 0.0f};
    numberList(text, values, 3);
    return CVector3d(values[0], values[1], values[2]);
}

CRect<f32> parseRect(const wchar* text)
{
    f32 values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    numberList(text, values, 4);
    return CRect<f32>(values[0], values[1], values[2], values[3]);
}

CString formatVector2d(const CVector2d& value)
{
    CString text(static_cast<double>(value.x));
    text.append(";");
    text.append(CString(static_cast<double>(value.y)));
    return text;
}

CStringW formatVector2dW(const CVector2d& value)
{
    return CStringW(formatVector2d(value));
}

CString formatVector3d(const CVector3d& value)
{
    CString text(static_cast<double>(value.x));
    text.append(";");
    text.append(CString(static_cast<double>(value.y)));
    text.append(";");
    text.append(CString(static_cast<double>(value.z)));
    return text;
}

CStringW formatVector3dW(const CVector3d& value)
{
    return CStringW(formatVector3d(value));
}

CStringW formatMinutesSeconds(u32 milliseconds)
{
    const u32 minutes = (milliseconds / 60000) % 60;
    const u32 seconds = (milliseconds / 1000) % 60;
    char buffer[8];
    std::snprintf(buffer, sizeof(buffer), "%02u:%02u", minutes, seconds);
    return CStringW(buffer);
}

} // namespace krv::core
