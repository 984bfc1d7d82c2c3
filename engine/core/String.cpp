/*
 * Implements an 8-bit and a 16-bit string that share one set of buffer routines, so both grow,
 * copy and terminate in the same way. Each public method wraps the object's own fields in a
 * short-lived buffer view, which changes them in place through references. Numbers are first
 * written as 8-bit text in a local buffer and then assigned or appended like other text. Between
 * calls an object holds a non-null buffer whose used count includes the terminator, and length,
 * comparison and append all subtract one from that count without checking it for zero.
 */
#include "engine/core/String.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/core/NumberText.h"

namespace krv::core
{

namespace
{

// Per-unit conversion: 8-bit characters sign-extend (0xE9 becomes 0xFFE9), wide units keep their
// low byte. Same-type copies pass unchanged.
template <typename To, typename From>
To convertUnit(From unit)
{
    if constexpr (sizeof(To) > sizeof(From))
    {
        // The step through signed char gives the same result whether the platform's plain char is
        // signed or unsigned.
        return static_cast<To>(static_cast<s16>(static_cast<signed char>(unit)));
    }
    else
    {
        return static_cast<To>(unit);
    }
}

// Counts up to the first zero unit, so the text must be non-null and terminated; callers test for
// null first.
template <typename T>
u32 unitCount(const T* text)
{
    u32 count = 0;
    while (text[count] != 0)
    {
        ++count;
    }
    return count;
}

// Takes the unit widened to u32, so one test serves both string types. A negative char becomes a
// huge value and matches none of the four.
bool isTrimmed(u32 unit)
{
    return unit == ' ' || unit == '\t' || unit == '\n' || unit == '\r';
}

// The shared buffer logic of both classes, working on their members.
template <typename T>
struct StringBuffer
{
    // These are references to the string's own fields: a new buffer or count set here is at once
    // the string's, and the view must not outlive the call that made it.
    T*& data;
    u32& allocated;
    u32& used;
    CAllocator<T>& allocator;

    // A new buffer of exactly `count` units; the first min(used, count) units move over.
    void reallocate(u32 count)
    {
        T* old = data;
        data = allocator.allocate(count);
        allocated = count;
        // A count below used cuts the text. With "hello" (used 6) and a count of 3, the units
        // "hel" move over, used becomes 3 and the last kept unit is overwritten by the terminator,
        // which leaves "he".
        const u32 keep = used < count ? used : count;
        if (keep > 0)
        {
            std::memcpy(data, old, keep * sizeof(T));
        }
        if (used > count)
        {
            used = count;
            if (count > 0)
            {
                data[count - 1] = 0;
            }
        }
        if (old != nullptr)
        {
            allocator.deallocate(old);
        }
    }

    // Replaces the content with length units of text plus a terminator, converting when the unit
    // types differ. An explicit length is taken as given: the text must hold that many units, and
    // zeros among them are copied like others.
    template <typename S>
    void assignText(const S* text, u32 length)
    {
        // A null text gives the empty string. The constructors arrive here with no buffer at all,
        // so one unit is allocated for the terminator; an existing buffer is kept at its full
        // size.
        if (text == nullptr)
        {
            if (data == nullptr)
            {
                data = allocator.allocate(1);
                allocated = 1;
            }
            used = 1;
            data[0] = 0;
            return;
        }
        // Compared as void pointers because the two unit types may differ.
        if (static_cast<const void*>(text) == static_cast<const void*>(data))
        {
            return;
        }
        if (length == 0xFFFFFFFFu)
        {
            length = unitCount(text);
        }
        used = length + 1;
        // The old buffer stays until the copy is done: the text may lie inside it.
        T* old = nullptr;
        // Only a buffer that is too small is replaced, so assigning shorter texts over and over
        // does not allocate.
        if (allocated < used)
        {
            old = data;
            data = allocator.allocate(used);
            allocated = used;
        }
        if constexpr (sizeof(S) == sizeof(T))
        {
            // The text may lie further inside our own buffer: short texts (most names and
            // values) are copied forwards unit by unit, longer ones with memmove.
            if (length <= 16)
            {
                // Ascending order matters when the text lies further on in the same buffer: each
                // unit is read before the copy reaches and overwrites it.
                for (u32 i = 0; i < length; ++i)
                {
                    data[i] = text[i];
                }
            }
            else
            {
                std::memmove(data, text, length * sizeof(T));
            }
        }
        else
        {
            for (u32 i = 0; i < length; ++i)
            {
                data[i] = convertUnit<T>(text[i]);
            }
        }
        data[used - 1] = 0;
        if (old != nullptr)
        {
            allocator.deallocate(old);
        }
    }

