/*
 * Opens the root at the first listed name that matches; any other element leaves the state
 * untouched.
 */
#include "engine/io/XmlRootTracker.h"

namespace krv::io
{

void CXmlRootTracker::openIfRoot(const core::CStringW& name, bool isEmpty)
{
    for (u32 i = 0; i < m_rootNames.size(); ++i)
    {
        if (m_rootNames[i] == name)
        {
            m_rootOpened = true;
            m_openRoot = name;
            m_rootClosed = isEmpty;
            // An open root counts itself, so its own closing tag brings 0.
            m_depth = isEmpty ? 0 : 1;
            return;
        }
    }
}

} // namespace krv::io
