/*
 * Checks the ten plain property types, from int to wide string, through the interface they share.
 * Tables of cases are run in loops that create each value by its type name with makeValue, feed it
 * text and compare the text it gives back, so one loop covers several types. The remaining tests
 * use the concrete classes for rules that differ by type: narrowing of wide text, tolerance in
 * comparisons, rounding, and what an interpolation does at and past its ends. The boolean result
 * of interpolate and interpolateEased is checked along with the value in out.
 */
#include "engine/properties/PropertyTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/engine/properties/PropertyTestSupport.h"

using namespace krv;
using krv::core::CColor;
using krv::core::CColorf;
using krv::core::CRect;
using krv::core::CString;
using krv::core::CStringW;
using krv::core::CVector2d;
using krv::core::CVector3d;
using krv::test::makeValue;
using krv::test::text;
using krv::test::ValuePtr;

namespace
{

// The order is the order of the type ids 1 to 10, and the clone test pairs this list by index with
// a list of texts. A type inserted here needs a text at the same place there.
const std::u16string allTypes[] = {u"int",      u"bool",     u"float", u"color",  u"colorf",
                                   u"vector2d", u"vector3d", u"rect",  u"string", u"stringw"};

// One row of the round-trip table. The rows pin down where the types differ: int accepts leading
// blanks and a plus sign, float gives 0 for both. Numbers too large for int stop at its limits,
// and nine hex digits give ffffffff. A vector skips characters that start no number, including a
// leading dot, so ".5" reads as 5 there but as 0.5 in a float.
struct STextCase
{
    const char16_t* type;
    const char* input;
    // The form the value writes, which need not be the input: "1.500000e2" comes back as "150". It
    // has to be stable, because it is read again and must give the same text.
    const char* written;
};

// Text read into a value and written back. Every row also reads the text as wide text, which for
// these ASCII texts must give the same value, and checks that the written text reads back to it.
const STextCase textCases[] = {
    {u"int", "42", "42"},
    {u"int", "12abc", "12"},
    {u"int", " -7", "-7"},
    {u"int", "\t+5", "5"},
    {u"int", "abc", "0"},
    {u"int", "", "0"},
    {u"int", "0x10", "0"},
    {u"int", "99999999999", "2147483647"},
    {u"int", "-99999999999", "-2147483648"},
    {u"int", "-2147483648", "-2147483648"},
    {u"bool", "true", "true"},
    {u"bool", "True", "false"},
    {u"bool", "1", "false"},
    {u"bool", "yes", "false"},
    {u"bool", "true ", "false"},
    {u"bool", "", "false"},
    {u"float", "0.5", "0.5"},
    {u"float", "1.500000e2", "150"},
    {u"float", ".5", "0.5"},
    {u"float", " 1", "0"},
    {u"float", "+5", "0"},
    {u"float", "2.0", "2"},
    {u"float", "100", "100"},
    {u"float", "-1.25", "-1.25"},
    {u"float", "0.1", "0.1"},
    {u"float", "7.", "7"},
    {u"float", "0.0000001", "0"},
    {u"float", "12.5;3", "12.5"},
    {u"float", "", "0"},
    {u"color", "FF00ff00", "ff00ff00"},
    {u"color", "ff", "000000ff"},
    {u"color", "12zz", "00000012"},
    {u"color", "123456789", "ffffffff"},
    {u"color", "0x10", "00000000"},
    {u"color", "", "00000000"},
    {u"colorf", "0.25;0.5;0.75;1", "0.25;0.5;0.75;1"},
    {u"colorf", "1;2", "1;2;0;0"},
    {u"colorf", "1;2;3;4;5", "1;2;3;4"},
    {u"colorf", "", "0;0;0;0"},
    {u"vector2d", "1;2", "1;2"},
    {u"vector2d", "1;2;3", "1;2"},
    {u"vector2d", "1-2", "1;-2"},
    {u"vector2d", "x", "0;0"},
    {u"vector3d", "1;2", "1;2;0"},
    {u"vector3d", "(1, 2, 3)", "1;2;3"},
    {u"vector3d", "1;.5;3", "1;5;3"},
    {u"vector3d", "-1 -2 -3", "-1;-2;-3"},
    {u"vector3d", "+3;-;4", "3;-0;4"},
    {u"vector3d", "0.5;1e2;2.25", "0.5;100;2.25"},
    {u"rect", "0;0;64;32", "0;0;64;32"},
    {u"rect", "0.5, -1.5, 3", "0.5;-1.5;3;0"},
    {u"string", "Hello, world", "Hello, world"},
    {u"string", " spaced ", " spaced "},
    {u"string", "", ""},
    {u"stringw", "Hello", "Hello"},
    {u"stringw", "", ""},
};

} // namespace

