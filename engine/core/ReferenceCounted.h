#pragma once

#include "engine/core/Types.h"

namespace krv
{

// Base of every object whose lifetime is shared: the creator holds the first reference and the
// object deletes itself when the last one is released. The count is a plain integer on purpose:
// an object gains and loses references only on the thread that uses it.
class IReferenceCounted
{
public:
    IReferenceCounted() = default;
    // A copy is a new object with its own single reference; assignment keeps each side's count.
    IReferenceCounted(const IReferenceCounted&) {}
    IReferenceCounted& operator=(const IReferenceCounted&) { return *this; }
    virtual ~IReferenceCounted() = default;

    void addReference() { ++m_referenceCount; }

    // Drops one reference; returns true when that was the last one and the object is gone.
    bool release()
    {
        if (--m_referenceCount == 0)
        {
            delete this;
            return true;
        }
        return false;
    }

    s32 getReferenceCount() const { return m_referenceCount; }

    static void addReferenceIfNotNull(IReferenceCounted* object)
    {
        if (object)
        {
            object->addReference();
        }
    }

private:
    s32 m_referenceCount = 1;
};

// Releases what the pointer holds, when anything, and clears the pointer.
template <typename T>
void safeDrop(T*& object)
{
    if (object)
    {
        object->release();
        object = nullptr;
    }
}

} // namespace krv
