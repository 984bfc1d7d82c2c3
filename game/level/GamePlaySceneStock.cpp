// The level's stock of resources and mana, the owned object types and the queries for map
// objects by type and level point.
#include <algorithm>

#include "engine/core/String.h"
#include "game/level/GamePlayScene.h"
#include "game/objects/BuildingNode.h"
#include "game/objects/CastleNode.h"
#include "game/objects/LevelNodes.h"

namespace game
{

namespace
{

// Castle income sign kinds.
constexpr krv::s32 SIGN_FOOD = 0;
constexpr krv::s32 SIGN_WOOD = 1;
constexpr krv::s32 SIGN_GOLD = 2;
constexpr krv::s32 SIGN_STONE = 3;
constexpr krv::s32 SIGN_MANA = 6;

// Adds without wrapping past the largest amount.
krv::u32 saturatingAdd(krv::u32 amount, krv::u32 added)
{
    // The test subtracts instead of adding, so it cannot wrap itself. With amount 4294967290 and
    // added 10, the limit is 4294967285, amount is above it and the result is UINT32_MAX.
    return amount > UINT32_MAX - added ? UINT32_MAX : amount + added;
}

// Takes away at most what there is, so an overdraft leaves 0 instead of wrapping.
krv::u32 saturatingSub(krv::u32 amount, krv::u32 taken)
{
    return taken > amount ? 0 : amount - taken;
}

// Stops at INT32_MAX, because a plain cast would turn an amount such as 3000000000 negative. The
// result is never negative, so callers can also negate it without overflow.
krv::s32 signedAmount(krv::u32 amount)
{
    return static_cast<krv::s32>(std::min<krv::u32>(amount, INT32_MAX));
}

} // namespace

// ---- Adding ----

void GGamePlayScene::addResource(krv::u32& stock, krv::u32 amount, const char* textName, krv::s32 signKind)
{
    stock = saturatingAdd(stock, amount);
    // Counts every amount added and is not lowered by spending; makeLevelRecord() reports it as
    // the resource total. Mana stays out of it, since addMana() does not pass through here.
    resourcesCollected += signedAmount(amount);
    showAmount(textName, stock);
    // Comes after the stock has changed, so the panel is refreshed against the new amount.
    refreshBuildPanel();
    showIncomeSign(signedAmount(amount), signKind);
}

void GGamePlayScene::addFood(krv::u32 amount)
{
    addResource(food, amount, "food_text", SIGN_FOOD);
}

void GGamePlayScene::addWood(krv::u32 amount)
{
    addResource(wood, amount, "wood_text", SIGN_WOOD);
}

void GGamePlayScene::addGold(krv::u32 amount)
{
    addResource(gold, amount, "gold_text", SIGN_GOLD);
}

void GGamePlayScene::addStone(krv::u32 amount)
{
    addResource(stone, amount, "stone_text", SIGN_STONE);
}

// Metal is held three times: as the number, as entries in ownedTypes and as inventory items.
// spendMetal() takes from all three, so a change to one of these methods needs its match in the
// other. Unlike the other resources, metal shows no income sign.
void GGamePlayScene::addMetal(krv::u32 amount)
{
    metal = saturatingAdd(metal, amount);
    resourcesCollected += signedAmount(amount);
    showAmount("metal_text", metal);
    // Each unit of metal is an item of its own.
    for (krv::u32 i = 0; i < amount; ++i)
    {
        ownedTypes.pushBack(code(Item::MetalItem));
        addInventoryItem(Item::MetalItem);
    }
    refreshBuildPanel();
}

void GGamePlayScene::addMana(krv::s32 amount)
{
    // Must come before the cast below, where -1 would become 4294967295 and fill the mana to its
    // limit.
    if (amount <= 0)
    {
        return;
    }
    // The sum saturates before it is capped, so a huge amount ends at MANA_LIMIT instead of
    // wrapping round to a small value.
    mana = std::min(saturatingAdd(mana, static_cast<krv::u32>(amount)), MANA_LIMIT);
    showAmount("mana_text", mana);
    // The sign shows what was asked, not what the cap kept.
    showIncomeSign(amount, SIGN_MANA);
}

// Replaces the mana outright, under the same limit as addMana(), and shows no sign at the castle.
void GGamePlayScene::setMana(krv::u32 amount)
{
    mana = std::min(amount, MANA_LIMIT);
    showAmount("mana_text", mana);
}

// ---- Spending ----

void GGamePlayScene::spendResource(krv::u32& stock, krv::u32 amount, const char* textName, krv::s32 signKind)
{
    // Does not check the price: with 30 in stock and 50 to spend, the stock ends at 0 while the
    // sign below still gets -50. Callers that must not overdraw go through spend(), which asks
    // canAfford() first.
    stock = saturatingSub(stock, amount);
    showAmount(textName, stock);
    refreshBuildPanel();
    showIncomeSign(-signedAmount(amount), signKind);
}

void GGamePlayScene::spendFood(krv::u32 amount)
{
    spendResource(food, amount, "food_text", SIGN_FOOD);
}

void GGamePlayScene::spendWood(krv::u32 amount)
{
    spendResource(wood, amount, "wood_text", SIGN_WOOD);
}

void GGamePlayScene::spendGold(krv::u32 amount)
{
    spendResource(gold, amount, "gold_text", SIGN_GOLD);
}

void GGamePlayScene::spendStone(krv::u32 amount)
{
    spendResource(stone, amount, "stone_text", SIGN_STONE);
}

void GGamePlayScene::spendMetal(krv::u32 amount)
{
    metal = saturatingSub(metal, amount);
    showAmount("metal_text", metal);
    refreshBuildPanel();
    // Drops as many MetalItem entries as units spent, to match the one entry per unit that
    // addMetal() pushed.
    removeOwnedTypes(code(Item::MetalItem), signedAmount(amount));
    removeInventoryItems(Item::MetalItem, amount);
}

void GGamePlayScene::spendMana(krv::u32 amount)
{
    mana = saturatingSub(mana, amount);
    showAmount("mana_text", mana);
    showIncomeSign(-signedAmount(amount), SIGN_MANA);
}

bool GGamePlayScene::canAfford(const SResources& need) const
{
    return getResources().covers(need);
}

// All or nothing: the whole price is checked before the first stock is touched, so a false result
// means that nothing was taken.
bool GGamePlayScene::spend(const SResources& need)
{
    if (!canAfford(need))
    {
        return false;
    }
    spendFood(static_cast<krv::u32>(need.food));
    spendWood(static_cast<krv::u32>(need.wood));
    spendGold(static_cast<krv::u32>(need.gold));
    spendStone(static_cast<krv::u32>(need.stone));
    spendMetal(static_cast<krv::u32>(need.metal));
    // Spending mana shows a sign at the castle, so a price without mana skips the call and no mana
    // sign appears.
    if (need.mana != 0)
    {
        spendMana(static_cast<krv::u32>(need.mana));
    }
    return true;
}

// Builds a separate copy of the stock; changing the returned value does not change the scene.
SResources GGamePlayScene::getResources() const
{
    SResources stock;
    stock.food = static_cast<krv::s32>(food);
    stock.wood = static_cast<krv::s32>(wood);
    stock.gold = static_cast<krv::s32>(gold);
    stock.stone = static_cast<krv::s32>(stone);
    stock.metal = static_cast<krv::s32>(metal);
    stock.mana = static_cast<krv::s32>(mana);
    return stock;
}

void GGamePlayScene::showAmount(const char* textName, krv::u32 amount)
{
    krv::core::CString text;
    text.append(amount);
    setNodeText(hudChild(textName), krv::core::CStringW(text));
}

void GGamePlayScene::showIncomeSign(krv::s32 amount, krv::s32 kind)
{
    // Without a castle the amounts still change; just the sign is left out.
    if (castle != nullptr)
    {
        castle->showIncomeText(amount, kind);
    }
}

void GGamePlayScene::refreshBuildPanel()
{
    updateBuildPanel(false);
}

// ---- Owned types ----

void GGamePlayScene::removeOwnedTypes(krv::s32 kind, krv::s32 count)
{
    krv::s32 erased = 0;
    // Walks from the end, so an erase shifts only entries already visited and the most recently
    // added go first. Taking one 5 from 5, 7, 5 leaves 5, 7. It stops after count erasures or at
    // the front of the list, and a count of 0 or less removes nothing.
    for (krv::u32 i = ownedTypes.size(); i > 0 && erased < count; --i)
    {
        if (ownedTypes[i - 1] == kind)
        {
            ownedTypes.erase(i - 1);
            ++erased;
        }
    }
}

krv::s32 GGamePlayScene::countOwnedTypes(krv::s32 kind) const
{
    krv::s32 count = 0;
    for (krv::u32 i = 0; i < ownedTypes.size(); ++i)
    {
        count += ownedTypes[i] == kind ? 1 : 0;
    }
    return count;
}

bool GGamePlayScene::hasOwnedTypes(krv::s32 kind, krv::s32 count) const
{
    // Kind::None is refused even for a count of 0, whereas any other kind passes with a count of
    // 0.
    return kind != code(Kind::None) && countOwnedTypes(kind) >= count;
}

// ---- Object queries ----

GObjectNode* GGamePlayScene::getObject(krv::u32 index) const
{
    // An index past the end gives null, so callers can probe without knowing the size.
    return index < objects.size() ? objects[index] : nullptr;
}

// Gives the first match in list order, or null when no object has that type.
GObjectNode* GGamePlayScene::findObjectByType(Kind kind) const
{
    for (krv::u32 i = 0; i < objects.size(); ++i)
    {
        GObjectNode* object = objects[i];
        if (object->getObjectType() == kind)
        {
            return object;
        }
    }
    return nullptr;
}

// Type and point must both match; when several objects share a point, the earlier one in the list
// wins.
GObjectNode* GGamePlayScene::findObjectAtPoint(Kind kind, krv::s32 pointIndex) const
{
    for (krv::u32 i = 0; i < objects.size(); ++i)
    {
        GObjectNode* object = objects[i];
        if (object->getObjectType() == kind && object->getPointIndex() == pointIndex)
        {
            return object;
        }
    }
    return nullptr;
}

GObjectNode* GGamePlayScene::findObjectAtPointAnyType(krv::s32 pointIndex) const
{
    for (krv::u32 i = 0; i < objects.size(); ++i)
    {
        GObjectNode* object = objects[i];
        if (object->getPointIndex() == pointIndex)
        {
            return object;
        }
    }
    return nullptr;
}

GObjectNode* GGamePlayScene::getObjectAtPoint(krv::s32 pointIndex) const
{
    return findObjectAtPointAnyType(pointIndex);
}

krv::s32 GGamePlayScene::countBuildingsAtLevel(krv::s32 kind, krv::u32 minLevel) const
{
    krv::s32 count = 0;
    for (krv::u32 i = 0; i < objects.size(); ++i)
    {
        const GBuildingNode* building = krv::scene::nodeCast<GBuildingNode>(objects[i]);
        // The cast gives null for objects that are no GBuildingNode. The type test then drops
        // building nodes that carry another object type, before kind and level are compared.
        if (building != nullptr && objects[i]->getObjectType() == GBuildingNode::BUILDING_TYPE &&
            building->getBuildingKind() == kind && static_cast<krv::u32>(objects[i]->getLevel()) >= minLevel)
        {
            ++count;
        }
    }
    return count;
}

// The upgrade level is a minimum, not an exact match: for buildings of one kind at levels 1, 2 and
// 3, an upgradeLevel of 2 counts two.
krv::s32 GGamePlayScene::countBuildings(krv::s32 kind, krv::s32 upgradeLevel) const
{
    return countBuildingsAtLevel(kind, static_cast<krv::u32>(upgradeLevel));
}

void GGamePlayScene::disableObjectHover()
{
    for (krv::u32 i = 0; i < objects.size(); ++i)
    {
        objects[i]->setHoverEnabled(false);
    }
    // Turning hover off comes first; the bubble that may already be showing is then hidden
    // separately.
    hideBubble();
}

} // namespace game
