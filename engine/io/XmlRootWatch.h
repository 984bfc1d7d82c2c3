#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/io/XmlReader.h"

namespace krv::io
{

// How a watched document came out: the damage a pull reader reads through without a word.
enum EXmlDocumentState
{
    XDS_COMPLETE = 0, // its root element opened and closed
    XDS_EMPTY = 1,    // not one element: an empty file, only blanks or text
    XDS_NO_ROOT = 2,  // elements, but none of the root's name: another kind of file or garbage
    XDS_UNCLOSED = 3  // the root opened and the text ended before it closed: a cut file
};

// What the state says about the document, for a log line ("ends before its "Dictionary" element
// closes"); empty for a complete document.
core::CString describeXmlDocumentState(EXmlDocumentState state, const core::CStringW& rootName);

// A reader that hands on another reader's nodes unchanged and watches for the document's root
// element: the first element of one of the root names, whose closing tag (nested elements of the
// same name counted) ends it. The reader over the document stays what the caller reads through,
// so a file's own reading rules are untouched.
class CXmlRootWatch : public IXmlDocumentReader
{
public:
    // Takes a reference on the reader (null allowed: the document counts as empty). The first of
    // the names is the one messages give.
    CXmlRootWatch(IXmlDocumentReader* reader, const core::CArray<core::CStringW>& rootNames);
    CXmlRootWatch(IXmlDocumentReader* reader, const core::CStringW& rootName);
    ~CXmlRootWatch() override;
    CXmlRootWatch(const CXmlRootWatch&) = delete;
    CXmlRootWatch& operator=(const CXmlRootWatch&) = delete;

    // Reads what the caller left of the root element (a reader may stop at a part it knows) up to
    // its closing tag or the end of the text, and tells how the document came out.
    EXmlDocumentState finish();
    // The root's name for messages.
    const core::CStringW& getRootName() const;

    bool read() override;
    bool isEmptyElement() const override;
    EXmlNodeType getNodeType() const override;
    const core::CStringW& getNodeName() const override;
    const core::CStringW& getNodeText() const override;
    u32 getAttributeCount() const override;
    const core::CStringW& getAttributeName(u32 index) const override;
    const core::CStringW& getAttributeValue(const core::CStringW& name) const override;
    const core::CStringW& getAttributeValue(u32 index) const override;
    s32 getAttributeInt(u32 index, s32 defaultValue) const override;
    s32 getAttributeInt(const core::CStringW& name, s32 defaultValue) const override;
    s64 getAttributeInt64(u32 index, s32 defaultValue) const override;
    s64 getAttributeInt64(const core::CStringW& name, s32 defaultValue) const override;
    f32 getAttributeFloat(u32 index, f32 defaultValue) const override;
    f32 getAttributeFloat(const core::CStringW& name, f32 defaultValue) const override;
    const core::CArray<core::CStringW>& getEntities() const override;
    void addEntity(const core::CStringW& entry) override;

private:
    bool isRootName(const core::CStringW& name) const;
    void watch();

    IXmlDocumentReader* m_reader;
    // The same reader when it is the document reader itself, whose calls then need no dispatch:
    // a scene file passes every node and attribute through the watch.
    CXmlDocumentReader* m_document = nullptr;
    core::CArray<core::CStringW> m_rootNames;
    // The root's own name once it opened (nested elements of that name count against it).
    core::CStringW m_openRoot;
    s32 m_depth = 0;
    bool m_sawElement = false;
    bool m_rootOpened = false;
    bool m_rootClosed = false;
    bool m_ended = false;
};

} // namespace krv::io
