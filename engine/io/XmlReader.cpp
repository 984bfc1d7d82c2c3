/*
 * Loads a whole XML document into one buffer of 16-bit units and hands it out node by node. The
 * constructor either uses the file's UTF-16LE text where it lies or has load decode the bytes,
 * then points the scanner at the result. Each read takes the scanner's spans and fills the one
 * node that the base class getters look at through m_node, with entities replaced in text and
 * attribute values. The entity table is shared by all readers, so an added entry affects whatever
 * any of them reads afterwards.
 */
#include "engine/io/XmlReader.h"

#include <bit>
#include <cstring>
#include <new>

#include "engine/core/NumberText.h"
#include "engine/io/InputFile.h"
#include "engine/io/XmlRootTracker.h"

namespace krv::io
{

namespace
{

// The process-wide entity table, filled on first use (by the first reader constructed).
core::CArray<core::CStringW>& entityTable()
{
    static core::CArray<core::CStringW> table = []
    {
        core::CArray<core::CStringW> entries;
        // The entry for "&lt;" is '<' followed by "lt;", without the ampersand. Carriage return
        // and line feed are listed under their numeric references, "#xD;" and "#xA;", like named
        // entities.
        const wchar* const defaults[] = {u"&amp;",  u"<lt;",   u">gt;",  u"\"quot;",
                                         u"'apos;", u"\r#xD;", u"\n#xA;"};
        for (const wchar* entry : defaults)
            entries.pushBack(core::CStringW(entry));
        return entries;
    }();
    return table;
}

// Optional sign and decimal digits, accumulated in 64 bits with wrap-around; no digits give 0.
s64 parseInt64(const wchar* text)
{
    bool negative = false;
    if (*text == u'-')
    {
        negative = true;
        ++text;
    }
    else if (*text == u'+')
        ++text;
    // Unsigned, because signed overflow would be undefined. Parsing stops at the first unit that
    // is no digit: "12px" gives 12.
    u64 value = 0;
    while (*text >= u'0' && *text <= u'9')
        value = value * 10 + static_cast<u64>(*text++ - u'0');
    // For "-5" this is 0 - 5 modulo 2^64, which the cast turns into -5. The lowest s64 value works
    // too, as its magnitude fits in u64.
    if (negative)
        value = 0 - value;
    return static_cast<s64>(value);
}

inline bool holdsAmpersand(const SXmlSpan& text)
{
    const wchar* end = text.data + text.length;
    return findXmlUnit(text.data, end, u'&') != end;
}

} // namespace

// A shared empty node lets the getters follow m_node without a null check.
const SXmlNode& IXmlDocumentReader::noNode()
{
    static const SXmlNode none;
    return none;
}

CXmlDocumentReader::CXmlDocumentReader(IInputFile* file)
{
    // Set before the early returns, so the getters also work on a reader that got no text.
    m_node = &node;
    entityTable();
    if (!file)
        return;
    const s32 size = file->getSize();
    if (size <= 0)
        return;
    // The bytes land in a buffer of units, so that UTF-16LE text (what our writer writes) can be
    // used where it lies.
    wchar* storage = new (std::nothrow) wchar[(static_cast<std::size_t>(size) + 5) / 2];
    if (!storage)
        return;
    u8* bytes = reinterpret_cast<u8*>(storage);
    const s32 got = file->read(bytes, size);
    // Only what the file delivered is text; a short read never leaves stale bytes in the document.
    const u32 count = got <= 0 ? 0 : static_cast<u32>(got <= size ? got : size);
    // Nothing was delivered: buffer stays null and the scanner has no text, so the first read ends
    // at once.
    if (count == 0)
    {
        delete[] storage;
        return;
    }
    // FF FE marks UTF-16LE, but FF FE 00 00 marks UTF-32LE and must go to the decoder. Using the
    // bytes in place also needs a little-endian machine. The count tests keep the mark checks
    // inside the delivered bytes.
    if (std::endian::native == std::endian::little && count > 1 && bytes[0] == 0xFF && bytes[1] == 0xFE &&
        !(count > 3 && bytes[2] == 0 && bytes[3] == 0))
    {
        // The member takes over the allocation and keeps its start for delete[], while textBegin
        // skips the byte order mark.
        buffer = storage;
        textBegin = storage + 1;
        textSize = findXmlTextEnd(textBegin, (count - 2) / 2);
        // Room for this terminator is part of the allocation: 10 bytes allocate 7 units, and the
        // mark plus 4 units of text put it at index 5. An odd last byte is dropped by the
        // division.
        storage[1 + textSize] = 0;
        scanner.reset(textBegin, textBegin + textSize);
        return;
    }
    load(bytes, count);
    delete[] storage;
}

// The scanner's spans point into buffer, so it has to live as long as the reader does.
CXmlDocumentReader::~CXmlDocumentReader()
{
    delete[] buffer;
    delete[] scratch;
}

// The decoded units become the reader's own and are freed with delete[]. When decoding gives none,
// the document stays empty.
void CXmlDocumentReader::load(const u8* bytes, u32 size)
{
    const SXmlDecodedText text = decodeXmlDocument(bytes, size);
    buffer = text.units;
    if (!buffer)
        return;
    textBegin = buffer;
    textSize = text.size;
    scanner.reset(textBegin, textBegin + textSize);
}

// Text without an ampersand skips the scratch buffer and the table altogether.
void CXmlDocumentReader::assignReplaced(core::CStringW& target, const SXmlSpan& text)
{
    if (!holdsAmpersand(text))
    {
        target.assignOutside(text.data, text.length);
        return;
    }
    // Scratch grows and is reused. The length of the source is enough, since a replaced entity
    // shrinks to one unit: "&lt;" goes from four to one.
    if (scratchSize < text.length)
    {
        delete[] scratch;
        scratch = new wchar[text.length];
        scratchSize = text.length;
    }
    const core::CArray<core::CStringW>& table = entityTable();
    const u32 count = table.size();
    SXmlSpan local[16];
    // The seven default entries fit the local array; the heap is used once added entities bring
    // the table above 16.
    SXmlSpan* entries = count <= 16 ? local : new SXmlSpan[count];
    for (u32 i = 0; i < count; ++i)
        entries[i] = {table[i].cStr(), table[i].length()};
    const u32 length = replaceXmlEntities(text.data, text.length, scratch, entries, count);
    if (entries != local)
        delete[] entries;
    target.assignOutside(scratch, length);
}

// At the end of the document the node is left untouched, so the getters still show the last node
// after false. Callers must go by the result, not by the node type.
bool CXmlDocumentReader::read()
{
    const EXmlNodeType type = scanner.next();
    if (type == XNT_NONE)
        return false;
    node.type = type;
    switch (type)
    {
        case XNT_ELEMENT:
        {
            node.isEmpty = scanner.isEmptyElement();
            // When the scanner says so, node.name stays as the node before left it.
            if (!scanner.keepsPreviousName())
            {
                const SXmlSpan& name = scanner.getName();
                node.name.assignOutside(name.data, name.length);
            }
            const u32 count = scanner.getAttributeCount();
            // Growing may move the array, so node.attributes is refreshed here. Elements with 2, 5
            // and 3 attributes leave 2, 5 and 5 slots; attributeCount, not the array size, tells
            // how many are current.
            if (attributes.size() < count)
            {
                while (attributes.size() < count)
                    attributes.pushBack(SXmlAttribute());
                node.attributes = attributes.getData();
            }
            for (u32 i = 0; i < count; ++i)
            {
                const SXmlAttributeSpan& span = scanner.getAttribute(i);
                attributes[i].name.assignOutside(span.name.data, span.name.length);
                // The scanner's flag spares values without an ampersand a second search.
                if (span.holdsAmpersand)
                    assignReplaced(attributes[i].value, span.value);
                else
                    attributes[i].value.assignOutside(span.value.data, span.value.length);
            }
            node.attributeCount = count;
            if (rootTracker != nullptr) [[unlikely]]
            {
                rootTracker->seeElement(node.name, node.isEmpty);
            }
            break;
        }
        case XNT_ELEMENT_END:
        {
            node.isEmpty = false;
            // The slots still hold the last element's attributes; a zero count hides them from the
            // getters.
            node.attributeCount = 0;
            const SXmlSpan& name = scanner.getName();
            node.name.assignOutside(name.data, name.length);
            if (rootTracker != nullptr) [[unlikely]]
            {
                rootTracker->seeElementEnd(node.name);
            }
            break;
        }
        // Text, comment and CDATA nodes replace the name alone: isEmpty and the attributes remain
        // from the node before, so check the type before using them.
        case XNT_TEXT:
            assignReplaced(node.name, scanner.getName());
            break;
        case XNT_COMMENT:
        case XNT_CDATA:
        {
            // Entities are not replaced here: "&lt;" in a comment or CDATA section stays four
            // units.
            const SXmlSpan& text = scanner.getName();
            node.name.assignOutside(text.data, text.length);
            break;
        }
        default:
            // A processing instruction leaves the name and attributes of the node before it.
            break;
    }
    return true;
}

// Searches just the first attributeCount slots, as later ones may hold leftovers of earlier
// elements. An empty name finds nothing.
const SXmlAttribute* IXmlDocumentReader::findAttribute(const core::CStringW& name) const
{
    if (name.empty())
        return nullptr;
    const SXmlAttribute* attributes = m_node->attributes;
    const u32 count = m_node->attributeCount;
    for (u32 i = 0; i < count; ++i)
        if (attributes[i].name == name)
            return &attributes[i];
    return nullptr;
}

// The reference leads into a slot that a later read may overwrite, so copy the value to keep it.
// An absent attribute and an empty one look the same here.
const core::CStringW& IXmlDocumentReader::getAttributeValue(const core::CStringW& name) const
{
    const SXmlAttribute* attribute = findAttribute(name);
    return attribute ? attribute->value : core::CStringW::getEmpty();
}

const core::CStringW& IXmlDocumentReader::getAttributeValue(u32 index) const
{
    return index < m_node->attributeCount ? m_node->attributes[index].value : core::CStringW::getEmpty();
}

s32 IXmlDocumentReader::getAttributeInt(u32 index, s32 defaultValue) const
{
    return index < m_node->attributeCount ? core::parseInt(m_node->attributes[index].value.cStr())
                                          : defaultValue;
}

s32 IXmlDocumentReader::getAttributeInt(const core::CStringW& name, s32 defaultValue) const
{
    const SXmlAttribute* attribute = findAttribute(name);
    return attribute ? core::parseInt(attribute->value.cStr()) : defaultValue;
}

// The default is 32-bit and is widened; the attribute itself is parsed in 64 bits.
s64 IXmlDocumentReader::getAttributeInt64(u32 index, s32 defaultValue) const
{
    return index < m_node->attributeCount ? parseInt64(m_node->attributes[index].value.cStr())
                                          : s64(defaultValue);
}

s64 IXmlDocumentReader::getAttributeInt64(const core::CStringW& name, s32 defaultValue) const
{
    const SXmlAttribute* attribute = findAttribute(name);
    return attribute ? parseInt64(attribute->value.cStr()) : s64(defaultValue);
}

f32 IXmlDocumentReader::getAttributeFloat(u32 index, f32 defaultValue) const
{
    if (index >= m_node->attributeCount)
        return defaultValue;
    // Starts at 0 because the result of parseFloat is not checked; the default serves just for a
    // missing attribute.
    f32 value = 0;
    core::parseFloat(m_node->attributes[index].value.cStr(), value);
    return value;
}

f32 IXmlDocumentReader::getAttributeFloat(const core::CStringW& name, f32 defaultValue) const
{
    const SXmlAttribute* attribute = findAttribute(name);
    if (!attribute)
        return defaultValue;
    f32 value = 0;
    core::parseFloat(attribute->value.cStr(), value);
    return value;
}

const core::CArray<core::CStringW>& CXmlDocumentReader::getEntities() const
{
    return entityTable();
}

// The entry must follow the table's form: the character, then the name with its ';'. Duplicates
// are not filtered out, and nodes already read do not change.
void CXmlDocumentReader::addEntity(const core::CStringW& entry)
{
    entityTable().pushBack(entry);
}

// Call it while the reader stands on an element's start. For <a><b/><c></c></a> at a, depth goes
// 1, stays 1 at b, 2 at c, 1 at its end and 0 at the end of a, where the reader is left.
void skipXmlElement(IXmlDocumentReader* reader)
{
    if (reader->isEmptyElement())
    {
        return;
    }
    u32 depth = 1;
    while (depth > 0 && reader->read())
    {
        const EXmlNodeType type = reader->getNodeType();
        // A self-closing element has no end node to bring the depth back down, so it must not be
        // counted.
        if (type == XNT_ELEMENT && !reader->isEmptyElement())
        {
            ++depth;
        }
        else if (type == XNT_ELEMENT_END)
        {
            // Names are not compared; in malformed text any end tag closes the innermost open
            // level.
            --depth;
        }
    }
}

} // namespace krv::io
