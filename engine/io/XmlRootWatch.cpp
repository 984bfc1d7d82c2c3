#include "engine/io/XmlRootWatch.h"

namespace krv::io
{

namespace
{

const core::CStringW& noText()
{
    static const core::CStringW empty;
    return empty;
}

const core::CArray<core::CStringW>& noEntities()
{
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
    if (m_document != nullptr && m_document->getRootTracker() == nullptr)
    {
        m_document->setRootTracker(&m_tracker);
        m_trackedByDocument = true;
    }
}

CXmlRootWatch::~CXmlRootWatch()
{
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
        m_tracker.see(CXmlRootWatch::getNodeType(), CXmlRootWatch::getNodeName(),
                      CXmlRootWatch::isEmptyElement());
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

bool CXmlRootWatch::isEmptyElement() const
{
    return m_document != nullptr ? m_document->isEmptyElement()
                                 : m_reader != nullptr && m_reader->isEmptyElement();
}

EXmlNodeType CXmlRootWatch::getNodeType() const
{
    return m_document != nullptr ? m_document->getNodeType()
           : m_reader != nullptr ? m_reader->getNodeType()
                                 : XNT_NONE;
}

const core::CStringW& CXmlRootWatch::getNodeName() const
{
    return m_document != nullptr ? m_document->getNodeName()
           : m_reader != nullptr ? m_reader->getNodeName()
                                 : noText();
}

const core::CStringW& CXmlRootWatch::getNodeText() const
{
    return m_document != nullptr ? m_document->getNodeText()
           : m_reader != nullptr ? m_reader->getNodeText()
                                 : noText();
}

u32 CXmlRootWatch::getAttributeCount() const
{
    return m_document != nullptr ? m_document->getAttributeCount()
           : m_reader != nullptr ? m_reader->getAttributeCount()
                                 : 0;
}

const core::CStringW& CXmlRootWatch::getAttributeName(u32 index) const
{
    return m_document != nullptr ? m_document->getAttributeName(index)
           : m_reader != nullptr ? m_reader->getAttributeName(index)
                                 : noText();
}

const core::CStringW& CXmlRootWatch::getAttributeValue(const core::CStringW& name) const
{
    return m_document != nullptr ? m_document->getAttributeValue(name)
           : m_reader != nullptr ? m_reader->getAttributeValue(name)
                                 : noText();
}

const core::CStringW& CXmlRootWatch::getAttributeValue(u32 index) const
{
    return m_document != nullptr ? m_document->getAttributeValue(index)
           : m_reader != nullptr ? m_reader->getAttributeValue(index)
                                 : noText();
}

s32 CXmlRootWatch::getAttributeInt(u32 index, s32 defaultValue) const
{
    return m_document != nullptr ? m_document->getAttributeInt(index, defaultValue)
           : m_reader != nullptr ? m_reader->getAttributeInt(index, defaultValue)
                                 : defaultValue;
}

s32 CXmlRootWatch::getAttributeInt(const core::CStringW& name, s32 defaultValue) const
{
    return m_document != nullptr ? m_document->getAttributeInt(name, defaultValue)
           : m_reader != nullptr ? m_reader->getAttributeInt(name, defaultValue)
                                 : defaultValue;
}

s64 CXmlRootWatch::getAttributeInt64(u32 index, s32 defaultValue) const
{
    return m_document != nullptr ? m_document->getAttributeInt64(index, defaultValue)
           : m_reader != nullptr ? m_reader->getAttributeInt64(index, defaultValue)
                                 : defaultValue;
}

s64 CXmlRootWatch::getAttributeInt64(const core::CStringW& name, s32 defaultValue) const
{
    return m_document != nullptr ? m_document->getAttributeInt64(name, defaultValue)
           : m_reader != nullptr ? m_reader->getAttributeInt64(name, defaultValue)
                                 : defaultValue;
}

f32 CXmlRootWatch::getAttributeFloat(u32 index, f32 defaultValue) const
{
    return m_document != nullptr ? m_document->getAttributeFloat(index, defaultValue)
           : m_reader != nullptr ? m_reader->getAttributeFloat(index, defaultValue)
                                 : defaultValue;
}

f32 CXmlRootWatch::getAttributeFloat(const core::CStringW& name, f32 defaultValue) const
{
    return m_document != nullptr ? m_document->getAttributeFloat(name, defaultValue)
           : m_reader != nullptr ? m_reader->getAttributeFloat(name, defaultValue)
                                 : defaultValue;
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