TEST(PropertyTypesTest, TextRoundTrips)
{
    for (const STextCase& c : textCases)
    {
        SCOPED_TRACE(std::string(CString(c.type).cStr()) + " '" + c.input + "'");
        ValuePtr narrow = makeValue(c.type);
        narrow->fromString(CString(c.input));
        EXPECT_EQ(text(narrow->toString()), c.written);
        EXPECT_EQ(text(narrow->toStringW()), text(CStringW(c.written)));

        ValuePtr wide = makeValue(c.type);
        wide->fromStringW(CStringW(c.input));
        EXPECT_EQ(text(wide->toString()), c.written);
        EXPECT_TRUE(wide->equals(narrow.get()));

        // Reads back what was written, not the original input, so a writer producing text its own
        // reader cannot parse fails here.
        ValuePtr again = makeValue(c.type);
        again->fromString(narrow->toString());
        EXPECT_EQ(text(again->toString()), c.written);
    }
}

TEST(PropertyTypesTest, FloatTextRule)
{
    struct SCase
    {
        const char* input;
        f32 value;
    };
    const SCase reads[] = {{"1.500000e2", 150.0f}, {".5", 0.5f},     {" 1", 0.0f},  {"-1.25", -1.25f},
                           {"2.5E-1", 0.25f},      {"1e3", 1000.0f}, {"abc", 0.0f}, {"-", 0.0f}};
    for (const SCase& c : reads)
    {
        // Starts at 9 so that an expected 0 proves the reading stored a zero. Text without a
        // number must reset the value and not leave it as it was.
        CPropertyDataFloat value(9.0f);
        value.fromString(CString(c.input));
        EXPECT_EQ(value.getValue(), c.value) << c.input;
    }

    struct SWrite
    {
        f32 value;
        const char* written;
    };
    // Six decimals, then trailing zeros and a trailing '.' cut; a tiny negative keeps its sign.
    const SWrite writes[] = {{2.0f, "2"},  {0.5f, "0.5"},  {100.0f, "100"},           {-1.25f, "-1.25"},
                             {0.0f, "0"},  {0.1f, "0.1"},  {1.0f / 3.0f, "0.333333"}, {123456.5f, "123456.5"},
                             {1e-7f, "0"}, {-1e-7f, "-0"}, {1e10f, "10000000000"}};
    for (const SWrite& w : writes)
    {
        // Traced: 2 becomes "2.000000", loses its zeros and then the dot. 100 becomes
        // "100.000000", where cutting stops at the dot, so the zeros of the whole part stay. -1e-7
        // becomes "-0.000000" and ends as "-0".
        EXPECT_EQ(text(CPropertyDataFloat(w.value).toString()), w.written) << w.value;
    }
}

