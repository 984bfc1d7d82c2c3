/*
 * Converts ten kinds of property value to and from text, compares them and blends between two of
 * them. A blend is called on the start value: it casts `out` to its own type, gives up with false
 * when that fails, reads the end from `to` and stores the result in `out`. A null or foreign `to`,
 * like a null or foreign partner in a comparison, is not an error but counts as the type's zero.
 * The colorf, vector and rectangle types share one list format through the helpers at the top.
 * Objects hold only their own value, and the shared statics are constants, so the methods need no
 * order of calls.
 */
#include "engine/properties/PropertyTypes.h"

#include <cmath>
#include <cstdlib>

#include "engine/core/Easing.h"
#include "engine/core/NumberText.h"

namespace krv
{

namespace
{

// The value held by a value of type T; the type's zero for null or another type.
template <class T>
auto valueOf(const IPropertyData* data) -> decltype(propertyCast<T>(data)->getValue())
{
    // One zero object per T, kept for the whole run. It must be static: for the types whose
    // getValue returns a reference, decltype passes that reference on, and a local object would
    // leave it dangling.
    static const T zero;
    const T* typed = propertyCast<T>(data);
    return typed != nullptr ? typed->getValue() : zero.getValue();
}

// Truncates toward zero into the 32-bit range: beyond it the nearest limit, NaN the fallback.
s32 truncateToInt(f64 number, s32 fallback)
{
    // NaN has to be caught first. Both range tests below are false for it, so it would reach the
    // cast, which is undefined for a number that does not fit.
    if (std::isnan(number))
    {
        return fallback;
    }
    if (number >= 2147483647.0)
    {
        return 2147483647;
    }
    if (number <= -2147483648.0)
    {
        // Written as a subtraction because 2147483648 does not fit an int, so negating that
        // literal would not be an int expression.
        return -2147483647 - 1;
    }
    return static_cast<s32>(number);
}

// t is not clamped, so values outside 0 to 1 run past the ends: from 2 to 4 at t = 1.5 gives 5.
f32 lerp(f32 from, f32 to, f32 t)
{
    return from + (to - from) * t;
}

// The separator goes before each number but the first, so there is none at the end: 1 and 0.5 give
// "1;0.5". A count of 0 gives empty text.
core::CString numberListText(const f32* numbers, u32 count)
{
    core::CString text;
    for (u32 i = 0; i < count; ++i)
    {
        if (i > 0)
        {
            text.append(";");
        }
        text.append(core::CString(static_cast<double>(numbers[i])));
    }
    return text;
}

// `n` must point to four numbers in the order r, g, b, a, the order in which toString writes them.
core::CColorf colorfFromList(const f32* n)
{
    return core::CColorf(n[0], n[1], n[2], n[3]);
}

// `n` must point to four numbers in the order x1, y1, x2, y2, matching toString of the rectangle.
core::CRect<f32> rectFromList(const f32* n)
{
    return core::CRect<f32>(n[0], n[1], n[2], n[3]);
}

} // namespace

// The per-class names, the kind test against the class's own id and the copy.
#define KRV_PROPERTY_CLASS_BASICS(Class, typeText, classText)                                                \
    const core::CStringW& Class::getTypeName() const                                                         \
    {                                                                                                        \
        static const core::CStringW name(typeText);                                                          \
        return name;                                                                                         \
    }                                                                                                        \
    const core::CStringW& Class::getClassName() const                                                        \
    {                                                                                                        \
        static const core::CStringW name(classText);                                                         \
        return name;                                                                                         \
    }                                                                                                        \
    bool Class::isKindOf(s32 id) const                                                                       \
    {                                                                                                        \
        return id == staticTypeId() || IPropertyData::isKindOf(id);                                          \
    }                                                                                                        \
    IPropertyData* Class::clone() const                                                                      \
    {                                                                                                        \
        return new Class(value);                                                                             \
    }

// A further type needs its own line here. The macro relies on a member called `value`, a static
// staticTypeId and a constructor taking the value. The names are function-local statics, so the
// returned references stay valid after the call.
KRV_PROPERTY_CLASS_BASICS(CPropertyDataInt, u"int", u"CPropertyDataInt")
KRV_PROPERTY_CLASS_BASICS(CPropertyDataBool, u"bool", u"CPropertyDataBool")
KRV_PROPERTY_CLASS_BASICS(CPropertyDataFloat, u"float", u"CPropertyDataFloat")
KRV_PROPERTY_CLASS_BASICS(CPropertyDataColor, u"color", u"CPropertyDataColor")
KRV_PROPERTY_CLASS_BASICS(CPropertyDataColorf, u"colorf", u"CPropertyDataColorf")
KRV_PROPERTY_CLASS_BASICS(CPropertyDataVector2d, u"vector2d", u"CPropertyDataVector2d")
KRV_PROPERTY_CLASS_BASICS(CPropertyDataVector3d, u"vector3d", u"CPropertyDataVector3d")
KRV_PROPERTY_CLASS_BASICS(CPropertyDataRect, u"rect", u"CPropertyDataRect")
KRV_PROPERTY_CLASS_BASICS(CPropertyDataString, u"string", u"CPropertyDataString")
KRV_PROPERTY_CLASS_BASICS(CPropertyDataStringW, u"stringw", u"CPropertyDataStringW")

#undef KRV_PROPERTY_CLASS_BASICS

// ---- int

core::CString CPropertyDataInt::toString() const
{
    return core::CString(static_cast<int>(value));
}

// The value is replaced whatever the text holds: "12abc" gives 12, and text without a leading
// number gives 0. A number too large even for long is first limited by strtol and then by the
// tests below, so "99999999999" ends as 2147483647.
void CPropertyDataInt::fromString(const core::CString& text)
{
    // strtol's long is 64 bits here; stored files expect the 32-bit limits.
    const long number = std::strtol(text.cStr(), nullptr, 10);
    if (number > 2147483647L)
    {
        value = 2147483647;
    }
    else if (number < -2147483648L)
    {
        value = -2147483647 - 1;
    }
    else
    {
        value = static_cast<s32>(number);
    }
}

// Null or another type compares as 0, so a stored 0 equals it.
bool CPropertyDataInt::equals(const IPropertyData* other) const
{
    return value == valueOf<CPropertyDataInt>(other);
}

bool CPropertyDataInt::interpolateEased(const IPropertyData* to, IPropertyData* out, f32 t, s32 easing, f32,
                                        f32) const
{
    CPropertyDataInt* target = propertyCast<CPropertyDataInt>(out);
    if (target == nullptr)
    {
        return false;
    }
    // An index without a curve copies the start directly and still reports success. Going through
    // ease would turn the start into a float, which cannot hold each integer above 16777216:
    // 16777217 would come back as 16777216.
    if (core::getEasingFunction(static_cast<u32>(easing)) == nullptr)
    {
        target->value = value;
        return true;
    }
    // The difference is taken in 64 bits, so that far-apart ends do not wrap around.
    const s64 change = static_cast<s64>(valueOf<CPropertyDataInt>(to)) - value;
    const f32 eased =
        core::ease(static_cast<u32>(easing), t, static_cast<f32>(value), static_cast<f32>(change));
    // The eased number already contains the start, so it is truncated as a whole: 9.7 is stored as
    // 9 and -9.7 as -9. A curve that overshoots the 32-bit range stops at the limit, and NaN falls
    // back to the start.
    target->value = truncateToInt(eased, value);
    return true;
}

// Only the step is truncated, so the result leans toward the start in both directions. From 10 to
// 15 at t = 0.5 the step 2.5 becomes 2 and gives 12; from 15 to 10 the step -2.5 becomes -2 and
// gives 13.
bool CPropertyDataInt::interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const
{
    CPropertyDataInt* target = propertyCast<CPropertyDataInt>(out);
    if (target == nullptr)
    {
        return false;
    }
    const s64 change = static_cast<s64>(valueOf<CPropertyDataInt>(to)) - value;
    f64 step = std::trunc(static_cast<f64>(static_cast<f32>(change) * t));
    // The step is NaN when t is NaN, or when t is infinite and both ends are equal. It then counts
    // as no step, leaving the start.
    if (std::isnan(step))
    {
        step = 0.0;
    }
    // The sum is made in f64, which holds each 32-bit integer exactly, so a large start is not
    // rounded. A step that leads out of range is limited by truncateToInt.
    target->value = truncateToInt(static_cast<f64>(value) + step, value);
    return true;
}

// ---- bool

core::CString CPropertyDataBool::toString() const
{
    return core::CString(value ? "true" : "false");
}

void CPropertyDataBool::fromString(const core::CString& text)
{
    // The comparison is exact, so "True", "1" and " true" read as false.
    value = text == "true";
}

bool CPropertyDataBool::parse(const core::CStringW& text)
{
    // Unit by unit as the narrowed text (each unit's low byte) compares: it ends at the first
    // unit whose low byte is zero.
    static const char expected[] = "true";
    const wchar* units = text.cStr();
    // sizeof counts the terminating zero, so five units are compared. That rejects "truex" at its
    // fifth unit, while "tru" fails at its own terminator, before anything behind it is read.
    for (u32 i = 0; i < sizeof(expected); ++i)
    {
        const char unit = static_cast<char>(units[i]);
        if (unit != expected[i])
        {
            return false;
        }
    }
    return true;
}

void CPropertyDataBool::fromStringW(const core::CStringW& text)
{
    value = parse(text);
}

bool CPropertyDataBool::equals(const IPropertyData* other) const
{
    return value == valueOf<CPropertyDataBool>(other);
}

bool CPropertyDataBool::interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const
{
    CPropertyDataBool* target = propertyCast<CPropertyDataBool>(out);
    if (target == nullptr)
    {
        return false;
    }
    // The test is for exactly 1, so t = 0.999 and t = 1.5 both keep the start. The text types
    // differ here: they switch from 1 upward.
    const bool result = t == 1.0f ? valueOf<CPropertyDataBool>(to) : value;
    // An unchanged `out` also returns false, so the result alone does not tell it from an `out` of
    // the wrong type.
    if (target->value == result)
    {
        return false;
    }
    target->value = result;
    return true;
}

// ---- float

core::CString CPropertyDataFloat::toString() const
{
    return core::CString(static_cast<double>(value));
}

void CPropertyDataFloat::fromString(const core::CString& text)
{
    core::parseFloat(text.cStr(), value);
}

// The comparison is exact: NaN differs from itself, and null or another type compares as 0.
bool CPropertyDataFloat::equals(const IPropertyData* other) const
{
    return value == valueOf<CPropertyDataFloat>(other);
}

// ease takes the distance to travel, not the end: from 2 to 6 it is given the start 2 and the
// change 4.
bool CPropertyDataFloat::interpolateEased(const IPropertyData* to, IPropertyData* out, f32 t, s32 easing, f32,
                                          f32) const
{
    CPropertyDataFloat* target = propertyCast<CPropertyDataFloat>(out);
    if (target == nullptr)
    {
        return false;
    }
    // An index past the table gives the start value.
    target->value = core::ease(static_cast<u32>(easing), t, value, valueOf<CPropertyDataFloat>(to) - value);
    return true;
}

bool CPropertyDataFloat::interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const
{
    CPropertyDataFloat* target = propertyCast<CPropertyDataFloat>(out);
    if (target == nullptr)
    {
        return false;
    }
    target->value = lerp(value, valueOf<CPropertyDataFloat>(to), t);
    return true;
}

// ---- color

core::CString CPropertyDataColor::toString() const
{
    return core::formatHex8(value.color);
}

void CPropertyDataColor::fromString(const core::CString& text)
{
    value = core::CColor(core::parseHexUInt(text.cStr()));
}

core::CColor CPropertyDataColor::parse(const core::CStringW& text)
{
    return core::CColor(core::parseHexUInt(text));
}

void CPropertyDataColor::fromStringW(const core::CStringW& text)
{
    value = parse(text);
}

// Compares the packed 32-bit values, so two colours that differ only in alpha are not equal.
bool CPropertyDataColor::equals(const IPropertyData* other) const
{
    return value.color == valueOf<CPropertyDataColor>(other).color;
}

bool CPropertyDataColor::interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const
{
    CPropertyDataColor* target = propertyCast<CPropertyDataColor>(out);
    if (target == nullptr)
    {
        return false;
    }
    const core::CColor end = valueOf<CPropertyDataColor>(to);
    // Weighting both ends, instead of adding a scaled difference, works on non-negative numbers
    // while t is within 0 to 1 and gives the exact ends at 0 and 1. From 0 to 255 at t = 0.5 a
    // channel is 127.5, stored as 127. Beyond that range a channel wraps: from 0 to 200 at t = 1.5
    // it is 300, stored as 44.
    const f32 rest = 1.0f - t;
    auto channel = [t, rest](u32 start, u32 finish)
    { return core::truncateChannel(t * static_cast<f32>(finish) + rest * static_cast<f32>(start)); };
    // The constructor takes alpha first, so the order here differs from the r, g, b, a order of
    // colorf.
    target->value =
        core::CColor(channel(value.getAlpha(), end.getAlpha()), channel(value.getRed(), end.getRed()),
                     channel(value.getGreen(), end.getGreen()), channel(value.getBlue(), end.getBlue()));
    return true;
}

// ---- colorf

core::CString CPropertyDataColorf::toString() const
{
    const f32 numbers[4] = {value.r, value.g, value.b, value.a};
    return numberListText(numbers, 4);
}

void CPropertyDataColorf::fromString(const core::CString& text)
{
    // The array starts uninitialised and relies on parseFloatList to set each entry, including
    // those the text lacks. "1;0.5" gives r = 1, g = 0.5, b = 0 and also a = 0, not an opaque
    // alpha.
    f32 numbers[4];
    core::parseFloatList(text.cStr(), numbers, 4);
    value = colorfFromList(numbers);
}

void CPropertyDataColorf::fromStringW(const core::CStringW& text)
{
    // Parses the 16-bit text directly, with no narrowed copy in between.
    f32 numbers[4];
    core::parseFloatList(text.cStr(), numbers, 4);
    value = colorfFromList(numbers);
}

// Exact on the four components, alpha included. The reference is bound either to the other
// object's value or to the static zero, so it stays valid throughout.
bool CPropertyDataColorf::equals(const IPropertyData* other) const
{
    const core::CColorf& o = valueOf<CPropertyDataColorf>(other);
    return value.r == o.r && value.g == o.g && value.b == o.b && value.a == o.a;
}

bool CPropertyDataColorf::interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const
{
    CPropertyDataColorf* target = propertyCast<CPropertyDataColorf>(out);
    if (target == nullptr)
    {
        return false;
    }
    const core::CColorf end = valueOf<CPropertyDataColorf>(to);
    // The complete colour is built before it is assigned, so `out` may be this object or `to`
    // itself.
    target->value = core::CColorf(lerp(value.r, end.r, t), lerp(value.g, end.g, t), lerp(value.b, end.b, t),
                                  lerp(value.a, end.a, t));
    return true;
}

// ---- vector2d

core::CString CPropertyDataVector2d::toString() const
{
    const f32 numbers[2] = {value.x, value.y};
    return numberListText(numbers, 2);
}

void CPropertyDataVector2d::fromString(const core::CString& text)
{
    // The count passed to the reader must match the array size. With "3" alone, x is 3 and y is 0.
    f32 numbers[2];
    core::parseFloatList(text.cStr(), numbers, 2);
    value = core::CVector2d(numbers[0], numbers[1]);
}

core::CVector2d CPropertyDataVector2d::parse(const core::CStringW& text)
{
    f32 numbers[2];
    core::parseFloatList(text.cStr(), numbers, 2);
    return core::CVector2d(numbers[0], numbers[1]);
}

void CPropertyDataVector2d::fromStringW(const core::CStringW& text)
{
    value = parse(text);
}

bool CPropertyDataVector2d::equals(const IPropertyData* other) const
{
    const core::CVector2d& o = valueOf<CPropertyDataVector2d>(other);
    return value.x == o.x && value.y == o.y;
}

// An unknown curve is a failure here, while the int and float types store the start and return
// true. A caller that ignores the result keeps whatever `out` held before.
bool CPropertyDataVector2d::interpolateEased(const IPropertyData* to, IPropertyData* out, f32 t, s32 easing,
                                             f32, f32) const
{
    CPropertyDataVector2d* target = propertyCast<CPropertyDataVector2d>(out);
    const core::EasingFunction curve = core::getEasingFunction(static_cast<u32>(easing));
    if (target == nullptr || curve == nullptr)
    {
        return false;
    }
    const core::CVector2d end = valueOf<CPropertyDataVector2d>(to);
    // The curve runs once for each component with that component's own start and change: x going
    // from 2 to 6 is curve(t, 2, 4).
    target->value = core::CVector2d(curve(t, value.x, end.x - value.x), curve(t, value.y, end.y - value.y));
    return true;
}

bool CPropertyDataVector2d::interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const
{
    CPropertyDataVector2d* target = propertyCast<CPropertyDataVector2d>(out);
    if (target == nullptr)
    {
        return false;
    }
    const core::CVector2d end = valueOf<CPropertyDataVector2d>(to);
    target->value = core::CVector2d(lerp(value.x, end.x, t), lerp(value.y, end.y, t));
    return true;
}

// ---- vector3d

core::CString CPropertyDataVector3d::toString() const
{
    const f32 numbers[3] = {value.x, value.y, value.z};
    return numberListText(numbers, 3);
}

void CPropertyDataVector3d::fromString(const core::CString& text)
{
    f32 numbers[3];
    core::parseFloatList(text.cStr(), numbers, 3);
    value = core::CVector3d(numbers[0], numbers[1], numbers[2]);
}

// Static so that the text can be read without creating a property; fromStringW goes through it,
// which keeps both readings the same.
core::CVector3d CPropertyDataVector3d::parse(const core::CStringW& text)
{
    f32 numbers[3];
    core::parseFloatList(text.cStr(), numbers, 3);
    return core::CVector3d(numbers[0], numbers[1], numbers[2]);
}

void CPropertyDataVector3d::fromStringW(const core::CStringW& text)
{
    value = parse(text);
}

bool CPropertyDataVector3d::equals(const IPropertyData* other) const
{
    const core::CVector3d& o = valueOf<CPropertyDataVector3d>(other);
    // The tolerance is absolute, not relative. Near 0 it accepts small differences such as
    // 0.0000005, but around 1000 neighbouring floats are about 0.00006 apart, so there only
    // identical components pass. NaN fails the test, and so do two equal infinities, whose
    // difference is NaN.
    const f32 tolerance = 0.000001f;
    return std::fabs(value.x - o.x) <= tolerance && std::fabs(value.y - o.y) <= tolerance &&
           std::fabs(value.z - o.z) <= tolerance;
}

bool CPropertyDataVector3d::interpolateEased(const IPropertyData* to, IPropertyData* out, f32 t, s32 easing,
                                             f32, f32) const
{
    CPropertyDataVector3d* target = propertyCast<CPropertyDataVector3d>(out);
    // Looked up once and checked before anything is written, so on failure `out` keeps all three
    // of its old components.
    const core::EasingFunction curve = core::getEasingFunction(static_cast<u32>(easing));
    if (target == nullptr || curve == nullptr)
    {
        return false;
    }
    const core::CVector3d end = valueOf<CPropertyDataVector3d>(to);
    target->value = core::CVector3d(curve(t, value.x, end.x - value.x), curve(t, value.y, end.y - value.y),
                                    curve(t, value.z, end.z - value.z));
    return true;
}

bool CPropertyDataVector3d::interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const
{
    CPropertyDataVector3d* target = propertyCast<CPropertyDataVector3d>(out);
    if (target == nullptr)
    {
        return false;
    }
    const core::CVector3d end = valueOf<CPropertyDataVector3d>(to);
    // The three components share the same t and are otherwise independent, so the point moves
    // along the straight line between the ends.
    target->value =
        core::CVector3d(lerp(value.x, end.x, t), lerp(value.y, end.y, t), lerp(value.z, end.z, t));
    return true;
}

// ---- rect

core::CString CPropertyDataRect::toString() const
{
    // This order has to stay in step with rectFromList, or written text would read back with its
    // edges exchanged.
    const f32 numbers[4] = {value.x1, value.y1, value.x2, value.y2};
    return numberListText(numbers, 4);
}

void CPropertyDataRect::fromString(const core::CString& text)
{
    f32 numbers[4];
    core::parseFloatList(text.cStr(), numbers, 4);
    value = rectFromList(numbers);
}

void CPropertyDataRect::fromStringW(const core::CStringW& text)
{
    f32 numbers[4];
    core::parseFloatList(text.cStr(), numbers, 4);
    value = rectFromList(numbers);
}

bool CPropertyDataRect::equals(const IPropertyData* other) const
{
    const core::CRect<f32>& o = valueOf<CPropertyDataRect>(other);
    return value.x1 == o.x1 && value.y1 == o.y1 && value.x2 == o.x2 && value.y2 == o.y2;
}

// Each edge moves on its own, so position and size change together: from 0;0;10;10 to 10;0;30;10
// at t = 0.5 gives 5;0;20;10.
bool CPropertyDataRect::interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const
{
    CPropertyDataRect* target = propertyCast<CPropertyDataRect>(out);
    if (target == nullptr)
    {
        return false;
    }
    const core::CRect<f32> end = valueOf<CPropertyDataRect>(to);
    target->value = core::CRect<f32>(lerp(value.x1, end.x1, t), lerp(value.y1, end.y1, t),
                                     lerp(value.x2, end.x2, t), lerp(value.y2, end.y2, t));
    return true;
}

// ---- string

core::CStringW CPropertyDataString::toStringW() const
{
    return core::CStringW(value);
}

core::CString CPropertyDataString::toString() const
{
    return value;
}

void CPropertyDataString::fromString(const core::CString& text)
{
    value = text;
}

void CPropertyDataString::fromStringW(const core::CStringW& text)
{
    // The assignment narrows the 16-bit text to 8-bit units, so characters that need more than one
    // byte do not survive a trip through this type.
    value = text;
}

bool CPropertyDataString::equals(const IPropertyData* other) const
{
    // Null or another type compares as empty text, so an empty string equals it.
    return value == valueOf<CPropertyDataString>(other);
}

bool CPropertyDataString::interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const
{
    CPropertyDataString* target = propertyCast<CPropertyDataString>(out);
    // Written as a negated >= so that a NaN t also counts as not having reached the end; t < 1.0f
    // would let it through.
    if (target == nullptr || !(t >= 1.0f))
    {
        return false;
    }
    // An end of another type, or null, clears the text of `out`. The result is true even if the
    // text was the same before, unlike the bool type, which reports only real changes.
    target->value = valueOf<CPropertyDataString>(to);
    return true;
}

// ---- stringw

core::CStringW CPropertyDataStringW::toStringW() const
{
    // Returns the 16-bit text directly; going through toString would lose what does not fit in 8
    // bits.
    return value;
}

core::CString CPropertyDataStringW::toString() const
{
    // Converts to 8-bit text, so this direction can lose characters, while fromString only widens.
    return core::CString(value);
}

void CPropertyDataStringW::fromString(const core::CString& text)
{
    value = text;
}

void CPropertyDataStringW::fromStringW(const core::CStringW& text)
{
    value = text;
}

bool CPropertyDataStringW::equals(const IPropertyData* other) const
{
    return value == valueOf<CPropertyDataStringW>(other);
}

bool CPropertyDataStringW::interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const
{
    CPropertyDataStringW* target = propertyCast<CPropertyDataStringW>(out);
    // The same rule as for the 8-bit text: below 1, or with NaN, `out` is left untouched and the
    // result is false, so the start text is not written to it.
    if (target == nullptr || !(t >= 1.0f))
    {
        return false;
    }
    target->value = valueOf<CPropertyDataStringW>(to);
    return true;
}

} // namespace krv
