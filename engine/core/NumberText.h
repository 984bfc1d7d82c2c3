#pragma once

#include "engine/core/Rect.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector2d.h"
#include "engine/core/Vector3d.h"

// Fast number parsers for 8-bit and wide text, and the engine's number texts. The parsers skip no
// leading blanks, never fail, and report where they stopped so that callers can read several
// numbers from one text: text that does not start with a number gives 0 and an end equal to the
// start. A null text gives 0 and leaves the end out alone.

namespace krv::core
{

// '0'..'9' give 0..9, 'A'..'F' and 'a'..'f' give 10..15, anything else 0xFFFFFFFF.
u32 hexDigitValue(char c);
u32 hexDigitValue(wchar c);

// The value of the leading decimal digits. Digits past the float range leave it infinite and stop
// reading right after the digit that overflowed.
f32 parseDecimalAsFloat(const char* text, const char** end = nullptr);
f32 parseDecimalAsFloat(const wchar* text, const wchar** end = nullptr);

// An optional '-' or '+' and decimal digits. A magnitude beyond 2147483647 gives 2147483647 before
// the sign is applied (so a negative overflow gives -2147483647).
s32 parseInt(const char* text, const char** end = nullptr);
s32 parseInt(const wchar* text, const wchar** end = nullptr);

// An optional '-' (no '+'), digits, an optional '.' with fraction digits and an optional exponent
// 'e' or 'E' with a signed integer. `out` gets the value (0 when nothing is read); the result is
// the position after the number, null for a null text.
const char* parseFloat(const char* text, f32& out);
const wchar* parseFloat(const wchar* text, f32& out);

// The leading hexadecimal digits (either case); a value growing past 32 bits gives 0xFFFFFFFF and
// stops before the digit that would not fit.
u32 parseHexUInt(const char* text, const char** end = nullptr);
u32 parseHexUInt(const wchar* text, const wchar** end = nullptr);
// The same value for the text of a string, read faster in the common colour form of 8 digits.
u32 parseHexUInt(const CStringW& text);

// Up to `count` numbers into `out`, by the rule of parseVector3d below; components never reached
// are 0.
void parseFloatList(const char* text, f32* out, u32 count);
void parseFloatList(const wchar* text, f32* out, u32 count);

// Exactly 8 lower-case hexadecimal digits: opaque black is "ff000000".
CString formatHex8(u32 value);

// Up to 2 or 3 numbers. Before each number every unit that is neither '-' nor a digit is skipped
// (blanks, ';', ',', '+' and '.' alike, so ".5" reads as 5); components never reached stay 0.
CVector2d parseVector2d(const wchar* text);
CVector3d parseVector3d(const wchar* text);
// Four numbers x1, y1, x2, y2 read by the same rule.
CRect<f32> parseRect(const wchar* text);

// The components in the float text of the strings, joined by ';': "1;2.5;0".
CString formatVector2d(const CVector2d& value);
CStringW formatVector2dW(const CVector2d& value);
CString formatVector3d(const CVector3d& value);
CStringW formatVector3dW(const CVector3d& value);

// "MM:SS" of a time in milliseconds; whole hours are dropped, so 3725000 gives "02:05".
CStringW formatMinutesSeconds(u32 milliseconds);

} // namespace krv::core