TEST(PropertyTypesTest, WideTextReadsByEachTypesRule)
{
    // int, bool and float narrow the text first: U+0131 keeps its low byte '1'.
    CPropertyDataInt number;
    // U+0131 and U+0132 have the low bytes 0x31 and 0x32, the digits 1 and 2, hence 12. In the
    // same way U+0174 below ends in 0x74, the letter t.
    number.fromStringW(CStringW(u"\u0131\u0132"));
    EXPECT_EQ(number.getValue(), 12);
    CPropertyDataBool flag;
    flag.fromStringW(CStringW(u"\u0174rue"));
    EXPECT_TRUE(flag.getValue());

    // The other types read the units themselves, so U+0131 is no digit and U+0146 no hex digit.
    CPropertyDataVector2d vector;
    // The first unit is skipped as a non-number, so 2 becomes the first component and the second
    // stays 0. Narrowing first would have given 1;2.
    vector.fromStringW(CStringW(u"\u0131;2"));
    EXPECT_EQ(text(vector.toString()), "2;0");
    // The low byte of U+0146 is 0x46, the letter F, so narrowed text would read as ff. Read as a
    // wide unit it is no hex digit and stops the number at once, and the earlier colour is
    // replaced by 0.
    CPropertyDataColor color(CColor(0x12345678u));
    color.fromStringW(CStringW(u"\u0146f"));
    EXPECT_EQ(color.getValue().color, 0u);

    // 8-bit text widens by sign extension and narrows to the low byte.
    CPropertyDataString narrow;
    narrow.fromStringW(CStringW(u"\u0141b"));
    EXPECT_EQ(text(narrow.getValue()), "Ab");
    // 0xE9 is -23 as a signed 8-bit number, and -23 in 16 bits is 0xFFE9. Text beyond ASCII
    // therefore does not widen to the character of the same code.
    narrow.fromString(CString("\xE9"));
    EXPECT_EQ(text(narrow.toStringW()), u"\xFFE9");
    CPropertyDataStringW wide;
    wide.fromString(CString("\xE9x"));
    EXPECT_EQ(text(wide.getValue()), u"\xFFE9x");
    // The wide type keeps the unit as it is. Only the narrow form loses the high byte: 0x20AC
    // leaves 0xAC.
    wide.fromStringW(CStringW(u"\u20AC"));
    EXPECT_EQ(text(wide.toString()), "\xAC");
    EXPECT_EQ(text(wide.toStringW()), u"\u20AC");
}

// "bool" reads wide text without narrowing it first; it must read as the narrowed text does.
TEST(PropertyTypesTest, BoolReadsWideTextAsItsNarrowedText)
{
    // The unusual entries test the low bytes: U+0174, U+0175 and U+0165 narrow to t, u and e, so
    // that text reads like "true". U+0100 narrows to a zero byte, placed once after the word and
    // once inside it, where both ways of reading must still agree.
    const char16_t* texts[] = {u"true",        u"false",      u"True",  u"",      u"t",
                               u"tru",         u"true ",      u"truex", u" true", u"\u0174r\u0175\u0165",
                               u"true\u0100x", u"tr\u0100ue", u"1"};
    for (const char16_t* wide : texts)
    {
        // Both values start as true, so a false result must have been stored by the reading. The
        // second one reads text narrowed beforehand and serves as the reference.
        CPropertyDataBool fast(true);
        fast.fromStringW(CStringW(wide));
        CPropertyDataBool slow(true);
        slow.fromString(CString(CStringW(wide)));
        EXPECT_EQ(fast.getValue(), slow.getValue()) << text(CString(CStringW(wide)));
    }
}

TEST(PropertyTypesTest, TypeInformation)
{
    struct SCase
    {
        std::u16string type;
        const char16_t* className;
        s32 id;
        s32 staticId;
    };
    // The ids are written as plain numbers, so a renumbering shows up here even if the enumeration
    // and the classes change together.
    const SCase cases[] = {
        {u"int", u"CPropertyDataInt", 1, CPropertyDataInt::staticTypeId()},
        {u"bool", u"CPropertyDataBool", 2, CPropertyDataBool::staticTypeId()},
        {u"float", u"CPropertyDataFloat", 3, CPropertyDataFloat::staticTypeId()},
        {u"color", u"CPropertyDataColor", 4, CPropertyDataColor::staticTypeId()},
        {u"colorf", u"CPropertyDataColorf", 5, CPropertyDataColorf::staticTypeId()},
        {u"vector2d", u"CPropertyDataVector2d", 6, CPropertyDataVector2d::staticTypeId()},
        {u"vector3d", u"CPropertyDataVector3d", 7, CPropertyDataVector3d::staticTypeId()},
        {u"rect", u"CPropertyDataRect", 8, CPropertyDataRect::staticTypeId()},
        {u"string", u"CPropertyDataString", 9, CPropertyDataString::staticTypeId()},
        {u"stringw", u"CPropertyDataStringW", 10, CPropertyDataStringW::staticTypeId()},
    };
    for (const SCase& c : cases)
    {
        ValuePtr value = makeValue(c.type);
        ValuePtr other = makeValue(c.type);
        EXPECT_EQ(text(value->getTypeName()), c.type);
        EXPECT_EQ(text(value->getClassName()), c.className);
        EXPECT_EQ(value->getTypeId(), c.id);
        EXPECT_EQ(c.staticId, c.id);
        // The names are one string per class, shared by every value.
        EXPECT_EQ(&value->getTypeName(), &other->getTypeName());
        EXPECT_EQ(value->getReferenceCount(), 1);
        // The range goes past both ends of the ids in the table. Each type answers yes to its own
        // id and to 0, and no to the rest, including the negative id.
        for (s32 id = -1; id <= 16; ++id)
        {
            EXPECT_EQ(value->isKindOf(id), id == 0 || id == c.id)
                << text(CString(c.type.c_str())) << " " << id;
        }
    }
}

