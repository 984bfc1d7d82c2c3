#include "engine/io/XmlScanner.h"

#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace krv::io
{

namespace
{

// Blank, tab, carriage return and line feed, as one test of a bit.
inline bool isXmlSpace(wchar c)
{
    constexpr u64 spaces = (1ull << u' ') | (1ull << u'\t') | (1ull << u'\r') | (1ull << u'\n');
    return c <= u' ' && ((spaces >> c) & 1u) != 0;
}

inline u16 load16(const u8* p, bool bigEndian)
{
    return bigEndian ? static_cast<u16>((p[0] << 8) | p[1]) : static_cast<u16>(p[0] | (p[1] << 8));
}

inline u32 load32(const u8* p, bool bigEndian)
{
    return bigEndian ? (u32(p[0]) << 24) | (u32(p[1]) << 16) | (u32(p[2]) << 8) | u32(p[3])
                     : u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24);
}

wchar* allocateUnits(u32 count)
{
    return new (std::nothrow) wchar[static_cast<std::size_t>(count) + 1];
}

// Widens the leading bytes below 80 hex, sixteen at a time, and gives the output position after
// them; `p` moves past them. Stops at the first block holding another byte.
inline wchar* widenAscii(const u8*& p, const u8* end, wchar* out)
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    while (end - p >= 16)
    {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if (_mm_movemask_epi8(block) != 0)
            break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(block, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(block, zero));
        out += 16;
        p += 16;
    }
#else
    (void)end;
#endif
    return out;
}

// Widens whole blocks of sixteen bytes and gives the number widened.
inline u32 widenBytes(const u8* bytes, u32 size, wchar* out)
{
    u32 i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; size - i >= 16; i += 16)
    {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(block, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(block, zero));
    }
#else
    (void)bytes;
    (void)size;
    (void)out;
#endif
    return i;
}

// UTF-32 keeps the low 16 bits of each word; code points above FFFF hex lose their upper bits.
SXmlDecodedText decodeUtf32(const u8* bytes, u32 count, bool bigEndian)
{
    SXmlDecodedText text;
    text.units = allocateUnits(count);
    if (!text.units)
        return text;
    u32 n = 0;
    for (; n < count; ++n)
    {
        const u32 word = load32(bytes + 4 * static_cast<std::size_t>(n), bigEndian);
        if (word == 0)
            break;
        text.units[n] = static_cast<wchar>(word & 0xFFFF);
    }
    text.units[n] = 0;
    text.size = n;
    return text;
}

SXmlDecodedText decodeUtf16(const u8* bytes, u32 count, bool bigEndian)
{
    SXmlDecodedText text;
    text.units = allocateUnits(count);
    if (!text.units)
        return text;
    u32 n = 0;
    // Four units at a time while none of them is 0.
    for (; count - n >= 4; n += 4)
    {
        u64 word;
        std::memcpy(&word, bytes + 2 * static_cast<std::size_t>(n), 8);
        if ((word - 0x0001000100010001ull) & ~word & 0x8000800080008000ull)
            break;
        for (u32 i = 0; i < 4; ++i)
            text.units[n + i] = load16(bytes + 2 * static_cast<std::size_t>(n + i), bigEndian);
    }
    for (; n < count; ++n)
    {
        const u16 unit = load16(bytes + 2 * static_cast<std::size_t>(n), bigEndian);
        if (unit == 0)
            break;
        text.units[n] = unit;
    }
    text.units[n] = 0;
    text.size = n;
    return text;
}

inline bool isContinuation(u32 byte)
{
    return (byte & 0xC0u) == 0x80u;
}

