#pragma once

#include <cstddef>

#include "engine/core/ReferenceCounted.h"

namespace krv
{

// Holds one reference on a counted object for a scope: copies add a reference, destruction and
// reset drop the one held. Taking a raw pointer adopts it without adding a reference (a new
// object, or a create or get call that hands one out, already carries the caller's reference);
// `share` adds one for an object someone else keeps. The object's own addReference and release
// stay the interface; this only saves releasing by hand on every way out of a function.
template <typename T>
class CReferenceHolder
{
public:
    CReferenceHolder() = default;
    CReferenceHolder(std::nullptr_t) {}
    explicit CReferenceHolder(T* object) : m_object(object) {}
    CReferenceHolder(const CReferenceHolder& other) : m_object(other.m_object)
    {
        IReferenceCounted::addReferenceIfNotNull(m_object);
    }
    CReferenceHolder(CReferenceHolder&& other) noexcept : m_object(other.m_object)
    {
        other.m_object = nullptr;
    }
    ~CReferenceHolder() { safeDrop(m_object); }

    // A holder with a reference of its own on the object (null allowed).
    static CReferenceHolder share(T* object)
    {
        IReferenceCounted::addReferenceIfNotNull(object);
        return CReferenceHolder(object);
    }

    CReferenceHolder& operator=(const CReferenceHolder& other)
    {
        if (m_object != other.m_object)
        {
            // Referenced first: dropping the old object may destroy whatever owns the other one.
            IReferenceCounted::addReferenceIfNotNull(other.m_object);
            reset(other.m_object);
        }
        return *this;
    }
    CReferenceHolder& operator=(CReferenceHolder&& other) noexcept
    {
        if (this != &other)
        {
            T* object = other.m_object;
            other.m_object = nullptr;
            reset(object);
        }
        return *this;
    }

    // Drops the held object and adopts the raw pointer without adding a reference: the caller hands
    // over a reference it owns, even when it passes the object already held.
    void reset(T* object = nullptr)
    {
        T* old = m_object;
        m_object = object;
        if (old)
        {
            old->release();
        }
    }

    // Hands the held reference to the caller and holds nothing.
    T* detach()
    {
        T* object = m_object;
        m_object = nullptr;
        return object;
    }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    bool operator!() const { return m_object == nullptr; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};

} // namespace krv