TEST(PropertyTypesTest, CloneCopiesTheValue)
{
    // Paired with allTypes by index. Each text must already be in the form its type writes,
    // because at the end of the loop it is compared directly with what the copy writes.
    const char* texts[] = {"-5",  "true",  "2.5",     "ff102030", "0.1;0.2;0.3;0.4",
                           "3;4", "1;2;3", "1;2;3;4", "text",     "wide"};
    for (u32 i = 0; i < 10; ++i)
    {
        ValuePtr value = makeValue(allTypes[i]);
        value->fromString(CString(texts[i]));
        ValuePtr copy(value->clone());
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy.get(), value.get());
        EXPECT_EQ(copy->getTypeId(), value->getTypeId());
        EXPECT_EQ(copy->getReferenceCount(), 1);
        EXPECT_TRUE(copy->equals(value.get())) << texts[i];
        EXPECT_EQ(text(copy->toString()), text(value->toString()));
        // The copy does not follow later changes of the original.
        value->fromString(CString(""));
        EXPECT_EQ(text(copy->toString()), text(CString(texts[i]))) << texts[i];
    }
}

TEST(PropertyTypesTest, Equality)
{
    // The left value is a temporary that ends with the statement. The right one is allocated and
    // held by a ValuePtr, which also lasts until the statement ends, so the raw pointer is valid
    // during the comparison.
    EXPECT_TRUE(CPropertyDataInt(7).equals(ValuePtr(new CPropertyDataInt(7)).get()));
    EXPECT_FALSE(CPropertyDataInt(7).equals(ValuePtr(new CPropertyDataInt(-7)).get()));
    EXPECT_FALSE(CPropertyDataBool(true).equals(ValuePtr(new CPropertyDataBool(false)).get()));
    // 1.0000001f is the next 32-bit float after 1, so this fails for a comparison with even the
    // smallest tolerance.
    EXPECT_FALSE(CPropertyDataFloat(1.0f).equals(ValuePtr(new CPropertyDataFloat(1.0000001f)).get()));
    EXPECT_TRUE(CPropertyDataColor(CColor(0x80FF0000u))
                    .equals(ValuePtr(new CPropertyDataColor(CColor(0x80FF0000u))).get()));
    EXPECT_FALSE(CPropertyDataColorf(CColorf(0, 0, 0, 1))
                     .equals(ValuePtr(new CPropertyDataColorf(CColorf(0, 0, 0, 0.5f))).get()));
    EXPECT_FALSE(CPropertyDataRect(CRect<f32>(0, 0, 1, 1))
                     .equals(ValuePtr(new CPropertyDataRect(CRect<f32>(0, 0, 1, 2))).get()));
    EXPECT_FALSE(
        CPropertyDataString(CString("ab")).equals(ValuePtr(new CPropertyDataString(CString("abc"))).get()));
    EXPECT_FALSE(CPropertyDataStringW(CStringW(u"ab"))
                     .equals(ValuePtr(new CPropertyDataStringW(CStringW(u"aB"))).get()));
    EXPECT_TRUE(CPropertyDataStringW(CStringW(u"ab"))
                    .equals(ValuePtr(new CPropertyDataStringW(CStringW(u"ab"))).get()));

    // Only the 3D vector allows a small tolerance.
    EXPECT_TRUE(CPropertyDataVector3d(CVector3d(1, 1, 1))
                    .equals(ValuePtr(new CPropertyDataVector3d(CVector3d(1.0000005f, 1, 1))).get()));
    EXPECT_FALSE(CPropertyDataVector3d(CVector3d(1, 1, 1))
                     .equals(ValuePtr(new CPropertyDataVector3d(CVector3d(1, 1.00001f, 1))).get()));
    EXPECT_FALSE(CPropertyDataVector2d(CVector2d(1, 1))
                     .equals(ValuePtr(new CPropertyDataVector2d(CVector2d(1.0000005f, 1))).get()));
}

