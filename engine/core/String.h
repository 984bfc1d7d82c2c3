#pragma once

#include <cstring>

#include "engine/core/Allocator.h"
#include "engine/core/Types.h"

namespace krv::core
{

class CStringW;

// Whether the words of the type's size at x and y hold the same bytes.
template <typename Word>
inline bool sameWord(const unsigned char* x, const unsigned char* y)
{
    Word p;
    Word q;
    std::memcpy(&p, x, sizeof(Word));
    std::memcpy(&q, y, sizeof(Word));
    return p == q;
}

// Whether the first count units of a and b are the same: short runs eight bytes at a time, without
// a call, and never a byte past the count.
template <typename T>
inline bool sameUnits(const T* a, const T* b, u32 count)
{
    if (count > 16)
    {
        return std::memcmp(a, b, count * sizeof(T)) == 0;
    }
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    u32 bytes = count * static_cast<u32>(sizeof(T));
    for (; bytes >= 8; bytes -= 8, x += 8, y += 8)
    {
        if (!sameWord<u64>(x, y))
        {
            return false;
        }
    }
    if (bytes >= 4)
    {
        if (!sameWord<u32>(x, y))
        {
            return false;
        }
        bytes -= 4;
        x += 4;
        y += 4;
    }
    for (; bytes > 0; --bytes, ++x, ++y)
    {
        if (*x != *y)
        {
            return false;
        }
    }
    return true;
}

// Folds 'A'..'Z' to 'a'..'z'; every other unit is returned unchanged.
wchar toLower(wchar unit);

// The engine's 8-bit string. The buffer is sized exactly to what an operation needs and never
// shrinks; `used` counts the terminating zero, so the length is used - 1. Characters are plain
// signed chars with no notion of encoding.
class CString
{
public:
    // Marks a length as "up to the terminator".
    static constexpr u32 npos = 0xFFFFFFFFu;

    CString();
    CString(const char* text);
    explicit CString(const wchar* text);
    explicit CString(const CStringW& other);
    CString(const CString& other);
    explicit CString(unsigned value);
    explicit CString(int value);
    explicit CString(double value);
    ~CString();

    CString& operator=(const char* text);
    CString& operator=(const wchar* text);
    CString& operator=(const CStringW& other);
    CString& operator=(const CString& other);

    CString& assign(const char* text, u32 length = npos);
    CString& assign(const wchar* text, u32 length = npos);
    CString& assign(const CString& other);

    const char* cStr() const { return data; }
    u32 length() const { return used - 1; }
    bool isEmpty() const { return used < 2; }
    u32 capacity() const { return allocated; }
    void reserve(u32 count);
    s32 toInt() const;

    CString& append(const char* text);
    CString& append(const CString& other);
    CString& append(int value);
    CString& append(unsigned value);
    CString& operator+=(const char* text);
    CString& operator+=(float value);
    // A character would otherwise silently take the float overload and append its code as a number.
    CString& operator+=(char) = delete;

    CString operator+(const char* text) const;
    CString operator+(const CString& other) const;
    CString operator+(const wchar* text) const;
    friend CString operator+(const char* text, const CString& str);

    // In line: names are compared for every element and property a file holds, and are short.
    bool operator==(const CString& other) const
    {
        return used == other.used && sameUnits(data, other.data, used - 1);
    }
    bool operator!=(const CString& other) const { return !(*this == other); }
    bool operator==(const char* text) const;
    bool operator!=(const char* text) const { return !(*this == text); }
    // Characters compare as signed values, so 0x80..0xFF sort before 'A'; a proper prefix is less.
    bool operator<(const CString& other) const;

    CString subString(u32 begin, s32 count) const;
    CString& trim();

    // The shared empty string that lookups return when they miss; never changed by callers.
    static const CString& getEmpty();

private:
    // A piece of a text, sized exactly.
    CString(const char* text, u32 length);
    void reallocate(u32 count);
    void appendUnits(const char* text, u32 count);

    char* data;
    u32 allocated;
    u32 used;
    CAllocator<char> allocator;
};

// The engine's wide string of 16-bit units, of the same design as CString. Units are unsigned;
// 8-bit characters widen by sign extension, and narrowing keeps the low byte of each unit.
class CStringW
{
public:
    static constexpr u32 npos = 0xFFFFFFFFu;