    // Copies by the other string's count, terminator included, so zeros inside the text survive,
    // unlike in a copy that looks for the terminator.
    void copyFrom(const T* otherData, u32 otherUsed)
    {
        if (otherData == data)
        {
            return;
        }
        used = otherUsed;
        if (allocated < used)
        {
            // The old buffer can go before the new one is made: the source belongs to another
            // string, since the same pointer has already returned above.
            if (data != nullptr)
            {
                allocator.deallocate(data);
            }
            data = allocator.allocate(used);
            allocated = used;
        }
        std::memcpy(data, otherData, used * sizeof(T));
    }

    // Adds count units, not counting a terminator, and writes a new one. Appending 2 units to "ab"
    // (used 3) needs 5: they land at indexes 2 and 3, the zero at 4, and used becomes 5.
    void appendUnits(const T* text, u32 count)
    {
        if (text == nullptr)
        {
            return;
        }
        // Appending from our own buffer (a string to itself) must survive the reallocation.
        const auto address = reinterpret_cast<std::uintptr_t>(text);
        // Addresses are compared as integers because ordering pointers into unrelated buffers has
        // no specified result.
        const auto start = reinterpret_cast<std::uintptr_t>(data);
        const bool inside = address >= start && address < start + allocated * sizeof(T);
        const u32 offset = inside ? static_cast<u32>(text - data) : 0;
        if (allocated < used + count)
        {
            reallocate(used + count);
            if (inside)
            {
                // The old buffer is freed by now, so the source is found again at the same offset
                // in the new one, where its units were copied.
                text = data + offset;
            }
        }
        // The first added unit overwrites the old terminator. For a source inside this string that
        // may be the source's terminator too, so its length has to be counted before the call.
        T* target = data + used - 1;
        std::memmove(target, text, count * sizeof(T));
        target[count] = 0;
        used += count;
    }