TEST(PropertyTypesTest, ValueOfAnotherTypeCountsAsZero)
{
    // Every type compared with every other: equal exactly when the receiver holds its zero.
    for (const std::u16string& receiverType : allTypes)
    {
        ValuePtr zero = makeValue(receiverType);
        ValuePtr set = makeValue(receiverType);
        // bool needs its own text because it reads "1" as false. The ASSERT after it makes sure
        // that set really differs from the zero, as the loop below would otherwise prove nothing.
        set->fromString(CString(receiverType == u"bool" ? "true" : "1"));
        ASSERT_FALSE(set->equals(zero.get()));
        EXPECT_TRUE(zero->equals(nullptr));
        EXPECT_FALSE(set->equals(nullptr));
        for (const std::u16string& otherType : allTypes)
        {
            if (otherType == receiverType)
                continue;
            ValuePtr other = makeValue(otherType);
            other->fromString(CString(otherType == u"bool" ? "true" : "1"));
            SCOPED_TRACE(text(CString(receiverType.c_str())) + " vs " + text(CString(otherType.c_str())));
            EXPECT_TRUE(zero->equals(other.get()));
            EXPECT_FALSE(set->equals(other.get()));
        }
    }

    // As the end of an interpolation the other type is the zero too; as `out` it is refused.
    CPropertyDataFloat from(10.0f);
    CPropertyDataInt wrongEnd(4);
    CPropertyDataFloat out(-1.0f);
    // The end counts as 0 and the 4 in the int is ignored: 10 + (0 - 10) * 0.5 = 5, where using
    // the 4 would give 7. The null end works the same way, and t = 0.25 gives 7.5.
    EXPECT_TRUE(from.interpolate(&wrongEnd, &out, 0.5f));
    EXPECT_EQ(out.getValue(), 5.0f);
    EXPECT_TRUE(from.interpolate(nullptr, &out, 0.25f));
    EXPECT_EQ(out.getValue(), 7.5f);
    for (const std::u16string& type : allTypes)
    {
        ValuePtr start = makeValue(type);
        ValuePtr end = makeValue(type);
        end->fromString(CString(type == u"bool" ? "true" : "1"));
        // Picks an out that is certain to be of another type than the one tested: a float for int
        // and an int for the rest.
        ValuePtr foreign =
            type == u"int" ? ValuePtr(new CPropertyDataFloat(3.0f)) : ValuePtr(new CPropertyDataInt(3));
        const std::string before = text(foreign->toString());
        // t = 1 is chosen because bool and the text types write only at the end. At a smaller t
        // they would return false in any case and the refusal would not be tested.
        EXPECT_FALSE(start->interpolate(end.get(), foreign.get(), 1.0f)) << text(CString(type.c_str()));
        EXPECT_FALSE(start->interpolateEased(end.get(), foreign.get(), 1.0f, 1, 0.0f, 0.0f));
        EXPECT_FALSE(start->interpolate(end.get(), nullptr, 1.0f));
        EXPECT_EQ(text(foreign->toString()), before);
    }
}

struct SLinearCase
{
    const char16_t* type;
    const char* from;
    const char* to;
    f32 t;
    // Compared as text, so it also passes through the type's writer. Colour channels are cut to
    // whole numbers: 255 * 0.5 = 127.5 gives 7f, and from ff to 00 at 0.25 gives 191.25, which is
    // bf. t is not clamped; at 2 the last channel reaches 510 = 0x1fe, of which fe remains while
    // its neighbours stay 0.
    const char* expected;
};

