#include <gtest/gtest.h>

#include "game/level/LevelTutorial.h"
#include "tests/game/objects/UniversalQuestTestSupport.h"

namespace game::test
{
namespace
{

class Levels15To19Test : public CQuestLevelTest
{
};

std::string incomeText(const std::string& resources)
{
    return partText("income", {"work"}, CGameHarness::nodeText("TextNode", "price_text") + resources);
}

struct SVendorCase
{
    const char* templateName;
    int level;
    int stage;
    const char* dialogue;
    const char* objectives;
    int owned230;
    int needFood;
};

class VendorFirstTalkTest : public CQuestLevelTest, public ::testing::WithParamInterface<SVendorCase>
{
};

// The first talk sets the price from upgrade1_price; only the vendor of level 15 opens the quest,
// and only while its stage is 0.
TEST_P(VendorFirstTalkTest, SetsThePriceAndOnlyTheFirstVendorOpensTheQuest)
{
    const SVendorCase& c = GetParam();
    play(c.level, objectText(c.templateName, 3, marksText()), objectivesText({92}, {65, 73, 215}));
    GUniversalObjectNode* vendor = at(3);
    setPrice(vendor, 1, 2, 3, 4);
    vendor->row().stage = c.stage;
    vendor->row().start_dialog = true;
    finish(3);
    EXPECT_EQ(shownObjectives(), c.objectives);
    EXPECT_EQ(owned(230), c.owned230);
    EXPECT_EQ(needs(vendor), std::to_string(c.needFood) + " 2 3 4 0 0 100x0");
    EXPECT_EQ(vendor->row().stage, 1);
    EXPECT_FALSE(vendor->row().start_dialog);
    EXPECT_FALSE(shown(3, "mark"));
    EXPECT_TRUE(shown(3, "bubble"));
    EXPECT_TRUE(vendor->isActive());
    EXPECT_EQ(owned(92), 0);
    EXPECT_EQ(said(), c.dialogue);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, VendorFirstTalkTest,
    ::testing::Values(
        SVendorCase{"15lvl_vendor", 15, 0, "Level15_Pirate: Hero, Pirat_2", "92* 65 73", 1, 1},
        SVendorCase{"15lvl_vendor", 1015, 0, "Level15_Pirate_arcade: Hero, Pirat_2", "92* 65 73 215", 1, 1},
        SVendorCase{"15lvl_vendor", 10015, 0, "Level15_Pirate: Hero, Pirat_2", "92* 65 73", 1, 30},
        // Past its first talk a vendor only takes its price and shows the bubble again.
        SVendorCase{"15lvl_vendor", 15, 1, "", "92", 0, 1},
        SVendorCase{"17lvl_vendor", 17, 0, "", "92", 0, 1},
        SVendorCase{"25lvl_vendor", 10015, 0, "", "92", 0, 30}));

// Every paid completion pays the income of each resource shown under "income", the same amount
// for each; the vendor never leaves play.
TEST_F(Levels15To19Test, VendorTradesTheResourcesItShowsAgainAndAgain)
{
    play(15,
         objectText("17lvl_vendor", 1, marksText() + incomeText(childText("wood"))) +
             objectText("17lvl_vendor", 2, marksText() + incomeText(childText("gold") + childText("stone"))) +
             objectText("17lvl_vendor", 3, marksText()));
    game.setStock(0, 0, 0, 0);
    for (int point = 1; point <= 3; ++point)
    {
        at(point)->row().need_gold = 1;
        at(point)->row().income = 7;
    }
    finish(1);
    EXPECT_EQ(level->getWood(), 7u);
    EXPECT_EQ(level->getGold(), 0u);
    auto* price = krv::scene::nodeCast<krv::scene::CTextNode>(part(1, "income/price_text"));
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->getText(), krv::core::CStringW(u"+7"));
    EXPECT_EQ(stateAt(1, "income"), "work");

    finish(2);
    finish(2);
    EXPECT_EQ(level->getGold(), 14u);
    EXPECT_EQ(level->getStone(), 14u);
    EXPECT_EQ(level->getFood(), 0u);
    EXPECT_EQ(level->getWood(), 7u);

