/*
 * Keeps a list of content processors, at most one for a type code, and passes events down to them.
 * Registration takes a reference on the processor, lookup by type walks the list, and the
 * destructor gives the references back.
 */
#include "engine/content/ContentProcessorsManager.h"

#include "engine/core/Event.h"
#include "engine/core/Logger.h"

namespace krv::content
{

CContentProcessorsManager::CContentProcessorsManager()
{
    // The device bit is added to the mask the base class set, so bits already there survive.
    setCategoryMask(getCategoryMask() | EVENT_CATEGORY_DEVICE);
}

CContentProcessorsManager::~CContentProcessorsManager()
{
    for (u32 i = 0; i < m_processors.size(); ++i)
    {
        m_processors[i]->release();
    }
    m_processors.clear();
}

IContentProcessor* CContentProcessorsManager::getProcessor(u32 type)
{
    for (u32 i = 0; i < m_processors.size(); ++i)
    {
        if (m_processors[i]->getContentType() == type)
        {
            return m_processors[i];
        }
    }
    return nullptr;
}

void CContentProcessorsManager::registerProcessor(IContentProcessor* processor)
{
    if (processor == nullptr)
    {
        return;
    }
    const u32 type = processor->getContentType();
    if (getProcessor(type) != nullptr)
    {
        core::CLogger::instance()->debug(core::CString("CContentProcessorsManager: ") +
                                             "IContentProcessor for the type #" +
                                             core::CString(static_cast<int>(type)) + " is already present",
                                         core::LogDebug);
        // The first processor registered for a type stays; no reference was taken on the refused
        // one, so there is nothing to give back here.
        return;
    }
    processor->addReference();
    m_processors.pushBack(processor);
}

bool CContentProcessorsManager::propagateDown(s32, CEvent* event)
{
    for (u32 i = 0; i < m_processors.size(); ++i)
    {
        if (m_processors[i]->acceptsCategory(event->getCategory()))
        {
            m_processors[i]->onEvent(event);
        }
    }
    return false;
}

} // namespace krv::content
