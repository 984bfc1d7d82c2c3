/*
 * Ties reference counts to map entries: each stored entry owns one reference, which the destructor
 * gives back.
 */
#include "engine/core/NamedObjectRegistry.h"

namespace krv
{

CNamedObjectRegistry::~CNamedObjectRegistry()
{
    for (auto it = m_objects.begin(); it != m_objects.end(); ++it)
    {
        it.getNode()->value->release();
    }
    m_objects.clear();
}

void CNamedObjectRegistry::add(const core::CString& name, IReferenceCounted* object)
{
    if (object == nullptr)
    {
        return;
    }
    // An object entered under two names holds two references, matching the destructor's one
    // release per entry.
    if (m_objects.insert(name, object).inserted)
    {
        object->addReference();
    }
}

IReferenceCounted* CNamedObjectRegistry::find(const core::CString& name) const
{
    const auto* node = m_objects.findNode(name);
    return node != nullptr ? node->value : nullptr;
}

} // namespace krv
