#pragma once

#include <new>
#include <utility>

#include "engine/core/Types.h"

namespace krv::core
{

// The element allocator of the strings and arrays. It holds no data: memory comes from plain
// operator new without constructing anything, and elements are built and destroyed in place.
template <typename T>
class CAllocator
{
public:
    T* allocate(u32 count)
    {
        return static_cast<T*>(::operator new(sizeof(T) * static_cast<std::size_t>(count)));
    }
    void deallocate(T* ptr) { ::operator delete(ptr); }
    void construct(T* ptr, const T& value) { ::new (static_cast<void*>(ptr)) T(value); }
    void destruct(T* ptr) { ptr->~T(); }
};

} // namespace krv::core
