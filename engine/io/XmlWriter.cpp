/*
 * Turns calls for tags, texts and comments into UTF-16 little-endian bytes in an output file. An
 * operation that writes builds a CUnitSink on the stack and composes its output there; the sink's
 * destructor passes on the last bytes, so two sinks with pending output must not overlap. Besides
 * the file, two fields carry over between calls: depth, raised by an opening tag and lowered by a
 * closing one, and textWritten, which tells writeClosingTag whether tabs would land inside text.
 * Closing names are not matched to opening ones, so callers must pair them.
 */
#include "engine/io/XmlWriter.h"

#include "engine/io/OutputFile.h"

namespace krv::io
{

// Collects the units of one operation as little-endian bytes and hands them to the file in
// large pieces; what lands in the file does not depend on how it is cut.
class CXmlDocumentWriter::CUnitSink
{
public:
    explicit CUnitSink(IOutputFile* target) : file(target) {}
    ~CUnitSink() { flush(); }
    CUnitSink(const CUnitSink&) = delete;
    CUnitSink& operator=(const CUnitSink&) = delete;

    // A unit takes two bytes, low byte first, so the buffer holds 512 units and the 513th forces a
    // flush before it is stored.
    void put(wchar unit)
    {
        if (used + 2 > sizeof bytes)
            flush();
        bytes[used++] = static_cast<u8>(unit & 0xFF);
        bytes[used++] = static_cast<u8>(unit >> 8);
    }
    void put(const wchar* text)
    {
        while (*text)
            put(*text++);
    }
    void flush()
    {
        // Write errors are the file's business; the document simply ends short.
        if (used > 0)
            file->write(bytes, static_cast<s32>(used));
        used = 0;
    }

private:
    IOutputFile* file;
    u8 bytes[1024];
    u32 used = 0;
};

CXmlDocumentWriter::CXmlDocumentWriter(IOutputFile* target) : file(target)
{
    if (file)
        file->addReference();
}

CXmlDocumentWriter::~CXmlDocumentWriter()
{
    safeDrop(file);
}

void CXmlDocumentWriter::writeIndent(CUnitSink& sink) const
{
    for (s32 i = 0; i < depth; ++i)
        sink.put(u'\t');
}

void CXmlDocumentWriter::writeEscaped(CUnitSink& sink, const wchar* text)
{
    for (; *text; ++text)
    {
        switch (*text)
        {
            case u'&':
                sink.put(u"&amp;");
                break;
            case u'<':
                sink.put(u"&lt;");
                break;
            case u'>':
                sink.put(u"&gt;");
                break;
            case u'"':
                sink.put(u"&quot;");
                break;
            case u'\'':
                sink.put(u"&apos;");
                break;
            // Line ends become character references because an XML parser normalizes raw ones: CR
            // LF in a text would read back as a single LF, and in an attribute value as a space.
            case u'\r':
                sink.put(u"&#xD;");
                break;
            case u'\n':
                sink.put(u"&#xA;");
                break;
            default:
                sink.put(*text);
                break;
        }
    }
    textWritten = true;
}

void CXmlDocumentWriter::writeAttribute(CUnitSink& sink, const wchar* name, const wchar* value)
{
    sink.put(u' ');
    sink.put(name);
    sink.put(u"=\"");
    writeEscaped(sink, value);
    sink.put(u'"');
}

void CXmlDocumentWriter::finishElement(CUnitSink& sink, bool empty)
{
    if (empty)
        sink.put(u" />");
    else
    {
        sink.put(u'>');
        ++depth;
    }
    // Attribute values went through writeEscaped, which set the flag; clearing it here keeps them
    // from counting as the element's text.
    textWritten = false;
}

void CXmlDocumentWriter::writeXmlHeader()
{
    if (!file)
        return;
    {
        // The inner scope ends this sink first, so its bytes are in the file before writeLineBreak
        // creates a sink of its own.
        CUnitSink sink(file);
        sink.put(wchar(0xFEFF)); // the bytes FF FE
        sink.put(u"<?xml version=\"1.0\"?>");
    }
    writeLineBreak();
    textWritten = false;
}

void CXmlDocumentWriter::writeElement(const wchar* name, bool empty,
                                      const core::CArray<core::CStringW>& names,
                                      const core::CArray<core::CStringW>& values)
{
    if (!file || !name)
        return;
    CUnitSink sink(file);
    writeIndent(sink);
    sink.put(u'<');
    sink.put(name);
    const u32 count = names.size() < values.size() ? names.size() : values.size();
    for (u32 i = 0; i < count; ++i)
        writeAttribute(sink, names[i].cStr(), values[i].cStr());
    finishElement(sink, empty);
}

void CXmlDocumentWriter::writeElement(const wchar* name, bool empty, const wchar* name1, const wchar* value1,
                                      const wchar* name2, const wchar* value2, const wchar* name3,
                                      const wchar* value3, const wchar* name4, const wchar* value4,
                                      const wchar* name5, const wchar* value5)
{
    if (!file || !name)
        return;
    const wchar* const pairs[5][2] = {
        {name1, value1}, {name2, value2}, {name3, value3}, {name4, value4}, {name5, value5}};
    CUnitSink sink(file);
    writeIndent(sink);
    sink.put(u'<');
    sink.put(name);
    for (const auto& pair : pairs)
        if (pair[0] && pair[1])
            writeAttribute(sink, pair[0], pair[1]);
    finishElement(sink, empty);
}

void CXmlDocumentWriter::writeComment(const wchar* text)
{
    if (!file || !text)
        return;
    CUnitSink sink(file);
    sink.put(u"<!--");
    writeEscaped(sink, text);
    sink.put(u"-->");
}

void CXmlDocumentWriter::writeClosingTag(const wchar* name)
{
    if (!file || !name)
        return;
    // Lowered first so the tag lines up with its opening tag: an element opened at depth 1 got one
    // tab and raised depth to 2; closing it returns to 1 and one tab.
    --depth;
    CUnitSink sink(file);
    // After text, tabs would become part of the element's content, so the tag then follows
    // directly.
    if (depth > 0 && !textWritten)
        writeIndent(sink);
    sink.put(u"</");
    sink.put(name);
    sink.put(u'>');
    textWritten = false;
}

void CXmlDocumentWriter::writeText(const wchar* text)
{
    if (!file || !text)
        return;
    CUnitSink sink(file);
    writeEscaped(sink, text);
}

void CXmlDocumentWriter::writeLineBreak()
{
    if (!file)
        return;
    CUnitSink sink(file);
    sink.put(u"\r\n");
}

} // namespace krv::io
