/*
 * Converts UTF-16 text to UTF-8 and back, comparing exact bytes and code units, including what
 * malformed input turns into.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/Utf8.h"

using krv::core::CStringW;
using krv::platform::fromUtf8;
using krv::platform::toUtf8;

TEST(Utf8Test, EncodesEveryLength)
{
    EXPECT_EQ(toUtf8(u"abc"), "abc");
    EXPECT_EQ(toUtf8(u"\u00e9"), "\xc3\xa9");
    EXPECT_EQ(toUtf8(u"\u20ac"), "\xe2\x82\xac");
    // U+1F3AE is two UTF-16 units, D83C DFAE, which must be joined into one four-byte sequence.
    EXPECT_EQ(toUtf8(u"\U0001F3AE"), "\xf0\x9f\x8e\xae");
    EXPECT_EQ(toUtf8(u""), "");
    EXPECT_EQ(toUtf8(nullptr), "");
}

TEST(Utf8Test, LoneSurrogatesBecomeReplacements)
{
    const krv::wchar high[] = {u'a', 0xD83C, u'b', 0};
    const krv::wchar low[] = {0xDFAE, 0};
    const krv::wchar highAtEnd[] = {0xD83C, 0};
    // The literal is split because a hex escape would otherwise take in the b that follows.
    EXPECT_EQ(toUtf8(high), "a\xef\xbf\xbd"
                            "b");
    EXPECT_EQ(toUtf8(low), "\xef\xbf\xbd");
    EXPECT_EQ(toUtf8(highAtEnd), "\xef\xbf\xbd");
}

TEST(Utf8Test, DecodesAndRoundTrips)
{
    // U+0800 is the first code point needing three bytes, U+FFFF the last, and U+10FFFF the last
    // of all.
    const krv::wchar* texts[] = {u"plain", u"Sch\u00f6n \u65e5\u672c \U0001F3AE \u0800 \uFFFF \U0010FFFF",
                                 u""};
    for (const krv::wchar* text : texts)
    {
        EXPECT_EQ(fromUtf8(toUtf8(text).c_str()), text);
    }
    EXPECT_EQ(fromUtf8(nullptr), u"");
}

TEST(Utf8Test, InvalidBytesBecomeOneReplacementEach)
{
    struct SCase
    {
        const char* bytes;
        const krv::wchar* expected;
    };
    // Each rejected byte counts separately, so E2 82 before z gives two replacements and z
    // survives. C0 AF would decode to 2F, which has a one-byte form.
    const SCase cases[] = {
        {"a\x80z", u"a\uFFFDz"},                           // stray continuation byte
        {"\xc3", u"\uFFFD"},                               // cut short by the end
        {"\xe2\x82z", u"\uFFFD\uFFFDz"},                   // cut short by another character
        {"\xc0\xaf", u"\uFFFD\uFFFD"},                     // overlong '/'
        {"\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},           // an encoded surrogate
        {"\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // beyond U+10FFFF
        {"\xff", u"\uFFFD"},
    };
    for (const SCase& c : cases)
    {
        EXPECT_EQ(fromUtf8(c.bytes), c.expected) << c.bytes;
    }
}
