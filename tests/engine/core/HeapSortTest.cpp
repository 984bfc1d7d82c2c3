#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/HeapSort.h"

using krv::s32;
using krv::core::heapSort;

namespace
{

// Ordered by key only, so the tag shows where equal keys end up.
struct SKeyed
{
    int key;
    char tag;
    bool operator<(const SKeyed& other) const { return key < other.key; }
};

std::string render(const std::vector<SKeyed>& v)
{
    std::string out;
    for (const SKeyed& e : v)
    {
        out += std::to_string(e.key) + e.tag + ' ';
    }
    return out;
}

} // namespace

TEST(HeapSort, SortsAscending)
{
    const std::vector<std::vector<int>> cases = {
        {}, {1}, {2, 1}, {3, 1, 2}, {1, 2, 3, 4, 5}, {5, 4, 3, 2, 1}, {2, 2, 1, 1, 3, 3}, {-1, 7, -8, 0, 7},
    };
    for (std::vector<int> v : cases)
    {
        std::vector<int> expected = v;
        std::sort(expected.begin(), expected.end());
        heapSort(v.data(), static_cast<s32>(v.size()));
        EXPECT_EQ(v, expected);
    }

    std::vector<unsigned> big;
    unsigned x = 12345;
    for (int i = 0; i < 5000; ++i)
    {
        x = x * 1103515245u + 12345u;
        big.push_back(x % 1000);
    }
    std::vector<unsigned> expected = big;
    std::sort(expected.begin(), expected.end());
    heapSort(big.data(), static_cast<s32>(big.size()));
    EXPECT_EQ(big, expected);
}

TEST(HeapSort, EqualKeysEndUpInTheHeapOrder)
{
    // Worked through by hand from the sift-down rules; equal keys are never swapped by a
    // sift-down, only by moving the heap's top to the end.
    struct SCase
    {
        std::vector<SKeyed> input;
        const char* expected;
    };
    const SCase cases[] = {
        {{{1, 'a'}, {1, 'b'}}, "1b 1a "},
        {{{1, 'a'}, {1, 'b'}, {1, 'c'}}, "1b 1c 1a "},
        {{{2, 'a'}, {1, 'x'}, {2, 'b'}}, "1x 2b 2a "},
        {{{1, 'a'}, {2, 'b'}, {1, 'c'}, {2, 'd'}}, "1a 1c 2d 2b "},
    };
    for (const SCase& c : cases)
    {
        std::vector<SKeyed> v = c.input;
        heapSort(v.data(), static_cast<s32>(v.size()));
        EXPECT_EQ(render(v), c.expected);
    }
}
