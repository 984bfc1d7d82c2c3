#pragma once

#include <type_traits>

#include "engine/core/ReferenceCounted.h"

namespace krv
{

// One object the device owns. The device holds drivers and managers whose classes its own header
// only names, so the way to free the object (a reference drop for counted classes, delete for the
// others) is taken where it is handed over and the class is known; freeing needs nothing of it.
template <typename T>
class COwnedObject
{
public:
    COwnedObject() = default;
    ~COwnedObject() { clear(); }

    COwnedObject(const COwnedObject&) = delete;
    COwnedObject& operator=(const COwnedObject&) = delete;

    // Frees the held object, if any, and takes this one (its first reference, for a counted class).
    void reset(T* object)
    {
        clear();
        m_object = object;
        m_free = object != nullptr ? &freeObject : nullptr;
    }

    // Frees the held object, if any.
    void clear()
    {
        T* object = m_object;
        void (*free)(T*) = m_free;
        m_object = nullptr;
        m_free = nullptr;
        if (object != nullptr)
        {
            free(object);
        }
    }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    static void freeObject(T* object)
    {
        static_assert(sizeof(T) > 0, "the class must be complete where the object is handed over");
        if constexpr (std::is_base_of_v<IReferenceCounted, T>)
        {
            object->release();
        }
        else
        {
            delete object;
        }
    }

    T* m_object = nullptr;
    void (*m_free)(T*) = nullptr;
};

} // namespace krv
