#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/io/XmlReader.h"
#include "engine/io/XmlRootTracker.h"

namespace krv::io
{

// What the state says about the document, for a log line ("ends before its "Dictionary" element
// closes"); empty for a complete document.
core::CString describeXmlDocumentState(EXmlDocumentState state, const core::CStringW& rootName);

// A reader that hands on another reader's nodes unchanged and watches for the document's root
// element: the first element of one of the root names, whose closing tag (nested elements of the
// same name counted) ends it. The reader over the document stays what the caller reads through,
// so a file's own reading rules are untouched. Over a document reader the watch has the document
// show it every node, so a caller may as well read the document itself, without a call through
// the watch a node; finish then tells the same. The watch's node is always the reader's.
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
    const core::CArray<core::CStringW>& getEntities() const override;
    void addEntity(const core::CStringW& entry) override;

private:
    void attach();

    IXmlDocumentReader* m_reader;
    // The same reader when it is the document reader itself, whose calls then need no dispatch.
    CXmlDocumentReader* m_document = nullptr;
    CXmlRootTracker m_tracker;
    // Whether the document shows the tracker its nodes itself (it had no other tracker).
    bool m_trackedByDocument = false;
    bool m_ended = false;
};

} // namespace krv::io
