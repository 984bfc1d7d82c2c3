#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/SmallArray.h"

using krv::u32;
using krv::core::CSmallArray;

namespace
{

// Counts the live instances, so that a leak or a double destruction in a move between the
// object's own storage and the heap shows.
struct SCounted
{
    static int live;
    explicit SCounted(int v) : value(v) { ++live; }
    SCounted(const SCounted& other) : value(other.value) { ++live; }
    SCounted& operator=(const SCounted& other) = default;
    ~SCounted() { --live; }
    bool operator==(const SCounted& other) const { return value == other.value; }
    int value;
};
int SCounted::live = 0;

std::vector<int> valuesOf(const CSmallArray<SCounted, 2>& array)
{
    std::vector<int> out;
    for (u32 i = 0; i < array.size(); ++i)
    {
        out.push_back(array[i].value);
    }
    return out;
}

TEST(SmallArrayTest, GrowsPastItsOwnStorageAndBackKeepingOrderAndInstances)
{
    {
        CSmallArray<SCounted, 2> array;
        const SCounted* inPlace = array.getData();
        array.pushBack(SCounted(1));
        array.pushBack(SCounted(2));
        EXPECT_EQ(array.getData(), inPlace);
        // An element of the array itself, pushed as the storage moves to the heap.
        array.pushBack(array[0]);
        array.pushBack(SCounted(4));
        array.pushBack(SCounted(5));
        EXPECT_NE(array.getData(), inPlace);
        EXPECT_EQ(valuesOf(array), (std::vector<int>{1, 2, 1, 4, 5}));
        EXPECT_EQ(SCounted::live, 5);

        array.erase(1);
        array.popBack();
        EXPECT_EQ(valuesOf(array), (std::vector<int>{1, 1, 4}));
        EXPECT_EQ(array.linearSearch(SCounted(4)), 2);
        EXPECT_EQ(array.linearSearch(SCounted(9)), -1);
        EXPECT_EQ(SCounted::live, 3);

        // Copies are deep, whichever storage either side uses.
        CSmallArray<SCounted, 2> copy(array);
        CSmallArray<SCounted, 2> small;
        small.pushBack(SCounted(7));
        copy = small;
        EXPECT_EQ(valuesOf(copy), (std::vector<int>{7}));
        small = array;
        EXPECT_EQ(valuesOf(small), (std::vector<int>{1, 1, 4}));
        EXPECT_EQ(SCounted::live, 7);

        array.clear();
        EXPECT_EQ(array.size(), 0u);
        EXPECT_EQ(array.getData(), inPlace);
        array.pushBack(SCounted(8));
        EXPECT_EQ(valuesOf(array), (std::vector<int>{8}));
    }
    EXPECT_EQ(SCounted::live, 0);
}

TEST(SmallArrayTest, ElementsMadeInPlaceKeepTheirOwnListsAsTheStorageMoves)
{
    {
        // Lists of lists, as key frames hold their values: each inner list points into itself
        // while it is small, which a move to the heap must carry over.
        CSmallArray<CSmallArray<SCounted, 2>, 2> lists;
        for (int i = 0; i < 5; ++i)
        {
            CSmallArray<SCounted, 2>& made = lists.emplaceBack();
            EXPECT_EQ(made.size(), 0u);
            for (int k = 0; k <= i % 3; ++k)
            {
                made.pushBack(SCounted(10 * i + k));
            }
        }
        ASSERT_EQ(lists.size(), 5u);
        EXPECT_EQ(valuesOf(lists[0]), (std::vector<int>{0}));
        EXPECT_EQ(valuesOf(lists[1]), (std::vector<int>{10, 11}));
        EXPECT_EQ(valuesOf(lists[2]), (std::vector<int>{20, 21, 22}));
        EXPECT_EQ(valuesOf(lists[4]), (std::vector<int>{40, 41}));
        EXPECT_EQ(SCounted::live, 9);
        lists[1].pushBack(SCounted(12));
        EXPECT_EQ(valuesOf(lists[1]), (std::vector<int>{10, 11, 12}));
    }
    EXPECT_EQ(SCounted::live, 0);
}

TEST(SmallArrayTest, ReservesAndSetsTheCountOfPlainValues)
{
    CSmallArray<int, 4> indices;
    indices.reallocate(2);
    EXPECT_EQ(indices.allocatedSize(), 4u);
    indices.setUsed(9);
    EXPECT_EQ(indices.size(), 9u);
    EXPECT_GE(indices.allocatedSize(), 9u);
    for (u32 i = 0; i < 9; ++i)
    {
        indices[i] = static_cast<int>(i);
    }
    indices.setUsed(0);
    indices.pushBack(5);
    EXPECT_EQ(indices.getLast(), 5);
    EXPECT_EQ(indices.size(), 1u);
}

} // namespace
