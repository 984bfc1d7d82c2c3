#pragma once

#include <cstring>
#include <new>
#include <type_traits>

#include "engine/core/Types.h"

namespace krv::core
{

// An array whose first N elements live inside the object: the short lists a scene file makes by
// the thousand (a key frame's values, a state's animators, an animator's accessor indices) need
// no block of their own. Past N the elements move to the heap, doubling as they grow. The calls
// are those of CArray that such lists use; elements keep their order.
template <typename T, u32 N>
class CSmallArray
{
    static_assert(N > 0, "a small array keeps at least one element in place");

public:
    CSmallArray() = default;
    CSmallArray(const CSmallArray& other) { appendAll(other); }
    CSmallArray& operator=(const CSmallArray& other)
    {
        if (this != &other)
        {
            clear();
            appendAll(other);
        }
        return *this;
    }
    ~CSmallArray() { clear(); }

    u32 size() const { return used; }
    bool empty() const { return used == 0; }
    u32 allocatedSize() const { return allocated; }
    T* getData() { return data; }
    const T* getData() const { return data; }
    T& operator[](u32 index) { return data[index]; }
    const T& operator[](u32 index) const { return data[index]; }
    T& getLast() { return data[used - 1]; }
    const T& getLast() const { return data[used - 1]; }

    void pushBack(const T& element)
    {
        if (used == allocated)
        {
            // The element may lie in this array, whose storage is about to move.
            const T copy(element);
            reallocate(allocated * 2);
            ::new (static_cast<void*>(data + used)) T(copy);
        }
        else
        {
            ::new (static_cast<void*>(data + used)) T(element);
        }
        ++used;
    }

    // A default element made in place at the end, for elements that hold lists of their own and
    // would otherwise be made, copied in and dropped.
    T& emplaceBack()
    {
        if (used == allocated)
        {
            reallocate(allocated * 2);
        }
        T* element = ::new (static_cast<void*>(data + used)) T();
        ++used;
        return *element;
    }

    void popBack()
    {
        --used;
        data[used].~T();
    }

    // Later elements move down by one.
    void erase(u32 index)
    {
        for (u32 i = index + 1; i < used; ++i)
        {
            data[i - 1] = data[i];
        }
        popBack();
    }

    // Drops every element and goes back to the storage inside the object.
    void clear()
    {
        for (u32 i = 0; i < used; ++i)
        {
            data[i].~T();
        }
        used = 0;
        if (data != inlineData())
        {
            ::operator delete(static_cast<void*>(data));
            data = inlineData();
            allocated = N;
        }
    }

    // Room for at least n elements; never less than the elements held.
    void reallocate(u32 n)
    {
        if (n <= allocated)
        {
            return;
        }
        T* moved = static_cast<T*>(::operator new(sizeof(T) * static_cast<std::size_t>(n)));
        for (u32 i = 0; i < used; ++i)
        {
            ::new (static_cast<void*>(moved + i)) T(data[i]);
            data[i].~T();
        }
        if (data != inlineData())
        {
            ::operator delete(static_cast<void*>(data));
        }
        data = moved;
        allocated = n;
    }

    // The element count of a list of plain values, new ones left as they were.
    void setUsed(u32 n) requires std::is_trivially_copyable_v<T>
    {
        reallocate(n);
        used = n;
    }

    s32 linearSearch(const T& element) const
    {
        for (u32 i = 0; i < used; ++i)
        {
            if (data[i] == element)
            {
                return static_cast<s32>(i);
            }
        }
        return -1;
    }

private:
    T* inlineData() { return reinterpret_cast<T*>(storage); }

    void appendAll(const CSmallArray& other)
    {
        reallocate(other.used);
        for (u32 i = 0; i < other.used; ++i)
        {
            ::new (static_cast<void*>(data + i)) T(other.data[i]);
        }
        used = other.used;
    }

    alignas(T) unsigned char storage[sizeof(T) * N];
    T* data = inlineData();
    u32 used = 0;
    u32 allocated = N;
};

} // namespace krv::core
