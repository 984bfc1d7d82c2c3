#pragma once

#include "engine/core/Array.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace krv::io
{

class IOutputFile;

// The writer through which every XML document is written: UTF-16 little-endian text, one tab of
// indentation per nesting level, texts and attribute values escaped. Line breaks are the
// caller's. Texts are zero-terminated; a null name or text makes an operation do nothing.
class IXmlDocumentWriter : public IReferenceCounted
{
public:
    ~IXmlDocumentWriter() override = default;

    // The byte-order mark, the XML declaration and a line break.
    virtual void writeXmlHeader() = 0;
    // An opening tag (or a self-closing one when `empty`) with the attributes names[i] = values[i]
    // for every index below both sizes.
    virtual void writeElement(const wchar* name, bool empty, const core::CArray<core::CStringW>& names,
                              const core::CArray<core::CStringW>& values) = 0;
    // The same with up to five attributes; a pair whose name or value is null is left out.
    virtual void writeElement(const wchar* name, bool empty, const wchar* name1 = nullptr,
                              const wchar* value1 = nullptr, const wchar* name2 = nullptr,
                              const wchar* value2 = nullptr, const wchar* name3 = nullptr,
                              const wchar* value3 = nullptr, const wchar* name4 = nullptr,
                              const wchar* value4 = nullptr, const wchar* name5 = nullptr,
                              const wchar* value5 = nullptr) = 0;
    virtual void writeComment(const wchar* text) = 0;
    virtual void writeClosingTag(const wchar* name) = 0;
    virtual void writeText(const wchar* text) = 0;
    virtual void writeLineBreak() = 0;
};

class CXmlDocumentWriter : public IXmlDocumentWriter
{
public:
    // Holds a reference on the file; with a null file every operation does nothing.
    explicit CXmlDocumentWriter(IOutputFile* file);
    ~CXmlDocumentWriter() override;
    CXmlDocumentWriter(const CXmlDocumentWriter&) = delete;
    CXmlDocumentWriter& operator=(const CXmlDocumentWriter&) = delete;

    void writeXmlHeader() override;
    void writeElement(const wchar* name, bool empty, const core::CArray<core::CStringW>& names,
                      const core::CArray<core::CStringW>& values) override;
    void writeElement(const wchar* name, bool empty, const wchar* name1 = nullptr,
                      const wchar* value1 = nullptr, const wchar* name2 = nullptr,
                      const wchar* value2 = nullptr, const wchar* name3 = nullptr,
                      const wchar* value3 = nullptr, const wchar* name4 = nullptr,
                      const wchar* value4 = nullptr, const wchar* name5 = nullptr,
                      const wchar* value5 = nullptr) override;
    void writeComment(const wchar* text) override;
    void writeClosingTag(const wchar* name) override;
    void writeText(const wchar* text) override;
    void writeLineBreak() override;

private:
    class CUnitSink;
    void writeIndent(CUnitSink& sink) const;
    void writeEscaped(CUnitSink& sink, const wchar* text);
    void writeAttribute(CUnitSink& sink, const wchar* name, const wchar* value);
    void finishElement(CUnitSink& sink, bool empty);

    IOutputFile* file;
    s32 depth = 0;
    bool textWritten = false;
};

} // namespace krv::io
