#pragma once

#include <bit>

#include "engine/core/Types.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace krv::io
{

// Node types handed out by the XML reader.
enum EXmlNodeType
{
    XNT_NONE = 0,
    XNT_ELEMENT = 1,
    XNT_ELEMENT_END = 2,
    XNT_TEXT = 3,
    XNT_COMMENT = 4,
    XNT_CDATA = 5,
    XNT_OTHER = 6
};

// A run of units inside a document buffer; not zero-terminated.
struct SXmlSpan
{
    const wchar* data = nullptr;
    u32 length = 0;
};

struct SXmlAttributeSpan
{
    SXmlSpan name;
    SXmlSpan value;
    // Whether the value holds an '&', so that only such values are searched for entities.
    bool holdsAmpersand = false;
};

// A document converted to 16-bit units: `units` holds `size` units and a terminating 0, and was
// allocated with new[]. The text ends at the first 0 unit of the input, so `size` never counts one.
struct SXmlDecodedText
{
    wchar* units = nullptr;
    u32 size = 0;
};

// Converts the bytes of a whole document to 16-bit units, choosing the encoding by its first
// bytes: UTF-32 and UTF-16 of either byte order and UTF-8 by their byte-order marks, anything
// else as 8-bit text. The mark is not part of the result. Reads exactly `size` bytes. Gives null
// units only when memory runs out.
SXmlDecodedText decodeXmlDocument(const u8* bytes, u32 size);

// The number of units before the first 0 unit among the first `count` units.
u32 findXmlTextEnd(const wchar* units, u32 count);

// The first position of `unit` in [p, end), or end; eight units at a time where the processor can.
inline const wchar* findXmlUnit(const wchar* p, const wchar* end, wchar unit)
{
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi16(static_cast<short>(unit));
    while (end - p >= 8)
    {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(block, wanted)));
        if (mask != 0)
            return p + (std::countr_zero(mask) >> 1);
        p += 8;
    }
#endif
    while (p < end && *p != unit)
        ++p;
    return p;
}

// Replaces the entities of a text or attribute value. `entries` is the entity table: the first
// unit of each entry is the character, the rest the entity's name with its ';'. Writes at most
// `length` units to `out` (never more than the input, since every entity is longer than its
// character) and returns the number written.
u32 replaceXmlEntities(const wchar* text, u32 length, wchar* out, const SXmlSpan* entries, u32 entryCount);

// The tokenizer under the XML reader: walks a buffer of units between explicit bounds and
// parses one node per call of `next`. It never reads outside [begin, end) and needs no
// terminator. Names, texts and attributes are spans into the buffer, valid until the next call;
// entities are not replaced here.
class CXmlScanner
{
public:
    CXmlScanner() = default;
    CXmlScanner(const wchar* begin, const wchar* end) { reset(begin, end); }
    ~CXmlScanner();
    CXmlScanner(const CXmlScanner&) = delete;
    CXmlScanner& operator=(const CXmlScanner&) = delete;

    void reset(const wchar* begin, const wchar* end);

    // Parses the next node and gives its type, or XNT_NONE when the text holds no further node.
    // What each type sets:
    //   element: name, attributes, empty flag;  element end: name, no attributes, empty false;
    //   text, comment, CDATA: name (the text); other (processing instruction): nothing.
    EXmlNodeType next();

    const SXmlSpan& getName() const { return name; }
    bool isEmptyElement() const { return isEmpty; }
    // Whether the last element ended with the text inside an attribute (before its opening or
    // closing quote): such a node keeps the name of the node before it.
    bool keepsPreviousName() const { return nameKept; }
    u32 getAttributeCount() const { return attributeCount; }
    const SXmlAttributeSpan& getAttribute(u32 index) const { return attributes[index]; }
    const wchar* getPosition() const { return current; }

private:
    EXmlNodeType parseElement();
    EXmlNodeType parseElementEnd();
    EXmlNodeType parseBang();
    EXmlNodeType parseProcessingInstruction();
    void addAttribute(const wchar* nameBegin, u32 nameLength, const wchar* valueBegin, u32 valueLength,
                      bool valueHoldsAmpersand);
    void growAttributes();

    const wchar* current = nullptr;
    const wchar* end = nullptr;
    SXmlSpan name;
    bool isEmpty = false;
    bool nameKept = false;
    SXmlAttributeSpan* attributes = nullptr;
    u32 attributeCount = 0;
    u32 attributeCapacity = 0;
};

} // namespace krv::io
