/*
 * Fills an object's configuration row from a property set and derives a resource record from it.
 * The helpers share one rule: a property that is absent leaves its field as it was, so struct
 * defaults or values from an earlier read show through. Reading several sets in turn therefore
 * layers them, with the later set winning wherever it has a property.
 */
#include "game/app/ObjectDescriptor.h"

#include "engine/core/NumberText.h"
#include "engine/properties/PropertyCollection.h"
#include "engine/properties/PropertyTypesComposite.h"

namespace game
{

namespace
{

// The presence test separates a property that is absent from one stored as an empty text, which
// does overwrite the field.
void readText(const krv::CPropertyCollection& properties, const char* name, krv::core::CString& field)
{
    if (properties.has(name))
    {
        field = properties.getText(name);
    }
}

// A stored 0 replaces the old number; without the presence test an absent property could not be
// told from it.
void readInt(const krv::CPropertyCollection& properties, const char* name, krv::s32& field)
{
    if (properties.has(name))
    {
        field = properties.getInt(name);
    }
}

void readBool(const krv::CPropertyCollection& properties, const char* name, bool& field)
{
    if (properties.has(name))
    {
        field = properties.getBool(name);
    }
}

// A price is taken whole or not at all: a value of another type or an array of another length
// keeps the previous price.
void readPrice(const krv::CPropertyCollection& properties, const char* name, SResources& field)
{
    if (!properties.has(name))
    {
        return;
    }
    // Kept in a local because the cast pointer and the items reference below both look into this
    // value and need it alive until the last amount is parsed.
    const krv::CPropertyDataPtr value = properties.get(name);
    const auto* texts = krv::propertyCast<krv::CPropertyDataStringWArray>(value.get());
    if (texts == nullptr || texts->getValue().size() != 5)
    {
        return;
    }
    const krv::core::CArray<krv::core::CStringW>& items = texts->getValue();
    // The position decides the resource: the texts 10, 0, 5, 0, 2 give food 10, gold 5, metal 2
    // and no wood or stone. Mana has no place in the array and keeps its value.
    field.food = krv::core::parseInt(items[0].cStr());
    field.wood = krv::core::parseInt(items[1].cStr());
    field.gold = krv::core::parseInt(items[2].cStr());
    field.stone = krv::core::parseInt(items[3].cStr());
    field.metal = krv::core::parseInt(items[4].cStr());
}

} // namespace

// Builds a fresh record, so later changes to the descriptor do not reach it. If it is given to
// SResources::covers as the need, a negative field compares as a huge unsigned amount: -1 becomes
// 4294967295.
SResources SObjectDescriptor::getNeeds() const
{
    SResources needs;
    needs.food = need_food;
    needs.wood = need_wood;
    needs.gold = need_gold;
    needs.stone = need_stone;
    needs.metal = need_metal;
    needs.mana = need_mana;
    return needs;
}

// This is not a return to the struct's defaults: both timers go to 0 instead of 3000 and 10000,
// while need_object_type and bonus_hero go back to their default of 100.
void SObjectDescriptor::clearRequirements()
{
    need_food = need_wood = need_gold = need_stone = need_metal = need_mana = 0;
    need_object_type = 100;
    need_object_count = 0;
    people_count = 0;
    bonus_hero = 100;
    working_time = 0;
    CD_timer = 0;
}

void SObjectDescriptor::readProperties(const krv::CPropertyCollection& properties)
{
    readText(properties, "type", type);
    readText(properties, "name", name);
    readText(properties, "sound", sound);
    readText(properties, "prefix_text", prefix_text);
    readText(properties, "building_res", building_res);
    readInt(properties, "need_food", need_food);
    readInt(properties, "need_wood", need_wood);
    readInt(properties, "need_gold", need_gold);
    readInt(properties, "need_stone", need_stone);
    readInt(properties, "need_metal", need_metal);
    readInt(properties, "need_mana", need_mana);
    readInt(properties, "need_object_type", need_object_type);
    readInt(properties, "need_object_count", need_object_count);
    readInt(properties, "people_count", people_count);
    readInt(properties, "bonus_hero", bonus_hero);
    readInt(properties, "working_time", working_time);
    readInt(properties, "CD_timer", CD_timer);
    readInt(properties, "income", income);
    readInt(properties, "income_resource_count", income_resource_count);
    readBool(properties, "hero_repair", hero_repair);
    readBool(properties, "start_dialog", start_dialog);
    readBool(properties, "ghost_object", ghost_object);
    readBool(properties, "ghost_break", ghost_break);
    // The only float field, so the rule of the helpers is written out here.
    if (properties.has("ratio"))
    {
        ratio = properties.getFloat("ratio");
    }
    readPrice(properties, "build_price", build_price);
    readPrice(properties, "upgrade1_price", upgrade1_price);
    readPrice(properties, "upgrade2_price", upgrade2_price);
    readPrice(properties, "repair_price", repair_price);
}

} // namespace game