TEST(PropertyTypesTest, LinearInterpolation)
{
    // For int the offset is cut toward zero before it is added: 10 to 0 at 0.55 is 10 +
    // trunc(-5.5) = 5, while cutting the sum 4.5 would give 4. From 0 to -10 at 0.99 the offset
    // -9.9 becomes -9. Values of t outside 0 to 1 continue the line, as 20 at t = 2 shows.
    const SLinearCase cases[] = {
        {u"int", "10", "0", 0.0f, "10"},
        {u"int", "10", "0", 0.5f, "5"},
        {u"int", "10", "0", 0.55f, "5"},
        {u"int", "10", "0", 1.0f, "0"},
        {u"int", "0", "10", 0.99f, "9"},
        {u"int", "0", "-10", 0.99f, "-9"},
        {u"int", "0", "10", 2.0f, "20"},
        {u"int", "0", "10", -0.5f, "-5"},
        {u"float", "0", "10", 0.0f, "0"},
        {u"float", "0", "10", 0.5f, "5"},
        {u"float", "0", "10", 1.0f, "10"},
        {u"float", "-2", "2", 1.5f, "4"},
        {u"color", "00000000", "ffffffff", 0.0f, "00000000"},
        {u"color", "00000000", "ffffffff", 0.5f, "7f7f7f7f"},
        {u"color", "00000000", "ffffffff", 1.0f, "ffffffff"},
        {u"color", "ff000000", "00ff0000", 0.25f, "bf3f0000"},
        {u"color", "00000000", "000000ff", 2.0f, "000000fe"},
        {u"colorf", "0;0;0;0", "1;1;1;1", 0.25f, "0.25;0.25;0.25;0.25"},
        {u"colorf", "0;0.5;1;1", "1;0.5;0;1", 0.5f, "0.5;0.5;0.5;1"},
        {u"vector2d", "0;0", "10;20", 0.5f, "5;10"},
        {u"vector2d", "0;0", "10;20", 1.0f, "10;20"},
        {u"vector3d", "1;2;3", "3;2;1", 0.5f, "2;2;2"},
        {u"vector3d", "1;2;3", "3;2;1", 0.0f, "1;2;3"},
        {u"rect", "0;0;10;10", "10;20;30;40", 0.5f, "5;10;20;25"},
    };
    for (const SLinearCase& c : cases)
    {
        SCOPED_TRACE(text(CString(c.type)) + " " + c.from + " -> " + c.to + " at " + std::to_string(c.t));
        ValuePtr from = makeValue(c.type);
        ValuePtr to = makeValue(c.type);
        ValuePtr out = makeValue(c.type);
        from->fromString(CString(c.from));
        to->fromString(CString(c.to));
        EXPECT_TRUE(from->interpolate(to.get(), out.get(), c.t));
        EXPECT_EQ(text(out->toString()), c.expected);
        // The receiver and the end stay as they were.
        ValuePtr fromAgain = makeValue(c.type);
        ValuePtr toAgain = makeValue(c.type);
        fromAgain->fromString(CString(c.from));
        toAgain->fromString(CString(c.to));
        EXPECT_TRUE(from->equals(fromAgain.get()));
        EXPECT_TRUE(to->equals(toAgain.get()));
        // Types without a curve of their own ignore the easing index.
        if (std::u16string(c.type) == u"color" || std::u16string(c.type) == u"colorf" ||
            std::u16string(c.type) == u"rect")
        {
            ValuePtr eased = makeValue(c.type);
            // Curve 2 is given here, yet the result must equal the linear one exactly. The types
            // left out of the condition do follow the curve.
            EXPECT_TRUE(from->interpolateEased(to.get(), eased.get(), c.t, 2, 0.0f, 0.0f));
            EXPECT_TRUE(eased->equals(out.get()));
        }
    }
}

