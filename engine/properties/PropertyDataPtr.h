#pragma once

#include <cstddef>

#include "engine/properties/PropertyData.h"

namespace krv
{

// The counted pointer through which property values are held and passed. Taking a raw pointer
// adopts it without adding a reference (a new value already carries its creator's reference);
// copies add one, destruction drops one.
class CPropertyDataPtr
{
public:
    CPropertyDataPtr() = default;
    CPropertyDataPtr(std::nullptr_t) {}
    explicit CPropertyDataPtr(IPropertyData* value) : m_value(value) {}
    CPropertyDataPtr(const CPropertyDataPtr& other) : m_value(other.m_value)
    {
        IReferenceCounted::addReferenceIfNotNull(m_value);
    }
    CPropertyDataPtr(CPropertyDataPtr&& other) noexcept : m_value(other.m_value) { other.m_value = nullptr; }
    ~CPropertyDataPtr() { safeDrop(m_value); }

    CPropertyDataPtr& operator=(const CPropertyDataPtr& other)
    {
        if (m_value != other.m_value)
        {
            // Referenced first: dropping the old value may destroy whatever owns the other one.
            IReferenceCounted::addReferenceIfNotNull(other.m_value);
            IPropertyData* old = m_value;
            m_value = other.m_value;
            if (old)
            {
                old->release();
            }
        }
        return *this;
    }
    CPropertyDataPtr& operator=(CPropertyDataPtr&& other) noexcept
    {
        if (this != &other)
        {
            IPropertyData* old = m_value;
            m_value = other.m_value;
            other.m_value = nullptr;
            if (old)
            {
                old->release();
            }
        }
        return *this;
    }

    // Drops the held value and adopts the raw pointer without adding a reference: the caller hands
    // over a reference it owns, even when it passes the value already held.
    void reset(IPropertyData* value = nullptr)
    {
        IPropertyData* old = m_value;
        m_value = value;
        if (old)
        {
            old->release();
        }
    }

    // A pointer to a new deep copy of the value; null for null.
    CPropertyDataPtr clone() const { return CPropertyDataPtr(m_value ? m_value->clone() : nullptr); }

    IPropertyData* get() const { return m_value; }
    IPropertyData* operator->() const { return m_value; }
    IPropertyData& operator*() const { return *m_value; }
    bool operator!() const { return m_value == nullptr; }
    explicit operator bool() const { return m_value != nullptr; }

private:
    IPropertyData* m_value = nullptr;
};

} // namespace krv