// UTF-8 after its mark. A well-formed two- or three-byte sequence gives its one unit and a
// well-formed four-byte sequence gives '?' (the text is 16-bit units without pairs). A byte that
// does not belong to a well-formed sequence (a stray continuation byte, a lead byte without its
// continuation bytes, an overlong form, a surrogate, the bytes F5 to FF hex) is widened as it
// stands, so a damaged file never turns into other characters.
SXmlDecodedText decodeUtf8(const u8* bytes, u32 size)
{
    const void* zero = size > 0 ? std::memchr(bytes, 0, size) : nullptr;
    if (zero)
        size = static_cast<u32>(static_cast<const u8*>(zero) - bytes);
    SXmlDecodedText text;
    text.units = allocateUnits(size);
    if (!text.units)
        return text;
    wchar* out = text.units;
    const u8* p = bytes;
    const u8* end = bytes + size;
    auto at = [end](const u8* q) -> u32 { return q < end ? *q : 0u; };
    while (p < end)
    {
        // Plain ASCII sixteen, then eight bytes at a time: the common case of hand-written files.
        out = widenAscii(p, end, out);
        while (end - p >= 8)
        {
            u64 word;
            std::memcpy(&word, p, 8);
            if (word & 0x8080808080808080ull)
                break;
            for (int i = 0; i < 8; ++i)
                out[i] = p[i];
            out += 8;
            p += 8;
        }
        if (p == end)
            break;
        const u32 c = *p;
        const u32 b1 = at(p + 1);
        const u32 b2 = at(p + 2);
        const u32 b3 = at(p + 3);
        if (c < 0x80)
        {
            *out++ = static_cast<wchar>(c);
            ++p;
        }
        else if (c >= 0xC2 && c < 0xE0 && isContinuation(b1))
        {
            *out++ = static_cast<wchar>(((c & 0x1Fu) << 6) | (b1 & 0x3Fu));
            p += 2;
        }
        else if (c >= 0xE0 && c < 0xF0 && isContinuation(b1) && isContinuation(b2) &&
                 !(c == 0xE0 && b1 < 0xA0) && !(c == 0xED && b1 >= 0xA0))
        {
            *out++ = static_cast<wchar>(((c & 0x0Fu) << 12) | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu));
            p += 3;
        }
        else if (c >= 0xF0 && c < 0xF5 && isContinuation(b1) && isContinuation(b2) && isContinuation(b3) &&
                 !(c == 0xF0 && b1 < 0x90) && !(c == 0xF4 && b1 >= 0x90))
        {
            *out++ = u'?';
            p += 4;
        }
        else
        {
            *out++ = static_cast<wchar>(c);
            ++p;
        }
    }
    *out = 0;
    text.size = static_cast<u32>(out - text.units);
    return text;
}

// 8-bit text: each byte is the code point of the same value.
SXmlDecodedText decodeBytes(const u8* bytes, u32 size)
{
    const void* zero = size > 0 ? std::memchr(bytes, 0, size) : nullptr;
    if (zero)
        size = static_cast<u32>(static_cast<const u8*>(zero) - bytes);
    SXmlDecodedText text;
    text.units = allocateUnits(size);
    if (!text.units)
        return text;
    u32 i = widenBytes(bytes, size, text.units);
    for (; i < size; ++i)
        text.units[i] = bytes[i];
    text.units[size] = 0;
    text.size = size;
    return text;
}

// The closing quote of a value at or after p, or end; notes whether an '&' comes before it.
inline const wchar* findValueEnd(const wchar* p, const wchar* end, wchar quote, bool& ampersand)
{
#if defined(__SSE2__)
    const __m128i quotes = _mm_set1_epi16(static_cast<short>(quote));
    const __m128i ampersands = _mm_set1_epi16(static_cast<short>(u'&'));
    while (end - p >= 8)
    {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned atQuote = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(block, quotes)));
        const unsigned atAmpersand =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(block, ampersands)));
        if (atQuote != 0)
        {
            // The bits below the first quote's.
            const unsigned before = (atQuote & (0u - atQuote)) - 1u;
            ampersand = ampersand || (atAmpersand & before) != 0;
            return p + (std::countr_zero(atQuote) >> 1);
        }
        ampersand = ampersand || atAmpersand != 0;
        p += 8;
    }
#endif
    while (p < end && *p != quote)
    {
        ampersand = ampersand || *p == u'&';
        ++p;
    }
    return p;
}

// The first position of the three units a, b, c at or after p, or end.
const wchar* findTriple(const wchar* p, const wchar* end, wchar a, wchar b, wchar c)
{
    while (end - p >= 3)
    {
        if (p[0] == a && p[1] == b && p[2] == c)
            return p;
        ++p;
    }
    return end;
}

} // namespace

