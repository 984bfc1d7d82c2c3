// Number texts come from XML attributes, scene files and profiles: every parser must stop inside
// the text and never fault, whatever the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/NumberText.h"
#include "engine/core/String.h"

using namespace krv::core;

namespace
{

// Both ends are allowed: the start, when nothing was parsed, and the position of the terminator.
// For a text of length 3 the offsets 0 to 3 pass. Aborting makes the fuzzer report the input.
template <typename T>
void check(const T* text, size_t length, const T* end)
{
    if (end < text || end > text + length)
    {
        std::abort();
    }
}

// The parsers get no length, so the terminating zero is all that can stop them. parseFloat returns
// its end position, while the others write it through the pointer.
template <typename T>
void parseAll(const std::basic_string<T>& s)
{
    const T* text = s.c_str();
    const T* end = nullptr;
    krv::f32 value = 0.0f;
    check(text, s.size(), parseFloat(text, value));
    parseDecimalAsFloat(text, &end);
    check(text, s.size(), end);
    parseInt(text, &end);
    check(text, s.size(), end);
    parseHexUInt(text, &end);
    check(text, s.size(), end);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string narrow(reinterpret_cast<const char*>(data), size);
    parseAll(narrow);
    std::u16string wide;
    // Each pair of bytes forms one unit, low byte first: 0x34 0x12 becomes 0x1234. An odd last
    // byte is left out.
    for (size_t i = 0; i + 1 < size; i += 2)
    {
        wide.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    }
    parseAll(wide);
    parseVector2d(wide.c_str());
    parseVector3d(wide.c_str());

    CStringW text(wide.c_str());
    text.find(narrow.c_str());
    // The last argument is at most 8 and never more than the bytes present: 3 bytes give 3, 20
    // give 8.
    text.findFirstNotOf(narrow.c_str(), static_cast<krv::u32>(narrow.size() < 8 ? narrow.size() : 8));
    text.trim();
    CString(text).trim();
    return 0;
}