    // Without "income" nothing is paid, and the completion still ends at once.
    finish(3);
    for (int point = 1; point <= 3; ++point)
    {
        EXPECT_TRUE(at(point)->isActive()) << point;
        EXPECT_TRUE(blocked(point)) << point;
    }
    EXPECT_EQ(owned(92), 0);
    EXPECT_EQ(said(), "");
}

TEST_F(Levels15To19Test, PumpUsesThePartsAndStartsTheWater)
{
    play(17,
         objectText("17lvl_pump", 4,
                    partText("light", {"on"}) + partText("image1", {"work"}) + childText("image3")) +
             objectText("17lvl_part", 5),
         objectivesText({}), partText("water1", {"work"}) + partText("water2", {"work"}));
    finish(5);
    own(93, 3);
    ASSERT_TRUE(hasItem(93));
    GUniversalObjectNode* pump = finish(4);
    EXPECT_FALSE(pump->getCanBeHit());
    EXPECT_EQ(stateAt(4, "light"), "on");
    EXPECT_EQ(stateAt(4, "image1"), "work");
    EXPECT_FALSE(shown(4, "image3"));
    EXPECT_EQ(levelStateOf("water1"), "work");
    EXPECT_EQ(levelStateOf("water2"), "work");
    EXPECT_EQ(pump->getPhaseTimer(), 1.0f);
    EXPECT_FALSE(hasItem(93));
    EXPECT_EQ(owned(93), 1);
    // The pump stays in play for its timer step.
    EXPECT_TRUE(pump->isActive());
    EXPECT_EQ(owned(95), 0);
}

struct SDoorCase
{
    const char* templateName;
    bool background;
    bool monster;
};

class DoorTest : public CQuestLevelTest, public ::testing::WithParamInterface<SDoorCase>
{
};

// A door with a background opens its picture, one without hides; only a level with the monster
// hears of it.
TEST_P(DoorTest, OpensTakesTheKeysAndShowsTheMonster)
{
    const SDoorCase& c = GetParam();
    play(19,
         objectText(c.templateName, 2,
                    (c.background ? childText("image_bg") : "") + partText("image", {"open"})) +
             (c.monster ? objectText("19lvl_monster", 6) : ""),
         objectivesText({}, {98}));
    level->addInventoryItem(game::Item::Key);
    ASSERT_TRUE(hasItem(4));
    GUniversalObjectNode* door = finish(2);
    EXPECT_FALSE(door->getCanBeHit());
    EXPECT_EQ(door->isVisible(), c.background);
    EXPECT_EQ(stateAt(2, "image"), c.background ? "open" : "");
    EXPECT_EQ(shownObjectives(), c.monster ? "98" : "");
    EXPECT_EQ(owned(74), c.monster ? 1 : 0);
    EXPECT_FALSE(hasItem(4));
    EXPECT_EQ(owned(96), 1);
    EXPECT_FALSE(blocked(2));
}

INSTANTIATE_TEST_SUITE_P(Rows, DoorTest,
                         ::testing::Values(SDoorCase{"19lvl_door", true, true},
                                           SDoorCase{"28lvl_cave_door", false, false},
                                           SDoorCase{"19lvl_door", false, true}));

class MonsterTest : public CQuestLevelTest, public ::testing::WithParamInterface<int>
{
};

// The monster asks its price at the first talk and lets the prisoner be freed once paid.
TEST_P(MonsterTest, TalksThenTakesItsPrice)
{
    const int number = GetParam();
    play(number, objectText("19lvl_monster_arcade", 3, marksText()), objectivesText({98}, {98, 99}));
    GUniversalObjectNode* monster = at(3);
    setPrice(monster, 1, 2, 3, 4);
    finish(3);
    EXPECT_EQ(needs(monster), number == 19 ? "1 2 0 4 0 0 100x0" : "30 30 0 30 0 0 100x0");
    EXPECT_EQ(shownObjectives(), "98* 98");
    EXPECT_TRUE(shown(3, "bubble"));
    EXPECT_FALSE(shown(3, "mark"));
    EXPECT_TRUE(monster->isActive());
    EXPECT_EQ(said(), "Level19_Monster: Hero, monster");

    finish(3);
    EXPECT_FALSE(shown(3, "bubble"));
    EXPECT_FALSE(shown(3, "mark"));
    EXPECT_FALSE(monster->getCanBeHit());
    EXPECT_EQ(shownObjectives(), "98* 98* 99");
    EXPECT_EQ(owned(98), 1);
    EXPECT_EQ(said(), "");
}

INSTANTIATE_TEST_SUITE_P(Levels, MonsterTest, ::testing::Values(19, 10019));

// Level 19 from the pirate's first talk, through the freed prisoner, to its second talk.
TEST_F(Levels15To19Test, PirateOfLevel19SendsForThePrisoner)
{
    play(19,
         objectText("19lvl_pirate", 1, childText("mark")) +
             objectText("19lvl_prisoner", 2,
                        childText("mark") + childText("hg1") + childText("hg2") + childText("hg")),
         objectivesText({113}, {4, 96, 113}));
    GUniversalObjectNode* pirate = finish(1);
    EXPECT_EQ(pirate->row().stage, 1);
    EXPECT_EQ(shownObjectives(), "113* 4 96");
    EXPECT_FALSE(pirate->getCanBeHit());
    EXPECT_FALSE(shown(1, "mark"));
    EXPECT_TRUE(pirate->isActive());
    EXPECT_EQ(said(), "Level19_Pirate: Hero, Pirat_3");

    GUniversalObjectNode* prisoner = finish(2);
    EXPECT_FALSE(prisoner->isActive());
    EXPECT_FALSE(prisoner->getCanBeHit());
    for (const char* name : {"mark", "hg1", "hg2", "hg"})
    {
        EXPECT_FALSE(shown(2, name)) << name;
    }
    EXPECT_TRUE(pirate->getCanBeHit());
    EXPECT_TRUE(shown(1, "mark"));
    EXPECT_EQ(shownObjectives(), "113* 4 96 113");
    EXPECT_EQ(owned(99), 1);

    finish(1);
    EXPECT_FALSE(shown(1, "mark"));
    EXPECT_FALSE(pirate->isActive());
    EXPECT_EQ(owned(113), 1);
    EXPECT_EQ(said(), "Level19_1_Pirate: Hero, Pirat_3");
}

TEST_F(Levels15To19Test, PirateOfLevel17LeavesAfterOneTalk)
{
    play(17, objectText("17lvl_pirate", 2), objectivesText({112}, {94, 93, 95}));
    GUniversalObjectNode* pirate = finish(2);
    EXPECT_EQ(shownObjectives(), "112* 94 93 95");
    EXPECT_FALSE(pirate->isVisible());
    EXPECT_FALSE(pirate->getCanBeHit());
    EXPECT_FALSE(pirate->isActive());
    EXPECT_EQ(owned(112), 1);
    EXPECT_EQ(said(), "Level17_Pirate: Hero, Pirat_7");
}

// The dam of level 16: a talk, then the dynamite for a gold price, then the tutorial's scripted
// scene; none of the three owns the dam.
TEST_F(Levels15To19Test, DamOfLevel16TalksTakesTheDynamiteThenStartsTheScene)
{
    play(16,
         objectText("16lvl_dam", 5,
                    childText("mark") + childText("human") +
                        childText("bubble", childText("1") + childText("2", "", false), false)) +
             objectText("dinamit", 6),
         objectivesText({111}, {111}));
    GUniversalObjectNode* dam = at(5);
    setPrice(dam, 1, 2, 3, 4);
    dam->row().start_dialog = true;
    dam->row().need_object_type = 109;
    dam->row().need_object_count = 1;

    finish(5);
    EXPECT_FALSE(dam->row().start_dialog);
    EXPECT_TRUE(dam->getScriptStage());
    EXPECT_FALSE(shown(5, "mark"));
    EXPECT_TRUE(shown(5, "bubble"));
    EXPECT_EQ(needs(dam), "0 0 0 0 0 0 109x1");
    EXPECT_EQ(said(), "Level16_1_Pirate: Hero, miner2");

    finish(6);
    ASSERT_TRUE(hasItem(109));
    finish(5);
    EXPECT_EQ(shownObjectives(), "111 111");
    EXPECT_FALSE(hasItem(109));
    EXPECT_FALSE(shown(5, "bubble/1"));
    EXPECT_TRUE(shown(5, "bubble/2"));
    EXPECT_TRUE(shown(5, "bubble"));
    EXPECT_EQ(needs(dam), "0 0 3 0 0 0 100x0");
    EXPECT_TRUE(dam->isActive());
    EXPECT_EQ(said(), "Level16_2_Pirate: Hero, miner2");

    finish(5);
    EXPECT_EQ(shownObjectives(), "111* 111");
    EXPECT_FALSE(shown(5, "human"));
    EXPECT_FALSE(shown(5, "bubble"));
    EXPECT_FALSE(shown(5, "mark"));
    EXPECT_FALSE(dam->getCanBeHit());
    EXPECT_FALSE(dam->isActive());
    EXPECT_EQ(owned(111), 0);
    // The tutorial was asked for its scene; the test level has none, so it ends at once.
    ASSERT_NE(level->getTutorial(), nullptr);
    EXPECT_TRUE(game.logContains("has no scripted scene"));
    EXPECT_FALSE(level->getTutorial()->isScriptRunning());
    EXPECT_EQ(said(), "");
}

// The miner sells dynamite for stone three times; the third sale hides it, yet it never takes the
// common ending, so it stays in play and keeps its point blocked.
TEST_F(Levels15To19Test, MinerSellsThreeDynamitesAndStaysBlockingWhenHidden)
{
    play(16, objectText("16lvl_worker", 4, marksText()), objectivesText({110}, {109, 111}));
    GUniversalObjectNode* miner = at(4);
    setPrice(miner, 1, 2, 3, 4);
    finish(4);
    EXPECT_EQ(needs(miner), "0 0 0 4 0 0 100x0");
    EXPECT_EQ(shownObjectives(), "110* 109 111");
    EXPECT_TRUE(shown(4, "bubble"));
    EXPECT_EQ(said(), "Level16_Pirate: Hero, miner1");

    const char* lastWords[] = {"", "", "Level16_3_Pirate: Hero, miner1"};
    for (int sale = 1; sale <= 3; ++sale)
    {
        SCOPED_TRACE(sale);
        finish(4);
        EXPECT_EQ(miner->row().stage, sale);
        EXPECT_EQ(owned(109), sale);
        EXPECT_TRUE(hasItem(109));
        EXPECT_EQ(said(), lastWords[sale - 1]);
    }
    EXPECT_FALSE(miner->isVisible());
    EXPECT_FALSE(miner->getCanBeHit());
    EXPECT_TRUE(miner->isActive());
    EXPECT_TRUE(blocked(4));
    EXPECT_EQ(owned(110), 0);
}

// On the alternative level the miner asks for four dynamites at once and then leaves sight, still
// blocking its point.
TEST_F(Levels15To19Test, MinerOnTheAlternativeLevelAsksForFourDynamites)
{
    play(1016, objectText("16lvl_worker", 4, marksText()) + objectText("dinamit", 5),
         objectivesText({110}, {94, 109, 110}));
    GUniversalObjectNode* miner = at(4);
    setPrice(miner, 1, 2, 3, 4);
    finish(4);
    EXPECT_EQ(needs(miner), "0 0 0 0 0 0 109x4");
    EXPECT_EQ(shownObjectives(), "110* 94 109 110");
    EXPECT_FALSE(shown(4, "mark"));
    EXPECT_EQ(said(), "Level16_Pirate_arcade: Hero, miner1");

    finish(5);
    finish(4);
    EXPECT_FALSE(hasItem(109));
    EXPECT_FALSE(miner->isVisible());
    EXPECT_TRUE(miner->isActive());
    EXPECT_TRUE(blocked(4));
    EXPECT_EQ(owned(110), 0);
    EXPECT_EQ(said(), "Level16_Pirate_1_arcade: Hero, miner1");
}

} // namespace
} // namespace game::test
