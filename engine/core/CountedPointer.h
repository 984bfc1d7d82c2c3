#pragma once

#include <cstddef>

#include "engine/core/ReferenceCounted.h"

namespace krv
{

// A pointer to an object together with the object's reference-counted base. The conversion to the
// base needs the object's class, so the pair is made where the class is known (the implicit
// constructors run at the caller); whoever keeps it then counts references through the base
// while naming the class only by a declaration. It holds no reference itself.
template <typename T>
class CCountedPointer
{
public:
    CCountedPointer() = default;
    CCountedPointer(std::nullptr_t) {}
    template <typename U>
    CCountedPointer(U* object) : m_object(object), m_counted(object)
    {
    }

    T* get() const { return m_object; }
    IReferenceCounted* getCounted() const { return m_counted; }

private:
    T* m_object = nullptr;
    IReferenceCounted* m_counted = nullptr;
};

} // namespace krv