    CStringW();
    explicit CStringW(const char* text);
    CStringW(const wchar* text);
    explicit CStringW(const CString& other);
    CStringW(const CStringW& other);
    explicit CStringW(unsigned value);
    explicit CStringW(int value);
    explicit CStringW(double value);
    ~CStringW();

    CStringW& operator=(const char* text);
    CStringW& operator=(const wchar* text);
    CStringW& operator=(const CString& other);
    CStringW& operator=(const CStringW& other);

    CStringW& assign(const char* text, u32 length = npos);
    CStringW& assign(const wchar* text, u32 length = npos);
    CStringW& assign(const CStringW& other);
    // The same as assign(text, length) for a text that lies outside this string, in place
    // without a call while it fits: readers fill the same strings over and over.
    CStringW& assignOutside(const wchar* text, u32 length)
    {
        if (length >= allocated || text == nullptr)
        {
            return assign(text, length);
        }
        if (length > 32)
        {
            std::memcpy(data, text, length * sizeof(wchar));
        }
        else
        {
            for (u32 i = 0; i < length; ++i)
            {
                data[i] = text[i];
            }
        }
        data[length] = 0;
        used = length + 1;
        return *this;
    }

    const wchar* cStr() const { return data; }
    u32 length() const { return used - 1; }
    bool empty() const { return used < 2; }
    u32 capacity() const { return allocated; }
    s32 toInt() const;

    CStringW& append(const wchar* text);
    CStringW& append(const CStringW& other);
    // One unit; grows to 2 * used + 1 when full, since text entry builds strings unit by unit.
    CStringW& append(wchar unit);
    CStringW& append(unsigned value);
    CStringW& operator+=(const CStringW& other);
    CStringW& operator+=(float value);
    // A unit would otherwise silently take the float overload; append(wchar) adds one unit.
    CStringW& operator+=(wchar) = delete;
    CStringW& operator+=(char) = delete;

    CStringW operator+(const CStringW& other) const;
    CStringW operator+(const char* text) const;
    CStringW operator+(const wchar* text) const;
    friend CStringW operator+(const char* text, const CStringW& str);

    bool operator==(const CStringW& other) const
    {
        return used == other.used && sameUnits(data, other.data, used - 1);
    }
    bool operator!=(const CStringW& other) const { return !(*this == other); }
    bool operator==(const wchar* text) const;
    bool operator!=(const wchar* text) const { return !(*this == text); }
    friend bool operator==(const wchar* text, const CStringW& str) { return str == text; }
    friend bool operator!=(const wchar* text, const CStringW& str) { return !(str == text); }
    // ASCII letters only; every other unit must match exactly.
    bool equalsIgnoreCase(const CStringW& other) const;
    // Units compare as unsigned values; a proper prefix is less.
    bool operator<(const CStringW& other) const;

    CStringW subString(u32 begin, s32 count) const;
    CStringW subStringFrom(u32 index) const;
    CStringW& erase(u32 index, u32 count);

    // Each search returns an index or -1.
    // The terminator's position is searched too, so find(0) gives the length.
    s32 find(wchar unit) const;
    // Bytes compare sign-extended against the units, so bytes 0x80..0xFF never match.
    s32 find(const char* text) const;
    // A negative start, or one at or past the end, starts at the terminator's position.
    s32 findLast(wchar unit, s32 start = -1) const;
    s32 findLastOf(const wchar* units, u32 count) const;
    s32 findFirstNotOf(const char* chars, u32 count) const;
    CStringW& trim();

    static const CStringW& getEmpty();

private:
    CStringW(const wchar* text, u32 length);
    void reallocate(u32 count);
    void appendUnits(const wchar* text, u32 count);

    wchar* data;
    u32 allocated;
    u32 used;
    CAllocator<wchar> allocator;
};

CString operator+(const char* text, const CString& str);
CStringW operator+(const char* text, const CStringW& str);

// In line, where every reader that falls back on the empty text asks for it: only the check that
// it was made remains of the call.
inline const CString& CString::getEmpty()
{
    static const CString empty;
    return empty;
}

inline const CStringW& CStringW::getEmpty()
{
    static const CStringW empty;
    return empty;
}

} // namespace krv::core
