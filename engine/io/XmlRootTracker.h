#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/io/XmlScanner.h"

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

// Follows a document's root element through the nodes a reader hands out: the first element of
// one of the root names, whose closing tag (nested elements of the same name counted) ends it.
// A document reader shows it each node as it reads it, so that a caller reading the document
// itself pays no second call a node for the watching.
class CXmlRootTracker
{
public:
    explicit CXmlRootTracker(const core::CArray<core::CStringW>& rootNames) : m_rootNames(rootNames) {}
    explicit CXmlRootTracker(const core::CStringW& rootName) { m_rootNames.pushBack(rootName); }

    // The node just read: its type, its name (the element's name for elements and element ends)
    // and whether it is a self-closing element.
    void see(EXmlNodeType type, const core::CStringW& name, bool isEmpty)
    {
        if (type == XNT_ELEMENT)
        {
            seeElement(name, isEmpty);
        }
        else if (type == XNT_ELEMENT_END)
        {
            seeElementEnd(name);
        }
    }
    void seeElement(const core::CStringW& name, bool isEmpty)
    {
        if (m_rootClosed)
        {
            return;
        }
        m_sawElement = true;
        if (!m_rootOpened)
        {
            openIfRoot(name, isEmpty);
        }
        else if (!isEmpty && name == m_openRoot)
        {
            ++m_depth;
        }
    }
    void seeElementEnd(const core::CStringW& name)
    {
        if (m_rootOpened && !m_rootClosed && name == m_openRoot && --m_depth == 0)
        {
            m_rootClosed = true;
        }
    }

    bool isRootClosed() const { return m_rootClosed; }
    // How the document came out by what was seen so far, the text taken as ended here.
    EXmlDocumentState getState() const
    {
        if (m_rootClosed)
        {
            return XDS_COMPLETE;
        }
        if (m_rootOpened)
        {
            return XDS_UNCLOSED;
        }
        return m_sawElement ? XDS_NO_ROOT : XDS_EMPTY;
    }
    // The first of the root names, the one messages give; empty when there is none.
    const core::CStringW& getRootName() const
    {
        return m_rootNames.size() == 0 ? core::CStringW::getEmpty() : m_rootNames[0];
    }

private:
    void openIfRoot(const core::CStringW& name, bool isEmpty);

    core::CArray<core::CStringW> m_rootNames;
    // The root's own name once it opened (nested elements of that name count against it).
    core::CStringW m_openRoot;
    s32 m_depth = 0;
    bool m_sawElement = false;
    bool m_rootOpened = false;
    bool m_rootClosed = false;
};

} // namespace krv::io