TEST(PropertyTypesTest, IntInterpolationFarApartDoesNotWrap)
{
    // Written as a subtraction because 2147483648 does not fit an int, so a minus sign in front of
    // it would apply to a wider type.
    const s32 lowest = -2147483647 - 1;
    CPropertyDataInt from(lowest);
    CPropertyDataInt to(2147483647);
    CPropertyDataInt out;
    // The distance is 4294967295, which does not fit an s32. As a 32-bit float it rounds to
    // 4294967296, and half of that added to the lowest value gives exactly 0; exact arithmetic
    // with the fraction cut off would give -1.
    EXPECT_TRUE(from.interpolate(&to, &out, 0.5f));
    EXPECT_EQ(out.getValue(), 0);
    EXPECT_TRUE(from.interpolate(&to, &out, 1.0f));
    EXPECT_EQ(out.getValue(), 2147483647);
    // Past the ends the value saturates instead of overflowing.
    EXPECT_TRUE(from.interpolate(&to, &out, 3.0f));
    EXPECT_EQ(out.getValue(), 2147483647);
    EXPECT_TRUE(to.interpolate(&from, &out, 3.0f));
    EXPECT_EQ(out.getValue(), lowest);
    EXPECT_TRUE(from.interpolateEased(&to, &out, 1.0f, 0, 0.0f, 0.0f));
    EXPECT_EQ(out.getValue(), 2147483647);
    // Elastic and back curves overshoot; the result stays in range.
    EXPECT_TRUE(from.interpolateEased(&to, &out, 0.9f, 29, 0.0f, 0.0f));
    EXPECT_EQ(out.getValue(), 2147483647);
    // Converting NaN to an integer is undefined in C++, so it needs a defined answer. The expected
    // number is the lowest s32, which is also the start value here.
    EXPECT_TRUE(from.interpolate(&to, &out, std::nanf("")));
    EXPECT_EQ(out.getValue(), lowest);
}

TEST(PropertyTypesTest, BoolSwitchesOnlyAtTheEnd)
{
    CPropertyDataBool from(false);
    CPropertyDataBool to(true);
    CPropertyDataBool out(false);
    EXPECT_FALSE(from.interpolate(&to, &out, 0.0f));
    EXPECT_FALSE(from.interpolate(&to, &out, 0.99f));
    EXPECT_FALSE(out.getValue());
    // The result tells whether out changed, not whether the end was reached: the first call turns
    // false into true, and repeating it returns false.
    EXPECT_TRUE(from.interpolate(&to, &out, 1.0f));
    EXPECT_TRUE(out.getValue());
    EXPECT_FALSE(from.interpolate(&to, &out, 1.0f));
    EXPECT_TRUE(out.getValue());
    // Past 1 counts as before the end: out goes back to the start.
    EXPECT_TRUE(from.interpolate(&to, &out, 1.5f));
    EXPECT_FALSE(out.getValue());
    EXPECT_TRUE(from.interpolateEased(&to, &out, 1.0f, 5, 0.0f, 0.0f));
    EXPECT_TRUE(out.getValue());
}

TEST(PropertyTypesTest, TextsSwitchOnceTheEndIsReached)
{
    CPropertyDataString from(CString("a"));
    CPropertyDataString to(CString("b"));
    // Starts with a text that is neither the start nor the end. Keeping "x" before the end shows
    // that the start is not copied into out either.
    CPropertyDataString out(CString("x"));
    EXPECT_FALSE(from.interpolate(&to, &out, 0.5f));
    EXPECT_EQ(text(out.getValue()), "x");
    EXPECT_FALSE(from.interpolate(&to, &out, 0.0f));
    EXPECT_EQ(text(out.getValue()), "x");
    EXPECT_TRUE(from.interpolate(&to, &out, 1.0f));
    EXPECT_EQ(text(out.getValue()), "b");
    out.setValue(CString("z"));
    // 1.5 counts as reached for texts, where bool goes back to its start.
    EXPECT_TRUE(from.interpolateEased(&to, &out, 1.5f, 3, 0.0f, 0.0f));
    EXPECT_EQ(text(out.getValue()), "b");
    // The result is a copy, not the end's buffer.
    to.setValue(CString("changed"));
    EXPECT_EQ(text(out.getValue()), "b");

    CPropertyDataStringW fromW(CStringW(u"a"));
    CPropertyDataStringW toW(CStringW(u"\u00e9t\u00e9"));
    CPropertyDataStringW outW;
    EXPECT_FALSE(fromW.interpolate(&toW, &outW, 0.999f));
    EXPECT_EQ(text(outW.getValue()), u"");
    EXPECT_TRUE(fromW.interpolate(&toW, &outW, 1.0f));
    EXPECT_EQ(text(outW.getValue()), u"\u00e9t\u00e9");
}

