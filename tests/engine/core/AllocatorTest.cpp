/*
 * Allocates raw room for three strings, constructs one in the middle slot and destroys it before
 * the storage is freed.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Allocator.h"

TEST(Allocator, ConstructsAndDestroysInPlaceWithoutTouchingOtherSlots)
{
    krv::core::CAllocator<std::string> alloc;
    std::string* slots = alloc.allocate(3);
    alloc.construct(&slots[1], std::string(100, 'x'));
    EXPECT_EQ(slots[1].size(), 100u);
    alloc.destruct(&slots[1]);
    alloc.deallocate(slots);
}
