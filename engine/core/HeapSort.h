#pragma once

#include <utility>

#include "engine/core/Types.h"

namespace krv::core
{

// Sift-down step of the heap sort. It works on a 1-based view of the array: element i is
// array[i - 1]; only elements below `end` belong to the heap. Equal elements are never swapped,
// which (with the exact order of the steps) fixes where equal keys end up.
template <typename T>
void heapSink(T* array, s32 element, s32 end)
{
    while (2 * element < end)
    {
        s32 child = 2 * element;
        if (child + 1 < end && array[child - 1] < array[child])
        {
            ++child;
        }
        if (!(array[element - 1] < array[child - 1]))
        {
            return;
        }
        std::swap(array[element - 1], array[child - 1]);
        element = child;
    }
}

// Sorts `count` elements in place, ascending by T's <. Not stable: the render lists depend on
// this exact order of equal entries, so do not swap it for another algorithm.
template <typename T>
void heapSort(T* array, s32 count)
{
    for (s32 i = (count - 1) / 2; i >= 0; --i)
    {
        heapSink(array, i + 1, count + 1);
    }
    for (s32 k = count; k >= 1; --k)
    {
        if (k != 1)
        {
            std::swap(array[0], array[k - 1]);
        }
        heapSink(array, 1, k);
    }
}

} // namespace krv::core
