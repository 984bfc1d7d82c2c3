/*
 * Drives the HUD's item panel through the level's inventory calls and reads the outcome from the
 * nodes. Each shown kind has one slot; slots are found by name, "1" being the leftmost, and
 * getItemKinds gives the same order as codes. Adding a kind already shown raises its count, and
 * removing the last of it frees the slot and moves the later ones up. Metal gets into the panel
 * through the level's stock, not through an inventory call. The last test draws the panel into
 * memory and judges the flower icons by their average colour.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/platform/Utf8.h"
#include "engine/ui/SpriteNode.h"
#include "engine/ui/TextNode.h"
#include "game/level/GamePlayScene.h"
#include "tests/game/support/DrawnLook.h"
#include "tests/game/support/GameHarness.h"

namespace game::test
{
namespace
{

class ItemsPanelTest : public ::testing::Test
{
protected:
    // A failed ASSERT here leaves SetUp only, but gtest then skips the test body, so the tests can
    // use level and panel without checking them again.
    void SetUp() override
    {
        game.useSampleData();
        ASSERT_TRUE(game.start()) << game.log();
        ASSERT_TRUE(game.enterLevel(0)) << game.log();
        level = game.playScene();
        ASSERT_NE(level, nullptr);
        // Searched under the interface node, because the level's scene has a list called "objects"
        // too.
        panel = level->getInterfaceNode()->findChild(krv::core::CNameId("objects"), 1);
        ASSERT_NE(panel, nullptr);
    }

    // Looked up afresh on each call, since the names move between nodes when a gap closes: "2" can
    // be another node after a removal than before.
    krv::scene::CBaseNode* slot(const char* name) const
    {
        return panel->findChild(krv::core::CNameId(name), 1);
    }
    static krv::scene::CBaseNode* part(krv::scene::CBaseNode* node, const char* name)
    {
        return node->findChild(krv::core::CNameId(name), 1);
    }
    // Gives an empty text if the "count" child is no text node. The slot itself must exist, as its
    // children are searched without a check.
    std::string count(const char* name) const
    {
        const auto* text = krv::scene::nodeCast<krv::scene::CTextNode>(part(slot(name), "count"));
        return text != nullptr ? std::string(krv::platform::toUtf8(text->getText().cStr())) : std::string();
    }
    // The number and its "count_text" companion have to be visible together; one of them alone
    // counts as not shown.
    bool countShown(const char* name) const
    {
        return part(slot(name), "count")->isVisible() && part(slot(name), "count_text")->isVisible();
    }
    std::vector<krv::s32> kinds() const
    {
        std::vector<krv::s32> out;
        for (krv::u32 i = 0; i < level->getItemKinds().size(); ++i)
        {
            out.push_back(level->getItemKinds()[i]);
        }
        return out;
    }
    // Textures are compared by pointer, which tells whether two slots show the same picture
    // without looking at pixels.
    const krv::scene::SAtlasTexture* picture(const char* name) const
    {
        return krv::scene::nodeCast<krv::scene::CSpriteNode>(part(slot(name), "hg"))->getAtlasTexture();
    }

    CGameHarness game;
    GGamePlayScene* level = nullptr;
    krv::scene::CBaseNode* panel = nullptr;
};

// A single item shows no number: the label appears at 2 and is hidden again at 1, though its text
// is still kept at "1". Removing 0 is a call without effect.
TEST_F(ItemsPanelTest, SameKindCountsUpAndDownInItsSlot)
{
    level->addInventoryItem(game::Item::Key);
    EXPECT_TRUE(slot("1")->isVisible());
    EXPECT_NE(picture("1"), nullptr);
    EXPECT_FALSE(countShown("1"));
    level->addInventoryItem(game::Item::Key);
    EXPECT_TRUE(countShown("1"));
    EXPECT_EQ(count("1"), "2");
    EXPECT_EQ(kinds(), std::vector<krv::s32>{4});
    level->removeInventoryItems(game::Item::Key, 0);
    EXPECT_EQ(count("1"), "2");
    level->removeInventoryItems(game::Item::Key, 1);
    EXPECT_FALSE(countShown("1"));
    EXPECT_EQ(count("1"), "1");
    EXPECT_TRUE(slot("1")->isVisible());
    // A type the panel does not show changes nothing.
    level->removeInventoryItems(game::Item::Hive, 0xFFFFFFFFu);
    EXPECT_EQ(kinds(), std::vector<krv::s32>{4});
}

// An emptied slot closes up: the later kinds slide one place left and the empty slot goes last.
TEST_F(ItemsPanelTest, RemovingAKindClosesTheGap)
{
    // Both places are noted before anything moves, as the removals shift nodes from one to the
    // other.
    const krv::core::CVector3d secondPlace = slot("2")->getPosition();
    const krv::core::CVector3d thirdPlace = slot("3")->getPosition();
    level->addInventoryItem(game::Item::Hive);
    level->addInventoryItem(game::Item::Key);
    level->addInventoryItem(game::Item::Key);
    level->addInventoryItem(game::Item::Hay);
    krv::scene::CBaseNode* honey = slot("1");
    krv::scene::CBaseNode* hay = slot("3");
    // The two rounds must end alike: 2 is exactly the number of keys held, and the second amount
    // is far above it.
    for (krv::u32 removeCount : {2u, 0xFFFFFFFFu})
    {
        SCOPED_TRACE(removeCount);
        level->removeInventoryItems(game::Item::Key, removeCount);
        EXPECT_EQ(kinds(), (std::vector<krv::s32>{3, 6}));
        EXPECT_EQ(slot("1"), honey);
        EXPECT_EQ(slot("2"), hay);
        ASSERT_NE(slot("3"), nullptr);
        EXPECT_FALSE(slot("3")->isVisible());
        // The emptied node is at the last place at once, while the hay's node slides there over
        // time and is compared only after 1000 ms.
        EXPECT_EQ(slot("3")->getPosition(), thirdPlace);
        EXPECT_EQ(slot("-"), nullptr);
        game.runFor(1000);
        EXPECT_EQ(hay->getPosition(), secondPlace);
        // Back to three kinds for the next round.
        level->addInventoryItem(game::Item::Key);
        level->addInventoryItem(game::Item::Key);
        level->removeInventoryItems(game::Item::Hay, 0xFFFFFFFFu);
        level->addInventoryItem(game::Item::Hay);
        ASSERT_EQ(kinds(), (std::vector<krv::s32>{3, 4, 6}));
        // The hay now sits in another node, so the pointer is fetched again; the honey in slot 1
        // has not moved.
        hay = slot("3");
        EXPECT_EQ(count("2"), "2");
    }
}

// Six kinds fill the panel: a seventh kind is left out, but the shown kinds still count up, as the
// owned types do.
TEST_F(ItemsPanelTest, AFullPanelStillCountsItsKinds)
{
    for (krv::s32 type : {3, 4, 6, 8, 16, 17})
    {
        level->addInventoryItem(game::itemFromCode(type));
    }
    level->addInventoryItem(game::Item::BlueFlower);
    EXPECT_EQ(kinds(), (std::vector<krv::s32>{3, 4, 6, 8, 16, 17}));
    // Kind 16 is fifth in the list, so the second one is counted in slot "5" even though the panel
    // is full.
    level->addInventoryItem(game::Item::Cat);
    EXPECT_EQ(count("5"), "2");
    EXPECT_TRUE(countShown("5"));
}

TEST_F(ItemsPanelTest, BootsAndMetal)
{
    // A type without a picture never enters.
    level->addInventoryItem(game::itemFromCode(1));
    EXPECT_TRUE(kinds().empty());
    level->addInventoryItem(game::Item::Boot);
    const krv::scene::SAtlasTexture* firstBoot = picture("1");
    level->removeInventoryItems(game::Item::Boot, 0xFFFFFFFFu);
    // Owning a type 7 item beforehand makes the next boot show a different picture. The first
    // picture's pointer was taken before the slot was emptied.
    level->addOwnedType(7);
    level->addInventoryItem(game::Item::Boot);
    EXPECT_NE(picture("1"), firstBoot);

    // Metal in the stock is metal in the panel, one item per unit.
    level->addMetal(3);
    EXPECT_EQ(kinds(), (std::vector<krv::s32>{7, 83}));
    EXPECT_EQ(count("2"), "3");
    EXPECT_EQ(level->countOwnedTypes(83), 3);
    // Spending the last unit takes metal out of the panel as well as out of the owned types, and
    // the boot keeps its slot.
    level->spendMetal(3);
    EXPECT_EQ(kinds(), std::vector<krv::s32>{7});
    EXPECT_EQ(level->countOwnedTypes(83), 0);
}

// Each flower's icon in the panel, as drawn, has its flower's colour: red, blue and yellow.
TEST(ItemsPanelLookTest, TheFlowersShowTheirOwnColours)
{
    CGameHarness game;
    game.useSampleData();
    // Called before the game starts, so that the frames run later are drawn where their pixels can
    // be read.
    drawIntoMemory(game);
    ASSERT_TRUE(game.start()) << game.log();
    ASSERT_TRUE(game.enterLevel(0)) << game.log();
    GGamePlayScene* level = game.playScene();
    ASSERT_NE(level, nullptr);
    // The order of adding fixes the slots read below: red in "1", blue in "2" and yellow in "3".
    level->addInventoryItem(game::Item::RedFlower);
    level->addInventoryItem(game::Item::BlueFlower);
    level->addInventoryItem(game::Item::YellowFlower);
    game.runFor(1000);
    krv::scene::CBaseNode* panel = level->getInterfaceNode()->findChild(krv::core::CNameId("objects"), 1);
    ASSERT_NE(panel, nullptr);
    const auto seen = [&](const char* slot)
    {
        krv::scene::CBaseNode* node = panel->findChild(krv::core::CNameId(slot), 1);
        return krv::core::CColor(meanColour(game, node->findChild(krv::core::CNameId("hg"), 1)));
    };
    const krv::core::CColor red = seen("1");
    const krv::core::CColor blue = seen("2");
    const krv::core::CColor yellow = seen("3");
    // The margin of 40 keeps a greyish icon from passing: with red at 150, green may be 109 at
    // most.
    EXPECT_GT(red.getRed(), red.getGreen() + 40) << std::hex << red.color;
    EXPECT_GT(red.getRed(), red.getBlue() + 40) << std::hex << red.color;
    EXPECT_GT(blue.getBlue(), blue.getRed() + 40) << std::hex << blue.color;
    EXPECT_GT(blue.getBlue(), blue.getGreen() + 40) << std::hex << blue.color;
    // Yellow, not brown or orange: more green than red, little blue.
    EXPECT_GT(yellow.getGreen(), yellow.getRed()) << std::hex << yellow.color;
    EXPECT_GT(yellow.getGreen(), yellow.getBlue() + 80) << std::hex << yellow.color;
}

} // namespace
} // namespace game::test