SXmlDecodedText decodeXmlDocument(const u8* bytes, u32 size)
{
    if (!bytes)
        return decodeBytes(nullptr, 0);
    if (size > 3 && bytes[0] == 0x00 && bytes[1] == 0x00 && bytes[2] == 0xFE && bytes[3] == 0xFF)
        return decodeUtf32(bytes + 4, (size - 4) / 4, true);
    if (size > 3 && bytes[0] == 0xFF && bytes[1] == 0xFE && bytes[2] == 0x00 && bytes[3] == 0x00)
        return decodeUtf32(bytes + 4, (size - 4) / 4, false);
    if (size > 1 && bytes[0] == 0xFE && bytes[1] == 0xFF)
        return decodeUtf16(bytes + 2, (size - 2) / 2, true);
    if (size > 1 && bytes[0] == 0xFF && bytes[1] == 0xFE)
        return decodeUtf16(bytes + 2, (size - 2) / 2, false);
    if (size > 2 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        return decodeUtf8(bytes + 3, size - 3);
    // Without a mark the text is 8-bit, whatever its declaration says: fonts and dictionaries
    // written that way map the same bytes to the same characters.
    return decodeBytes(bytes, size);
}

u32 findXmlTextEnd(const wchar* units, u32 count)
{
    u32 n = 0;
    // Four units at a time while none of them is 0.
    for (; count - n >= 4; n += 4)
    {
        u64 word;
        std::memcpy(&word, units + n, 8);
        if ((word - 0x0001000100010001ull) & ~word & 0x8000800080008000ull)
            break;
    }
    while (n < count && units[n] != 0)
        ++n;
    return n;
}

u32 replaceXmlEntities(const wchar* text, u32 length, wchar* out, const SXmlSpan* entries, u32 entryCount)
{
    u32 written = 0;
    u32 i = 0;
    while (i < length)
    {
        const wchar c = text[i];
        if (c != u'&' || i + 2 >= length)
        {
            out[written++] = c;
            ++i;
            continue;
        }
        bool matched = false;
        for (u32 e = 0; e < entryCount; ++e)
        {
            // An entry needs its character and at least one unit of name.
            const SXmlSpan& entry = entries[e];
            if (entry.length < 2)
                continue;
            const u32 nameLength = entry.length - 1;
            if (nameLength > length - i - 1)
                continue;
            if (std::memcmp(text + i + 1, entry.data + 1, nameLength * sizeof(wchar)) != 0)
                continue;
            out[written++] = entry.data[0];
            i += 1 + nameLength;
            matched = true;
            break;
        }
        if (!matched)
        {
            out[written++] = u'&';
            ++i;
        }
    }
    return written;
}

CXmlScanner::~CXmlScanner()
{
    delete[] attributes;
}

void CXmlScanner::reset(const wchar* begin, const wchar* stop)
{
    current = begin;
    end = begin ? stop : nullptr;
    name = SXmlSpan();
    isEmpty = false;
    attributeCount = 0;
}

void CXmlScanner::growAttributes()
{
    const u32 capacity = attributeCapacity < 8 ? 8 : attributeCapacity * 2;
    SXmlAttributeSpan* grown = new SXmlAttributeSpan[capacity];
    for (u32 i = 0; i < attributeCount; ++i)
        grown[i] = attributes[i];
    delete[] attributes;
    attributes = grown;
    attributeCapacity = capacity;
}

inline void CXmlScanner::addAttribute(const wchar* nameBegin, u32 nameLength, const wchar* valueBegin,
                                      u32 valueLength, bool valueHoldsAmpersand)
{
    if (attributeCount == attributeCapacity)
        growAttributes();
    SXmlAttributeSpan& attribute = attributes[attributeCount++];
    attribute.name.data = nameBegin;
    attribute.name.length = nameLength;
    attribute.value.data = valueBegin;
    attribute.value.length = valueLength;
    attribute.holdsAmpersand = valueHoldsAmpersand;
}

EXmlNodeType CXmlScanner::next()
{
    if (!current || current >= end)
        return XNT_NONE;

    const wchar* start = current;
    const wchar* open = findXmlUnit(current, end, u'<');
    if (open == end)
    {
        // Only text without a tag is left (usually the final line break): the document is over.
        current = end;
        return XNT_NONE;
    }
    if (open > start)
    {
        const u32 length = static_cast<u32>(open - start);
        bool ignorable = length < 3;
        for (u32 i = 0; ignorable && i < length; ++i)
            ignorable = isXmlSpace(start[i]);
        if (!ignorable)
        {
            name.data = start;
            name.length = length;
            current = open;
            return XNT_TEXT;
        }
    }

    current = open + 1;
    const wchar kind = current < end ? *current : wchar(0);
    if (kind == u'!')
        return parseBang();
    if (kind == u'/')
        return parseElementEnd();
    if (kind == u'?')
        return parseProcessingInstruction();
    return parseElement();
}

EXmlNodeType CXmlScanner::parseElement()
{
    isEmpty = false;
    nameKept = false;
    attributeCount = 0;

    const wchar* nameBegin = current;
    while (current < end && !isXmlSpace(*current) && *current != u'>')
        ++current;
    u32 nameLength = static_cast<u32>(current - nameBegin);
    // <a/> has no blank before the slash: the slash ends the name.
    if (nameLength > 0 && nameBegin[nameLength - 1] == u'/')
    {
        isEmpty = true;
        --nameLength;
    }
    const SXmlSpan elementName{nameBegin, nameLength};

    while (current < end && *current != u'>')
    {
        const wchar c = *current;
        if (isXmlSpace(c))
        {
            ++current;
            continue;
        }
        if (c == u'/')
        {
            isEmpty = true;
            ++current;
            break;
        }
        const wchar* attributeName = current;
        while (current < end && !isXmlSpace(*current) && *current != u'=')
            ++current;
        const u32 attributeNameLength = static_cast<u32>(current - attributeName);
        if (current < end)
            ++current;
        while (current < end && *current != u'"' && *current != u'\'')
            ++current;
        if (current >= end)
        {
            nameKept = true; // no opening quote: the element ends with the text
            return XNT_ELEMENT;
        }
        const wchar quote = *current++;
        const wchar* value = current;
        bool ampersand = false;
        current = findValueEnd(current, end, quote, ampersand);
        if (current >= end)
        {
            nameKept = true; // no closing quote: the element ends with the text
            return XNT_ELEMENT;
        }
        addAttribute(attributeName, attributeNameLength, value, static_cast<u32>(current - value), ampersand);
        ++current;
    }
    name = elementName;
    // The '>', or whatever follows the '/'.
    if (current < end)
        ++current;
    return XNT_ELEMENT;
}

EXmlNodeType CXmlScanner::parseElementEnd()
{
    isEmpty = false;
    attributeCount = 0;
    ++current; // the '/'
    const wchar* nameBegin = current;
    current = findXmlUnit(current, end, u'>');
    name.data = nameBegin;
    name.length = static_cast<u32>(current - nameBegin);
    if (current < end)
        ++current;
    return XNT_ELEMENT_END;
}

EXmlNodeType CXmlScanner::parseBang()
{
    const wchar* bang = current;
    const u32 left = static_cast<u32>(end - bang);

    if (left > 1 && bang[1] == u'[')
    {
        // CDATA: the '!' and "[CDATA[" are passed over without a check.
        const wchar* textBegin = bang + (left < 8 ? left : 8);
        const wchar* close = findTriple(textBegin, end, u']', u']', u'>');
        if (close == end)
        {
            name.data = textBegin;
            name.length = 0;
            current = end;
        }
        else
        {
            name.data = textBegin;
            name.length = static_cast<u32>(close - textBegin);
            current = close + 3;
        }
        return XNT_CDATA;
    }

    if (left > 2 && bang[1] == u'-' && bang[2] == u'-')
    {
        // A comment ends at the first "-->", whatever '<' and '>' it holds.
        const wchar* textBegin = bang + 3;
        const wchar* close = findTriple(textBegin, end, u'-', u'-', u'>');
        name.data = textBegin;
        name.length = static_cast<u32>(close - textBegin);
        current = close == end ? end : close + 3;
        return XNT_COMMENT;
    }

    // Any other declaration (a document type, say) ends at the '>' that balances its '<':
    // internal subsets hold tags of their own. It is handed out as a comment.
    int depth = 1;
    const wchar* p = bang + 1;
    for (; p < end; ++p)
    {
        if (*p == u'<')
            ++depth;
        else if (*p == u'>' && --depth == 0)
            break;
    }
    const wchar* after = p < end ? p + 1 : end;
    // The text lies between the two units after the '!' and the last three of the declaration.
    const u32 span = static_cast<u32>(after - bang);
    name.data = span > 6 ? bang + 3 : bang;
    name.length = span > 6 ? span - 6 : 0;
    current = after;
    return XNT_COMMENT;
}

EXmlNodeType CXmlScanner::parseProcessingInstruction()
{
    current = findXmlUnit(current, end, u'>');
    if (current < end)
        ++current;
    return XNT_OTHER;
}

} // namespace krv::io
