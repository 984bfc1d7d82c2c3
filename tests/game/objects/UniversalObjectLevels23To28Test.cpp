#include <gtest/gtest.h>

#include "game/level/AchivController.h"
#include "tests/game/objects/UniversalQuestTestSupport.h"

namespace game::test
{
namespace
{

class Levels23To28Test : public CQuestLevelTest
{
};

// A character that asks its price at the first talk and acts once paid.
struct SPricedCase
{
    const char* templateName;
    int level;
    const char* firstDialogue;
    // The needs after the first talk, from upgrade1_price 1 2 3 4 (food wood gold stone).
    const char* needs;
    const char* objectives;
    // The child whose state the paid completion plays, and that state.
    const char* paidPart;
    const char* paidState;
    bool hidesItself;
};

class PricedCharacterTest : public CQuestLevelTest, public ::testing::WithParamInterface<SPricedCase>
{
};

// The first talk ends at once with the character still in play and its request bubble up; the
// paid completion ends in the common way.
TEST_P(PricedCharacterTest, AsksItsPriceThenActs)
{
    const SPricedCase& c = GetParam();
    play(c.level,
         objectText(c.templateName, 4,
                    marksText() + partText("image", {"work"}) + childText("image2") + childText("cell_hg")),
         objectivesText({102, 107, 138}, {102, 103, 107, 138}));
    GUniversalObjectNode* character = at(4);
    setPrice(character, 1, 2, 3, 4);
    finish(4);
    EXPECT_EQ(needs(character), c.needs);
    EXPECT_EQ(shownObjectives(), c.objectives);
    EXPECT_FALSE(shown(4, "mark"));
    EXPECT_TRUE(character->isActive());
    EXPECT_TRUE(blocked(4));
    EXPECT_EQ(owned(game::code(character->getObjectType())), 0);
    EXPECT_EQ(said(), c.firstDialogue);

    finish(4);
    EXPECT_FALSE(character->getCanBeHit());
    EXPECT_FALSE(shown(4, "mark"));
    EXPECT_EQ(stateAt(4, c.paidPart), c.paidState);
    EXPECT_EQ(character->isVisible(), !c.hidesItself);
    EXPECT_FALSE(character->isActive());
    EXPECT_EQ(owned(game::code(character->getObjectType())), 1);
    EXPECT_EQ(said(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PricedCharacterTest,
    ::testing::Values(SPricedCase{"25lvl_pirate", 25, "", "1 0 3 4 0 0 100x0", "102* 107 138 102 103",
                                  "image", "", false},
                      SPricedCase{"24lvl_small_gates", 24, "Level26_1_Pirate: Hero, Pirat_6",
                                  "0 0 3 0 0 0 100x0", "102 107 138", "image", "work", false},
                      SPricedCase{"24lvl_small_gates", 10026, "Level26_1_Pirate: Hero, Pirat_6",
                                  "0 0 60 30 0 0 100x0", "102 107 138", "image", "work", false},
                      SPricedCase{"23lvl_vendor", 23, "Level23_1_Pirate: Hero, Pirat_4", "0 0 3 4 0 0 100x0",
                                  "102 107 138", "image", "", true},
                      SPricedCase{"38lvl_vendor_arcade", 1038, "Level38_Aborigen_arcade: Hero, caveman",
                                  "0 0 3 4 0 0 100x0", "102 107 138", "image", "", true},
                      SPricedCase{"27lvl_main_prison", 27, "", "1 0 3 0 0 0 100x0", "102 107* 138 107",
                                  "image", "work", false}));

struct SCavemanCase
{
    float depth;
    const char* dialogue;
};

class CavemanTest : public CQuestLevelTest, public ::testing::WithParamInterface<SCavemanCase>
{
};

// The caveman's words follow the exact depth of its picture.
TEST_P(CavemanTest, WordsFollowTheDepthOfItsPicture)
{
    const SCavemanCase& c = GetParam();
    play(10029, objectText("23lvl_vendor", 4,
                           CGameHarness::nodeText("BaseNode", "image",
                                                  "<vector3d Name=\"Position\" Value=\"0;0;" +
                                                      std::to_string(c.depth) + "\"/>")));
    finish(4);
    EXPECT_EQ(said(), c.dialogue);
}

INSTANTIATE_TEST_SUITE_P(Depths, CavemanTest,
                         ::testing::Values(SCavemanCase{8.0f, "Level29_1_Caveman: Hero, caveman"},
                                           SCavemanCase{9.0f, "Level29_2_Caveman: Hero, caveman"},
                                           SCavemanCase{8.5f, "Level29_3_Caveman: Hero, caveman"}));

// The main prison's first completion fixes the next work there at 3000 ms.
TEST_F(Levels23To28Test, MainPrisonFixesTheOpeningTime)
{
    play(27, objectText("27lvl_main_prison", 4, childText("mark")));
    GUniversalObjectNode* prison = at(4);
    prison->row().working_time = 9000;
    prison->setWorkTime(9000);
    finish(4);
    EXPECT_EQ(prison->row().working_time, 3000);
    EXPECT_EQ(prison->getWorkTime(), 3000);
    EXPECT_EQ(prison->row().bonus_hero, 1);
}

// Freeing a prison counts for the achievement, except on level 1024, where the cell shows.
TEST_F(Levels23To28Test, PrisonsAreFreedAndCounted)
{
    play(27,
         objectText("27lvl_prison", 2, partText("image", {"work"}) + childText("cell_hg")) +
             objectText("27lvl_prison", 3, partText("image", {"work"}) + childText("cell_hg", "", false)));
    finish(2);
    EXPECT_EQ(stateAt(2, "image"), "work");
    EXPECT_FALSE(shown(2, "cell_hg"));
    EXPECT_EQ(level->getAchievementController()->ghostCount, 1);

    onLevel(1024);
    finish(3);
    EXPECT_TRUE(shown(3, "cell_hg"));
    EXPECT_EQ(stateAt(3, "image"), "");
    EXPECT_EQ(level->getAchievementController()->ghostCount, 1);
    for (int point : {2, 3})
    {
        EXPECT_FALSE(at(point)->getCanBeHit()) << point;
    }
    EXPECT_EQ(owned(106), 2);
}

class Level27PirateTest : public CQuestLevelTest, public ::testing::WithParamInterface<int>
{
};

// The pirate opens the way through point 18 and asks for five prisons. On level 1024 it hides at
// the first talk but stays in play, so its point stays blocked until the second talk ends.
TEST_P(Level27PirateTest, OpensTheWayAndAsksForFivePrisons)
{
    const int number = GetParam();
    pointCount = 20;
    play(number, objectText("27lvl_pirate", 5, childText("mark")), objectivesText({105}, {106, 105}));
    ASSERT_TRUE(blocked(18));
    GUniversalObjectNode* pirate = finish(5);
    EXPECT_FALSE(blocked(18));
    EXPECT_EQ(needs(pirate), "0 0 0 0 0 0 106x5");
    EXPECT_FALSE(shown(5, "mark"));
    EXPECT_EQ(shownObjectives(), "105* 106 105");
    EXPECT_EQ(pirate->isVisible(), number != 1024);
    EXPECT_TRUE(pirate->isActive());
    EXPECT_TRUE(blocked(5));
    EXPECT_EQ(said(),
              number == 1024 ? "Level24_Pirate_arcade: Hero, Pirat_8" : "Level24_Pirate: Hero, Pirat_8");

    finish(5);
    EXPECT_FALSE(pirate->isVisible());
    EXPECT_FALSE(pirate->getCanBeHit());
    EXPECT_FALSE(pirate->isActive());
    EXPECT_FALSE(blocked(5));
    EXPECT_EQ(owned(105), 1);
    EXPECT_EQ(said(), "Level24_1_Pirate: Hero, Pirat_8");
}

INSTANTIATE_TEST_SUITE_P(Levels, Level27PirateTest, ::testing::Values(27, 1024));

TEST_F(Levels23To28Test, PirateOfLevel27WithoutItsPointStillTalks)
{
    play(27, objectText("27lvl_pirate", 5));
    finish(5);
    EXPECT_TRUE(game.logContains("27lvl_pirate: the level has no point 18 to open"));
    EXPECT_EQ(said(), "Level24_Pirate: Hero, Pirat_8");
}

// The small gates, when they are to be found (clickable and showing no request bubble), get their
// mark at the big gates' first talk.
struct SBigGatesCase
{
    bool smallGates;
    bool clickable;
    bool bubbleShown;
    bool markShown;
};

class BigGatesTest : public CQuestLevelTest, public ::testing::WithParamInterface<SBigGatesCase>
{
};

TEST_P(BigGatesTest, FirstTalkPointsAtTheSmallGatesThenTheRumOpensThem)
{
    const SBigGatesCase& c = GetParam();
    play(24,
         objectText("24lvl_big_gates", 3, marksText()) +
             (c.smallGates ? objectText("24lvl_small_gates", 6,
                                        childText("mark", "", false) + childText("bubble", "", c.bubbleShown))
                           : "") +
             objectText("24lvl_rum", 7),
         objectivesText({119}, {118, 119}));
    if (c.smallGates)
    {
        at(6)->setCanBeHit(c.clickable);
    }
    GUniversalObjectNode* gates = at(3);
    gates->row().start_dialog = true;
    finish(3);
    EXPECT_EQ(shownObjectives(), "119* 118 119");
    EXPECT_FALSE(gates->row().start_dialog);
    EXPECT_TRUE(gates->getScriptStage());
    EXPECT_TRUE(gates->isActive());
    EXPECT_FALSE(shown(3, "mark"));
    EXPECT_TRUE(shown(3, "bubble"));
    if (c.smallGates)
    {
        EXPECT_EQ(shown(6, "mark"), c.markShown);
    }
    EXPECT_EQ(owned(119), 0);
    EXPECT_EQ(said(), "Level26_Pirate: Hero, Pirat");

    finish(7);
    ASSERT_TRUE(hasItem(118));
    finish(3);
    EXPECT_FALSE(hasItem(118));
    EXPECT_FALSE(gates->isVisible());
    EXPECT_FALSE(gates->getCanBeHit());
    EXPECT_EQ(owned(119), 1);
    EXPECT_EQ(said(), "Level26_2_Pirate: Hero, Pirat");
}

INSTANTIATE_TEST_SUITE_P(Rows, BigGatesTest,
                         ::testing::Values(SBigGatesCase{false, false, false, false},
                                           SBigGatesCase{true, true, false, true},
                                           SBigGatesCase{true, true, true, false},
                                           SBigGatesCase{true, false, false, false}));

struct SLevel23Case
{
    int level;
    const char* firstDialogue;
    const char* objectives;
    const char* needs;
    bool vendorMark;
    const char* lastDialogue;
};

class Level23PirateTest : public CQuestLevelTest, public ::testing::WithParamInterface<SLevel23Case>
{
};

// The pirate of level 23 sends for the flag (and on level 1023 the sword); at the second talk it
// takes them and leaves.
TEST_P(Level23PirateTest, SendsForTheFlagsThenTakesThem)
{
    const SLevel23Case& c = GetParam();
    play(c.level,
         objectText("23lvl_pirate", 2, marksText()) +
             objectText("23lvl_vendor", 4, childText("mark", "", false) + childText("bubble", "", false)) +
             objectText("23lvl_flag", 5) + objectText("22lvl_sword", 6),
         objectivesText({122}, {94, 127, 121, 122}));
    GUniversalObjectNode* pirate = at(2);
    pirate->row().start_dialog = true;
    finish(2);
    EXPECT_EQ(shownObjectives(), c.objectives);
    EXPECT_EQ(needs(pirate), c.needs);
    EXPECT_EQ(shown(4, "mark"), c.vendorMark);
    EXPECT_FALSE(pirate->row().start_dialog);
    EXPECT_TRUE(pirate->isActive());
    EXPECT_TRUE(shown(2, "bubble"));
    EXPECT_EQ(said(), c.firstDialogue);

    finish(5);
    finish(6);
    finish(2);
    EXPECT_FALSE(hasItem(121));
    EXPECT_FALSE(hasItem(127));
    EXPECT_FALSE(shown(2, "mark"));
    EXPECT_FALSE(shown(2, "bubble"));
    EXPECT_FALSE(pirate->getCanBeHit());
    EXPECT_EQ(owned(122), 1);
    EXPECT_EQ(said(), c.lastDialogue);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, Level23PirateTest,
    ::testing::Values(SLevel23Case{23, "Level23_Pirate: Hero, Pirat_8", "122* 121 122", "0 0 0 0 0 0 100x0",
                                   true, "Level23_2_Pirate: Hero, Pirat_8"},
                      SLevel23Case{1023, "Level23_Pirate_arcade: Hero, Pirat_8", "122* 94 127 121 122",
                                   "0 15 0 0 0 0 127x0", false, "Level23_1_Pirate_arcade: Hero, Pirat_8"}));

// The pirate of level 26 asks for the ship's parts, wood and gold, and leaves once paid.
TEST_F(Levels23To28Test, PirateOfLevel26AsksForTheShipsParts)
{
    play(26, objectText("26lvl_pirate", 2, marksText()) + objectText("26lvl_pirate", 3, marksText()),
         objectivesText({104}, {104, 94, 137}));
    GUniversalObjectNode* pirate = at(2);
    setPrice(pirate, 1, 2, 3, 4);
    finish(2);
    EXPECT_EQ(needs(pirate), "0 2 3 0 0 0 137x4");
    EXPECT_EQ(pirate->getWorkTime(), 3000);
    EXPECT_EQ(pirate->row().stage, 1);
    EXPECT_EQ(shownObjectives(), "104* 104 94 137");
    EXPECT_TRUE(shown(2, "bubble"));
    EXPECT_TRUE(pirate->isActive());
    EXPECT_EQ(said(), "Level25_Pirate: Hero, Pirat");

    // Paid: with the stock still covering the price the closing menu leaves the bubble hidden.
    game.setStock(10, 10, 10, 10);
    finish(2);
    EXPECT_FALSE(pirate->getCanBeHit());
    EXPECT_FALSE(shown(2, "bubble"));
    EXPECT_FALSE(shown(2, "mark"));
    EXPECT_EQ(owned(104), 1);

    onLevel(10025);
    setPrice(at(3), 1, 2, 3, 4);
    finish(3);
    EXPECT_EQ(needs(at(3)), "0 100 3 0 0 0 137x4");
}

// On level 1025 the pirate sends for the recruits at every talk, and never ends in the common way.
TEST_F(Levels23To28Test, PirateOfLevel26OnLevel1025SendsForTheRecruitsEveryTime)
{
    play(1025,
         objectText("26lvl_pirate", 2, marksText()) + objectText("26lvl_recruit", 5) +
             objectText("26lvl_recruit", 6),
         objectivesText({104}, {218, 218}), childText("ship", childText("cap", "", false)));
    for (int point : {5, 6})
    {
        at(point)->setVisible(false);
    }
    GUniversalObjectNode* pirate = at(2);
    for (int talk = 1; talk <= 2; ++talk)
    {
        SCOPED_TRACE(talk);
        pirate->setVisible(true);
        finish(2);
        EXPECT_EQ(needs(pirate), "0 0 0 0 0 0 218x4");
        EXPECT_FALSE(pirate->isVisible());
        EXPECT_TRUE(pirate->isActive());
        EXPECT_TRUE(at(5)->isVisible());
        EXPECT_TRUE(at(6)->isVisible());
        EXPECT_TRUE(findDirectChild(findDirectChild(level->getLevelSceneNode(), "ship"), "cap")->isVisible());
        EXPECT_EQ(owned(104), 0);
        EXPECT_EQ(said(), "Level25_Pirate_arcade: Hero, Pirat");
    }
    EXPECT_EQ(shownObjectives(), "104* 218 218");
}

// The cannon of level 28: a talk and a price, the lit fuse with its 1000 ms phase (ending at once,
// out of play), then the shot in the common way.
TEST_F(Levels23To28Test, CannonOfLevel28LightsItsFuseThenFires)
{
    play(28,
         objectText("28lvl_cannon", 3,
                    marksText() + childText("fire", "", false) + partText("bullet", {"work"}) +
                        partText("dust", {"work"})),
         objectivesText({138}, {138, 65, 18}));
    GUniversalObjectNode* cannon = at(3);
    setPrice(cannon, 1, 2, 3, 4);
    finish(3);
    EXPECT_EQ(needs(cannon), "0 0 3 0 0 0 100x0");
    EXPECT_EQ(shownObjectives(), "138* 138");
    EXPECT_TRUE(shown(3, "bubble"));
    EXPECT_EQ(said(), "Level27_Pirate: Hero, Pirat_3");

    finish(3);
    // The first objective of the kind on show is the one the talk had done already.
    EXPECT_EQ(shownObjectives(), "138* 138 65 18");
    EXPECT_TRUE(shown(3, "fire"));
    EXPECT_FALSE(cannon->getCanBeHit());
    EXPECT_EQ(cannon->row().stage, 1);
    EXPECT_FALSE(shown(3, "mark"));
    EXPECT_FALSE(shown(3, "bubble"));
    EXPECT_FALSE(cannon->isActive());
    EXPECT_EQ(cannon->getPhaseTimer(), 1.0f);
    EXPECT_EQ(cannon->getWorkTime(), 1000);
    EXPECT_EQ(owned(138), 0);

    finish(3);
    EXPECT_EQ(stateAt(3, "bullet"), "work");
    EXPECT_EQ(stateAt(3, "dust"), "work");
    EXPECT_FALSE(shown(3, "fire"));
    EXPECT_EQ(owned(138), 1);
    EXPECT_EQ(said(), "");
}

// Props that only play their picture and end in the common way.
TEST_F(Levels23To28Test, CannonOfLevel25AndDoorOfLevel28PlayTheirPicture)
{
    play(25, objectText("25lvl_cannon", 2, partText("image", {"work"})) +
                 objectText("28lvl_door", 3, partText("image", {"work_start"})));
    const struct
    {
        int point;
        const char* state;
    } cases[] = {{2, "work"}, {3, "work_start"}};
    for (const auto& c : cases)
    {
        GUniversalObjectNode* prop = finish(c.point);
        EXPECT_FALSE(prop->getCanBeHit()) << c.point;
        EXPECT_EQ(stateAt(c.point, "image"), c.state);
        EXPECT_EQ(owned(game::code(prop->getObjectType())), 1) << c.point;
    }
}

} // namespace
} // namespace game::test
