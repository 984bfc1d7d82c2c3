#pragma once

#include "engine/core/Types.h"

namespace game
{

// The six amounts of the level's stock. They compare unsigned: a negative amount counts as a very
// large one, as the stock has always been compared.
struct SResources
{
    krv::s32 food = 0;
    krv::s32 wood = 0;
    krv::s32 gold = 0;
    krv::s32 stone = 0;
    krv::s32 metal = 0;
    krv::s32 mana = 0;

    // Each amount is at least the need's.
    bool covers(const SResources& need) const
    {
        return atLeast(food, need.food) && atLeast(wood, need.wood) && atLeast(gold, need.gold) &&
               atLeast(stone, need.stone) && atLeast(metal, need.metal) && atLeast(mana, need.mana);
    }

    bool equals(const SResources& other) const
    {
        return food == other.food && wood == other.wood && gold == other.gold && stone == other.stone &&
               metal == other.metal && mana == other.mana;
    }

private:
    static bool atLeast(krv::s32 amount, krv::s32 need)
    {
        return static_cast<krv::u32>(amount) >= static_cast<krv::u32>(need);
    }
};

} // namespace game
