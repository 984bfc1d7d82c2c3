/*
 * Drives a growable array with ints, strings and an instance-counting element, and checks four
 * pieces of its state after each step: storage pointer, count, capacity and sorted flag. Ints show
 * the order and capacity arithmetic, strings show that copies are deep, and the counting element
 * shows that constructions and destructions balance. The counter is shared by the tests that use
 * it and compared with absolute values, so each must leave it at zero for the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Array.h"

using krv::s32;
using krv::u32;
using krv::core::CArray;

namespace
{

// An element that counts the live instances and cannot be assigned: the array must only ever
// copy-construct into raw slots and destroy in place.
struct SCounted
{
    // Both constructors add one and the destructor subtracts one, so a temporary passed to
    // pushBack counts only until its statement ends.
    static int live;
    explicit SCounted(int v) : value(v) { ++live; }
    SCounted(const SCounted& other) : value(other.value) { ++live; }
    ~SCounted() { --live; }
    SCounted& operator=(const SCounted&) = delete;
    bool operator==(const SCounted& other) const { return value == other.value; }
    int value;
};
int SCounted::live = 0;

// Copies the contents into a std::vector<int> so that a whole array can be compared, and printed
// on failure, in one expectation.
template <typename A>
std::vector<int> valuesOf(const A& array)
{
    std::vector<int> out;
    for (u32 i = 0; i < array.size(); ++i)
    {
        // The element type depends on A, so the untaken branch is never instantiated; a plain if
        // would not compile, because SCounted does not convert to int.
        if constexpr (std::is_same_v<A, CArray<SCounted>>)
        {
            out.push_back(array[i].value);
        }
        else
        {
            out.push_back(array[i]);
        }
    }
    return out;
}

} // namespace

TEST(Array, NewArrayOwnsNothingAndIsSorted)
{
    CArray<int> a;
    EXPECT_EQ(a.getData(), nullptr);
    EXPECT_EQ(a.size(), 0u);
    EXPECT_EQ(a.allocatedSize(), 0u);
    EXPECT_FALSE(a.getOwnsStorage());
    EXPECT_TRUE(a.getIsSorted());
}

TEST(Array, GrowingByPushBackFollowsTheCapacitySequence)
{
    CArray<int> a;
    std::vector<u32> capacities;
    for (int i = 0; i < 1200; ++i)
    {
        const u32 before = a.allocatedSize();
        a.pushBack(i);
        if (a.allocatedSize() != before)
        {
            capacities.push_back(a.allocatedSize());
        }
    }
    // The values fit count + 1 + step, where the step is the old capacity below 500 and a quarter
    // of it from there on: 6 + 1 + 6 = 13, and 895 + 1 + 223 = 1119.
    const std::vector<u32> expected = {6, 13, 27, 55, 111, 223, 447, 895, 1119, 1399};
    EXPECT_EQ(capacities, expected);
    // The elements must have survived all ten reallocations, in order.
    for (int i = 0; i < 1200; ++i)
    {
        ASSERT_EQ(a[i], i);
    }
}

TEST(Array, GrowthStepDependsOnTheCapacityAndAddsToTheCount)
{
    // A full array of `capacity` elements; the next insert reallocates to `next`.
    struct SCase
    {
        u32 capacity;
        u32 next;
    };
    // The pairs sit on both sides of each change of step. Up to capacity 5 the step is 5 (3 + 1 +
    // 5 = 9), then the capacity itself (499 + 1 + 499 = 999), and from 500 a quarter (500 + 1 +
    // 125 = 626).
    const SCase cases[] = {
        {0, 6}, {1, 7}, {3, 9}, {4, 10}, {5, 11}, {6, 13}, {499, 999}, {500, 626}, {895, 1119}, {1000, 1251},
    };
    for (const SCase& c : cases)
    {
        CArray<int> a;
        if (c.capacity != 0)
        {
            // Sets an exact capacity and then marks every slot used, so the array is full without
            // having gone through the growth rule. Capacity 0 skips this and starts with no
            // storage.
            a.reallocate(c.capacity);
            a.setUsed(c.capacity);
        }
        a.pushBack(7);
        EXPECT_EQ(a.allocatedSize(), c.next) << "capacity " << c.capacity;
        EXPECT_EQ(a.size(), c.capacity + 1);
        EXPECT_EQ(a.getLast(), 7);
    }
}

TEST(Array, InsertingAnElementOfTheArrayItselfCopiesItsValue)
{
    // Full array: the reallocation frees the storage the argument lives in.
    CArray<std::string> full;
    for (int i = 0; i < 6; ++i)
    {
        full.pushBack("element number " + std::to_string(i));
    }
    // The case depends on a full array: with a free slot the next pushBack would not reallocate.
    ASSERT_EQ(full.size(), full.allocatedSize());
    full.pushBack(full[0]);
    EXPECT_EQ(full.getLast(), "element number 0");
    EXPECT_EQ(full.allocatedSize(), 13u);

    // Room left: moving the elements up overwrites the argument's slot before it is copied.
    CArray<std::string> roomy;
    roomy.pushBack("first element, long enough to live on the heap");
    roomy.pushBack("second element, long enough to live on the heap");
    roomy.insert(roomy[1], 0);
    ASSERT_EQ(roomy.size(), 3u);
    EXPECT_EQ(roomy[0], "second element, long enough to live on the heap");
    EXPECT_EQ(roomy[1], "first element, long enough to live on the heap");
    EXPECT_EQ(roomy[2], "second element, long enough to live on the heap");
    // Here the argument occupies the very slot that the new element goes into.
    roomy.insert(roomy[0], 0);
    EXPECT_EQ(roomy[0], "second element, long enough to live on the heap");

    CArray<int> plain;
    plain.pushBack(10);
    plain.pushBack(20);
    // Shifting {10, 20} up leaves 10 in slot 1, so reading the argument after the shift would put
    // 10 in front instead of 20.
    plain.insert(plain[1], 0);
    EXPECT_EQ(valuesOf(plain), (std::vector<int>{20, 10, 20}));
}

TEST(Array, InsertEraseAndPopKeepOrderCapacityAndLiveCount)
{
    {
        // The inner scope ends the array's life before the final count, so its destructor has to
        // bring the counter back to zero.
        CArray<SCounted> a;
        a.pushBack(SCounted(1)); // a
        a.pushBack(SCounted(2)); // b
        a.pushFront(SCounted(9));
        EXPECT_EQ(valuesOf(a), (std::vector<int>{9, 1, 2}));
        EXPECT_EQ(SCounted::live, 3);
        a.erase(1);
        EXPECT_EQ(valuesOf(a), (std::vector<int>{9, 2}));
        EXPECT_EQ(a.allocatedSize(), 6u);
        EXPECT_EQ(SCounted::live, 2);
        a.insert(SCounted(5), 1);
        // The index equals the count here, which is allowed and appends.
        a.insert(SCounted(6), 3);
        EXPECT_EQ(valuesOf(a), (std::vector<int>{9, 5, 2, 6}));
        a.erase(3);
        a.erase(0);
        EXPECT_EQ(valuesOf(a), (std::vector<int>{5, 2}));
        a.popBack();
        EXPECT_EQ(valuesOf(a), (std::vector<int>{5}));
        EXPECT_EQ(SCounted::live, 1);
        // Growing from 1 to 31 elements passes the capacities 6, 13 and 27, so the count also
        // covers elements copied to new storage and destroyed in the old.
        for (int i = 0; i < 30; ++i)
        {
            a.insert(SCounted(i), a.size() / 2);
        }
        EXPECT_EQ(SCounted::live, 31);
    }
    EXPECT_EQ(SCounted::live, 0);

    CArray<int> p;
    for (int i = 0; i < 5; ++i)
    {
        p.pushBack(i);
    }
    // {0, 1, 2, 3, 4} becomes {0, 1, 42, 2, 3, 4}; erasing index 0 and then index 4 of what
    // remains removes the 0 and the 4.
    p.insert(42, 2);
    p.erase(0);
    p.erase(4);
    EXPECT_EQ(valuesOf(p), (std::vector<int>{1, 42, 2, 3}));
}

TEST(Array, ClearFreesTheStorageAndMarksSorted)
{
    CArray<SCounted> a;
    a.pushBack(SCounted(1));
    a.pushBack(SCounted(2));
    // Adding an element drops the flag even though 1, 2 is in order; the values are not compared.
    EXPECT_FALSE(a.getIsSorted());
    a.clear();
    EXPECT_EQ(SCounted::live, 0);
    EXPECT_EQ(a.getData(), nullptr);
    EXPECT_EQ(a.size(), 0u);
    EXPECT_EQ(a.allocatedSize(), 0u);
    EXPECT_FALSE(a.getOwnsStorage());
    EXPECT_TRUE(a.getIsSorted());
    // Growth starts again from nothing, hence capacity 6.
    a.pushBack(SCounted(3));
    EXPECT_FALSE(a.getIsSorted());
    EXPECT_EQ(a.allocatedSize(), 6u);
}

TEST(Array, CopyKeepsTheSourceCapacityAndOwnsItsElements)
{
    CArray<std::string> source;
    source.pushBack("one, a text long enough to be on the heap");
    source.pushBack("two");
    source.pushBack("three");
    ASSERT_EQ(source.allocatedSize(), 6u);

    CArray<std::string> assigned;
    assigned.pushBack("old contents that the assignment must free");
    assigned = source;
    CArray<std::string> constructed(source);
    for (const CArray<std::string>* copy : {&assigned, &constructed})
    {
        EXPECT_EQ(copy->size(), 3u);
        EXPECT_EQ(copy->allocatedSize(), 6u);
        EXPECT_TRUE(copy->getOwnsStorage());
        // The flag is copied too: the source lost it through its pushBack calls.
        EXPECT_FALSE(copy->getIsSorted());
        EXPECT_NE(copy->getData(), source.getData());
        EXPECT_EQ((*copy)[0], "one, a text long enough to be on the heap");
        EXPECT_EQ((*copy)[2], "three");
    }
    source[0] = "changed";
    EXPECT_EQ(assigned[0], "one, a text long enough to be on the heap");

    CArray<std::string> empty;
    // Assigning an empty array gives up the old storage rather than keeping it for reuse.
    assigned = empty;
    EXPECT_EQ(assigned.getData(), nullptr);
    EXPECT_EQ(assigned.size(), 0u);
    EXPECT_EQ(assigned.allocatedSize(), 0u);
    EXPECT_FALSE(assigned.getOwnsStorage());

    // The copy has the source's capacity even when that exceeds its size.
    CArray<int> big;
    big.reallocate(100);
    big.pushBack(1);
    CArray<int> copy(big);
    EXPECT_EQ(copy.allocatedSize(), 100u);
    EXPECT_EQ(copy.size(), 1u);

    // Self-assignment is never used by the engine; it must at least leave the array intact.
    const CArray<std::string>& alias = constructed;
    constructed = alias;
    EXPECT_EQ(constructed.size(), 3u);
    EXPECT_EQ(constructed[1], "two");
}

TEST(Array, ReallocateSizesExactlyAndCutsTheCount)
{
    CArray<SCounted> a;
    for (int i = 0; i < 10; ++i)
    {
        a.pushBack(SCounted(i));
    }
    a.reallocate(40);
    EXPECT_EQ(a.allocatedSize(), 40u);
    EXPECT_EQ(a.size(), 10u);
    EXPECT_EQ(SCounted::live, 10);
    // Shrinking below the count keeps the first four elements and must destroy the other six,
    // which the live count shows.
    a.reallocate(4);
    EXPECT_EQ(a.allocatedSize(), 4u);
    EXPECT_EQ(valuesOf(a), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(SCounted::live, 4);
    a.clear();
    EXPECT_EQ(SCounted::live, 0);

    CArray<int> fresh;
    fresh.reallocate(3);
    EXPECT_TRUE(fresh.getOwnsStorage());
    EXPECT_EQ(fresh.allocatedSize(), 3u);
    EXPECT_EQ(fresh.size(), 0u);
}

TEST(Array, SetUsedOnPlainValuesKeepsOrGrowsTheStorage)
{
    CArray<int> a;
    for (int i = 0; i < 20; ++i)
    {
        a.pushBack(i);
    }
    const u32 capacity = a.allocatedSize();
    const int* storage = a.getData();
    a.setUsed(0);
    EXPECT_EQ(a.size(), 0u);
    EXPECT_EQ(a.allocatedSize(), capacity);
    EXPECT_EQ(a.getData(), storage);
    // Raising the count within the capacity writes nothing, so slot 4 still holds the value pushed
    // before the count went to 0.
    a.setUsed(5);
    EXPECT_EQ(a[4], 4);
    // Growing keeps the elements below the count; the slots above it are raw memory.
    a.setUsed(100);
    // The new capacity is exactly the requested count, without the extra room pushBack adds.
    EXPECT_EQ(a.allocatedSize(), 100u);
    EXPECT_EQ(a.size(), 100u);
    EXPECT_EQ(a[0], 0);
    EXPECT_EQ(a[4], 4);
}

TEST(Array, LinearSearchFindsTheFirstEqualElement)
{
    CArray<std::string> a;
    EXPECT_EQ(a.linearSearch("x"), -1);
    for (const char* s : {"a", "b", "c", "b"})
    {
        a.pushBack(s);
    }
    EXPECT_EQ(a.linearSearch("a"), 0);
    // "b" is at 1 and 3; the lower index wins.
    EXPECT_EQ(a.linearSearch("b"), 1);
    EXPECT_EQ(a.linearSearch("c"), 2);
    EXPECT_EQ(a.linearSearch("d"), -1);
}

TEST(Array, SortRunsOnlyWhenNotKnownSorted)
{
    CArray<int> a;
    for (int v : {3, 1, 2})
    {
        a.pushBack(v);
    }
    a.sort();
    EXPECT_EQ(valuesOf(a), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(a.getIsSorted());

    // Erasing keeps the flag.
    a.erase(0);
    EXPECT_TRUE(a.getIsSorted());

    CArray<int> single;
    single.pushBack(5);
    // With fewer than two elements sort returns without setting the flag, so it stays false as
    // pushBack left it.
    single.sort();
    EXPECT_FALSE(single.getIsSorted());
    EXPECT_EQ(single[0], 5);

    // A copy takes over the flag, so sorting it again does nothing.
    CArray<int> b;
    b.pushBack(2);
    b.pushBack(1);
    b.sort();
    // Writing through operator[] does not clear the flag, so b is now {9, 2} and still counts as
    // sorted.
    b[0] = 9; // out of order, but still marked sorted
    CArray<int> c(b);
    c.sort();
    // A sort that really ran would have given {2, 9}.
    EXPECT_EQ(valuesOf(c), (std::vector<int>{9, 2}));
}
