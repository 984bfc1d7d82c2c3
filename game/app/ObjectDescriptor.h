#pragma once

#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "game/app/Resources.h"

namespace krv
{
class CPropertyCollection;
} // namespace krv

namespace game
{

// One row of the game object configuration: the costs, timings, counts and texts of a kind of map
// object. The field names are the property names of "scenes/GameConfiguration.xml". Objects keep
// their own copy.
struct SObjectDescriptor
{
    krv::core::CString type = "dam";
    krv::core::CString name;
    krv::core::CString sound;
    krv::core::CString prefix_text;
    krv::core::CString building_res;
    krv::s32 need_food = 0;
    krv::s32 need_wood = 0;
    krv::s32 need_gold = 0;
    krv::s32 need_stone = 0;
    krv::s32 need_metal = 0;
    krv::s32 need_mana = 0;
    krv::s32 need_object_type = 100;
    krv::s32 need_object_count = 0;
    krv::s32 people_count = 0;
    krv::s32 working_time = 3000;
    krv::s32 CD_timer = 10000;
    krv::s32 income_resource_count = 1;
    krv::s32 income = 0;
    krv::s32 bonus_hero = 100;
    SResources build_price;
    SResources upgrade1_price;
    SResources upgrade2_price;
    SResources repair_price;
    bool hero_repair = false;
    bool ghost_break = false;
    bool start_dialog = false;
    bool ghost_object = false;
    krv::f32 ratio = 1.0f;
    // A per-object counter that only code sets.
    krv::s32 stage = 0;

    // The six needs as a resource record.
    SResources getNeeds() const;
    // Clears what a map object needs before it can work (needs, the object type and count, people,
    // hero bonus and both timers); texts, income, prices, flags, ratio and stage stay.
    void clearRequirements();
    // Takes every field the set has a property for; typed fields of another type become 0 or false,
    // prices only take an array of exactly five texts (food, wood, gold, stone, metal).
    void readProperties(const krv::CPropertyCollection& properties);
};

} // namespace game