    void appendUnit(T unit)
    {
        // Growth by doubling keeps a long run of single appends cheap: an empty string with one
        // unit allocated goes to 3, then 7, then 15.
        if (used + 1 > allocated)
        {
            reallocate(2 * used + 1);
        }
        data[used - 1] = unit;
        data[used] = 0;
        ++used;
    }
};

// A string against a C text: a null text is never equal; both must end at the same position.
template <typename T>
bool equalsText(const T* data, const T* text)
{
    if (text == nullptr)
    {
        return false;
    }
    // Stops at the first zero in either text, so neither is read past its end. A string with a
    // zero inside therefore equals a text that ends there, while comparing two strings also
    // compares their counts.
    for (u32 i = 0;; ++i)
    {
        if (data[i] != text[i])
        {
            return false;
        }
        if (data[i] == 0)
        {
            return true;
        }
    }
}

// Shrinks a text in place to the run [first, first + count) and terminates it.
template <typename T>
void keepRun(T* data, u32& used, u32 first, u32 count)
{
    // Copying upwards is right for the overlap, since the source never lies below the target. The
    // buffer keeps its size.
    for (u32 i = 0; i < count; ++i)
    {
        data[i] = data[first + i];
    }
    data[count] = 0;
    used = count + 1;
}

// Orders by the first differing unit (as the Key type), then by length.
template <typename Key, typename T>
bool lessUnits(const T* a, u32 usedA, const T* b, u32 usedB)
{
    // The terminators are left out of the common part, so both counts must be at least 1. "ab"
    // (used 3) and "abc" (used 4) agree on two units, and the smaller count then makes "ab" the
    // lesser.
    const u32 common = (usedA < usedB ? usedA : usedB) - 1;
    for (u32 i = 0; i < common; ++i)
    {
        if (a[i] != b[i])
        {
            return static_cast<Key>(a[i]) < static_cast<Key>(b[i]);
        }
    }
    return usedA < usedB;
}

// Decimal text of an integer, built from the least significant digit into a scratch buffer.
// Returns the start of the text inside `buffer`, which must hold 16 characters.
const char* decimalText(u32 magnitude, bool negative, char* buffer)
{
    // Filled from the back, since the digits come out last first: 305 yields 5, 0, 3. The longest
    // text, a sign and ten digits, fits with its terminator. The result seldom starts at buffer
    // itself, so callers use the returned pointer, and only while the buffer lives.
    char* p = buffer + 15;
    *p = 0;
    // The test comes after the first digit so that zero gives "0" and not an empty text.
    do
    {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative)
    {
        *--p = '-';
    }
    return p;
}

const char* decimalText(int value, char* buffer)
{
    // The magnitude is taken in unsigned arithmetic so that -2147483648 has one.
    const u32 magnitude = value < 0 ? 0u - static_cast<u32>(value) : static_cast<u32>(value);
    return decimalText(magnitude, value < 0, buffer);
}

// The float text: "%0f" (six decimals), then trailing zeros and a trailing '.' are cut, so 2.0
// gives "2" and 2.5 gives "2.5". Stored property values depend on this exact form.
const char* floatText(double value, char (&buffer)[256])
{
    std::snprintf(buffer, sizeof(buffer), "%0f", value);
    u32 length = unitCount(buffer);
    if (length > 1)
    {
        // The cut ends at the decimal point, which protects zeros of the whole part: "10.000000"
        // shrinks to "10." and then to "10". A value that rounds to nothing in six decimals, such
        // as 0.0000001, gives "0".
        while (length > 0)
        {
            const char last = buffer[length - 1];
            if (last == '0')
            {
                buffer[--length] = 0;
            }
            else
            {
                if (last == '.')
                {
                    buffer[--length] = 0;
                }
                break;
            }
        }
    }
    return buffer;
}

// Finds the run left after blanks are cut from both ends, without changing the text. The second
// loop stops at begin, so a text of blanks alone gives a count of 0 and no unit is examined from
// both sides.
template <typename T>
void trimBounds(const T* data, u32 length, u32& first, u32& count)
{
    u32 begin = 0;
    while (begin < length && isTrimmed(static_cast<u32>(data[begin])))
    {
        ++begin;
    }
    u32 end = length;
    while (end > begin && isTrimmed(static_cast<u32>(data[end - 1])))
    {
        --end;
    }
    first = begin;
    count = end - begin;
}

// A byte as find and findFirstNotOf compare it with a unit: sign-extended.
bool byteMatches(char c, wchar unit)
{
    // The byte 0xE9 becomes -23 here, while a unit ranges from 0 to 65535.
    return static_cast<s32>(static_cast<signed char>(c)) == static_cast<s32>(unit);
}

} // namespace

wchar toLower(wchar unit)
{
    if (unit >= u'A' && unit <= u'Z')
    {
        return static_cast<wchar>(unit + (u'a' - u'A'));
    }
    return unit;
}

// ---------------------------------------------------------------- CString

#define KRV_BUFFER(T) (StringBuffer<T>{data, allocated, used, allocator})

// Even the empty string owns a one-unit buffer, so its text can be read and its length taken
// without a null check.
CString::CString() : data(nullptr), allocated(1), used(1)
{
    data = allocator.allocate(1);
    data[0] = 0;
}

// The converting and copying constructors start with no buffer and zero counts. The assignment
// then finds the allocation too small, or the text null, and makes the first buffer; it reads
// these fields, so they must be set beforehand.
CString::CString(const char* text) : data(nullptr), allocated(0), used(0)
{
    assign(text);
}

CString::CString(const char* text, u32 length) : data(nullptr), allocated(0), used(0)
{
    assign(text, length);
}

CString::CString(const wchar* text) : data(nullptr), allocated(0), used(0)
{
    assign(text);
}

// Goes through the terminated text, so the copy ends at the first zero unit of the other string.
CString::CString(const CStringW& other) : data(nullptr), allocated(0), used(0)
{
    assign(other.cStr());
}

CString::CString(const CString& other) : data(nullptr), allocated(0), used(0)
{
    assign(other);
}

CString::CString(unsigned value) : data(nullptr), allocated(0), used(0)
{
    char buffer[16];
    assign(decimalText(value, false, buffer));
}

CString::CString(int value) : data(nullptr), allocated(0), used(0)
{
    char buffer[16];
    assign(decimalText(value, buffer));
}

CString::CString(double value) : data(nullptr), allocated(0), used(0)
{
    char buffer[256];
    assign(floatText(value, buffer));
}

CString::~CString()
{
    allocator.deallocate(data);
}

CString& CString::operator=(const char* text)
{
    return assign(text);
}

CString& CString::operator=(const wchar* text)
{
    return assign(text);
}

CString& CString::operator=(const CStringW& other)
{
    return assign(other.cStr());
}

CString& CString::operator=(const CString& other)
{
    return assign(other);
}

CString& CString::assign(const char* text, u32 length)
{
    KRV_BUFFER(char).assignText(text, length);
    return *this;
}

CString& CString::assign(const wchar* text, u32 length)
{
    KRV_BUFFER(char).assignText(text, length);
    return *this;
}

CString& CString::assign(const CString& other)
{
    KRV_BUFFER(char).copyFrom(other.data, other.used);
    return *this;
}

// The count is in buffer units with the terminator included: ten characters need 11. Smaller
// requests are ignored, which also keeps the cutting branch of reallocate out of reach here.
void CString::reserve(u32 count)
{
    if (count >= allocated)
    {
        reallocate(count);
    }
}

s32 CString::toInt() const
{
    return parseInt(data);
}

void CString::reallocate(u32 count)
{
    KRV_BUFFER(char).reallocate(count);
}

void CString::appendUnits(const char* text, u32 count)
{
    KRV_BUFFER(char).appendUnits(text, count);
}

CString& CString::append(const char* text)
{
    if (text != nullptr)
    {
        appendUnits(text, unitCount(text));
    }
    return *this;
}

// The count is passed by value before anything changes, so a string can be appended to itself, and
// zeros inside the other text are kept.
CString& CString::append(const CString& other)
{
    appendUnits(other.data, other.used - 1);
    return *this;
}

CString& CString::append(int value)
{
    char buffer[16];
    return append(decimalText(value, buffer));
}

CString& CString::append(unsigned value)
{
    char buffer[16];
    return append(decimalText(value, false, buffer));
}

CString& CString::operator+=(const char* text)
{
    return append(text);
}

// The float widens to double, but rounding to six decimals hides the extra digits: 0.1f appends
// "0.1".
CString& CString::operator+=(float value)
{
    char buffer[256];
    return append(floatText(value, buffer));
}

CString CString::operator+(const char* text) const
{
    CString result(*this);
    result.append(text);
    return result;
}

CString CString::operator+(const CString& other) const
{
    CString result(*this);
    result.append(other);
    return result;
}

// The wide text is narrowed into a temporary string first, because units are appended without
// conversion. A null text becomes an empty string and adds nothing.
CString CString::operator+(const wchar* text) const
{
    CString result(*this);
    result.append(CString(text));
    return result;
}

CString operator+(const char* text, const CString& str)
{
    CString result(text);
    result.append(str);
    return result;
}

bool CString::operator==(const char* text) const
{
    return equalsText(data, text);
}

bool CString::operator<(const CString& other) const
{
    // Compares as signed char so that the order does not depend on whether the platform's plain
    // char is signed.
    return lessUnits<signed char>(data, used, other.data, other.used);
}

CString CString::subString(u32 begin, s32 count) const
{
    const u32 len = length();
    if (count <= 0 || begin >= len)
    {
        return CString();
    }
    u32 take = static_cast<u32>(count);
    // Compares against what remains instead of adding begin and take, which could wrap. For
    // "engine", a begin of 4 and a count of 10 are cut to the 2 units "ne".
    if (take > len - begin)
    {
        take = len - begin;
    }
    return CString(data + begin, take);
}

// Works in place: "  ab " has its run at index 2 with 2 units, which move to the front, and used
// drops from 6 to 3.
CString& CString::trim()
{
    u32 first = 0;
    u32 count = 0;
    trimBounds(data, length(), first, count);
    keepRun(data, used, first, count);
    return *this;
}

// ---------------------------------------------------------------- CStringW

CStringW::CStringW() : data(nullptr), allocated(1), used(1)
{
    data = allocator.allocate(1);
    data[0] = 0;
}

CStringW::CStringW(const char* text) : data(nullptr), allocated(0), used(0)
{
    assign(text);
}

CStringW::CStringW(const wchar* text) : data(nullptr), allocated(0), used(0)
{
    assign(text);
}

CStringW::CStringW(const wchar* text, u32 length) : data(nullptr), allocated(0), used(0)
{
    assign(text, length);
}

CStringW::CStringW(const CString& other) : data(nullptr), allocated(0), used(0)
{
    assign(other.cStr());
}

CStringW::CStringW(const CStringW& other) : data(nullptr), allocated(0), used(0)
{
    assign(other);
}

CStringW::CStringW(unsigned value) : data(nullptr), allocated(0), used(0)
{
    char buffer[16];
    assign(decimalText(value, false, buffer));
}

CStringW::CStringW(int value) : data(nullptr), allocated(0), used(0)
{
    char buffer[16];
    assign(decimalText(value, buffer));
}

CStringW::CStringW(double value) : data(nullptr), allocated(0), used(0)
{
    char buffer[256];
    assign(floatText(value, buffer));
}

CStringW::~CStringW()
{
    allocator.deallocate(data);
}

CStringW& CStringW::operator=(const char* text)
{
    return assign(text);
}

CStringW& CStringW::operator=(const wchar* text)
{
    return assign(text);
}

CStringW& CStringW::operator=(const CString& other)
{
    return assign(other.cStr());
}

CStringW& CStringW::operator=(const CStringW& other)
{
    return assign(other);
}

CStringW& CStringW::assign(const char* text, u32 length)
{
    KRV_BUFFER(wchar).assignText(text, length);
    return *this;
}

CStringW& CStringW::assign(const wchar* text, u32 length)
{
    KRV_BUFFER(wchar).assignText(text, length);
    return *this;
}

CStringW& CStringW::assign(const CStringW& other)
{
    KRV_BUFFER(wchar).copyFrom(other.data, other.used);
    return *this;
}

s32 CStringW::toInt() const
{
    return parseInt(data);
}

void CStringW::reallocate(u32 count)
{
    KRV_BUFFER(wchar).reallocate(count);
}

void CStringW::appendUnits(const wchar* text, u32 count)
{
    KRV_BUFFER(wchar).appendUnits(text, count);
}

CStringW& CStringW::append(const wchar* text)
{
    if (text != nullptr)
    {
        appendUnits(text, unitCount(text));
    }
    return *this;
}

CStringW& CStringW::append(const CStringW& other)
{
    appendUnits(other.data, other.used - 1);
    return *this;
}

CStringW& CStringW::append(wchar unit)
{
    KRV_BUFFER(wchar).appendUnit(unit);
    return *this;
}

CStringW& CStringW::append(unsigned value)
{
    // The decimal text is 8-bit, so a temporary wide string widens it before its units are
    // appended.
    return append(CStringW(value));
}

CStringW& CStringW::operator+=(const CStringW& other)
{
    return append(other);
}

CStringW& CStringW::operator+=(float value)
{
    return append(CStringW(static_cast<double>(value)));
}

CStringW CStringW::operator+(const CStringW& other) const
{
    CStringW result(*this);
    result.append(other);
    return result;
}

CStringW CStringW::operator+(const char* text) const
{
    CStringW result(*this);
    result.append(CStringW(text));
    return result;
}

CStringW CStringW::operator+(const wchar* text) const
{
    CStringW result(*this);
    result.append(text);
    return result;
}

CStringW operator+(const char* text, const CStringW& str)
{
    CStringW result(text);
    result.append(str);
    return result;
}

bool CStringW::operator==(const wchar* text) const
{
    return equalsText(data, text);
}

bool CStringW::equalsIgnoreCase(const CStringW& other) const
{
    const u32 common = (used < other.used ? used : other.used) - 1;
    for (u32 i = 0; i < common; ++i)
    {
        if (toLower(data[i]) != toLower(other.data[i]))
        {
            return false;
        }
    }
    // With the common part equal, the strings match only if neither has units left over.
    return used == other.used;
}

bool CStringW::operator<(const CStringW& other) const
{
    return lessUnits<u16>(data, used, other.data, other.used);
}

CStringW CStringW::subString(u32 begin, s32 count) const
{
    const u32 len = length();
    if (count <= 0 || begin >= len)
    {
        return CStringW();
    }
    u32 take = static_cast<u32>(count);
    if (take > len - begin)
    {
        take = len - begin;
    }
    return CStringW(data + begin, take);
}

CStringW CStringW::subStringFrom(u32 index) const
{
    // Signed 64-bit arithmetic makes an index past the end give a negative count instead of a huge
    // one. With 5 units (used 6), index 2 leaves 3 and index 5 leaves 0, the empty string.
    const s64 count = static_cast<s64>(used) - static_cast<s64>(index) - 1;
    if (count <= 0)
    {
        return CStringW();
    }
    return CStringW(data + index, static_cast<u32>(count));
}

CStringW& CStringW::erase(u32 index, u32 count)
{
    const u32 len = length();
    if (index >= len)
    {
        return *this;
    }
    // Cut the run at the end of the text, so that the terminator always stays.
    if (count > len - index)
    {
        count = len - index;
    }
    // Runs to used, so the terminator moves down with the tail. Erasing 2 units at index 1 of
    // "abcdef" moves indexes 3 to 6 down by two, giving "adef" and a used of 5.
    for (u32 i = index + count; i < used; ++i)
    {
        data[i - count] = data[i];
    }
    used -= count;
    return *this;
}

s32 CStringW::find(wchar unit) const
{
    for (u32 i = 0; i < used; ++i)
    {
        if (data[i] == unit)
        {
            return static_cast<s32>(i);
        }
    }
    return -1;
}

s32 CStringW::find(const char* text) const
{
    if (text == nullptr)
    {
        return -1;
    }
    const u32 count = unitCount(text);
    const u32 len = length();
    // An empty text is never found, although a search for the unit 0 does find the terminator. A
    // text longer than the string is ruled out before the scan.
    if (count == 0 || count > len)
    {
        return -1;
    }
    for (u32 i = 0; i + count <= len; ++i)
    {
        u32 j = 0;
        while (j < count && byteMatches(text[j], data[i + j]))
        {
            ++j;
        }
        if (j == count)
        {
            return static_cast<s32>(i);
        }
    }
    return -1;
}

s32 CStringW::findLast(wchar unit, s32 start) const
{
    const u32 len = length();
    // In "a/b/c" a search for '/' with no start begins at index 5 and finds 3; with a start of 2
    // it finds 1. The start itself is examined.
    u32 i = (start < 0 || static_cast<u32>(start) >= len) ? len : static_cast<u32>(start);
    for (;; --i)
    {
        if (data[i] == unit)
        {
            return static_cast<s32>(i);
        }
        // The index is unsigned, so zero must be caught before the loop steps down, or it would
        // wrap to a huge value.
        if (i == 0)
        {
            return -1;
        }
    }
}

s32 CStringW::findLastOf(const wchar* units, u32 count) const
{
    if (units == nullptr)
    {
        return -1;
    }
    // The step down happens in the condition, so the first index examined is the terminator's and
    // the last is 0. A zero among the listed units therefore matches at the length.
    for (u32 i = length() + 1; i-- > 0;)
    {
        for (u32 j = 0; j < count; ++j)
        {
            if (data[i] == units[j])
            {
                return static_cast<s32>(i);
            }
        }
    }
    return -1;
}

s32 CStringW::findFirstNotOf(const char* chars, u32 count) const
{
    const u32 len = length();
    // The terminator is left out, so -1 means that each unit is listed or the string is empty. A
    // null list holds nothing, and a non-empty string then gives 0.
    for (u32 i = 0; i < len; ++i)
    {
        bool listed = false;
        for (u32 j = 0; j < count && chars != nullptr; ++j)
        {
            if (byteMatches(chars[j], data[i]))
            {
                listed = true;
                break;
            }
        }
        if (!listed)
        {
            return static_cast<s32>(i);
        }
    }
    return -1;
}

CStringW& CStringW::trim()
{
    u32 first = 0;
    u32 count = 0;
    trimBounds(data, length(), first, count);
    keepRun(data, used, first, count);
    return *this;
}

#undef KRV_BUFFER

} // namespace krv::core
