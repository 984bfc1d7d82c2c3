/*
 * Checks the readers and writers of numbers as text, in narrow and wide units. A reader yields a
 * value and the place where it stopped, and the tests check both, because list reading goes on
 * from that place. Tables of chosen cases come first. After them, simple readers written here
 * serve as the model, and the engine's readers must match them bit for bit on thousands of
 * combined texts. The writers are checked against exact text, and some of their output is read
 * back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/NumberText.h"

using krv::f32;
using krv::s32;
using krv::u32;
using krv::wchar;
using namespace krv::core;

namespace
{

// The same ASCII text as wide units, so that every case runs through both widths.
std::u16string widen(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

} // namespace

TEST(NumberText, HexDigitValues)
{
    const std::string digits = "0123456789abcdefABCDEF";
    const u32 values[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 10, 11, 12, 13, 14, 15};
    for (size_t i = 0; i < digits.size(); ++i)
    {
        EXPECT_EQ(hexDigitValue(digits[i]), values[i]);
        EXPECT_EQ(hexDigitValue(static_cast<wchar>(digits[i])), values[i]);
    }
    // The length 9 includes the final zero. The characters are direct neighbours of the valid
    // ranges, such as '/' and ':' around the digits and '@' and '`' before the letters, so a range
    // that is off by one shows up.
    for (char c : std::string("gG/:@`x \0", 9))
    {
        EXPECT_EQ(hexDigitValue(c), 0xFFFFFFFFu) << c;
    }
    // Where char is signed this value is negative, so a lookup that used it directly as an index
    // would read before its table.
    EXPECT_EQ(hexDigitValue(static_cast<char>(0xE6)), 0xFFFFFFFFu);
    EXPECT_EQ(hexDigitValue(static_cast<wchar>(0xFF10)), 0xFFFFFFFFu); // full-width '0'
}

TEST(NumberText, ParseFloat)
{
    struct Case
    {
        const char* text;
        f32 value;
        size_t consumed;
    };
    // A leading space or plus stops the reader at once, with nothing consumed. A lone "-" and the
    // e of "4e" are consumed though no digits follow. "16777217" is 2^24 + 1, which no float
    // holds, so it rounds to 16777216.
    const Case cases[] = {
        {"3.25", 3.25f, 4},
        {"-0.5", -0.5f, 4},
        {"1e3", 1000.0f, 3},
        {"2.5E-1", 0.25f, 6},
        {".5", 0.5f, 2},
        {"7.", 7.0f, 2},
        {"abc", 0.0f, 0},
        {"12.5;3", 12.5f, 4},
        {" 3", 0.0f, 0},
        {"+5", 0.0f, 0},
        {"0.05", 0.05f, 4},
        {"100", 100.0f, 3},
        {"1e+2x", 100.0f, 4},
        {"4e", 4.0f, 2},
        {"-", 0.0f, 1},
        {"255.000000", 255.0f, 10},
        {"0e99", 0.0f, 4},
        {"1.5e-3", 0.0015f, 6},
        {"16777217", 16777216.0f, 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The odd starting value shows up a reader that returns without writing its result, as the
        // cases expecting 0 need it written.
        f32 value = 99.0f;
        const char* end = parseFloat(c.text, value);
        // A few units of rounding are allowed against the compiler's constant, but the wide reader
        // below must equal the narrow one exactly.
        EXPECT_FLOAT_EQ(value, c.value);
        EXPECT_EQ(static_cast<size_t>(end - c.text), c.consumed);

        const std::u16string wide = widen(c.text);
        f32 wideValue = 99.0f;
        const wchar* wideEnd = parseFloat(wide.c_str(), wideValue);
        EXPECT_EQ(wideValue, value);
        EXPECT_EQ(static_cast<size_t>(wideEnd - wide.c_str()), c.consumed);
    }

    f32 value = 5.0f;
    // Null text comes back as null, and the value is still set to 0.
    EXPECT_EQ(parseFloat(static_cast<const char*>(nullptr), value), nullptr);
    EXPECT_EQ(value, 0.0f);
    parseFloat("-0", value);
    // -0 compares equal to 0, so only the sign bit shows that the minus was kept.
    EXPECT_TRUE(std::signbit(value));
    EXPECT_EQ(value, 0.0f);

    // More fraction digits than the scale table holds still give a sound value and end after them.
    const char* longFraction = "0.12345678901234567890;";
    const char* end = parseFloat(longFraction, value);
    EXPECT_FLOAT_EQ(value, 0.12345678901234567890f);
    EXPECT_EQ(*end, ';');
}

TEST(NumberText, ParseDecimalAsFloat)
{
    const std::string nines(50, '9');
    const char* end = nullptr;
    const f32 value = parseDecimalAsFloat(nines.c_str(), &end);
    EXPECT_TRUE(std::isinf(value));
    // The 39th digit overflows the float range; the rest stay unread.
    EXPECT_EQ(end - nines.c_str(), 39);

    const std::u16string wide = widen(nines);
    const wchar* wideEnd = nullptr;
    EXPECT_TRUE(std::isinf(parseDecimalAsFloat(wide.c_str(), &wideEnd)));
    EXPECT_EQ(wideEnd - wide.c_str(), 39);

    EXPECT_EQ(parseDecimalAsFloat("4294967295", &end), 4294967295.0f);
    EXPECT_EQ(parseDecimalAsFloat("123x", &end), 123.0f);
    EXPECT_EQ(*end, 'x');
    // This reader takes no sign: it stops on the '-' with 0, so handling the sign is left to its
    // caller.
    EXPECT_EQ(parseDecimalAsFloat("-1", &end), 0.0f);
    EXPECT_EQ(*end, '-');
    // For null text the end pointer is not written, so a caller that reads it must set it first.
    end = "untouched";
    EXPECT_EQ(parseDecimalAsFloat(static_cast<const char*>(nullptr), &end), 0.0f);
    EXPECT_STREQ(end, "untouched");
}

TEST(NumberText, ParseIntSaturatesAndStops)
{
    struct Case
    {
        const char* text;
        s32 value;
        size_t consumed;
    };
    // The range is symmetric: the magnitude stops at 2147483647 whatever the sign, so even
    // "-2147483648" gives -2147483647. Only one sign is taken, so "--1" ends on the second one
    // with 0.
    const Case cases[] = {
        {"-42x", -42, 3},
        {"+7", 7, 2},
        {"2147483647", 2147483647, 10},
        {"2147483648", 2147483647, 10},
        {"99999999999", 2147483647, 10}, // the overflowing digit counts as read
        {"-99999999999", -2147483647, 11},
        {"-2147483648", -2147483647, 11},
        {"0", 0, 1},
        {"007", 7, 3},
        {"abc", 0, 0},
        {" 1", 0, 0},
        {"--1", 0, 1},
        {"", 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const char* end = nullptr;
        EXPECT_EQ(parseInt(c.text, &end), c.value);
        EXPECT_EQ(static_cast<size_t>(end - c.text), c.consumed);
        // The end pointer may be left out without changing the value.
        EXPECT_EQ(parseInt(c.text), c.value);

        const std::u16string wide = widen(c.text);
        const wchar* wideEnd = nullptr;
        EXPECT_EQ(parseInt(wide.c_str(), &wideEnd), c.value);
        EXPECT_EQ(static_cast<size_t>(wideEnd - wide.c_str()), c.consumed);
    }
    const char* end = "untouched";
    EXPECT_EQ(parseInt(static_cast<const char*>(nullptr), &end), 0);
    EXPECT_STREQ(end, "untouched");
}

TEST(NumberText, ParseHexUInt)
{
    struct Case
    {
        const char* text;
        u32 value;
        size_t consumed;
    };
    // A digit that no longer fits gives 0xFFFFFFFF and is not consumed, unlike in parseInt:
    // "123456789" stops after 8. Leading zeros take no room, so "0fffffff1" reads all nine digits.
    // There is no prefix form; "0x10" ends at the x.
    const Case cases[] = {
        {"ff00ff00", 0xFF00FF00u, 8},
        {"FFFFFFFF", 0xFFFFFFFFu, 8},
        {"123456789", 0xFFFFFFFFu, 8},
        {"G1", 0, 0},
        {"0x10", 0, 1},
        {"aB;c", 0xAB, 2},
        {"0fffffff1", 0xFFFFFFF1u, 9},
        {"", 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const char* end = nullptr;
        EXPECT_EQ(parseHexUInt(c.text, &end), c.value);
        EXPECT_EQ(static_cast<size_t>(end - c.text), c.consumed);

        const std::u16string wide = widen(c.text);
        const wchar* wideEnd = nullptr;
        EXPECT_EQ(parseHexUInt(wide.c_str(), &wideEnd), c.value);
        EXPECT_EQ(static_cast<size_t>(wideEnd - wide.c_str()), c.consumed);
    }
    EXPECT_EQ(parseHexUInt(static_cast<const wchar*>(nullptr)), 0u);
}

TEST(NumberText, FormatHex8)
{
    EXPECT_STREQ(formatHex8(255).cStr(), "000000ff");
    EXPECT_STREQ(formatHex8(0xFF000000u).cStr(), "ff000000");
    EXPECT_STREQ(formatHex8(0).cStr(), "00000000");
    EXPECT_STREQ(formatHex8(0xDEADBEEFu).cStr(), "deadbeef");
    // The fixed eight digits hold any 32-bit value, so reading them back loses nothing.
    EXPECT_EQ(parseHexUInt(formatHex8(0x80FF7F01u).cStr()), 0x80FF7F01u);
}

TEST(NumberText, VectorLists)
{
    struct Case
    {
        const char16_t* text;
        f32 x, y, z;
    };
    // Everything before a '-' or a digit is skipped, including a point or plus, so ".5" as a
    // component reads as 5. In "-;4" the lone minus counts as a number: x becomes -0, which equals
    // 0, and y becomes 4. Components without a number are 0, and a fourth number is ignored.
    const Case cases[] = {
        {u"1;2;3", 1, 2, 3},       {u"1, 2", 1, 2, 0},      {u"", 0, 0, 0},
        {u"-1 -2 -3", -1, -2, -3}, {u"(1, 2, 3)", 1, 2, 3}, {u"1;.5;3", 1, 5, 3},
        {u"+3", 3, 0, 0},          {u"1;2;3;4", 1, 2, 3},   {u"x=1.5 y=-2.25", 1.5f, -2.25f, 0},
        {u"1e2;2", 100, 2, 0},     {u";;;", 0, 0, 0},       {u"-;4", 0, 4, 0},
    };
    for (const Case& c : cases)
    {
        const CVector3d v = parseVector3d(c.text);
        EXPECT_EQ(v.x, c.x);
        EXPECT_EQ(v.y, c.y);
        EXPECT_EQ(v.z, c.z);
        const CVector2d v2 = parseVector2d(c.text);
        EXPECT_EQ(v2.x, c.x);
        EXPECT_EQ(v2.y, c.y);
    }
    const CVector3d none = parseVector3d(nullptr);
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.z, 0.0f);
}

TEST(NumberText, FormatVectors)
{
    EXPECT_STREQ(formatVector3d(CVector3d(1, 2.5f, 0)).cStr(), "1;2.5;0");
    // Values are written without an exponent, so one as small as 1e-7 comes out as plain 0.
    EXPECT_STREQ(formatVector3d(CVector3d(-0.25f, 100, 1e-7f)).cStr(), "-0.25;100;0");
    EXPECT_TRUE(formatVector3dW(CVector3d(1, 2.5f, 0)) == u"1;2.5;0");
    EXPECT_STREQ(formatVector2d(CVector2d(3, -4.5f)).cStr(), "3;-4.5");
    EXPECT_TRUE(formatVector2dW(CVector2d(0, 0.1f)) == u"0;0.1");

    // The written form reads back to the same vector.
    const CVector3d v(12.5f, -3, 0.125f);
    // Exact equality can hold because these components are exact in binary and need at most three
    // decimals; a component of 1e-7 would come back as 0.
    const CVector3d back = parseVector3d(formatVector3dW(v).cStr());
    EXPECT_EQ(back.x, v.x);
    EXPECT_EQ(back.y, v.y);
    EXPECT_EQ(back.z, v.z);
}

TEST(NumberText, FormatMinutesSeconds)
{
    struct Case
    {
        u32 ms;
        const char16_t* text;
    };
    // Milliseconds are cut off, not rounded, and whole hours are dropped: 3725000 ms is 62 minutes
    // 5 seconds and shows 02:05. The largest value is 71582 minutes 47 seconds, and 71582 % 60 is
    // 2.
    const Case cases[] = {
        {65000, u"01:05"},  {0, u"00:00"},       {999, u"00:00"},     {59999, u"00:59"},
        {600000, u"10:00"}, {3599999, u"59:59"}, {3725000, u"02:05"}, {4294967295u, u"02:47"},
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(formatMinutesSeconds(c.ms) == c.text) << c.ms;
    }
}

namespace
{

// The readers written the plain way, digit by digit with range tests: the fast readers must give
// the same bits and stop at the same unit for every text.
f32 plainDecimal(const char* text, const char** end)
{
    const char* p = text;
    u32 whole = 0;
    // Digits are gathered as an integer while another surely fits: at most 429496718 * 10 + 9 =
    // 4294967189, below 2^32. Such a number is rounded only once, on conversion to float; the
    // later digits round at every step, so moving this limit would change the resulting bits.
    while (*p >= '0' && *p <= '9' && whole < 429496719u)
    {
        whole = whole * 10 + static_cast<u32>(*p++ - '0');
    }
    f32 value = static_cast<f32>(whole);
    while (*p >= '0' && *p <= '9')
    {
        value = value * 10.0f + static_cast<f32>(*p++ - '0');
        // Only infinity exceeds this constant, the largest float. The digit was already stepped
        // over, so it counts as read, which is why fifty nines end at 39.
        if (value > 3.402823466e+38f)
        {
            break;
        }
    }
    *end = p;
    return value;
}

// Reads an optional minus, whole digits, then an optional fraction and exponent, and returns where
// it stopped. No part has to contain digits, so "-" alone is consumed and gives -0.
const char* plainFloat(const char* text, f32& out)
{
    // Indexed by the number of fraction digits: in "3.25" the fraction reads as 25 with count 2,
    // and 25 * 1e-2 is added to 3. Entry 0 is used for "7.", where the fraction is 0 anyway.
    static const f32 scale[17] = {0.0f,  1e-1f,  1e-2f,  1e-3f,  1e-4f,  1e-5f,  1e-6f,  1e-7f, 1e-8f,
                                  1e-9f, 1e-10f, 1e-11f, 1e-12f, 1e-13f, 1e-14f, 1e-15f, 1e-16f};
    const char* p = text;
    const bool negative = *p == '-';
    p += negative ? 1 : 0;
    f32 value = plainDecimal(p, &p);
    if (*p == '.')
    {
        const char* digits = ++p;
        const f32 fraction = plainDecimal(p, &p);
        const u32 count = static_cast<u32>(p - digits);
        if (count <= 16)
        {
            value = value + fraction * scale[count];
        }
        else
        {
            // Past the end of the table only the first 16 fraction digits count, gathered in
            // double, which holds them more closely than float. The position p still lies behind
            // all the digits that were read.
            double leading = 0.0;
            for (u32 i = 0; i < 16; ++i)
            {
                leading = leading * 10.0 + (digits[i] - '0');
            }
            value = value + static_cast<f32>(leading * 1e-16);
        }
    }
    if (*p == 'e' || *p == 'E')
    {
        // The marker is consumed before any digit is seen. With none following, parseInt gives 0
        // and the value is multiplied by 1.
        ++p;
        const s32 exponent = parseInt(p, &p);
        // A huge exponent makes the power infinite, and 0 times infinity is not a number, so zero
        // skips the scaling: "0e99999999999" stays 0.
        if (value != 0.0f)
        {
            value = static_cast<f32>(static_cast<double>(value) * std::pow(10.0, exponent));
        }
    }
    // The sign is applied last, by negation, so that a zero value becomes -0.
    out = negative ? -value : value;
    return p;
}

u32 plainHex(const char* text, const char** end)
{
    const char* p = text;
    u32 value = 0;
    for (;;)
    {
        const char c = *p;
        const u32 digit = c >= '0' && c <= '9'   ? static_cast<u32>(c - '0')
                          : c >= 'a' && c <= 'f' ? static_cast<u32>(c - 'a' + 10)
                          : c >= 'A' && c <= 'F' ? static_cast<u32>(c - 'A' + 10)
                                                 : 0xFFFFFFFFu;
        if (digit == 0xFFFFFFFFu)
        {
            break;
        }
        // Above this limit the top hex digit is in use and another multiplication by 16 would push
        // it out. Leaving before ++p keeps the digit unread: "80FFffff0" gives 0xFFFFFFFF and ends
        // after eight.
        if (value > 0x0FFFFFFFu)
        {
            value = 0xFFFFFFFFu;
            break;
        }
        value = value * 16 + digit;
        ++p;
    }
    *end = p;
    return value;
}

// Comparing bits tells -0 from 0 and lets a not-a-number result equal itself, neither of which
// float comparison does.
u32 bitsOf(f32 value)
{
    u32 bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Every text of one to three of the pieces in a row: signs, digit runs at the 32-bit and float
// limits, long fractions, exponents, separators and junk meeting each other.
std::vector<std::string> numberTexts()
{
    // The long runs cross the points where the readers change their way of working: 429496719 is
    // where plainDecimal leaves integers, and the 42 nines overflow a float. The exponents push
    // small numbers to the bottom of the float range, past its top, and beyond what parseInt can
    // hold.
    const char* const pieces[] = {"",
                                  "0",
                                  "7",
                                  "-",
                                  "+",
                                  ".",
                                  "e",
                                  "E-",
                                  "e+3",
                                  "e-45",
                                  "e39",
                                  "e99999999999",
                                  "429496719",
                                  "4294967295",
                                  "42949671950",
                                  "16777217",
                                  "0.1",
                                  ".000000000000000000001",
                                  "12345678901234567890",
                                  "0.12345678901234567890",
                                  "999999999999999999999999999999999999999999",
                                  "ffffffff",
                                  "80FFffff",
                                  "0fffffff1",
                                  ";",
                                  " ",
                                  "x"};
    std::vector<std::string> texts;
    for (const char* a : pieces)
    {
        for (const char* b : pieces)
        {
            texts.push_back(std::string(a) + b);
            // The third part comes from this short list rather than from all the pieces, which
            // keeps the total at 27 * 27 * 7 = 5103 texts.
            for (const char* c : {"", "0", ";-2.5", "e2", "f", "."})
            {
                texts.push_back(std::string(a) + b + c);
            }
        }
    }
    return texts;
}

} // namespace

TEST(NumberText, ReadersGiveThePlainReadingsBits)
{
    for (const std::string& text : numberTexts())
    {
        SCOPED_TRACE(text);
        const std::u16string wide = widen(text);

        f32 expected = 0.0f;
        const char* expectedEnd = plainFloat(text.c_str(), expected);
        // Starts away from 0, so a reader that fails to write its result is noticed where 0 is
        // expected.
        f32 value = 1.0f;
        const char* end = parseFloat(text.c_str(), value);
        EXPECT_EQ(bitsOf(value), bitsOf(expected));
        EXPECT_EQ(end, expectedEnd);
        f32 wideValue = 1.0f;
        const wchar* wideEnd = parseFloat(wide.c_str(), wideValue);
        EXPECT_EQ(bitsOf(wideValue), bitsOf(expected));
        // The two texts lie in different memory, so distances from the start are compared instead
        // of pointers.
        EXPECT_EQ(wideEnd - wide.c_str(), expectedEnd - text.c_str());

        const char* decimalExpectedEnd = nullptr;
        const f32 decimal = plainDecimal(text.c_str(), &decimalExpectedEnd);
        EXPECT_EQ(bitsOf(parseDecimalAsFloat(text.c_str(), &end)), bitsOf(decimal));
        EXPECT_EQ(end, decimalExpectedEnd);
        EXPECT_EQ(bitsOf(parseDecimalAsFloat(wide.c_str(), &wideEnd)), bitsOf(decimal));
        EXPECT_EQ(wideEnd - wide.c_str(), decimalExpectedEnd - text.c_str());

        const char* hexExpectedEnd = nullptr;
        const u32 hex = plainHex(text.c_str(), &hexExpectedEnd);
        EXPECT_EQ(parseHexUInt(text.c_str(), &end), hex);
        EXPECT_EQ(end, hexExpectedEnd);
        EXPECT_EQ(parseHexUInt(wide.c_str(), &wideEnd), hex);
        EXPECT_EQ(wideEnd - wide.c_str(), hexExpectedEnd - text.c_str());
        EXPECT_EQ(parseHexUInt(CStringW(wide.c_str())), hex);

        // A list reads each number where the one before stopped, after skipping to a '-' or digit.
        f32 expectedList[3] = {0.0f, 0.0f, 0.0f};
        const char* p = text.c_str();
        // For "0.1;-2.5" this reads 0.1, skips the ';', reads -2.5 and then meets the end, leaving
        // the third component 0. The next search starts exactly where plainFloat stopped, so a
        // wrong stop would shift the later components.
        for (f32& component : expectedList)
        {
            while (*p != 0 && *p != '-' && !(*p >= '0' && *p <= '9'))
            {
                ++p;
            }
            if (*p == 0)
            {
                break;
            }
            p = plainFloat(p, component);
        }
        // Filled with 9 so that the list reader must itself write 0 into the components that have
        // no number.
        f32 list[3] = {9.0f, 9.0f, 9.0f};
        parseFloatList(text.c_str(), list, 3);
        f32 wideList[3] = {9.0f, 9.0f, 9.0f};
        parseFloatList(wide.c_str(), wideList, 3);
        const CVector3d vector = parseVector3d(wide.c_str());
        const f32 vectorList[3] = {vector.x, vector.y, vector.z};
        for (u32 i = 0; i < 3; ++i)
        {
            EXPECT_EQ(bitsOf(list[i]), bitsOf(expectedList[i])) << i;
            EXPECT_EQ(bitsOf(wideList[i]), bitsOf(expectedList[i])) << i;
            EXPECT_EQ(bitsOf(vectorList[i]), bitsOf(expectedList[i])) << i;
        }
    }
    // A unit past the byte range is no digit, whatever its low byte.
    const wchar wideDigits[] = {0x0141, 0xFF10, u'1', 0};
    // Cut to its low byte, 0x0141 would be 0x41, the letter A, and would read as 10.
    EXPECT_EQ(parseHexUInt(wideDigits), 0u);
    EXPECT_EQ(parseHexUInt(wideDigits + 2), 1u);
    // Eight units of a string, the colour form, stop as the reader does at a unit that is no digit.
    const wchar colours[][8] = {{u'f', u'f', u'0', u'0', u'1', u'2', u'a', u'B'},
                                {u'f', u'f', 0x0141, u'0', u'1', u'2', u'a', u'B'},
                                {u'f', u'f', u'0', 0, u'1', u'2', u'a', u'B'},
                                {u'8', u'0', u'f', u'f', u'f', u'f', u'f', 0x0F66}};
    // The second stops after ff and the third after ff0, at the inner zero. The fourth has seven
    // digits before 0x0F66, whose low byte alone would pass for an f.
    const u32 colourValues[] = {0xFF0012ABu, 0xFFu, 0xFF0u, 0x80FFFFFu};
    for (u32 i = 0; i < 4; ++i)
    {
        CStringW colour;
        // The rows have no terminating zero, so the length must be given.
        colour.assign(colours[i], 8);
        // The inner zero must not shorten the string, or the eight-unit form would not be what is
        // read next.
        ASSERT_EQ(colour.length(), 8u);
        EXPECT_EQ(parseHexUInt(colour), colourValues[i]) << i;
    }
}