TEST(PropertyTypesTest, EasedInterpolation)
{
    // Curve 1 is the quadratic ease-in, c * t * t + b: a quarter of the way at t = 0.5.
    CPropertyDataInt fromInt(10);
    CPropertyDataInt toInt(0);
    CPropertyDataInt outInt;
    const f32 ts[] = {0.0f, 0.5f, 1.0f};
    // At t = 0.5 the curve gives -10 * 0.25 + 10 = 7.5, cut to 7. Here the finished sum is cut,
    // unlike the linear case, where cutting the offset -2.5 first would give 8.
    const s32 ints[] = {10, 7, 0};
    for (u32 i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(fromInt.interpolateEased(&toInt, &outInt, ts[i], 1, 0.0f, 0.0f));
        EXPECT_EQ(outInt.getValue(), ints[i]) << ts[i];
    }
    // Past the last curve (and for a negative index) the int and float take the start.
    outInt.setValue(99);
    EXPECT_TRUE(fromInt.interpolateEased(&toInt, &outInt, 0.5f, 31, 0.0f, 0.0f));
    EXPECT_EQ(outInt.getValue(), 10);
    outInt.setValue(99);
    EXPECT_TRUE(fromInt.interpolateEased(&toInt, &outInt, 0.5f, -1, 0.0f, 0.0f));
    EXPECT_EQ(outInt.getValue(), 10);

    CPropertyDataFloat fromFloat(0.0f);
    CPropertyDataFloat toFloat(10.0f);
    CPropertyDataFloat outFloat;
    const f32 floats[] = {0.0f, 2.5f, 10.0f};
    for (u32 i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(fromFloat.interpolateEased(&toFloat, &outFloat, ts[i], 1, 0.0f, 0.0f));
        EXPECT_EQ(outFloat.getValue(), floats[i]) << ts[i];
    }
    // The linear curve matches interpolate; the trailing numbers change nothing.
    EXPECT_TRUE(fromFloat.interpolateEased(&toFloat, &outFloat, 0.3f, 0, 5.0f, -7.0f));
    // 0.3 has no exact binary form, so the product with 10 is compared with the small tolerance of
    // EXPECT_FLOAT_EQ. The other expected floats here are exact.
    EXPECT_FLOAT_EQ(outFloat.getValue(), 3.0f);
    outFloat.setValue(99.0f);
    EXPECT_TRUE(fromFloat.interpolateEased(&toFloat, &outFloat, 0.5f, 31, 0.0f, 0.0f));
    EXPECT_EQ(outFloat.getValue(), 0.0f);

    CPropertyDataVector2d from2(CVector2d(0, 0));
    CPropertyDataVector2d to2(CVector2d(10, 20));
    CPropertyDataVector2d out2;
    EXPECT_TRUE(from2.interpolateEased(&to2, &out2, 0.5f, 1, 0.0f, 0.0f));
    EXPECT_EQ(text(out2.toString()), "2.5;5");
    // An index past the curves leaves out as it was and says so.
    out2.setValue(CVector2d(7, 8));
    // The vectors treat an unknown curve differently from int and float: they return false and
    // write nothing. A caller that ignores the result keeps showing the previous position.
    EXPECT_FALSE(from2.interpolateEased(&to2, &out2, 0.5f, 31, 0.0f, 0.0f));
    EXPECT_EQ(text(out2.toString()), "7;8");

    CPropertyDataVector3d from3(CVector3d(0, 0, 4));
    CPropertyDataVector3d to3(CVector3d(10, 20, 0));
    CPropertyDataVector3d out3;
    // The components are eased one by one, each with its own distance: 10 * 0.25 = 2.5, 20 * 0.25
    // = 5, and z falls from 4 to 4 - 4 * 0.25 = 3.
    EXPECT_TRUE(from3.interpolateEased(&to3, &out3, 0.5f, 1, 0.0f, 0.0f));
    EXPECT_EQ(text(out3.toString()), "2.5;5;3");
    EXPECT_TRUE(from3.interpolateEased(&to3, &out3, 1.0f, 1, 0.0f, 0.0f));
    EXPECT_EQ(text(out3.toString()), "10;20;0");
    // out still holds the end from the call before, so an unchanged 10;20;0 shows that the refused
    // call wrote no component.
    EXPECT_FALSE(from3.interpolateEased(&to3, &out3, 0.5f, 40, 0.0f, 0.0f));
    EXPECT_EQ(text(out3.toString()), "10;20;0");
}
