#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "engine/core/Allocator.h"
#include "engine/core/HeapSort.h"
#include "engine/core/Types.h"

namespace krv::core
{

// Growable array. Elements live in data[0 .. used - 1]; the slots above are raw memory. Elements
// are copy-constructed into raw slots and destroyed in place, never assigned. Plain values
// (trivially copyable types) are moved as bytes.
template <typename T>
class CArray
{
public:
    CArray() = default;

    CArray(const CArray<T>& other) { *this = other; }

    ~CArray() { clear(); }

    // The copy gets the source's capacity, not just its size.
    CArray<T>& operator=(const CArray<T>& other)
    {
        if (this == &other)
        {
            return *this;
        }
        clear();
        if (other.allocated != 0)
        {
            data = allocator.allocate(other.allocated);
            ownsStorage = true;
        }
        used = other.used;
        isSorted = other.isSorted;
        allocated = other.allocated;
        for (u32 i = 0; i < used; ++i)
        {
            allocator.construct(&data[i], other.data[i]);
        }
        return *this;
    }

    // Inserts a copy of element before position index (0 <= index <= size()).
    void insert(const T& element, u32 index)
    {
        if (used + 1 > allocated)
        {
            // The element may live in the storage that the reallocation frees.
            const T copy(element);
            u32 extra;
            if (allocated < 5)
            {
                extra = 5;
            }
            else if (allocated < 500)
            {
                extra = used;
            }
            else
            {
                extra = used / 4;
            }
            reallocate(used + 1 + extra);
            openSlot(index);
            allocator.construct(&data[index], copy);
        }
        else if (isInside(element))
        {
            // Moving the elements up would overwrite or destroy it before it is copied.
            const T copy(element);
            openSlot(index);
            allocator.construct(&data[index], copy);
        }
        else
        {
            openSlot(index);
            allocator.construct(&data[index], element);
        }
        isSorted = false;
        ++used;
    }

    // Appending with room to spare moves nothing, so it is built in place, inline: a list filled
    // element by element (the render list, a text's quads) pays no call for each one.
    void pushBack(const T& element)
    {
        if (used < allocated)
        {
            allocator.construct(&data[used], element);
            isSorted = false;
            ++used;
            return;
        }
        insert(element, used);
    }
    // Appends a plain value built from its members straight in its slot: no copy of it is put
    // together on the stack first, which the processor would then read back at a stall.
    template <typename... Members>
    void emplaceBack(const Members&... members) requires std::is_trivially_copyable_v<T>
    {
        if (used < allocated)
        {
            ::new (static_cast<void*>(&data[used])) T{members...};
            isSorted = false;
            ++used;
            return;
        }
        insert(T{members...}, used);
    }
    void pushFront(const T& element) { insert(element, 0); }
    // For plain values only: appends count elements copied from the address, which must not lie in
    // this array's storage; the storage grows by at least half when they do not fit.
    void append(const T* elements, u32 count) requires std::is_trivially_copyable_v<T>
    {
        if (count == 0)
        {
            return;
        }
        if (allocated - used < count)
        {
            const u32 grown = allocated + allocated / 2;
            reallocate(used + count > grown ? used + count : grown);
        }
        std::memcpy(static_cast<void*>(data + used), static_cast<const void*>(elements), sizeof(T) * count);
        used += count;
        isSorted = false;
    }

    // Removes the element at index (0 <= index < size()); the capacity stays.
    void erase(u32 index)
    {
        if constexpr (std::is_trivially_copyable_v<T>)
        {
            std::memmove(static_cast<void*>(data + index), static_cast<const void*>(data + index + 1),
                         sizeof(T) * (used - index - 1));
        }
        else
        {
            for (u32 i = index + 1; i < used; ++i)
            {
                allocator.destruct(&data[i - 1]);
                allocator.construct(&data[i - 1], data[i]);
            }
            allocator.destruct(&data[used - 1]);
        }
        --used;
    }

