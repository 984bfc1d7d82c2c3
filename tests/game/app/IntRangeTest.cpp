#include <gtest/gtest.h>

#include <limits>

#include "game/app/IntRange.h"

namespace
{

constexpr krv::s32 HIGHEST = std::numeric_limits<krv::s32>::max();
constexpr krv::s32 LOWEST = std::numeric_limits<krv::s32>::min();

// A counter read from a damaged profile may stand anywhere: a sum stops at the ends of the int
// range and stays there, and every sum within the range is the plain one.
TEST(IntRangeTest, AddClampedStopsAtTheEndsAndKeepsEveryOtherSum)
{
    const struct
    {
        krv::s32 total;
        krv::s64 amount;
        krv::s32 expected;
    } cases[] = {
        {0, 1, 1},
        {41, 1, 42},
        {5, -7, -2},
        {-3, 3, 0},
        {HIGHEST - 1, 1, HIGHEST},
        {HIGHEST, 1, HIGHEST},
        {HIGHEST, 3, HIGHEST},
        {HIGHEST, -1, HIGHEST - 1},
        {LOWEST + 1, -1, LOWEST},
        {LOWEST, -1, LOWEST},
        {LOWEST, 1, LOWEST + 1},
        {LOWEST, HIGHEST, -1},
        {HIGHEST, LOWEST, -1},
        // Products worked out in 64 bits, and amounts far past the int range.
        {1000, 10000 * krv::s64(HIGHEST), HIGHEST},
        {-1000, -10 * krv::s64(HIGHEST), LOWEST},
        {LOWEST, std::numeric_limits<krv::s64>::max(), HIGHEST},
        {HIGHEST, std::numeric_limits<krv::s64>::min(), LOWEST},
        {0, krv::s64(1) << 33, HIGHEST},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(game::addClamped(c.total, c.amount), c.expected) << c.total << " + " << c.amount;
    }
}

} // namespace
