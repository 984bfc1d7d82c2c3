// The code families stay apart: a value of one never stands where another is meant, and a bare
// number becomes a code only through the explicit conversions at the stored lists.

#include <gtest/gtest.h>

#include <type_traits>

#include "game/level/GamePlayScene.h"
#include "game/objects/ObjectCodes.h"

namespace game::test
{
namespace
{

static_assert(!std::is_convertible_v<Kind, Item> && !std::is_convertible_v<Item, Kind>);
static_assert(!std::is_convertible_v<Resource, Income> && !std::is_convertible_v<Income, Resource>);
static_assert(!std::is_convertible_v<Kind, Resource> && !std::is_convertible_v<Cursor, Income>);
static_assert(!std::is_convertible_v<krv::s32, Kind> && !std::is_convertible_v<krv::s32, Item>);
static_assert(!std::is_convertible_v<Kind, krv::s32> && !std::is_convertible_v<Resource, krv::s32>);
// An owned-type entry is a kind or an item, never a resource, a cursor or a bare number.
static_assert(std::is_convertible_v<Kind, SOwnedCode> && std::is_convertible_v<Item, SOwnedCode>);
static_assert(!std::is_convertible_v<Resource, SOwnedCode> && !std::is_convertible_v<Cursor, SOwnedCode>);
static_assert(!std::is_convertible_v<krv::s32, SOwnedCode>);
// The level's lookups and panels take their own family only.
static_assert(std::is_invocable_v<decltype(&GGamePlayScene::findObjectByType), GGamePlayScene*, Kind>);
static_assert(!std::is_invocable_v<decltype(&GGamePlayScene::findObjectByType), GGamePlayScene*, Item>);
static_assert(!std::is_invocable_v<decltype(&GGamePlayScene::findObjectByType), GGamePlayScene*, krv::s32>);
static_assert(std::is_invocable_v<decltype(&GGamePlayScene::addInventoryItem), GGamePlayScene*, Item>);
static_assert(!std::is_invocable_v<decltype(&GGamePlayScene::addInventoryItem), GGamePlayScene*, Kind>);
static_assert(!std::is_invocable_v<decltype(&GGamePlayScene::setCursor), GGamePlayScene*, krv::s32>);

TEST(ObjectCodesTest, StoredNumbersRoundTripThroughTheirFamily)
{
    // The numbers level files and profiles hold come back as the same code.
    for (krv::s32 number : {0, 4, 38, 100, 145, 226})
    {
        EXPECT_EQ(code(kindFromCode(number)), number);
        EXPECT_EQ(code(itemFromCode(number)), number);
    }
    EXPECT_EQ(itemOf(Kind::Dynamite), Item::Dynamite);
    EXPECT_EQ(itemOf(Kind::Key), Item::Key);
    EXPECT_EQ(code(SOwnedCode(Kind::Dam)), 38);
    EXPECT_EQ(code(SOwnedCode(Item::Key)), 4);
    EXPECT_EQ(incomeOf(Resource::Metal), Income::Metal);
    EXPECT_EQ(resourceOf(Income::Stone), Resource::Stone);
}

} // namespace
} // namespace game::test
