/*
 * Passes another reader's nodes through while a tracker follows the root element. The constructors
 * hook that tracker into a document reader that has none yet; in other cases read feeds it node by
 * node. finish drives read until the root closes or the text ends, and the tracker's state is then
 * the result, which describeXmlDocumentState can put into words.
 */
#include "engine/io/XmlRootWatch.h"

namespace krv::io
{

namespace
{

const core::CArray<core::CStringW>& noEntities()
{
    // Static, so the reference getEntities hands out stays valid after the call.
    static const core::CArray<core::CStringW> empty;
    return empty;
}

} // namespace

core::CString describeXmlDocumentState(EXmlDocumentState state, const core::CStringW& rootName)
{
    const core::CString root = core::CString("\"") + core::CString(rootName) + "\"";
    switch (state)
    {
        case XDS_EMPTY:
            return core::CString("is empty or no XML document (no element at all)");
        case XDS_NO_ROOT:
            return core::CString("has no ") + root + " root element (another kind of file, or damaged)";
        case XDS_UNCLOSED:
            return core::CString("ends before its ") + root + " element closes (the file is cut short)";
        // Leads to the empty string, as does a value outside the enum.
        case XDS_COMPLETE:
            break;
    }
    return core::CString();
}

CXmlRootWatch::CXmlRootWatch(IXmlDocumentReader* reader, const core::CArray<core::CStringW>& rootNames)
    : m_reader(reader), m_document(dynamic_cast<CXmlDocumentReader*>(reader)), m_tracker(rootNames)
{
    attach();
}

CXmlRootWatch::CXmlRootWatch(IXmlDocumentReader* reader, const core::CStringW& rootName)
    : m_reader(reader), m_document(dynamic_cast<CXmlDocumentReader*>(reader)), m_tracker(rootName)
{
    attach();
}

void CXmlRootWatch::attach()
{
    IReferenceCounted::addReferenceIfNotNull(m_reader);
    if (m_reader != nullptr)
    {
        m_node = nodeOf(*m_reader);
    }
    // A tracker set earlier stays in place; read then feeds this watch's own.
    if (m_document != nullptr && m_document->getRootTracker() == nullptr)
    {
        m_document->setRootTracker(&m_tracker);
        m_trackedByDocument = true;
    }
}

CXmlRootWatch::~CXmlRootWatch()
{
    // Unhook before the drop: the drop may delete the document, and a document that outlives the
    // watch would be left pointing at a dead tracker.
    if (m_trackedByDocument)
    {
        m_document->setRootTracker(nullptr);
    }
    safeDrop(m_reader);
}

const core::CStringW& CXmlRootWatch::getRootName() const
{
    return m_tracker.getRootName();
}

bool CXmlRootWatch::read()
{
    // Once m_ended is set the reader is not asked again, so finish can be called repeatedly.
    if (m_reader == nullptr || m_ended)
    {
        m_ended = true;
        return false;
    }
    if (!(m_document != nullptr ? m_document->read() : m_reader->read()))
    {
        m_ended = true;
        return false;
    }
    if (!m_trackedByDocument)
    {
        m_tracker.see(getNodeType(), getNodeName(), isEmptyElement());
    }
    return true;
}

EXmlDocumentState CXmlRootWatch::finish()
{
    // Before the root: look for it; inside it: read to its end. Nothing is read past it.
    while (!m_tracker.isRootClosed() && read())
    {
    }
    return m_tracker.getState();
}

const core::CArray<core::CStringW>& CXmlRootWatch::getEntities() const
{
    return m_document != nullptr ? m_document->getEntities()
           : m_reader != nullptr ? m_reader->getEntities()
                                 : noEntities();
}

void CXmlRootWatch::addEntity(const core::CStringW& entry)
{
    if (m_reader != nullptr)
    {
        m_reader->addEntity(entry);
    }
}

} // namespace krv::io