    // Destroys the last element (the array must not be empty).
    void popBack()
    {
        allocator.destruct(&data[used - 1]);
        --used;
    }

    // Destroys the elements and frees the storage.
    void clear()
    {
        if (ownsStorage)
        {
            for (u32 i = 0; i < used; ++i)
            {
                allocator.destruct(&data[i]);
            }
            allocator.deallocate(data);
            ownsStorage = false;
        }
        data = nullptr;
        used = 0;
        allocated = 0;
        isSorted = true;
    }

    // Moves the elements into new storage of exactly n elements; elements past n are dropped.
    void reallocate(u32 n)
    {
        T* old = data;
        data = allocator.allocate(n);
        const u32 kept = used < n ? used : n;
        if constexpr (std::is_trivially_copyable_v<T>)
        {
            if (kept != 0)
            {
                std::memcpy(static_cast<void*>(data), static_cast<const void*>(old), sizeof(T) * kept);
            }
        }
        else
        {
            for (u32 i = 0; i < kept; ++i)
            {
                allocator.construct(&data[i], old[i]);
            }
        }
        if (ownsStorage)
        {
            if constexpr (!std::is_trivially_copyable_v<T>)
            {
                for (u32 i = 0; i < used; ++i)
                {
                    allocator.destruct(&old[i]);
                }
            }
            allocator.deallocate(old);
        }
        allocated = n;
        if (used > n)
        {
            used = n;
        }
        ownsStorage = true;
    }

    // For plain values only: sets the count without constructing or destroying anything, growing
    // the storage to n when it is smaller. setUsed(0) forgets every entry and keeps the storage.
    void setUsed(u32 n) requires std::is_trivially_copyable_v<T>
    {
        if (allocated < n)
        {
            reallocate(n);
        }
        used = n;
    }

    // No bounds test.
    T& operator[](u32 index) { return data[index]; }
    const T& operator[](u32 index) const { return data[index]; }

    u32 size() const { return used; }
    u32 allocatedSize() const { return allocated; }
    T* getData() { return data; }
    const T* getData() const { return data; }
    bool getOwnsStorage() const { return ownsStorage; }
    bool getIsSorted() const { return isSorted; }

    // The array must not be empty.
    T& getLast() { return data[used - 1]; }
    const T& getLast() const { return data[used - 1]; }

    // Index of the first element equal to element, -1 when there is none.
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

    // Heap sort, only when the array is not known to be sorted and holds more than one element.
    void sort()
    {
        if (!isSorted && used > 1)
        {
            heapSort(data, static_cast<s32>(used));
            isSorted = true;
        }
    }

private:
    bool isInside(const T& element) const
    {
        const auto address = reinterpret_cast<std::uintptr_t>(&element);
        const auto begin = reinterpret_cast<std::uintptr_t>(data);
        return data != nullptr && address >= begin && address < begin + sizeof(T) * used;
    }

    // Moves the elements from index to the end up by one slot, from the last one down, and leaves
    // slot index raw. There must be room for one more element.
    void openSlot(u32 index)
    {
        if constexpr (std::is_trivially_copyable_v<T>)
        {
            if (index < used)
            {
                std::memmove(static_cast<void*>(data + index + 1), static_cast<const void*>(data + index),
                             sizeof(T) * (used - index));
            }
        }
        else
        {
            for (u32 i = used; i > index; --i)
            {
                if (i < used)
                {
                    allocator.destruct(&data[i]);
                }
                allocator.construct(&data[i], data[i - 1]);
            }
            if (index < used)
            {
                allocator.destruct(&data[index]);
            }
        }
    }

    T* data = nullptr;
    u32 allocated = 0;
    u32 used = 0;
    [[no_unique_address]] CAllocator<T> allocator;
    bool ownsStorage = false;
    bool isSorted = true;
};

} // namespace krv::core
