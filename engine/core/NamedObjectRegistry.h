#pragma once

#include "engine/core/EventHandler.h"
#include "engine/core/Map.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"

namespace krv
{

// A process-wide table from an 8-bit name to a shared object, held by the engine services. The
// registry keeps every registered object alive with one reference of its own until it is
// destroyed. The first object entered under a name stays: a later one under the same name is
// not taken. It is an event handler that handles no event.
class CNamedObjectRegistry : public IEventHandler
{
public:
    CNamedObjectRegistry() = default;
    ~CNamedObjectRegistry() override;

    CNamedObjectRegistry(const CNamedObjectRegistry&) = delete;
    CNamedObjectRegistry& operator=(const CNamedObjectRegistry&) = delete;

    // Enters the object under the name and takes a reference on it, unless the object is null or
    // the name is taken already (then the new object gets no reference).
    void add(const core::CString& name, IReferenceCounted* object);

    // The object registered under the name, or null; adds no reference.
    IReferenceCounted* find(const core::CString& name) const;

private:
    core::CMap<core::CString, IReferenceCounted*> m_objects;
};

} // namespace krv
