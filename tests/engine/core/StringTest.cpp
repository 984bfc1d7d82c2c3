/*
 * Pins down the contract of the narrow CString and the 16-bit CStringW: buffer sizes, conversions
 * between the two, number texts, comparison, searching and editing. Capacities are counted in
 * units including the terminator, so a text of n units needs n + 1, and many checks compare the
 * capacity or the buffer address to tell reuse from reallocation. Larger groups of inputs sit in
 * local Case tables run through one loop, often for both classes. The tests keep their strings
 * local, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "engine/core/String.h"

using krv::s32;
using krv::u32;
using krv::wchar;
using krv::core::CString;
using krv::core::CStringW;

namespace
{

// Copies by length() rather than up to the terminator, so a wrong length shows up in the
// comparison as well as wrong units.
std::u16string units(const CStringW& s)
{
    return std::u16string(s.cStr(), s.length());
}

} // namespace

TEST(String, EmptyStringsHaveOneUnitBufferAndNullTextKeepsALargeBuffer)
{
    CString a;
    CStringW w;
    EXPECT_EQ(a.length(), 0u);
    EXPECT_EQ(a.capacity(), 1u);
    ASSERT_NE(a.cStr(), nullptr);
    EXPECT_EQ(a.cStr()[0], 0);
    EXPECT_TRUE(a.isEmpty());
    EXPECT_EQ(w.capacity(), 1u);
    EXPECT_TRUE(w.empty());

    // The cast selects the narrow-text constructor; null gives the same state as an empty string.
    CString fromNull(static_cast<const char*>(nullptr));
    EXPECT_EQ(fromNull.capacity(), 1u);
    EXPECT_EQ(fromNull.length(), 0u);
    ASSERT_NE(fromNull.cStr(), nullptr);

    // The text has 21 characters, so the buffer holds 22 units; assigning null only shortens the
    // text to nothing and keeps them.
    CString big("a long text of twenty");
    const u32 capacity = big.capacity();
    big = static_cast<const char*>(nullptr);
    EXPECT_EQ(big.length(), 0u);
    EXPECT_EQ(big.capacity(), capacity);
    EXPECT_STREQ(big.cStr(), "");

    CStringW bigW(u"wide text");
    bigW.assign(static_cast<const wchar*>(nullptr));
    EXPECT_TRUE(bigW.empty());
    EXPECT_EQ(bigW.capacity(), 10u);

    EXPECT_TRUE(CString::getEmpty().isEmpty());
    EXPECT_EQ(&CString::getEmpty(), &CString::getEmpty());
    EXPECT_TRUE(CStringW::getEmpty().empty());
    EXPECT_EQ(&CStringW::getEmpty(), &CStringW::getEmpty());
}

TEST(String, AssigningItselfOrItsOwnBuffer)
{
    CString s("abcdef");
    const char* buffer = s.cStr();
    s = s;
    EXPECT_STREQ(s.cStr(), "abcdef");
    s.assign(s.cStr(), 2); // starts at the own buffer: unchanged, even with a length
    EXPECT_STREQ(s.cStr(), "abcdef");
    // Source and destination overlap here: 'cdef' and its terminator move two places down within
    // the buffer, so the copy must not overwrite units it has yet to read, and the capacity stays
    // at 6 + 1.
    s = s.cStr() + 2;
    EXPECT_STREQ(s.cStr(), "cdef");
    EXPECT_EQ(s.cStr(), buffer);
    EXPECT_EQ(s.capacity(), 7u);

    CStringW w(u"abcdef");
    w = w;
    // Takes three units from offset 2 of the own buffer, so the 'f' behind them has to be cut off
    // by a new terminator.
    w.assign(w.cStr() + 2, 3);
    EXPECT_EQ(units(w), u"cde");
}

TEST(String, BuffersAreSizedExactlyAndOnlyGrow)
{
    // Assigning 'abc' to capacity 10 keeps 10; to capacity 2 gives exactly 4.
    CString s;
    s.reserve(10);
    s = "abc";
    EXPECT_EQ(s.capacity(), 10u);
    EXPECT_EQ(s.length(), 3u);
    CString small("a");
    EXPECT_EQ(small.capacity(), 2u);
    small = "abc";
    EXPECT_EQ(small.capacity(), 4u);

    // Shorter texts again and again reuse the buffer.
    CString reused("0123456789");
    const char* buffer = reused.cStr();
    for (const char* text : {"ab", "abcdefgh", "", "x", "0123456789"})
    {
        reused = text;
        EXPECT_EQ(reused.cStr(), buffer);
        EXPECT_EQ(reused.capacity(), 11u);
        EXPECT_STREQ(reused.cStr(), text);
    }

    // Appending a text reallocates to exactly used + n.
    CString abc("abc");
    EXPECT_EQ(abc.capacity(), 4u);
    // Four units are used, terminator included, and two are added: 4 + 2 = 6; the next append
    // makes it 7.
    abc.append("de");
    EXPECT_EQ(abc.capacity(), 6u);
    EXPECT_STREQ(abc.cStr(), "abcde");
    abc.append(CString("f"));
    EXPECT_EQ(abc.capacity(), 7u);
    abc.append(static_cast<const char*>(nullptr));
    EXPECT_STREQ(abc.cStr(), "abcdef");

    // One wide unit at a time doubles: 2 * used + 1.
    CStringW w(u"abc");
    EXPECT_EQ(w.capacity(), 4u);
    // Four used units give 2 * 4 + 1 = 9. The next four letters bring the use to exactly 9, so
    // only 'i' reallocates, to 2 * 9 + 1 = 19.
    w.append(wchar(u'd'));
    EXPECT_EQ(w.capacity(), 9u);
    for (wchar c : std::u16string(u"efgh"))
    {
        w.append(c);
    }
    EXPECT_EQ(w.capacity(), 9u);
    w.append(wchar(u'i'));
    EXPECT_EQ(w.capacity(), 19u);
    EXPECT_EQ(units(w), u"abcdefghi");

    // reserve only grows; copies take exactly used units.
    CString r("abc");
    r.reserve(2);
    EXPECT_EQ(r.capacity(), 4u);
    r.reserve(20);
    EXPECT_EQ(r.capacity(), 20u);
    EXPECT_STREQ(r.cStr(), "abc");
    // The spare room of r does not travel: it has 20 units, but 'abc' needs 4.
    CString copy(r);
    EXPECT_EQ(copy.capacity(), 4u);
    CString target;
    target = r;
    EXPECT_EQ(target.capacity(), 4u);
    EXPECT_NE(target.cStr(), r.cStr());
}

// The in-place assignment readers use: it reuses the buffer while the text fits, short and long
// texts alike, and otherwise grows exactly as assign does.
TEST(String, AssigningATextFromOutsideReusesTheBuffer)
{
    const std::u16string source = u"0123456789abcdefghijklmnopqrstuvwxyz0123456789";
    CStringW text(source.c_str());
    const wchar* buffer = text.cStr();
    for (u32 length : {0u, 1u, 16u, 33u, 46u})
    {
        text.assignOutside(source.data(), length);
        EXPECT_EQ(text.cStr(), buffer);
        EXPECT_EQ(units(text), source.substr(0, length));
        // The source goes on after the given length, so the terminator has to be written by the
        // call and cannot come from the copy.
        EXPECT_EQ(text.cStr()[length], 0);
    }
    CStringW small(u"a");
    small.assignOutside(source.data(), 40);
    EXPECT_EQ(small.capacity(), 41u);
    EXPECT_EQ(units(small), source.substr(0, 40));
    small.assignOutside(nullptr, 0);
    EXPECT_TRUE(small.empty());
}

TEST(String, AppendingAStringToItself)
{
    CString s("abc");
    // The source lies in the buffer being extended: 4 used units must grow to 7, and freeing the
    // old buffer before the copy would leave the source dangling.
    s.append(s);
    EXPECT_STREQ(s.cStr(), "abcabc");
    CStringW w(u"xy");
    w.append(w);
    w += w;
    EXPECT_EQ(units(w), u"xyxyxyxy");
}

TEST(String, UnitConversionSignExtendsAndKeepsTheLowByte)
{
    const char narrow[] = {'a', static_cast<char>(0xE9), static_cast<char>(0x80), 0};
    // A byte is widened as a signed value: 0xE9 is -23, which as a 16-bit unit is 0xFFE9 and not
    // U+00E9. The text is thus not decoded as Latin-1.
    CStringW widened(narrow);
    ASSERT_EQ(widened.length(), 3u);
    EXPECT_EQ(widened.cStr()[0], u'a');
    EXPECT_EQ(widened.cStr()[1], 0xFFE9);
    EXPECT_EQ(widened.cStr()[2], 0xFF80);
    EXPECT_EQ(CStringW(CString(narrow)), widened);
    CStringW assigned;
    assigned = CString(narrow);
    EXPECT_EQ(assigned, widened);

    // Narrowing drops the high byte without any replacement character: the euro sign 0x20AC
    // becomes 0xAC and 0x00E9 becomes 0xE9.
    const wchar wide[] = {0x20AC, u'b', 0x00E9, 0};
    CString narrowed(wide);
    ASSERT_EQ(narrowed.length(), 3u);
    EXPECT_EQ(static_cast<unsigned char>(narrowed.cStr()[0]), 0xACu);
    EXPECT_EQ(narrowed.cStr()[1], 'b');
    EXPECT_EQ(static_cast<unsigned char>(narrowed.cStr()[2]), 0xE9u);
    CString fromW;
    fromW = CStringW(wide);
    EXPECT_EQ(fromW, narrowed);
    fromW.assign(wide, 1);
    EXPECT_EQ(fromW.length(), 1u);

    // A round trip through the other class keeps 8-bit text byte for byte.
    EXPECT_EQ(CString(CStringW(narrow)), CString(narrow));
}

TEST(String, DecimalTexts)
{
    struct Case
    {
        // Wide enough for both INT_MIN and 4294967295; isUnsigned decides which cast, and with it
        // which overload, is used.
        long long value;
        bool isUnsigned;
        const char* text;
    };
    // INT_MIN has no positive counterpart in int, so a conversion that negates first would
    // overflow on it.
    const Case cases[] = {
        {0, false, "0"},
        {-45, false, "-45"},
        {INT_MIN, false, "-2147483648"},
        {INT_MAX, false, "2147483647"},
        {0, true, "0"},
        {4294967295LL, true, "4294967295"},
        {1000, true, "1000"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const CString narrow =
            c.isUnsigned ? CString(static_cast<unsigned>(c.value)) : CString(static_cast<int>(c.value));
        const CStringW wide =
            c.isUnsigned ? CStringW(static_cast<unsigned>(c.value)) : CStringW(static_cast<int>(c.value));
        EXPECT_STREQ(narrow.cStr(), c.text);
        EXPECT_EQ(narrow.capacity(), narrow.length() + 1);
        EXPECT_EQ(wide, CStringW(c.text));
        CString appended("n=");
        if (c.isUnsigned)
        {
            appended.append(static_cast<unsigned>(c.value));
        }
        else
        {
            appended.append(static_cast<int>(c.value));
        }
        EXPECT_EQ(appended, CString("n=") + c.text);
    }
    CStringW w(u"n=");
    w.append(4294967295u);
    EXPECT_EQ(units(w), u"n=4294967295");
}

TEST(String, FloatTextCutsTrailingZerosAndPoint)
{
    struct Case
    {
        double value;
        const char* text;
    };
    // The number is written with six decimals, then cut: 2.5 goes from 2.500000 to 2.5, and 100
    // loses only the zeros behind the point. 1e-7 rounds to 0.000000 and ends as 0, where the
    // negative one keeps its sign. Infinity has no point, so nothing is cut.
    const Case cases[] = {
        {2.5, "2.5"},
        {3.0, "3"},
        {100.0, "100"},
        {0.0, "0"},
        {0.1f, "0.1"},
        {-2.25, "-2.25"},
        {10.5, "10.5"},
        {1e-7, "0"},
        {-1e-7, "-0"},
        {0.0000015, "0.000002"},
        {1e20f, "100000002004087734272"},
        {INFINITY, "inf"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const CString narrow(c.value);
        EXPECT_STREQ(narrow.cStr(), c.text);
        EXPECT_EQ(narrow.capacity(), narrow.length() + 1);
        EXPECT_EQ(CStringW(c.value), CStringW(c.text));
    }
    CString s("x=");
    // Adds text, not numbers: '2' and then '0.5' are put behind 'x=', which gives x=20.5.
    s += 2.0f;
    s += 0.5f;
    EXPECT_STREQ(s.cStr(), "x=20.5");
    CStringW w(u"y=");
    w += 3.75f;
    EXPECT_EQ(units(w), u"y=3.75");
}

TEST(String, ConcatenationLeavesTheOperandsAlone)
{
    const CString a("ab");
    const CString b("cd");
    EXPECT_STREQ((a + b).cStr(), "abcd");
    EXPECT_STREQ((a + "x").cStr(), "abx");
    EXPECT_STREQ((a + u"\u20ACz").cStr(), "ab\xACz");
    EXPECT_STREQ(("x" + a).cStr(), "xab");
    EXPECT_STREQ(a.cStr(), "ab");
    EXPECT_STREQ(b.cStr(), "cd");
    CString c("p");
    c += "q";
    EXPECT_STREQ(c.cStr(), "pq");

    const CStringW w(u"ab");
    EXPECT_EQ(units(w + CStringW(u"cd")), u"abcd");
    EXPECT_EQ(units(w + "\xE9"), std::u16string(u"ab") + wchar(0xFFE9));
    EXPECT_EQ(units(w + u"z"), u"abz");
    EXPECT_EQ(units("x" + w), u"xab");
    EXPECT_EQ(units(w), u"ab");
}

TEST(String, Equality)
{
    EXPECT_TRUE(CString("abc") == CString("abc"));
    EXPECT_FALSE(CString("abc") == CString("abd"));
    EXPECT_FALSE(CString("abc") == CString("ab"));
    EXPECT_TRUE(CString("abc") != CString("ab"));
    EXPECT_TRUE(CString() == CString(""));

    // A string against a C text: both must end at the same position; null is never equal.
    const CString s("abc");
    EXPECT_TRUE(s == "abc");
    EXPECT_FALSE(s == "ab");
    EXPECT_FALSE(s == "abcd");
    EXPECT_TRUE(s != "abd");
    EXPECT_FALSE(s == static_cast<const char*>(nullptr));
    // Null counts as empty when it is assigned, but not when it is compared.
    EXPECT_FALSE(CString() == static_cast<const char*>(nullptr));
    EXPECT_TRUE(CString() == "");

    const CStringW w(u"Scene");
    EXPECT_TRUE(w == u"Scene");
    EXPECT_TRUE(u"Scene" == w);
    EXPECT_FALSE(u"scene" == w);
    EXPECT_FALSE(w == u"Scene2");
    EXPECT_FALSE(w == static_cast<const wchar*>(nullptr));
    EXPECT_TRUE(w != u"Scen");
    EXPECT_TRUE(w == CStringW(u"Scene"));
    EXPECT_TRUE(w != CStringW(u"Scenes"));

    struct Case
    {
        const char16_t* a;
        const char16_t* b;
        bool equal;
    };
    // Only A to Z fold. '@' and '`' differ by 0x20 just as 'A' and 'a' do, so a folding that
    // merely sets that bit would wrongly match them; accented letters stay distinct.
    const Case cases[] = {
        {u"Scene", u"sCENE", true},    {u"Scene", u"Scene2", false},
        {u"Scene2", u"Scene", false},  {u"", u"", true},
        {u"a@[", u"A@[", true},        {u"@", u"`", false},
        {u"\u00C9", u"\u00E9", false}, {u"abc", u"abd", false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CStringW(c.a).equalsIgnoreCase(CStringW(c.b)), c.equal);
    }
    EXPECT_EQ(krv::core::toLower(u'Q'), u'q');
    EXPECT_EQ(krv::core::toLower(u'['), u'[');
    EXPECT_EQ(krv::core::toLower(wchar(0x00C9)), 0x00C9);
}

TEST(String, OrderIsByFirstDifferingUnitThenLength)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool less;
    };
    // The first differing unit decides before the length, so 'abc' sorts before 'b'. Narrow units
    // compare as signed: 0xE9 is -23 and comes before 'A', which is 65.
    const Case cases[] = {
        {"ab", "abc", true}, {"abc", "ab", false},  {"abc", "abc", false}, {"", "a", true},
        {"a", "", false},    {"abd", "abc", false}, {"B", "a", true},      {"abc", "b", true},
        {"\xE9", "A", true}, {"A", "\xE9", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.a) + " < " + c.b);
        EXPECT_EQ(CString(c.a) < CString(c.b), c.less);
    }
    // The wide class compares units unsigned: U+00E9 sorts after 'A'.
    EXPECT_FALSE(CStringW(u"\u00E9") < CStringW(u"A"));
    EXPECT_TRUE(CStringW(u"A") < CStringW(u"\u00E9"));
    EXPECT_TRUE(CStringW(u"ab") < CStringW(u"abc"));
    EXPECT_FALSE(CStringW(u"abc") < CStringW(u"abc"));
    EXPECT_TRUE(CStringW(u"\u7FFF") < CStringW(u"\uFFFF"));
}

TEST(String, SubStrings)
{
    struct Case
    {
        u32 begin;
        s32 count;
        const char* text;
    };
    // A count past the end is cut to what is left: from 2 there are only 3 of 100 units. A start
    // at or behind the end, a zero count and a negative one give an empty text.
    const Case cases[] = {
        {2, 100, "llo"}, {0, 5, "hello"}, {1, 3, "ell"}, {4, 1, "o"},
        {5, 1, ""},      {0, 0, ""},      {1, -1, ""},   {99, 2, ""},
    };
    const CString hello("hello");
    const CStringW helloW(u"hello");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const CString piece = hello.subString(c.begin, c.count);
        EXPECT_STREQ(piece.cStr(), c.text);
        EXPECT_EQ(piece.capacity(), piece.length() + 1);
        const CStringW pieceW = helloW.subString(c.begin, c.count);
        EXPECT_EQ(pieceW, CStringW(c.text));
        EXPECT_EQ(pieceW.capacity(), pieceW.length() + 1);
    }
    EXPECT_EQ(units(helloW.subStringFrom(0)), u"hello");
    EXPECT_EQ(units(helloW.subStringFrom(3)), u"lo");
    EXPECT_EQ(helloW.subStringFrom(3).capacity(), 3u);
    EXPECT_TRUE(helloW.subStringFrom(5).empty());
    EXPECT_TRUE(helloW.subStringFrom(9).empty());
}

TEST(String, EraseKeepsTheTerminator)
{
    struct Case
    {
        u32 index;
        u32 count;
        const char16_t* text;
    };
    // A run reaching past the text stops before the terminator: index 1 with count 5 would cover
    // the terminator too, yet leaves 'a'. Index 5 is the terminator itself, so nothing is removed.
    const Case cases[] = {
        {0, 1, u"bcde"}, {1, 2, u"ade"}, {3, 2, u"abc"},   {1, 4, u"a"},
        {1, 5, u"a"},    {0, 6, u""}, // a run ending on the terminator keeps it
        {2, 10, u"ab"},  {0, 5, u""},    {0, 0, u"abcde"}, {5, 1, u"abcde"},
    };
    for (const Case& c : cases)
    {
        CStringW s(u"abcde");
        s.erase(c.index, c.count);
        EXPECT_EQ(units(s), c.text) << c.index << "," << c.count;
        EXPECT_EQ(s.cStr()[s.length()], 0);
        EXPECT_EQ(s.capacity(), 6u);
    }
}

TEST(String, WideSearches)
{
    const CStringW path(u"a/../b");
    EXPECT_EQ(path.find("../"), 2); // the index where the text starts
    EXPECT_EQ(path.find("b"), 5);
    EXPECT_EQ(path.find("a/../b"), 0);
    EXPECT_EQ(path.find("a/../bc"), -1);
    // An empty or null text is reported as not found, not as a match at 0.
    EXPECT_EQ(path.find(""), -1);
    EXPECT_EQ(path.find(static_cast<const char*>(nullptr)), -1);
    EXPECT_EQ(path.find("x"), -1);
    // Bytes 0x80..0xFF never match, even the unit of the same low byte.
    EXPECT_EQ(CStringW(u"\u00E9").find("\xE9"), -1);
    EXPECT_EQ(CStringW("\xE9").find("\xE9"), -1);

    EXPECT_EQ(path.find(u'/'), 1);
    EXPECT_EQ(path.find(u'x'), -1);
    EXPECT_EQ(path.find(wchar(0)), 6); // the terminator is searched too

    EXPECT_EQ(path.findLast(u'/'), 4);
    // The second argument is the index where the backward search begins, itself included: from 1
    // the slash at 1 is found, from 0 none is left. A start past the end counts as the end.
    EXPECT_EQ(path.findLast(u'/', 3), 1);
    EXPECT_EQ(path.findLast(u'/', 1), 1);
    EXPECT_EQ(path.findLast(u'/', 0), -1);
    EXPECT_EQ(path.findLast(u'/', 6), 4);
    EXPECT_EQ(path.findLast(u'/', 100), 4);
    EXPECT_EQ(path.findLast(u'a', -5), 0);
    EXPECT_EQ(path.findLast(wchar(0)), 6);

    // Not terminated, so the count passed along is what bounds the list; with 1 only the backslash
    // is looked for.
    const wchar separators[] = {u'\\', u'/'};
    EXPECT_EQ(CStringW(u"a\\b/c\\d").findLastOf(separators, 2), 5);
    EXPECT_EQ(CStringW(u"a\\b/c\\d").findLastOf(separators, 1), 5);
    EXPECT_EQ(CStringW(u"abc").findLastOf(separators, 2), -1);
    EXPECT_EQ(CStringW(u"abc").findLastOf(nullptr, 2), -1);

    EXPECT_EQ(CStringW(u"  \tx y").findFirstNotOf(" \t", 2), 3);
    EXPECT_EQ(CStringW(u"x").findFirstNotOf(" \t", 2), 0);
    EXPECT_EQ(CStringW(u" \t ").findFirstNotOf(" \t", 2), -1);
    EXPECT_EQ(CStringW(u"").findFirstNotOf(" ", 1), -1);
    EXPECT_EQ(CStringW(u" \u00E9").findFirstNotOf(" \xE9", 2), 1);
}

TEST(String, TrimRemovesBlanksTabsAndLineEndsAtBothEnds)
{
    struct Case
    {
        const char* text;
        const char* trimmed;
    };
    // Only the ends are trimmed, so the blank in 'a b' stays; a vertical tab is not among the
    // removed characters.
    const Case cases[] = {
        {"  a b \r\n", "a b"}, {"\t \n", ""}, {"", ""},           {"x", "x"},
        {" x", "x"},           {"x\t", "x"},  {"\va\v", "\va\v"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        CString s(c.text);
        const u32 capacity = s.capacity();
        s.trim();
        EXPECT_STREQ(s.cStr(), c.trimmed);
        EXPECT_EQ(s.capacity(), capacity);
        CStringW w(c.text);
        w.trim();
        EXPECT_EQ(w, CStringW(c.trimmed));
    }
}

TEST(String, ToInt)
{
    // Reading stops at the first non-digit after an optional sign, and no digits give 0, so 0 does
    // not tell a number from bad input.
    EXPECT_EQ(CString("-42x").toInt(), -42);
    EXPECT_EQ(CString("+7").toInt(), 7);
    // The limit of 2147483647 applies to the magnitude for both signs, so the lowest result is
    // -2147483647 and even the text of INT_MIN comes out one higher.
    EXPECT_EQ(CString("99999999999").toInt(), 2147483647);
    EXPECT_EQ(CString("-99999999999").toInt(), -2147483647);
    EXPECT_EQ(CString("x1").toInt(), 0);
    EXPECT_EQ(CString().toInt(), 0);
    EXPECT_EQ(CStringW(u"123abc").toInt(), 123);
    EXPECT_EQ(CStringW(u"-2147483648").toInt(), -2147483647);
}
